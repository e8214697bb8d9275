#include "runtime/dbcopy.h"

#include "runtime/accesssql.h"
#include "runtime/dbcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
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

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

void removeFile(const QString &path) { ::unlink(native(path).constData()); }

// The permission bits of `path`; owner-only when it cannot be read.
mode_t permissionsOf(const QString &path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) return S_IRUSR | S_IWUSR;
    return st.st_mode & 07777;
}

// Whether `a` and `b` are one file, whatever the paths say (links, "..", hard links).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0
           && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file `path` names once its symbolic links are followed (the path itself when it names
// nothing yet).
QString resolvedPath(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// Opens `path` for reading when it is a regular file. A pipe or a device would be read for
// ever (or until the disk is full); the open itself does not wait for a pipe's writer.
int openRegularFile(const QString &path, QString *error)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("无法读取: ") + path;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("不是普通文件: ") + path;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The name a copy stands under until it is whole: ".<name>.part" beside the file it becomes.
// Every copy of this layer is made under such a name, and only under one.
QString temporaryNameOf(const QString &final)
{
    const QFileInfo f(final);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".part");
}

bool isTemporaryName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return QFileInfo(path).isAbsolute() && name.size() > 6 && name.startsWith(u'.') && name.endsWith(QLatin1String(".part"));
}

// The list of the copies this layer is making under temporary names, kept beside the database
// file (".<name>-copies", one full path a line): a copy is entered before its file is made and
// struck off once that file is renamed or removed, both under the list's lock. What a kill or a
// power cut leaves under a temporary name is therefore in the list, and the list is all that a
// start removes (remove_copy_leftovers): never a file of the operator's or of another program,
// whatever its name or folder. Two programs on one database share the list.
class CopyList {
public:
    // Whether a list that is no file yet is made: only to enter a copy. Nothing else writes
    // into the database's folder, not even a start with nothing to clean.
    enum class Missing { Make, Leave };

    // Opens and locks the list of `database`, waiting up to `busyMs` for another program that
    // holds it (it holds it only for a moment). A missing list left alone is not locked().
    CopyList(const QString &database, int busyMs, Missing missing)
    {
        const QFileInfo db(resolvedPath(database));
        path_ = db.absolutePath() + QStringLiteral("/.") + db.fileName() + QStringLiteral("-copies");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs);
        for (;;) {
            fd_ = ::open(native(path_).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (missing == Missing::Make ? O_CREAT : 0),
                         S_IRUSR | S_IWUSR);
            if (fd_ < 0) return;
            // The list is removed once it is empty: a program that waited for the lock of the
            // removed file opens the list anew.
            struct stat held {}, named {};
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                if (::fstat(fd_, &held) == 0 && ::lstat(native(path_).constData(), &named) == 0
                    && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
                    break;
            }
            ::close(fd_);
            fd_ = -1;
            if (std::chrono::steady_clock::now() >= until) return;
            ::usleep(1000);
        }
        QByteArray all;
        char buffer[4096];
        for (ssize_t n; (n = ::pread(fd_, buffer, sizeof buffer, off_t(all.size()))) > 0;) all.append(buffer, n);
        for (const QByteArray &line : all.split('\n'))
            if (line.startsWith('+')) entries_ << QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(1)));
    }
    ~CopyList()
    {
        if (fd_ < 0) return;
        if (entries_.isEmpty()) ::unlink(native(path_).constData());   // an empty list is no file
        ::close(fd_);   // the lock goes with the descriptor
    }
    CopyList(const CopyList &) = delete;
    CopyList &operator=(const CopyList &) = delete;

    bool locked() const { return fd_ >= 0; }
    QString path() const { return path_; }
    const QStringList &entries() const { return entries_; }

    bool enter(const QString &file)
    {
        if (entries_.contains(file)) return true;
        entries_ << file;
        return save();
    }
    bool strike(const QString &file)
    {
        if (!entries_.removeAll(file)) return true;
        return save();
    }
    bool keepOnly(const QStringList &files)
    {
        if (files == entries_) return true;
        entries_ = files;
        return save();
    }

private:
    // Written over the old text and then cut to its length. A kill in between leaves the old
    // text's end behind the new: its whole lines name copies that are gone, and the rest of a
    // line is no entry, for every entry is "+" and the path percent-encoded (which holds no "+").
    bool save()
    {
        if (entries_.isEmpty()) return true;   // the file goes with the lock
        QByteArray all;
        for (const QString &e : entries_) all += '+' + QFile::encodeName(e).toPercentEncoding("/") + '\n';
        for (qsizetype done = 0; done < all.size();) {
            const ssize_t w = ::pwrite(fd_, all.constData() + done, size_t(all.size() - done), off_t(done));
            if (w <= 0) return false;
            done += w;
        }
        return ::ftruncate(fd_, off_t(all.size())) == 0 && ::fsync(fd_) == 0;
    }

    int fd_ = -1;
    QString path_;
    QStringList entries_;
};

