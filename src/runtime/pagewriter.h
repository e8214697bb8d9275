#pragma once
// Runtime only: the locks of the database file that the copies take, and the writer that puts
// another database file's pages into the live one (restore_database, compact_database;
// runtime/dbcopy.h). Every wait for another program's lock is bounded by a deadline and told to
// a `waiting` callback once, when it begins.
#include "runtime/lockwait.h"

#include <QString>

#include <functional>
#include <sqlite3.h>

namespace rt::dbfile {

QString sqliteError(sqlite3 *h, const char *what);

// Why a copy gave up: another program kept the database from it through the whole wait.
QString busyRefusal(int rc);

// Takes the write lock of the database `db` has open (BEGIN IMMEDIATE), waiting (LockWait)
// until `until` for another program's write to end. Returns SQLite's result code.
int beginWriteLock(sqlite3 *db, Deadline until, const std::function<void()> &waiting);

// The database file `db` has open, as the connection itself reads it: opening the file a second
// time and closing that descriptor would drop every lock this process holds on it (a POSIX lock
// belongs to the process and the file, and any close of the file lets go of it), the
// connection's own included. Null when it cannot be had.
sqlite3_file *fileOf(sqlite3 *db);

// The first `size` bytes of the database file `db` has open, read through the connection's own
// file (fewer when the file is shorter); empty when it cannot be read.
QByteArray headerThrough(sqlite3 *db, int size = 100);

// The size of the database file `db` has open, read through the connection's own file; -1
// when it cannot be read.
qint64 sizeThrough(sqlite3 *db);

// Whether the file `db` has open is no longer the one its path names (removed, or another file
// put under its name) since the connection opened it.
bool fileHasMoved(sqlite3 *db);

// The file change counter of the database `db` has open, read through the connection's own
// file: every commit to the file changes it. False when it cannot be read.
bool changeCounterOf(sqlite3 *db, quint32 *counter);

// Takes a database in WAL mode back to the rollback journal through the connection `db`: SQLite
// puts every page the write-ahead log holds into the file and deletes the log. It can only do so
// while no other program has the database open in WAL mode: it waits (Wait) until `until` for
// them to let go. SQLite's result code; SQLITE_BUSY when another program kept it.
int leaveWal(sqlite3 *db, Deadline until, const std::function<void()> &waiting);

// Takes the exclusive lock of the database file `db` has open through the connection's own file,
// before SQLite reads a byte of it: SQLite, at its first read, would take a journal beside a
// file it cannot read for a crash's leftover and play it back or delete it. Waits (Wait) until
// `until` for another program's read or write to end. SQLite's result code. The lock is the
// connection's own: its next statements find it held, and it is let go when the connection's
// transaction ends or the connection closes.
int lockBeforeReading(sqlite3 *db, Deadline until, const std::function<void()> &waiting);

// Whether the file `db` has open holds exactly the bytes of the regular file `file`, read
// through the connection's own file (under the lock the connection holds).
bool sameBytesThrough(sqlite3 *db, const QString &file);

// Writes the bytes of the regular file `from` into the file `db` has open in place of what it
// holds, through the connection's own file, under the exclusive lock the connection holds
// (lockBeforeReading), and flushes it. False with the reason in `*error`.
bool writeBytesThrough(sqlite3 *db, const QString &from, QString *error);

// The connection on the live database through which a restore or a compaction writes, and the
// write of another database file's pages into it through SQLite's online backup, with the live
// database as its destination: in one transaction of that connection, with the database's own
// rollback journal. The file stays the one every other program has open, so they read the new
// pages at their next read; whenever the process ends, the database is what it was or holds
// every page written, for the next connection to open it rolls a write cut short back with the
// journal. It owns both connections and the backup between them: the backup is always finished
// (a write not ended rolled back, the lock let go) before either connection closes.
class PageWriter {
public:
    explicit PageWriter(const QString &database);
    ~PageWriter();
    PageWriter(const PageWriter &) = delete;
    PageWriter &operator=(const PageWriter &) = delete;

    // False, with SQLite's words in `*error`, when the database could not be opened.
    bool opened(QString *error) const;
    sqlite3 *connection() const { return into_; }

    // Begins the write of the pages of the database file `from`; nothing is written yet.
    void start(const QString &from);
    // Ends the write begun: rolled back when it was not written whole, its lock let go.
    void stop();

    // Takes the database's exclusive lock, which it keeps until the write ends: from then on no
    // other program reads or writes the file. Waits (LockWait) until `until` for another
    // program's read or write to end. SQLite's result code; SQLITE_NOTADB or SQLITE_CORRUPT
    // (primary codes) when the file is no database SQLite can write into.
    int lock(Deadline until, const std::function<void()> &waiting);
    // Writes every page and commits; `halfway` is told once, when half of them are in the file
    // (and the journal that takes them back beside it). False with the reason in `*error`: the
    // database is then as it was.
    bool write(const std::function<void()> &halfway, QString *error);

private:
    // SQLite's code of what failed: `rc`, or when none is given the destination's or the source's.
    int failure(int rc = SQLITE_OK) const;
    sqlite3 *into_ = nullptr;
    sqlite3 *source_ = nullptr;
    sqlite3_backup *backup_ = nullptr;
    QString openError_;
};

} // namespace rt::dbfile
