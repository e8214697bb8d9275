#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/datawindow_p.h"
#include "runtime/datawindow/dwformat.h"
#include "runtime/accesssql.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"
#include "runtime/runtimeerror.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <numeric>
#include <sqlite3.h>
#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>

namespace rt {

using namespace dw;

// ---------------------------------------------------------------------------------------------
// String pool

} // namespace rt

namespace rt::dw {

void *bigAllocate(size_t bytes)
{
    if (bytes >= kBigBlock) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    return ::operator new(bytes);
}

void bigFree(void *p, size_t bytes)
{
    if (!p) return;
    if (bytes >= kBigBlock) munmap(p, bytes);
    else ::operator delete(p);
}

static std::uint32_t hashBytes(std::string_view s)
{
    // 8 bytes at a time; texts here are short.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t k;
        std::memcpy(&k, s.data() + i, 8);
        h = (h ^ k) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 29;
    }
    std::uint64_t k = 0;
    if (s.size() > i) std::memcpy(&k, s.data() + i, s.size() - i);
    h = (h ^ k) * 0x94D049BB133111EBULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    return std::uint32_t(h >> 32) | 1u;   // never 0, so a slot with a hash is never empty
}

void StringPool::grow()
{
    BigVector<std::uint64_t> n(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const size_t mask = n.size() - 1;
    for (const std::uint64_t e : slots_) {
        if (!e) continue;
        size_t i = size_t(e >> 32) & mask;
        while (n[i]) i = (i + 1) & mask;
        n[i] = e;
    }
    slots_.swap(n);
}

std::uint32_t StringPool::intern(std::string_view s)
{
    if (!dedup_) return append(s);
    ++interns_;
    // After a few thousand texts, a column of nearly all different texts stops deduplicating.
    if (interns_ == 4096 && size() > 3000) {
        dedup_ = false;
        BigVector<std::uint64_t>().swap(slots_);
        return append(s);
    }
    if ((size_t(size()) + 1) * 2 > slots_.size()) grow();
    const std::uint32_t h = hashBytes(s);
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    while (const std::uint64_t e = slots_[i]) {
        if (std::uint32_t(e >> 32) == h) {
            const std::uint32_t id = std::uint32_t(e) - 1;
            if (get(id) == s) return id;
        }
        i = (i + 1) & mask;
    }
    const std::uint32_t id = append(s);
    slots_[i] = (std::uint64_t(h) << 32) | (id + 1);
    return id;
}

std::uint32_t StringPool::appendAll(const StringPool &other)
{
    const std::uint32_t first = size();
    dedup_ = false;
    BigVector<std::uint64_t>().swap(slots_);
    const std::uint32_t base = std::uint32_t(bytes_.size());
    bytes_.append(other.bytes_);
    offs_.reserve(offs_.size() + other.size());
    for (size_t i = 1; i < other.offs_.size(); ++i) offs_.push_back(base + other.offs_[i]);
    return first;
}

} // namespace rt::dw

