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
// pipe or a device is never read) is refused before a byte of it is copied unless its header is
// a database's that counts its pages, and so is one shorter than those pages with no journal
// beside it. It is then copied beside the database file, its counted pages and no byte more; a
// journal of a save cut short beside it is copied too and played back in the copy (the chosen
// file and its journal stay as they are), and a copy still short of its pages is refused then.
// The copy is checked (every page its header counts, and a whole database of the expected shape:
// check_database), brought to the forms the connection keeps (the money rounding, the one date
// form) and to the current layout (RestoreRequest::upgrade), so that the file every program
// reads afterwards holds every table, index and trigger from its first moment, and written into
// the file in the database's place through SQLite itself (its
// online backup, with the live database as destination), under the database's exclusive lock,
// in one transaction with the database's own rollback journal, whatever stands there. What
// stands there is looked at once, once more under the lock when the file changed meanwhile, once
// more when a file was made where the look found none, and, where the restore made the file
// itself, under the lock: one another counter's restore wrote into meanwhile is kept like any
// file that stood there. SQLite's refusal of a file the look called a database makes it one
// SQLite cannot read. What it finds ends the restore, never a
// clock, and it says another program keeps it out only when one holds the file:
// - A database SQLite reads: the write's first step takes the lock, held to its commit, and the
//   file is kept as the safety copy, read through that connection under the lock. A database
//   another program put in WAL mode is first taken back to the rollback journal, every page of
//   its log put into the file; while another program keeps it in WAL mode the restore is refused.
// - A file SQLite cannot read as a database, or an empty file: locked through the connection's
//   own file before SQLite reads a byte of it (SQLite would play a journal beside it, or delete
//   one beside an empty file), kept byte for byte as the safety copy with its journals moved
//   beside that, emptied where it stands when it is not empty, and written into the same way.
// - Nothing: a journal lying there is moved beside the safety copy's name, and an empty file is
//   made and written into.
// The database file stays the one every other program has open: nothing is ever renamed over
// it or its link. SQLite finds a database's journal by its name, and a program still holding a
// file taken away would take another's journal for a crash's leftover, play it into the old
// file and delete it. The safety copy replaces no file (the next free numbered name). Whenever
// the process ends, the database is the old one or the restored one, whole (the next connection
// rolls a write cut short back), or, once a file SQLite could not read was emptied or an empty
// one made, an empty file the start refuses, the old bytes whole in the safety copy; what a copy
// cut short left under a temporary name goes at the next start (remove_copy_leftovers). What a
// restore that fails puts back, and what it leaves where it cannot, is runtime/dbundo.h's
// contract.
//
// Every copy is made as runtime/copy_list.h says: under a temporary name beside the file it
// becomes, entered in the database's list of copies in the making while it stands there. A copy
// SQLite opens under a path longer than it takes, or a database at such a path, fails in the
// words of rt::databasePathTooLong (runtime/dbcheck.h) with nothing changed, never as a file
// that cannot be read or is no database.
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
    // A restore: why the checked copy could not be brought to the forms the connection keeps and
    // to the current layout (RestoreRequest::upgrade), in the database's words; empty otherwise.
    QString upgradeError;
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
    Written,          // the compacted copy written back and committed, every lock let go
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
    Upgraded,         // the copy brought to the forms the connection keeps and to the current layout
                      // (RestoreRequest::upgrade), committed in the copy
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
                      // the database's place is undone next, as runtime/dbundo.h says (told only when
                      // it did anything there)
};

struct RestoreRequest {
    QString database;     // the file to replace
    QString source;       // the chosen copy
    // Where the replaced file is kept: this name when nothing stands under it nor under its
    // journal, and otherwise the first such of its numbered names (numbered_name_of,
    // runtime/copy_list.h); a file is never replaced. CopyResult::safetyCopy tells which.
    QString safetyCopy;
    DatabaseShape shape;
    // Brings the checked copy (`copy`, beside the database, no other program's to read) to the
    // current layout, its work committed in the copy, before the program lets go of the database:
    // what is written into the database file is already in that layout, so no other program ever
    // reads the restored file in an older one. False, with the reason in `*why`, stops the
    // restore with nothing in the database's place changed. None: the copy is written as checked.
    std::function<bool(const QString &copy, QString *why)> upgrade;
    // Lets go of the program's own connection to `database` just before the copy is written
    // into it; false stops the restore with nothing changed. Not called when the copy is
    // refused.
    std::function<bool(QString *why)> release;
    // Told after each step (tests end the process there).
    std::function<void(RestoreStep)> at;
    int busyMs = 5000;   // how long to wait for another program's write to finish, all told
};

// Puts `source` in the place of `database`. On failure the place is put back as runtime/dbundo.h
// says; what is not put back is named: the safety copy holding the old bytes
// (CopyResult::safetyCopy) and the journals moved away (CopyResult::journals).
CopyResult restore_database(const RestoreRequest &request);

} // namespace rt
