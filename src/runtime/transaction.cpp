#include "runtime/transaction.h"
#include "runtime/accesssql.h"
#include "runtime/datetext.h"
#include "runtime/profile.h"
#include "runtime/runtimeerror.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <optional>
#include <set>

namespace rt {

namespace {

// Error codes of failures this layer detects itself, in SQLite's numbering.
constexpr long kNotConnected = SQLITE_MISUSE;
constexpr long kMissingFile = SQLITE_CANTOPEN;
static_assert(Transaction::kBadValue == SQLITE_MISMATCH);
constexpr long kTooManyRows = SQLITE_ERROR;

int busyWait = Transaction::kDefaultBusyWaitMs;
static_assert(Transaction::kFileReplaced == SQLITE_READONLY_DBMOVED);
Transaction::ReplacedFileHandler replacedFileHandler;

QString notConnectedText() { return QStringLiteral("Transaction not connected"); }
QString replacedText() { return QStringLiteral("数据库文件已被另一程序替换"); }
QString workLostText() { return QStringLiteral("未提交的数据已被数据库撤销，均未保存"); }
static_assert(Transaction::kWorkRolledBack == SQLITE_ABORT_ROLLBACK);
static_assert(Transaction::kTransactionStatement == SQLITE_AUTH);

// The connection's own text of its last error; a statement the connection refused for
// beginning, ending or marking a transaction says so (nothing but that refusal denies one).
QString errorTextOf(sqlite3 *h)
{
    if (sqlite3_errcode(h) == SQLITE_AUTH)
        return QStringLiteral("transaction statement refused: only commit() and rollback() end the work");
    return QString::fromUtf8(sqlite3_errmsg(h));
}

QString connectedPath(const QString &database, const QString &dbparm)
{
    QString path = database.trimmed();
    if (path.isEmpty()) {
        const qsizetype at = dbparm.indexOf(QLatin1String("DBQ="), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            const qsizetype start = at + 4;
            qsizetype end = start;
            while (end < dbparm.size() && dbparm[end] != u';' && dbparm[end] != u'\'') ++end;
            path = dbparm.mid(start, end - start).trimmed();
        }
    }
    // The scripts build the path with backslashes.
    return nativePath(path);
}

bool bindText(sqlite3_stmt *stmt, int i, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool bindValue(sqlite3_stmt *stmt, int i, const Value &v, QString *error)
{
    int rc = SQLITE_OK;
    switch (v.type()) {
    case Value::Type::Null: rc = sqlite3_bind_null(stmt, i); break;
    case Value::Type::Bool: rc = sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0); break;
    case Value::Type::Int: rc = sqlite3_bind_int64(stmt, i, v.toInt()); break;
    case Value::Type::Double: rc = sqlite3_bind_double(stmt, i, v.toDouble()); break;
    case Value::Type::Decimal: {
        // A whole amount binds as an integer; any other as the nearest double of its decimal
        // text, which is exactly how the money columns store it.
        const Decimal d = v.toDecimal();
        if (d.units() % Decimal::kOne == 0) rc = sqlite3_bind_int64(stmt, i, d.units() / Decimal::kOne);
        else rc = sqlite3_bind_double(stmt, i, double(d.units()) / double(Decimal::kOne));
        break;
    }
    case Value::Type::String: {
        const QString text = v.toString();
        QString norm;
        // A date-shaped text is a date only where it goes into (or is compared with) a date
        // column; anywhere else (a typed password, a comparison with an expression) it stays
        // exactly as typed.
        const accesssql::DateText shape = accesssql::normaliseDateText(text, &norm);
        if (shape != accesssql::DateText::NotADate && accesssql::boundColumn(stmt, i) == accesssql::BoundColumn::Date) {
            if (shape == accesssql::DateText::Invalid) { *error = QStringLiteral("invalid date: ") + text.trimmed(); return false; }
            return bindText(stmt, i, norm) || (*error = QStringLiteral("bind failed"), false);
        }
        if (!bindText(stmt, i, text)) rc = SQLITE_NOMEM;
        break;
    }
    case Value::Type::Date:
    case Value::Type::DateTime: {
        // A moment is stored and compared in the one datetime form; only a column known to
        // hold no date gets it as the script's text of it.
        const bool asText = accesssql::boundColumn(stmt, i) == accesssql::BoundColumn::Other;
        const QString text = asText ? v.toString() : storedDateTime(v.toDateTime());
        if (!bindText(stmt, i, text)) rc = SQLITE_NOMEM;
        break;
    }
    case Value::Type::Time:
        if (!bindText(stmt, i, v.toString())) rc = SQLITE_NOMEM;
        break;
    }
    if (rc != SQLITE_OK) { *error = QString::fromUtf8(sqlite3_errstr(rc)); return false; }
    return true;
}

int connectionCounter()
{
    static QAtomicInt n;
    return n.fetchAndAddRelaxed(1);
}

// Open connections, closed (and so rolled back, never committed) when the application object
// goes away: the SQLite driver is a plugin that must not be used after that.
std::set<Transaction *> &openTransactions()
{
    // Never destroyed: static transaction objects still use it at the end of the run.
    static auto *open = new std::set<Transaction *>;
    return *open;
}
bool closeAtAppEndRegistered = false;

} // namespace

// ---------------------------------------------------------------------------------------

std::function<void()> HostVar::converted(const Value &v) const
{
    const bool isNull = v.isNull();
    bool *const nullFlag = null_;
    const auto store = [nullFlag, isNull](auto *target, auto value) {
        return std::function<void()>([=] {
            if (nullFlag) *nullFlag = isNull;
            *target = value;
        });
    };
    switch (kind_) {
    case KValue: return store(static_cast<Value *>(p_), v);
    case KString: return store(static_cast<QString *>(p_), isNull ? QString() : v.toString());
    case KInt: {
        const qint64 i = v.toInt();
        if (i < INT_MIN || i > INT_MAX) throw RuntimeError(RuntimeError::Overflow, QStringLiteral("Number out of the integer range"));
        return store(static_cast<int *>(p_), int(i));
    }
    case KLong: return store(static_cast<long *>(p_), long(v.toInt()));
    case KLongLong: return store(static_cast<long long *>(p_), v.toInt());
    case KDouble: return store(static_cast<double *>(p_), v.toDouble());
    case KDecimal: return store(static_cast<Decimal *>(p_), v.toDecimal());
    case KDate: return store(static_cast<QDate *>(p_), v.toDate());
    case KDateTime: return store(static_cast<QDateTime *>(p_), v.toDateTime());
    }
    return [] {};
}

// Stores a fetched row into its host variables: all of them, or, when one value does not fit
// its variable, none (the RuntimeError goes on to the caller).
static void storeRow(const std::vector<HostVar> &into, const std::vector<Value> &row)
{
    std::vector<std::function<void()>> stores;
    for (size_t i = 0; i < into.size() && i < row.size(); ++i) stores.push_back(into[i].converted(row[i]));
    for (const auto &s : stores) s();
}

// ---------------------------------------------------------------------------------------

struct Transaction::Impl {
    Transaction *owner = nullptr;
    QString connectionName;
    sqlite3 *h = nullptr;
    std::set<Cursor *> cursors;
    // Tables the open transaction's statements write (lower case), and whether one of them
    // changes the schema: a second connection would not read these as this one does. Noted when
    // a statement is prepared, forgotten when the transaction ends.
    std::set<QByteArray> written;
    bool schemaWritten = false;
    std::set<QByteArray> *reading = nullptr;   // collects the tables a statement reads
    int apartDepth = 0;                        // units of work standing apart, innermost last
    bool ownMark = false;                      // a save's own statements begin at rt_own
    bool ownBegan = false;                     // ... and that save began the transaction
    bool replaced = false;                     // a write found the file replaced (kFileReplaced)
    bool ownControl = false;                   // the runtime itself runs a statement (exec)
    bool rollingBack = false;                  // ... and that statement is its own ROLLBACK
    bool unitBegan = false;                    // runApart or markOwnWork began the open transaction
    // The transaction ended underneath the runtime (kWorkRolledBack): counted, so that a unit of
    // work knows whether it happened inside it; the failure of the statement that ended it not
    // told yet; and work other windows had pending gone with it (every commit() fails until
    // rollback() ends that work).
    unsigned losses = 0;
    bool lossUntold = false;
    bool othersLost = false;
    unsigned lossesAtOwnMark = 0;              // `losses` when the save's own statements were marked

