/*
 * Answers Describe and Modify requests against the DataWindow definition, and evaluates
 * expressions for scripts and for Describe("evaluate(...)"). Expressions compile once per distinct
 * text into a shared cache on Impl, which Modify empties after any accepted change so later
 * evaluations see the new definition. Describe reads properties from the parsed syntax items, from
 * the column list, or from propDefault when an object leaves a property out. Modify edits the same
 * syntax items in place but restores a copy when any setting is refused. It also drops the
 * per-object compiled expressions it touches, then calls notify().
 */
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/datawindow_p.h"

#include <QRegularExpression>
#include <algorithm>

namespace rt {

using namespace dw;

// ---------------------------------------------------------------------------------------------
// Describe, Modify, Evaluate

std::shared_ptr<const Expression> DataWindow::Impl::evalExpression(const QString &text, const DataWindow &host) const
{
    // The cache is keyed by the exact expression text, so texts that differ only in spacing
    // compile separately; invalid compilations are cached too and answer the same way next time.
    if (const auto it = evalExprs.find(text); it != evalExprs.end()) return it->second;
    // The whole cache is dropped at 1024 entries rather than evicting one. Callers holding a
    // returned shared_ptr keep their Expression alive across the clear.
    if (evalExprs.size() >= 1024) evalExprs.clear();
    auto e = std::make_shared<const Expression>(Expression::compile(text, host));
    evalExprs.emplace(text, e);
    return e;
}

QString DataWindow::evaluateText(const QString &expression, long row) const
{
    // Evaluation always reads the primary buffer, whatever view an earlier call left selected.
    d->view = &d->primary;
    const auto e = d->evalExpression(expression, *this);
    if (!e->isValid()) return QStringLiteral("!");
    const EVal v = e->evaluate(*this, row);
    // Booleans are spelled as words here; every other value type goes through the value's own text
    // conversion.
    if (v.t == EVal::Bool) return v.n ? QStringLiteral("true") : QStringLiteral("false");
    return v.toQString();
}

std::shared_ptr<const Expression> DataWindow::compiledExpression(const QString &expression) const
{
    return d->evalExpression(expression, *this);
}

EVal DataWindow::evaluateCompiled(const Expression &expression, long row) const
{
    d->view = &d->primary;
    // An expression that did not compile yields a default EVal, which the callers treat as empty.
    if (!expression.isValid()) return {};
    return expression.evaluate(*this, row);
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
    // Used for any kind not handled above; a property missing here answers "!".
    static const QHash<QString, QString> common = {
        {"x", "0"}, {"y", "0"}, {"width", "0"}, {"height", "0"}, {"visible", "1"}, {"border", "0"},
        {"color", "0"}, {"background.mode", "1"}, {"background.color", "16777215"},
        {"font.face", "宋体"}, {"font.height", "-9"}, {"font.weight", "400"}, {"font.italic", "0"},
        {"font.underline", "0"}, {"alignment", "0"}, {"tag", ""},
    };
    // Shapes answer only their own properties. An entry of the list that common lacks, such as
    // "x1" or "pen.color", still falls through to common and answers "!".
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
        // Edit-style properties answer "?" when unset, except tabsequence, which answers "0"
        // because a column without it takes no tab stop.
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
    // Example: evaluate('max(a, b)', 3) takes the first "(" and the last ")". The row is the text
    // after the last comma before that ")", so commas inside the expression stay in it. A missing
    // comma gives -1, which fails the comma < open test.
    if (low.startsWith(QLatin1String("evaluate"))) {
        const int open = req.indexOf(u'(');
        const int close = req.lastIndexOf(u')');
        const int comma = req.lastIndexOf(u',', close);
        if (open < 0 || close < 0 || comma < open) return QStringLiteral("!");
        QString expr = req.mid(open + 1, comma - open - 1).trimmed();
        if (expr.size() >= 2 && (expr[0] == u'\'' || expr[0] == u'"') && expr.back() == expr[0])
            expr = expr.mid(1, expr.size() - 2);
        // A row that is not a number reads as 0.
        const long row = req.mid(comma + 1, close - comma - 1).trimmed().toLong();
        return evaluateText(expr, row);
    }
    const int dot = req.indexOf(u'.');
    if (dot < 0) return QStringLiteral("!");
    // Object and property are split at the first dot and lowercased, so lookups below compare
    // against lowercase names.
    const QString obj = low.left(dot);
    const QString prop = low.mid(dot + 1);
    if (obj == QLatin1String("datawindow")) {
        const Item *dwi = d->syn.find(QStringLiteral("datawindow"));
        // A grid definition always answers 1, whatever its datawindow item holds.
        if (prop == QLatin1String("processing")) return dwStyle() == Style::Grid ? QStringLiteral("1") : dwi ? dwi->get(QStringLiteral("processing"), QStringLiteral("0")) : QStringLiteral("0");
        if (prop == QLatin1String("objects")) {
            QStringList names;
            // Unnamed objects are left out of the tab-separated list.
            for (int i = 0; i < objectCount(); ++i) if (!object(i).name().isEmpty()) names << object(i).name();
            return names.join(u'\t');
        }
        if (prop == QLatin1String("bands")) {
            QStringList bands{QStringLiteral("header")};
            int levels = 0;
            // Each group item adds one level; with two groups the answer is header, header.1,
            // header.2, detail, trailer.2, trailer.1, summary, footer.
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
            // The detail band's own setting wins over the datawindow item's, and the answer is "1"
            // when neither has one.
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
            // A negative height from bandHeight means the band is not there.
            return h < 0 ? QStringLiteral("!") : QString::number(h);
        }
        // The found flag separates a property set to an empty value from one that is absent.
        if (dwi) { bool f; const QString v = dwi->get(prop, &f); if (f) return answerOf(v); }
        return QStringLiteral("!");
    }
    // "#n.name" and "#n.<property>" address a column by number.
    QString name = req.left(dot);
    if (name.startsWith(u'#')) {
        const int c = columnNumber(name);
        // columnNumber gives 0 for a number outside the column list.
        if (c == 0) return QStringLiteral("!");
        name = d->cols[size_t(c - 1)].name;
        // The name of the object showing the column, as its header "<name>_t" is named.
        if (prop == QLatin1String("name")) {
            // The name of a column object showing the column wins over the column's own name.
            const int shown = objectIndex(name);
            return shown >= 0 && object(shown).kind == QLatin1String("column") ? object(shown).name() : name;
        }
    }
    const int o = objectIndex(name);
    const int col = columnNumber(name);
    // A name matching no object may still be a column of the table. Such a column answers visible
    // 0 and "!" for anything not listed.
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
        // The object's id property picks the column when it is positive; otherwise the column
        // found by the object's name is used, and both are range-checked next.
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
            // The scan below runs only when resolveName gives a negative number, whose negation is
            // the compute's index. Otherwise v stays NULL and the answer is char(255).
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
        // Computed fields have no column id.
        if (prop == QLatin1String("id")) return QStringLiteral("!");
    } else {
        if (prop == QLatin1String("coltype") || prop == QLatin1String("id")) return QStringLiteral("!");
    }
    bool found = false;
    const QString v = it.get(prop, &found);
    if (found) return answerOf(v);
    // Properties the object does not set answer with the drawing default for its kind.
    return propDefault(it.kind, prop);
}

