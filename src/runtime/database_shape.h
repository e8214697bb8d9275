#pragma once
// What a file must hold to be taken for the program's database, and the check of a file against
// it: the tables and columns, how each column is declared, the keys, and what else the file's
// schema may hold. The restore checks the chosen copy with it before the copy takes the
// database's place.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct sqlite3;

namespace rt {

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
    // Tables of `tables` whose rows the program copies whole by position (an INSERT ... SELECT *,
    // an INSERT without a column list): where the file has one, its columns must be exactly
    // those of `tables`, in that order. The columns of every other table may stand in any
    // order, as an upgrade's ALTERs append them in the order of the steps a file lacked.
    QStringList positionalTables;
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
// declared otherwise than the shape declares it or not declared by the shape at all, a table of
// `shape.positionalTables` with its columns in another order, a trigger or a view, a table of
// the shape that has no rowid, a generated column, a CHECK rule or a UNIQUE rule the shape
// does not have, an index on a table of the shape that is not a plain index on plain columns,
// a row counter (AUTOINCREMENT) without room for new rows, a wrong number of rows. Empty when
// it is one. The file is read through a read-only connection and nothing is written to it.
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
// - Column order: a copy by position puts the n-th column of one table into the n-th of
//   another. Where a table so copied holds two amounts in each other's place, the copy posts
//   each where the other belongs, and every step reports success.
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

// Runtime only: why the first bytes of a file (its 100-byte header, read as DatabaseHeader reads
// it) are not those of a database this layer takes: one SQLite does not read and write, or one
// in WAL mode. Empty when they are.
QString database_header_refusal(const QByteArray &header);

// Runtime only: SQLite's full integrity check of the open database `db`, every page read:
// "ok" in `*verdict` when it is whole, else what it found; false with the driver's words in
// `*error` when the check cannot run.
bool integrity_check(sqlite3 *db, QString *verdict, QString *error);

} // namespace rt