    static int authorize(void *self, int action, const char *a, const char *, const char *, const char *)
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
            if (a) impl->written.insert(QByteArray(a).toLower());
            break;
        case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_TABLE: case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_ALTER_TABLE: case SQLITE_CREATE_VIEW: case SQLITE_DROP_VIEW: case SQLITE_CREATE_TRIGGER:
        case SQLITE_DROP_TRIGGER: case SQLITE_CREATE_INDEX: case SQLITE_DROP_INDEX:
            impl->schemaWritten = true;
            break;
        default:
            break;
        }
        return SQLITE_OK;
    }
    // The runtime has ended the transaction (its COMMIT, its ROLLBACK).
    static void transactionEnded(void *self)
    {
        auto *impl = static_cast<Impl *>(self);
        impl->written.clear();
        impl->schemaWritten = false;
        impl->ownMark = false;
        impl->ownBegan = false;
        impl->unitBegan = false;
    }
    // SQLite's rollback hook: every end of the transaction but a COMMIT, and none when the
    // connection closes. Anything but the runtime's own ROLLBACK ended it underneath the
    // runtime: an OR ROLLBACK conflict, a trigger's RAISE(ROLLBACK), a full disk or an I/O
    // error the database answered with a rollback, a COMMIT it could not finish. Every window's
    // pending work is gone, though each still takes it for pending; the statement that failed
    // says so, and a mark of a save's own work stays for that save to take back.
    static void rolledBack(void *self)
    {
        auto *impl = static_cast<Impl *>(self);
        impl->written.clear();
        impl->schemaWritten = false;
        if (impl->rollingBack) return;
        ++impl->losses;
        impl->lossUntold = true;
        // A transaction that a unit began held that unit's work only: its failure tells it all.
        if (!impl->unitBegan) impl->othersLost = true;
    }
    // Whether commit() would tell work the database rolled back as committed.
    bool commitWouldHideLoss() const
    {
        if (ownMark && losses != lossesAtOwnMark) return true;
        // A save that began the transaction after the loss holds none of the lost work.
        return othersLost && !(ownMark && ownBegan);
    }

    // Whether another program has put another file at the path this connection opened (the
    // connection still reads the file it opened).
    bool fileReplaced() const
    {
        int moved = 0;
        return h && sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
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
    void closeConnection()
    {
        openTransactions().erase(owner);
        for (Cursor *c : cursors) {
            sqlite3_finalize(c->stmt_);
            c->stmt_ = nullptr;
        }
        cursors.clear();
        // Closing rolls pending work back: no statement ended it underneath the runtime.
        sqlite3_rollback_hook(h, nullptr, nullptr);
        h = nullptr;
        replaced = false;
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
};

Transaction::Transaction() : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->connectionName = QStringLiteral("rt_transaction_%1").arg(connectionCounter());
    // Qt's connection list and driver loader are created here, before a static transaction
    // object (sqlca) is complete, so they are destroyed after it at the end of the run and its
    // destructor can still close the connection.
    QSqlDatabase::contains(d->connectionName);
    QSqlDatabase::drivers();
}

