#pragma once
// The transaction object `sqlca`: the one connection every window, grid and statement uses.
//
// - Autocommit is off: a BEGIN runs before the first writing statement after each COMMIT or
//   ROLLBACK, so every grid and statement sees the pending rows of the others. A read outside
//   such a transaction keeps no lock once it is done, so a window waiting for the operator
//   never keeps another program from committing.
// - That BEGIN takes the file's write lock at once (BEGIN IMMEDIATE): while another program
//   (a second counter on the same file) is writing, it waits up to the busy wait
//   (setBusyWaitMs, 5 seconds unless set) for that program to finish. When the wait runs out
//   the statement fails (-1, "database is locked") and nothing of it is written.
// - sqlcode: 0 success (an UPDATE or DELETE that changes no row included; sqlnrows holds the
//   count), 100 when a SELECT INTO or FETCH finds no row, -1 on an error with sqlerrtext and
//   sqldbcode. A SELECT INTO that finds more than one row is -1.
// - Host variables keep their values on 100 and -1; NULL is carried both ways.
// - Nothing is committed at the end of the run: destroying the object, or the application object
//   going away, closes the connection and so rolls pending work back. DISCONNECT commits.
// - The SQL text is the system's own (Access dialect); the mapping to SQLite happens in one
//   place (accesssql.h) before it is prepared.
// - Another program writing the file (a second till, a backup copy) holds it only briefly: a
//   statement that finds the file locked waits up to busyWaitMs() for that write to finish,
//   then fails with -1 as any other error does (see setBusyWaitMs).
// - Another program may restore a backup while this connection is open: the restore writes
//   the backup into the database file through SQLite, under the file's exclusive lock, so the
//   file stays the one this connection has open. Its next read reads the restored rows, and
//   work that waited for the lock through the restore runs on them; nothing has to follow
//   another file, and the connection never does.
// - A file put in the database's place by hand (another file renamed over it) while the
//   connection is open is not followed: SQLite names that a way to corrupt a database, for it
//   finds a database's journal by its name. The connection stays on the file it opened, and
//   SQLite refuses every write to it (-1, sqldbcode kFileReplaced, whatever path ran the
//   statement, in the words "数据库文件已被另一程序替换" rather than the driver's, a read-only
//   database, which the file is not), so nothing is written where it would be lost; the
//   program is to be started again on the file now in place.
// - Only the runtime begins, ends or marks a transaction: every statement text that would (a
//   BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT or RELEASE, however it is spelt or commented, alone
//   or in a list) is refused when it is prepared, whatever runs it (execute, select_into,
//   select_row, for_each_row, query, a cursor, a grid's retrieve or update, or the Qt SQL
//   connection the runtime opens it through): -1, sqldbcode kTransactionStatement, and nothing
//   of the text runs, so the pending work of every window stays as it was. Only execute's plain
//   texts "COMMIT" and "ROLLBACK" (see execute) act, as commit() and rollback().
// - A statement may still end the transaction underneath the runtime: INSERT OR ROLLBACK or
//   UPDATE OR ROLLBACK meeting a conflict (or a column declared ON CONFLICT ROLLBACK), a
//   trigger's RAISE(ROLLBACK), a full disk or an I/O error the database answers with a
//   rollback, a COMMIT it cannot finish. Every window's pending work is then gone, though each
//   window takes it for pending, so none of it may ever be told as committed:
//   - that statement fails: -1, sqldbcode kWorkRolledBack, and the sqlerrtext
//     "未提交的数据已被数据库撤销，均未保存" followed by the database's reason;
//   - every later commit() fails with that text and commits nothing, until rollback() ends
//     that work (statements run meanwhile begin a new transaction, which it ends too);
//   - what began the transaction itself held its own work only, when nothing else was told
//     done in it: a statement (a list of them, a cursor, a grid's update) that failed so, or a
//     unit (runApart, or markOwnWork, with nothing pending). It fails, and later commits are not
//     refused for it. A unit that begins its own transaction after such a loss holds none of
//     the lost work: it commits;
//   - disconnect() with nothing pending goes ahead (there is nothing to commit, and the lost
//     work no longer exists to hold up a copy of the file); the loss is still told to every
//     later commit() until a rollback().
// - Everything but execute runs one statement: a text holding a second one is refused (-1),
//   for only the first would run (see prepareOne).
#include "runtime/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