QString DataWindow::Modify(const QString &request)
{
    // One or more "path=value" settings separated by blanks. A request that is refused leaves
    // the definition as it was, the settings before the bad one included.
    const Syntax before = d->syn;
    // The cached detail height is cleared before any setting is read, so the next measurement
    // starts fresh.
    d->detailHeight.reset();
    auto refuse = [&](const QString &text) {
        // Only the syntax is put back. Entries already dropped from propExprs or computes stay
        // dropped and are simply compiled again.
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
        // A path runs up to "=" or a blank, so "t_1.x = 5" and "t_1.x=5" read alike.
        const int st = i;
        while (i < s.size() && s[i] != u'=' && !s[i].isSpace()) ++i;
        const QString path = s.mid(st, i - st);
        skip();
        // Columns are 1-based: in "t_1.x 5" the check stops at "5", index 6, and reports Column 7.
        if (i >= s.size() || s[i] != u'=') return refuse(QStringLiteral("Line 1 Column %1: incorrect syntax.").arg(i + 1));
        ++i;
        skip();
        QString value;
        bool quoted = false;
        if (i < s.size() && (s[i] == u'\'' || s[i] == u'"')) {
            quoted = true;
            // readQuoted advances i past the closing quote; an unterminated quote is reported at
            // the start of its setting.
            if (!dw::readQuoted(s, i, value)) return refuse(QStringLiteral("Line 1 Column %1: unterminated text.").arg(st + 1));
        } else {
            const int vs = i;
            while (i < s.size() && !s[i].isSpace()) ++i;
            value = s.mid(vs, i - vs);
        }
        const int dot = path.indexOf(u'.');
        // Paths are split at their first dot, so the object part never contains one.
        if (dot < 0) return refuse(QStringLiteral("Unknown property: ") + path);
        const QString obj = path.left(dot);
        const QString prop = path.mid(dot + 1);
        if (!propertyName.match(prop).hasMatch()) return refuse(QStringLiteral("Unknown property: ") + path);
        if (obj.compare(QLatin1String("datawindow"), Qt::CaseInsensitive) == 0) {
            // The SQL goes to the table item and the loop moves on without setting changedAny.
            // This branch alone therefore neither runs the read-back check nor calls notify().
            if (prop.compare(QLatin1String("table.select"), Qt::CaseInsensitive) == 0) { SetSQLSelect(value); continue; }
            if (!quoted && !dw::readsBackBare(value)) return refuse(QStringLiteral("Line 1 Column %1: incorrect syntax.").arg(st + 1));
            if (Item *dwi = d->syn.find(QStringLiteral("datawindow"))) dwi->set(prop.toLower(), value, quoted);
            else { Item n; n.kind = QStringLiteral("datawindow"); n.set(prop.toLower(), value, quoted); d->syn.items.insert(d->syn.items.begin(), n); }
            changedAny = true;
            continue;
        }
        const int o = objectIndex(obj);
        if (o < 0) return refuse(QStringLiteral("Unknown object: ") + obj);
        // objects maps an object index to the position of its item in the syntax items.
        Item &it = d->syn.items[size_t(d->objects[size_t(o)])];
        // text is always stored quoted, so a bare word such as 5) stays literal text.
        quoted = quoted || prop.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0;
        // A bare value the definition's reader would take apart ("5)", "(a", nothing at all).
        if (!quoted && !dw::readsBackBare(value)) return refuse(QStringLiteral("Line 1 Column %1: incorrect syntax.").arg(st + 1));
        it.set(prop.toLower(), value, quoted);
        // The per-row expression cached under "<object>.<property>" is dropped so the next drawing
        // compiles the new value.
        d->propExprs.erase(QString::number(o) + u'.' + prop.toLower());
        if (it.kind == QLatin1String("compute") && prop.compare(QLatin1String("expression"), Qt::CaseInsensitive) == 0) {
            // Every compiled entry for this compute's item is marked stale and recompiled from the
            // new expression on next use.
            for (auto &c : d->computes) if (c.item == d->objects[size_t(o)]) c.compiled = false;
        }
        changedAny = true;
    }
    if (changedAny) {
        // A bare value the definition's reader would take apart ("5)", "(a") is refused: the
        // definition must read back as it now stands.
        const QString text = d->syn.toText();
        Syntax back;
        // The whole definition must survive a write-parse-write round trip unchanged; otherwise
        // every setting of the request is undone.
        if (!back.parse(text) || back.toText() != text) return refuse(QStringLiteral("Line 1 Column 1: incorrect syntax."));
        // Cached compiled expressions may refer to what just changed, so all of them are dropped
        // before listeners redraw.
        d->evalExprs.clear();
        notify();
    }
    // An empty string means every setting was accepted.
    return {};
}

QString DataWindow::GetSQLSelect() const
{
    const Item *t = d->syn.find(QStringLiteral("table"));
    // Without a table item the select is empty.
    return t ? t->get(QStringLiteral("retrieve")) : QString();
}

bool DataWindow::SetSQLSelect(const QString &sql)
{
    Item *t = d->syn.find(QStringLiteral("table"));
    // With no table item the definition is left untouched and false is returned.
    if (!t) return false;
    t->set(QStringLiteral("retrieve"), sql, true);
    return true;
}

} // namespace rt