Transaction::~Transaction()
{
    // Pending work is not committed: closing the connection rolls it back.
    if (d->h) d->closeConnection();
}

void Transaction::closeAtApplicationEnd()
{
    if (d->h) d->closeConnection();
}

bool Transaction::isConnected() const { return d->h != nullptr; }

void Transaction::setError(long dbcode, const QString &text)
{
    if (dbcode == kFileReplaced && d->h) d->replaced = true;
    sqlcode = -1;
    sqlnrows = 0;
    sqldbcode = dbcode;
    sqlerrtext = text;
    if (std::exchange(d->lossUntold, false)) {
        // The failure that ended the transaction: what went, then the database's reason.
        sqldbcode = kWorkRolledBack;
        sqlerrtext =
            text.isEmpty() || text == workLostText() ? workLostText() : workLostText() + QStringLiteral(": ") + text;
    } else if (dbcode == kWorkRolledBack && !text.startsWith(workLostText())) {
        sqlerrtext = workLostText();
    } else if (dbcode == kFileReplaced) {
        // The driver calls it a read-only database, which it is not: the operator reads why.
        sqlerrtext = replacedText();
    }
}

Transaction::Outcome Transaction::outcome() const { return {sqlcode, sqlnrows, sqldbcode, sqlerrtext}; }

void Transaction::restore(const Outcome &o)
{
    sqlcode = o.code;
    sqlnrows = o.rows;
    sqldbcode = o.dbcode;
    sqlerrtext = o.text;
}

void Transaction::setSuccess(long rows)
{
    // A statement whose failure ended the transaction is never told as done.
    if (d->lossUntold) {
        setError(kWorkRolledBack, workLostText());
        return;
    }
    sqlcode = 0;
    sqlnrows = rows;
    sqldbcode = 0;
    sqlerrtext.clear();
}

void Transaction::setBusyWaitMs(int ms)
{
    busyWait = ms < 0 ? 0 : ms;
    for (Transaction *t : openTransactions()) sqlite3_busy_timeout(t->d->h, busyWait);
}

int Transaction::busyWaitMs() { return busyWait; }

Transaction::ReplacedFileHandler Transaction::setReplacedFileHandler(ReplacedFileHandler handler)
{
    return std::exchange(replacedFileHandler, std::move(handler));
}

void Transaction::reopenIfReplaced()
{
    if (!d->h || !d->replaced || !sqlite3_get_autocommit(d->h)) return;
    const Outcome kept = outcome();
    // Nothing is pending: the work of the transaction that found the file replaced is gone
    // with the connection that held it.
    reopen();
    restore(kept);
}

void Transaction::reopen()
{
    d->closeConnection();
    if (replacedFileHandler) replacedFileHandler(*this);
    else connect();
}

bool Transaction::followReplacedFile()
{
    // A statement still reading (a cursor, the rows of a loop) goes on with the file it began on.
    if (!sqlite3_get_autocommit(d->h) || sqlite3_txn_state(d->h, nullptr) != SQLITE_TXN_NONE || !d->cursors.empty()
        || !d->fileReplaced())
        return true;
    reopen();
    if (d->h) return true;
    if (sqlcode == 0) setError(kNotConnected, notConnectedText());
    return false;
}