namespace accesssql {
struct Mapped;
}

// A named or positional input: ":id" in the text binds the parameter named "id" (names compare
// case-insensitively; "?" takes the inputs in order). NULL is bound from a null rt::Value; a
// null QString binds as the empty text, as a script's empty string variable does.
using Params = std::vector<std::pair<QString, Value>>;

// An output host variable of a SELECT INTO or FETCH. Null into a QString leaves a null
// QString; null into a number or date type sets the variable's empty value and marks
// `*isNull` when an indicator is given.
class HostVar {
public:
    HostVar(Value *v) : kind_(KValue), p_(v) {}
    HostVar(QString *v, bool *isNull = nullptr) : kind_(KString), p_(v), null_(isNull) {}
    HostVar(int *v, bool *isNull = nullptr) : kind_(KInt), p_(v), null_(isNull) {}
    HostVar(long *v, bool *isNull = nullptr) : kind_(KLong), p_(v), null_(isNull) {}
    HostVar(long long *v, bool *isNull = nullptr) : kind_(KLongLong), p_(v), null_(isNull) {}
    HostVar(double *v, bool *isNull = nullptr) : kind_(KDouble), p_(v), null_(isNull) {}
    HostVar(Decimal *v, bool *isNull = nullptr) : kind_(KDecimal), p_(v), null_(isNull) {}
    HostVar(QDate *v, bool *isNull = nullptr) : kind_(KDate), p_(v), null_(isNull) {}
    HostVar(QDateTime *v, bool *isNull = nullptr) : kind_(KDateTime), p_(v), null_(isNull) {}
    // One fetched column value converted for the variable, and the step that stores it: a value
    // the variable cannot hold throws here, before anything is stored, so that a row's
    // variables are set all together or keep their values.
    std::function<void()> converted(const Value &v) const;
private:
    enum Kind { KValue, KString, KInt, KLong, KLongLong, KDouble, KDecimal, KDate, KDateTime };
    Kind kind_;
    void *p_;
    bool *null_ = nullptr;
};

class Row;
Row rowFromStatement(sqlite3_stmt *stmt);   // runtime only

// One row read from the database: its columns' values by name (letter case aside), as
// columnValue gives them (money as Decimal, NULL as a null Value).
class Row {
public:
    // The value of column `name`; a name the statement does not return is a script fault and
    // throws a RuntimeError naming it.
    Value operator[](const QString &name) const;
    bool has(const QString &name) const;
    int columnCount() const { return int(columns_.size()); }
    QString columnName(int index) const { return columns_[size_t(index)].first; }
    Value value(int index) const { return columns_[size_t(index)].second; }

private:
    friend Row rowFromStatement(sqlite3_stmt *stmt);
    std::vector<std::pair<QString, Value>> columns_;
};

// A declared cursor (DECLARE / OPEN / FETCH / CLOSE).
class Cursor;

