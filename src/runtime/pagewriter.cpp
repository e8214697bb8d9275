/*
 * Reaches the database file through the sqlite3_file the connection already holds, to read its
 * header, size and change counter, to compare or overwrite its bytes and to take its locks;
 * PageWriter copies another file's pages into the live one with SQLite's online backup. A
 * PageWriter is built on the live file, then start opens the source and the backup, lock takes the
 * destination's locks and write steps the backup to its end. stop, which the destructor also runs,
 * finishes the backup before either connection closes.
 */
#include "runtime/pagewriter.h"

#include "runtime/dbheader.h"
#include "runtime/fileops.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rt::dbfile {

using namespace fileops;

QString sqliteError(sqlite3 *h, const char *what)
{
    // A null handle means the open could not allocate a connection, so there is no connection to
    // ask for a message.
    return QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(h ? sqlite3_errmsg(h) : "out of memory");
}

QString busyRefusal(int rc)
{
    return QStringLiteral("另一程序正在读写数据库: ") + QString::fromUtf8(sqlite3_errstr(rc));
}

int beginWriteLock(sqlite3 *db, Deadline until, const std::function<void()> &waiting)
{
    const LockWait wait(db, until, waiting);
    return sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
}

sqlite3_file *fileOf(sqlite3 *db)
{
    sqlite3_file *file = nullptr;
    // A file whose pMethods is null is not open, so none of its methods may be called.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return nullptr;
    return file;
}

qint64 sizeThrough(sqlite3 *db)
{
    sqlite3_file *file = fileOf(db);
    sqlite3_int64 length = 0;
    if (!file || file->pMethods->xFileSize(file, &length) != SQLITE_OK) return -1;
    return length;
}

QByteArray headerThrough(sqlite3 *db, int size)
{
    sqlite3_file *file = fileOf(db);
    const qint64 length = sizeThrough(db);
    if (!file || length < 0) return {};
    QByteArray bytes(int(std::min<qint64>(size, length)), '\0');
    if (!bytes.isEmpty() && file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK) return {};
    return bytes;
}

