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
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rt {

using namespace fileops;

namespace {

QString sqliteError(sqlite3 *h, const char *what)
{
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
}

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineIn(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

// A wait for another program's read or write of the database to end: a lock that cannot be had
// at once is asked for again every millisecond until `until`, and `waiting` is told once, when
// the wait begins. SQLite's own wait looks less and less often (at last every 100 ms); a till
// that posts one save after another leaves the lock free only for moments between them, which
// such a wait seldom meets, so the copy would give up while the till goes on.
class Wait {
public:
    Wait(Deadline until, const std::function<void()> &waiting) : until_(until), waiting_(waiting) {}
    // One more turn of the wait: false once the time is up, else true after a millisecond.
    bool again()
    {
        if (!told_ && waiting_) waiting_();
        told_ = true;
        if (std::chrono::steady_clock::now() >= until_) return false;
        sqlite3_sleep(1);
        return true;
    }

private:
    Deadline until_;
    const std::function<void()> &waiting_;
    bool told_ = false;
};

// A Wait as the busy handler of the connection `db` while it is installed.
class LockWait {
public:
    LockWait(sqlite3 *db, Deadline until, const std::function<void()> &waiting) : db_(db), wait_(until, waiting)
    {
        sqlite3_busy_handler(db_, &LockWait::again, this);
    }
    ~LockWait() { sqlite3_busy_handler(db_, nullptr, nullptr); }
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;

private:
    static int again(void *self, int) { return static_cast<LockWait *>(self)->wait_.again() ? 1 : 0; }
    sqlite3 *db_;
    Wait wait_;
};

// Takes the write lock of the database `db` has open (BEGIN IMMEDIATE), waiting (LockWait)
// until `until` for another program's write to end. Returns SQLite's result code.
int beginWriteLock(sqlite3 *db, Deadline until, const std::function<void()> &waiting)
{
    const LockWait wait(db, until, waiting);
    return sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

// The database file `db` has open, as the connection itself reads it: opening the file a second
// time and closing that descriptor would drop every lock this process holds on it (a POSIX lock
// belongs to the process and the file, and any close of the file lets go of it), the
// connection's own included. Null when it cannot be had.
sqlite3_file *fileOf(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    return file;
}

// The first `size` bytes of the database file `db` has open, read through the connection's own
// file (fewer when the file is shorter); empty when it cannot be read.
QByteArray headerThrough(sqlite3 *db, int size = 100)
{
    sqlite3_file *file = fileOf(db);
    sqlite3_int64 length = 0;
    if (!file || file->pMethods->xFileSize(file, &length) != SQLITE_OK) return {};
    QByteArray bytes(int(std::min<sqlite3_int64>(size, length)), '\0');
    if (!bytes.isEmpty() && file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK) return {};
    return bytes;
}

// The file change counter of the database `db` has open (bytes 24 to 27 of its header), read
// through the connection's own file: every commit to the file changes it. False when it cannot
// be read.
bool changeCounterOf(sqlite3 *db, quint32 *counter)
{
    const QByteArray header = headerThrough(db, 28);
    if (header.size() < 28) return false;
    *counter = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(header.constData()) + 24);
    return true;
}

// Whether the header of a database file (its first 100 bytes) says it keeps its journal in a
// write-ahead log.
bool walHeader(const QByteArray &header)
{
    return header.size() >= 20 && (header[18] == 2 || header[19] == 2);
}

// Takes a database in WAL mode back to the rollback journal through the connection `db`: SQLite
// puts every page the write-ahead log holds into the file and deletes the log. It can only do so
// while no other program has the database open in WAL mode: it waits (Wait) until `until` for
// them to let go. SQLite's result code; SQLITE_BUSY when another program kept it.
int leaveWal(sqlite3 *db, Deadline until, const std::function<void()> &waiting)
{
    // A read first: only then does the connection know which journal the file keeps.
    int rc = SQLITE_OK;
    {
        const LockWait wait(db, until, waiting);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) return rc;
    Wait wait(until, waiting);
    for (;;) {
        sqlite3_stmt *mode = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = DELETE", -1, &mode, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode);
        const bool left = rc == SQLITE_ROW
                          && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(mode, 0)), "delete") == 0;
        sqlite3_finalize(mode);
        if (left) return SQLITE_OK;
        // The log stays while another program has the file open in WAL mode: SQLite then says
        // the file is busy, or leaves the mode as it was.
        if (rc != SQLITE_ROW && (rc & 0xff) != SQLITE_BUSY) return rc;
        if (!wait.again()) return SQLITE_BUSY;
    }
}

// Takes the exclusive lock of the database file `db` has open through the connection's own file,
// before SQLite reads a byte of it: SQLite, at its first read, would take a journal beside a
// file it cannot read for a crash's leftover and play it back or delete it. Waits (Wait) until
// `until` for another program's read or write to end. SQLite's result code. The lock is the
// connection's own: its next statements find it held, and it is let go when the connection's
// transaction ends or the connection closes.
int lockBeforeReading(sqlite3 *db, Deadline until, const std::function<void()> &waiting)
{
    sqlite3_file *file = fileOf(db);
    if (!file) return SQLITE_IOERR;
    Wait wait(until, waiting);
    for (const int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        int rc = SQLITE_BUSY;
        while ((rc = file->pMethods->xLock(file, level)) == SQLITE_BUSY && wait.again()) {}
        if (rc != SQLITE_OK) {
            file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
            return rc;
        }
    }
    return SQLITE_OK;
}

// The connection on the live database through which a restore or a compaction writes, and the
// write of another database file's pages into it through SQLite's online backup, with the live
// database as its destination: in one transaction of that connection, with the database's own
// rollback journal. The file stays the one every other program has open, so they read the new
// pages at their next read; whenever the process ends, the database is what it was or holds
// every page written, for the next connection to open it rolls a write cut short back with the
// journal. It owns both connections and the backup between them: the backup is always finished
// (a write not ended rolled back, the lock let go) before either connection closes.
class PageWriter {
public:
    explicit PageWriter(const QString &database)
    {
        if (sqlite3_open_v2(native(database).constData(), &into_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            openError_ = sqliteError(into_, "open");
    }
    ~PageWriter()
    {
        stop();
        sqlite3_close(into_);
    }
    PageWriter(const PageWriter &) = delete;
    PageWriter &operator=(const PageWriter &) = delete;

    // False, with SQLite's words in `*error`, when the database could not be opened.
    bool opened(QString *error) const
    {
        if (openError_.isEmpty()) return true;
        *error = openError_;
        return false;
    }
    sqlite3 *connection() const { return into_; }

    // Begins the write of the pages of the database file `from`; nothing is written yet.
    void start(const QString &from)
    {
        stop();
        if (sqlite3_open_v2(native(from).constData(), &source_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            backup_ = sqlite3_backup_init(into_, "main", source_, "main");
    }
    // Ends the write begun: rolled back when it was not written whole, its lock let go.
    void stop()
    {
        if (backup_) sqlite3_backup_finish(std::exchange(backup_, nullptr));
        if (source_) sqlite3_close(std::exchange(source_, nullptr));
    }

    // Takes the database's exclusive lock, which it keeps until the write ends: from then on no
    // other program reads or writes the file. Waits (LockWait) until `until` for another
    // program's read or write to end. SQLite's result code; SQLITE_NOTADB or SQLITE_CORRUPT
    // (primary codes) when the file is no database SQLite can write into.
    int lock(Deadline until, const std::function<void()> &waiting)
    {
        if (!backup_) return failure();
        const LockWait wait(into_, until, waiting);
        const int rc = sqlite3_backup_step(backup_, 0);
        return rc == SQLITE_OK ? rc : failure(rc);
    }
    // Writes every page and commits; `halfway` is told once, when half of them are in the file
    // (and the journal that takes them back beside it). False with the reason in `*error`: the
    // database is then as it was.
    bool write(const std::function<void()> &halfway, QString *error)
    {
        const int pages = sqlite3_backup_pagecount(backup_);
        // The pages go to the file batch by batch, so that however large the database is, the
        // program holds no more than a batch of them.
        const int batch = std::clamp(pages / 2, 1, kPagesPerStep);
        bool told = false;
        int rc = SQLITE_OK;
        while (rc == SQLITE_OK) {
            rc = sqlite3_backup_step(backup_, batch);
            if (rc == SQLITE_OK) rc = sqlite3_db_cacheflush(into_);
            if (rc == SQLITE_OK && !told && 2 * (pages - sqlite3_backup_remaining(backup_)) >= pages) {
                told = true;
                if (halfway) halfway();
            }
        }
        if (rc == SQLITE_DONE) return true;
        *error = QStringLiteral("无法写入数据库文件: ") + QString::fromUtf8(sqlite3_errstr(failure(rc)));
        return false;
    }

private:
    static constexpr int kPagesPerStep = 1024;
    // SQLite's code of what failed: `rc`, or when none is given the destination's or the source's.
    int failure(int rc = SQLITE_OK) const
    {
        if (rc != SQLITE_OK) return rc;
        const int into = sqlite3_errcode(into_);
        if (into != SQLITE_OK) return into;
        return source_ ? sqlite3_errcode(source_) : SQLITE_NOMEM;
    }
    sqlite3 *into_ = nullptr;
    sqlite3 *source_ = nullptr;
    sqlite3_backup *backup_ = nullptr;
    QString openError_;
};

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
// connection's own file (fileOf), so that the connection keeps its lock.
bool copyThroughConnection(sqlite3 *db, const TempFile &out, const QString &to, QString *error)
{
    sqlite3_file *file = fileOf(db);
    sqlite3_int64 size = 0;
    if (!file || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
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

qint64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// The first `size` bytes of the file `path` (fewer when it is shorter) and its length in
// `*length`; empty, and a length of -1, when it cannot be opened.
QByteArray headerOfFile(const QString &path, qint64 *length, qsizetype size)
{
    *length = -1;
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    const QByteArray header = headerOf(fd, size);
    *length = sizeOf(fd);
    ::close(fd);
    return header;
}

// The mark that begins the header of a rollback journal SQLite will play: it writes it only
// once the pages the save replaces are safe in the journal, before the first of them changes in
// the database file.
const QByteArray &rollbackJournalMark()
{
    static const QByteArray mark("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return mark;
}

// How many bytes of its database the rollback journal `path` puts back when it is played: its
// first header's "initial size" in pages times its page size. 0 when `path` holds no journal.
qint64 journalOriginalBytes(const QString &path)
{
    qint64 length = 0;
    const QByteArray header = headerOfFile(path, &length, 28);
    if (header.size() < 28 || !header.startsWith(rollbackJournalMark())) return 0;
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

// Why a copy gave up: another program kept the database from it through the whole wait.
QString busyRefusal(int rc)
{
    return QStringLiteral("另一程序正在读写数据库: ") + QString::fromUtf8(sqlite3_errstr(rc));
}

bool standsAt(const QString &path)
{
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0;
}

// The journals SQLite takes for a database file's own, by their names beside it: its rollback
// journal and its write-ahead log. It plays back or deletes what it finds there.
constexpr const char *kJournals[] = {"-journal", "-wal"};

bool journalBeside(const QString &database)
{
    return std::any_of(std::begin(kJournals), std::end(kJournals),
                       [&](const char *suffix) { return standsAt(database + QLatin1String(suffix)); });
}

// Whether SQLite, opening the database file `database`, would put pages of a journal beside it
// into the file: a rollback journal it takes for one a crash left, which is one whose header
// carries the mark SQLite completes only once the save's pages are safe in the journal (a
// journal whose header is still zeros belongs to a save that never began writing into the file,
// an empty one to none, and a journal without the mark is deleted unplayed), or a write-ahead
// log that holds a page. Only such a journal can give a file cut short the pages it lacks.
bool journalPuttingPagesBack(const QString &database)
{
    qint64 length = 0;
    if (headerOfFile(database + QStringLiteral("-journal"), &length, 8) == rollbackJournalMark()) return true;
    // A log's header (32 bytes: its mark, version, page size, ...), then frames of a 24-byte
    // header and a page each.
    const QByteArray wal = headerOfFile(database + QStringLiteral("-wal"), &length, 32);
    if (wal.size() < 32) return false;
    const quint32 mark = bigEndian32(wal, 0);
    const qint64 pageSize = bigEndian32(wal, 8);
    return (mark == 0x377f0682 || mark == 0x377f0683) && length >= 32 + 24 + pageSize;
}

// What stands in the database's place, which decides how a restore keeps it and writes into it.
enum class Place {
    Missing,      // nothing
    Empty,        // a file of no bytes: an empty database, which keeps nothing
    Database,     // a database SQLite reads and writes
    Unreadable,   // a file SQLite cannot read or write as a database: bytes of another kind, a header it
                  // refuses, or fewer bytes than the pages its header counts with no journal to put them back
};

// The place of a file whose first bytes are `header` and which holds `size` bytes, with or
// without a journal beside it that puts pages back (journalPuttingPagesBack). A database holds
// SQLite's mark, a format it may write, a page size it knows with room for its records and every
// page its header counts, or a journal that gives it those pages.
Place placeOf(const QByteArray &header, qint64 size, bool pagesBesideIt)
{
    if (size == 0) return Place::Empty;
    // A file that cannot be read (size -1) is one no program reads: it is kept as it stands.
    if (header.size() < 100 || !starts_as_database(header)) return Place::Unreadable;
    const auto byte = [&](int i) { return unsigned(static_cast<unsigned char>(header[i])); };
    const unsigned pageSize = byte(16) << 8 | byte(17) << 16;
    const bool format = byte(18) <= 2 && byte(19) <= 2 && byte(21) == 64 && byte(22) == 32 && byte(23) == 32
                        && pageSize > 256 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0
                        && pageSize - byte(20) >= 480;
    if (!format) return Place::Unreadable;
    const qint64 counted = countedBytes(header);
    return counted == 0 || size >= counted || pagesBesideIt ? Place::Database : Place::Unreadable;
}

// What stands at `database`, looked at through a descriptor of its own: no connection of this
// process may have the file open (closing the descriptor would let go of the connection's locks).
Place lookAt(const QString &database)
{
    if (!standsAt(database)) return Place::Missing;
    qint64 size = 0;
    const QByteArray header = headerOfFile(database, &size, 100);
    return placeOf(header, size, journalPuttingPagesBack(database));
}

// What the file that `db` has open at `database` is now, read through the connection's own file
// (under the lock the connection holds). Unreadable when it cannot be read.
Place lookThrough(sqlite3 *db, const QString &database)
{
    sqlite3_file *file = fileOf(db);
    sqlite3_int64 size = 0;
    if (!file || file->pMethods->xFileSize(file, &size) != SQLITE_OK) return Place::Unreadable;
    return placeOf(headerThrough(db), size, journalPuttingPagesBack(database));
}

// The journals moved away from beside a database file, each from where to where.
using Moves = QList<QPair<QString, QString>>;

// Moves the journals lying beside `database` beside `kept` (never over a file), adding each move
// to `*moved`. False, with the reason in `*error`, when one cannot be moved.
bool moveJournals(const QString &database, const QString &kept, Moves *moved, QString *error)
{
    for (const char *suffix : kJournals) {
        const QString from = database + QLatin1String(suffix);
        if (!standsAt(from)) continue;
        const QString to = kept + QLatin1String(suffix);
        if (placeWithoutReplacing(from, to) != Placed::Done) {
            *error = QStringLiteral("无法移开: ") + from;
            return false;
        }
        moved->append({from, to});
    }
    return true;
}

// The first of the numbered names of `final` (numbered_name_of) under which nothing stands, nor
// under its journals' names: where the journals of a database that is no longer there are kept.
QString freeKeptName(const QString &final)
{
    for (int n = 1;; ++n) {
        const QString name = numbered_name_of(final, n);
        if (!standsAt(name) && !journalBeside(name)) return name;
    }
}

// Writes the bytes of the file `kept` into the database file `database` in place of what it holds,
// under the database's exclusive lock, waited for up to `busyMs`. False with the reason in `*error`.
bool putBytesBack(const QString &database, const QString &kept, int busyMs, QString *error)
{
    const int in = openRegularFile(kept, error);
    if (in < 0) return false;
    PageWriter live(database);
    sqlite3_file *file = nullptr;
    bool done = live.opened(error) && lockBeforeReading(live.connection(), deadlineIn(busyMs), {}) == SQLITE_OK
                && (file = fileOf(live.connection())) != nullptr;
    // SQLite's file layer writes at most 0x1ffff bytes in one call (the unix one cuts a larger
    // count down to its low bits, to nothing for 1 MiB): the bytes go in pieces it takes whole.
    static constexpr qint64 kPiece = 64 * 1024;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    qint64 at = 0;
    for (ssize_t n = 0; done && (n = ::pread(in, buffer.get(), kPiece, at)) != 0; at += n)
        done = n > 0 && file->pMethods->xWrite(file, buffer.get(), int(n), at) == SQLITE_OK;
    done = done && file->pMethods->xTruncate(file, at) == SQLITE_OK
           && file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    ::close(in);
    if (!done && error->isEmpty()) *error = QStringLiteral("无法写回数据库文件: ") + database;
    return done;
}

// What a restore did in the database's place before its write, so that a restore that fails
// leaves the place as it found it.
struct Keeping {
    QString kept;          // the safety copy
    Moves moved;           // the journals moved beside it
    bool emptied = false;  // the file was emptied where it stands, its bytes in the safety copy
    ino_t made = 0;        // the file made where none stood
    bool written = false;  // the write into the file began

    // Puts the database's place back as it was: what the write left of its journal played back,
    // the bytes written back into the emptied file, the file made taken away, the journals back
    // beside the database, and then the safety copy removed. False, with the reason in `*error`,
    // when it cannot: the safety copy then stays.
    bool undo(const QString &database, int busyMs, QString *error) const
    {
        // A write that failed on the disk may have left its journal for the next program to play
        // back: it is played now, before the file's own bytes and journals come back beside it.
        if (written && !playBackJournal(database, busyMs, error)) return false;
        if (emptied && !putBytesBack(database, kept, busyMs, error)) return false;
        struct stat st {};
        if (made && ::stat(native(database).constData(), &st) == 0 && st.st_ino == made) removeFile(database);
        for (auto m = moved.crbegin(); m != moved.crend(); ++m) {
            if (placeWithoutReplacing(m->second, m->first) != Placed::Done) {
                *error = QStringLiteral("无法放回: ") + m->first;
                return false;
            }
        }
        if (!kept.isEmpty()) removeFile(kept);
        return true;
    }
};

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

namespace {

// Makes `copy` (an empty file, or one an earlier turn filled) the compacted copy of the
// database file `file`, read through a connection of its own, checked whole (the full
// integrity check) and flushed. False with the reason in `*error`.
bool makeCompactedCopy(const QString &file, const QString &copy, QString *error)
{
    const QByteArray target = native(copy);
    if (::truncate(target.constData(), 0) != 0 && errno != ENOENT) {
        *error = QStringLiteral("无法写入: ") + copy;
        return false;
    }
    sqlite3 *source = nullptr;
    if (sqlite3_open_v2(native(file).constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = sqliteError(source, "open");
        sqlite3_close(source);
        return false;
    }
    sqlite3_stmt *vacuum = nullptr;
    int rc = sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &vacuum, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(vacuum, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(vacuum);
    sqlite3_finalize(vacuum);
    if (rc != SQLITE_DONE) *error = sqliteError(source, "vacuum");
    sqlite3_close(source);
    if (rc != SQLITE_DONE) return false;
    QString verdict;
    sqlite3 *check = nullptr;
    const bool opened = sqlite3_open_v2(target.constData(), &check, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    const bool sound = opened && integrity_check(check, &verdict, error) && verdict == QLatin1String("ok");
    if (!sound && error->isEmpty()) *error = verdict.isEmpty() ? sqliteError(check, "open") : verdict;
    sqlite3_close(check);
    if (!sound) {
        *error = QStringLiteral("压缩后的数据库不完整: ") + *error;
        return false;
    }
    if (!syncFile(copy)) {
        *error = QStringLiteral("无法写入: ") + copy;
        return false;
    }
    return true;
}

} // namespace

CopyResult compact_database(const QString &database, const QString &copy, int busyMs,
                            const std::function<void(CompactStep)> &at)
{
    CopyResult r;
    const QString file = resolvedPath(database);
    const Deadline until = deadlineIn(busyMs);
    const std::function<void()> waiting = [&] {
        if (at) at(CompactStep::WaitingForLock);
    };
    PageWriter live(file);
    sqlite3 *guard = live.connection();
    const auto finish = [&](const QString &error) {
        live.stop();
        if (!sqlite3_get_autocommit(guard)) sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!error.isEmpty()) {
            removeFile(copy);
            r.error = error;
        }
        return r;
    };
    QString error;
    if (!live.opened(&error)) return finish(error);
    for (;;) {
        // The compacted copy is made and written back with the rollback journal: a database
        // another program put in WAL mode is taken back to it first, every page of its log in
        // the file, so the copy holds every save committed before it.
        const int left = leaveWal(guard, until, waiting);
        if (left != SQLITE_OK)
            return finish((left & 0xff) == SQLITE_BUSY ? busyRefusal(left) : sqliteError(guard, "journal_mode"));
        // The write lock while the copy is made, so that no other program commits into the file
        // meanwhile, and the file's change counter as the copy found it.
        if (beginWriteLock(guard, until, waiting) != SQLITE_OK) return finish(sqliteError(guard, "lock"));
        quint32 copied = 0;
        if (!changeCounterOf(guard, &copied)) return finish(QStringLiteral("无法读取数据库文件"));
        // Through a second connection of this process, which reads beside the lock (SQLite
        // shares one view of the file's locks among the connections of a process).
        if (!makeCompactedCopy(file, copy, &error)) return finish(error);
        if (at) at(CompactStep::Checked);
        // The pages go back through SQLite, whose write takes the exclusive lock of its own:
        // the write lock is let go for it.
        sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
        if (at) at(CompactStep::LetGo);
        live.start(copy);
        const int locked = live.lock(until, waiting);
        if (locked != SQLITE_OK) return finish(QStringLiteral("lock: ") + QString::fromUtf8(sqlite3_errstr(locked)));
        quint32 now = 0;
        if (!changeCounterOf(guard, &now)) return finish(QStringLiteral("无法读取数据库文件"));
        // A commit of another program's in the moment between the two locks is not in the
        // copy, and a program that put the file in WAL mode meanwhile keeps its readers beside
        // the lock: the copy is made again, within the same wait.
        if (now != copied || walHeader(headerThrough(guard))) {
            live.stop();
            if (std::chrono::steady_clock::now() >= until) return finish(busyRefusal(SQLITE_BUSY));
            continue;
        }
        if (!live.write({}, &error)) return finish(error);
        r.ok = true;
        return finish({});
    }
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

    std::optional<PageWriter> live;   // the connection the copy is written through, and its write
    int source = -1;
    // Each file this restore makes is held locked while it stands under its temporary name: the
    // copy, the journal played back in it, the safety copy.
    TempFile copy, journal, safety;
    Keeping keeping;
    const auto fail = [&](const QString &error) {
        // A write begun is rolled back with the database's journal, and its lock let go.
        live.reset();
        if (source >= 0) ::close(source);
        journal.remove();
        copy.remove();
        safety.remove();
        r.error = error;
        // A restore that fails leaves the database's place as it found it, and nothing of its own.
        QString why;
        if (!keeping.undo(database, request.busyMs, &why)) {
            r.error += QStringLiteral("; ") + why + QStringLiteral("; 原数据库文件保存在 ") + keeping.kept;
            r.safetyCopy = keeping.kept;
        }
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
    const bool sourceJournalBeside = QFileInfo::exists(sourceJournal);
    const qint64 counted = countedBytes(header);
    if (!sourceJournalBeside) {
        const QString cutShort = countedPagesRefusal(counted, sizeOf(source), request.source);
        if (!cutShort.isEmpty()) return fail(cutShort);
    }
    const qint64 limit = sourceJournalBeside ? std::max(counted, journalOriginalBytes(sourceJournal)) : counted;
    // Beside the database file, on its disk, to be written into it from there.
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
    if (sourceJournalBeside) {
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

    // The copy is written into the file in the database's place through SQLite (PageWriter),
    // under the database's exclusive lock, in one transaction with its journal, whatever stands
    // there. Nothing is ever put in the database's place: SQLite finds a database's journal by
    // its name, and a program still holding a file that was taken away would take the journal
    // of a save on the new one for one a crash left, play it into the old file and delete it.
    const Deadline until = deadlineIn(request.busyMs);
    // The lock may be waited for more than once (a log to leave, then the lock): still the one
    // wait, told once.
    bool waited = false;
    const std::function<void()> waiting = [&] {
        if (!std::exchange(waited, true)) step(RestoreStep::WaitingForLock);
    };
    // Keeps the file `live` has open as the safety copy, read through that connection's own file
    // while it holds the lock.
    const auto keep = [&] {
        if (!safety.create(safetyCopy, mode, &error, database)
            || !copyThroughConnection(live->connection(), safety, safety.path(), &error))
            return false;
        // Beside every copy kept before it, never over one: two restores in one second (two
        // counters, or an operator who at once restores another backup) keep two files.
        return safety.renameToFreeName(safetyCopy, &keeping.kept, &error);
    };
    Place place = lookAt(database);
    if (place == Place::Missing) {
        // A journal where no database stands is kept, never played into the restored file.
        if (!moveJournals(database, freeKeptName(safetyCopy), &keeping.moved, &error)) return fail(error);
        step(RestoreStep::SafetyCopy);
        const int made = ::open(native(database).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        struct stat st {};
        if (made < 0 || ::fstat(made, &st) != 0 || ::fsync(made) != 0) {
            if (made >= 0) ::close(made);
            return fail(QStringLiteral("无法创建数据库文件: ") + database);
        }
        ::close(made);
        keeping.made = st.st_ino;
        syncFile(db.absolutePath());
        place = Place::Empty;
        step(RestoreStep::Emptied);
    }
    // How the restore's view of the place may change after its first look. Each move has a cause
    // that happens once and is taken at most once, so what the restore finds ends it, never a
    // clock; a refusal that names another program comes only from a lock another program holds.
    struct {
        bool lookedAgain = false;   // the file changed between the look and the lock (a save under way)
        bool refused = false;       // SQLite refused a file the look called a database: it is then one
                                    // SQLite cannot read, and is not looked at again
        bool walAgain = false;      // another program put the database back in WAL mode before the lock
    } moved;
    for (;;) {
        live.emplace(database);
        if (!live->opened(&error)) return fail(error);
        sqlite3 *guard = live->connection();
        if (place != Place::Database) {
            // A file SQLite cannot read and an empty one are locked before SQLite reads a byte of
            // them: at its first read SQLite takes a journal beside such a file for a crash's
            // leftover, and plays it back or deletes it. No program works on them, but one may
            // still have them open: the lock keeps its reads out until the copy is written.
            const int rc = lockBeforeReading(guard, until, waiting);
            if (rc == SQLITE_BUSY) return fail(busyRefusal(rc));
            if (rc != SQLITE_OK) return fail(QStringLiteral("无法锁定数据库文件: ") + QString::fromUtf8(sqlite3_errstr(rc)));
            // A save that was under way at the look may have finished its header, or a file been
            // written into an empty one: what stands there is looked at once more, under the lock.
            if (!keeping.made && !moved.lookedAgain && !moved.refused) {
                moved.lookedAgain = true;
                place = lookThrough(guard, database);
                if (place == Place::Database) {
                    live.reset();
                    continue;
                }
            }
            step(RestoreStep::Locked);
            // Kept byte for byte (an empty file as one), with its journals beside it, never played
            // nor deleted: SQLite would play them into the file or, beside an empty one, delete them.
            if (!keeping.made) {
                if (!keep() || !moveJournals(database, keeping.kept, &keeping.moved, &error)) return fail(error);
                step(RestoreStep::SafetyCopy);
            }
            if (place == Place::Unreadable) {
                // Emptied where it stands: the same file every program has open, an empty database.
                keeping.emptied = true;
                sqlite3_file *file = fileOf(guard);
                if (!file || file->pMethods->xTruncate(file, 0) != SQLITE_OK
                    || file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) != SQLITE_OK)
                    return fail(QStringLiteral("无法写入数据库文件: ") + database);
                step(RestoreStep::Emptied);
            }
            // The write begins under the lock the connection already holds.
            live->start(temp);
            const int begun = live->lock(until, waiting);
            if (begun != SQLITE_OK)
                return fail(QStringLiteral("无法写入数据库文件: ") + QString::fromUtf8(sqlite3_errstr(begun)));
            break;
        }
        // A database another program put in WAL mode is taken back to the rollback journal, every
        // page of its log put into the file, so that the safety copy holds every save committed
        // before the restore.
        if (walHeader(headerThrough(guard)) || standsAt(database + QStringLiteral("-wal"))) {
            const int rc = leaveWal(guard, until, waiting);
            if ((rc & 0xff) == SQLITE_BUSY) return fail(busyRefusal(rc));
            if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
                moved.refused = true;
                place = Place::Unreadable;
                live.reset();
                continue;
            }
            if (rc != SQLITE_OK) return fail(sqliteError(guard, "journal_mode"));
        }
        live->start(temp);
        const int rc = live->lock(until, waiting);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return fail(busyRefusal(rc));
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
            moved.refused = true;
            place = Place::Unreadable;
            live.reset();
            continue;
        }
        if (rc != SQLITE_OK)
            return fail(QStringLiteral("无法写入数据库文件: ") + QString::fromUtf8(sqlite3_errstr(rc)));
        // Another program put the file in WAL mode between the two: its readers read beside the
        // lock. It is taken back to the rollback journal once more; a program that does so again
        // holds the file in WAL mode, and the restore is refused as by its lock.
        if (walHeader(headerThrough(guard))) {
            if (moved.walAgain) return fail(busyRefusal(SQLITE_BUSY));
            moved.walAgain = true;
            live.reset();
            continue;
        }
        step(RestoreStep::Locked);
        // A journal a crashed writer left has been rolled back into the file, no other program is
        // between the statements of a commit, and none commits before the pages are written.
        if (!keep()) return fail(error);
        step(RestoreStep::SafetyCopy);
        break;
    }
    keeping.written = true;
    if (!live->write([&] { step(RestoreStep::HalfWritten); }, &error)) return fail(error);
    live.reset();
    copy.remove();
    step(RestoreStep::Written);
    r.safetyCopy = keeping.kept;
    r.ok = true;
    return r;
}

} // namespace rt
