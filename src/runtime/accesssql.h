#pragma once
// The one place where the system's SQL (written for an Access database) meets SQLite.
//
// - Statement texts: `#yyyy-m-d#` date literals become quoted datetime texts; a quoted
//   number compared with YEAR/MONTH/DAY is compared as a number (Access converts it); CREATE
//   TABLE and ALTER TABLE ... ADD get SQLite column types; an ADD of several columns becomes
//   one ADD per column; ALTER COLUMN becomes nothing (SQLite does not enforce widths).
// - Column types: counter is an auto-incrementing integer key, long an integer, byte a tiny
//   integer, currency keeps its name (NUMERIC affinity, and the name tells readers that the
//   column holds money), datetime/date keep theirs (values are stored as text), memo is text.
// - Money: every money column carries two triggers that round what is stored to four
//   decimals, and the connection's sum/total/avg add four-decimal values as scaled integers,
//   so a balance built from 0.1, 0.2 and -0.3 is exactly 0 both when read back and in SQL.
//   Stored money values are always the nearest double of their four-decimal text, which
//   compares equal to a literal such as 0 or 0.3 in SQL.
// - Dates: a column declared datetime (or date) holds every value in one form,
//   "yyyy-mm-dd hh:mm:ss", so SQL compares days correctly as text. A date text (read by
//   runtime/datetext.h) bound to, or written as a literal against, such a column takes that form
//   ("1980-2-29" becomes "1980-02-29 00:00:00"); one that names no real day is refused. A text
//   whose column is not known to hold dates stays exactly as it was typed. Opening a database
//   brings values stored in another form to it.
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

namespace rt::accesssql {

struct Mapped {
    QString sql;        // SQLite text; may hold several statements separated by ";"
    QString error;      // non-empty when the text cannot be run (e.g. #2023-2-29#)
    bool noop = false;  // the statement has nothing to do on SQLite (ALTER COLUMN)
    // Tables whose columns the statement declares (CREATE TABLE, ADD COLUMN): their money
    // columns get the rounding triggers after the statement ran.
    QStringList declaredTables;
};

// Maps one statement text of the system onto SQLite.
Mapped map(const QString &accessSql);

// SQLite column type for an Access type ("counter", "currency", "TEXT(25)", "long", ...).
QString mapType(const QString &accessType);

// True for the declared types that hold money: currency, money, decimal(...), numeric(...).
bool isMoneyType(const QString &declType);

// The statements that create the rounding triggers of one money column (idempotent).
QStringList moneyTriggerSql(const QString &table, const QString &column);

enum class DateText { NotADate, Normalised, Invalid };
// A date text in the stored form "yyyy-mm-dd hh:mm:ss" (see runtime/datetext.h for the forms
// read). Anything else that is not date-shaped is NotADate.
DateText normaliseDateText(const QString &text, QString *out);

// True for the declared types whose values are moments: datetime, date, timestamp.
bool isDateType(const QString &declType);

// Where parameter `index` (1-based) of a prepared statement puts its value or what it compares
// it with: a date column in every place, a column known to hold no date in every place (a
// password "1980-5-17" is stored as typed), or anything else (an expression, a column without
// declared type, places that disagree).
enum class BoundColumn { Unknown, Date, Other };
BoundColumn boundColumn(sqlite3_stmt *stmt, int index);

// The statement text (already mapped) with its quoted date literals that go into, or are
// compared with, a date column of `db` in the stored form.
QString canonicalDateLiterals(sqlite3 *db, const QString &sql);

// Brings an opened database to the forms this layer keeps: the rounding triggers on every money
// column, and (once per database, marked in its user_version) every date column's texts in the
// stored form. Writes (and commits) only what is missing. Returns an SQLite result code.
int bringToStoredForms(sqlite3 *db);

// Registers the Access functions the system's statements use (year, month, day) and the
// exact money aggregates (sum, total, avg). Returns an SQLite result code.
int registerFunctions(sqlite3 *db);

} // namespace rt::accesssql
