#pragma once
// Putting a backup back in the database file's place while the program runs.
#include "runtime/dbcopy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

struct restore_outcome {
    bool restored = false;   // the backup is the database file now
    bool connected = true;   // sqlca works on the database file (false: the run cannot go on)
    QString error;           // why it was not restored
    // Why the backup could not be brought to the current layout, in the database's words (the
    // restore then failed with the database's place untouched); empty otherwise. The work that
    // failure took back was the upgrade's own, on the restore's copy, never the operator's.
    QString upgrade_error;
    bool damaged = false;    // the file the program would connect to afterwards is a damaged
                             // database of this system (the start's check; told with the stop sign)
    QString connect_error;   // why the connection afterwards failed: the start's refusal of the
                             // file, or the driver's text
    // A restore that failed and could not put the old database's bytes back into the database
    // file: the file (the safety copy) that alone holds them now. Empty otherwise: a restored
    // file's safety copy, and a failed restore's place put back as it was, need no word.
    QString kept;
    // Where the journals that stood beside the database file were moved (beside the safety
    // copy, or beside its name where no file stood), whether or not the restore succeeded.
    QStringList journals;
};

// The copy of the replaced database kept beside it: "恢复前备份" + the moment as yymmddhhmmss
// + ".bak" in the database file's folder, so that the restore window can put it back too. When
// a file stands under that name (a restore in the same second), the restore keeps it under the
// first free numbered name instead ("恢复前备份<moment>-2.bak", ...; rt::numbered_name_of).
QString safety_copy_name(const QString &database, const QDateTime &moment);

// Restores g_dbname from `source` (rt::restore_database): a file that is not a whole database
// of this system is refused before anything changes. The checked copy is brought to the current
// layout by the start's upgrade (upgrade_copy), the work tables main's open makes included, before
// sqlca lets go of the file: the other counters, which go on without opening main again, read the
// restored database in that layout from its first moment, and a backup the upgrade cannot bring
// up fails the restore with nothing changed. sqlca lets go of the file for the write (disconnecting
// commits work a window had pending, so the safety copy holds it) and is connected again
// afterwards through the start's check, whatever the restore's outcome, waiting for another
// program's lock as reconnect_checked does: a long lock or counters saving back to back never
// end the run of a restore told done.
restore_outcome restore_copy(const QString &source);

// Told at each step of every later restore_copy (rt::RestoreStep) until set to none, so that a
// test can act there as another program would at that moment. The program sets none.
void set_restore_copy_steps(std::function<void(rt::RestoreStep)> at);
