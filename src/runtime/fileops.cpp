/*
 * Wraps the POSIX calls the runtime makes on files by path, turning each QString into the system's
 * encoded bytes through native before the call. Identity checks compare the device and inode that
 * stat reports, so two spellings or two hard links of one file match. placeWithoutReplacing tries
 * the rename that never replaces first, then falls back to link followed by unlink.
 * openRegularFile opens without blocking, refuses anything but a regular file, then clears the
 * non-blocking flag, so later reads such as headerOf's pread at offset 0 wait normally.
 */
#include "runtime/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt::fileops {

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A path that cannot be opened read-only gives false without any attempt to flush.
    if (fd < 0) return false;
    // The descriptor is closed whatever fsync did; only fsync's result is returned.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool renameFile(const QString &from, const QString &to)
{
    // std::rename replaces an existing target here, unlike placeWithoutReplacing.
    return std::rename(native(from).constData(), native(to).constData()) == 0;
}

QString spelledOut(const QString &path)
{
    const QFileInfo f(path);
    // Only the folder is canonicalised, so a final symbolic link keeps its own name.
    // canonicalFilePath is empty when the folder does not exist, and the plain absolute folder is
    // used instead.
    const QString folder = QFileInfo(f.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? f.absolutePath() : folder) + QStringLiteral("/") + f.fileName();
}

Placed placeWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = native(from), target = native(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return Placed::Done;
    // EEXIST means the name is taken and nothing was moved.
    if (errno == EEXIST) return Placed::Taken;
    // A file system without the flag says so before it looks at the names.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return Placed::Failed;
    // link refuses an existing target with EEXIST, which gives the same no-replace guarantee as
    // the flag.
    if (::link(source.constData(), target.constData()) != 0) return errno == EEXIST ? Placed::Taken : Placed::Failed;
    ::unlink(source.constData());
    return Placed::Done;
}

void removeFile(const QString &path) { ::unlink(native(path).constData()); }

mode_t permissionsOf(const QString &path)
{
    struct stat st {};
    // When stat fails, owner read and write (0600) is returned instead of an error.
    if (::stat(native(path).constData(), &st) != 0) return S_IRUSR | S_IWUSR;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    return st.st_mode & 07777;
}

bool sameFile(const QString &a, const QString &b)
{
    const FileId one = fileIdAt(a);
    // An unknown id for `a` gives false even when `b` fails too, because two default ids would
    // otherwise compare equal.
    return one.known() && one == fileIdAt(b);
}

FileId fileIdAt(const QString &path)
{
    struct stat st {};
    // A failed stat gives a default FileId, whose inode 0 makes known() false.
    if (::stat(native(path).constData(), &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

FileId fileIdOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

QString resolvedPath(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // canonicalFilePath is empty for a path that names nothing, so the absolute spelling is the
    // fallback.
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
    // The type is checked on the opened descriptor, not on the path, so the file checked is the
    // file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("不是普通文件: ") + path;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QByteArray headerOf(int fd, qsizetype size)
{
    QByteArray header(size, '\0');
    const ssize_t n = ::pread(fd, header.data(), size_t(size), 0);
    // A failed read (-1) gives an empty array, and a short read trims to the bytes read. For
    // example, a 40-byte file with size 100 gives 40 bytes.
    header.truncate(n < 0 ? 0 : qsizetype(n));
    return header;
}

} // namespace rt::fileops