sqlite3 *Transaction::handleForRead()
{
    if (d->h) followReplacedFile();
    return d->h;
}

void Transaction::connect()
{
    if (d->h) { setSuccess(); return; }
    const QString path = connectedPath(database, dbparm);
    if (path.isEmpty()) {
        setError(kMissingFile, QStringLiteral("没有指定数据库文件"));
        return;
    }
    // The driver would create an empty database in place of a missing file; a missing file
    // must stay an error the operator sees.
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        setError(kMissingFile, QStringLiteral("数据库文件不存在: ") + path);
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QSqlError e = db.lastError();
            bool ok = false;
            const long code = e.nativeErrorCode().toLong(&ok);
            setError(ok ? code : kMissingFile, e.text().isEmpty() ? QStringLiteral("cannot open ") + path : e.text());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(d->connectionName);
            return;
        }
        const QVariant v = db.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) d->h = *static_cast<sqlite3 *const *>(v.constData());
    }
    if (!d->h) {
        d->closeConnection();
        setError(SQLITE_INTERNAL, QStringLiteral("no SQLite handle"));
        return;
    }
    sqlite3_busy_timeout(d->h, busyWait);
    // A file that is not a database opens fine and fails at its first read.
    sqlite3_stmt *probe = nullptr;
    int rc = sqlite3_prepare_v2(d->h, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(d->h);
    sqlite3_finalize(probe);
    if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(d->h, busyWait);
    if (rc == SQLITE_OK) rc = accesssql::registerFunctions(d->h);
    if (rc == SQLITE_OK) {
        // Money rounding and the one datetime form hold for whatever wrote the file before. A
        // file that cannot be written now (read-only, another program's write) still opens.
        accesssql::bringToStoredForms(d->h);
        sqlite3_set_authorizer(d->h, &Impl::authorize, d.get());
        sqlite3_rollback_hook(d->h, &Impl::rolledBack, d.get());
    }
    if (rc == SQLITE_OK) {
        openTransactions().insert(this);
        if (QCoreApplication::instance() && !closeAtAppEndRegistered) {
            closeAtAppEndRegistered = true;
            qAddPostRoutine([] {
                closeAtAppEndRegistered = false;
                const std::set<Transaction *> open = openTransactions();
                for (Transaction *t : open) t->closeAtApplicationEnd();
            });
        }
    }
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(d->h));
        const long code = sqlite3_extended_errcode(d->h);
        d->closeConnection();
        setError(code, text);
        return;
    }
    setSuccess();
}

void Transaction::disconnect()
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return; }
    // The database file is copied right after a disconnect: pending work belongs in it. When
    // it cannot be committed the connection stays, so the work is not lost with it; the
    // failure is in sqlcode, and a later CONNECT finds the connection standing.
    commit();
    if (sqlcode < 0) return;
    d->closeConnection();
    setSuccess();
}

bool Transaction::beginIfNeeded()
{
    if (!d->h || autocommit || !sqlite3_get_autocommit(d->h)) return true;
    return beginTransaction();
}

bool Transaction::beginTransaction()
{
    // Work begun on a file that is no longer the database would be lost with it.
    if (d->fileReplaced()) {
        setError(kFileReplaced, replacedText());
        return false;
    }
    // The write lock is taken before anything is read: a transaction that had read first could
    // not wait for another program's write and would fail at once.
    if (d->exec("BEGIN IMMEDIATE") != SQLITE_OK) {
        setDbError();
        return false;
    }
    // The wait may have outlasted another program's restore, which holds the lock until its
    // swap: the lock then came on the file that was replaced, where nothing written would stay
    // and a statement would read rows the database no longer holds.
    if (d->fileReplaced()) {
        d->rollBack();
        setError(kFileReplaced, replacedText());
        return false;
    }
    return true;
}

bool Transaction::beginOwnWork()
{
    // Work begun on a file another program has replaced would be lost with it. Refused once;
    // the connection then opens the file now in its place, so the next unit works on that one.
    if (!beginTransaction()) {
        reopenIfReplaced();
        return false;
    }
    d->unitBegan = true;
    return true;
}