class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Connection properties as scripts set them.
    QString dbms;
    // The database file, named by `database` or, when that is empty, by the connect string
    // "ConnectString='driver=...;DBQ=<file>'" in `dbparm` (see databaseFile()).
    QString database;
    QString dbparm;
    bool autocommit = false;

    // Outcome of the last statement.
    long sqlcode = 0;
    long sqlnrows = 0;
    long sqldbcode = 0;
    QString sqlerrtext;
    // The database's own words for the last failure: sqlerrtext without what the connection
    // adds when that failure took every window's pending work with it (see above). For a
    // connection of the program's own beside sqlca, whose work is no operator's: what it lost
    // must not be told as the operator's work.
    QString databaseReason() const;

    // The file connect() opens, by the one name a look at the file before the connection (the
    // start's check) must take too. `database` names it as it stands, blanks at either end
    // included, when it is not empty. Otherwise the DBQ attribute of `dbparm` does: DBQ is the
    // connect string's last attribute, so its value runs from the first "DBQ=" to the string's
    // closing quote, the last quote of `dbparm` (to the end when no quote opened the string
    // before it), and holds any character a file name may: nothing is cut at a ';' or a quote,
    // and a '\' is a character of the name, never a separator. "" when neither names a file. A
    // name that does not begin with '/' is taken from the current folder at the connect.
    QString databaseFile() const;

    // CONNECT: opens databaseFile() as it is named, whatever characters it holds and whether it
    // begins with '/', "//" or neither. A missing file is an error (-1, "数据库文件不存在:
    // <file>"), never a new empty database, also when it goes just before the open; so is no
    // name at all (-1, "没有指定数据库文件"), and a path longer than SQLite opens (-1, in the
    // words of rt::databasePathTooLong, runtime/dbcheck.h).
    void connect();
    // DISCONNECT: commits pending work first; when that fails (-1, also when the work was
    // rolled back underneath: kWorkRolledBack) the connection and its pending work stay. With
    // nothing pending it closes the connection.
    void disconnect();
    bool isConnected() const;
    void commit();

    // How long a statement waits for another program's write to the file to finish before it
    // fails: kDefaultBusyWaitMs unless set. The setting holds for every connection, the open
    // ones included; 0 fails at once (the tests use it, so that a locked file fails without
    // waiting).
    static constexpr int kDefaultBusyWaitMs = 5000;
    static void setBusyWaitMs(int ms);
    static int busyWaitMs();
    // For the reconnect after a copy was written into the file (a restore, a compaction), when
    // another counter's restore of a large file may hold the lock for long and counters saving
    // back to back leave it free only for moments: until setLockWaitFor(0), every wait of this
    // connection for another program's lock, connect()'s included, lasts until `ms` from now
    // and looks again every millisecond (SQLite's own wait, which busyWaitMs() bounds, looks
    // ever less often, at last every 100 ms, and may miss every free moment).
    void setLockWaitFor(int ms);
    // The database code of a write to a file that has been put in the database's place since the
    // connection opened it (see above): SQLite's SQLITE_READONLY_DBMOVED.
    static constexpr long kFileReplaced = 1032;
    // The database code of a statement text refused for beginning, ending or marking a
    // transaction (see above): SQLite's SQLITE_AUTH.
    static constexpr long kTransactionStatement = 23;
    // The database code of a statement that ended the transaction underneath the runtime, and
    // of every commit() that finds that work gone (see above): SQLite's SQLITE_ABORT_ROLLBACK.
    static constexpr long kWorkRolledBack = 516;
    void rollback();

    // A unit of work that stands apart from whatever other windows have pending, for the
    // rebuild of a work table (a table the program fills only to show it, like the birthday
    // line or the statistics):
    // - With no work pending, it begins its own transaction (waiting for the write lock as any
    //   write does) and commits it when `work` returns true, so no window keeps the write lock while it waits
    //   for the operator afterwards.
    // - With work pending, it runs inside a savepoint of that transaction: its statements join
    //   the pending work, and nothing of it is committed or rolled back.
    // - When `work` returns false (or throws), exactly its own statements are taken back; the
    //   other work stays pending. sqlcode/sqlerrtext keep the failed statement's outcome.
    // - When a statement of it ended the transaction underneath (see above), the unit fails
    //   (kWorkRolledBack) whatever `work` returns, and what it wrote afterwards is taken back.
    //   One that joined pending work leaves every later commit() failing, until rollback().
    // - COMMIT and ROLLBACK inside `work` (commit(), rollback() or a statement text in any
    //   spelling) fail (-1) and change nothing: the unit does not own the surrounding
    //   transaction.
    // - What `work` hands to afterUnitApart (a box for the operator) runs once the unit has
    //   ended, before runApart returns.
    // Returns true when the work was kept (and, when the unit began the transaction, committed).
    bool runApart(const std::function<bool()> &work);

    // Runs `then` at once outside a unit of work apart (runApart, runApartInTemp). Inside one it
    // runs once the outermost unit has ended, its work committed or taken back and the write
    // lock it took let go, before that unit returns; several in the order handed over, also
    // when the unit throws. sqlcode/sqlerrtext after them are the unit's. For what waits for the
    // operator, as the database-error box does: while it stands inside the unit, every other
    // program's save on the file waits for the write lock the unit holds, and fails when its
    // busy wait runs out ("database is locked").
    void afterUnitApart(std::function<void()> then);

    // The same standing apart for a save whose statements run one by one between the two calls
    // (a window's save that must leave another window's pending work alone when it fails):
    // - markOwnWork() begins the transaction when none is open (taking the write lock, with the
    //   busy wait) and marks where the save's own statements begin; false with sqlcode -1 when
    //   the lock could not be had. One mark at a time.
    // - commit() then commits the whole transaction, the save with whatever was pending before
    //   it (as every COMMIT does), and drops the mark; a COMMIT that fails keeps both. It fails
    //   (kWorkRolledBack) once a statement after the mark ended the transaction underneath.
    // - takeBackOwnWork() takes back exactly the statements after the mark and drops it: the
    //   work pending before the mark stays pending, and a transaction the mark began ends.
    //   sqlcode/sqlerrtext keep the outcome that led there. After a statement
    //   ended the transaction underneath the save, what the save wrote since is taken back too.
    //   Without a mark it does nothing.
    bool markOwnWork();
    void takeBackOwnWork();

    // runApart for work that writes only the connection's temporary tables and triggers (a
    // watch that lives with the connection), so that it never waits for another program's save:
    // - With no work pending, it begins a transaction that takes no write lock on the database
    //   file (a deferred BEGIN): its statements write the temporary database alone and only read
    //   the file's schema, so another program holding the file's write lock keeps it from
    //   nothing. It commits when `work` returns true.
    //   Work that wrote the database file itself all the same fails (-1) and is taken back, as
    //   when `work` returns false or throws.
    // - With work pending (which holds the write lock already), it runs as runApart does, in a
    //   savepoint of that work.
    bool runApartInTemp(const std::function<bool()> &work);

    // EXECUTE IMMEDIATE and embedded INSERT / UPDATE / DELETE / DDL.
    // - The texts "COMMIT", "COMMIT TRANSACTION", "COMMIT WORK", "END" and "END TRANSACTION"
    //   act like commit(), and "ROLLBACK", "ROLLBACK TRANSACTION" and "ROLLBACK WORK" like
    //   rollback(), in any letter case, spacing and semicolons, when that is all the text holds;
    //   any other transaction statement is refused (kTransactionStatement).
    // - A list of statements succeeds or fails as one: when one fails (or is refused), what the
    //   ones before it wrote is taken back.
    // - A date text bound to (or compared with) a date column takes the one stored form
    //   ("2024-1-5 8:03" as "2024-01-05 08:03:00"); one that names no real day fails the
    //   statement. Any other text is stored as typed (accesssql::boundColumn). QDate and
    //   QDateTime bind as "yyyy-mm-dd hh:mm:ss", as the script's text of them into a column
    //   known to hold no date; rt::Decimal binds exactly (see accesssql.h for money).
    void execute(const QString &sql, const Params &params = {});
    // SELECT INTO: exactly one row expected; 100 for none, -1 for more than one. The host
    // variables change only when the statement succeeds with sqlcode 0.
    void select_into(const QString &sql, const Params &params, const std::vector<HostVar> &into);
    // Row reads as values, with the rules of SELECT INTO and FETCH:
    // - select_row: one row expected; 0 and `*row` filled, 100 when none came, -1 on an error
    //   or when more than one came (`*row` unchanged on 100 and -1). Returns sqlcode.
    // - for_each_row: the cursor loop; hands each row to `each` in turn. Afterwards sqlcode is
    //   0 when rows came, 100 when none came, -1 on an error (rows handed over before it
    //   stay handed over); sqlnrows holds the number of rows. Returns sqlcode.
    //     sqlca.for_each_row("SELECT name FROM oper WHERE flag ='0'", {},
    //                         [&](const rt::Row &r) { lb_oper.AddItem(r["name"].toString()); });
    long select_row(const QString &sql, const Params &params, Row *row);
    long for_each_row(const QString &sql, const Params &params, const std::function<void(const Row &)> &each);

    // Runtime and DataWindow engine only: runs a query and hands each row's statement to `row`;
    // returns false (and sets -1) on an error. On success sqlcode is 0 even when no row came,
    // and sqlnrows holds the number of rows.
    bool query(const QString &sql, const Params &params,
               const std::function<void(sqlite3_stmt *)> &row);

    std::unique_ptr<Cursor> declare(const QString &sql, const Params &params = {});

    // For the DataWindow engine and other runtime code: the raw connection (null when not
    // connected; a writer calls beginIfNeeded first); the mapped text of a statement; error
    // reporting in the same form.
    sqlite3 *handle();
    // Prepares the one statement of a mapped text (UTF-8). A text holding a second statement is
    // refused, for only the first would run; blanks, semicolons and comments may follow. Null,
    // with the outcome set, when it fails or is refused.
    sqlite3_stmt *prepareOne(const QByteArray &sql);
    // Begins the transaction (taking the write lock, with the busy wait) unless one is open;
    // false with sqlcode -1 when the lock could not be had.
    bool beginIfNeeded();
    // True when the open transaction's writes may have changed a table `stmt` reads (or the
    // schema): then only this connection reads what the statement would read here.
    bool pendingWritesTouch(sqlite3_stmt *stmt);
    static QString mapSql(const QString &accessSql);
    void setError(long dbcode, const QString &text);
    void setSuccess(long rows = 0);
    // Binds `params` to a prepared statement (named ":x" or positional "?"); date texts are
    // normalised. On failure returns false with the reason in `*error`.
    static bool bind(sqlite3_stmt *stmt, const Params &params, QString *error);
    // The database code of a statement that fails because a value cannot be bound (a date text
    // naming no real day): SQLite's SQLITE_MISMATCH.
    static constexpr long kBadValue = 20;
    // A fetched column as a Value: money columns become Decimal, other numbers Int/Double,
    // texts String, NULL a null Value. A money value beyond Decimal's range throws
    // RuntimeError; SELECT INTO and FETCH then fail with kBadValue.
    static Value columnValue(sqlite3_stmt *stmt, int column);

