#include "runtime/dbcopy.h"

#include "runtime/copy_list.h"
#include "runtime/database_shape.h"
#include "runtime/dbcheck.h"
#include "runtime/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

using namespace fileops;

namespace {

QString sqliteError(sqlite3 *h, const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
}

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineIn(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

// Takes the write lock of the file `db` has open (BEGIN IMMEDIATE) for a copy that must see no
// other program's commit until it is done, waiting until `until` for another program's write
// to end and looking again every millisecond; `waiting` is told when the wait begins. SQLite's
// own wait looks less and less often (at last every 100 ms); a till that posts one save after
// another leaves the lock free only for moments between them, which such a wait seldom meets,
// so the copy would give up while the till goes on. Returns SQLite's result code.
int beginWriteLock(sqlite3 *db, Deadline until, const std::function<void()> &waiting)
{
    struct LockWait {
        Deadline until;
        const std::function<void()> &waiting;
        bool told = false;
        static int again(void *self, int)
        {
            auto *wait = static_cast<LockWait *>(self);
            if (!wait->told && wait->waiting) wait->waiting();
            wait->told = true;
            if (std::chrono::steady_clock::now() >= wait->until) return 0;
            sqlite3_sleep(1);
            return 1;
        }
    } wait{until, waiting};
    sqlite3_busy_handler(db, &LockWait::again, &wait);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_handler(db, nullptr, nullptr);
    return rc;
}

// Opens the database file `file` (a path without links) as `*guard` and takes its write lock
// (beginWriteLock) by `until`. The file it opened may stop being the database while it waits:
// another program's restore or compaction that held the lock renames a new file over it before
// it lets go, and the lock of the replaced file keeps no one from committing into the new one.
// So once it holds a lock it makes sure that `file` still names the file it locked, and
// otherwise lets go and takes the lock of the file now there, within the same wait. SQLite's
// result code: SQLITE_OK with the lock of the file `file` names, SQLITE_BUSY when the time was
// up first; `*guard` is the connection to close in every case (null when none was opened).
int lockDatabaseFile(const QString &file, sqlite3 **guard, Deadline until, const std::function<void()> &waiting)
{
    for (;;) {
        const int opened = sqlite3_open_v2(native(file).constData(), guard, SQLITE_OPEN_READWRITE, nullptr);
        if (opened != SQLITE_OK) return opened;
        const int rc = beginWriteLock(*guard, until, waiting);
        if (rc != SQLITE_OK) return rc;
        // SQLite's own files tell whether the path still names the file they have open.
        int moved = 0;
        if (sqlite3_file_control(*guard, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
            return SQLITE_OK;
        sqlite3_exec(*guard, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(*guard);
        *guard = nullptr;
        if (std::chrono::steady_clock::now() >= until) return SQLITE_BUSY;
    }
}

// Why a copy that waited for the lock of the database `database` (as its caller names it)
// cannot go on: the path names another file than `file`, the one it locked, once its links
// are followed (a link re-pointed meanwhile). Empty when it may.
QString movedRefusal(const QString &database, const QString &file)
{
    if (resolvedPath(database) == file) return {};
    return QStringLiteral("数据库文件已被另一程序替换: ") + database;
}

// Fills the made file `out` (named `to`) with what `read` gives and flushes it to the disk.
// `read(buffer, size, offset)` puts up to `size` bytes from `offset` on into `buffer` and
// returns how many (0 at the end; -1 when it cannot, its reason in `*error`).
bool fillFrom(const TempFile &out, const QString &to, const std::function<qint64(char *, qint64, qint64)> &read,
              QString *error)
{
    static constexpr qint64 kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (qint64 at = 0;;) {
        const qint64 n = read(buffer.get(), kChunk, at);
        if (n < 0) return false;
        if (n == 0) break;
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(out.fd(), buffer.get() + done, size_t(n - done));
            if (w <= 0) {
                *error = QStringLiteral("无法写入: ") + to;
                return false;
            }
            done += w;
        }
        at += n;
    }
    if (::fsync(out.fd()) != 0) {
        *error = QStringLiteral("无法写入: ") + to;
        return false;
    }
    return true;
}

// Copies the rest of the open regular file `in` (named `from`) into the made file `out`, no
// more than `limit` bytes of it when `limit` is not negative, and flushes it to the disk.
bool copyInto(int in, const QString &from, const TempFile &out, const QString &to, QString *error, qint64 limit = -1)
{
    return fillFrom(
        out, to,
        [&](char *buffer, qint64 size, qint64 at) -> qint64 {
            if (limit >= 0) size = std::min(size, limit - at);
            if (size <= 0) return 0;
            const ssize_t n = ::read(in, buffer, size_t(size));
            if (n < 0) *error = QStringLiteral("无法读取: ") + from;
            return n;
        },
        error);
}

// Copies the bytes of the regular file `from` into `out`, made new as `to` (nothing may stand
// there) with `mode` before a byte is in it, and flushed to the disk. On failure `out` is removed.
bool copyBytes(const QString &from, TempFile &out, const QString &to, mode_t mode, QString *error)
{
    const int in = openRegularFile(from, error);
    if (in < 0) return false;
    const bool ok = out.createNew(to, mode, error) && copyInto(in, from, out, to, error);
    ::close(in);
    if (!ok) out.remove();
    return ok;
}

// Copies the database file that `db` has open into the made file `out`, reading it through the
// connection's own descriptor. Opening the file a second time and closing that descriptor
// would drop every lock this process holds on it (a POSIX lock belongs to the process and the
// file, and any close of the file lets go of it), the write lock of the connection included.
bool copyThroughConnection(sqlite3 *db, const TempFile &out, const QString &to, QString *error)
{
    sqlite3_file *file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *error = QStringLiteral("无法读取数据库文件");
        return false;
    }
    return fillFrom(out, to, [&](char *buffer, qint64 chunk, qint64 at) -> qint64 {
        const qint64 n = std::min<qint64>(chunk, size - at);
        if (n > 0 && file->pMethods->xRead(file, buffer, int(n), at) != SQLITE_OK) {
            *error = QStringLiteral("无法读取数据库文件");
            return -1;
        }
        return n;
    }, error);
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at);
}

// How many bytes of a file the database its header describes takes: its page size times the
// number of pages the header counts. SQLite trusts that number only while the header's
// "version-valid-for" number equals its change counter, which every commit of a current SQLite
// sets together; a file whose two numbers differ was last written by a program that kept no
// count, and its size could only be guessed from the file's length, which is just what a file
// padded behind its pages makes wrong. 0 when the header counts no pages it can be trusted for.
qint64 countedBytes(const QByteArray &header)
{
    if (header.size() < 100 || bigEndian32(header, 24) != bigEndian32(header, 92)) return 0;
    const quint32 pageSize =
        quint32(static_cast<unsigned char>(header[16])) << 8 | static_cast<unsigned char>(header[17]);
    return qint64(pageSize == 1 ? 65536 : pageSize) * bigEndian32(header, 28);
}

// How many bytes of its database the rollback journal `path` puts back when it is played: its
// first header's "initial size" in pages times its page size. 0 when `path` holds no journal.
qint64 journalOriginalBytes(const QString &path)
{
    static const QByteArray mark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    const QByteArray header = headerOf(fd, 28);
    ::close(fd);
    if (header.size() < 28 || !header.startsWith(mark)) return 0;
    return qint64(bigEndian32(header, 16)) * bigEndian32(header, 24);
}

// Why a file of `size` bytes, whose header counts `counted` bytes (countedBytes), is not the
// whole database its header describes: the header counts nothing it can be trusted for, or the
// file is cut short of its pages. Empty when it holds them all.
QString countedPagesRefusal(qint64 counted, qint64 size, const QString &file)
{
    if (counted == 0) return QStringLiteral("数据库文件头未记下页数: ") + file;
    if (size < counted)
        return QStringLiteral("数据库文件不完整 (%1 字节, 文件头记下 %2 字节): ").arg(size).arg(counted) + file;
    return {};
}

qint64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Keeps of the made copy `out` (named `to`) of `from` only the pages its header counts, so that
// the copy is exactly the database the header describes; false, with the reason in `*error`,
// when the header counts none or the copy holds fewer.
bool keepCountedPages(const TempFile &out, const QString &to, const QString &from, QString *error)
{
    const qint64 counted = countedBytes(headerOf(out.fd()));
    const qint64 size = sizeOf(out.fd());
    *error = countedPagesRefusal(counted, size, from);
    if (!error->isEmpty()) return false;
    if (size > counted && (::ftruncate(out.fd(), counted) != 0 || ::fsync(out.fd()) != 0)) {
        *error = QStringLiteral("无法写入: ") + to;
        return false;
    }
    return true;
}

// Whether `target` is a name of the database `database`'s journals, whatever its spelling (a
// folder link, ".."), or a file that is one: its rollback journal, its write-ahead log or that
// log's shared memory, beside the path as given and beside the file it names when it is a link.
// The database takes what stands there for its own at its next statement: it plays back or
// deletes it.
bool isJournalOf(const QString &database, const QString &target)
{
    const QString spelled = spelledOut(target);
    for (const QString &file : {QFileInfo(database).absoluteFilePath(), resolvedPath(database)}) {
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            const QString journal = file + QLatin1String(suffix);
            if (spelled == spelledOut(journal) || sameFile(target, journal)) return true;
        }
    }
    return false;
}

} // namespace