bool Transaction::runApart(const std::function<bool()> &work)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return false; }
    const bool own = sqlite3_get_autocommit(d->h) != 0;
    if (own && !beginOwnWork()) return false;
    const QByteArray name = "rt_apart_" + QByteArray::number(d->apartDepth);
    if (d->exec(("SAVEPOINT " + name).constData()) != SQLITE_OK) {
        setDbError();
        if (own) {
            d->rollBack();
            Impl::transactionEnded(d.get());
        }
        return false;
    }
    const unsigned losses = d->losses;
    // Takes back exactly the unit's own statements, keeping the outcome that tells why. After
    // the transaction ended underneath it, whatever is pending began inside the unit afterwards.
    const auto undo = [&] {
        const Outcome why = outcome();
        d->exec(("ROLLBACK TO " + name).constData());
        d->exec(("RELEASE " + name).constData());
        if (own || d->losses != losses) d->rollBack();
        if (own) Impl::transactionEnded(d.get());
        restore(why);
        if (own) reopenIfReplaced();
    };
    ++d->apartDepth;
    bool kept = false;
    try {
        kept = work();
    } catch (...) {
        --d->apartDepth;
        undo();
        throw;
    }
    --d->apartDepth;
    if (d->losses != losses) {
        // Its savepoint went with the transaction: nothing of the unit can be kept.
        if (sqldbcode != kWorkRolledBack) setError(kWorkRolledBack, workLostText());
        kept = false;
    }
    if (!kept) {
        undo();
        return false;
    }
    if (d->exec(("RELEASE " + name).constData()) != SQLITE_OK) {
        setDbError();
        undo();
        return false;
    }
    if (own) {
        if (d->exec("COMMIT") != SQLITE_OK) {
            setDbError();
            const Outcome why = outcome();
            d->rollBack();
            Impl::transactionEnded(d.get());
            restore(why);
            reopenIfReplaced();
            return false;
        }
        Impl::transactionEnded(d.get());
    }
    setSuccess();
    if (own) reopenIfReplaced();
    return true;
}

bool Transaction::markOwnWork()
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return false; }
    if (d->ownMark) {
        setError(SQLITE_MISUSE, QStringLiteral("a save's own work is marked already"));
        return false;
    }
    const bool own = sqlite3_get_autocommit(d->h) != 0;
    if (own && !beginOwnWork()) return false;
    if (d->exec("SAVEPOINT rt_own") != SQLITE_OK) {
        setDbError();
        if (own) {
            d->rollBack();
            Impl::transactionEnded(d.get());
        }
        return false;
    }
    d->ownMark = true;
    d->ownBegan = own;
    d->lossesAtOwnMark = d->losses;
    setSuccess();
    return true;
}

void Transaction::takeBackOwnWork()
{
    if (!d->h || !d->ownMark) return;
    const Outcome why = outcome();
    d->exec("ROLLBACK TO rt_own");
    d->exec("RELEASE rt_own");
    const bool began = d->ownBegan;
    // After the transaction ended underneath the save, whatever is pending began afterwards
    // inside it: its own statements too.
    if (began || d->losses != d->lossesAtOwnMark) d->rollBack();
    if (began) Impl::transactionEnded(d.get());
    d->ownMark = false;
    d->ownBegan = false;
    restore(why);
    // The transaction the mark began has ended: a statement of it that found the file replaced
    // has the connection opened again on the file now in its place.
    if (began) reopenIfReplaced();
}

bool Transaction::runApartInTemp(const std::function<bool()> &work)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return false; }
    const auto tempOnly = [&] {
        if (!work()) return false;
        if (sqlite3_txn_state(d->h, "main") != SQLITE_TXN_WRITE) return true;
        setError(SQLITE_MISUSE, QStringLiteral("work apart in the temporary tables wrote the database file"));
        return false;
    };
    if (!sqlite3_get_autocommit(d->h)) return runApart(work);
    // Work on a file another program has replaced would be lost with the connection.
    if (!followReplacedFile()) return false;
    if (d->exec("BEGIN DEFERRED") != SQLITE_OK) {
        setDbError();
        return false;
    }
    // The transaction is the unit's own: it holds no other window's work.
    d->unitBegan = true;
    // Ends the deferred transaction, keeping the outcome of the unit. Its ROLLBACK is the
    // runtime's own, no end underneath it.
    const auto end = [&](bool commit) {
        const Outcome unit = outcome();
        if ((commit ? d->exec("COMMIT") : d->rollBack()) != SQLITE_OK) {
            setDbError();
            d->rollBack();
            Impl::transactionEnded(d.get());
            return false;
        }
        Impl::transactionEnded(d.get());
        restore(unit);
        return true;
    };
    bool kept = false;
    try {
        kept = runApart(tempOnly);
    } catch (...) {
        end(false);
        throw;
    }
    if (!kept) {
        end(false);
        return false;
    }
    return end(true);
}

sqlite3 *Transaction::handle() { return d->h; }

bool Transaction::pendingWritesTouch(sqlite3_stmt *stmt)
{
    if (!d->h || sqlite3_txn_state(d->h, nullptr) != SQLITE_TXN_WRITE) return false;
    if (d->schemaWritten) return true;
    std::set<QByteArray> read;
    d->reading = &read;
    sqlite3_stmt *again = nullptr;
    const int rc = sqlite3_prepare_v2(d->h, sqlite3_sql(stmt), -1, &again, nullptr);
    sqlite3_finalize(again);
    d->reading = nullptr;
    if (rc != SQLITE_OK) return true;
    for (const QByteArray &table : read)
        if (d->written.count(table)) return true;
    return false;
}

