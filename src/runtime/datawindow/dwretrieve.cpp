#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/datawindow_p.h"
#include "runtime/accesssql.h"
#include "runtime/runtimeerror.h"
#include "runtime/transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <sqlite3.h>
#include <thread>

namespace rt {

using namespace dw;

// ---------------------------------------------------------------------------------------------
// Database

void DataWindow::SetTransObject(Transaction &t) { trans_ = &t; }

namespace {

void readColumn(ColumnStore &c, sqlite3_stmt *st, int i, bool dateText)
{
    const int t = sqlite3_column_type(st, i);
    if (t == SQLITE_NULL) { c.pushNull(); return; }
    switch (c.kind) {
    case Kind::Str: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        std::string_view s(p ? p : "", size_t(n));
        char buf[32];
        // A date-time of the database held as text takes the form "yyyy-mm-dd hh:mm:ss".
        if (dateText) {
            const bool canonical = n == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':';
            std::int64_t jd, ms;
            bool ht;
            if (!canonical && parseDateText(s, jd, ms, ht)) {
                int y, m, dd;
                fromJulianDay(jd, y, m, dd);
                const int secs = int(ms / 1000);
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, dd, secs / 3600, secs / 60 % 60, secs % 60);
                s = std::string_view(buf, 19);
            }
        }
        c.ids.push_back(c.pool.intern(s));
        c.nulls.push_back(false);
        return;
    }
    case Kind::Num: {
        std::int64_t u = 0;
        // A stored number beyond the exact range throws (readRows fails the retrieve).
        if (t == SQLITE_INTEGER) u = Decimal(static_cast<long long>(sqlite3_column_int64(st, i))).units();
        else if (t == SQLITE_FLOAT) u = Decimal::fromDouble(sqlite3_column_double(st, i)).units();
        else {
            const auto dv = Decimal::parse(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            if (!dv) { c.pushNull(); return; }
            u = dv->units();
        }
        c.nums.push_back(u);
        c.nulls.push_back(false);
        return;
    }
    case Kind::Date: case Kind::DateTime: case Kind::Time: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        std::string_view s(p ? p : "", size_t(sqlite3_column_bytes(st, i)));
        std::int64_t jd, ms;
        bool ht;
        if (c.kind == Kind::Time) {
            const QTime q = QTime::fromString(QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed(), QStringLiteral("H:m:s"));
            if (!q.isValid()) { c.pushNull(); return; }
            c.nums.push_back(q.msecsSinceStartOfDay());
        } else {
            if (!parseDateText(s, jd, ms, ht)) { c.pushNull(); return; }
            c.nums.push_back(c.kind == Kind::Date ? jd : jd * kMsPerDay + ms);
        }
        c.nulls.push_back(false);
        return;
    }
    }
}

// Which of the first `n` result columns the database declares as dates or times: their texts
// are read in the one form "yyyy-mm-dd hh:mm:ss".
std::vector<std::uint8_t> dateColumns(sqlite3_stmt *st, int n)
{
    std::vector<std::uint8_t> out(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const char *decl = sqlite3_column_decltype(st, i);
        const QByteArray t = QByteArray(decl ? decl : "").toLower();
        out[size_t(i)] = t.contains("date") || t.contains("time");
    }
    return out;
}

// readRows' answer for a stored number beyond the exact range of a grid's numbers.
constexpr int kValueOutOfRange = -1;

// Reads every row `st` gives into `cols`, one store per column of the definition (columns the
// SELECT does not have stay NULL), counting them in `rows`; returns the last step's code, or
// kValueOutOfRange.
int readRows(sqlite3_stmt *st, std::vector<ColumnStore> &cols, std::uint32_t &rows)
{
    const int ncols = int(cols.size());
    const int qcols = std::min(sqlite3_column_count(st), ncols);
    const std::vector<std::uint8_t> dateText = dateColumns(st, qcols);
    int rc;
    try {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < qcols; ++i) readColumn(cols[size_t(i)], st, i, dateText[size_t(i)]);
            for (int i = qcols; i < ncols; ++i) cols[size_t(i)].pushNull();
            ++rows;
        }
    } catch (const RuntimeError &) {
        return kValueOutOfRange;
    }
    return rc;
}

