#include "runtime/copy_list.h"

#include "runtime/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

using namespace fileops;

QString temporary_name_of(const QString &final)
{
    const QFileInfo f(final);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".part");
}

bool is_temporary_name(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return QFileInfo(path).isAbsolute() && name.size() > 6 && name.startsWith(u'.') && name.endsWith(QLatin1String(".part"));
}

namespace {

// The database's list of copies in the making (see the header).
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

} // namespace

TempFile::~TempFile() { release(); }

bool TempFile::create(const QString &path, mode_t mode, QString *error, const QString &database)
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

void TempFile::release()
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

void TempFile::remove()
{
    if (fd_ < 0) return;
    removeFile(path_ + QStringLiteral("-journal"));
    removeFile(path_);
    release();
}

bool TempFile::createLocked(const QString &path, mode_t mode, QString *error)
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

void remove_copy_leftovers(const QString &database)
{
    CopyList list(database, 5000, CopyList::Missing::Leave);
    if (!list.locked()) return;   // no list, or none that can be read: nothing is known to be left
    static const QString journal = QStringLiteral("-journal");
    QStringList making;
    for (const QString &path : list.entries()) {
        // Only a name this layer gives; the list is a file that anyone may have written into.
        if (!is_temporary_name(path)) continue;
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