QString Transaction::mapSql(const QString &accessSql) { return accesssql::map(accessSql).sql; }

void Transaction::endWork(const char *word)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return; }
    if (d->apartDepth > 0) {
        setError(SQLITE_MISUSE, QStringLiteral("%1 inside work that stands apart from the pending work").arg(QLatin1String(word)));
        return;
    }
    const bool committing = qstrcmp(word, "COMMIT") == 0;
    // Work the database rolled back underneath the runtime is never told as committed: every
    // COMMIT of it fails until a ROLLBACK ends it. What was written since stays pending.
    if (committing && d->commitWouldHideLoss()) {
        setError(kWorkRolledBack, workLostText());
        return;
    }
    if (!sqlite3_get_autocommit(d->h) && (committing ? d->exec(word) : d->rollBack()) != SQLITE_OK) {
        setDbError();
        reopenIfReplaced();
        return;
    }
    // A COMMIT that failed (another reader) leaves the transaction and what it wrote.
    Impl::transactionEnded(d.get());
    if (!committing) d->othersLost = d->lossUntold = false;
    setSuccess();
    reopenIfReplaced();
}

void Transaction::commit() { endWork("COMMIT"); }

void Transaction::rollback() { endWork("ROLLBACK"); }

void Transaction::setDbError()
{
    setError(sqlite3_extended_errcode(d->h), errorTextOf(d->h));
}

void Transaction::setNoRow()
{
    if (d->lossUntold) {
        setError(kWorkRolledBack, workLostText());
        return;
    }
    sqlcode = 100;
    sqlnrows = 0;
    sqldbcode = 0;
    sqlerrtext.clear();
}

sqlite3_stmt *Transaction::prepare(const QString &sql, const Params &params)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return nullptr; }
    if (!followReplacedFile()) return nullptr;
    const accesssql::Mapped m = accesssql::map(sql);
    if (!m.error.isEmpty()) { setError(kBadValue, m.error); return nullptr; }
    sqlite3_stmt *stmt = prepareOne(accesssql::canonicalDateLiterals(d->h, m.sql).toUtf8());
    if (!stmt) return nullptr;
    // A read outside a transaction holds no lock once it is done: an idle window then keeps no
    // other program from writing. Only a write opens the transaction that COMMIT ends.
    if (!sqlite3_stmt_readonly(stmt) && !beginIfNeeded()) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    QString bindError;
    if (!bind(stmt, params, &bindError)) {
        sqlite3_finalize(stmt);
        setError(kBadValue, bindError);
        return nullptr;
    }
    return stmt;
}

