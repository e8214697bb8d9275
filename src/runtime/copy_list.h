#pragma once
// Copies in the making. Every copy of the database file that the program makes (a backup, the
// exit reminder's backup, the network backup's local copy, a day-end backup, the restore's copy
// and its safety copy) is written under a temporary name beside the file it becomes and renamed
// only once it is whole, so a copy cut short never stands under the name it was meant for.
//
// While a copy stands under its temporary name it is entered in the database's list of copies
// in the making (".<database>-copies" beside the database file, one full path a line): entered
// before its file exists, struck off once the file is renamed or removed, both under the list's
// lock. What a kill or a power cut leaves is therefore in the list, and the list is all that a
// start removes (remove_copy_leftovers): never a file of the operator's or of another program,
// whatever its name or folder. Two programs on one database share the list.
//
// A new kind of copy takes its temporary name from temporary_name_of and makes its file with
// TempFile::create, handing it the database whose list it belongs in.
#include <QString>
#include <sys/types.h>

namespace rt {

// The name a copy stands under until it is whole: ".<name>.part" beside the file it becomes.
// Every copy is made under such a name, and only under one.
QString temporary_name_of(const QString &final);

// Whether `path` is a name temporary_name_of gives (an absolute path): the only files a start
// removes, whatever the list says.
bool is_temporary_name(const QString &path);

// A file this process is making under a temporary name, held under an advisory lock (flock)
// for as long as it is open here, so that no start of a program removes it while the copy goes
// on. The lock is the open descriptor's own, so no other descriptor of the file, SQLite's
// included, lets go of it. A copy that will take a file's place is entered in the database's
// list of copies while it stands under its temporary name.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Creates `path` empty with `mode` (the process's umask aside), locked, entered in the list
    // of copies of `database` when one is given. A file of that name that a copy cut short left
    // is replaced; one that a copy running in another program is making is left alone, and
    // false is returned.
    bool create(const QString &path, mode_t mode, QString *error, const QString &database = {});
    int fd() const { return fd_; }
    // Lets go of the file (and its lock); the file stays, under whatever name it has now. Once
    // nothing stands under the temporary name any more, the copy leaves the list.
    void release();
    // Removes the file, with a journal SQLite left beside it, and lets go of it.
    void remove();

private:
    bool createLocked(const QString &path, mode_t mode, QString *error);

    int fd_ = -1;
    QString path_;
    QString database_;   // whose list of copies the file is in ("" for none)
};

// Removes what copies of `database` cut short (a kill, a power cut) left under their temporary
// names, with SQLite's journal of each: the files its list of copies names, and nothing else, in
// whatever folder they are. A file that a copy running in another program is still making stays:
// each is held under an advisory lock (flock) for as long as it stands under its temporary name,
// and a file whose lock cannot be had is left alone.
void remove_copy_leftovers(const QString &database);

} // namespace rt
