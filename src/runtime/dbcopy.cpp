#include "runtime/dbcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace rt {

namespace {

QString sqliteError(sqlite3 *h, const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

CopyResult backup_database(const QString &database, const QString &target, int busyMs)
{
    CopyResult r;
    const QFileInfo source(database);
    if (!source.isFile()) {
        r.error = QStringLiteral("数据库文件不存在: ") + database;
        return r;
    }
    const QFileInfo dest(target);
    const QString temp = dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".part");
    QFile::remove(temp);

    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const auto finish = [&](const QString &error) {
        if (from) sqlite3_close(from);
        if (to) sqlite3_close(to);
        if (!error.isEmpty()) {
            QFile::remove(temp);
            r.error = error;
        }
        return r;
    };
    if (sqlite3_open_v2(QFile::encodeName(source.absoluteFilePath()).constData(), &from, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return finish(sqliteError(from, "open"));
    sqlite3_busy_timeout(from, busyMs);
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        return finish(sqliteError(to, "create"));
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) return finish(sqliteError(to, "backup"));
    // One step over every page: the source is read in one read transaction, so the copy is
    // the committed state of one moment.
    int rc = sqlite3_backup_step(b, -1);
    for (int waited = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < busyMs; waited += 50) {
        sqlite3_sleep(50);
        rc = sqlite3_backup_step(b, -1);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) return finish(sqliteError(to, "backup"));
    if (sqlite3_close(to) != SQLITE_OK) return finish(sqliteError(to, "close"));
    to = nullptr;
    sqlite3_close(from);
    from = nullptr;

    // The copy may hold the operators' passwords: nobody may read it who cannot read the file.
    QFile::setPermissions(temp, QFile::permissions(source.absoluteFilePath()));
    if (!syncFile(temp)) return finish(QStringLiteral("无法写入: ") + temp);
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dest.absoluteFilePath()).constData()) != 0)
        return finish(QStringLiteral("无法写入: ") + target);
    syncFile(dest.absolutePath());
    r.ok = true;
    return r;
}

} // namespace rt