sqlite3_stmt *Transaction::prepareOne(const QByteArray &sql)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return nullptr; }
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(d->h, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        setDbError();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Only the first statement of the text would run: a second one (a COMMIT after a SELECT) is
    // refused, never left out unseen. Blanks, semicolons and comments may follow.
    const char *const end = sql.constData() + sql.size();
    while (tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const char *after = nullptr;
        const int rc = sqlite3_prepare_v2(d->h, tail, int(end - tail), &next, &after);
        sqlite3_finalize(next);
        if (rc == SQLITE_OK && !next) {
            if (!after || after <= tail) break;   // a zero character ends the text
            tail = after;
            continue;
        }
        if (rc != SQLITE_OK && sqlite3_errcode(d->h) == SQLITE_AUTH) setDbError();
        else setError(SQLITE_ERROR, QStringLiteral("more than one statement in the text: only the first would run"));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool Transaction::bind(sqlite3_stmt *stmt, const Params &params, QString *error)
{
    const int n = sqlite3_bind_parameter_count(stmt);
    size_t positional = 0;
    for (int i = 1; i <= n; ++i) {
        const char *name = sqlite3_bind_parameter_name(stmt, i);
        const Value *value = nullptr;
        if (name && (name[0] == ':' || name[0] == '@' || name[0] == '$')) {
            const QString key = QString::fromUtf8(name + 1);
            for (const auto &p : params)
                if (p.first.compare(key, Qt::CaseInsensitive) == 0) { value = &p.second; break; }
            if (!value) {
                *error = QStringLiteral("no value for host variable :") + key;
                return false;
            }
        } else {
            if (positional >= params.size()) {
                *error = QStringLiteral("too few host variables");
                return false;
            }
            value = &params[positional++].second;
        }
        if (!bindValue(stmt, i, *value, error)) return false;
    }
    return true;
}

Value Transaction::columnValue(sqlite3_stmt *stmt, int column)
{
    const char *decl = sqlite3_column_decltype(stmt, column);
    const bool money = decl && accesssql::isMoneyType(QString::fromLatin1(decl));
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: {
        const long long i = sqlite3_column_int64(stmt, column);
        return money ? Value(Decimal(i)) : Value(i);
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_column_double(stmt, column);
        return money ? Value(Decimal::fromDouble(x)) : Value(x);
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const QString s = QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        if (money) {
            if (const auto dec = Decimal::parse(s)) return Value(*dec);
        }
        return Value(s);
    }
    }
}

void Transaction::execute(const QString &sql, const Params &params)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return; }
    const QString word = sql.trimmed().remove(u';').simplified().toUpper();
    // END is SQLite's other spelling of COMMIT: it too ends the work through commit().
    if (word == u"COMMIT" || word == u"COMMIT TRANSACTION" || word == u"COMMIT WORK" || word == u"END"
        || word == u"END TRANSACTION") { commit(); return; }
    if (word == u"ROLLBACK" || word == u"ROLLBACK TRANSACTION" || word == u"ROLLBACK WORK") { rollback(); return; }

    const accesssql::Mapped m = accesssql::map(sql);
    if (!m.error.isEmpty()) { setError(kBadValue, m.error); return; }
    if (m.noop) { setSuccess(); return; }

    // The statements of one text succeed or fail as one, like the single statement the script
    // sent: a statement that the mapping split (one ADD per column) with its money triggers, and
    // a list, where a later statement may fail, or be refused, after an earlier one wrote. The
    // guard, a savepoint, is set before the first write that anything follows.
    bool guarded = false;
    const auto guard = [&] {
        if (guarded) return true;
        if (!beginIfNeeded()) return false;
        d->exec("SAVEPOINT rt_statement");
        guarded = true;
        return true;
    };
    if (!m.declaredTables.isEmpty() && !guard()) return;
    auto fail = [&](long code, const QString &text) {
        if (guarded) {
            d->exec("ROLLBACK TO rt_statement");
            d->exec("RELEASE rt_statement");
        }
        setError(code, text);
    };
    auto failDb = [&] { fail(sqlite3_extended_errcode(d->h), errorTextOf(d->h)); };

    // Rows the statements themselves changed: the money triggers' rounding is no row of its
    // own. sqlite3_changes64 keeps the count of the last INSERT/UPDATE/DELETE, so it is taken
    // only for a statement that changed something.
    long rows = 0;
    const QByteArray utf8 = accesssql::canonicalDateLiterals(d->h, m.sql).toUtf8();
    const char *tail = utf8.constData();
    const char *end = tail + utf8.size();
    // Whether a statement may follow `from`: anything left but blanks and semicolons (a zero
    // character ends the text).
    const auto moreFollows = [end](const char *from) {
        for (; from < end && *from; ++from)
            if (*from != ';' && !std::isspace(static_cast<unsigned char>(*from))) return true;
        return false;
    };
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(d->h, tail, int(end - tail), &stmt, &next) != SQLITE_OK) { failDb(); return; }
        // A zero character ends the text for SQLite: nothing after it is read (nor looped on).
        if (!stmt && next == tail) break;
        tail = next;
        if (!stmt) continue;   // only blanks or a ";" were left
        if (!sqlite3_stmt_readonly(stmt) && !(moreFollows(tail) ? guard() : beginIfNeeded())) {
            const long code = sqldbcode;
            const QString text = sqlerrtext;
            sqlite3_finalize(stmt);
            fail(code, text);
            return;
        }
        QString bindError;
        if (!bind(stmt, params, &bindError)) {
            sqlite3_finalize(stmt);
            fail(kBadValue, bindError);
            return;
        }
        const sqlite3_int64 before = sqlite3_total_changes64(d->h);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) { failDb(); return; }
        if (sqlite3_total_changes64(d->h) != before) rows += long(sqlite3_changes64(d->h));
    }

    for (const QString &table : m.declaredTables) {
        QStringList money;
        sqlite3_stmt *info = nullptr;
        const QByteArray pragma = (QStringLiteral("PRAGMA table_info(\"") + table + QStringLiteral("\")")).toUtf8();
        if (sqlite3_prepare_v2(d->h, pragma.constData(), -1, &info, nullptr) == SQLITE_OK) {
            while (sqlite3_step(info) == SQLITE_ROW) {
                const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(info, 2));
                if (type && accesssql::isMoneyType(QString::fromUtf8(type)))
                    money << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
            }
        }
        sqlite3_finalize(info);
        // A trigger is built from the script's own table and column names: the connection checks
        // it as it checks the script's statements.
        for (const QString &column : money) {
            for (const QString &trigger : accesssql::moneyTriggerSql(table, column)) {
                if (sqlite3_exec(d->h, trigger.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                    failDb();
                    return;
                }
            }
        }
    }
    if (guarded) d->exec("RELEASE rt_statement");
    setSuccess(rows);
}

