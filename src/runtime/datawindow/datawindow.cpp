/*
 * Implements the DataWindow: it loads a definition text, found by a folder search or passed in,
 * and takes from its "table" item the columns, one value store per column, the retrieve arguments,
 * the visual objects and the computed fields. Rows live as stored-row numbers in three buffers
 * (primary, filtered, deleted), and status, original snapshots, modified items and selection are
 * all indexed by the stored row, so they follow a row through sorting and filtering. Expressions
 * reach values through resolveName, columnValue and computeValue. These read row numbers through
 * whichever list d->view points at, so each caller aims d->view before reading. Filter and sort
 * rebuild the primary buffer. Every visible change ends in notify, which SetRedraw can hold back.
 */
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/datawindow_p.h"
#include "runtime/datawindow/dwformat.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"
#include "runtime/textorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace rt {

using namespace dw;

// ---------------------------------------------------------------------------------------------
// Error handler, clock, definition folders

namespace {

// The default handler shows the database's text in an information box under a fixed title; the
// code and the SQL are ignored.
void showDbError(long, const QString &text, const QString &)
{
    rt::messagebox(QStringLiteral("数据库错误"), text, Icon::Information);
}

// The handler lives in a function-local static that starts as showDbError on first use, and
// setDbErrorHandler swaps it for every window at once.
DbErrorHandler &dbErrorHandler()
{
    static DbErrorHandler h = showDbError;
    return h;
}

// One folder list shared by every DataWindow; addDefinitionFolder puts new entries in front, and
// resetDefinitionFolders puts back a kept copy.
QStringList &folders()
{
    static QStringList f;
    return f;
}

// Maps a declared column type to its storage kind. "char(10)" and "varchar(40)" match by prefix
// and are text; "date", "datetime", "timestamp" and "time" must match exactly. Anything else,
// "decimal(2)" included, is a number, and `integral` is set only for long, int, integer and ulong.
Kind kindOfType(const QString &type, bool &integral)
{
    const QString t = type.trimmed().toLower();
    integral = false;
    if (t.startsWith(QLatin1String("char")) || t.startsWith(QLatin1String("string")) || t.startsWith(QLatin1String("varchar")))
        return Kind::Str;
    if (t == QLatin1String("date")) return Kind::Date;
    if (t == QLatin1String("datetime") || t == QLatin1String("timestamp")) return Kind::DateTime;
    if (t == QLatin1String("time")) return Kind::Time;
    if (t == QLatin1String("long") || t == QLatin1String("int") || t == QLatin1String("integer") || t == QLatin1String("ulong"))
        integral = true;
    return Kind::Num;
}

// Only items of these kinds become objects of the window; bands, groups, the table and the
// datawindow item are left out of `objects`.
bool isVisualKind(const QString &k)
{
    static const QStringList kinds = {"text", "column", "compute", "line", "rectangle", "ellipse",
                                      "roundrectangle", "bitmap", "button", "groupbox", "report",
                                      "graph", "ole", "tableblob"};
    return kinds.contains(k);
}

} // namespace

// Returns the handler that was in place, so a caller can put it back after a stretch of its own
// handling.
DbErrorHandler setDbErrorHandler(DbErrorHandler handler)
{
    DbErrorHandler old = dbErrorHandler();
    dbErrorHandler() = std::move(handler);
    return old;
}

void DataWindow::reportDbError(long code, const QString &text, const QString &sql)
{
    // A window's own onDbError goes first: an answer of 1 claims the error and nothing is shown.
    // Otherwise the global handler runs, or the box if the handler was set to an empty one.
    if (onDbError && onDbError(code, text) == 1) return;
    // No handler installed means the default: the database's own text in its box.
    if (const DbErrorHandler &handler = dbErrorHandler()) handler(code, text, sql);
    else showDbError(code, text, sql);
}

QDateTime DataWindow::now() const { return rt::now(); }

void DataWindow::addDefinitionFolder(const QString &folder)
{
    // Prepending means a folder added later is searched before those added earlier; a folder
    // already in the list keeps its place.
    if (!folders().contains(folder)) folders().prepend(folder);
}

void DataWindow::resetDefinitionFolders()
{
    // atLoad is captured the first time this runs, so every call restores the list as it stood
    // then, not as it stood when the program started.
    static const QStringList atLoad = folders();
    folders() = atLoad;
}

QString DataWindow::findDefinition(const QString &name)
{
    // Search order: added folders, then POINTS_DW_PATH split at ':', the built-in resources,
    // folders beside the executable, then folders relative to the working directory. The first
    // "<dir>/<name>.dw" that exists wins and is returned as an absolute path; the result is empty
    // when none exists.
    QStringList dirs = folders();
    const QByteArray env = qgetenv("POINTS_DW_PATH");
    if (!env.isEmpty()) dirs += QString::fromLocal8Bit(env).split(u':');
    // The delivered definitions travel inside the program, wherever it is built or started.
    dirs << QStringLiteral(":/dw");
    // applicationDirPath needs an application object, so without one those folders are skipped.
    const QString app = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!app.isEmpty()) {
        dirs << app + QStringLiteral("/resources/dw") << app + QStringLiteral("/../resources/dw")
             << app + QStringLiteral("/../../resources/dw");
    }
    dirs << QStringLiteral("resources/dw") << QStringLiteral("../resources/dw");
    for (const QString &d : dirs) {
        const QString f = d + u'/' + name + QStringLiteral(".dw");
        if (QFileInfo::exists(f)) return QFileInfo(f).absoluteFilePath();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Construction and definitions

DataWindow::DataWindow() : d(std::make_unique<Impl>()) { d->view = &d->primary; }
// Defined here, where Impl is a complete type, as unique_ptr needs in order to destroy it.
DataWindow::~DataWindow() = default;

const dw::Syntax &DataWindow::syntax() const { return d->syn; }

bool DataWindow::setDataObject(const QString &name)
{
    // The name is kept even when no file is found. A missing or unreadable file leaves the window
    // with an empty definition and returns false.
    dataObject_ = name;
    const QString path = findDefinition(name);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        loadSyntax(QString(), nullptr);
        return false;
    }
    return loadSyntax(QString::fromUtf8(f.readAll()), nullptr);
}