namespace rt {

std::uint32_t DataWindow::Impl::newStoredRow()
{
    const auto r = std::uint32_t(status.size());
    for (auto &c : store) c.pushNull();
    status.push_back(std::uint8_t(ItemStatus::New));
    selected.push_back(0);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Error handler, clock, definition folders

namespace {

DbErrorHandler &dbErrorHandler()
{
    static DbErrorHandler h = [](long, const QString &text, const QString &) {
        rt::messagebox(QStringLiteral("数据库错误"), text, Icon::Information);
    };
    return h;
}

QStringList &folders()
{
    static QStringList f;
    return f;
}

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

bool isVisualKind(const QString &k)
{
    static const QStringList kinds = {"text", "column", "compute", "line", "rectangle", "ellipse",
                                      "roundrectangle", "bitmap", "button", "groupbox", "report",
                                      "graph", "ole", "tableblob"};
    return kinds.contains(k);
}

} // namespace

DbErrorHandler setDbErrorHandler(DbErrorHandler handler)
{
    DbErrorHandler old = dbErrorHandler();
    dbErrorHandler() = std::move(handler);
    return old;
}

QDateTime DataWindow::now() const { return rt::now(); }

void DataWindow::addDefinitionFolder(const QString &folder)
{
    if (!folders().contains(folder)) folders().prepend(folder);
}

void DataWindow::resetDefinitionFolders()
{
    static const QStringList atLoad = folders();
    folders() = atLoad;
}

QString DataWindow::findDefinition(const QString &name)
{
    QStringList dirs = folders();
    const QByteArray env = qgetenv("POINTS_DW_PATH");
    if (!env.isEmpty()) dirs += QString::fromLocal8Bit(env).split(u':');
    // The delivered definitions travel inside the program, wherever it is built or started.
    dirs << QStringLiteral(":/dw");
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
DataWindow::~DataWindow() = default;

const dw::Syntax &DataWindow::syntax() const { return d->syn; }

bool DataWindow::setDataObject(const QString &name)
{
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
    auto fresh = std::make_unique<Impl>();
    fresh->view = &fresh->primary;
    bool ok = text.isEmpty() ? true : fresh->syn.parse(text, error);
    if (ok) {
        if (const Item *t = fresh->syn.find(QStringLiteral("table"))) {
            for (const Item &c : t->children) {
                ColumnInfo ci;
                ci.name = c.name();
                ci.type = c.get(QStringLiteral("type"));
                ci.dbname = c.get(QStringLiteral("dbname"));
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
            auto it = argRe.globalMatch(t->get(QStringLiteral("arguments")));
            while (it.hasNext()) fresh->argNames.push_back(it.next().captured(1));
        }
        for (int i = 0; i < int(fresh->syn.items.size()); ++i) {
            const Item &it = fresh->syn.items[size_t(i)];
            if (!isVisualKind(it.kind)) continue;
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
        if (it.kind == QLatin1String("column") && it.get(QStringLiteral("tabsequence"), QStringLiteral("0")).toInt() > 0
            && it.get(QStringLiteral("tabsequence")).toInt() != 32766) {
            currentColumn_ = it.get(QStringLiteral("id")).toInt();
            break;
        }
    }
    notify();
    return ok;
}

int DataWindow::columnCount() const { return int(d->cols.size()); }
const DataWindow::ColumnInfo &DataWindow::columnInfo(int column) const { return d->cols[size_t(column - 1)]; }

int DataWindow::columnNumber(const QString &name) const
{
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
    if (const int c = columnNumber(name)) return c;
    for (int i = 0; i < int(d->computes.size()); ++i)
        if (d->computes[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return -(i + 1);
    return 0;
}

EVal DataWindow::columnValue(int column, long row) const
{
    if (!d->validRow(row) || column < 1 || column > columnCount()) return {};
    const std::uint32_t r = d->handle(row);
    const ColumnStore &c = d->store[size_t(column - 1)];
    if (c.nulls[r]) return {};
    switch (c.kind) {
    case Kind::Str: return EVal::view(c.pool.get(c.ids[r]));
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
    if (d->codes.size() != d->cols.size()) {
        d->codes.assign(d->cols.size(), {});
        d->codesValid.assign(d->cols.size(), 0);
    }
    if (d->codesValid[c]) return d->codes[c];
    auto &table = d->codes[c];
    table.clear();
    for (const QString &entry : d->cols[c].codeTable.split(u'/', Qt::SkipEmptyParts)) {
        const int tab = entry.lastIndexOf(u'\t');
        if (tab >= 0) table.emplace_back(entry.mid(tab + 1), entry.left(tab));
    }
    // A drop-down DataWindow: its data column is the code, its display column the text.
    const int o = objectIndex(d->cols[c].name);
    if (table.empty() && o >= 0 && object(o).has(QStringLiteral("dddw.name"))) {
        DataWindow *child = const_cast<DataWindow *>(this)->GetChild(d->cols[c].name);
        if (child && child->rowCount() == 0 && trans_) child->Retrieve();
        const QString data = object(o).get(QStringLiteral("dddw.datacolumn"));
        const QString shown = object(o).get(QStringLiteral("dddw.displaycolumn"), data);
        for (long r = 1; child && r <= child->rowCount(); ++r)
            table.emplace_back(child->GetItemString(r, data), child->GetItemString(r, shown));
    }
    d->codesValid[c] = 1;
    return table;
}

DataWindow *DataWindow::GetChild(const QString &column)
{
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
    const QString text = v.toQString();
    if (v.isNull()) return text;
    for (const auto &[code, shown] : codeTable(column)) {
        bool same = code == text;
        if (!same && v.t == EVal::Num) {
            const auto dcode = Decimal::parse(code);
            same = dcode && dcode->units() == v.n;
        }
        if (same) return shown;
    }
    return text;
}

// On the screen a page is what the control shows at once: a form of one record a page counts
// its records (page() of the record shown, pageCount() of all of them).
long DataWindow::page(long row) const
{
    (void)row;
    if (d->paging) return d->printPage;
    return (firstVisible_ - 1) / std::max<long>(1, visibleRowCount()) + 1;
}

long DataWindow::pageCount() const
{
    if (d->paging) return pageCount_;
    const long perPage = std::max<long>(1, visibleRowCount());
    return std::max<long>(1, (rowCount() + perPage - 1) / perPage);
}

void DataWindow::groupRange(int level, long row, long &first, long &last) const
{
    first = 1;
    last = rowCount();
    if (level < 1 || !d->validRow(row)) return;
    const Item *g = nullptr;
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
    for (auto *buf : {&d->primary, &d->filtered})
        for (auto r : *buf) {
            const auto s = ItemStatus(d->status[r]);
            if (s == ItemStatus::DataModified || s == ItemStatus::NewModified) ++n;
        }
    return n;
}

int DataWindow::Reset()
{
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
            d->view = &d->primary;
            d->primary.push_back(r);
            SetItem(long(d->primary.size()), c + 1, init.compare(QLatin1String("today"), Qt::CaseInsensitive) == 0
                                                        ? Value(now().date()) : Value(init));
            d->primary.pop_back();
        }
    }
    d->status[r] = std::uint8_t(ItemStatus::New);
    long row;
    if (before == 0) { d->primary.push_back(r); row = rowCount(); }
    else { d->primary.insert(d->primary.begin() + (before - 1), r); row = before; }
    notify();
    return row;
}

int DataWindow::DeleteRow(long row)
{
    if (row == 0) row = currentRow_;
    if (row < 1 || row > rowCount()) return -1;
    const std::uint32_t r = d->primary[size_t(row - 1)];
    d->primary.erase(d->primary.begin() + (row - 1));
    const auto s = ItemStatus(d->status[r]);
    if (s != ItemStatus::New && s != ItemStatus::NewModified) d->deleted.push_back(r);
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
    notify();
    return 1;
}

int DataWindow::RowsDiscard(long first, long last)
{
    if (first < 1 || last > rowCount() || first > last) return -1;
    d->primary.erase(d->primary.begin() + (first - 1), d->primary.begin() + last);
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
    notify();
    return 1;
}

ItemStatus DataWindow::GetItemStatus(long row, const QString &column) const
{
    if (row < 1 || row > rowCount()) return ItemStatus::NotModified;
    const std::uint32_t r = d->primary[size_t(row - 1)];
    if (column.isEmpty()) return ItemStatus(d->status[r]);
    const int c = columnNumber(column);
    if (c == 0) return ItemStatus::NotModified;
    return d->modifiedItems.count((std::uint64_t(r) << 16) | std::uint64_t(c)) ? ItemStatus::DataModified
                                                                                : ItemStatus::NotModified;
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
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount()) return -1;
    const std::uint32_t r = d->primary[size_t(row - 1)];
    ColumnStore &c = d->store[size_t(column - 1)];
    std::int64_t raw = 0;
    bool null = v.isNull();
    if (!null) {
        switch (c.kind) {
        case Kind::Str: {
            const QString s = v.type() == Value::Type::Decimal ? v.toDecimal().toString() : v.toString();
            raw = c.pool.intern(s.toStdString());
            break;
        }
        case Kind::Num: {
            if (v.type() == Value::Type::String) {
                const auto dv = Decimal::parse(v.toString());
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
    d->modifiedItems.insert((std::uint64_t(r) << 16) | std::uint64_t(column));
    notify();
    return 1;
}

QString DataWindow::getDisplayText(long row, const QString &name) const
{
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
    rowsMoving();
    const int r = applyFilter();
    notify();
    return r;
}

int DataWindow::applyFilter()
{
    // Every row comes back first, in the order it stood, then the filter picks.
    BigVector<std::uint32_t> all;
    all.reserve(d->primary.size() + d->filtered.size());
    all.insert(all.end(), d->primary.begin(), d->primary.end());
    all.insert(all.end(), d->filtered.begin(), d->filtered.end());
    d->primary.clear();
    d->filtered.clear();
    if (!d->filterExpr.isValid()) {
        d->primary = std::move(all);
    } else {
        d->view = &all;
        const long n = long(all.size());
        std::vector<std::uint8_t> keep(size_t(n), 0);
        for (long row = 1; row <= n; ++row) keep[size_t(row - 1)] = d->filterExpr.evaluate(*this, row).isTrue();
        d->view = &d->primary;
        d->primary.reserve(size_t(n));
        for (long i = 0; i < n; ++i) (keep[size_t(i)] ? d->primary : d->filtered).push_back(all[size_t(i)]);
        d->primary.shrink_to_fit();
    }
    d->view = &d->primary;
    // Rows keep the grid's order: its sort when one is set, else the order they arrived in.
    if (!d->sortKeys.empty()) applySort();
    else std::sort(d->primary.begin(), d->primary.end());
    if (currentRow_ > rowCount()) currentRow_ = rowCount();
    if (currentRow_ == 0 && rowCount() > 0) currentRow_ = 1;
    if (firstVisible_ > std::max<long>(1, rowCount())) firstVisible_ = std::max<long>(1, rowCount());
    return 1;
}

int DataWindow::SetSort(const QString &keys)
{
    std::vector<SortKey> parsed;
    const QString t = keys.trimmed();
    for (const QString &part : t.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // "a A b D" without commas is a list too.
        for (int i = 0; i < words.size(); ++i) {
            SortKey k;
            k.column = resolveName(words[i]);
            if (k.column == 0) return -1;
            if (i + 1 < words.size() && (words[i + 1].compare(QLatin1String("A"), Qt::CaseInsensitive) == 0
                                         || words[i + 1].compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)) {
                k.descending = words[i + 1].compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
                ++i;
            }
            parsed.push_back(k);
        }
    }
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

int DataWindow::applySort()
{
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
                std::vector<std::uint32_t> order(c.pool.size());
                std::iota(order.begin(), order.end(), 0u);
                std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return c.pool.get(a) < c.pool.get(b); });
                std::vector<std::uint32_t> rank(order.size());
                for (std::uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
                for (size_t i = 0; i < n; ++i) {
                    const auto r = d->primary[i];
                    kc.null[i] = c.nulls[r];
                    kc.v[i] = c.nulls[r] ? 0 : rank[c.ids[r]];
                }
            } else {
                for (size_t i = 0; i < n; ++i) {
                    const auto r = d->primary[i];
                    kc.null[i] = c.nulls[r];
                    kc.v[i] = c.nums[r];
                }
            }
        } else {
            // Computed keys: evaluate once per row, then rank the distinct texts or numbers.
            std::vector<EVal> vals(n);
            d->view = &d->primary;
            for (size_t i = 0; i < n; ++i) vals[i] = computeValue(-k.column, long(i + 1));
            std::vector<std::uint32_t> order(n);
            std::iota(order.begin(), order.end(), 0u);
            auto less = [&](std::uint32_t a, std::uint32_t b) {
                const EVal &x = vals[a], &y = vals[b];
                if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
                if (x.t == EVal::Str && y.t == EVal::Str) return x.str() < y.str();
                return x.n < y.n;
            };
            std::stable_sort(order.begin(), order.end(), less);
            std::int64_t rank = 0;
            for (size_t i = 0; i < n; ++i) {
                if (i > 0 && less(order[i - 1], order[i])) ++rank;
                kc.v[order[i]] = rank;
                kc.null[order[i]] = vals[order[i]].isNull();
            }
        }
        keys.push_back(std::move(kc));
    }
    std::vector<std::uint32_t> perm(n);
    std::iota(perm.begin(), perm.end(), 0u);
    std::stable_sort(perm.begin(), perm.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const KeyCol &k : keys) {
            // Nulls sort before every value.
            const bool na = k.null[a], nb = k.null[b];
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
    const Expression e = Expression::compile(expression, *this);
    if (!e.isValid()) return -1;
    d->view = &d->primary;
    const long n = rowCount();
    if (n == 0) return 0;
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
    if (row < firstVisible_) setFirstVisibleRow(row);
    else if (row >= firstVisible_ + shown) setFirstVisibleRow(row - shown + 1);
    return 1;
}

void DataWindow::setFirstVisibleRow(long row)
{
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
    for (long r = std::max<long>(after + 1, 1); r <= rowCount(); ++r) if (IsSelected(r)) return r;
    return 0;
}

int DataWindow::SetRedraw(bool on)
{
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
    auto &slot = d->propExprs[key + u'.' + prop.toLower()];
    if (!slot || slot->text() != v.mid(tab + 1)) slot = std::make_shared<Expression>(Expression::compile(v.mid(tab + 1), *this));
    if (!slot->isValid() || !d->validRow(row)) return v.left(tab);
    const EVal r = slot->evaluate(*this, row);
    if (r.isNull()) return v.left(tab);
    if (r.t == EVal::Bool) return r.n ? QStringLiteral("1") : QStringLiteral("0");
    return r.toQString();
}

QString DataWindow::bandProperty(const QString &band, const QString &prop, long row) const
{
    const Item *it = d->syn.find(band.toLower());
    if (!it || band.contains(u'.')) return {};
    d->view = &d->primary;
    return itemProperty(*it, QStringLiteral("band.") + band.toLower(), prop, row, QString());
}

long DataWindow::bandHeight(const QString &band) const
{
    const QString b = band.toLower();
    if (b.startsWith(QLatin1String("header.")) || b.startsWith(QLatin1String("trailer."))) {
        const int dot = b.indexOf(u'.');
        const int level = b.mid(dot + 1).toInt();
        for (const auto &it : d->syn.items)
            if (it.kind == QLatin1String("group") && it.get(QStringLiteral("level")).toInt() == level)
                return it.get(b.left(dot) + QStringLiteral(".height"), QStringLiteral("0")).toLong();
        return -1;
    }
    if (const Item *it = d->syn.find(b)) return it->get(QStringLiteral("height"), QStringLiteral("0")).toLong();
    return -1;
}

QString DataWindow::objectText(int object, long row) const
{
    const Item &it = this->object(object);
    d->view = &d->primary;
    if (it.kind == QLatin1String("text") || it.kind == QLatin1String("button")) return objectProperty(object, QStringLiteral("text"), row);
    const QString fmt = objectProperty(object, QStringLiteral("format"), row);
    if (it.kind == QLatin1String("column")) {
        const int c = it.get(QStringLiteral("id")).toInt() > 0 ? it.get(QStringLiteral("id")).toInt() : columnNumber(it.name());
        if (c < 1 || c > columnCount()) return {};
        const EVal v = columnValue(c, row);
        if (it.has(QStringLiteral("checkbox.on"))) {
            const QString on = it.get(QStringLiteral("checkbox.on"));
            return v.toQString() == on ? QStringLiteral("☑") : QStringLiteral("☐");
        }
        if (it.get(QStringLiteral("edit.codetable")).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || it.has(QStringLiteral("ddlb.required")) || it.has(QStringLiteral("radiobuttons.columns"))
            || it.has(QStringLiteral("dddw.name")))
            if (!codeTable(c).empty()) return lookupDisplay(c, row);
        return formatValue(v, fmt);
    }
    if (it.kind == QLatin1String("compute")) {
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

// ---------------------------------------------------------------------------------------------
// Describe, Modify, Evaluate

std::shared_ptr<const Expression> DataWindow::Impl::evalExpression(const QString &text, const DataWindow &host) const
{
    if (const auto it = evalExprs.find(text); it != evalExprs.end()) return it->second;
    if (evalExprs.size() >= 1024) evalExprs.clear();
    auto e = std::make_shared<const Expression>(Expression::compile(text, host));
    evalExprs.emplace(text, e);
    return e;
}

Value DataWindow::evaluate(const QString &expression, long row) const
{
    d->view = &d->primary;
    const auto e = d->evalExpression(expression, *this);
    if (!e->isValid()) return {};
    return e->evaluate(*this, row).toValue();
}

namespace {

// What the drawing takes for a property the definition leaves out; "!" for what the engine
// does not know.
QString propDefault(const QString &kind, const QString &p)
{
    static const QHash<QString, QString> common = {
        {"x", "0"}, {"y", "0"}, {"width", "0"}, {"height", "0"}, {"visible", "1"}, {"border", "0"},
        {"color", "0"}, {"background.mode", "1"}, {"background.color", "16777215"},
        {"font.face", "宋体"}, {"font.height", "-9"}, {"font.weight", "400"}, {"font.italic", "0"},
        {"font.underline", "0"}, {"alignment", "0"}, {"tag", ""},
    };
    if (kind == QLatin1String("line") || kind == QLatin1String("rectangle") || kind == QLatin1String("ellipse")) {
        static const QStringList shapes = {"x", "y", "width", "height", "visible", "x1", "y1", "x2", "y2",
                                           "pen.color", "brush.color", "background.mode", "background.color", "tag"};
        if (!shapes.contains(p)) return QStringLiteral("!");
    }
    if (p == QLatin1String("format") && (kind == QLatin1String("column") || kind == QLatin1String("compute")))
        return QStringLiteral("[general]");
    if (kind == QLatin1String("column")) {
        if (p == QLatin1String("edit.codetable")) return QStringLiteral("no");
        static const QStringList editProps = {"checkbox.on", "checkbox.off", "dddw.name", "ddlb.required",
                                              "radiobuttons.columns", "tabsequence"};
        if (editProps.contains(p)) return p == QLatin1String("tabsequence") ? QStringLiteral("0") : QStringLiteral("?");
    }
    return common.value(p, QStringLiteral("!"));
}

// A per-row property is answered as the default, a tab and the expression in double quotes.
QString answerOf(const QString &v) { return v.contains(u'\t') ? u'"' + v + u'"' : v; }

} // namespace

QString DataWindow::Describe(const QString &request) const
{
    const QString req = request.trimmed();
    const QString low = req.toLower();
    if (low.startsWith(QLatin1String("evaluate"))) {
        const int open = req.indexOf(u'(');
        const int close = req.lastIndexOf(u')');
        const int comma = req.lastIndexOf(u',', close);
        if (open < 0 || close < 0 || comma < open) return QStringLiteral("!");
        QString expr = req.mid(open + 1, comma - open - 1).trimmed();
        if (expr.size() >= 2 && (expr[0] == u'\'' || expr[0] == u'"') && expr.back() == expr[0])
            expr = expr.mid(1, expr.size() - 2);
        const long row = req.mid(comma + 1, close - comma - 1).trimmed().toLong();
        d->view = &d->primary;
        const auto e = d->evalExpression(expr, *this);
        if (!e->isValid()) return QStringLiteral("!");
        const EVal v = e->evaluate(*this, row);
        if (v.t == EVal::Bool) return v.n ? QStringLiteral("true") : QStringLiteral("false");
        return v.toQString();
    }
    const int dot = req.indexOf(u'.');
    if (dot < 0) return QStringLiteral("!");
    const QString obj = low.left(dot);
    const QString prop = low.mid(dot + 1);
    if (obj == QLatin1String("datawindow")) {
        const Item *dwi = d->syn.find(QStringLiteral("datawindow"));
        if (prop == QLatin1String("processing")) return dwStyle() == Style::Grid ? QStringLiteral("1") : dwi ? dwi->get(QStringLiteral("processing"), QStringLiteral("0")) : QStringLiteral("0");
        if (prop == QLatin1String("objects")) {
            QStringList names;
            for (int i = 0; i < objectCount(); ++i) if (!object(i).name().isEmpty()) names << object(i).name();
            return names.join(u'\t');
        }
        if (prop == QLatin1String("bands")) {
            QStringList bands{QStringLiteral("header")};
            int levels = 0;
            for (const auto &it : d->syn.items) if (it.kind == QLatin1String("group")) ++levels;
            for (int l = 1; l <= levels; ++l) bands << QStringLiteral("header.%1").arg(l);
            bands << QStringLiteral("detail");
            for (int l = levels; l >= 1; --l) bands << QStringLiteral("trailer.%1").arg(l);
            bands << QStringLiteral("summary") << QStringLiteral("footer");
            return bands.join(u'\t');
        }
        if (prop == QLatin1String("syntax")) return d->syn.toText();
        if (prop == QLatin1String("column.count")) return QString::number(columnCount());
        if (prop == QLatin1String("rows_per_detail")) {
            const Item *det = d->syn.find(QStringLiteral("detail"));
            QString v = det ? det->get(QStringLiteral("rows_per_detail")) : QString();
            if (v.isEmpty() && dwi) v = dwi->get(QStringLiteral("rows_per_detail"));
            return v.isEmpty() ? QStringLiteral("1") : v;
        }
        if (prop == QLatin1String("table.select")) return GetSQLSelect();
        if (prop == QLatin1String("table.update")) {
            const Item *t = d->syn.find(QStringLiteral("table"));
            return t ? t->get(QStringLiteral("update")) : QString();
        }
        static const QRegularExpression bandRe(QStringLiteral("^(header|detail|summary|footer|header\\.\\d+|trailer\\.\\d+)\\.height$"));
        if (const auto m = bandRe.match(prop); m.hasMatch()) {
            const long h = bandHeight(m.captured(1));
            return h < 0 ? QStringLiteral("!") : QString::number(h);
        }
        if (dwi) { bool f; const QString v = dwi->get(prop, &f); if (f) return answerOf(v); }
        return QStringLiteral("!");
    }
    // "#n.name" and "#n.<property>" address a column by number.
    QString name = req.left(dot);
    if (name.startsWith(u'#')) {
        const int c = columnNumber(name);
        if (c == 0) return QStringLiteral("!");
        name = d->cols[size_t(c - 1)].name;
        // The name of the object showing the column, as its header "<name>_t" is named.
        if (prop == QLatin1String("name")) {
            const int shown = objectIndex(name);
            return shown >= 0 && object(shown).kind == QLatin1String("column") ? object(shown).name() : name;
        }
    }
    const int o = objectIndex(name);
    const int col = columnNumber(name);
    if (o < 0) {
        // A column of the table without an object of its own.
        if (col == 0) return QStringLiteral("!");
        const ColumnInfo &ci = d->cols[size_t(col - 1)];
        if (prop == QLatin1String("coltype")) return ci.type.toLower();
        if (prop == QLatin1String("id")) return QString::number(col);
        if (prop == QLatin1String("name")) return ci.name;
        if (prop == QLatin1String("dbname")) return ci.dbname;
        if (prop == QLatin1String("values")) return ci.codeTable;
        if (prop == QLatin1String("type")) return QStringLiteral("column");
        if (prop == QLatin1String("visible")) return QStringLiteral("0");
        return QStringLiteral("!");
    }
    const Item &it = object(o);
    if (prop == QLatin1String("type")) return it.kind;
    if (prop == QLatin1String("name")) return it.name();
    if (it.kind == QLatin1String("column")) {
        const int c = it.get(QStringLiteral("id")).toInt() > 0 ? it.get(QStringLiteral("id")).toInt() : col;
        if (c < 1 || c > columnCount()) return QStringLiteral("!");
        const ColumnInfo &ci = d->cols[size_t(c - 1)];
        if (prop == QLatin1String("coltype")) return ci.type.toLower();
        if (prop == QLatin1String("id")) return QString::number(c);
        if (prop == QLatin1String("dbname")) return ci.dbname;
        if (prop == QLatin1String("values")) return ci.codeTable;
        if (prop == QLatin1String("key")) return ci.key ? QStringLiteral("yes") : QStringLiteral("no");
        if (prop == QLatin1String("update")) return ci.updatable ? QStringLiteral("yes") : QStringLiteral("no");
    } else if (it.kind == QLatin1String("compute")) {
        if (prop == QLatin1String("coltype")) {
            bool f;
            const QString t = it.get(QStringLiteral("coltype"), &f);
            if (f) return t.toLower();
            d->view = &d->primary;
            const int k = resolveName(it.name());
            // The type is that of the value; rows where it is NULL tell nothing, so the first
            // rows are looked at until one has a value.
            EVal v;
            for (long r = 1; k < 0 && r <= std::min<long>(rowCount(), 1000) && v.isNull(); ++r) v = computeValue(-k, r);
            switch (v.t) {
            case EVal::Num: return QStringLiteral("number");
            case EVal::Date: return QStringLiteral("date");
            case EVal::DateTime: return QStringLiteral("datetime");
            case EVal::Time: return QStringLiteral("time");
            default: return QStringLiteral("char(255)");
            }
        }
        if (prop == QLatin1String("id")) return QStringLiteral("!");
    } else {
        if (prop == QLatin1String("coltype") || prop == QLatin1String("id")) return QStringLiteral("!");
    }
    bool found = false;
    const QString v = it.get(prop, &found);
    if (found) return answerOf(v);
    return propDefault(it.kind, prop);
}

QString DataWindow::Modify(const QString &request)
{
    // One or more "path=value" settings separated by blanks. A request that is refused leaves
    // the definition as it was, the settings before the bad one included.
    const Syntax before = d->syn;
    auto refuse = [&](const QString &text) {
        d->syn = before;
        return text;
    };
    static const QRegularExpression propertyName(QStringLiteral("^[A-Za-z0-9_#]+(\\.[A-Za-z0-9_#]+)*$"));
    const QString s = request;
    int i = 0;
    auto skip = [&] { while (i < s.size() && s[i].isSpace()) ++i; };
    bool changedAny = false;
    while (true) {
        skip();
        if (i >= s.size()) break;
        const int st = i;
        while (i < s.size() && s[i] != u'=' && !s[i].isSpace()) ++i;
        const QString path = s.mid(st, i - st);
        skip();
        if (i >= s.size() || s[i] != u'=') return refuse(QStringLiteral("Line 1 Column %1: incorrect syntax.").arg(i + 1));
        ++i;
        skip();
        QString value;
        bool quoted = false;
        if (i < s.size() && (s[i] == u'\'' || s[i] == u'"')) {
            quoted = true;
            if (!dw::readQuoted(s, i, value)) return refuse(QStringLiteral("Line 1 Column %1: unterminated text.").arg(st + 1));
        } else {
            const int vs = i;
            while (i < s.size() && !s[i].isSpace()) ++i;
            value = s.mid(vs, i - vs);
        }
        const int dot = path.indexOf(u'.');
        if (dot < 0) return refuse(QStringLiteral("Unknown property: ") + path);
        const QString obj = path.left(dot);
        const QString prop = path.mid(dot + 1);
        if (!propertyName.match(prop).hasMatch()) return refuse(QStringLiteral("Unknown property: ") + path);
        if (obj.compare(QLatin1String("datawindow"), Qt::CaseInsensitive) == 0) {
            if (prop.compare(QLatin1String("table.select"), Qt::CaseInsensitive) == 0) { SetSQLSelect(value); continue; }
            if (Item *dwi = d->syn.find(QStringLiteral("datawindow"))) dwi->set(prop.toLower(), value, quoted);
            else { Item n; n.kind = QStringLiteral("datawindow"); n.set(prop.toLower(), value, quoted); d->syn.items.insert(d->syn.items.begin(), n); }
            changedAny = true;
            continue;
        }
        const int o = objectIndex(obj);
        if (o < 0) return refuse(QStringLiteral("Unknown object: ") + obj);
        Item &it = d->syn.items[size_t(d->objects[size_t(o)])];
        it.set(prop.toLower(), value, quoted || prop.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0);
        d->propExprs.erase(QString::number(o) + u'.' + prop.toLower());
        if (it.kind == QLatin1String("compute") && prop.compare(QLatin1String("expression"), Qt::CaseInsensitive) == 0) {
            for (auto &c : d->computes) if (c.item == d->objects[size_t(o)]) c.compiled = false;
        }
        changedAny = true;
    }
    if (changedAny) {
        // A bare value the definition's reader would take apart ("5)", "(a") is refused: the
        // definition must read back as it now stands.
        const QString text = d->syn.toText();
        Syntax back;
        if (!back.parse(text) || back.toText() != text) return refuse(QStringLiteral("Line 1 Column 1: incorrect syntax."));
        notify();
    }
    return {};
}

QString DataWindow::GetSQLSelect() const
{
    const Item *t = d->syn.find(QStringLiteral("table"));
    return t ? t->get(QStringLiteral("retrieve")) : QString();
}

bool DataWindow::SetSQLSelect(const QString &sql)
{
    Item *t = d->syn.find(QStringLiteral("table"));
    if (!t) return false;
    t->set(QStringLiteral("retrieve"), sql, true);
    return true;
}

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
// A plain SELECT over one driving table (joins and conditions allowed; no ORDER BY, grouping,
// DISTINCT, aggregates, sub-selects or LIMIT) is read in rowid ranges of its first table, each
// range on a read-only connection of its own, and the parts are joined in rowid order. It is
// used only when the connection has no pending changes to the tables read, so every row it
// reads is what the connection itself would read; otherwise, and on any failure, the rows are
// read in one pass.

namespace {

std::int64_t parallelMinRows = 200000;

struct Partition {
    std::vector<ColumnStore> cols;
    std::uint32_t rows = 0;
    bool ok = false;
};

// The SQL with a rowid range of its driving table, or "" when it is not of the plain kind.
QString rangedSql(const QString &sql, QString *table)
{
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
    const QString ref = m.captured(3).isEmpty() ? m.captured(1) : m.captured(3);
    const QString range = ref + QStringLiteral(".rowid BETWEEN :rt_rowid_from AND :rt_rowid_to");
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto w = where.match(sql);
    if (!w.hasMatch()) return sql + QStringLiteral(" WHERE ") + range;
    if (sql.indexOf(where, w.capturedEnd()) >= 0) return {};
    return sql.left(w.capturedEnd()) + u' ' + range + QStringLiteral(" AND (") + sql.mid(w.capturedEnd()) + u')';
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

long DataWindow::Retrieve(const std::vector<Value> &args)
{
    // Without a transaction or a definition to read there is nothing to ask the database.
    if (!trans_ || columnCount() == 0 || GetSQLSelect().trimmed().isEmpty()) return -1;
    const QString access = GetSQLSelect();
    sqlite3 *db = trans_->handle();
    const QString sql = accesssql::canonicalDateLiterals(db, Transaction::mapSql(access));
    auto fail = [&](long code, const QString &text) {
        trans_->setError(code, text);
        reportDbError(code, text, access);
        notify();
        return -1L;
    };
    if (!db) return fail(-1, trans_->sqlerrtext.isEmpty() ? QStringLiteral("没有连接到数据库") : trans_->sqlerrtext);
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
        return fail(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    const Params params = retrieveParams(st, d->argNames, args);
    QString bindError;
    if (!Transaction::bind(st, params, &bindError)) {
        sqlite3_finalize(st);
        return fail(Transaction::kBadValue, bindError);
    }
    // Everything held before goes, as with Reset.
    rowsReplaced();
    for (auto &c : d->store) c.clear();
    d->primary.clear(); d->filtered.clear(); d->deleted.clear();
    d->status.clear(); d->selected.clear(); d->originals.clear(); d->modifiedItems.clear();

    int rc = SQLITE_DONE;
    std::uint32_t n = 0;
    // Other connections read what this one reads unless its pending writes touch these tables.
    if (!trans_->pendingWritesTouch(st) && readParallel(db, sql, params, n)) {
        sqlite3_finalize(st);
        st = nullptr;
    } else {
        // Room for as many rows as last time, so the columns are not copied while they grow.
        const size_t hint = std::max<size_t>(retrieveHint_, 1024);
        for (auto &c : d->store) c.reserve(hint);
        rc = readRows(st, d->store, n);
    }
    if (rc == kValueOutOfRange) {
        sqlite3_finalize(st);
        Reset();
        return fail(Transaction::kBadValue, QStringLiteral("Decimal value out of range"));
    }
    if (rc != SQLITE_DONE) {
        const long code = sqlite3_errcode(db);
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        Reset();
        return fail(code, text);
    }
    if (st) sqlite3_finalize(st);
    for (auto &c : d->store) c.trim();
    retrieveHint_ = n;
    d->status.assign(n, std::uint8_t(ItemStatus::NotModified));
    d->selected.assign(n, 0);
    d->primary.resize(n);
    std::iota(d->primary.begin(), d->primary.end(), 0u);
    currentRow_ = n > 0 ? 1 : 0;
    firstVisible_ = 1;
    applyFilter();
    trans_->setSuccess(long(n));
    notify();
    return rowCount();
}


bool DataWindow::readParallel(sqlite3 *db, const QString &sql, const Params &params, std::uint32_t &rows)
{
    const bool pendingWrite = sqlite3_txn_state(db, nullptr) == SQLITE_TXN_WRITE;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file) return false;
    QString table;
    const QString ranged = rangedSql(sql, &table);
    if (ranged.isEmpty()) return false;
    std::int64_t lo = 0, hi = -1;
    {
        sqlite3_stmt *st = nullptr;
        const QByteArray q = (QStringLiteral("SELECT min(rowid), max(rowid) FROM ") + table).toUtf8();
        if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
            lo = sqlite3_column_int64(st, 0);
            hi = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    if (hi - lo + 1 < parallelMinRows) return false;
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

void DataWindow::reportDbError(long code, const QString &text, const QString &sql)
{
    if (onDbError && onDbError(code, text) == 1) return;
    dbErrorHandler()(code, text, sql);
}

void DataWindow::ResetUpdate()
{
    for (auto *buf : {&d->primary, &d->filtered})
        for (auto r : *buf) d->status[r] = std::uint8_t(ItemStatus::NotModified);
    d->deleted.clear();
    d->originals.clear();
    d->modifiedItems.clear();
}

int DataWindow::Update(bool accept, bool resetFlags)
{
    if (accept && AcceptText() != 1) return -1;
    if (!trans_) return -1;
    const Item *t = d->syn.find(QStringLiteral("table"));
    const QString table = t ? t->get(QStringLiteral("update")) : QString();
    const int where = t ? t->get(QStringLiteral("updatewhere"), QStringLiteral("0")).toInt() : 0;

    struct Stmt { QString sql; Params binds; };
    std::vector<Stmt> work;
    auto dbcol = [&](int c) {
        QString n = d->cols[size_t(c - 1)].dbname;
        if (n.isEmpty()) n = d->cols[size_t(c - 1)].name;
        const int dot = n.lastIndexOf(u'.');
        return u'"' + (dot >= 0 ? n.mid(dot + 1) : n) + u'"';
    };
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

    bool anyWork = !d->deleted.empty();
    for (auto *buf : {&d->primary, &d->filtered})
        for (auto r : *buf) {
            const auto st = ItemStatus(d->status[r]);
            if (st == ItemStatus::DataModified || st == ItemStatus::NewModified) anyWork = true;
        }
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
    sqlite3 *db = trans_->handle();
    if (!db) { trans_->setError(-1, trans_->sqlerrtext); return -1; }
    trans_->beginIfNeeded();
    long total = 0;
    for (const Stmt &s : work) {
        sqlite3_stmt *st = nullptr;
        const QByteArray u = s.sql.toUtf8();
        int rc = sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr);
        if (rc == SQLITE_OK) {
            QString bindError;
            if (!Transaction::bind(st, s.binds, &bindError)) {
                sqlite3_finalize(st);
                trans_->setError(Transaction::kBadValue, bindError);
                reportDbError(Transaction::kBadValue, bindError, s.sql);
                return -1;
            }
            rc = sqlite3_step(st);
        }
        if (rc != SQLITE_DONE) {
            const long code = sqlite3_extended_errcode(db);
            const QString text = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            trans_->setError(code, text);
            reportDbError(code, text, s.sql);
            return -1;
        }
        // An UPDATE or DELETE that finds no row means another user changed it meanwhile.
        const int changes = sqlite3_changes(db);
        sqlite3_finalize(st);
        if (changes == 0 && !s.sql.startsWith(QLatin1String("INSERT"))) {
            const QString text = QStringLiteral("Row changed between retrieve and update.");
            trans_->setError(-1, text);
            reportDbError(-1, text, s.sql);
            return -1;
        }
        total += changes;
    }
    if (resetFlags) ResetUpdate();
    trans_->setSuccess(total);
    return 1;
}

size_t DataWindow::memoryUsage() const
{
    size_t n = 0;
    for (const auto &c : d->store)
        n += c.nums.capacity() * 8 + c.ids.capacity() * 4 + c.nulls.capacity() / 8 + c.pool.memory();
    n += (d->primary.capacity() + d->filtered.capacity() + d->deleted.capacity()) * 4;
    n += d->status.capacity() + d->selected.capacity();
    return n;
}

} // namespace rt