void Transaction::select_into(const QString &sql, const Params &params, const std::vector<HostVar> &into)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt) return;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        sqlite3_finalize(stmt);
        setNoRow();
        return;
    }
    if (rc != SQLITE_ROW) {
        setDbError();
        sqlite3_finalize(stmt);
        return;
    }
    std::vector<Value> row;
    const int n = sqlite3_column_count(stmt);
    try {
        for (int i = 0; i < n; ++i) row.push_back(columnValue(stmt, i));
    } catch (const RuntimeError &e) {
        // A stored amount beyond the exact range fails the statement, never reads as another.
        sqlite3_finalize(stmt);
        setError(kBadValue, e.text());
        return;
    }
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        sqlite3_finalize(stmt);
        // The host variables keep their values: which row would be meant is unknown.
        setError(kTooManyRows, QStringLiteral("Select returned more than one row"));
        return;
    }
    if (rc != SQLITE_DONE) {
        setDbError();
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_finalize(stmt);
    try {
        storeRow(into, row);
    } catch (const RuntimeError &e) {
        setError(kBadValue, e.text());   // a number too large for a Decimal host variable
        return;
    }
    setSuccess(1);
}

bool Transaction::query(const QString &sql, const Params &params, const std::function<void(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt) return false;
    // A script's runtime error inside `row` leaves no statement open behind it.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(stmt, sqlite3_finalize);
    long rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        if (row) row(stmt);
    }
    if (rc != SQLITE_DONE) {
        setDbError();
        return false;
    }
    setSuccess(rows);
    return true;
}

Value Row::operator[](const QString &name) const
{
    for (const auto &[n, v] : columns_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    throw RuntimeError(RuntimeError::BadArgument, QStringLiteral("the row has no column %1").arg(name));
}

bool Row::has(const QString &name) const
{
    for (const auto &c : columns_)
        if (c.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

long Transaction::select_row(const QString &sql, const Params &params, Row *row)
{
    Row first;
    long n = 0;
    std::optional<QString> bad;   // a stored amount beyond the exact range fails the statement
    const bool ok = query(sql, params, [&](sqlite3_stmt *stmt) {
        if (++n == 1) {
            try { first = rowFromStatement(stmt); } catch (const RuntimeError &e) { bad = e.text(); }
        }
    });
    if (!ok) return sqlcode;
    if (bad) setError(kBadValue, *bad);
    else if (n == 0) setNoRow();
    else if (n > 1) setError(kTooManyRows, QStringLiteral("Select returned more than one row"));
    else {
        if (row) *row = std::move(first);
        setSuccess(1);
    }
    return sqlcode;
}

long Transaction::for_each_row(const QString &sql, const Params &params, const std::function<void(const Row &)> &each)
{
    long n = 0;
    // A stored amount beyond the exact range fails the loop at its row; a runtime error of
    // `each` itself stays the script's.
    struct BadRow { QString text; };
    bool ok = false;
    try {
        ok = query(sql, params, [&](sqlite3_stmt *stmt) {
            ++n;
            Row r;
            try { r = rowFromStatement(stmt); } catch (const RuntimeError &e) { throw BadRow{e.text()}; }
            if (each) each(r);
        });
    } catch (const BadRow &b) {
        setError(kBadValue, b.text);
        return sqlcode;
    }
    if (!ok) return sqlcode;
    // The loop's own outcome, whatever statements `each` ran.
    if (n == 0) setNoRow();
    else setSuccess(n);
    return sqlcode;
}

Row rowFromStatement(sqlite3_stmt *stmt)
{
    Row r;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char *name = sqlite3_column_name(stmt, i);
        r.columns_.emplace_back(QString::fromUtf8(name ? name : ""), Transaction::columnValue(stmt, i));
    }
    return r;
}

std::unique_ptr<Cursor> Transaction::declare(const QString &sql, const Params &params)
{
    return std::unique_ptr<Cursor>(new Cursor(*this, sql, params));
}

// ---------------------------------------------------------------------------------------

Cursor::Cursor(Transaction &t, QString sql, Params params) : t_(t), sql_(std::move(sql)), params_(std::move(params)) {}

Cursor::~Cursor()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        t_.d->cursors.erase(this);
    }
}

void Cursor::open()
{
    if (stmt_) close();
    stmt_ = t_.prepare(sql_, params_);
    if (!stmt_) return;
    t_.d->cursors.insert(this);
    t_.setSuccess();
}

void Cursor::fetch(const std::vector<HostVar> &into)
{
    if (!stmt_) { t_.setError(SQLITE_MISUSE, QStringLiteral("Cursor is not open")); return; }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
        t_.setNoRow();
        return;
    }
    if (rc != SQLITE_ROW) {
        t_.setDbError();
        return;
    }
    const int n = sqlite3_column_count(stmt_);
    std::vector<Value> row;
    try {
        for (size_t i = 0; i < into.size() && int(i) < n; ++i) row.push_back(Transaction::columnValue(stmt_, int(i)));
        storeRow(into, row);
    } catch (const RuntimeError &e) {
        t_.setError(Transaction::kBadValue, e.text());
        return;
    }
    t_.setSuccess(1);
}

void Cursor::close()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        t_.d->cursors.erase(this);
    }
    t_.setSuccess();
}

Transaction &sqlca()
{
    static Transaction t;
    return t;
}

} // namespace rt
