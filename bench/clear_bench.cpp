// One balance-clearing run over every member (by the date of the last transaction) through
// the clearing window's path, on 100,000 members and a journal of 1,000,000 rows, beside the
// same work as bare SQL statements in one transaction on a connection of its own. Each is run
// three times; the best time of each is printed.
//   clear_bench [members]
// Prints members=, journal_rows=, ms= and bare_ms=.
#include "bench_db.h"
#include "cardmgmt/points_clearing.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using bench::must;

void must(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sql, error ? error : "");
        std::exit(1);
    }
}

// Every member back to its balance before the run, and the run's journal rows gone.
void restore(rt::Transaction &sqlca)
{
    must(sqlca, QStringLiteral("update sell_user set ye = ( cast ( substr ( id , 2 ) as integer ) % 100 ) + 1 , "
                               "scfsrq = '2024-01-01 00:00:00'"));
    must(sqlca, QStringLiteral("delete from lsz where tsncode = 7"));
    sqlca.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("points"));
    bench::connectToNewDatabase(file);
    rt::Transaction &sqlca = rt::sqlca();
    must(sqlca, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO sell_user (id, name, xb, dw, jfcs, scye, ye, khrq, scfsrq, bz) "
        "SELECT printf('%06d', i), '客户' || i, '男', '百货公司', 3, 500, 0, '2020-01-01 00:00:00', "
        "'2024-01-01 00:00:00', i % 4 FROM n").arg(members));
    must(sqlca, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
        "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) "
        "SELECT '2024-01-01 00:00:00', 2, printf('%06d', i % %1 + 1), '客户', 1, 1, 0, '系统管理员' FROM n")
                        .arg(members));
    sqlca.commit();
    // Each way runs three times on the same members, the best time of each counting: the
    // machine's other work only ever adds to a time.
    ClearRun run;
    run.kind = ClearKind::Balance;
    run.selection.mode = ClearMode::LastTransaction;
    run.selection.last = QDate(2024, 6, 30);
    run.when = QStringLiteral("2024-07-01 10:00:00");
    run.operator_name = QStringLiteral("系统管理员");
    double ms = 1e12, bareMs = 1e12;
    QElapsedTimer t;
    for (int round = 0; round < 3; ++round) {
        // The same work as bare statements: the journal rows, the balances, one COMMIT.
        restore(sqlca);
        sqlca.disconnect();
        sqlite3 *db = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return 1;
        t.start();
        must(db, "BEGIN");
        must(db, "insert into lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz , dgy , jfdhsp , "
                 "beiyong1 ) select '2024-07-01 10:00:00' , id , 7 , name , dw , ye , 0 , 0 , '无' , '无' , "
                 "'系统管理员' from sell_user where scfsrq <= '2024-07-01 00:00:00' and ye > 0.00");
        must(db, "update sell_user set ye = 0 , scfsrq = '2024-07-01 10:00:00' "
                 "where scfsrq <= '2024-07-01 00:00:00' and ye > 0.00");
        must(db, "COMMIT");
        bareMs = std::min(bareMs, t.nsecsElapsed() / 1e6);
        sqlite3_close(db);

        sqlca.connect();
        restore(sqlca);
        t.restart();
        const long cleared = clear_points(run);
        ms = std::min(ms, t.nsecsElapsed() / 1e6);
        if (cleared != members) {
            std::fprintf(stderr, "cleared %ld of %d members: %s\n", cleared, members, qPrintable(sqlca.sqlerrtext));
            return 1;
        }
    }
    std::printf("members=%d\njournal_rows=1000000\nms=%.0f\nbare_ms=%.0f\n", members, ms, bareMs);
    return 0;
}
