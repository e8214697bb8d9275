#pragma once
// Copies of the database file that are always whole databases.
//
// backup_database reads the file through a connection of its own, inside one read
// transaction, with SQLite's online backup: the copy holds exactly what was committed when it
// began, however much work the program's own connection has pending and whatever another
// program writes meanwhile. It never copies the file's bytes as they lie. The copy is written
// to a temporary name in the target's folder, flushed, given the database file's permissions
// and only then renamed to the target, so a copy cut short never stands under the target's
// name.
#include <QString>

namespace rt {

struct CopyResult {
    bool ok = false;
    QString error;   // why it failed, in the driver's or the file system's words
};

// Copies the database file `database` to `target` (replacing a file of that name).
// `busyMs` is how long it waits for another program's write to finish before it gives up.
CopyResult backup_database(const QString &database, const QString &target, int busyMs = 5000);

} // namespace rt
