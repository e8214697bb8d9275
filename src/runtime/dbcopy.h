#pragma once
// Copies of the database file that are always whole databases.
//
// backup_database reads the file through a connection of its own, inside one read
// transaction, with SQLite's online backup: the copy holds exactly what was committed when it
// began, however much work the program's own connection has pending and whatever another
// program writes meanwhile. It never copies the file's bytes as they lie. The copy is written
// to a temporary name in the target's folder, created with the database file's permissions
// before its first byte, flushed and only then renamed to the target, so a copy cut short
// never stands under the target's name.
//
// restore_database puts a chosen copy in the database's place. The chosen file (a regular file; a
// pipe or a device is never read) is refused unless its header is a database's that counts its
// pages, before a byte of it is copied, and so is one shorter than the pages its header counts,
// unless the journal of a save cut short lies beside it (which may give the pages back). It is then
// copied beside the database file, its counted pages and no byte more (or as many as that journal
// puts back), the journal played back in the copy (the chosen file and its journal stay as they
// are), and checked there (all the pages its header counts, and a whole database of the expected
// shape: check_database). The copy is then written into the file in the database's place through
// SQLite itself (its online backup, with the live database as destination), under the database's
// exclusive lock, in one transaction with the database's own rollback journal, whatever stands
// there. What stands there is looked at once, and once more under the lock when the file changed
// meanwhile; SQLite's refusal of a file the look called a database makes it one SQLite cannot read.
// Nothing else moves the restore from one way to another, so what it finds ends it, never a clock,
// and it says another program keeps it out only when one holds the file:
// - A database SQLite reads: the write's first step takes the lock, which it holds to its
//   commit, and the file it replaces is kept as the safety copy, read through that connection
//   while it holds the lock. A database another program put in WAL mode is first taken back to
//   the rollback journal through SQLite, every page of its log put into the file, so the safety
//   copy holds every save committed before the restore; while another program keeps it in WAL
//   mode the restore waits, and is then refused.
// - A file SQLite cannot read as a database (bytes of another kind, a header SQLite refuses,
//   fewer pages than its header counts with no journal beside it that SQLite plays to give them
//   back) and an empty file: the lock is taken through the connection's own file before SQLite
//   reads a byte of it, the file is kept byte for byte as the safety copy with its journals moved
//   beside that (the restore neither plays nor deletes them: SQLite would play them, or delete
//   them beside an empty file), and a file that is not empty is then emptied where it stands. It
//   is written into the same way. A file the look took for a database and SQLite refuses when the
//   restore reads it is kept so too, as SQLite left it: a journal SQLite took for the file's own
//   it has played and deleted before refusing the file.
// - Nothing: a journal lying there is moved beside the safety copy's name (CopyResult::journals
//   names where), an empty file made and written into.
// The database file stays the one every other program has open: they read the restored rows
// at their next read, and a save of theirs waits for the lock and then runs on them. Nothing is
// ever renamed over the database file or its link (a link stays, and the file it names is
// written): SQLite finds a database's journal by its name, and a program still holding a file
// that was taken away would take another program's journal for one a crash left, play it into
// the old file and delete it. The safety copy replaces no file: it takes the next free numbered
// name when its own is taken. Whenever the process ends, the database is the old one or the
// restored one, whole (the next connection rolls a write cut short back with the journal), or,
// once a file SQLite could not read has been emptied, an empty database, the file kept whole in
// the safety copy; what a copy cut short left under a temporary name goes at the next start
// (remove_copy_leftovers, runtime/copy_list.h). A restore that fails leaves the database's place
// as it found it (an emptied file's bytes written back, its journals put back, a file it made
// taken away) and no safety copy or other file of its own, but only into the place as the restore
// left it: its failed write let go of the lock, and another program's restore waiting for it may
// have written its backup into the file and been told so, or a file been put under the database's
// name. Under the lock taken again the file must be the one the restore locked or made, holding
// what the restore left in it (nothing once emptied or made, else its own bytes), with no journal
// beside it but those the restore left there; otherwise nothing is put back, and the old bytes
// stay in the safety copy, its journals beside it. A file the restore made is taken away only
// while no other program has it open (the system's write lease says so): a program holding a file
// gone from its name would take the journal of a file made there later for a crash's leftover
// beside an empty database, and delete it. Otherwise it stays, empty, and the journals that lay
// there stay beside the safety copy's name. Where no file stood and none was made, the journals
// moved away stay there too: nothing keeps another program from making a file beside them while
// they go back. A database another program kept in WAL mode stays in the rollback journal after
// a failed restore, every save of its log in the file.
//
// Every copy is made as runtime/copy_list.h says: under a temporary name beside the file it
// becomes, entered in the database's list of copies in the making while it stands there.
#include "runtime/database_shape.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rt {

