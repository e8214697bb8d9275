#pragma once
// What the files of the transaction object share (runtime only): the connection's state behind
// rt::Transaction, its hooks into SQLite, and the texts and codes of the failures it words
// itself. transaction.h is the contract; the object is built in
// - connection.cpp: opening and closing the connection;
// - transaction.cpp: beginning and ending the transaction, and the outcome of a statement;
// - units_of_work.cpp: work standing apart from the pending work (runApart, runApartInTemp) and
//   a save's mark of its own work (markOwnWork, takeBackOwnWork);
// - statements.cpp: statements, row reads and cursors;
// - host_values.cpp: values bound into statements and read out of them.
#include "runtime/lockwait.h"
#include "runtime/open_work.h"
#include "runtime/transaction.h"

#include <QString>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace rt {

// Error codes of failures the connection detects itself, in SQLite's numbering.
constexpr long kNotConnected = SQLITE_MISUSE;
constexpr long kTooManyRows = SQLITE_ERROR;
static_assert(Transaction::kBadValue == SQLITE_MISMATCH);
static_assert(Transaction::kFileReplaced == SQLITE_READONLY_DBMOVED);
static_assert(Transaction::kWorkRolledBack == SQLITE_ABORT_ROLLBACK);
static_assert(Transaction::kTransactionStatement == SQLITE_AUTH);

inline QString notConnectedText() { return QStringLiteral("Transaction not connected"); }
inline QString replacedText() { return QStringLiteral("数据库文件已被另一程序替换"); }
inline QString workLostText() { return QStringLiteral("未提交的数据已被数据库撤销，均未保存"); }

// The connection's own text of its last error; a statement the connection refused for
// beginning, ending or marking a transaction says so (nothing but that refusal denies one).
QString errorTextOf(sqlite3 *h);

// Stores a fetched row into its host variables: all of them, or, when one value does not fit
// its variable, none (the RuntimeError goes on to the caller).
void storeRow(const std::vector<HostVar> &into, const std::vector<Value> &row);

struct Transaction::Impl {
    Transaction *owner = nullptr;
    QString connectionName;
    sqlite3 *h = nullptr;
    std::set<Cursor *> cursors;
    OpenWork work;                             // the open transaction (runtime/open_work.h)
    std::set<QByteArray> *reading = nullptr;   // collects the tables a statement reads
    bool ownControl = false;                   // the runtime itself runs a statement (exec)
    bool rollingBack = false;                  // ... and that statement is its own ROLLBACK
    int unitsRunning = 0;                      // runApart and runApartInTemp, innermost last
    std::vector<std::function<void()>> heldForUnitsEnd;   // afterUnitApart's, in order
    std::optional<Wait> lockWait;              // the wait of setLockWaitFor, while it is set
    QString reason;                            // databaseReason() of the last failure

    // SQLite's authorizer: refuses transaction statements the runtime did not issue, and notes
    // what a statement reads and writes.
    static int authorize(void *self, int action, const char *a, const char *, const char *, const char *);
    // SQLite's rollback hook: every end of the transaction but a COMMIT, and none when the
    // connection closes. Anything but the runtime's own ROLLBACK ended it underneath the
    // runtime: an OR ROLLBACK conflict, a trigger's RAISE(ROLLBACK), a full disk or an I/O
    // error the database answered with a rollback, a COMMIT it could not finish. Every window's
    // pending work is gone, though each still takes it for pending; the statement that failed
    // says so, and a mark of a save's own work stays for that save to take back.
    static void rolledBack(void *self);

    // The transaction has begun, for `who`.
    void began(OpenWork::Opener who) { work.began(who, sqlite3_total_changes64(h)); }
    // A statement's outcome is told: see OpenWork::told.
    void told()
    {
        if (h && !sqlite3_get_autocommit(h)) work.told(sqlite3_total_changes64(h));
    }
    // Runs `sql`, a statement text of the runtime's own, and finalizes it.
    int exec(const char *sql)
    {
        ownControl = true;
        const int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
        ownControl = false;
        return rc;
    }
    // The runtime's own ROLLBACK of the whole transaction.
    int rollBack()
    {
        rollingBack = true;
        const int rc = exec("ROLLBACK");
        rollingBack = false;
        return rc;
    }
    void closeConnection();
    // Puts the connection's wait for another program's lock in force: lockWait while it is set,
    // else SQLite's own wait of busyWaitMs().
    void applyLockWait();
};

} // namespace rt