// A file this process is making under a temporary name, held under an advisory lock (flock)
// for as long as it is open here, so that no start of a program removes it while the copy goes
// on. The lock is the open descriptor's own, so no other descriptor of the file, SQLite's
// included, lets go of it. A copy that will take a file's place is entered in the database's
// list of copies (CopyList) while it stands under its temporary name.
class TempFile {
public:
    TempFile() = default;
    ~TempFile() { release(); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates `path` empty with `mode` (the process's umask aside), locked, entered in the list
    // of copies of `database` when one is given. A file of that name that a copy cut short left
    // is replaced; one that a copy running in another program is making is left alone, and
    // false is returned.
    bool create(const QString &path, mode_t mode, QString *error, const QString &database = {})
    {
        release();
        std::unique_ptr<CopyList> list;
        if (!database.isEmpty()) {
            list = std::make_unique<CopyList>(database, 5000, CopyList::Missing::Make);
            if (!list->locked() || !list->enter(path)) {
                *error = QStringLiteral("无法写入: ") + list->path();
                return false;
            }
        }
        if (createLocked(path, mode, error)) {
            database_ = database;
            return true;
        }
        if (list && !QFileInfo::exists(path)) list->strike(path);
        return false;
    }
    int fd() const { return fd_; }
    // Lets go of the file (and its lock); the file stays, under whatever name it has now. Once
    // nothing stands under the temporary name any more, the copy leaves the list.
    void release()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (database_.isEmpty()) return;
        CopyList list(database_, 5000, CopyList::Missing::Leave);
        // A program that is making a copy of the same name has it entered again.
        struct stat st {};
        if (list.locked() && ::lstat(native(path_).constData(), &st) != 0) list.strike(path_);
        database_.clear();
    }
    // Removes the file, with a journal SQLite left beside it, and lets go of it.
    void remove()
    {
        if (fd_ < 0) return;
        removeFile(path_ + QStringLiteral("-journal"));
        removeFile(path_);
        release();
    }

private:
    bool createLocked(const QString &path, mode_t mode, QString *error)
    {
        const QByteArray name = native(path);
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int old = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (old >= 0) {
                const bool free = ::flock(old, LOCK_EX | LOCK_NB) == 0;
                if (free) ::unlink(name.constData());
                ::close(old);
                if (!free) {
                    *error = QStringLiteral("另一程序正在写入: ") + path;
                    return false;
                }
            }
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                *error = QStringLiteral("无法写入: ") + path;
                return false;
            }
            // Another program's start may have taken the file away between the two calls.
            struct stat st {};
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
                ::close(fd);
                continue;
            }
            if (::fchmod(fd, mode) != 0) {
                ::unlink(name.constData());
                ::close(fd);
                *error = QStringLiteral("无法写入: ") + path;
                return false;
            }
            // The name is this copy's now: a journal beside it was left by one cut short, and
            // SQLite would take it for the new file's.
            removeFile(path + QStringLiteral("-journal"));
            fd_ = fd;
            path_ = path;
            return true;
        }
        *error = QStringLiteral("无法写入: ") + path;
        return false;
    }

    int fd_ = -1;
    QString path_;
    QString database_;   // whose list of copies the file is in ("" for none)
};

// Takes the write lock of the file `db` has open (BEGIN IMMEDIATE) for a copy that must see no
// other program's commit until it is done, waiting up to `busyMs` for another program's write
// to end and looking again every millisecond. SQLite's own wait looks less and less often (at
// last every 100 ms); a till that posts one save after another leaves the lock free only for
// moments between them, which such a wait seldom meets, so the copy would give up while the
// till goes on. Returns SQLite's result code.
int beginWriteLock(sqlite3 *db, int busyMs)
{
    struct LockWait {
        std::chrono::steady_clock::time_point until;
        static int again(void *self, int)
        {
            if (std::chrono::steady_clock::now() >= static_cast<LockWait *>(self)->until) return 0;
            sqlite3_sleep(1);
            return 1;
        }
    } wait{std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs)};
    sqlite3_busy_handler(db, &LockWait::again, &wait);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_handler(db, nullptr, nullptr);
    return rc;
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