// The retrieve arguments as the transaction binds them: each by the name the definition gives
// it (":as_id" in the SELECT). An argument the definition does not name goes to the SELECT's
// parameter in its place, by that parameter's name, or in order for a "?".
Params retrieveParams(sqlite3_stmt *st, const std::vector<QString> &names, const std::vector<Value> &args)
{
    Params p;
    p.reserve(args.size() + 2);
    for (size_t i = 0; i < args.size(); ++i) {
        QString name;
        if (i < names.size()) {
            name = names[i];
        } else if (const char *own = sqlite3_bind_parameter_name(st, int(i) + 1); own && own[0] == ':') {
            name = QString::fromUtf8(own + 1);
        }
        p.emplace_back(name, args[i]);
    }
    return p;
}

} // namespace


// ---------------------------------------------------------------------------------------------
// Reading a large journal in parallel
//
// A plain SELECT over one driving table (joins and conditions allowed; no grouping, DISTINCT,
// aggregates, sub-selects or LIMIT) is read in rowid ranges of its first table, each range on a
// read-only connection of its own, and the parts are joined in rowid order. It may end in an
// ascending ORDER BY of one term (the journal in its numbers' order) only when one pass would
// read the driving table whole in rowid order and so need no sort: the parts joined are then in
// that order too. It is used only when the connection has no pending changes to the tables
// read, so every row it reads is what the connection itself would read; otherwise, and on any
// failure, the rows are read in one pass.

namespace {

std::int64_t parallelMinRows = 200000;

struct Partition {
    std::vector<ColumnStore> cols;
    std::uint32_t rows = 0;
    bool ok = false;
};

// The SQL with a rowid range of its driving table (`*table`, named `*ref` in the SQL), or ""
// when it is not of the plain kind. An ascending ORDER BY of one term at its end stays at the
// end, and `*ordered` tells.
QString rangedSql(QString sql, QString *table, QString *ref, bool *ordered)
{
    static const QRegularExpression orderBy(QStringLiteral("\\s+order\\s+by\\s+(?:[A-Za-z_][A-Za-z0-9_]*\\s*\\.\\s*)?"
                                                           "[A-Za-z_][A-Za-z0-9_]*(?:\\s+asc)?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto o = orderBy.match(sql);
    *ordered = o.hasMatch();
    const QString order = *ordered ? o.captured(0) : QString();
    if (*ordered) sql.truncate(o.capturedStart());
    static const QRegularExpression bad(QStringLiteral(
        "\\b(order\\s+by|group\\s+by|having|distinct|union|intersect|except|limit|count|sum|avg|min|max|total)\\b|\\(\\s*select\\b|\\?"),
        QRegularExpression::CaseInsensitiveOption);
    if (bad.match(sql).hasMatch()) return {};
    static const QRegularExpression from(QStringLiteral(
        "^\\s*select\\b.*?\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s+(?:as\\s+)?(?!where\\b|inner\\b|left\\b|join\\b|cross\\b)([A-Za-z_][A-Za-z0-9_]*))?\\s*(,|\\bwhere\\b|\\binner\\b|\\bleft\\b|\\bjoin\\b|\\bcross\\b|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = from.match(sql);
    if (!m.hasMatch()) return {};
    *table = m.captured(1);
    *ref = m.captured(3).isEmpty() ? m.captured(1) : m.captured(3);
    const QString range = *ref + QStringLiteral(".rowid BETWEEN :rt_rowid_from AND :rt_rowid_to");
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto w = where.match(sql);
    if (!w.hasMatch()) return sql + QStringLiteral(" WHERE ") + range + order;
    if (sql.indexOf(where, w.capturedEnd()) >= 0) return {};
    return sql.left(w.capturedEnd()) + u' ' + range + QStringLiteral(" AND (") + sql.mid(w.capturedEnd()) + u')' + order;
}

// Whether one pass of `sql` reads its driving table (named `ref` in the SQL) whole in rowid
// order as its outer loop and sorts nothing: then its rows come in the order of the rowids.
bool readsInRowidOrder(sqlite3 *db, const QString &sql, const Params &params, const QString &ref)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray plan = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, plan.constData(), int(plan.size()), &st, nullptr) != SQLITE_OK) return false;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
    QString ignored;
    if (!Transaction::bind(st, params, &ignored)) return false;
    // "SCAN lsz" (older versions: "SCAN TABLE lsz"), with no index named after it.
    const QRegularExpression wholeScan(QStringLiteral("^SCAN (?:TABLE )?(?:\\w+ AS )?%1$").arg(QRegularExpression::escape(ref)),
                                       QRegularExpression::CaseInsensitiveOption);
    bool first = true, inOrder = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
        if (detail.contains(QLatin1String("TEMP B-TREE"), Qt::CaseInsensitive)) return false;
        if (first && (detail.startsWith(QLatin1String("SCAN")) || detail.startsWith(QLatin1String("SEARCH")))) {
            inOrder = wholeScan.match(detail).hasMatch();
            first = false;
        }
    }
    return inOrder;
}

void mergeColumn(ColumnStore &into, ColumnStore &part)
{
    if (into.kind != Kind::Str) {
        into.nums.insert(into.nums.end(), part.nums.begin(), part.nums.end());
    } else if (part.pool.deduplicates()) {
        // Few distinct texts: each is looked up once.
        std::vector<std::uint32_t> map(part.pool.size());
        for (std::uint32_t i = 0; i < part.pool.size(); ++i) map[i] = into.pool.intern(part.pool.get(i));
        for (size_t i = 0; i < part.ids.size(); ++i) into.ids.push_back(part.nulls[i] ? 0 : map[part.ids[i]]);
    } else {
        const std::uint32_t base = into.pool.appendAll(part.pool);
        for (size_t i = 0; i < part.ids.size(); ++i) into.ids.push_back(part.nulls[i] ? 0 : base + part.ids[i]);
    }
    into.nulls.insert(into.nulls.end(), part.nulls.begin(), part.nulls.end());
    part.clear();
}

} // namespace