bool fileHasMoved(sqlite3 *db)
{
    int moved = 0;
    // A failed file control counts as moved too, so callers treat an unknown answer as a changed
    // file.
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

bool changeCounterOf(sqlite3 *db, quint32 *counter)
{
    const QByteArray header = headerThrough(db, DatabaseHeader::kSize);
    if (header.size() < DatabaseHeader::kSize) return false;
    *counter = DatabaseHeader(header).changeCounter();
    return true;
}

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

int lockBeforeReading(sqlite3 *db, Deadline until, const std::function<void()> &waiting)
{
    sqlite3_file *file = fileOf(db);
    if (!file) return SQLITE_IOERR;
    Wait wait(until, waiting);
    for (const int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        int rc = SQLITE_BUSY;
        // A busy level is tried again every millisecond until the deadline; any other result ends
        // the loop at once.
        while ((rc = file->pMethods->xLock(file, level)) == SQLITE_BUSY && wait.again()) {}
        if (rc != SQLITE_OK) {
            // On failure every level already held is let go, so a timeout leaves the file
            // unlocked.
            file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
            return rc;
        }
    }
    return SQLITE_OK;
}

// SQLite's file layer reads and writes at most 0x1ffff bytes in one call (the unix one cuts a
// larger count down to its low bits, to nothing for 1 MiB): the bytes go in pieces it takes whole.
static constexpr qint64 kPiece = 64 * 1024;

bool sameBytesThrough(sqlite3 *db, const QString &file)
{
    QString error;
    const int in = openRegularFile(file, &error);
    if (in < 0) return false;
    sqlite3_file *through = fileOf(db);
    struct stat st {};
    // The sizes must match before any byte is compared; a failed fstat or a missing file handle
    // makes the answer false without a read.
    bool same = through && ::fstat(in, &st) == 0 && qint64(st.st_size) == sizeThrough(db);
    std::unique_ptr<char[]> mine(new char[kPiece]), theirs(new char[kPiece]);
    for (qint64 at = 0; same && at < qint64(st.st_size);) {
        const qint64 n = std::min<qint64>(kPiece, qint64(st.st_size) - at);
        same = ::pread(in, mine.get(), size_t(n), at) == n
               && through->pMethods->xRead(through, theirs.get(), int(n), at) == SQLITE_OK
               && std::memcmp(mine.get(), theirs.get(), size_t(n)) == 0;
        at += n;
    }
    ::close(in);
    return same;
}

bool writeBytesThrough(sqlite3 *db, const QString &from, QString *error)
{
    const int in = openRegularFile(from, error);
    if (in < 0) return false;
    sqlite3_file *file = fileOf(db);
    bool done = file != nullptr;
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    qint64 at = 0;
    // Copies piece by piece until pread returns 0 at the end of the source; a negative read or a
    // failed write stops the copy.
    for (ssize_t n = 0; done && (n = ::pread(in, buffer.get(), kPiece, at)) != 0; at += n)
        done = n > 0 && file->pMethods->xWrite(file, buffer.get(), int(n), at) == SQLITE_OK;
    // Truncating at the copied length drops any tail a longer old file had, and the sync then
    // pushes the result to disk.
    done = done && file->pMethods->xTruncate(file, at) == SQLITE_OK
           && file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    ::close(in);
    return done;
}

PageWriter::PageWriter(const QString &database)
{
    // into_ may be set even when the open fails; the message is read from it, and the destructor
    // closes it.
    if (sqlite3_open_v2(native(database).constData(), &into_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        openError_ = sqliteError(into_, "open");
}

PageWriter::~PageWriter()
{
    stop();
    sqlite3_close(into_);
}

bool PageWriter::opened(QString *error) const
{
    if (openError_.isEmpty()) return true;
    *error = openError_;
    return false;
}

void PageWriter::start(const QString &from)
{
    stop();
    if (sqlite3_open_v2(native(from).constData(), &source_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        backup_ = sqlite3_backup_init(into_, "main", source_, "main");
}

void PageWriter::stop()
{
    if (backup_) sqlite3_backup_finish(std::exchange(backup_, nullptr));
    if (source_) sqlite3_close(std::exchange(source_, nullptr));
}

int PageWriter::lock(Deadline until, const std::function<void()> &waiting)
{
    if (!backup_) return failure();
    const LockWait wait(into_, until, waiting);
    // A step of zero pages copies nothing but takes the locks the backup needs, with the busy
    // handler installed for the wait.
    const int rc = sqlite3_backup_step(backup_, 0);
    return rc == SQLITE_OK ? rc : failure(rc);
}

bool PageWriter::write(const std::function<void()> &halfway, QString *error)
{
    // The pages go to the file batch by batch, so that however large the database is, the
    // program holds no more than a batch of them.
    static constexpr int kPagesPerStep = 1024;
    const int pages = sqlite3_backup_pagecount(backup_);
    // Half the pages per step, kept between 1 and 1024: 300 pages go in steps of 150, 5000 pages
    // in steps of 1024, and an empty source in steps of 1.
    const int batch = std::clamp(pages / 2, 1, kPagesPerStep);
    bool told = false;
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK) {
        rc = sqlite3_backup_step(backup_, batch);
        // Flushing the cache after each step writes the dirty pages out, so memory holds at most
        // one batch.
        if (rc == SQLITE_OK) rc = sqlite3_db_cacheflush(into_);
        // With 300 pages, 150 remain after the first step; 2 * (300 - 150) = 300 >= 300, so
        // halfway is told after that step.
        if (rc == SQLITE_OK && !told && 2 * (pages - sqlite3_backup_remaining(backup_)) >= pages) {
            told = true;
            if (halfway) halfway();
        }
    }
    if (rc == SQLITE_DONE) return true;
    *error = QStringLiteral("无法写入数据库文件: ") + QString::fromUtf8(sqlite3_errstr(failure(rc)));
    return false;
}

int PageWriter::failure(int rc) const
{
    if (rc != SQLITE_OK) return rc;
    const int into = sqlite3_errcode(into_);
    if (into != SQLITE_OK) return into;
    return source_ ? sqlite3_errcode(source_) : SQLITE_NOMEM;
}

} // namespace rt::dbfile
