// The transaction of the one connection: beginning it (with the file's write lock), ending it
// (COMMIT, ROLLBACK), and the outcome every statement leaves in sqlcode and its companions.
#include "runtime/transaction_impl.h"

#include <utility>

namespace rt {

QString errorTextOf(sqlite3 *h)
{
    if (sqlite3_errcode(h) == SQLITE_AUTH)
        return QStringLiteral("transaction statement refused: only commit() and rollback() end the work");
    return QString::fromUtf8(sqlite3_errmsg(h));
}

int Transaction::Impl::authorize(void *self, int action, const char *a, const char *, const char *, const char *)
{
    auto *impl = static_cast<Impl *>(self);
    switch (action) {
    case SQLITE_TRANSACTION: case SQLITE_SAVEPOINT:
        // A COMMIT or ROLLBACK ends the pending work of every window, and a BEGIN, SAVEPOINT
        // or RELEASE would move where it ends: only the runtime's own steps issue them.
        // Any other text is refused when it is prepared, however it is spelt, commented or
        // listed, so nothing of it runs.
        return impl->ownControl ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:
        if (impl->reading && a) impl->reading->insert(QByteArray(a).toLower());
        break;
    case SQLITE_INSERT: case SQLITE_UPDATE: case SQLITE_DELETE:
        if (a) impl->work.written.insert(QByteArray(a).toLower());
        break;
    case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_TABLE: case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_ALTER_TABLE: case SQLITE_CREATE_VIEW: case SQLITE_DROP_VIEW: case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER: case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX:
        impl->work.schemaWritten = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

void Transaction::Impl::rolledBack(void *self)
{
    auto *impl = static_cast<Impl *>(self);
    if (impl->rollingBack) impl->work.forgetWrites();
    else impl->work.lostUnderneath();
}

void Transaction::setError(long dbcode, const QString &text)
{
    sqlcode = -1;
    sqlnrows = 0;
    sqldbcode = dbcode;
    sqlerrtext = text;
    d->reason = text;
    if (std::exchange(d->work.lossUntold, false)) {
        // The failure that ended the transaction: what went, then the database's reason.
        sqldbcode = kWorkRolledBack;
        sqlerrtext =
            text.isEmpty() || text == workLostText() ? workLostText() : workLostText() + QStringLiteral(": ") + text;
    } else if (dbcode == kWorkRolledBack && !text.startsWith(workLostText())) {
        sqlerrtext = workLostText();
    } else if (dbcode == kFileReplaced) {
        // SQLite calls it a read-only database, which it is not: the operator reads why.
        sqlerrtext = replacedText();
    }
}

Transaction::Outcome Transaction::outcome() const { return {sqlcode, sqlnrows, sqldbcode, sqlerrtext, d->reason}; }

QString Transaction::databaseReason() const { return d->reason; }

void Transaction::restore(const Outcome &o)
{
    sqlcode = o.code;
    sqlnrows = o.rows;
    sqldbcode = o.dbcode;
    sqlerrtext = o.text;
    d->reason = o.reason;
}

void Transaction::setSuccess(long rows)
{
    // A statement whose failure ended the transaction is never told as done.
    if (d->work.lossUntold) {
        setError(kWorkRolledBack, workLostText());
        return;
    }
    d->told();
    sqlcode = 0;
    sqlnrows = rows;
    sqldbcode = 0;
    sqlerrtext.clear();
}

bool Transaction::beginIfNeeded()
{
    if (!d->h || autocommit || !sqlite3_get_autocommit(d->h)) return true;
    if (!tryBegin()) return false;
    d->began(OpenWork::Opener::Statement);
    return true;
}

bool Transaction::beginForStatement(sqlite3_stmt *stmt)
{
    // A read outside a transaction holds no lock once it is done: an idle window then keeps no
    // other program from writing. Only a write opens the transaction that COMMIT ends.
    return sqlite3_stmt_readonly(stmt) || beginIfNeeded();
}

bool Transaction::tryBegin()
{
    // The write lock is taken before anything is read: a transaction that had read first could
    // not wait for another program's write and would fail at once.
    if (d->exec("BEGIN IMMEDIATE") == SQLITE_OK) return true;
    setDbError();
    return false;
}

bool Transaction::pendingWritesTouch(sqlite3_stmt *stmt)
{
    if (!d->h || sqlite3_txn_state(d->h, nullptr) != SQLITE_TXN_WRITE) return false;
    if (d->work.schemaWritten) return true;
    std::set<QByteArray> read;
    d->reading = &read;
    sqlite3_stmt *again = nullptr;
    const int rc = sqlite3_prepare_v2(d->h, sqlite3_sql(stmt), -1, &again, nullptr);
    sqlite3_finalize(again);
    d->reading = nullptr;
    if (rc != SQLITE_OK) return true;
    for (const QByteArray &table : read)
        if (d->work.written.count(table)) return true;
    return false;
}

void Transaction::endWork(const char *word)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return; }
    if (d->work.apartDepth > 0) {
        setError(SQLITE_MISUSE, QStringLiteral("%1 inside work that stands apart from the pending work").arg(QLatin1String(word)));
        return;
    }
    const bool committing = qstrcmp(word, "COMMIT") == 0;
    // Work the database rolled back underneath the runtime is never told as committed: every
    // COMMIT of it fails until a ROLLBACK ends it. What was written since stays pending.
    if (committing && d->work.commitWouldHideLoss()) {
        setError(kWorkRolledBack, workLostText());
        return;
    }
    if (!sqlite3_get_autocommit(d->h) && (committing ? d->exec(word) : d->rollBack()) != SQLITE_OK) {
        setDbError();
        return;
    }
    // A COMMIT that failed (another reader) leaves the transaction and what it wrote.
    d->work.ended();
    if (!committing) d->work.othersLost = d->work.lossUntold = false;
    setSuccess();
}

void Transaction::commit() { endWork("COMMIT"); }

void Transaction::rollback() { endWork("ROLLBACK"); }

void Transaction::setDbError()
{
    setError(sqlite3_extended_errcode(d->h), errorTextOf(d->h));
}

void Transaction::setNoRow()
{
    if (d->work.lossUntold) {
        setError(kWorkRolledBack, workLostText());
        return;
    }
    d->told();
    sqlcode = 100;
    sqlnrows = 0;
    sqldbcode = 0;
    sqlerrtext.clear();
}

Transaction &sqlca()
{
    static Transaction t;
    return t;
}

} // namespace rt
