#pragma once
// A look at a database file before a connection is made to it, through a read-only connection
// of its own: nothing is written into the file, whatever it holds, except that the journal of a
// save cut short (a crash, a power cut) is played back first, as any connection that may write
// does, so the file stands at its last committed state. Beside an empty file such a journal
// (or a -wal) holds nothing to roll back, and it is deleted as any connection that may write
// deletes it, so that no file put in the empty one's place later has it played into it.
#include <QString>
#include <QStringList>

namespace rt {

struct FileCheck {
    enum class Outcome {
        Sound,          // a database holding every table asked for, its pages in order
        Missing,        // no such file (the connection reports that itself)
        Empty,          // a file of no bytes
        NotADatabase,   // bytes that are no SQLite database
        MissingTables,  // a database without some of the tables asked for (another program's)
        Damaged,        // damaged pages or records
        Unreadable,     // could not be read now (another program's write holds it too long)
        PathTooLong,    // a path longer than SQLite opens (databasePathTooLong)
    };
    Outcome outcome = Outcome::Sound;
    QString detail;   // the missing tables (", "), or what SQLite said of the damage or failure
};

// SQLite opens a database file only by a full path (its links followed) that leaves room for its
// journal's name ("-journal", the longest) within the longest path its file system layer takes:
// the longest full path of a database file it opens.
int longestDatabasePath();
// Why SQLite cannot open a database file at `file`, however sound it is: its full path, as SQLite
// makes it, is longer than longestDatabasePath(). Empty when it fits (or when no full path can be
// made of it at all, which the open then tells in its own words).
QString databasePathTooLong(const QString &file);

// A save cut short by a crash or a power cut leaves its rollback journal beside the file, and
// the file may already hold some of the save's pages. A connection that may write plays the
// journal back when it first reads, which puts the file back to its last committed state (a
// read-only connection cannot, and refuses the file instead). Opens `file` so and reads its
// schema; false with SQLite's words in `*why` when that fails.
bool playBackJournal(const QString &file, int busyMs, QString *why);

// Checks `file`: that it is a database holding `tables` (names compared without case), then
// SQLite's quick check (every page and record, not the indexes' contents), which stays well
// under a second on a journal of a million rows. Waits for another program's lock, looking again
// every millisecond (runtime/lockwait.h), until `busyMs` after the check began. An empty file is
// Empty, with no journal left beside it but that of another program's write under way;
// Unreadable when another program's lock holds it past the wait.
FileCheck checkDatabaseFile(const QString &file, const QStringList &tables, int busyMs = 5000);

} // namespace rt
