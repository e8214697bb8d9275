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
// restore_database puts a chosen copy in the database file's place. The chosen file (a regular
// file; a pipe or a device is never read) is refused unless its header is a database's that
// counts its pages, before a byte of it is copied; it is then copied beside the database file,
// its counted pages and no byte more, with the journal of a save cut short that lies beside it
// played back in the copy (the chosen file and its journal stay as they are), and checked
// there (all the pages its header counts, and a whole database of the expected shape:
// check_database). The file it replaces is kept as a safety copy, read while the restore holds
// the write lock, which it keeps until the swap, so no other program commits into the file
// after the safety copy; the swap itself is one rename. The lock is the one of the file the
// path names once it is held: when another program's restore put a new file in place while
// this one waited for the lock, the restore goes on with that file within the same wait, so
// its safety copy is always exactly the file it replaces. The safety copy replaces no file: it
// takes the next free numbered name when its own is taken. When the database's path is a
// symbolic link, the file it names is replaced and the link stays. Whenever the process ends,
// the database file is the old database or the new one, whole; what a copy cut short left under
// a temporary name goes at the next start (remove_copy_leftovers, runtime/copy_list.h).
//
// Every copy is made as runtime/copy_list.h says: under a temporary name beside the file it
// becomes, entered in the database's list of copies in the making while it stands there.
#include "runtime/database_shape.h"

#include <QString>

#include <functional>

namespace rt {

struct CopyResult {
    bool ok = false;
    QString error;        // why it failed, in the driver's or the file system's words
    QString safetyCopy;   // a restore: where the file it replaced is kept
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
    WaitingForLock,   // another program holds the write lock: the wait for it begins
    Checked,          // the compacted copy found whole, just before the rename
};

// Writes a compacted copy of the database file `database` to `copy` (a file that does not exist
// or is empty, made beside the database), checks it (the full integrity check) and renames it
// over the file that `database` names. The write lock on the database is held from before the
// copy until the rename, so no other program commits into the file in between; it is the lock
// of the file the path names once it is held (a file another program's restore put in place
// while the compaction waited is the one compacted), and `busyMs` bounds the whole wait. `at` is told
// at each step (tests look at the lock there). On failure the database file is unchanged and
// `copy` is removed.
CopyResult compact_database(const QString &database, const QString &copy, int busyMs = 5000,
                            const std::function<void(CompactStep)> &at = {});

// The steps of a restore, in order; `RestoreRequest::at` is told after each.
enum class RestoreStep {
    Copied,           // the chosen file copied beside the database file, flushed, its journal played back
    Checked,          // the copy found whole and of the expected shape
    Released,         // the program's own connection has let go of the database file
    WaitingForLock,   // another program holds the write lock: the wait for it begins (not told without)
    Locked,           // no other program can write the database file now
    SafetyCopy,       // the database file kept under the safety copy's name
    Swapped,          // the copy renamed over the database file
};

struct RestoreRequest {
    QString database;     // the file to replace
    QString source;       // the chosen copy
    // Where the replaced file is kept: this name when nothing stands under it nor under its
    // journal, and otherwise the first such of its numbered names (numbered_name_of,
    // runtime/copy_list.h); a file is never replaced. CopyResult::safetyCopy tells which.
    QString safetyCopy;
    DatabaseShape shape;
    // Lets go of the program's own connection to `database` just before the swap; false
    // stops the restore with nothing changed. Not called when the copy is refused.
    std::function<bool(QString *why)> release;
    // Told after each step (tests end the process there).
    std::function<void(RestoreStep)> at;
    int busyMs = 5000;   // how long to wait for another program's write to finish, all told
};

// Puts `source` in the place of `database`. On failure the database file is unchanged.
CopyResult restore_database(const RestoreRequest &request);

} // namespace rt
