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

QString temporary_name_of(const QString &final, int n)
{
    const QFileInfo f(final);
    const QString number = n == 0 ? QString() : QStringLiteral(".") + QString::number(n);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + number + QStringLiteral(".part");
}

QString numbered_name_of(const QString &final, int n)
{
    if (n <= 1) return final;
    const QFileInfo f(final);
    const QString name = f.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString number = QStringLiteral("-") + QString::number(n);
    const QString numbered = dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
    return f.absolutePath() + QStringLiteral("/") + numbered;
}

bool is_temporary_name(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return QFileInfo(path).isAbsolute() && name.size() > 6 && name.startsWith(u'.') && name.endsWith(QLatin1String(".part"));
}

namespace {

const QString kJournal = QStringLiteral("-journal");

// How many temporary names a copy tries before it gives up: more files of the operator's under
// the names of one copy than any folder holds by chance.
constexpr int kTemporaryNames = 100;

// How many numbered names a kept copy tries before it gives up: more restores in one second
// than any shop makes.
constexpr int kKeptNames = 100;

// Whether nothing stands under `path`; false with the reason in `*error` when that cannot be
// told.
bool nothingAt(const QString &path, bool *free, QString *error)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) == 0) {
        *free = false;
        return true;
    }
    if (errno != ENOENT) {
        *error = QStringLiteral("无法写入: ") + path;
        return false;
    }
    *free = true;
    return true;
}

// Whether the open file `fd` is the one `path` names now.
bool isFileAt(int fd, const QString &path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(native(path).constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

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
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && isFileAt(fd_, path_)) break;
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
        // An empty list is no file; whatever else stands under its name stays.
        if (entries_.isEmpty() && isFileAt(fd_, path_)) ::unlink(native(path_).constData());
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
        if (save()) return true;
        // No room for the entry: the list names only the copies it held, cut back to their text
        // (which the failed write left as it was, for it rewrote the same bytes before it grew),
        // and a list that held none is no file once it is let go.
        entries_.removeLast();
        save();
        return false;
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

    // Why no copy may end under `final`: it is the list itself, or a name in it or that name's
    // journal. Empty when it may.
    QString bookkeepingRefusal(const QString &final) const
    {
        const QString spelled = spelledOut(final);
        if (spelled == path_ || sameFile(final, path_)) return QStringLiteral("目标是副本清单: ") + final;
        for (const QString &entry : entries_) {
            for (const QString &taken : {entry, entry + kJournal}) {
                if (spelled == spelledOut(taken) || sameFile(final, taken))
                    return QStringLiteral("目标是正在制作的副本: ") + final;
            }
        }
        return {};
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

bool TempFile::create(const QString &final, mode_t mode, QString *error, const QString &database)
{
    release();
    CopyList list(database, 5000, CopyList::Missing::Make);
    if (!list.locked()) {
        *error = QStringLiteral("无法写入: ") + list.path();
        return false;
    }
    for (int n = 0; n < kTemporaryNames; ++n) {
        const QString path = temporary_name_of(final, n);
        if (list.entries().contains(path)) continue;   // another copy's
        // Free only when nothing stands there, nor under its journal: SQLite would take a
        // stranger's journal for the copy's own, and the copy would delete it with its own.
        bool free = true;
        for (const QString &name : {path, path + kJournal}) {
            bool nothing = false;
            if (!nothingAt(name, &nothing, error)) return false;
            free = free && nothing;
        }
        if (!free) continue;
        if (!list.enter(path)) {
            *error = QStringLiteral("无法写入: ") + list.path();
            return false;
        }
        const Made made = makeNew(path, mode, error);
        if (made == Made::Yes) {
            database_ = database;
            return true;
        }
        // Something made the file meanwhile, or nothing could: the name leaves the list.
        list.strike(path);
        if (made == Made::Failed) return false;
    }
    *error = QStringLiteral("无法写入: 临时文件名均已被占用: ") + temporary_name_of(final);
    return false;
}

bool TempFile::createNew(const QString &path, mode_t mode, QString *error)
{
    release();
    const Made made = makeNew(path, mode, error);
    if (made == Made::Taken) *error = QStringLiteral("已有文件: ") + path;
    return made == Made::Yes;
}

TempFile::Made TempFile::makeNew(const QString &path, mode_t mode, QString *error)
{
    const QByteArray name = native(path);
    // Owner-only until the mode below: nobody who cannot read the database reads a byte.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST) return Made::Taken;
        *error = QStringLiteral("无法写入: ") + path;
        return Made::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode) != 0) {
        if (isFileAt(fd, path)) ::unlink(name.constData());
        ::close(fd);
        *error = QStringLiteral("无法写入: ") + path;
        return Made::Failed;
    }
    fd_ = fd;
    path_ = path;
    return Made::Yes;
}

