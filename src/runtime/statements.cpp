// Statements on the connection: EXECUTE, SELECT INTO, row reads, queries and cursors.
#include "runtime/transaction_impl.h"

#include "runtime/accesssql.h"
#include "runtime/runtimeerror.h"

#include <cctype>
#include <optional>

namespace rt {

sqlite3_stmt *Transaction::prepare(const QString &sql, const Params &params)
{
    if (!d->h) { setError(kNotConnected, notConnectedText()); return nullptr; }
    const accesssql::Mapped m = accesssql::map(sql);
    if (!m.error.isEmpty()) { setError(kBadValue, m.error); return nullptr; }
    sqlite3_stmt *stmt = prepareOne(accesssql::canonicalDateLiterals(d->h, m.sql).toUtf8());
    if (!stmt) return nullptr;
    if (!beginForStatement(stmt)) {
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

QString Transaction::mapSql(const QString &accessSql) { return accesssql::map(accessSql).sql; }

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

    executeMapped(m, params);
}

void Transaction::executeMapped(const accesssql::Mapped &m, const Params &params)
{
    // The statements of one text succeed or fail as one, like the single statement the script
    // sent: a statement that the mapping split (one ADD per column) with its money triggers, and
    // a list, where a later statement may fail, or be refused, after an earlier one wrote. The
    // guard, a savepoint, is set before the first write that anything follows.
    bool guarded = false;
    const auto setGuard = [&] {
        d->exec("SAVEPOINT rt_statement");
        guarded = true;
    };
    if (!m.declaredTables.isEmpty()) {
        if (!beginIfNeeded()) return;
        setGuard();
    }
    auto fail = [&](long code, const QString &text) {
        if (guarded) {
            d->exec("ROLLBACK TO rt_statement");
            d->exec("RELEASE rt_statement");
        }
        setError(code, text);
    };
    auto failDb = [&] { return fail(sqlite3_extended_errcode(d->h), errorTextOf(d->h)); };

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
        if (sqlite3_prepare_v2(d->h, tail, int(end - tail), &stmt, &next) != SQLITE_OK) return failDb();
        // A zero character ends the text for SQLite: nothing after it is read (nor looped on).
        if (!stmt && next == tail) break;
        tail = next;
        if (!stmt) continue;   // only blanks or a ";" were left
        if (!beginForStatement(stmt)) {
            const long code = sqldbcode;
            const QString text = sqlerrtext;
            sqlite3_finalize(stmt);
            return fail(code, text);
        }
        if (!guarded && !sqlite3_stmt_readonly(stmt) && moreFollows(tail)) setGuard();
        QString bindError;
        if (!bind(stmt, params, &bindError)) {
            sqlite3_finalize(stmt);
            return fail(kBadValue, bindError);
        }
        const sqlite3_int64 before = sqlite3_total_changes64(d->h);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return failDb();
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
                if (sqlite3_exec(d->h, trigger.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                    return failDb();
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

} // namespace rt
