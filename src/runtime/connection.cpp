// The connection of the transaction object: opening and closing it.
#include "runtime/transaction_impl.h"

#include "runtime/accesssql.h"
#include "runtime/dbcheck.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace rt {

namespace {

constexpr long kMissingFile = SQLITE_CANTOPEN;

int busyWait = Transaction::kDefaultBusyWaitMs;

// The file the connection opens: the rule is Transaction::databaseFile()'s (transaction.h).
QString connectedPath(const QString &database, const QString &dbparm)
{
    if (!database.isEmpty()) return database;
    const qsizetype at = dbparm.indexOf(QLatin1String("DBQ="), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    const qsizetype start = at + 4;
    qsizetype end = dbparm.size();
    const bool quoted = dbparm.lastIndexOf(u'\'', start - 1) >= 0;
    if (quoted) {
        const qsizetype closing = dbparm.lastIndexOf(u'\'');
        if (closing >= start) end = closing;
    }
    return dbparm.mid(start, end - start);
}

// The name the driver opens `path` by: SQLite's URI of the file, which opens it for reading and
// writing (or reading alone, where it cannot be written) and never creates it. Every byte of the
// name but letters, digits and "-._~" is escaped, '/' too: SQLite takes every escape of the
// path back, so a name from the current folder and one from the root open alike, and a name
// beginning with "//" is not read as "file://" and a host, which SQLite refuses.
QString openingName(const QString &path)
{
    return QStringLiteral("file:") + QString::fromLatin1(QFile::encodeName(path).toPercentEncoding())
           + QStringLiteral("?mode=rw");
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

void Transaction::Impl::closeConnection()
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
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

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

QString Transaction::databaseFile() const { return connectedPath(database, dbparm); }

void Transaction::setBusyWaitMs(int ms)
{
    busyWait = ms < 0 ? 0 : ms;
    for (Transaction *t : openTransactions()) t->d->applyLockWait();
}

void Transaction::Impl::applyLockWait()
{
    if (!h) return;
    if (lockWait) sqlite3_busy_handler(h, &LockWait::again, &*lockWait);
    else sqlite3_busy_timeout(h, busyWait);
}

void Transaction::setLockWaitFor(int ms)
{
    // No one is told that the wait begins: the program waits as a save waits, without a word.
    if (ms > 0) d->lockWait.emplace(deadlineIn(ms));
    else d->lockWait.reset();
    d->applyLockWait();
}

int Transaction::busyWaitMs() { return busyWait; }

void Transaction::connect()
{
    if (d->h) { setSuccess(); return; }
    const QString path = databaseFile();
    if (path.isEmpty()) {
        setError(kMissingFile, QStringLiteral("没有指定数据库文件"));
        return;
    }
    // A missing file must stay an error the operator sees, however late it goes missing: the
    // file is opened by a name that only opens (mode=rw), never makes it. A database made in
    // its place would be empty, and SQLite deletes a journal it finds beside an empty one.
    const auto missing = [&] { return !QFileInfo(path).isFile(); };
    if (missing()) {
        setError(kMissingFile, QStringLiteral("数据库文件不存在: ") + path);
        return;
    }
    if (const QString tooLong = databasePathTooLong(path); !tooLong.isEmpty()) {
        setError(kMissingFile, tooLong);
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->connectionName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(openingName(path));
        if (!db.open()) {
            const QSqlError e = db.lastError();
            bool ok = false;
            const long code = e.nativeErrorCode().toLong(&ok);
            if (missing()) setError(kMissingFile, QStringLiteral("数据库文件不存在: ") + path);
            else setError(ok ? code : kMissingFile, e.text().isEmpty() ? QStringLiteral("cannot open ") + path : e.text());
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
    d->applyLockWait();
    // A file that is not a database opens fine and fails at its first read.
    sqlite3_stmt *probe = nullptr;
    int rc = sqlite3_prepare_v2(d->h, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(d->h);
    sqlite3_finalize(probe);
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
    // failure is in sqlcode, and a later CONNECT finds the connection standing. With nothing
    // pending there is nothing to commit: work the database rolled back earlier no longer
    // exists and keeps no copy of the file from being made (its loss is still told to every
    // later commit() until a rollback() ends it).
    if (!sqlite3_get_autocommit(d->h)) {
        commit();
        if (sqlcode < 0) return;
    }
    d->closeConnection();
    setSuccess();
}

sqlite3 *Transaction::handle() { return d->h; }

} // namespace rt