long DataWindow::Retrieve(const std::vector<Value> &args) { return retrieveRows(args, false); }

long DataWindow::RetrieveAppend(const std::vector<Value> &args) { return retrieveRows(args, true); }

long DataWindow::retrieveRows(const std::vector<Value> &args, bool append)
{
    // Without a transaction or a definition to read there is nothing to ask the database.
    if (!trans_ || columnCount() == 0 || GetSQLSelect().trimmed().isEmpty()) return -1;
    const QString access = GetSQLSelect();
    sqlite3 *db = trans_->handle();
    const QString sql = accesssql::canonicalDateLiterals(db, Transaction::mapSql(access));
    auto fail = [&](long code, const QString &text) {
        trans_->setError(code, text);
        reportDbError(trans_->sqldbcode, trans_->sqlerrtext, access);
        notify();
        return -1L;
    };
    if (!db) return fail(-1, trans_->sqlerrtext.isEmpty() ? QStringLiteral("没有连接到数据库") : trans_->sqlerrtext);
    sqlite3_stmt *st = trans_->prepareOne(sql.toUtf8());
    if (!st) return fail(trans_->sqldbcode, trans_->sqlerrtext);
    const Params params = retrieveParams(st, d->argNames, args);
    QString bindError;
    if (!Transaction::bind(st, params, &bindError)) {
        sqlite3_finalize(st);
        return fail(Transaction::kBadValue, bindError);
    }
    // Everything held before goes, as with Reset; an appending retrieve keeps the rows.
    rowsReplaced();
    const std::uint32_t held = append ? std::uint32_t(d->status.size()) : 0;
    if (!append) {
        for (auto &c : d->store) c.clear();
        d->primary.clear(); d->filtered.clear(); d->deleted.clear();
        d->status.clear(); d->selected.clear(); d->originals.clear(); d->modifiedItems.clear();
    }

    int rc = SQLITE_DONE;
    std::uint32_t n = 0;
    readPending_ = trans_->pendingWritesTouch(st);
    // Other connections read what this one reads unless its pending writes touch these tables.
    if (!append && !readPending_ && readParallel(db, sql, params, n)) {
        sqlite3_finalize(st);
        st = nullptr;
    } else {
        // Room for as many rows as last time, so the columns are not copied while they grow
        // (rows added to those held grow them as any vector grows).
        if (!append)
            for (auto &c : d->store) c.reserve(std::max<size_t>(retrieveHint_, 1024));
        rc = readRows(st, d->store, n);
    }
    if (rc != SQLITE_DONE) {
        const long code = rc == kValueOutOfRange ? Transaction::kBadValue : sqlite3_errcode(db);
        const QString text = rc == kValueOutOfRange ? QStringLiteral("Decimal value out of range")
                                                    : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        // The rows held by an appending retrieve stay; only what it read goes.
        if (append)
            for (auto &c : d->store) c.truncate(held);
        else
            Reset();
        return fail(code, text);
    }
    if (st) sqlite3_finalize(st);
    if (!append)
        for (auto &c : d->store) c.trim();
    const std::uint32_t total = held + n;
    retrieveHint_ = total;
    d->deleted.clear(); d->originals.clear(); d->modifiedItems.clear();
    d->status.assign(total, std::uint8_t(ItemStatus::NotModified));
    d->selected.assign(total, 0);
    currentRow_ = total > 0 ? 1 : 0;
    firstVisible_ = 1;
    if (!append) {
        d->primary.resize(total);
        std::iota(d->primary.begin(), d->primary.end(), 0u);
        applyFilter();
    } else {
        BigVector<std::uint32_t> added(n);
        std::iota(added.begin(), added.end(), held);
        d->pickByFilter(added, *this);
        // Every row in the order a retrieve of all of them gives: its sort, else as they came.
        std::sort(d->primary.begin(), d->primary.end());
        std::sort(d->filtered.begin(), d->filtered.end());
        applySort();
        if (currentRow_ > rowCount()) currentRow_ = rowCount();
    }
    trans_->setSuccess(long(n));
    notify();
    return rowCount();
}


