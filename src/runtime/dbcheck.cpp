#include "runtime/dbcheck.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace rt {

namespace {

FileCheck failed(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db) & 0xff;
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (code == SQLITE_NOTADB) return {FileCheck::Outcome::NotADatabase, text};
    if (code == SQLITE_CORRUPT) return {FileCheck::Outcome::Damaged, text};
    return {FileCheck::Outcome::Unreadable, text};
}

} // namespace

FileCheck checkDatabaseFile(const QString &file, const QStringList &tables, int busyMs)
{
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile()) return {FileCheck::Outcome::Missing, file};
    if (info.size() == 0) return {FileCheck::Outcome::Empty, file};

    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const FileCheck f = db ? failed(db) : FileCheck{FileCheck::Outcome::Unreadable, QStringLiteral("out of memory")};
        sqlite3_close(db);
        return f;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    sqlite3_busy_timeout(db, busyMs);

    // The tables the file holds; bytes that are no database fail here.
    QStringList held;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            held << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE) {
        const FileCheck f = failed(db);
        sqlite3_finalize(st);
        return f;
    }
    sqlite3_finalize(st);
    QStringList missing;
    for (const QString &t : tables)
        if (!held.contains(t.toLower())) missing << t;
    if (!missing.isEmpty()) return {FileCheck::Outcome::MissingTables, missing.join(QStringLiteral(", "))};

    // Every page and record in order; the first problem found is named.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    QString verdict;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_ROW) {
        const FileCheck f = failed(db);
        sqlite3_finalize(st);
        return f;
    }
    sqlite3_finalize(st);
    if (verdict != QLatin1String("ok")) return {FileCheck::Outcome::Damaged, verdict};
    return {};
}

} // namespace rt