struct CopyResult {
    bool ok = false;
    QString error;        // why it failed, in the driver's or the file system's words
    QString safetyCopy;   // a restore: where the file it replaced is kept
    QStringList journals; // a restore: where the journals it moved away from beside the database
                          // file stand (beside the safety copy, or its name where no file stood)
};

// The steps of a backup, in order; the `at` of backup_database is told after each.
enum class BackupStep {
    Made,      // the copy's file made under its temporary name and entered in the list
    Copied,    // every page in it, flushed
    Renamed,   // the copy under the target's name
};

// Copies the database file `database` to `target` (replacing a file of that name). A target
// that is the database file itself under any name (a link to it, a path through "..", a second
// hard link) is refused before anything is written: the copy would be renamed over the live
// file. So is a target that is one of the database's journals ("-journal", "-wal", "-shm" beside
// the path as given, or beside the file it names when it is a link), however it is spelt: the
// database would take the copy for its own journal at its next statement and delete it. A
// target that is the program's own, the list of copies in the making or a name in it
// (TempFile::renameTo), is refused at the rename and its copy removed. `busyMs` is how long it
// waits for another program's write to finish before it gives up.
CopyResult backup_database(const QString &database, const QString &target, int busyMs = 5000,
                           const std::function<void(BackupStep)> &at = {});

// The steps of a compaction; the `at` of compact_database is told at each.
enum class CompactStep {
    WaitingForLock,   // another program holds the lock: the wait for it begins
    Checked,          // the compacted copy made and found whole, the write lock still held
    LetGo,            // the write lock let go, so that the write-back can take its own
};

// Compacts the database file `database`: writes a compacted copy of it to `copy` (a file that
// does not exist or is empty, made beside the database) under the database's write lock, so
// that no other program commits meanwhile, checks it (the full integrity check) and writes it
// back into the database file through SQLite, as restore_database writes a restored copy: in
// one transaction with the database's journal, under its exclusive lock, the file staying the
// one every program has open. A commit of another program in the moment between the two locks
// is found (the file's change counter) and the copy made again. A database another program put
// in WAL mode is first taken back to the rollback journal (every page of its log put into the
// file), and the compaction is refused while another program keeps it so. `busyMs` bounds the whole wait
// for the locks; `at` is told at each step (tests look at the lock there). On failure the
// database file is unchanged and `copy` removed; once done, `copy` is left for the caller to
// remove.
CopyResult compact_database(const QString &database, const QString &copy, int busyMs = 5000,
                            const std::function<void(CompactStep)> &at = {});

// The steps of a restore, in order; `RestoreRequest::at` is told after each that the restore
// takes, each once.
enum class RestoreStep {
    Copied,           // the chosen file copied beside the database file, flushed, its journal played back
    Checked,          // the copy found whole and of the expected shape
    Released,         // the program's own connection has let go of the database file
    WaitingForLock,   // another program reads or writes the file: the wait for it begins (not told without)
    Locked,           // the database's exclusive lock held: no other program reads or writes it now
    SafetyCopy,       // the database file kept under the safety copy's name (a file SQLite cannot read
                      // with its journals beside it; where none stood, only a journal lying there)
    Emptied,          // a file SQLite cannot read emptied where it stands, or an empty file made where
                      // none stood (told before Locked there); a database SQLite reads, or an empty
                      // file, is never emptied
    HalfWritten,      // half of the copy's pages written into the database file, its journal beside it
    Written,          // every page written and committed: the database is the restored one
    Undoing,          // the restore failed, its write rolled back and the lock let go: what it did in
                      // the database's place is put back next, under the lock taken again (told only
                      // when it did anything there)
};

struct RestoreRequest {
    QString database;     // the file to replace
    QString source;       // the chosen copy
    // Where the replaced file is kept: this name when nothing stands under it nor under its
    // journal, and otherwise the first such of its numbered names (numbered_name_of,
    // runtime/copy_list.h); a file is never replaced. CopyResult::safetyCopy tells which.
    QString safetyCopy;
    DatabaseShape shape;
    // Lets go of the program's own connection to `database` just before the copy is written
    // into it; false stops the restore with nothing changed. Not called when the copy is
    // refused.
    std::function<bool(QString *why)> release;
    // Told after each step (tests end the process there).
    std::function<void(RestoreStep)> at;
    int busyMs = 5000;   // how long to wait for another program's write to finish, all told
};

// Puts `source` in the place of `database`. On failure the database's place is as it was, and
// no file of the restore's stands; should the place not be put back (the bytes of an emptied
// file find no room, another program wrote into the file since or has the file the restore made
// open, another file stands under the database's name), the old bytes stay in the safety copy,
// which CopyResult::safetyCopy then names, and the journals moved away stay beside it
// (CopyResult::journals).
CopyResult restore_database(const RestoreRequest &request);

} // namespace rt