bool DataWindow::readParallel(sqlite3 *db, const QString &sql, const Params &params, std::uint32_t &rows)
{
    const bool pendingWrite = sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return false;
    QString table, ref;
    bool ordered = false;
    const QString ranged = rangedSql(sql, &table, &ref, &ordered);
    if (ranged.isEmpty()) return false;
    std::int64_t lo = 0, hi = -1;
    {
        sqlite3_stmt *st = nullptr;
        // Each end on its own, so that each is one step along the table's rowids, not a scan.
        const QByteArray q = (QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(table)).toUtf8();
        if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
            lo = sqlite3_column_int64(st, 0);
            hi = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    if (hi - lo + 1 < parallelMinRows) return false;
    if (ordered && !readsInRowidOrder(db, sql, params, ref)) return false;
    const int parts = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 2u, 8u));
    std::vector<Partition> out(static_cast<size_t>(parts));
    const std::string path(file);
    const QByteArray sqlText = ranged.toUtf8();
    const int ncols = columnCount();
    std::vector<std::thread> threads;
    for (int k = 0; k < parts; ++k) {
        const std::int64_t from = lo + (hi - lo + 1) * k / parts;
        const std::int64_t to = lo + (hi - lo + 1) * (k + 1) / parts - 1;
        Partition &p = out[size_t(k)];
        p.cols.resize(size_t(ncols));
        for (int c = 0; c < ncols; ++c) {
            p.cols[size_t(c)].kind = d->store[size_t(c)].kind;
            p.cols[size_t(c)].integral = d->store[size_t(c)].integral;
            p.cols[size_t(c)].reserve(size_t(to - from + 1));
        }
        threads.emplace_back([&, from, to, k] {
            Partition &part = out[size_t(k)];
            sqlite3 *conn = nullptr;
            if (sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                sqlite3_close(conn);
                return;
            }
            accesssql::registerFunctions(conn);
            // While this connection holds a write, only it could release a lock that blocks.
            sqlite3_busy_timeout(conn, pendingWrite ? 0 : 2000);
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(conn, sqlText.constData(), int(sqlText.size()), &st, nullptr) == SQLITE_OK) {
                Params rangeParams = params;
                rangeParams.emplace_back(QStringLiteral("rt_rowid_from"), Value(static_cast<long long>(from)));
                rangeParams.emplace_back(QStringLiteral("rt_rowid_to"), Value(static_cast<long long>(to)));
                QString ignored;
                if (!Transaction::bind(st, rangeParams, &ignored)) {
                    sqlite3_finalize(st);
                    sqlite3_close(conn);
                    return;
                }
                part.ok = readRows(st, part.cols, part.rows) == SQLITE_DONE;
            }
            sqlite3_finalize(st);
            sqlite3_close(conn);
        });
    }
    for (auto &t : threads) t.join();
    for (const auto &p : out) if (!p.ok) return false;
    size_t total = 0;
    for (const auto &p : out) total += p.rows;
    for (int c = 0; c < ncols; ++c) {
        ColumnStore &into = d->store[size_t(c)];
        into.reserve(total);
        for (auto &p : out) mergeColumn(into, p.cols[size_t(c)]);
    }
    rows = std::uint32_t(total);
    return true;
}

void DataWindow::setParallelThreshold(long rows) { parallelMinRows = rows; }

} // namespace rt
