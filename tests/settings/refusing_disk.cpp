// The test program's stand-ins for the system's calls that a disk can fail: the program's own
// calls and SQLite's find these first, for they stand in the test program. Each passes to the
// system's own unless the test set a refusal of that call on that file (settingstest::refuse).
#include "settings_fixture.h"

#include "runtime/fileops.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The file each call is refused on, as the system names it (its folder's links resolved); empty
// for none.
std::array<std::string, 3> gRefused;

std::string &refusedFor(settingstest::DiskCall call) { return gRefused[size_t(call)]; }

// The file the open descriptor `fd` reaches, as the system names it.
std::string nameOf(int fd)
{
    char named[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), named, sizeof named);
    return n > 0 ? std::string(named, size_t(n)) : std::string();
}

// `path` with its folder's links resolved: the name the system gives the file it reaches.
std::string spelled(const QString &path) { return QFile::encodeName(rt::fileops::spelledOut(path)).toStdString(); }

// Whether `call` is refused on the file `named()` gives (asked only while a refusal of that call
// is set), EIO told as the system tells it.
template <class Name>
bool refusedOn(settingstest::DiskCall call, const Name &named)
{
    const std::string &refused = refusedFor(call);
    if (refused.empty() || named() != refused) return false;
    errno = EIO;
    return true;
}

template <class F>
F system(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

namespace settingstest {

void refuse(DiskCall call, const QString &file) { refusedFor(call) = spelled(file); }

void refuse_nothing()
{
    for (std::string &file : gRefused) file.clear();
}

} // namespace settingstest

using settingstest::DiskCall;

extern "C" int fsync(int fd)
{
    static const auto call = system<int (*)(int)>("fsync");
    if (refusedOn(DiskCall::Flush, [fd] { return nameOf(fd); })) return -1;
    return call(fd);
}

extern "C" int ftruncate(int fd, off_t length) noexcept
{
    static const auto call = system<int (*)(int, off_t)>("ftruncate");
    if (refusedOn(DiskCall::Truncate, [fd] { return nameOf(fd); })) return -1;
    return call(fd, length);
}

extern "C" int ftruncate64(int fd, off_t length) noexcept
{
    static const auto call = system<int (*)(int, off_t)>("ftruncate64");
    if (refusedOn(DiskCall::Truncate, [fd] { return nameOf(fd); })) return -1;
    return call(fd, length);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    static const auto call = system<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    if (fromFolder == AT_FDCWD && refusedOn(DiskCall::RenameFrom, [from] { return spelled(QFile::decodeName(from)); }))
        return -1;
    return call(fromFolder, from, toFolder, to, flags);
}
