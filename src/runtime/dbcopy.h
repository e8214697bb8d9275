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
// restore_database puts a chosen copy in the database file's place. The copy is first copied
// beside the database file and checked there (a whole database of the expected shape); the
// file it replaces is kept as a safety copy; the swap itself is one rename. Whenever the
// process ends, the database file is the old database or the new one, whole.
#include <QString>
#include <QStringList>

#include <functional>

namespace rt {

struct CopyResult {
    bool ok = false;
    QString error;   // why it failed, in the driver's or the file system's words
};

// Copies the database file `database` to `target` (replacing a file of that name). A target
// that is the database file itself under any name (a link to it, a path through "..", a second
// hard link) is refused before anything is written: the copy would be renamed over the live
// file. `busyMs` is how long it waits for another program's write to finish before it gives up.
CopyResult backup_database(const QString &database, const QString &target, int busyMs = 5000);

// What a file must hold to be taken for the program's database.
struct DatabaseShape {
    QStringList tables;    // tables that must exist (letter case aside)
    QString oneRowTable;   // a table that must hold exactly one row ("" for none)
};

// Why `file` is not a whole database of `shape`: not a database at all, damaged pages (the
// full integrity check), a missing table, a wrong number of rows. Empty when it is one. The
// file is read through a read-only connection and nothing is written to it.
QString check_database(const QString &file, const DatabaseShape &shape);

// The steps of a restore, in order; `RestoreRequest::at` is told after each.
enum class RestoreStep {
    Copied,       // the chosen file copied beside the database file, flushed
    Checked,      // the copy found whole and of the expected shape
    Released,     // the program's own connection has let go of the database file
    Locked,       // no other program can write the database file now
    SafetyCopy,   // the database file kept under the safety copy's name
    Swapped,      // the copy renamed over the database file
};

struct RestoreRequest {
    QString database;     // the file to replace
    QString source;       // the chosen copy
    QString safetyCopy;   // where the replaced file is kept (replaced when it exists)
    DatabaseShape shape;
    // Lets go of the program's own connection to `database` just before the swap; false
    // stops the restore with nothing changed. Not called when the copy is refused.
    std::function<bool(QString *why)> release;
    // Told after each step (tests end the process there).
    std::function<void(RestoreStep)> at;
    int busyMs = 5000;   // how long to wait for another program's write to finish
};

// Puts `source` in the place of `database`. On failure the database file is unchanged.
CopyResult restore_database(const RestoreRequest &request);

} // namespace rt
