#include "runtime/dbcheck.h"

#include "runtime/lockwait.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <cstring>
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

Look look(const QByteArray &name, const QStringList &tables, Deadline until)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const Look f = db ? failed(db) : Look{{FileCheck::Outcome::Unreadable, QStringLiteral("out of memory")}};
        sqlite3_close(db);
        return f;
    }
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> guard(db, sqlite3_close);
    const LockWait wait(db, until);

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

bool playBack(const QString &file, Deadline until, QString *why)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        const LockWait wait(db, until);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && why) *why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace

bool playBackJournal(const QString &file, int busyMs, QString *why) { return playBack(file, deadlineIn(busyMs), why); }

int longestDatabasePath()
{
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    return vfs ? vfs->mxPathname - int(std::strlen("-journal")) : 0;
}

QString databasePathTooLong(const QString &file)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return {};
    // The full path as SQLite makes it, in room enough for any path the system takes, so that its
    // length is known however far it runs past SQLite's own limit.
    QByteArray full(PATH_MAX + 1, '\0');
    const int rc = vfs->xFullPathname(vfs, QFile::encodeName(file).constData(), int(full.size()), full.data());
    // SQLITE_OK_SYMLINK (SQLITE_OK with links followed) is a full path too.
    if ((rc & 0xff) != SQLITE_OK) return {};
    const qsizetype length = qstrlen(full.constData());
    if (length <= longestDatabasePath()) return {};
    return QStringLiteral("数据库文件的路径太长(%1 字节，最长 %2 字节)，无法打开: %3")
        .arg(length)
        .arg(longestDatabasePath())
        .arg(file);
}

FileCheck checkDatabaseFile(const QString &file, const QStringList &tables, int busyMs)
{
    const Deadline until = deadlineIn(busyMs);
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile()) return {FileCheck::Outcome::Missing, file};
    if (const QString tooLong = databasePathTooLong(file); !tooLong.isEmpty())
        return {FileCheck::Outcome::PathTooLong, tooLong};
    if (info.size() == 0) {
        // A write into an empty file cut short by a power cut may leave its journal beside the
        // file with none of its pages in it. Played into a file put there later (a backup copied
        // in by hand), that journal would empty it again. A journal beside an empty database
        // holds nothing to roll back, and a connection that may write deletes it when it reads
        // (a -wal too), unless another program holds the file's write lock: a write still under
        // way keeps its journal. The empty file is left as it is.
        QString why;
        if (!playBack(file, until, &why)) return {FileCheck::Outcome::Unreadable, why};
        // The read may have waited for another program's write (a restore into the emptied
        // file, or one that made the file where none stood and failed): what stands there now is
        // checked as any other file.
        const QFileInfo now(file);
        if (!now.exists() || !now.isFile()) return {FileCheck::Outcome::Missing, file};
        if (now.size() == 0) return {FileCheck::Outcome::Empty, file};
    }

    const QByteArray name = QFile::encodeName(file);
    const Look first = look(name, tables, until);
    if (!first.interrupted) return first.check;
    QString why;
    if (!playBack(file, until, &why)) return {FileCheck::Outcome::Unreadable, why};
    // A write into an empty file cut short (a restore into a file SQLite could not read, killed
    // before its commit) is rolled back to the empty file it was.
    if (QFileInfo(file).size() == 0) return {FileCheck::Outcome::Empty, file};
    return look(name, tables, until).check;
}

} // namespace rt