CopyResult backup_database(const QString &database, const QString &target, int busyMs,
                           const std::function<void(BackupStep)> &at)
{
    CopyResult r;
    const auto step = [&](BackupStep s) {
        if (at) at(s);
    };
    const QFileInfo source(database);
    if (!source.isFile()) {
        r.error = QStringLiteral("数据库文件不存在: ") + database;
        return r;
    }
    if (sameFile(database, target)) {
        r.error = QStringLiteral("备份文件就是数据库文件: ") + target;
        return r;
    }
    if (isJournalOf(database, target)) {
        r.error = QStringLiteral("备份文件是数据库的日志文件: ") + target;
        return r;
    }
    const QString dest = QFileInfo(target).absoluteFilePath();
    // The copy may hold the operators' passwords: nobody may read it who cannot read the
    // database file, from its first byte on.
    TempFile made;
    if (!made.create(dest, permissionsOf(source.absoluteFilePath()), &r.error, database)) return r;
    const QString temp = made.path();
    step(BackupStep::Made);

    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const auto finish = [&](const QString &error) {
        if (from) sqlite3_close(from);
        if (to) sqlite3_close(to);
        if (!error.isEmpty()) {
            made.remove();
            r.error = error;
        }
        return r;
    };
    if (sqlite3_open_v2(QFile::encodeName(source.absoluteFilePath()).constData(), &from, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return finish(sqliteError(from, "open"));
    sqlite3_busy_timeout(from, busyMs);
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &to, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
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
    // A copy always uses the rollback journal, whatever mode the pages it copied say.
    if (sqlite3_exec(to, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return finish(sqliteError(to, "journal_mode"));
    if (sqlite3_close(to) != SQLITE_OK) return finish(sqliteError(to, "close"));
    to = nullptr;
    sqlite3_close(from);
    from = nullptr;

    if (!syncFile(temp)) return finish(QStringLiteral("无法写入: ") + temp);
    step(BackupStep::Copied);
    QString error;
    if (!made.renameTo(dest, &error)) return finish(error);
    syncFile(QFileInfo(dest).absolutePath());
    step(BackupStep::Renamed);
    r.ok = true;
    return r;
}

CopyResult compact_database(const QString &database, const QString &copy, int busyMs,
                            const std::function<void(CompactStep)> &at)
{
    CopyResult r;
    const QString file = resolvedPath(database);
    sqlite3 *guard = nullptr;
    sqlite3 *source = nullptr;
    const auto finish = [&](const QString &error) {
        if (source) sqlite3_close(source);
        if (guard) {
            sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(guard);
        }
        if (!error.isEmpty()) {
            removeFile(copy);
            r.error = error;
        }
        return r;
    };
    // The write lock first, of the file that is the database once it is held: a commit of
    // another program after the copy would be lost with the file the rename replaces.
    const int locked = lockDatabaseFile(file, &guard, deadlineIn(busyMs), [&] {
        if (at) at(CompactStep::WaitingForLock);
    });
    if (locked != SQLITE_OK)
        return finish(QStringLiteral("lock: ")
                      + QString::fromUtf8(guard ? sqlite3_errmsg(guard) : sqlite3_errstr(locked)));
    const QString moved = movedRefusal(database, file);
    if (!moved.isEmpty()) return finish(moved);
    // The copy through a second connection of this process, which reads beside the lock (SQLite
    // shares one view of the file's locks among the connections of a process).
    if (sqlite3_open_v2(native(file).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return finish(sqliteError(source, "open"));
    sqlite3_stmt *vacuum = nullptr;
    const QByteArray target = native(copy);
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) return finish(sqliteError(source, "vacuum"));
    sqlite3_close(source);
    source = nullptr;
    QString verdict, error;
    sqlite3 *check = nullptr;
    const bool opened = sqlite3_open_v2(target.constData(), &check, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool sound = opened && integrity_check(check, &verdict, &error) && verdict == QLatin1String("ok");
    if (!sound && error.isEmpty()) error = verdict.isEmpty() ? sqliteError(check, "open") : verdict;
    sqlite3_close(check);
    if (!sound) return finish(QStringLiteral("压缩后的数据库不完整: ") + error);
    if (!syncFile(copy)) return finish(QStringLiteral("无法写入: ") + copy);
    if (at) at(CompactStep::Checked);
    if (!renameFile(copy, file)) return finish(QStringLiteral("无法替换: ") + file);
    syncFile(QFileInfo(file).absolutePath());
    r.ok = true;
    return finish({});
}

CopyResult restore_database(const RestoreRequest &request)
{
    CopyResult r;
    const auto step = [&](RestoreStep s) {
        if (request.at) request.at(s);
    };
    // A link in the database's place stays; the file it names is the one replaced.
    const QFileInfo db(resolvedPath(request.database));
    const QString database = db.absoluteFilePath();
    const QString safetyCopy = QFileInfo(request.safetyCopy).absoluteFilePath();
    const mode_t mode = permissionsOf(database);

    sqlite3 *guard = nullptr;
    int source = -1;
    // Each file this restore makes is held locked while it stands under its temporary name: the
    // copy, the journal played back in it, the safety copy.
    TempFile copy, journal, safety;
    const auto fail = [&](const QString &error) {
        if (guard) {
            sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(guard);
        }
        if (source >= 0) ::close(source);
        journal.remove();
        copy.remove();
        safety.remove();
        r.error = error;
        return r;
    };

    QString error;
    source = openRegularFile(request.source, &error);
    if (source < 0) return fail(error);
    // The header first: a file whose first bytes say it is no database (a large file of zeros)
    // is refused before a byte of it is copied onto the database's disk.
    const QByteArray header = headerOf(source);
    const QString notADatabase = database_header_refusal(header);
    if (!notADatabase.isEmpty()) return fail(notADatabase + QStringLiteral(": ") + request.source);
    // The database is the pages its header counts, and no byte behind them: a file padded to a
    // gigabyte is not copied whole onto the database's disk, and becomes no gigabyte there.
    // A save cut short (below) may have left the file longer or shorter than its header says
    // until its journal is played; the journal then says how much of the file it puts back.
    const QString sourceJournal = resolvedPath(request.source) + QStringLiteral("-journal");
    const bool journalBeside = QFileInfo::exists(sourceJournal);
    const qint64 counted = countedBytes(header);
    if (!journalBeside) {
        const QString cutShort = countedPagesRefusal(counted, sizeOf(source), request.source);
        if (!cutShort.isEmpty()) return fail(cutShort);
    }
    const qint64 limit = journalBeside ? std::max(counted, journalOriginalBytes(sourceJournal)) : counted;
    // Beside the database file, so that putting it in place is one rename on the same disk.
    if (!copy.create(database, mode, &error, database)
        || !copyInto(source, request.source, copy, copy.path(), &error, limit))
        return fail(error);
    const QString temp = copy.path();
    ::close(source);
    source = -1;
    // The chosen file is read as the database reads it: a save cut short on the till it comes
    // from left its journal beside it, and the file's pages then hold half of that save. The
    // journal is played back in the copy, never in the chosen file.
    // The journal's name was free when the copy took its own name.
    if (journalBeside) {
        if (!copyBytes(sourceJournal, journal, temp + QStringLiteral("-journal"), mode, &error)) return fail(error);
        if (!playBackJournal(temp, request.busyMs, &error)) return fail(QStringLiteral("无法读取: ") + error);
        // A journal that was no save cut short (an empty one, another file's) is not played.
        journal.remove();
    }
    if (!keepCountedPages(copy, temp, request.source, &error)) return fail(error);
    step(RestoreStep::Copied);
    const QString refused = check_database(temp, request.shape);
    if (!refused.isEmpty()) return fail(refused);
    step(RestoreStep::Checked);

    if (request.release && !request.release(&error)) return fail(error);
    step(RestoreStep::Released);

    // A write lock on the file being replaced: no other program is between the statements of
    // a commit, and a journal a crashed writer left has been rolled back into the file, so its
    // bytes are one committed state. A file SQLite cannot read at all is replaced as it lies,
    // its journal kept beside the safety copy (a journal must never meet the new file).
    // The lock is the one of the file the path names once it is held (lockDatabaseFile): the
    // safety copy is always the file the swap replaces.
    const bool present = db.isFile();
    bool locked = false;
    if (present) {
        const int rc = lockDatabaseFile(database, &guard, deadlineIn(request.busyMs),
                                        [&] { step(RestoreStep::WaitingForLock); });
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            return fail(QStringLiteral("另一程序正在写入数据库: ") + QString::fromUtf8(sqlite3_errstr(rc)));
        locked = rc == SQLITE_OK;
        if (!locked && guard) {
            sqlite3_close(guard);
            guard = nullptr;
        }
        const QString moved = movedRefusal(request.database, database);
        if (!moved.isEmpty()) return fail(moved);
    }
    step(RestoreStep::Locked);

    if (present) {
        // Through the guard's own descriptor while it holds the lock: the lock stays until the
        // new file is in place.
        if (!safety.create(safetyCopy, mode, &error, database)) return fail(error);
        if (locked) {
            if (!copyThroughConnection(guard, safety, safety.path(), &error)) return fail(error);
        } else {
            source = openRegularFile(database, &error);
            if (source < 0 || !copyInto(source, database, safety, safety.path(), &error)) return fail(error);
            ::close(source);
            source = -1;
        }
        // Beside every copy kept before it, never over one: two restores in one second (two
        // counters, or an operator who at once restores another backup) keep two files.
        QString kept;
        if (!safety.renameToFreeName(safetyCopy, &kept, &error)) return fail(error);
        r.safetyCopy = kept;
        // The journal's name beside the kept copy was free when the copy took its name.
        const QString oldJournal = database + QStringLiteral("-journal");
        if (!locked && QFileInfo::exists(oldJournal)
            && placeWithoutReplacing(oldJournal, kept + QStringLiteral("-journal")) != Placed::Done)
            return fail(QStringLiteral("无法移开: ") + oldJournal);
    }
    step(RestoreStep::SafetyCopy);

    if (!copy.renameTo(database, &error)) return fail(error);
    syncFile(db.absolutePath());
    step(RestoreStep::Swapped);

    if (guard) {
        sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(guard);
        guard = nullptr;
    }
    r.ok = true;
    return r;
}

} // namespace rt
