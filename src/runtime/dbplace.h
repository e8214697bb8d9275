#pragma once
// Runtime only: what stands in the database's place, as a restore looks at it before it decides
// how to keep it and write into it (restore_database, runtime/dbcopy.h), and the journals
// SQLite takes for a database file's own by their names beside it.
#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace rt::dbfile {

// The journals SQLite takes for a database file's own, by their names beside it: its rollback
// journal and its write-ahead log. It plays back or deletes what it finds there.
constexpr const char *kJournals[] = {"-journal", "-wal"};

// Whether anything stands under `path` (a file, a link, a folder).
bool standsAt(const QString &path);

// Whether a journal (kJournals) stands beside `database`.
bool journalBeside(const QString &database);

// The first `size` bytes of the file `path` (fewer when it is shorter) and its length in
// `*length`; empty, and a length of -1, when it cannot be opened.
QByteArray headerOfFile(const QString &path, qint64 *length, qsizetype size);

// How many bytes of its database the rollback journal `path` puts back when it is played: its
// first header's "initial size" in pages times its page size. 0 when `path` holds no journal.
qint64 journalOriginalBytes(const QString &path);

// Whether SQLite, opening the database file `database`, would put pages of a journal beside it
// into the file: a rollback journal it takes for one a crash left, which is one whose header
// carries the mark SQLite completes only once the save's pages are safe in the journal (a
// journal whose header is still zeros belongs to a save that never began writing into the file,
// an empty one to none, and a journal without the mark is deleted unplayed), or a write-ahead
// log that holds a page. Only such a journal can give a file cut short the pages it lacks.
bool journalPuttingPagesBack(const QString &database);

// What stands in the database's place, which decides how a restore keeps it and writes into it.
enum class Place {
    Missing,      // nothing
    Empty,        // a file of no bytes: an empty database, which keeps nothing
    Database,     // a database SQLite reads and writes
    Unreadable,   // a file SQLite cannot read or write as a database: bytes of another kind, a header it
                  // refuses, or fewer pages than its header counts (a part of a page at its end counting
                  // as one) with no journal to put them back
};

// The place of a file whose first bytes are `header` and which holds `size` bytes, with or
// without a journal beside it that puts pages back (journalPuttingPagesBack). A database holds a
// header SQLite reads and writes (DatabaseHeader) and, as SQLite counts them, every page its
// header counts (the last may be cut short), or a journal that gives it those pages.
Place placeOf(const QByteArray &header, qint64 size, bool pagesBesideIt);

// What stands at `database`, looked at through a descriptor of its own: no connection of this
// process may have the file open (closing the descriptor would let go of the connection's locks).
Place lookAt(const QString &database);

// What the file that `db` has open at `database` is now, read through the connection's own file
// (under the lock the connection holds): Missing when it is no longer the file at `database`
// (removed, or another put under its name since the connection opened it), Unreadable when it
// cannot be read.
Place lookThrough(sqlite3 *db, const QString &database);

} // namespace rt::dbfile
