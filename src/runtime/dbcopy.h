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
// after the safety copy; the swap itself is one rename. When the database's path is a symbolic
// link, the file it names is replaced and the link stays. Whenever the process ends, the
// database file is the old database or the new one, whole; what a copy cut short left under a
// temporary name goes at the next start (remove_copy_leftovers).
//
// Every copy is made under the temporary name ".<name>.part" beside the file it becomes, and is
// entered in the database's list of copies in the making (".<database>-copies" beside the
// database file) from before its file exists until it is renamed or removed.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace rt {

struct CopyResult {
    bool ok = false;
    QString error;   // why it failed, in the driver's or the file system's words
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
// file. `busyMs` is how long it waits for another program's write to finish before it gives up.
CopyResult backup_database(const QString &database, const QString &target, int busyMs = 5000,
                           const std::function<void(BackupStep)> &at = {});

// Writes a compacted copy of the database file `database` to `copy` (a file that does not exist
// or is empty, made beside the database), checks it (the full integrity check) and renames it
// over the file that `database` names. The write lock on the database is held from before the
// copy until the rename, so no other program commits into the file in between. `beforeSwap` is
// told when the copy is checked, just before the rename (tests look at the lock there). On
// failure the database file is unchanged and `copy` is removed.
CopyResult compact_database(const QString &database, const QString &copy, int busyMs = 5000,
                            const std::function<void()> &beforeSwap = {});

// How a table declares one of its columns, as far as the declaration decides what a write
// stores or refuses. Two columns declared alike store and refuse the same values.
struct ColumnDeclaration {
    QString name;
    QString type;           // the declared type, as written (told in a refusal, not compared)
    QString affinity;       // SQLite's affinity of the type: INTEGER, TEXT, BLOB, REAL or NUMERIC
    QString kind;           // what this layer keeps the values as: "money", "date" or ""
    bool notNull = false;
    QString defaultValue;   // the default's text as declared; null for none (a declared NULL too)
    int keyPosition = 0;    // its place in the primary key, 0 when it is in none
    bool rowid = false;     // the key is the table's rowid (an INTEGER PRIMARY KEY)
    bool autoincrement = false;
    QString collation;      // upper case: BINARY, NOCASE, RTRIM or another
    QStringList conflicts;  // its conflict clauses, as "PRIMARY KEY REPLACE" or "NOT NULL IGNORE"

    bool sameAs(const ColumnDeclaration &other) const;   // everything but `type`'s spelling
    QString text() const;                                // the declaration in words, for a refusal
};

// Columns that a statement adds to a table, or a whole table that it makes.
struct SchemaAddition {
    QString table;
    QStringList columns;     // every column of the table when `wholeTable`
    bool wholeTable = false;
    std::vector<ColumnDeclaration> declarations;   // of `columns`, as the statement declares them
};

// What a file must hold to be taken for the program's database.
struct DatabaseShape {
    // Tables that must exist, each with at least the columns named (names compared without
    // letter case); more tables do no harm.
    std::vector<std::pair<QString, QStringList>> tables;
    // How each column of `tables` is declared, (table, declaration). Every column that a table
    // of `tables` has in the file must be declared as one of its entries here or in `addable`
    // (the statement that adds it): a column declared otherwise, or one that nothing here
    // declares, is refused.
    std::vector<std::pair<QString, ColumnDeclaration>> columns;
    // Parts of `tables` that may be missing, each group only all together (what one step of an
    // upgrade that runs on the file later adds, which fails when a part of it is there).
    std::vector<std::vector<SchemaAddition>> addable;
    // The keys of each table of `tables`: the columns (lower case, joined by ",") of each of its
    // UNIQUE rules (a primary key, a UNIQUE constraint or index). The file may have no other,
    // and each of them once.
    std::vector<std::pair<QString, QStringList>> uniqueKeys;
    QString oneRowTable;   // a table that must hold exactly one row ("" for none)
};

// The tables, columns, declarations and keys that the statements of `schemaSql` make (the
// script runs in a database of its own in memory). An empty shape, with the driver's words in
// `*error`, when the script does not run.
DatabaseShape shape_of_schema(const QString &schemaSql, QString *error = nullptr);

// What the system's statement `ddl` (its own text, mapped as sqlca maps it) adds to a database
// that lacks it: the table of a CREATE TABLE with every column, the columns of an ALTER TABLE
// ... ADD, each as the statement declares it. Nothing for any other statement.
std::vector<SchemaAddition> schema_added_by(const QString &ddl);

// Why `file` is not a whole database of `shape`: not a regular file, not a database at all, a
// database in WAL journal mode, damaged pages (the full integrity check), a missing table or
// column (beyond a group of `shape.addable` missing whole), a column of a table of the shape
// declared otherwise than the shape declares it or not declared by the shape at all, a trigger
// or a view, a table of the shape that has no rowid, a generated column, a CHECK rule or a
// UNIQUE rule the shape does not have, an index on a table of the shape that is not a plain
// index on plain columns, a row counter (AUTOINCREMENT) without room for new rows, a wrong
// number of rows. Empty when it is one. The file is read through a read-only connection and
// nothing is written to it.
//
// - WAL mode: committed pages may stand in a second file beside it that a copy leaves behind,
//   and a connection to it would run in WAL mode, where a write lock no longer keeps the
//   readers out; the program's connection always uses the rollback journal.
// - Declarations: a column's declaration decides what a write stores and what it refuses. An
//   integer affinity stores the card number "000777" as 777; NOT NULL refuses the rows that
//   leave the column empty; another default, collation or key stores or compares other values;
//   a conflict clause (ON CONFLICT REPLACE) turns the refusal of a taken key into the silent
//   replacement of the row that held it. The program's statements rely on the declarations it
//   made, so they are compared one by one, and a column the program does not know may refuse
//   its rows (NOT NULL) or take values meant for another (an INSERT ... SELECT *).
// - Triggers and views: a trigger runs inside every save of the program (one that deletes rows
//   deletes them as part of a posting). The only triggers taken are the rounding triggers this
//   layer keeps on money columns (accesssql::moneyTriggerSql), byte for byte: a trigger that
//   differs in one letter ('REAL' for 'real') never rounds.
// - Rules of the program's tables: the rounding triggers find a row by its rowid; a generated
//   column cannot be written, and a CHECK or UNIQUE rule of the file's own refuses rows the
//   program writes, so every posting would fail. An index computes its expression, or the
//   condition of a partial index, for every row written, and a failing one fails the write;
//   an index on plain columns only sorts them. A counter at the end of its numbers makes every
//   new row fail ("database or disk is full"). Plain indexes and tables of the file's own are
//   taken as they are.
QString check_database(const QString &file, const DatabaseShape &shape);

// The steps of a restore, in order; `RestoreRequest::at` is told after each.
enum class RestoreStep {
    Copied,       // the chosen file copied beside the database file, flushed, its journal played back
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

// Removes what copies of `database` cut short (a kill, a power cut) left under their temporary
// names, with SQLite's journal of each: the files its list of copies names, and nothing else, in
// whatever folder they are. A file that a copy running in another program is still making stays:
// each is held under an advisory lock (flock) for as long as it stands under its temporary name,
// and a file whose lock cannot be had is left alone.
void remove_copy_leftovers(const QString &database);

} // namespace rt