// Copies the bytes of the regular file `from` to `to` (replacing it), created with `mode`
// before a byte is in it, and flushed to the disk. On failure `to` is removed.
bool copyBytes(const QString &from, const QString &to, mode_t mode, QString *error)
{
    const int in = openRegularFile(from, error);
    if (in < 0) return false;
    TempFile out;
    const bool ok = out.create(to, mode, error) && copyInto(in, from, out, to, error);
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

// Why the first bytes of a file (its 100-byte header) are not those of a database this layer
// takes: not SQLite's mark, a page size SQLite never writes, WAL journal mode or a format it
// does not know. Empty when they are.
QString headerRefusal(const QByteArray &header)
{
    static const QByteArray mark("SQLite format 3", 16);
    if (header.size() < 100 || !header.startsWith(mark)) return QStringLiteral("不是数据库文件");
    const auto byte = [&](int i) { return unsigned(static_cast<unsigned char>(header[i])); };
    const unsigned pageSize = byte(16) << 8 | byte(17);
    const bool sanePage = pageSize == 1 || (pageSize >= 512 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0);
    if (byte(18) == 2 || byte(19) == 2) return QStringLiteral("数据库文件使用WAL日志模式");
    if (!sanePage || byte(18) != 1 || byte(19) != 1 || byte(21) != 64 || byte(22) != 32 || byte(23) != 32)
        return QStringLiteral("不是数据库文件");
    return {};
}

// The first `size` bytes of the open file `fd` (fewer when the file is shorter).
QByteArray headerOf(int fd, qsizetype size = 100)
{
    QByteArray header(size, '\0');
    const ssize_t n = ::pread(fd, header.data(), size_t(size), 0);
    header.truncate(n < 0 ? 0 : qsizetype(n));
    return header;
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
    const QFileInfo dest(target);
    const QString temp = temporaryNameOf(dest.absoluteFilePath());
    // The copy may hold the operators' passwords: nobody may read it who cannot read the
    // database file, from its first byte on.
    TempFile made;
    if (!made.create(temp, permissionsOf(source.absoluteFilePath()), &r.error, database)) return r;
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
    if (!renameFile(temp, dest.absoluteFilePath())) return finish(QStringLiteral("无法写入: ") + target);
    syncFile(dest.absolutePath());
    step(BackupStep::Renamed);
    r.ok = true;
    return r;
}

namespace {

// Every row of `sql` as texts (a null QString for NULL), with `bound` as its one parameter when
// given; false with the driver's words when it fails.
bool allRows(sqlite3 *db, const char *sql, const QString &bound, std::vector<QStringList> *rows, QString *error)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && !bound.isNull()) {
        const QByteArray utf8 = bound.toUtf8();
        rc = sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    rows->clear();
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            row << (text ? QString::fromUtf8(text) : QString());
        }
        rows->push_back(row);
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Texts of the first column of every row of `sql` ("" for NULL), with `bound` as its one
// parameter when given; false with the driver's words when it fails.
bool allValues(sqlite3 *db, const char *sql, const QString &bound, QStringList *values, QString *error)
{
    std::vector<QStringList> rows;
    values->clear();
    if (!allRows(db, sql, bound, &rows, error)) return false;
    for (const QStringList &row : rows) *values << (row.value(0).isNull() ? QStringLiteral("") : row.value(0));
    return true;
}

// The first column of the first row of `sql` as text (empty when no row comes); false with the
// driver's words when it fails.
bool firstValue(sqlite3 *db, const char *sql, const QString &bound, QString *value, QString *error)
{
    QStringList values;
    if (!allValues(db, sql, bound, &values, error)) return false;
    *value = values.value(0);
    return true;
}

// Names in `*foreign` what the schema of `db` holds that would act inside the program's saves:
// a view, or a trigger other than the rounding of one of its tables' money columns. False with
// the driver's words when the schema cannot be read.
bool findForeignSchemaObject(sqlite3 *db, QString *foreign, QString *error)
{
    foreign->clear();
    QStringList names;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'view'", {}, &names, error)) return false;
    if (!names.isEmpty()) {
        *foreign = QStringLiteral("含有视图 ") + names.first();
        return true;
    }
    // The rounding triggers as SQLite keeps their texts: without the IF NOT EXISTS of the
    // statement that made them.
    std::set<QString> own;
    QStringList tables;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'table'", {}, &tables, error)) return false;
    for (const QString &table : tables) {
        QStringList columns, types;
        if (!allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, error)
            || !allValues(db, "SELECT type FROM pragma_table_info(?1)", table, &types, error))
            return false;
        for (qsizetype i = 0; i < columns.size() && i < types.size(); ++i) {
            if (!accesssql::isMoneyType(types[i])) continue;
            for (QString sql : accesssql::moneyTriggerSql(table, columns[i]))
                own.insert(sql.replace(QLatin1String("CREATE TRIGGER IF NOT EXISTS "), QLatin1String("CREATE TRIGGER ")));
        }
    }
    QStringList texts;
    if (!allValues(db, "SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, &names, error)
        || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name", {}, &texts, error))
        return false;
    for (qsizetype i = 0; i < names.size() && i < texts.size(); ++i)
        if (!own.count(texts[i])) {
            *foreign = QStringLiteral("含有触发器 ") + names[i];
            break;
        }
    return true;
}

// A piece of an SQL text: a bare word (in upper case; a number is one too), a quoted name (as it
// stands between its quotes), a quoted text, or one other character.
struct SqlToken {
    enum Kind { Word, Name, Text, Symbol } kind;
    QString text;
    bool isWord(const char *word) const { return kind == Word && text == QLatin1String(word); }
    bool isSymbol(char16_t c) const { return kind == Symbol && text.size() == 1 && text[0] == c; }
};

// The pieces of `sql`, its comments left out.
std::vector<SqlToken> sqlTokens(const QString &sql)
{
    std::vector<SqlToken> tokens;
    const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A doubled quote stands for itself (not inside brackets, which have none).
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString body;
            qsizetype j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] != close) {
                    body += sql[j];
                } else if (close != u']' && j + 1 < sql.size() && sql[j + 1] == close) {
                    body += close;
                    ++j;
                } else {
                    break;
                }
            }
            tokens.push_back({c == u'\'' ? SqlToken::Text : SqlToken::Name, body});
            i = j + 1;
        } else if (wordChar(c)) {
            qsizetype end = i;
            while (end < sql.size() && wordChar(sql[end])) ++end;
            tokens.push_back({SqlToken::Word, sql.mid(i, end - i).toUpper()});
            i = end;
        } else {
            tokens.push_back({SqlToken::Symbol, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// Whether the CREATE TABLE text `sql` holds a CHECK rule: the word CHECK outside quotes and
// comments (a column so named must be quoted, CHECK being a keyword).
bool hasCheckRule(const QString &sql)
{
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    return std::any_of(tokens.begin(), tokens.end(), [](const SqlToken &t) { return t.isWord("CHECK"); });
}

// The conflict clauses (ON CONFLICT ...) that the CREATE TABLE text `sql` gives its columns,
// each as the rule it belongs to and its resolution ("PRIMARY KEY REPLACE", "NOT NULL IGNORE",
// "UNIQUE FAIL"), by column name in lower case; a rule of the table's own (PRIMARY KEY (a, b)
// ON CONFLICT ...) counts for each of its columns.
std::map<QString, QStringList> conflictClauses(const QString &sql)
{
    const std::vector<SqlToken> t = sqlTokens(sql);
    std::map<QString, QStringList> clauses;
    const auto wordAt = [&](size_t i) { return i < t.size() && t[i].kind == SqlToken::Word ? t[i].text : QString(); };
    // The definitions: what stands between the first bracket and its match, split at the commas
    // outside inner brackets.
    size_t i = 0;
    while (i < t.size() && !t[i].isSymbol(u'(')) ++i;
    for (++i; i < t.size();) {
        size_t end = i;
        for (int depth = 0; end < t.size(); ++end) {
            if (t[end].isSymbol(u'(')) ++depth;
            else if (t[end].isSymbol(u')') && depth-- == 0) break;
            else if (t[end].isSymbol(u',') && depth == 0) break;
        }
        size_t k = wordAt(i) == QLatin1String("CONSTRAINT") ? i + 2 : i;
        const QString first = wordAt(k);
        if (first == QLatin1String("PRIMARY") || first == QLatin1String("UNIQUE")) {
            // A rule of the table's own: its columns are the first name of each item in its brackets.
            const QString rule = first == QLatin1String("PRIMARY") ? QStringLiteral("PRIMARY KEY") : first;
            QStringList columns;
            while (k < end && !t[k].isSymbol(u'(')) ++k;
            bool itemStarts = true;
            for (int depth = 0; ++k < end;) {
                if (t[k].isSymbol(u'(')) ++depth;
                else if (t[k].isSymbol(u')') && depth-- == 0) break;
                else if (t[k].isSymbol(u',') && depth == 0) itemStarts = true;
                else if (itemStarts && depth == 0) {
                    columns << t[k].text.toLower();
                    itemStarts = false;
                }
            }
            for (; k + 2 < end; ++k)
                if (t[k].isWord("ON") && t[k + 1].isWord("CONFLICT"))
                    for (const QString &column : columns) clauses[column] << rule + u' ' + wordAt(k + 2);
        } else if (first != QLatin1String("CHECK") && first != QLatin1String("FOREIGN") && i < end) {
            // A column: its name, then its rules, each conflict clause after the rule it ends.
            const QString column = t[i].text.toLower();
            QString rule;
            for (k = i + 1; k < end; ++k) {
                if (t[k].isWord("PRIMARY")) rule = QStringLiteral("PRIMARY KEY");
                else if (t[k].isWord("NOT") && wordAt(k + 1) == QLatin1String("NULL"))
                    rule = QStringLiteral("NOT NULL");
                else if (t[k].isWord("UNIQUE")) rule = QStringLiteral("UNIQUE");
                else if (t[k].isWord("ON") && wordAt(k + 1) == QLatin1String("CONFLICT"))
                    clauses[column] << rule + u' ' + wordAt(k + 2);
            }
        }
        if (end >= t.size() || t[end].isSymbol(u')')) break;
        i = end + 1;
    }
    for (auto &[column, list] : clauses) list.sort();
    return clauses;
}

// SQLite's affinity of a declared column type, by its rules: INT makes INTEGER; CHAR, CLOB or
// TEXT makes TEXT; BLOB or no type makes BLOB; REAL, FLOA or DOUB makes REAL; anything else
// NUMERIC.
QString affinityOf(const QString &type)
{
    const QString t = type.toUpper();
    if (t.contains(QLatin1String("INT"))) return QStringLiteral("INTEGER");
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty()) return QStringLiteral("BLOB");
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// How `table` of `db` declares each of its columns, in order (none when there is no such
// table). False with the driver's words when the schema cannot be read.
bool columnDeclarations(sqlite3 *db, const QString &table, std::vector<ColumnDeclaration> *declared, QString *error)
{
    declared->clear();
    std::vector<QStringList> rows;
    QStringList keyIndexes, sql;
    if (!allRows(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)", table, &rows, error)
        || !allValues(db, "SELECT name FROM pragma_index_list(?1) WHERE origin = 'pk'", table, &keyIndexes, error)
        || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", table, &sql,
                      error))
        return false;
    const std::map<QString, QStringList> conflicts = conflictClauses(sql.value(0));
    const auto keyColumns =
        std::count_if(rows.begin(), rows.end(), [](const QStringList &r) { return r.value(4) != QLatin1String("0"); });
    const QByteArray tableName = table.toUtf8();
    for (const QStringList &r : rows) {
        ColumnDeclaration d;
        d.name = r.value(0);
        d.type = r.value(1);
        d.affinity = affinityOf(d.type);
        d.kind = accesssql::isMoneyType(d.type)  ? QStringLiteral("money")
                 : accesssql::isDateType(d.type) ? QStringLiteral("date")
                                                 : QString();
        d.notNull = r.value(2) == QLatin1String("1");
        if (!r.value(3).isNull() && r.value(3).compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            d.defaultValue = r.value(3);
        d.keyPosition = r.value(4).toInt();
        // A key of one column that no index holds is the rowid under the column's name.
        d.rowid = d.keyPosition == 1 && keyColumns == 1 && keyIndexes.isEmpty();
        const char *collation = nullptr;
        int autoincrement = 0;
        if (sqlite3_table_column_metadata(db, "main", tableName.constData(), d.name.toUtf8().constData(), nullptr,
                                          &collation, nullptr, nullptr, &autoincrement)
            != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        d.collation = QString::fromUtf8(collation ? collation : "BINARY").toUpper();
        d.autoincrement = autoincrement != 0;
        if (const auto c = conflicts.find(d.name.toLower()); c != conflicts.end()) d.conflicts = c->second;
        declared->push_back(d);
    }
    return true;
}

// The columns (lower case, joined by ",") of every UNIQUE rule of `table`: its key, its UNIQUE
// constraints and indexes ("?" for an expression). False with the driver's words when they
// cannot be read.
bool uniqueKeysOf(sqlite3 *db, const QString &table, QStringList *keys, QString *error)
{
    keys->clear();
    QStringList indexes;
    if (!allValues(db, "SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1", table, &indexes, error)) return false;
    for (const QString &index : indexes) {
        QStringList columns;
        if (!allValues(db, "SELECT coalesce(lower(name), '?') FROM pragma_index_info(?1) ORDER BY seqno", index, &columns, error))
            return false;
        keys->append(columns.join(u','));
    }
    return true;
}

// Names in `*foreign` a rule of a table of `shape` in `db` that would refuse the program's
// writes: no rowid (the rounding triggers find a row by it), not an ordinary table, a generated
// column, a CHECK rule, a UNIQUE rule the shape does not have. False with the driver's words
// when the schema cannot be read.
bool findForeignRule(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    const auto keysOf = [&](const QString &table) {
        for (const auto &[t, keys] : shape.uniqueKeys)
            if (t.compare(table, Qt::CaseInsensitive) == 0) return keys;
        return QStringList();
    };
    for (const auto &entry : shape.tables) {
        const QString &table = entry.first;
        QStringList kind, generated, sql, keys;
        if (!allValues(db, "SELECT type || ' ' || wr FROM pragma_table_list(?1) WHERE schema = 'main'", table, &kind, error)
            || !allValues(db, "SELECT name FROM pragma_table_xinfo(?1) WHERE hidden IN (2, 3)", table, &generated, error)
            || !allValues(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", table, &sql, error)
            || !uniqueKeysOf(db, table, &keys, error))
            return false;
        if (kind.isEmpty()) continue;   // a missing table is told by the shape
        if (kind.first() != QLatin1String("table 0")) *foreign = QStringLiteral("数据表 %1 不是带rowid的普通表").arg(table);
        else if (!generated.isEmpty()) *foreign = QStringLiteral("数据表 %1 含有计算列 %2").arg(table, generated.first());
        else if (!sql.isEmpty() && hasCheckRule(sql.first())) *foreign = QStringLiteral("数据表 %1 含有CHECK约束").arg(table);
        else {
            // Each key of the shape once: a second rule on its columns may resolve its conflicts
            // otherwise.
            QStringList own = keysOf(table);
            for (const QString &key : keys)
                if (!own.removeOne(key)) {
                    *foreign = QStringLiteral("数据表 %1 含有唯一约束 (%2)").arg(table, key);
                    break;
                }
        }
        if (!foreign->isEmpty()) return true;
    }
    return true;
}

// The declarations `shape` accepts for `column` of `table`: the delivered one and those of the
// statements that add it.
std::vector<const ColumnDeclaration *> acceptedDeclarations(const DatabaseShape &shape, const QString &table,
                                                            const QString &column)
{
    std::vector<const ColumnDeclaration *> accepted;
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (const auto &[t, d] : shape.columns)
        if (same(t, table) && same(d.name, column)) accepted.push_back(&d);
    for (const std::vector<SchemaAddition> &group : shape.addable)
        for (const SchemaAddition &a : group)
            if (same(a.table, table))
                for (const ColumnDeclaration &d : a.declarations)
                    if (same(d.name, column)) accepted.push_back(&d);
    return accepted;
}

// Names in `*foreign` a column of a table of `shape` in `db` that is declared otherwise than
// the shape declares it, or that the shape does not declare at all. False with the driver's
// words when the schema cannot be read.
bool findForeignDeclaration(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    for (const auto &entry : shape.tables) {
        const QString &table = entry.first;
        std::vector<ColumnDeclaration> declared;
        if (!columnDeclarations(db, table, &declared, error)) return false;
        for (const ColumnDeclaration &d : declared) {
            const std::vector<const ColumnDeclaration *> accepted = acceptedDeclarations(shape, table, d.name);
            if (accepted.empty()) {
                *foreign = QStringLiteral("数据表 %1 含有本系统没有的列 %2").arg(table, d.name);
                return true;
            }
            if (std::none_of(accepted.begin(), accepted.end(),
                             [&](const ColumnDeclaration *a) { return a->sameAs(d); })) {
                *foreign = QStringLiteral("数据表 %1 的列 %2 声明为 %3, 应为 %4")
                               .arg(table, d.name, d.text(), accepted.front()->text());
                return true;
            }
        }
    }
    return true;
}

// Names in `*foreign` an index on a table of `shape` in `db` that does more than sort plain
// columns: a partial index (WHERE), one on an expression, or one in a collation SQLite does
// not have built in. The indexes that the table's own rules make are its declarations and keys,
// looked at there. False with the driver's words when the schema cannot be read.
bool findForeignIndex(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    static const QStringList builtIn = {QStringLiteral("BINARY"), QStringLiteral("NOCASE"), QStringLiteral("RTRIM")};
    for (const auto &entry : shape.tables) {
        std::vector<QStringList> indexes, keyColumns;
        if (!allRows(db, "SELECT name, partial FROM pragma_index_list(?1) WHERE origin = 'c'", entry.first, &indexes,
                     error))
            return false;
        for (const QStringList &index : indexes) {
            const QString name = index.value(0);
            if (!allRows(db, "SELECT cid, coll FROM pragma_index_xinfo(?1) WHERE key = 1", name, &keyColumns, error))
                return false;
            if (index.value(1) != QLatin1String("0"))
                *foreign = QStringLiteral("数据表 %1 含有部分索引 %2").arg(entry.first, name);
            for (const QStringList &column : keyColumns) {
                if (!foreign->isEmpty()) break;
                if (column.value(0) == QLatin1String("-2"))
                    *foreign = QStringLiteral("数据表 %1 含有表达式索引 %2").arg(entry.first, name);
                else if (!builtIn.contains(column.value(1).toUpper()))
                    *foreign =
                        QStringLiteral("数据表 %1 的索引 %2 使用排序规则 %3").arg(entry.first, name, column.value(1));
            }
            if (!foreign->isEmpty()) return true;
        }
    }
    return true;
}

// Numbers a row counter (AUTOINCREMENT) must have left for new rows: more than a till writes
// in its life (one row a second for a century is about 2^32).
constexpr qint64 kCounterRoom = qint64(1) << 32;

// Names in `*foreign` a table of `shape` in `db` whose row counter (AUTOINCREMENT) has no room
// left: its next number would pass the largest one SQLite has, so every new row would fail
// ("database or disk is full"). The counter is the larger of what sqlite_sequence holds for
// the table and its largest rowid. False with the driver's words when it cannot be read.
bool findCounterWithoutRoom(sqlite3 *db, const DatabaseShape &shape, QString *foreign, QString *error)
{
    foreign->clear();
    for (const auto &entry : shape.tables) {
        std::vector<ColumnDeclaration> declared;
        if (!columnDeclarations(db, entry.first, &declared, error)) return false;
        if (std::none_of(declared.begin(), declared.end(), [](const ColumnDeclaration &d) { return d.autoincrement; }))
            continue;
        QString quoted = entry.first;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        // A counter that is no number at all compares above every number, and is refused too.
        const QByteArray sql =
            QStringLiteral("SELECT max(coalesce((SELECT max(seq) FROM sqlite_sequence WHERE lower(name) = "
                           "lower(?1)), 0), coalesce((SELECT max(rowid) FROM \"%1\"), 0)) > %2")
                .arg(quoted)
                .arg(std::numeric_limits<qint64>::max() - kCounterRoom)
                .toUtf8();
        QString full;
        if (!firstValue(db, sql.constData(), entry.first, &full, error)) return false;
        if (full != QLatin1String("0")) {
            *foreign = QStringLiteral("数据表 %1 的编号已近上限").arg(entry.first);
            return true;
        }
    }
    return true;
}

// What of `shape` the file `db` lacks beyond what it may lack (a group of shape.addable
// missing whole), as the refusal's words; empty when nothing. False with the driver's words
// when the schema cannot be read.
bool findMissing(sqlite3 *db, const DatabaseShape &shape, QString *missing, QString *error)
{
    missing->clear();
    // What is there: each table of the shape that exists, with its columns (lower case).
    std::map<QString, QStringList> present;
    for (const auto &entry : shape.tables) {
        QString count;
        QStringList columns;
        if (!firstValue(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?1)", entry.first,
                        &count, error)
            || !allValues(db, "SELECT lower(name) FROM pragma_table_info(?1)", entry.first, &columns, error))
            return false;
        if (count == QLatin1String("1")) present[entry.first.toLower()] = columns;
    }
    const auto has = [&](const QString &table, const QString &column) {
        const auto t = present.find(table.toLower());
        return t != present.end() && (column.isNull() || t->second.contains(column.toLower()));
    };
    // The groups missing whole, which the upgrade then adds.
    std::set<std::pair<QString, QString>> addable;   // (table, column), a null column for a table
    for (const std::vector<SchemaAddition> &group : shape.addable) {
        bool whole = true;
        for (const SchemaAddition &a : group) {
            if (a.wholeTable) whole = whole && !has(a.table, {});
            else
                for (const QString &column : a.columns) whole = whole && has(a.table, {}) && !has(a.table, column);
        }
        if (!whole) continue;
        for (const SchemaAddition &a : group) {
            if (a.wholeTable) addable.emplace(a.table.toLower(), QString());
            for (const QString &column : a.columns) addable.emplace(a.table.toLower(), column.toLower());
        }
    }
    for (const auto &[table, columns] : shape.tables) {
        if (!has(table, {})) {
            if (addable.count({table.toLower(), QString()})) continue;
            *missing = QStringLiteral("缺少数据表 ") + table;
            return true;
        }
        for (const QString &column : columns)
            if (!has(table, column) && !addable.count({table.toLower(), column.toLower()})) {
                *missing = QStringLiteral("数据表 %1 缺少列 %2").arg(table, column);
                return true;
            }
    }
    return true;
}

} // namespace

CopyResult compact_database(const QString &database, const QString &copy, int busyMs,
                            const std::function<void()> &beforeSwap)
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
    // The write lock first: a commit of another program after the copy would be lost with the
    // file the rename replaces.
    if (sqlite3_open_v2(native(file).constData(), &guard, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return finish(sqliteError(guard, "open"));
    if (beginWriteLock(guard, busyMs) != SQLITE_OK) return finish(sqliteError(guard, "lock"));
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
    const bool sound = opened && firstValue(check, "PRAGMA integrity_check", {}, &verdict, &error) && verdict == QLatin1String("ok");
    if (!sound && error.isEmpty()) error = verdict.isEmpty() ? sqliteError(check, "open") : verdict;
    sqlite3_close(check);
    if (!sound) return finish(QStringLiteral("压缩后的数据库不完整: ") + error);
    if (!syncFile(copy)) return finish(QStringLiteral("无法写入: ") + copy);
    if (beforeSwap) beforeSwap();
    if (!renameFile(copy, file)) return finish(QStringLiteral("无法替换: ") + file);
    syncFile(QFileInfo(file).absolutePath());
    r.ok = true;
    return finish({});
}

bool ColumnDeclaration::sameAs(const ColumnDeclaration &o) const
{
    return name.compare(o.name, Qt::CaseInsensitive) == 0 && affinity == o.affinity && kind == o.kind
           && notNull == o.notNull && defaultValue == o.defaultValue && keyPosition == o.keyPosition && rowid == o.rowid
           && autoincrement == o.autoincrement && collation == o.collation && conflicts == o.conflicts;
}

QString ColumnDeclaration::text() const
{
    QStringList words{
        QStringLiteral("\"%1\" (%2%3)").arg(type, affinity, kind.isEmpty() ? QString() : QStringLiteral(" ") + kind)};
    if (notNull) words << QStringLiteral("NOT NULL");
    if (!defaultValue.isNull()) words << QStringLiteral("DEFAULT ") + defaultValue;
    if (keyPosition > 0)
        words << QStringLiteral("PRIMARY KEY %1%2%3")
                     .arg(keyPosition)
                     .arg(rowid ? QStringLiteral(" ROWID") : QString(),
                          autoincrement ? QStringLiteral(" AUTOINCREMENT") : QString());
    words << QStringLiteral("COLLATE ") + collation;
    for (const QString &c : conflicts) words << QStringLiteral("ON CONFLICT (%1)").arg(c);
    return words.join(u' ');
}

DatabaseShape shape_of_schema(const QString &schemaSql, QString *error)
{
    DatabaseShape shape;
    sqlite3 *db = nullptr;
    QString why;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK
        || sqlite3_exec(db, schemaSql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    } else {
        QStringList tables;
        if (allValues(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                          "ORDER BY rowid",
                      {}, &tables, &why)) {
            for (const QString &table : tables) {
                QStringList columns, keys;
                std::vector<ColumnDeclaration> declared;
                if (!allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, &why)
                    || !uniqueKeysOf(db, table, &keys, &why) || !columnDeclarations(db, table, &declared, &why))
                    break;
                shape.tables.emplace_back(table, columns);
                shape.uniqueKeys.emplace_back(table, keys);
                for (ColumnDeclaration &d : declared) shape.columns.emplace_back(table, std::move(d));
            }
        }
    }
    sqlite3_close(db);
    if (!why.isEmpty()) {
        shape = {};
        if (error) *error = why;
    }
    return shape;
}

std::vector<SchemaAddition> schema_added_by(const QString &ddl)
{
    const accesssql::Mapped m = accesssql::map(ddl);
    if (!m.error.isEmpty() || m.noop || m.declaredTables.isEmpty()) return {};
    sqlite3 *db = nullptr;
    std::vector<SchemaAddition> added;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        const QByteArray sql = m.sql.toUtf8();
        // A statement that adds columns needs its table: one with a column of its own stands in.
        static const QString standIn = QStringLiteral("stand-in column");
        const bool whole = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        bool ran = whole;
        if (!whole) {
            for (const QString &table : m.declaredTables) {
                const QByteArray create = QStringLiteral("CREATE TABLE \"%1\" (\"%2\")").arg(table, standIn).toUtf8();
                sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
            }
            ran = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        for (const QString &table : m.declaredTables) {
            QStringList columns;
            std::vector<ColumnDeclaration> declared;
            QString error;
            if (!ran || !allValues(db, "SELECT name FROM pragma_table_info(?1)", table, &columns, &error)
                || !columnDeclarations(db, table, &declared, &error)) {
                ran = false;
                break;
            }
            columns.removeAll(standIn);
            std::erase_if(declared, [](const ColumnDeclaration &d) { return d.name == standIn; });
            added.push_back({table, columns, whole, declared});
        }
        if (!ran) added.clear();
    }
    sqlite3_close(db);
    return added;
}

QString check_database(const QString &file, const DatabaseShape &shape)
{
    struct stat st {};
    if (::stat(native(file).constData(), &st) != 0) return QStringLiteral("文件不存在: ") + file;
    if (!S_ISREG(st.st_mode)) return QStringLiteral("不是普通文件: ") + file;
    // Looked at before SQLite opens it: a connection to a file in WAL mode makes files beside it.
    const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
    const QString refused = fd < 0 ? QStringLiteral("无法读取") : headerRefusal(headerOf(fd));
    if (fd >= 0) ::close(fd);
    if (!refused.isEmpty()) return refused + QStringLiteral(": ") + file;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(native(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QStringLiteral("不是数据库文件: ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return why;
    }
    QString why;
    QString value, error;
    // Every page is read: a copy cut short or damaged anywhere is found here, not after the swap.
    if (!firstValue(db, "PRAGMA integrity_check", {}, &value, &error))
        why = QStringLiteral("不是完整的数据库文件: ") + error;
    else if (value != QLatin1String("ok"))
        why = QStringLiteral("数据库文件已损坏: ") + value;
    if (why.isEmpty() && !findMissing(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignSchemaObject(db, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignRule(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignDeclaration(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findForeignIndex(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !findCounterWithoutRoom(db, shape, &why, &error)) why = QStringLiteral("无法读取: ") + error;
    if (why.isEmpty() && !shape.oneRowTable.isEmpty()) {
        QString quoted = shape.oneRowTable;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM \"") + quoted + QStringLiteral("\"")).toUtf8();
        if (!firstValue(db, sql.constData(), {}, &value, &error))
            why = QStringLiteral("无法读取: ") + error;
        else if (value != QLatin1String("1"))
            why = QStringLiteral("数据表 %1 应有一行, 实有 %2 行").arg(shape.oneRowTable, value);
    }
    sqlite3_close(db);
    return why;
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
    // Beside the database file, so that putting it in place is one rename on the same disk.
    const QString temp = temporaryNameOf(database);
    const QString safetyTemp = temporaryNameOf(QFileInfo(request.safetyCopy).absoluteFilePath());
    const mode_t mode = permissionsOf(database);

    sqlite3 *guard = nullptr;
    int source = -1;
    // Each file this restore makes is held locked while it stands under its temporary name.
    TempFile copy, safety;
    const auto fail = [&](const QString &error) {
        if (guard) {
            sqlite3_exec(guard, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(guard);
        }
        if (source >= 0) ::close(source);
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
    const QString notADatabase = headerRefusal(header);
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
    if (!copy.create(temp, mode, &error, database) || !copyInto(source, request.source, copy, temp, &error, limit))
        return fail(error);
    ::close(source);
    source = -1;
    // The chosen file is read as the database reads it: a save cut short on the till it comes
    // from left its journal beside it, and the file's pages then hold half of that save. The
    // journal is played back in the copy, never in the chosen file.
    if (journalBeside) {
        const QString tempJournal = temp + QStringLiteral("-journal");
        if (!copyBytes(sourceJournal, tempJournal, mode, &error)) return fail(error);
        if (!playBackJournal(temp, request.busyMs, &error)) return fail(QStringLiteral("无法读取: ") + error);
        // A journal that was no save cut short (an empty one, another file's) is not played.
        removeFile(tempJournal);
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
    const bool present = db.isFile();
    bool locked = false;
    if (present) {
        if (sqlite3_open_v2(native(database).constData(), &guard, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            const int rc = beginWriteLock(guard, request.busyMs);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                return fail(QStringLiteral("另一程序正在写入数据库: ") + QString::fromUtf8(sqlite3_errmsg(guard)));
            locked = rc == SQLITE_OK;
        }
        if (!locked && guard) {
            sqlite3_close(guard);
            guard = nullptr;
        }
    }
    step(RestoreStep::Locked);

    if (present) {
        // Through the guard's own descriptor while it holds the lock: the lock stays until the
        // new file is in place.
        if (!safety.create(safetyTemp, mode, &error, database)) return fail(error);
        if (locked) {
            if (!copyThroughConnection(guard, safety, safetyTemp, &error)) return fail(error);
        } else {
            source = openRegularFile(database, &error);
            if (source < 0 || !copyInto(source, database, safety, safetyTemp, &error)) return fail(error);
            ::close(source);
            source = -1;
        }
        if (!renameFile(safetyTemp, request.safetyCopy)) return fail(QStringLiteral("无法写入: ") + request.safetyCopy);
        safety.release();
        const QString journal = database + QStringLiteral("-journal");
        if (!locked && QFileInfo::exists(journal) && !renameFile(journal, request.safetyCopy + QStringLiteral("-journal")))
            return fail(QStringLiteral("无法移开: ") + journal);
    }
    step(RestoreStep::SafetyCopy);

    if (!renameFile(temp, database)) return fail(QStringLiteral("无法替换: ") + database);
    copy.release();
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

void remove_copy_leftovers(const QString &database)
{
    CopyList list(database, 5000, CopyList::Missing::Leave);
    if (!list.locked()) return;   // no list, or none that can be read: nothing is known to be left
    static const QString journal = QStringLiteral("-journal");
    QStringList making;
    for (const QString &path : list.entries()) {
        // Only a name this layer gives; the list is a file that anyone may have written into.
        if (!isTemporaryName(path)) continue;
        const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) continue;
            removeFile(path + journal);   // the journal of a copy that is gone
            continue;
        }
        // The lock is taken before anything goes: a copy still being made holds it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeFile(path + journal);
            removeFile(path);
        } else {
            making << path;
        }
        ::close(fd);
    }
    list.keepOnly(making);
}

} // namespace rt
