#pragma once
// The application object: the root of the run. The runtime creates it, runs its create event,
// then its open event (the start-up). Nothing runs when the last window has closed: work a
// window left pending is neither committed nor kept (closing the connection rolls it back).
#include "app/database_check.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QString>

class mossgate {
public:
    QString appname;

    // Names the application.
    void create();
    // The start-up: paths from the current folder's name (getcurrentfolder), the connection to
    // its data/points by the one name g_dbname, then the login. A folder no text names (a name
    // that is no UTF-8) is refused before anything is read or written. A file another program
    // puts in its place later is not followed (rt::Transaction says how the connection refuses
    // to write it). When the database cannot be reached, or data/points is no sound database of
    // this system (empty, another program's, damaged, or at a path longer than SQLite opens), it
    // shows why and opens no window, so the run ends; such a file is left as it was. The command
    // line is not used.
    void open(const QString &commandline);
};

// The box of a failed connection of sqlca, as start-up shows it: "数据库连接失败" with the error
// number and the driver's reason; a damaged file is told with the stop sign.
void connection_failure_box(rt::Icon icon = rt::Icon::Information);
// The run cannot go on once sqlca has lost its database: the box above, then every window
// closes, so the run ends the way it does when start-up finds no database.
void end_run_without_database(rt::Icon icon = rt::Icon::Information);
// Every window closes, newest first, so the run ends.
void end_run();

// At the start, before the database file is looked at: removes what a restore or a backup of
// g_dbname cut short left under a temporary name, wherever the copy was going
// (rt::remove_copy_leftovers), but not a copy another program is still making.
void remove_copy_leftovers();

// Connects sqlca to the file it names (rt::Transaction::databaseFile(), which the start makes
// g_dbname) when the look at that same file (check_database_file) finds it a sound database of
// this system; otherwise sqlca holds the refusal's reason (-1) and stays closed. The start's
// wait for another program's lock: the look's kDefaultBusyWaitMs, the connection's busy wait.
DatabaseRefusal connect_checked();

// How long the reconnect after a copy was written into the database file waits for another
// program's lock: another counter's restore of a large file holds the exclusive lock for as long
// as it writes, and the run must not end for that.
inline constexpr int kReconnectWaitMs = 60000;

// connect_checked after a copy was written into the file (a restore, a compaction), then the
// connection's first read (the system parameters): the look, the connect and the read each wait
// up to kReconnectWaitMs for another program's lock, looking again every millisecond
// (rt::Transaction::setLockWaitFor), so that neither a long lock nor counters saving back to back
// end the run. sqlcode is the outcome of the whole.
DatabaseRefusal reconnect_checked();

// The one application object of the run.
mossgate &the_application();

// The entry the start stub calls after loading this library by name: runs the create and open
// events inside the runtime's start. Returns 0 when a window is open afterwards (the stub then
// runs the event loop), 1 when the run has ended already.
extern "C" int mossgate_open(const char16_t *commandline);
