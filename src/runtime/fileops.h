#pragma once
// Steps on files by path that the database copies share (runtime only): the path as the system
// calls take it, the file a path names once its links are followed, whether two paths are one
// file, permissions, flushing, renaming, removing, and reading a regular file's first bytes.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace rt::fileops {

// `path` as the system calls take it.
QByteArray native(const QString &path);

// The file `path` names once its symbolic links are followed (the path itself when it names
// nothing yet).
QString resolvedPath(const QString &path);

// Whether `a` and `b` are one file, whatever the paths say (links, "..", hard links).
bool sameFile(const QString &a, const QString &b);

// Which file a name or a descriptor reaches: its device and inode, the same whatever name the
// file stands under. Unknown (`known()` false) when nothing can be reached.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool known() const { return ino != 0; }
    friend bool operator==(const FileId &, const FileId &) = default;
};
// The file `path` names now, its links followed.
FileId fileIdAt(const QString &path);
// The file the open descriptor `fd` reaches.
FileId fileIdOf(int fd);

// The permission bits of `path`; owner-only when it cannot be read.
mode_t permissionsOf(const QString &path);

// Flushes the file (or folder) `path` to the disk.
bool syncFile(const QString &path);

// `path` with its folder's links and ".." resolved: one spelling of one name, whether or not
// anything stands there yet (the name itself is not followed when it is a link).
QString spelledOut(const QString &path);

// Renames `from` to `to`, replacing what stands there.
bool renameFile(const QString &from, const QString &to);

// How putting a file under a name without replacing anything ended.
enum class Placed { Done, Taken, Failed };

// Gives the file `from` the name `to` in one step, only while nothing stands under `to` (a
// file, a link, a folder): Taken, with both left as they are, when something does, also when
// another program puts it there at the same moment. The file system's rename that never
// replaces (renameat2 RENAME_NOREPLACE); where the file system lacks it, a hard link made under
// `to`, which fails just as surely when the name is taken, and `from` then unlinked (a kill in
// between leaves the file under both names).
Placed placeWithoutReplacing(const QString &from, const QString &to);

void removeFile(const QString &path);

// Opens `path` for reading when it is a regular file: the descriptor, or -1 with the reason in
// `*error`.
int openRegularFile(const QString &path, QString *error);

// The first `size` bytes of the open file `fd` (fewer when the file is shorter).
QByteArray headerOf(int fd, qsizetype size = 100);

} // namespace rt::fileops