bool TempFile::standsUnderItsName() const { return fd_ >= 0 && isFileAt(fd_, path_); }

namespace {

// The list of copies of `database`, locked, for a copy that is put in place; null for a file
// in no list. False, with the reason in `*error`, when the list cannot be had.
bool listForPlacing(const QString &database, std::unique_ptr<CopyList> *list, QString *error)
{
    if (database.isEmpty()) return true;
    *list = std::make_unique<CopyList>(database, 5000, CopyList::Missing::Make);
    if ((*list)->locked()) return true;
    *error = QStringLiteral("无法写入: ") + (*list)->path();
    return false;
}

} // namespace

bool TempFile::renameTo(const QString &final, QString *error)
{
    if (fd_ < 0) {
        *error = QStringLiteral("无法写入: ") + final;
        return false;
    }
    std::unique_ptr<CopyList> list;
    if (!listForPlacing(database_, &list, error)) return false;
    if (list) {
        *error = list->bookkeepingRefusal(final);
        if (!error->isEmpty()) return false;
    }
    if (!renameFile(path_, final)) {
        *error = QStringLiteral("无法写入: ") + final;
        return false;
    }
    if (list) list->strike(path_);
    database_.clear();
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool TempFile::renameToFreeName(const QString &final, QString *placed, QString *error)
{
    if (fd_ < 0) {
        *error = QStringLiteral("无法写入: ") + final;
        return false;
    }
    std::unique_ptr<CopyList> list;
    if (!listForPlacing(database_, &list, error)) return false;
    for (int n = 1; n <= kKeptNames; ++n) {
        const QString name = numbered_name_of(final, n);
        if (list && !list->bookkeepingRefusal(name).isEmpty()) continue;
        bool free = false;
        if (!nothingAt(name + kJournal, &free, error)) return false;
        if (!free) continue;
        const Placed done = placeWithoutReplacing(path_, name);
        if (done == Placed::Taken) continue;
        if (done == Placed::Failed) {
            *error = QStringLiteral("无法写入: ") + name;
            return false;
        }
        // Still under its temporary name too when the second name was a link and the first
        // could not be unlinked: it stays listed, for the next start to remove that name.
        if (list && !standsUnderItsName()) list->strike(path_);
        database_.clear();
        ::close(fd_);
        fd_ = -1;
        *placed = name;
        return true;
    }
    *error = QStringLiteral("无法写入: 文件名均已被占用: ") + final;
    return false;
}

void TempFile::release()
{
    if (fd_ < 0) return;
    const bool standing = standsUnderItsName();
    ::close(fd_);
    fd_ = -1;
    // A copy still under its temporary name stays listed: the next start removes it.
    if (!database_.isEmpty() && !standing) {
        CopyList list(database_, 5000, CopyList::Missing::Leave);
        if (list.locked()) list.strike(path_);
    }
    database_.clear();
}

void TempFile::remove()
{
    if (standsUnderItsName()) {
        // The journal's name was free when the copy took its own: one there now is SQLite's.
        if (!database_.isEmpty()) removeFile(path_ + kJournal);
        removeFile(path_);
    }
    release();
}

void remove_copy_leftovers(const QString &database)
{
    CopyList list(database, 5000, CopyList::Missing::Leave);
    if (!list.locked()) return;   // no list, or none that can be read: nothing is known to be left
    QStringList making;
    for (const QString &path : list.entries()) {
        // Only a name this layer gives; the list is a file that anyone may have written into.
        if (!is_temporary_name(path)) continue;
        const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) continue;
            removeFile(path + kJournal);   // the journal of a copy that is gone
            continue;
        }
        // The lock is taken before anything goes: a copy still being made holds it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removeFile(path + kJournal);
            removeFile(path);
        } else {
            making << path;
        }
        ::close(fd);
    }
    list.keepOnly(making);
}

} // namespace rt
