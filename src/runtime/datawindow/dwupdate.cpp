/*
 * Writes a DataWindow's pending changes back through its transaction's SQLite connection. Update
 * first builds every statement with its bound values: one DELETE per deleted row, then an INSERT
 * or UPDATE for each changed row, scanning the primary buffer before the filtered one. Only then
 * does it begin the transaction and run the statements in that order, stopping at the first
 * failure. ResetUpdate clears the state that Update reads: each row's status, the deleted list,
 * the originals kept for changed rows and the set of modified items. The originals supply the
 * WHERE values, so a row is found by the values it was retrieved with.
 */
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/datawindow_p.h"
#include "runtime/transaction.h"

#include <sqlite3.h>

namespace rt {

using namespace dw;

// Marks every row in both buffers NotModified and drops deleted rows, saved originals and
// modified-item marks. A following Update then finds nothing to write.
void DataWindow::ResetUpdate()
{
    for (auto *buf : {&d->primary, &d->filtered})
        for (auto r : *buf) d->status[r] = std::uint8_t(ItemStatus::NotModified);
    d->deleted.clear();
    d->originals.clear();
    d->modifiedItems.clear();
}

// Returns 1 on success, or when nothing is pending (reported as zero rows), and -1 on any failure.
int DataWindow::Update(bool accept, bool resetFlags)
{
    // The edit in progress is accepted first so that it is part of the update; if it is refused,
    // nothing is written.
    if (accept && AcceptText() != 1) return -1;
    if (!trans_) return -1;
    const Item *t = d->syn.find(QStringLiteral("table"));
    const QString table = t ? t->get(QStringLiteral("update")) : QString();
    // Without a table entry the update table is empty and updatewhere falls back to 0, which puts
    // only key columns in the WHERE clause.
    const int where = t ? t->get(QStringLiteral("updatewhere"), QStringLiteral("0")).toInt() : 0;

    struct Stmt { QString sql; Params binds; };
    std::vector<Stmt> work;
    // The SQL name of 1-based column c is its dbname with any "table." prefix cut off, or its name
    // when it has no dbname, in double quotes. For example, dbname "lsz.user_id" gives "user_id"
    // in quotes.
    auto dbcol = [&](int c) {
        QString n = d->cols[size_t(c - 1)].dbname;
        if (n.isEmpty()) n = d->cols[size_t(c - 1)].name;
        const int dot = n.lastIndexOf(u'.');
        return u'"' + (dot >= 0 ? n.mid(dot + 1) : n) + u'"';
    };
    // Turns a column's stored raw number into a Value. Strings are pool indexes; numbers are
    // Decimal units, and an integral column holding a whole number, such as raw 5*kOne, becomes
    // the integer 5; dates are Julian days; datetimes and times are milliseconds.
    auto rawValue = [&](int c, std::int64_t raw, bool null) -> Value {
        if (null) return Value();
        const ColumnStore &cs = d->store[size_t(c - 1)];
        switch (cs.kind) {
        case Kind::Str: { auto s = cs.pool.get(std::uint32_t(raw)); return Value(QString::fromUtf8(s.data(), qsizetype(s.size()))); }
        case Kind::Num: return cs.integral && raw % Decimal::kOne == 0 ? Value(static_cast<long long>(raw / Decimal::kOne)) : Value(Decimal::fromUnits(raw));
        case Kind::Date: return Value(toQDate(raw));
        case Kind::DateTime: return Value(toQDateTime(raw));
        case Kind::Time: return Value(QTime::fromMSecsSinceStartOfDay(int(raw)));
        }
        return {};
    };
    // The value as retrieved: taken from the saved originals when the row has them, otherwise from
    // the store, where the row has not changed.
    auto origValue = [&](std::uint32_t r, int c) {
        auto it = d->originals.find(r);
        if (it != d->originals.end()) return rawValue(c, it->second[size_t(c - 1)].v, it->second[size_t(c - 1)].null);
        const ColumnStore &cs = d->store[size_t(c - 1)];
        return rawValue(c, cs.raw(r), cs.isNull(r));
    };
    auto curValue = [&](std::uint32_t r, int c) {
        const ColumnStore &cs = d->store[size_t(c - 1)];
        return rawValue(c, cs.raw(r), cs.isNull(r));
    };
    // Appends its binds after those already in s. An UPDATE's SET values therefore bind first and
    // its WHERE values after, matching the order of the placeholders. Modified items are keyed by
    // row shifted 16 bits up, OR'd with the column number.
    auto whereClause = [&](std::uint32_t r, Stmt &s) {
        QStringList parts;
        for (int c = 1; c <= columnCount(); ++c) {
            const ColumnInfo &ci = d->cols[size_t(c - 1)];
            const bool modified = d->modifiedItems.count((std::uint64_t(r) << 16) | std::uint64_t(c)) > 0;
            if (ci.key || (where == 1 && ci.updatable) || (where == 2 && ci.updatable && modified)) {
                // IS compares nulls as equal, so a key holding null still finds its row.
                parts << dbcol(c) + QStringLiteral(" IS ?");
                s.binds.emplace_back(QString(), origValue(r, c));
            }
        }
        return parts.join(QStringLiteral(" AND "));
    };

    // Only deleted rows and rows that are DataModified or NewModified count as work.
    bool anyWork = !d->deleted.empty();
    for (auto *buf : {&d->primary, &d->filtered})
        for (auto r : *buf) {
            const auto st = ItemStatus(d->status[r]);
            if (st == ItemStatus::DataModified || st == ItemStatus::NewModified) anyWork = true;
        }
    // With nothing to write, Update succeeds even when no update table is named.
    if (!anyWork) { trans_->setSuccess(0); return 1; }
    if (table.isEmpty()) {
        trans_->setError(-1, QStringLiteral("DataWindow has no update table"));
        return -1;
    }
    for (auto r : d->deleted) {
        Stmt s;
        const QString w = whereClause(r, s);
        s.sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + w;
        work.push_back(std::move(s));
    }
    for (auto *buf : {&d->primary, &d->filtered}) {
        for (auto r : *buf) {
            const auto st = ItemStatus(d->status[r]);
            if (st == ItemStatus::NewModified) {
                Stmt s;
                QStringList names, marks;
                for (int c = 1; c <= columnCount(); ++c) {
                    const ColumnInfo &ci = d->cols[size_t(c - 1)];
                    // An INSERT writes the current values of the key and updatable columns only.
                    if (!ci.updatable && !ci.key) continue;
                    names << dbcol(c);
                    marks << QStringLiteral("?");
                    s.binds.emplace_back(QString(), curValue(r, c));
                }
                s.sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(u',')
                        + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
                work.push_back(std::move(s));
            } else if (st == ItemStatus::DataModified) {
                Stmt s;
                QStringList sets;
                for (int c = 1; c <= columnCount(); ++c) {
                    const ColumnInfo &ci = d->cols[size_t(c - 1)];
                    // An UPDATE sets only updatable columns marked modified. A row whose changes
                    // touch none of them gets no statement.
                    if (!ci.updatable) continue;
                    if (!d->modifiedItems.count((std::uint64_t(r) << 16) | std::uint64_t(c))) continue;
                    sets << dbcol(c) + QStringLiteral(" = ?");
                    s.binds.emplace_back(QString(), curValue(r, c));
                }
                if (sets.isEmpty()) continue;
                const QString w = whereClause(r, s);
                s.sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                        + QStringLiteral(" WHERE ") + w;
                work.push_back(std::move(s));
            }
        }
    }
    // The transaction first, taking the write lock before anything is written.
    if (!trans_->beginIfNeeded()) {
        reportDbError(trans_->sqldbcode, trans_->sqlerrtext, QStringLiteral("BEGIN IMMEDIATE"));
        return -1;
    }
    sqlite3 *db = trans_->handle();
    // The connection's handle is needed to read error codes and change counts after each step.
    if (!db) { trans_->setError(-1, trans_->sqlerrtext); return -1; }
    long total = 0;
    for (const Stmt &s : work) {
        // Statements are prepared and run one at a time. Each failure is reported with the
        // statement text that failed.
        sqlite3_stmt *st = trans_->prepareOne(s.sql.toUtf8());
        if (!st) {
            reportDbError(trans_->sqldbcode, trans_->sqlerrtext, s.sql);
            return -1;
        }
        QString bindError;
        // A value the binder cannot bind is reported with Transaction::kBadValue.
        if (!Transaction::bind(st, s.binds, &bindError)) {
            sqlite3_finalize(st);
            trans_->setError(Transaction::kBadValue, bindError);
            reportDbError(Transaction::kBadValue, bindError, s.sql);
            return -1;
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            // The code and text are read from the connection before the statement is finalized.
            const long code = sqlite3_extended_errcode(db);
            const QString text = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            // The connection words some failures its own way (a file another program replaced,
            // work the database rolled back): the grid tells what the connection tells.
            trans_->setError(code, text);
            reportDbError(trans_->sqldbcode, trans_->sqlerrtext, s.sql);
            return -1;
        }
        // An UPDATE or DELETE that finds no row means another user changed it meanwhile.
        const int changes = sqlite3_changes(db);
        sqlite3_finalize(st);
        // A successful INSERT always adds a row, so only UPDATE and DELETE are checked. They are
        // recognised by the prefix of the statement text.
        if (changes == 0 && !s.sql.startsWith(QLatin1String("INSERT"))) {
            const QString text = QStringLiteral("Row changed between retrieve and update.");
            trans_->setError(-1, text);
            reportDbError(-1, text, s.sql);
            return -1;
        }
        // The total of rows changed across all statements becomes the transaction's success count.
        total += changes;
    }
    // Flags are reset only after every statement succeeded. After a failure the rows keep their
    // statuses and originals for another try.
    if (resetFlags) ResetUpdate();
    trans_->setSuccess(total);
    return 1;
}

} // namespace rt
