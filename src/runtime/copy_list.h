#pragma once
// Copies in the making. Every copy of the database file that the program makes (a backup, the
// exit reminder's backup, the network backup's local copy, a day-end backup, the restore's copy
// and its safety copy, the compaction's copy) is written under a temporary name beside the file
// it becomes and renamed only once it is whole, so a copy cut short never stands under the name
// it was meant for.
//
// A copy never deletes or overwrites a file it did not make. Its temporary name is one that
// nothing stands under, nor under that name's journal: the first free one of ".<name>.part",
// ".<name>.1.part", ".<name>.2.part", ... (a file of the operator's may bear the first), and its
// file is made new there (O_EXCL), never over another.
//
// While a copy stands under its temporary name it is entered in the database's list of copies
// in the making (".<database>-copies" beside the database file, one full path a line): entered
// before its file exists, struck off once the file is renamed or removed, both under the list's
// lock, and never left naming a file that is not the copy's own. What a kill or a power cut
// leaves is therefore in the list, and the list is all that a start removes
// (remove_copy_leftovers): never a file of the operator's or of another program, whatever its
// name or folder. Two programs on one database share the list; a name in it is taken. The
// list and the names in it are the program's own: no copy ends under one of them.
//
// A copy that is kept beside others of its kind (the restore's safety copy) never replaces a
// file either: it stands under its name when that is free, and otherwise under the first free
// of its numbered names (numbered_name_of), each tried with a rename that replaces nothing, so
// two programs that keep a copy under one name at one moment keep two.
//
// A new kind of copy makes its file with TempFile::create, handing it the name the copy becomes
// and the database whose list it belongs in, and puts it in place with TempFile::renameTo (or
// TempFile::renameToFreeName).
#include <QString>
#include <sys/types.h>

namespace rt {

// The `n`th name a copy that becomes `final` may stand under until it is whole: ".<name>.part"
// beside it for the first (n = 0), ".<name>.<n>.part" for the others.
QString temporary_name_of(const QString &final, int n = 0);

// The `n`th name a kept copy that would be `final` may take: `final` itself for n = 1 (and
// below), "<name>-<n>.<suffix>" for the others ("恢复前备份130305090730.bak",
// "恢复前备份130305090730-2.bak", ...), so that it keeps its suffix and a chooser filtered by it
// lists it too; "<name>-<n>" when the name has no suffix.
QString numbered_name_of(const QString &final, int n);

// Whether `path` is a name temporary_name_of gives (an absolute path): the only files a start
// removes, whatever the list says.
bool is_temporary_name(const QString &path);

// A file this process made new and is writing, held under an advisory lock (flock) for as long
// as it is open here, so that no start of a program removes it while the copy goes on. The lock
// is the open descriptor's own, so no other descriptor of the file, SQLite's included, lets go
// of it. Whatever it removes is the file it made, still under its name: never what stands there
// in its place.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Makes the file of a copy that becomes `final` (an absolute path), empty, with `mode` (the
    // process's umask aside), locked, under the first free temporary name of `final` (see
    // above), entered in the list of copies of `database`. Nothing standing under any name is
    // touched; false, with the reason in `*error`, when no file could be made.
    bool create(const QString &final, mode_t mode, QString *error, const QString &database);
    // Makes `path` itself, a new file beside a copy (the journal its copy plays back), empty,
    // with `mode`, locked and in no list; false when anything stands there already.
    bool createNew(const QString &path, mode_t mode, QString *error);
    int fd() const { return fd_; }
    // The name the file stands under.
    QString path() const { return path_; }
    // Puts the whole file in the place of `final` with one rename and strikes it off the list,
    // under the list's lock, then lets go of it. A `final` that is the program's own is refused
    // and the file stays: the list itself, or a name of the list (another copy in the making,
    // or one a kill left for the next start to remove) or its journal, under any spelling.
    bool renameTo(const QString &final, QString *error);
    // Puts the whole file under `final`, or under the first of its numbered names
    // (numbered_name_of) that is free, and strikes it off the list, under the list's lock, then lets go of it; the
    // name it took in `*placed`. A name is free when nothing stands under it nor under its
    // journal (the database would take a stranger's journal for the copy's own) and it is none
    // of the program's own (see renameTo). Nothing is ever replaced: a name another program
    // takes at the same moment is passed over for the next. False, with the file staying where
    // it is, when no name was free or the file system refused.
    bool renameToFreeName(const QString &final, QString *placed, QString *error);
    // Lets go of the file (and its lock). While the file still stands under its temporary name
    // it stays in the list, for the next start to remove; otherwise it leaves the list.
    void release();
    // Removes the file, with the journal SQLite left beside a copy, and lets go of it.
    void remove();

private:
    enum class Made { Yes, Taken, Failed };
    Made makeNew(const QString &path, mode_t mode, QString *error);
    bool standsUnderItsName() const;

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
