#pragma once
// What the benchmarks share: the clock, and the delivered schema and rows.
#include "runtime/transaction.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The delivered schema, one statement a line.
inline QString readSchema()
{
    QFile f(QStringLiteral(POINTS_SOURCE_DIR "/resources/schema.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs a statement of a benchmark's set-up; a failure ends the benchmark.
inline void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(80)), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

inline void must(rt::Transaction &t, const QString &sql)
{
    t.execute(sql);
    if (t.sqlcode != 0) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(t.sqlerrtext));
        std::exit(1);
    }
}

// The delivered schema and seed rows, statement by statement, into a database being set up
// (without a rollback journal or syncing: a set-up cut short is simply made again).
inline void runDeliveredScripts(QSqlQuery &q)
{
    exec(q, QStringLiteral("PRAGMA journal_mode=OFF"));
    exec(q, QStringLiteral("PRAGMA synchronous=OFF"));
    for (const char *script : {"/resources/schema.sql", "/resources/seed.sql"}) {
        QFile f(QStringLiteral(POINTS_SOURCE_DIR) + QString::fromUtf8(script));
        if (!f.open(QIODevice::ReadOnly)) { std::fprintf(stderr, "missing %s\n", script); std::exit(1); }
        QString statement;
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.trimmed().startsWith(QStringLiteral("--")) || line.trimmed().isEmpty()) continue;
            statement += line + u'\n';
            if (line.trimmed().endsWith(u';')) {
                exec(q, statement);
                statement.clear();
            }
        }
    }
}

// `n` members, card numbers 000001 on, every 40th card closed, birthdays spread over the
// year (day i / 2 of 1980, so that both kinds cover every day); every second member keeps a
// lunar birthday when `halfLunar`, else all are solar.
inline void insertMembers(QSqlQuery &q, long n, bool halfLunar)
{
    exec(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO sell_user (id, name, xb, gddh, shouji, shengri, srlx, changshengri, scye, ye, bz) "
                "SELECT printf('%06d', i), '会员' || i, '男', '', '138' || printf('%08d', i), "
                "date('1980-01-01', '+' || ((i / 2) % 366) || ' days') || ' 00:00:00', "
                "CASE WHEN %2 AND i % 2 = 1 THEN '农历' ELSE '公历' END, "
                "date('2012-01-01', '+' || ((i / 2) % 366) || ' days') || ' 00:00:00', i % 1000, i % 500, "
                "CASE WHEN i % 40 = 0 THEN 3 ELSE 0 END FROM n")
                .arg(n)
                .arg(halfLunar ? 1 : 0));
}

// Connects sqlca to a new database file holding the delivered tables (their money triggers
// included); a failure ends the benchmark.
inline void connectToNewDatabase(const QString &file)
{
    QFile(file).open(QIODevice::WriteOnly);
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = file;
    sqlca.autocommit = false;
    sqlca.connect();
    if (sqlca.sqlcode != 0) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(sqlca.sqlerrtext));
        std::exit(1);
    }
    for (const QString &stmt : readSchema().split(u'\n', Qt::SkipEmptyParts))
        // Tables only: creating a table with money columns adds their rounding triggers.
        if (stmt.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) must(sqlca, stmt);
}

} // namespace bench