private:
    // The outcome of a statement, kept across the runtime's own steps that follow it (taking
    // work back, ending the transaction), so that it still tells why.
    struct Outcome {
        long code, rows, dbcode;
        QString text, reason;
    };
    Outcome outcome() const;
    void restore(const Outcome &o);
    void closeAtApplicationEnd();
    void endWork(const char *word);        // COMMIT or ROLLBACK of the open transaction
    // BEGIN IMMEDIATE (none is open), with the busy wait; false, with the outcome set, when the
    // lock could not be had.
    bool tryBegin();
    // The transaction for a prepared statement that writes, when none is open (see tryBegin).
    bool beginForStatement(sqlite3_stmt *stmt);
    // Begins a transaction of runApart's or markOwnWork's own (none is open).
    bool beginOwnWork();
    // runApart and runApartInTemp themselves, run through asUnit: one unit, then what
    // afterUnitApart held for the end of the outermost (runHeldForUnitsEnd).
    bool runApartNow(const std::function<bool()> &work);
    bool runApartInTempNow(const std::function<bool()> &work);
    bool asUnit(const std::function<bool()> &unit);
    void runHeldForUnitsEnd();
    void setDbError();                     // -1 with the connection's own code and text
    void setNoRow();                       // 100: no row found
    // Maps, begins the transaction when needed, prepares and binds one statement; on failure
    // sets the outcome and returns null.
    sqlite3_stmt *prepare(const QString &sql, const Params &params);
    // Runs the statements of a mapped text (execute).
    void executeMapped(const accesssql::Mapped &m, const Params &params);
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Cursor;
};

class Cursor {
public:
    ~Cursor();
    void open();
    // FETCH INTO: sqlcode 100 at the end, host variables unchanged.
    void fetch(const std::vector<HostVar> &into);
    void close();
private:
    friend class Transaction;
    Cursor(Transaction &t, QString sql, Params params);
    Transaction &t_;
    QString sql_;
    Params params_;
    sqlite3_stmt *stmt_ = nullptr;
};

// The application's one transaction object.
Transaction &sqlca();

} // namespace rt