bool DataWindow::Create(const QString &syntax, QString *error) { return loadSyntax(syntax, error); }

bool DataWindow::loadSyntax(const QString &text, QString *error)
{
    // The new definition is built into a fresh Impl that replaces `d` even when parsing fails, so
    // the old rows, children and caches are gone either way. Empty text gives an empty window and
    // true.
    auto fresh = std::make_unique<Impl>();
    // `view` must point into the Impl that owns it; left pointing at the old primary, it would
    // dangle once `d` is replaced.
    fresh->view = &fresh->primary;
    bool ok = text.isEmpty() ? true : fresh->syn.parse(text, error);
    if (ok) {
        if (const Item *t = fresh->syn.find(QStringLiteral("table"))) {
            for (const Item &c : t->children) {
                // Each child of the table item becomes one column, numbered from 1 in order, with
                // a value store at the same index in `store`.
                ColumnInfo ci;
                ci.name = c.name();
                ci.type = c.get(QStringLiteral("type"));
                ci.dbname = c.get(QStringLiteral("dbname"));
                // Only the word "yes", in any letter case, marks a key or updatable column; any
                // other value, or none, means no.
                ci.key = c.get(QStringLiteral("key")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
                ci.updatable = c.get(QStringLiteral("update")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
                ci.codeTable = c.get(QStringLiteral("values"));
                fresh->cols.push_back(ci);
                ColumnStore cs;
                cs.kind = kindOfType(ci.type, cs.integral);
                fresh->store.push_back(std::move(cs));
            }
            // Retrieve arguments: (("name", type), ...)
            static const QRegularExpression argRe(QStringLiteral("\\(\\s*\"([^\"]+)\"\\s*,"));
            // The pattern takes each quoted name that follows "(": `(("ai_id", number),("as_nm",
            // string))` gives ai_id then as_nm.
            auto it = argRe.globalMatch(t->get(QStringLiteral("arguments")));
            while (it.hasNext()) fresh->argNames.push_back(it.next().captured(1));
        }
        for (int i = 0; i < int(fresh->syn.items.size()); ++i) {
            const Item &it = fresh->syn.items[size_t(i)];
            if (!isVisualKind(it.kind)) continue;
            // `objects` holds indexes into syn.items, and object(i) maps back through it. Computes
            // are kept in the same order, and their 1-based place is what resolveName hands out
            // negated.
            fresh->objects.push_back(i);
            if (it.kind == QLatin1String("compute")) {
                ComputeDef cd;
                cd.item = i;
                cd.name = it.name();
                fresh->computes.push_back(std::move(cd));
            }
        }
    }
    d = std::move(fresh);
    filter_.clear();
    sort_.clear();
    currentRow_ = 0;
    firstVisible_ = 1;
    currentColumn_ = 0;
    editText_.clear();
    // The first column that takes input is the current one.
    for (int i = 0; i < int(d->objects.size()); ++i) {
        const Item &it = d->syn.items[size_t(d->objects[size_t(i)])];
        // The first column object in definition order that has a tabsequence above 0 becomes
        // current, whatever its tabsequence value. currentColumn_ takes its id and stays 0 when no
        // column qualifies.
        if (it.kind == QLatin1String("column") && it.get(QStringLiteral("tabsequence"), QStringLiteral("0")).toInt() > 0) {
            currentColumn_ = it.get(QStringLiteral("id")).toInt();
            break;
        }
    }
    notify();
    return ok;
}

int DataWindow::columnCount() const { return int(d->cols.size()); }
// No bounds check: `column` must lie in 1..columnCount().
const DataWindow::ColumnInfo &DataWindow::columnInfo(int column) const { return d->cols[size_t(column - 1)]; }

int DataWindow::columnNumber(const QString &name) const
{
    // "#3" is column 3 when 3 is in range; anything else after '#' gives 0.
    if (name.startsWith(u'#')) {
        const int n = name.mid(1).toInt();
        return n >= 1 && n <= columnCount() ? n : 0;
    }
    for (int i = 0; i < int(d->cols.size()); ++i)
        if (d->cols[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i + 1;
    // A column shown through an object of another name (zjlx through zjlx_1) answers to both.
    for (int i = 0; i < objectCount(); ++i) {
        const Item &it = object(i);
        if (it.kind == QLatin1String("column") && it.name().compare(name, Qt::CaseInsensitive) == 0) {
            const int c = it.get(QStringLiteral("id")).toInt();
            if (c >= 1 && c <= columnCount()) return c;
        }
    }
    return 0;
}

DataWindow::Style DataWindow::dwStyle() const
{
    // Processing "1" makes a grid whatever the style says; only a style of "tabular" gives
    // Tabular, and everything else is freeform.
    const Item *dwi = d->syn.find(QStringLiteral("datawindow"));
    const QString p = dwi ? dwi->get(QStringLiteral("processing"), QStringLiteral("0")) : QStringLiteral("0");
    if (p == QLatin1String("1")) return Style::Grid;
    const QString s = dwi ? dwi->get(QStringLiteral("style")).toLower() : QString();
    if (s == QLatin1String("tabular")) return Style::Tabular;
    return Style::Freeform;
}

int DataWindow::objectCount() const { return int(d->objects.size()); }
const dw::Item &DataWindow::object(int i) const { return d->syn.items[size_t(d->objects[size_t(i)])]; }

int DataWindow::objectIndex(const QString &name) const
{
    // The result is 0-based, with -1 for none, unlike columnNumber's 1-based numbers with 0 for
    // none. Object names are tried before column names.
    for (int i = 0; i < int(d->objects.size()); ++i)
        if (object(i).name().compare(name, Qt::CaseInsensitive) == 0) return i;
    // A column's name finds the object that shows it under another name.
    for (int c = 0; c < int(d->cols.size()); ++c) {
        if (d->cols[size_t(c)].name.compare(name, Qt::CaseInsensitive) != 0) continue;
        for (int i = 0; i < int(d->objects.size()); ++i)
            if (object(i).kind == QLatin1String("column") && object(i).get(QStringLiteral("id")).toInt() == c + 1) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Expression host

int DataWindow::resolveName(const QString &name) const
{
    // Names resolve to a column number (positive), a compute as -(its 1-based place) (the second
    // compute gives -2), or 0 for none. A column wins over a compute of the same name.
    if (const int c = columnNumber(name)) return c;
    for (int i = 0; i < int(d->computes.size()); ++i)
        if (d->computes[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return -(i + 1);
    return 0;
}

EVal DataWindow::columnValue(int column, long row) const
{
    // The row goes through d->handle over the list d->view names, which is why the public getters
    // aim d->view at primary first.
    if (!d->validRow(row) || column < 1 || column > columnCount()) return {};
    const std::uint32_t r = d->handle(row);
    const ColumnStore &c = d->store[size_t(column - 1)];
    // The null flag is checked before the kind, so the value slots of a null item are never read.
    if (c.nulls[r]) return {};
    switch (c.kind) {
    case Kind::Str: return EVal::view(c.pool.get(c.ids[r]));
    // Numbers come back as Decimal units, dates as Julian days, date-times as fromQDateTime's
    // count and times as milliseconds since midnight, the forms SetItem stores.
    case Kind::Num: return EVal::units(c.nums[r]);
    case Kind::Date: return EVal::date(c.nums[r]);
    case Kind::DateTime: return EVal::dateTime(c.nums[r]);
    case Kind::Time: return EVal::time(c.nums[r]);
    }
    return {};
}

EVal DataWindow::computeValue(int compute, long row) const
{
    if (compute < 1 || compute > int(d->computes.size())) return {};
    auto &cd = d->computes[size_t(compute - 1)];
    // Compiled at first use against this window, and kept even when the compile fails; it is not
    // retried.
    if (!cd.compiled) {
        cd.compiled = true;
        cd.expr = Expression::compile(d->syn.items[size_t(cd.item)].get(QStringLiteral("expression")), *this);
    }
    // A computed field naming itself would never end.
    if (d->computeDepth > 32) return {};
    ++d->computeDepth;
    EVal v = cd.expr.evaluate(*this, row);
    --d->computeDepth;
    return v;
}

const std::vector<std::pair<QString, QString>> &DataWindow::codeTable(int column) const
{
    static const std::vector<std::pair<QString, QString>> none;
    if (column < 1 || column > columnCount()) return none;
    const size_t c = size_t(column - 1);
    // The three caches are resized together whenever the column count differs from theirs, and
    // every column is then marked stale.
    if (d->codes.size() != d->cols.size()) {
        d->codes.assign(d->cols.size(), {});
        d->codesValid.assign(d->cols.size(), 0);
        d->codeUnits.assign(d->cols.size(), {});
    }
    if (d->codesValid[c]) return d->codes[c];
    auto &table = d->codes[c];
    table.clear();
    // Entries are separated by '/' and split at their last tab: "Yes\tY/No\tN" gives the pairs (Y,
    // Yes) and (N, No), stored as (code, display).
    for (const QString &entry : d->cols[c].codeTable.split(u'/', Qt::SkipEmptyParts)) {
        const int tab = entry.lastIndexOf(u'\t');
        if (tab >= 0) table.emplace_back(entry.mid(tab + 1), entry.left(tab));
    }
    // A drop-down DataWindow: its data column is the code, its display column the text.
    const int o = objectIndex(d->cols[c].name);
    // A drop-down child is consulted only when the written code table gave no entries; the child
    // is retrieved only while it holds no rows and a transaction is set.
    if (table.empty() && o >= 0 && object(o).has(QStringLiteral("dddw.name"))) {
        DataWindow *child = const_cast<DataWindow *>(this)->GetChild(d->cols[c].name);
        if (child && child->rowCount() == 0 && trans_) child->Retrieve();
        const QString data = object(o).get(QStringLiteral("dddw.datacolumn"));
        const QString shown = object(o).get(QStringLiteral("dddw.displaycolumn"), data);
        for (long r = 1; child && r <= child->rowCount(); ++r)
            table.emplace_back(child->GetItemString(r, data), child->GetItemString(r, shown));
    }
    // A parallel cache holds each code's numeric value in Decimal units, or nothing when the code
    // is not a number; lookupDisplay compares numbers against it.
    auto &units = d->codeUnits[c];
    units.clear();
    for (const auto &entry : table) {
        const auto code = Decimal::parse(entry.first);
        units.push_back(code ? std::optional<std::int64_t>(code->units()) : std::nullopt);
    }
    d->codesValid[c] = 1;
    return table;
}

DataWindow *DataWindow::GetChild(const QString &column)
{
    // Returns nullptr unless the column is known and its object names a dddw. One child exists per
    // column number, created once, with the definition and transaction it gets at creation.
    const int c = columnNumber(column);
    const int o = objectIndex(column);
    if (c == 0 || o < 0 || !object(o).has(QStringLiteral("dddw.name"))) return nullptr;
    auto &child = d->children[c];
    if (!child) {
        child = std::make_unique<DataWindow>();
        child->setDataObject(object(o).get(QStringLiteral("dddw.name")));
        if (trans_) child->SetTransObject(*trans_);
    }
    // The script may change the child's rows: its codes are read again.
    if (size_t(c) <= d->codesValid.size()) d->codesValid[size_t(c - 1)] = 0;
    return child.get();
}

QString DataWindow::lookupDisplay(int column, long row) const
{
    const EVal v = columnValue(column, row);
    if (v.isNull()) return {};
    const auto &table = codeTable(column);
    if (v.t == EVal::Num) {
        // A number matches a code that reads as the same number, or one written as its text;
        // the text is made only when a code is no number at all.
        const auto &units = d->codeUnits[size_t(column - 1)];
        std::optional<QString> text;
        for (size_t i = 0; i < table.size(); ++i) {
            if (units[i]) {
                // The value 1 matches a code written "1" or "1.00", since both parse to the same
                // units.
                if (*units[i] == v.n) return table[i].second;
                continue;
            }
            if (!text) text = v.toQString();
            if (table[i].first == *text) return table[i].second;
        }
        // A value that no code matches shows as its own text.
        return v.toQString();
    }
    const QString text = v.toQString();
    for (const auto &[code, shown] : table)
        if (code == text) return shown;
    return text;
}

// On the screen a page is what the control shows at once: a form of one record a page counts
// its records (page() of the record shown, pageCount() of all of them).
long DataWindow::page(long row) const
{
    (void)row;
    // While paging for print, the print counters answer. On screen, with 10 visible rows and
    // firstVisible_ at 11, the page is (11-1)/10+1 = 2.
    if (d->paging) return d->printPage;
    return (firstVisible_ - 1) / std::max<long>(1, visibleRowCount()) + 1;
}

long DataWindow::pageCount() const
{
    if (d->paging) return pageCount_;
    const long perPage = std::max<long>(1, visibleRowCount());
    // Rounded up, and never below 1: 25 rows at 10 per page give 3 pages, and an empty grid has 1.
    return std::max<long>(1, (rowCount() + perPage - 1) / perPage);
}

void DataWindow::groupRange(int level, long row, long &first, long &last) const
{
    // The range defaults to the whole grid, which is also the answer for a level below 1, an
    // invalid row or an unknown level.
    first = 1;
    last = rowCount();
    if (level < 1 || !d->validRow(row)) return;
    const Item *g = nullptr;
    // When several group items share the level, the last one wins.
    for (const auto &it : d->syn.items)
        if (it.kind == QLatin1String("group") && it.get(QStringLiteral("level")).toInt() == level) g = &it;
    if (!g) return;
    static const QRegularExpression nameRe(QStringLiteral("\"([^\"]+)\""));
    std::vector<int> byCols;
    auto m = nameRe.globalMatch(g->get(QStringLiteral("by")));
    while (m.hasNext()) if (int c = resolveName(m.next().captured(1))) byCols.push_back(c);
    // Outer levels bound the group as well.
    for (int l = 1; l < level; ++l) {
        long f, t;
        groupRange(l, row, f, t);
        first = std::max(first, f);
        last = std::min(last, t);
    }
    // Items compare by their text form; a null equals only a null.
    auto same = [&](long a, long b) {
        for (int c : byCols) {
            const EVal x = c > 0 ? columnValue(c, a) : computeValue(-c, a);
            const EVal y = c > 0 ? columnValue(c, b) : computeValue(-c, b);
            if (x.isNull() != y.isNull()) return false;
            if (!x.isNull() && x.toQString() != y.toQString()) return false;
        }
        return true;
    };
    // Walk back and forward while the group's columns keep their values.
    long f = row, t = row;
    while (f > first && same(f - 1, row)) --f;
    while (t < last && same(t + 1, row)) ++t;
    first = f;
    last = t;
}

long DataWindow::FindGroupChange(long row, int level) const
{
    // A row below 1 counts as 1 and a row past the end gives 0. A row that starts its group is
    // returned as is; otherwise the answer is the start of the next group, or 0 when none follows.
    // With A A B B B C, row 4 gives 6 and row 3 gives 3.
    if (row < 1) row = 1;
    if (row > rowCount()) return 0;
    if (row == 1) return 1;
    long first, last;
    groupRange(level, row, first, last);
    if (first == row) return row;
    // The next change after this group.
    return last + 1 <= rowCount() ? last + 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Rows and items

long DataWindow::rowCount() const { return long(d->primary.size()); }
long DataWindow::FilteredCount() const { return long(d->filtered.size()); }
long DataWindow::DeletedCount() const { return long(d->deleted.size()); }

long DataWindow::ModifiedCount() const
{
    long n = 0;
    // Rows in both the primary and filtered buffers count; deleted rows do not.
    for (auto *buf : {&d->primary, &d->filtered})
        for (auto r : *buf) {
            const auto s = ItemStatus(d->status[r]);
            if (s == ItemStatus::DataModified || s == ItemStatus::NewModified) ++n;
        }
    return n;
}

int DataWindow::Reset()
{
    // rowsReplaced is called while the old rows still exist; the stores, buffers, status,
    // selection and snapshots are then emptied together.
    rowsReplaced();
    for (auto &c : d->store) c.clear();
    d->primary.clear();
    d->filtered.clear();
    d->deleted.clear();
    d->status.clear();
    d->selected.clear();
    d->originals.clear();
    d->modifiedItems.clear();
    currentRow_ = 0;
    firstVisible_ = 1;
    notify();
    return 1;
}

long DataWindow::InsertRow(long before)
{
    // One past the last row appends, as 0 does.
    if (before == rowCount() + 1) before = 0;
    if (before < 0 || before > rowCount()) return -1;
    const std::uint32_t r = d->newStoredRow();
    // Initial values of the definition.
    if (const Item *t = d->syn.find(QStringLiteral("table"))) {
        for (int c = 0; c < int(t->children.size()); ++c) {
            bool has = false;
            const QString init = t->children[size_t(c)].get(QStringLiteral("initial"), &has);
            if (!has) continue;
            // SetItem addresses rows by their number in primary, so the new stored row is appended
            // for the moment and removed again after each initial value.
            d->view = &d->primary;
            d->primary.push_back(r);
            // "today", in any letter case, takes the date from now(); any other initial text is
            // converted by the column's kind, as any SetItem would convert it.
            SetItem(long(d->primary.size()), c + 1, init.compare(QLatin1String("today"), Qt::CaseInsensitive) == 0
                                                        ? Value(now().date()) : Value(init));
            d->primary.pop_back();
        }
    }
    // The status becomes New whatever SetItem set while the initial values were written.
    d->status[r] = std::uint8_t(ItemStatus::New);
    long row;
    if (before == 0) { d->primary.push_back(r); row = rowCount(); }
    else { d->primary.insert(d->primary.begin() + (before - 1), r); row = before; }
    notify();
    return row;
}

int DataWindow::DeleteRow(long row)
{
    // Row 0 means the current row.
    if (row == 0) row = currentRow_;
    if (row < 1 || row > rowCount()) return -1;
    const std::uint32_t r = d->primary[size_t(row - 1)];
    d->primary.erase(d->primary.begin() + (row - 1));
    const auto s = ItemStatus(d->status[r]);
    // Rows that were never retrieved leave no trace; the others wait in the deleted buffer with
    // their status.
    if (s != ItemStatus::New && s != ItemStatus::NewModified) d->deleted.push_back(r);
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
    notify();
    return 1;
}

int DataWindow::RowsDiscard(long first, long last)
{
    // The range is inclusive. Discarded rows are not put into the deleted buffer, so nothing keeps
    // them.
    if (first < 1 || last > rowCount() || first > last) return -1;
    d->primary.erase(d->primary.begin() + (first - 1), d->primary.begin() + last);
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
    notify();
    return 1;
}

ItemStatus DataWindow::GetItemStatus(long row, const QString &column) const
{
    // Only rows in primary are answered; filtered or deleted rows read as NotModified.
    if (row < 1 || row > rowCount()) return ItemStatus::NotModified;
    const std::uint32_t r = d->primary[size_t(row - 1)];
    if (column.isEmpty()) return ItemStatus(d->status[r]);
    const int c = columnNumber(column);
    if (c == 0) return ItemStatus::NotModified;
    // Item marks pack the stored row above the low 16 bits, which hold the column number.
    return d->modifiedItems.count((std::uint64_t(r) << 16) | std::uint64_t(c)) ? ItemStatus::DataModified
                                                                                : ItemStatus::NotModified;
}

EVal DataWindow::itemValue(long row, int column) const
{
    d->view = &d->primary;
    return columnValue(column, row);
}

Value DataWindow::GetItem(long row, int column) const
{
    d->view = &d->primary;
    return columnValue(column, row).toValue();
}

Value DataWindow::GetItem(long row, const QString &column) const
{
    d->view = &d->primary;
    const int c = resolveName(column);
    if (c > 0) return columnValue(c, row).toValue();
    // Computes are evaluated only for valid rows; an unknown name gives a null Value.
    if (c < 0 && d->validRow(row)) return computeValue(-c, row).toValue();
    return {};
}

QString DataWindow::GetItemString(long row, const QString &column) const { return GetItem(row, column).toString(); }
double DataWindow::GetItemNumber(long row, const QString &column) const { return GetItem(row, column).toDouble(); }
Decimal DataWindow::GetItemDecimal(long row, const QString &column) const { return GetItem(row, column).toDecimal(); }
QDate DataWindow::GetItemDate(long row, const QString &column) const { return GetItem(row, column).toDate(); }
QDateTime DataWindow::GetItemDateTime(long row, const QString &column) const { return GetItem(row, column).toDateTime(); }
QTime DataWindow::GetItemTime(long row, const QString &column) const { return GetItem(row, column).toTime(); }

int DataWindow::SetItem(long row, const QString &column, const Value &v) { return SetItem(row, columnNumber(column), v); }

int DataWindow::SetItem(long row, int column, const Value &v)
{
    // An unknown column name reaches here as 0 and fails with -1.
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) return -1;
    const std::uint32_t r = d->primary[size_t(row - 1)];
    ColumnStore &c = d->store[size_t(column - 1)];
    std::int64_t raw = 0;
    bool null = v.isNull();
    if (!null) {
        switch (c.kind) {
        case Kind::Str: {
            // A Decimal is written through its own text form.
            const QString s = v.type() == Value::Type::Decimal ? v.toDecimal().toString() : v.toString();
            raw = c.pool.intern(s.toStdString());
            break;
        }
        case Kind::Num: {
            if (v.type() == Value::Type::String) {
                const auto dv = Decimal::parse(v.toString());
                // Blank text stores null; text that is not a number fails with -1 and changes
                // nothing.
                if (!dv) { if (v.toString().trimmed().isEmpty()) { null = true; break; } return -1; }
                raw = dv->units();
            } else {
                raw = v.toDecimal().units();
            }
            break;
        }
        case Kind::Date: {
            const QDate q = v.toDate();
            if (!q.isValid()) return -1;
            // A date is stored as its Julian day, and an invalid date fails with -1 before
            // anything is written.
            raw = q.toJulianDay();
            break;
        }
        case Kind::DateTime: {
            const QDateTime q = v.toDateTime();
            if (!q.isValid()) return -1;
            raw = fromQDateTime(q);
            break;
        }
        case Kind::Time: {
            const QTime q = v.toTime();
            if (!q.isValid()) return -1;
            raw = q.msecsSinceStartOfDay();
            break;
        }
        }
    }
    auto &st = d->status[r];
    // The snapshot is taken before setRaw, once per row, so it holds every column as the row stood
    // before its first change. New rows keep no snapshot and become NewModified.
    if (ItemStatus(st) == ItemStatus::NotModified || ItemStatus(st) == ItemStatus::DataModified) {
        if (!d->originals.count(r)) {
            std::vector<RawItem> orig;
            for (const auto &s : d->store) orig.push_back({s.raw(r), s.isNull(r)});
            d->originals.emplace(r, std::move(orig));
        }
        st = std::uint8_t(ItemStatus::DataModified);
    } else {
        st = std::uint8_t(ItemStatus::NewModified);
    }
    c.setRaw(r, raw, null);
    // Marks the item as changed for GetItemStatus(row, column).
    d->modifiedItems.insert((std::uint64_t(r) << 16) | std::uint64_t(column));
    notify();
    return 1;
}

QString DataWindow::codeTableText(long row, int column) const
{
    d->view = &d->primary;
    return lookupDisplay(column, row);
}

QString DataWindow::getDisplayText(long row, const QString &name) const
{
    // An object of that name wins, so its format, checkbox and code table apply. A bare column
    // name gets only the code-table lookup.
    const int o = objectIndex(name);
    if (o >= 0) return objectText(o, row);
    const int c = columnNumber(name);
    if (c) { d->view = &d->primary; return lookupDisplay(c, row); }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Filter and sort

int DataWindow::SetFilter(const QString &expression)
{
    // SetFilter only compiles the expression; Filter applies it. An invalid expression returns -1
    // and keeps the previous filter, and empty text removes it.
    const QString t = expression.trimmed();
    if (t.isEmpty()) {
        filter_.clear();
        d->filterExpr = Expression();
        return 1;
    }
    Expression e = Expression::compile(t, *this);
    if (!e.isValid()) return -1;
    filter_ = expression;
    d->filterExpr = std::move(e);
    return 1;
}

int DataWindow::Filter()
{
    // rowsMoving is called before the buffers are rebuilt.
    rowsMoving();
    const int r = applyFilter();
    notify();
    return r;
}

int DataWindow::applyFilter()
{
    // Every row comes back first, in the order it stood, then the filter picks.
    BigVector<std::uint32_t> all;
    // Primary rows come first, then filtered ones, so the candidates' row numbers follow that
    // order.
    all.reserve(d->primary.size() + d->filtered.size());
    all.insert(all.end(), d->primary.begin(), d->primary.end());
    all.insert(all.end(), d->filtered.begin(), d->filtered.end());
    d->primary.clear();
    d->filtered.clear();
    if (!d->filterExpr.isValid()) {
        d->primary = std::move(all);
    } else {
        d->pickByFilter(all, *this);
        d->primary.shrink_to_fit();
    }
    d->view = &d->primary;
    // Rows keep the grid's order: its sort when one is set, else the order they arrived in.
    if (!d->sortKeys.empty()) applySort();
    else std::sort(d->primary.begin(), d->primary.end());
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
    // The current row is clamped to the new count, and becomes 1 when it was 0 and rows remain.
    if (currentRow_ == 0 && rowCount() > 0) currentRow_ = 1;
    if (firstVisible_ > std::max<long>(1, rowCount())) firstVisible_ = std::max<long>(1, rowCount());
    return 1;
}

void DataWindow::Impl::pickByFilter(const BigVector<std::uint32_t> &rows, const DataWindow &host)
{
    if (!filterExpr.isValid()) {
        primary.insert(primary.end(), rows.begin(), rows.end());
        return;
    }
    // Row numbers in the filter count the candidates.
    view = &rows;
    const long n = long(rows.size());
    std::vector<std::uint8_t> keep(size_t(n), 0);
    // Every candidate is judged before any is moved, while `view` still points at the candidate
    // list.
    for (long row = 1; row <= n; ++row) keep[size_t(row - 1)] = filterExpr.evaluate(host, row).isTrue();
    view = &primary;
    primary.reserve(primary.size() + size_t(n));
    for (long i = 0; i < n; ++i) (keep[size_t(i)] ? primary : filtered).push_back(rows[size_t(i)]);
}

int DataWindow::SetSort(const QString &keys)
{
    // "a A, b D" and "a A b D" both give a ascending then b descending. A word A or D right after
    // a name is taken as the direction, not as a column.
    std::vector<SortKey> parsed;
    const QString t = keys.trimmed();
    for (const QString &part : t.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // "a A b D" without commas is a list too.
        for (int i = 0; i < words.size(); ++i) {
            SortKey k;
            k.column = resolveName(words[i]);
            // An unknown name returns -1 and leaves the previous sort in place.
            if (k.column == 0) return -1;
            if (i + 1 < words.size() && (words[i + 1].compare(QLatin1String("A"), Qt::CaseInsensitive) == 0
                                         || words[i + 1].compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)) {
                k.descending = words[i + 1].compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
                ++i;
            }
            parsed.push_back(k);
        }
    }
    // Only parsed here; Sort applies it. An empty string leaves no keys, and applyFilter then
    // orders rows by stored-row number.
    sort_ = keys;
    d->sortKeys = std::move(parsed);
    return 1;
}

int DataWindow::Sort()
{
    rowsMoving();
    const int r = applySort();
    notify();
    return r;
}

namespace {

// The rank of every text of column `c` that `rows` hold, in the reader's order of texts
// (equal texts share a rank); each text is placed once.
std::vector<std::uint32_t> readerRanks(const ColumnStore &c, const BigVector<std::uint32_t> &rows)
{
    // Indexed by pool id; ids that no row in `rows` uses keep rank 0 and are never read.
    std::vector<std::uint32_t> rank(c.pool.size(), 0);
    std::vector<std::uint8_t> seen(c.pool.size(), 0);
    std::vector<std::uint32_t> ids;
    std::vector<std::string_view> texts;
    ids.reserve(std::min<size_t>(rows.size(), c.pool.size()));
    texts.reserve(ids.capacity());
    for (const std::uint32_t r : rows) {
        // Null items are skipped, and each pool id is ranked once however many rows share it.
        if (c.nulls[r] || seen[c.ids[r]]) continue;
        seen[c.ids[r]] = 1;
        ids.push_back(c.ids[r]);
        texts.push_back(c.pool.get(c.ids[r]));
    }
    // A pool that keeps each text once holds no two equal texts.
    const std::vector<std::uint32_t> placed = textRanks(texts, c.pool.deduplicates());
    for (size_t i = 0; i < ids.size(); ++i) rank[ids[i]] = placed[i];
    return rank;
}

} // namespace

int DataWindow::applySort()
{
    // No keys or fewer than two rows leave the order untouched.
    if (d->sortKeys.empty() || d->primary.size() < 2) return 1;
    const size_t n = d->primary.size();
    // One comparable 64-bit key per row and sort key: texts by their rank among the column's
    // distinct values, so the sort itself never touches text.
    struct KeyCol { std::vector<std::int64_t> v; std::vector<std::uint8_t> null; bool desc; };
    std::vector<KeyCol> keys;
    for (const SortKey &k : d->sortKeys) {
        KeyCol kc;
        kc.desc = k.descending;
        kc.v.resize(n);
        kc.null.resize(n);
        if (k.column > 0) {
            const ColumnStore &c = d->store[size_t(k.column - 1)];
            if (c.kind == Kind::Str) {
                const std::vector<std::uint32_t> rank = readerRanks(c, d->primary);
                for (size_t i = 0; i < n; ++i) {
                    const auto r = d->primary[i];
                    kc.null[i] = c.nulls[r];
                    kc.v[i] = c.nulls[r] ? 0 : rank[c.ids[r]];
                }
            } else {
                for (size_t i = 0; i < n; ++i) {
                    const auto r = d->primary[i];
                    kc.null[i] = c.nulls[r];
                    // Every kind other than text sorts by its raw number: Decimal units, Julian
                    // days, date-time counts and milliseconds all order as their values do.
                    kc.v[i] = c.nums[r];
                }
            }
        } else {
            // Computed keys: evaluate once per row, then rank the distinct texts or numbers.
            std::vector<EVal> vals(n);
            d->view = &d->primary;
            // Computes read row numbers through `view`, so it is aimed at primary before they are
            // evaluated.
            for (size_t i = 0; i < n; ++i) vals[i] = computeValue(-k.column, long(i + 1));
            // Texts in the reader's order: each text's place among the texts.
            std::vector<std::string_view> texts;
            std::vector<std::uint32_t> textAt(n, 0);
            for (size_t i = 0; i < n; ++i) {
                if (vals[i].t != EVal::Str) continue;
                textAt[i] = std::uint32_t(texts.size());
                texts.push_back(vals[i].str());
            }
            const std::vector<std::uint32_t> textRank = textRanks(texts);
            std::vector<std::uint32_t> order(n);
            std::iota(order.begin(), order.end(), 0u);
            auto less = [&](std::uint32_t a, std::uint32_t b) {
                const EVal &x = vals[a], &y = vals[b];
                // Null sorts before any value.
                if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
                if (x.t == EVal::Str && y.t == EVal::Str) return textRank[textAt[a]] < textRank[textAt[b]];
                return x.n < y.n;
            };
            std::stable_sort(order.begin(), order.end(), less);
            std::int64_t rank = 0;
            for (size_t i = 0; i < n; ++i) {
                // Equal values share a rank: values 5, 3, 5 sort as 3, 5, 5 and get ranks 1, 0, 1.
                if (i > 0 && less(order[i - 1], order[i])) ++rank;
                kc.v[order[i]] = rank;
                kc.null[order[i]] = vals[order[i]].isNull();
            }
        }
        keys.push_back(std::move(kc));
    }
    std::vector<std::uint32_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0u);
    // A stable sort, so rows equal on every key keep their current order.
    std::stable_sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const KeyCol &k : keys) {
            // Nulls sort before every value.
            const bool na = k.null[a], nb = k.null[b];
            // In a descending key a null goes after every value, not before.
            if (na != nb) return k.desc ? nb : na;
            if (na) continue;
            if (k.v[a] != k.v[b]) return k.desc ? k.v[a] > k.v[b] : k.v[a] < k.v[b];
        }
        return false;
    });
    BigVector<std::uint32_t> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = d->primary[perm[i]];
    d->primary.swap(sorted);
    return 1;
}

long DataWindow::Find(const QString &expression, long start, long end) const
{
    // Compiled anew on each call; an invalid expression gives -1, and no rows give 0.
    const Expression e = Expression::compile(expression, *this);
    if (!e.isValid()) return -1;
    d->view = &d->primary;
    const long n = rowCount();
    if (n == 0) return 0;
    // Both ends are clamped, and the search runs backward when start > end: Find(e, 10, 3) on 8
    // rows checks rows 8 down to 3, ends included.
    start = std::clamp<long>(start, 1, n);
    end = std::clamp<long>(end, 1, n);
    const long step = start <= end ? 1 : -1;
    for (long r = start;; r += step) {
        if (e.evaluate(*this, r).isTrue()) return r;
        if (r == end) break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Current row, selection, redraw

int DataWindow::SetRow(long row)
{
    if (row < 1 || row > rowCount()) return -1;
    // rowFocusChanged is called only when the row actually changes; notify runs either way.
    if (row != currentRow_) {
        currentRow_ = row;
        rowFocusChanged(row);
    }
    notify();
    return 1;
}

int DataWindow::ScrollToRow(long row)
{
    if (rowCount() == 0) return 1;
    row = std::clamp<long>(row, 1, rowCount());
    SetRow(row);
    const long shown = std::max<long>(1, visibleRowCount());
    // With 10 rows shown from row 1, scrolling to row 15 makes row 6 the first visible row, so row
    // 15 is the last one shown.
    if (row < firstVisible_) setFirstVisibleRow(row);
    else if (row >= firstVisible_ + shown) setFirstVisibleRow(row - shown + 1);
    return 1;
}

void DataWindow::setFirstVisibleRow(long row)
{
    // Kept within 1..rowCount(), and at 1 for an empty grid.
    firstVisible_ = std::clamp<long>(row, 1, std::max<long>(1, rowCount()));
    notify();
}

QString DataWindow::GetColumnName() const
{
    return currentColumn_ >= 1 && currentColumn_ <= columnCount() ? d->cols[size_t(currentColumn_ - 1)].name : QString();
}

int DataWindow::SetColumn(int column)
{
    if (column < 1 || column > columnCount()) return -1;
    currentColumn_ = column;
    notify();
    return 1;
}

int DataWindow::SetColumn(const QString &column) { return SetColumn(columnNumber(column)); }

int DataWindow::SelectRow(long row, bool select)
{
    if (row == 0) {
        // Selection is stored per stored row, so it follows a row through sorting and filtering;
        // row 0 selects or clears every row in primary only.
        for (auto r : d->primary) d->selected[r] = select;
    } else {
        if (row < 1 || row > rowCount()) return -1;
        d->selected[d->primary[size_t(row - 1)]] = select;
    }
    notify();
    return 1;
}

bool DataWindow::IsSelected(long row) const
{
    return row >= 1 && row <= rowCount() && d->selected[d->primary[size_t(row - 1)]];
}

long DataWindow::GetSelectedRow(long after) const
{
    // Starts after `after`, so 0 starts at row 1; the result is 0 when no selected row follows.
    for (long r = std::max<long>(after + 1, 1); r <= rowCount(); ++r) if (IsSelected(r)) return r;
    return 0;
}

int DataWindow::SetRedraw(bool on)
{
    // While off, notify does not call changed; turning it on calls it once.
    redraw_ = on;
    if (on) notify();
    return 1;
}

void DataWindow::notify()
{
    if (redraw_) changed();
}

int DataWindow::SetText(const QString &text)
{
    // The text is only stored here; nothing is written to an item.
    editText_ = text;
    return 1;
}

int DataWindow::AcceptText()
{
    // The edit control of the widget writes through setItem; nothing is pending here.
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Objects and properties

QString DataWindow::objectProperty(int object, const QString &prop, long row, const QString &dflt) const
{
    // The object's index is the cache key of its expressions.
    return itemProperty(this->object(object), QString::number(object), prop, row, dflt);
}

// A property as written, or, when it is a default, a tab and an expression, the expression's
// value for the row (the default where there is none). Compiled expressions are kept by `key`.
QString DataWindow::itemProperty(const Item &it, const QString &key, const QString &prop, long row, const QString &dflt) const
{
    bool found = false;
    const QString v = it.get(prop, &found);
    if (!found) return dflt;
    const int tab = v.indexOf(u'\t');
    if (tab < 0) return v;
    // Keyed as "<key>.<prop in lower case>", for example "3.color" or "band.detail.color".
    auto &slot = d->propExprs[key + u'.' + prop.toLower()];
    // Recompiled only when the expression text after the tab differs from the cached one.
    if (!slot || slot->text() != v.mid(tab + 1)) slot = std::make_shared<Expression>(Expression::compile(v.mid(tab + 1), *this));
    // The text before the tab is the answer for an invalid expression, an invalid row or a null
    // result: "0\tif(amt<0,255,0)" gives "255" for a row with amt -5 and "0" outside the rows.
    if (!slot->isValid() || !d->validRow(row)) return v.left(tab);
    const EVal r = slot->evaluate(*this, row);
    if (r.isNull()) return v.left(tab);
    // A boolean result becomes "1" or "0".
    if (r.t == EVal::Bool) return r.n ? QStringLiteral("1") : QStringLiteral("0");
    return r.toQString();
}

QString DataWindow::bandProperty(const QString &band, const QString &prop, long row) const
{
    const Item *it = d->syn.find(band.toLower());
    // Dotted names such as "header.1" are refused here.
    if (!it || band.contains(u'.')) return {};
    d->view = &d->primary;
    return itemProperty(*it, QStringLiteral("band.") + band.toLower(), prop, row, QString());
}

long DataWindow::rowHeight(long row) const
{
    (void)row;
    // Read once per loaded definition and given for every row alike.
    if (!d->detailHeight) d->detailHeight = bandHeight(QStringLiteral("detail"));
    return *d->detailHeight;
}

long DataWindow::bandHeight(const QString &band) const
{
    const QString b = band.toLower();
    // "header.2" reads "header.height" of the group at level 2, and the answer is -1 when no group
    // has that level.
    if (b.startsWith(QLatin1String("header.")) || b.startsWith(QLatin1String("trailer."))) {
        const int dot = b.indexOf(u'.');
        const int level = b.mid(dot + 1).toInt();
        for (const auto &it : d->syn.items)
            if (it.kind == QLatin1String("group") && it.get(QStringLiteral("level")).toInt() == level)
                return it.get(b.left(dot) + QStringLiteral(".height"), QStringLiteral("0")).toLong();
        return -1;
    }
    // A band that exists but gives no height answers 0; a band that does not exist answers -1.
    if (const Item *it = d->syn.find(b)) return it->get(QStringLiteral("height"), QStringLiteral("0")).toLong();
    return -1;
}

QString DataWindow::objectText(int object, long row) const
{
    const Item &it = this->object(object);
    d->view = &d->primary;
    // Text and buttons show their text property, which may itself be an expression per row.
    if (it.kind == QLatin1String("text") || it.kind == QLatin1String("button")) return objectProperty(object, QStringLiteral("text"), row);
    const QString fmt = objectProperty(object, QStringLiteral("format"), row);
    if (it.kind == QLatin1String("column")) {
        // A positive id chooses the column; otherwise the object's name does.
        const int c = it.get(QStringLiteral("id")).toInt() > 0 ? it.get(QStringLiteral("id")).toInt() : columnNumber(it.name());
        if (c < 1 || c > columnCount()) return {};
        const EVal v = columnValue(c, row);
        if (it.has(QStringLiteral("checkbox.on"))) {
            const QString on = it.get(QStringLiteral("checkbox.on"));
            // A checkbox shows ☑ when the value's text equals checkbox.on, and ☐ otherwise, a null
            // included.
            return v.toQString() == on ? QStringLiteral("☑") : QStringLiteral("☐");
        }
        // Code-table display is used only for edit styles that carry codes, and only when the
        // table has entries; otherwise the value is formatted.
        if (it.get(QStringLiteral("edit.codetable")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || it.has(QStringLiteral("ddlb.required")) || it.has(QStringLiteral("radiobuttons.columns"))
            || it.has(QStringLiteral("dddw.name")))
            if (!codeTable(c).empty()) return lookupDisplay(c, row);
        return formatValue(v, fmt);
    }
    if (it.kind == QLatin1String("compute")) {
        // A computed field whose name resolves to a column, or to nothing, shows nothing.
        const int k = resolveName(it.name());
        if (k >= 0 || !d->validRow(row)) {
            // A computed field outside the rows (summary of an empty grid) still shows.
            if (k < 0) return formatValue(computeValue(-k, row), fmt);
            return {};
        }
        return formatValue(computeValue(-k, row), fmt);
    }
    return {};
}

} // namespace rt
