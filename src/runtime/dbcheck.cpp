#include "runtime/dbcheck.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace rt {

namespace {

// What one read-only look found; `interrupted` when it met the journal of a save cut short.
struct Look {
    FileCheck check;
    bool interrupted = false;
};

Look failed(sqlite3 *db)
{
    const int extended = sqlite3_extended_errcode(db);
    const int code = extended & 0xff;
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (code == SQLITE_NOTADB) return {{FileCheck::Outcome::NotADatabase, text}};
    if (code == SQLITE_CORRUPT) return {{FileCheck::Outcome::Damaged, text}};
    return {{FileCheck::Outcome::Unreadable, text}, extended == SQLITE_READONLY_ROLLBACK};
}

Look look(const QByteArray &name, const QStringList &tables, int busyMs)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const Look f = db ? failed(db) : Look{{FileCheck::Outcome::Unreadable, QStringLiteral("out of memory")}};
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
        const Look f = failed(db);
        sqlite3_finalize(st);
        return f;
    }
    sqlite3_finalize(st);
    QStringList missing;
    for (const QString &t : tables)
        if (!held.contains(t.toLower())) missing << t;
    if (!missing.isEmpty()) return {{FileCheck::Outcome::MissingTables, missing.join(QStringLiteral(", "))}};

    // Every page and record in order; the first problem found is named.
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    QString verdict;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_ROW) {
        const Look f = failed(db);
        sqlite3_finalize(st);
        return f;
    }
    sqlite3_finalize(st);
    if (verdict != QLatin1String("ok")) return {{FileCheck::Outcome::Damaged, verdict}};
    return {};
}

} // namespace

bool playBackJournal(const QString &file, int busyMs, QString *why)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyMs);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && why) *why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

FileCheck checkDatabaseFile(const QString &file, const QStringList &tables, int busyMs)
{
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile()) return {FileCheck::Outcome::Missing, file};
    if (info.size() == 0) {
        // A write into an empty file cut short by a power cut may leave its journal beside the
        // file with none of its pages in it. Played into a file put there later (a backup copied
        // in by hand), that journal would empty it again. A journal beside an empty database
        // holds nothing to roll back, and a connection that may write deletes it when it reads
        // (a -wal too), unless another program holds the file's write lock: a write still under
        // way keeps its journal. The empty file is left as it is.
        QString why;
        if (!playBackJournal(file, busyMs, &why)) return {FileCheck::Outcome::Unreadable, why};
        // The read may have waited for another program's write (a restore into the emptied
        // file, or one that made the file where none stood and failed): what stands there now is
        // checked as any other file.
        const QFileInfo now(file);
        if (!now.exists() || !now.isFile()) return {FileCheck::Outcome::Missing, file};
        if (now.size() == 0) return {FileCheck::Outcome::Empty, file};
    }

    const QByteArray name = QFile::encodeName(file);
    const Look first = look(name, tables, busyMs);
    if (!first.interrupted) return first.check;
    QString why;
    if (!playBackJournal(file, busyMs, &why)) return {FileCheck::Outcome::Unreadable, why};
    // A write into an empty file cut short (a restore into a file SQLite could not read, killed
    // before its commit) is rolled back to the empty file it was.
    if (QFileInfo(file).size() == 0) return {FileCheck::Outcome::Empty, file};
    return look(name, tables, busyMs).check;
}

} // namespace rt
