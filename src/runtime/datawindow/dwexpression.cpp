#include "runtime/datawindow/dwexpression.h"
#include "runtime/datawindow/dwformat.h"
#include "runtime/datawindow/dwsyntax.h"
#include "runtime/datetext.h"
#include "runtime/runtimeerror.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace rt::dw {

// ---------------------------------------------------------------------------------------------
// Values

EVal &EVal::operator=(const EVal &o)
{
    if (this == &o) return *this;
    t = o.t; n = o.n; owned_ = o.owned_;
    if (o.owned_) { own_ = o.own_; sv_ = {}; }
    else { sv_ = o.sv_; own_.clear(); }
    return *this;
}

EVal &EVal::operator=(EVal &&o) noexcept
{
    t = o.t; n = o.n; owned_ = o.owned_;
    if (o.owned_) { own_ = std::move(o.own_); sv_ = {}; }
    else { sv_ = o.sv_; }
    return *this;
}

std::int64_t julianDay(int y, int m, int d)
{
    const int a = (14 - m) / 12;
    const std::int64_t yy = std::int64_t(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void fromJulianDay(std::int64_t jd, int &y, int &m, int &d)
{
    const std::int64_t a = jd + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t dd = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * dd / 4;
    const std::int64_t mm = (5 * e + 2) / 153;
    d = int(e - (153 * mm + 2) / 5 + 1);
    m = int(mm + 3 - 12 * (mm / 10));
    y = int(100 * b + dd - 4800 + mm / 10);
}

QDate toQDate(std::int64_t jd) { return QDate::fromJulianDay(jd); }

QDateTime toQDateTime(std::int64_t ms)
{
    return QDateTime(QDate::fromJulianDay(ms / kMsPerDay), QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)));
}

std::int64_t fromQDateTime(const QDateTime &dt)
{
    return dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
}

bool parseDateText(std::string_view s, std::int64_t &jd, std::int64_t &msOfDay, bool &hasTime)
{
    DateTextParts p;
    if (readDateText(s, &p) != DateShape::Valid) return false;
    jd = julianDay(p.year, p.month, p.day);
    msOfDay = ((p.hour * 60 + p.minute) * 60 + p.second) * 1000LL + p.msec;
    hasTime = p.hasTime;
    return true;
}

QString EVal::toQString() const
{
    switch (t) {
    case Null: return {};
    case Num: return dec().toString();
    case Str: { auto s = str(); return QString::fromUtf8(s.data(), qsizetype(s.size())); }
    case Bool: return n ? QStringLiteral("true") : QStringLiteral("false");
    case Date: return formatValue(*this, QStringLiteral("yyyy-mm-dd"));
    case DateTime: return formatValue(*this, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    case Time: return formatValue(*this, QStringLiteral("hh:mm:ss"));
    }
    return {};
}

Value EVal::toValue() const
{
    switch (t) {
    case Null: return Value();
    case Num: return Value(dec());
    case Str: return Value(toQString());
    case Bool: return Value(n != 0);
    case Date: return Value(toQDate(n));
    case DateTime: return Value(toQDateTime(n));
    case Time: return Value(QTime::fromMSecsSinceStartOfDay(int(n)));
    }
    return {};
}

EVal EVal::fromValue(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Bool: return boolean(v.toBool());
    case Value::Type::Int:
    case Value::Type::Double:
    case Value::Type::Decimal: return num(v.toDecimal());
    case Value::Type::String: return text(v.toString());
    case Value::Type::Date: return date(v.toDate().toJulianDay());
    case Value::Type::DateTime: return dateTime(fromQDateTime(v.toDateTime()));
    case Value::Type::Time: return time(v.toTime().msecsSinceStartOfDay());
    }
    return {};
}

QString escapeExprLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'~' || c == u'\'' || c == u'"') out += u'~';
        out += c;
    }
    return out;
}

QString quoteExprLiteral(const QString &text) { return u'\'' + escapeExprLiteral(text) + u'\''; }

QDateTime EvalHost::now() const { return QDateTime::currentDateTime(); }

// ---------------------------------------------------------------------------------------------
// Tree

enum class Op : std::uint8_t {
    Lit, Col, Comp, Neg, Not, And, Or, Add, Sub, Mul, Div, Pow,
    Eq, Ne, Lt, Gt, Le, Ge, Call,
};

enum class Fn : std::uint8_t {
    If, Rgb, String, Number, Integer, Len, Left, Right, Mid, Trim, LTrim, RTrim, Upper, Lower,
    Pos, Today, Now, Date, DateTime, Time, Year, Month, Day, Hour, Minute, Second, DaysAfter,
    RelativeDate, IsNull, LookupDisplay, Sum, Count, Avg, Max, Min, CumulativeSum, Mod, Abs,
    Round, Truncate, GetRow, RowCount, Page, PageCount, GetText, Fill, Space, IsNumber, IsDate,
    DayNumber, RowHeight, Replace, Char, Asc, Bitmap,
};

struct Node {
    Op op = Op::Lit;
    Fn fn = Fn::If;
    int index = 0;          // column or compute number
    int scope = 0;          // aggregates: 0 all, n group level
    int depth = 1;          // levels of the tree below and including this node
    EVal lit;
    std::vector<std::unique_ptr<Node>> kids;
};

namespace {

// Filters come from typed text: an expression nested or chained beyond these is refused when
// it is compiled, so evaluating (and freeing) its tree never runs out of stack.
constexpr int kMaxNesting = 200;    // parentheses, calls, signs and NOTs inside one another
constexpr int kMaxTreeDepth = 500;  // operators chained, such as a = 1 or a = 2 or ...
// Computed fields that use one another nest evaluations; beyond this the value is NULL.
constexpr int kMaxEvalDepth = 2000;
// The longest text an expression makes (fill, space, joining, replace); longer gives NULL.
constexpr qsizetype kMaxText = 1000000;
// Date results lie between 0001-01-01 and 9999-12-31 (Julian day numbers).
constexpr std::int64_t kFirstDay = 1721426, kLastDay = 5373484;

struct FnInfo { const char *name; Fn fn; int minArgs; int maxArgs; };
const FnInfo kFunctions[] = {
    {"if", Fn::If, 3, 3}, {"rgb", Fn::Rgb, 3, 3}, {"string", Fn::String, 1, 2},
    {"number", Fn::Number, 1, 1}, {"real", Fn::Number, 1, 1}, {"dec", Fn::Number, 1, 1},
    {"double", Fn::Number, 1, 1}, {"integer", Fn::Integer, 1, 1}, {"int", Fn::Integer, 1, 1},
    {"long", Fn::Integer, 1, 1}, {"len", Fn::Len, 1, 1}, {"left", Fn::Left, 2, 2},
    {"right", Fn::Right, 2, 2}, {"mid", Fn::Mid, 2, 3}, {"trim", Fn::Trim, 1, 1},
    {"lefttrim", Fn::LTrim, 1, 1}, {"righttrim", Fn::RTrim, 1, 1}, {"upper", Fn::Upper, 1, 1},
    {"lower", Fn::Lower, 1, 1}, {"pos", Fn::Pos, 2, 3}, {"today", Fn::Today, 0, 0},
    {"now", Fn::Now, 0, 0}, {"date", Fn::Date, 1, 3}, {"datetime", Fn::DateTime, 1, 2},
    {"time", Fn::Time, 1, 3}, {"year", Fn::Year, 1, 1}, {"month", Fn::Month, 1, 1},
    {"day", Fn::Day, 1, 1}, {"hour", Fn::Hour, 1, 1}, {"minute", Fn::Minute, 1, 1},
    {"second", Fn::Second, 1, 1}, {"daysafter", Fn::DaysAfter, 2, 2},
    {"relativedate", Fn::RelativeDate, 2, 2}, {"isnull", Fn::IsNull, 1, 1},
    {"lookupdisplay", Fn::LookupDisplay, 1, 1}, {"sum", Fn::Sum, 1, 1}, {"count", Fn::Count, 1, 1},
    {"avg", Fn::Avg, 1, 1}, {"max", Fn::Max, 1, 1}, {"min", Fn::Min, 1, 1},
    {"cumulativesum", Fn::CumulativeSum, 1, 1}, {"mod", Fn::Mod, 2, 2}, {"abs", Fn::Abs, 1, 1},
    {"round", Fn::Round, 2, 2}, {"truncate", Fn::Truncate, 2, 2}, {"getrow", Fn::GetRow, 0, 0},
    {"currentrow", Fn::GetRow, 0, 0}, {"rowcount", Fn::RowCount, 0, 0}, {"page", Fn::Page, 0, 0},
    {"pagecount", Fn::PageCount, 0, 0}, {"gettext", Fn::GetText, 0, 0}, {"fill", Fn::Fill, 2, 2},
    {"space", Fn::Space, 1, 1}, {"isnumber", Fn::IsNumber, 1, 1}, {"isdate", Fn::IsDate, 1, 1},
    {"daynumber", Fn::DayNumber, 1, 1}, {"rowheight", Fn::RowHeight, 0, 0},
    {"replace", Fn::Replace, 4, 4}, {"char", Fn::Char, 1, 1}, {"asc", Fn::Asc, 1, 1},
    {"bitmap", Fn::Bitmap, 1, 1},
};

bool isAggregate(Fn f)
{
    switch (f) {
    case Fn::Sum: case Fn::Count: case Fn::Avg: case Fn::Max: case Fn::Min: case Fn::CumulativeSum:
        return true;
    default: return false;
    }
}

class Parser {
public:
    Parser(const QString &text, const EvalHost &host) : s_(text), host_(host) {}

    std::unique_ptr<Node> parse(QString &error)
    {
        try {
            auto n = parseOr();
            skipWs();
            if (i_ < s_.size()) fail(QStringLiteral("unexpected text: ") + s_.mid(i_));
            return n;
        } catch (const QString &e) {
            error = e;
            return nullptr;
        }
    }

private:
    [[noreturn]] void fail(const QString &msg) { throw msg; }

    // One level of recursive descent, refused beyond kMaxNesting.
    struct Nest {
        explicit Nest(Parser &p) : p_(p) { if (++p_.nesting_ > kMaxNesting) p_.fail(QStringLiteral("expression nested too deeply")); }
        ~Nest() { --p_.nesting_; }
        Parser &p_;
    };
    std::unique_ptr<Node> deep(std::unique_ptr<Node> n)
    {
        for (const auto &k : n->kids) n->depth = std::max(n->depth, k->depth + 1);
        if (n->depth > kMaxTreeDepth) fail(QStringLiteral("expression too long"));
        return n;
    }

    void skipWs() { while (i_ < s_.size() && s_[i_].isSpace()) ++i_; }

    bool peekWord(const char *w)
    {
        skipWs();
        const int n = int(std::strlen(w));
        if (s_.mid(i_, n).compare(QLatin1String(w), Qt::CaseInsensitive) != 0) return false;
        const int j = i_ + n;
        return j >= s_.size() || !(s_[j].isLetterOrNumber() || s_[j] == u'_');
    }
    bool acceptWord(const char *w) { if (!peekWord(w)) return false; i_ += int(std::strlen(w)); return true; }
    bool accept(const char *t)
    {
        skipWs();
        const int n = int(std::strlen(t));
        if (s_.mid(i_, n) != QLatin1String(t)) return false;
        i_ += n;
        return true;
    }

    std::unique_ptr<Node> make(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b = nullptr)
    {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->kids.push_back(std::move(a));
        if (b) n->kids.push_back(std::move(b));
        return deep(std::move(n));
    }

    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        while (acceptWord("or")) l = make(Op::Or, std::move(l), parseAnd());
        return l;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (acceptWord("and")) l = make(Op::And, std::move(l), parseNot());
        return l;
    }
    std::unique_ptr<Node> parseNot()
    {
        const Nest nest(*this);
        if (acceptWord("not")) return make(Op::Not, parseNot());
        return parseCmp();
    }
    std::unique_ptr<Node> parseCmp()
    {
        auto l = parseAdd();
        for (;;) {
            Op op;
            if (accept("<>") || accept("!=")) op = Op::Ne;
            else if (accept("<=")) op = Op::Le;
            else if (accept(">=")) op = Op::Ge;
            else if (accept("=")) op = Op::Eq;
            else if (accept("<")) op = Op::Lt;
            else if (accept(">")) op = Op::Gt;
            else return l;
            l = make(op, std::move(l), parseAdd());
        }
    }
    std::unique_ptr<Node> parseAdd()
    {
        auto l = parseMul();
        for (;;) {
            if (accept("+")) l = make(Op::Add, std::move(l), parseMul());
            else if (accept("-")) l = make(Op::Sub, std::move(l), parseMul());
            else return l;
        }
    }
    std::unique_ptr<Node> parseMul()
    {
        auto l = parseUnary();
        for (;;) {
            if (accept("*")) l = make(Op::Mul, std::move(l), parseUnary());
            else if (accept("/")) l = make(Op::Div, std::move(l), parseUnary());
            else return l;
        }
    }
    std::unique_ptr<Node> parseUnary()
    {
        const Nest nest(*this);
        if (accept("-")) return make(Op::Neg, parseUnary());
        if (accept("+")) return parseUnary();
        auto l = parsePrimary();
        if (accept("^")) return make(Op::Pow, std::move(l), parseUnary());
        return l;
    }

    std::unique_ptr<Node> literal(EVal v)
    {
        auto n = std::make_unique<Node>();
        n->op = Op::Lit;
        n->lit = std::move(v);
        return n;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        skipWs();
        if (i_ >= s_.size()) fail(QStringLiteral("unexpected end of expression"));
        const QChar c = s_[i_];
        if (c == u'(') {
            ++i_;
            auto n = parseOr();
            if (!accept(")")) fail(QStringLiteral("missing )"));
            return n;
        }
        if (c == u'\'' || c == u'"') return literal(EVal::text(readString()));
        if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
            int j = i_;
            while (j < s_.size() && (s_[j].isDigit() || s_[j] == u'.')) ++j;
            // Exponents are rare here; digits and one point are what the definitions hold.
            const auto d = Decimal::parse(s_.mid(i_, j - i_));
            if (!d) fail(QStringLiteral("bad number"));
            i_ = j;
            return literal(EVal::num(*d));
        }
        if (c == u'#') {
            int j = i_ + 1;
            while (j < s_.size() && s_[j].isDigit()) ++j;
            const int col = s_.mid(i_ + 1, j - i_ - 1).toInt();
            i_ = j;
            auto n = std::make_unique<Node>();
            n->op = Op::Col;
            n->index = col;
            if (col <= 0 || host_.resolveName(u'#' + QString::number(col)) != col) fail(QStringLiteral("bad column number"));
            return n;
        }
        if (c.isLetter() || c == u'_') {
            int j = i_;
            while (j < s_.size() && (s_[j].isLetterOrNumber() || s_[j] == u'_' || s_[j] == u'$' || s_[j] == u'#')) ++j;
            const QString name = s_.mid(i_, j - i_);
            i_ = j;
            skipWs();
            if (i_ < s_.size() && s_[i_] == u'(') {
                ++i_;
                return parseCall(name);
            }
            const QString lower = name.toLower();
            if (lower == QLatin1String("true")) return literal(EVal::boolean(true));
            if (lower == QLatin1String("false")) return literal(EVal::boolean(false));
            const int idx = host_.resolveName(name);
            if (idx == 0) fail(QStringLiteral("unknown name: ") + name);
            auto n = std::make_unique<Node>();
            n->op = idx > 0 ? Op::Col : Op::Comp;
            n->index = idx > 0 ? idx : -idx;
            return n;
        }
        fail(QStringLiteral("unexpected character: ") + QString(c));
    }

    // A quoted literal; the tilde escapes the next character (~' ~" ~~) and gives ~t ~n ~r.
    std::string readString()
    {
        QString out;
        if (!dw::readQuoted(s_, i_, out)) fail(QStringLiteral("unterminated string"));
        return out.toStdString();
    }

    std::unique_ptr<Node> parseCall(const QString &name)
    {
        const QString lower = name.toLower();
        const FnInfo *info = nullptr;
        for (const auto &f : kFunctions) if (lower == QLatin1String(f.name)) { info = &f; break; }
        if (!info) fail(QStringLiteral("unknown function: ") + name);
        auto n = std::make_unique<Node>();
        n->op = Op::Call;
        n->fn = info->fn;
        if (!accept(")")) {
            for (;;) {
                n->kids.push_back(parseOr());
                if (isAggregate(info->fn) && acceptWord("for")) {
                    if (acceptWord("group")) {
                        skipWs();
                        int j = i_;
                        while (j < s_.size() && s_[j].isDigit()) ++j;
                        n->scope = s_.mid(i_, j - i_).toInt();
                        i_ = j;
                    } else if (!acceptWord("all") && !acceptWord("page") && !acceptWord("crosstab")) {
                        fail(QStringLiteral("bad aggregate range"));
                    }
                    acceptWord("distinct");
                }
                if (accept(")")) break;
                if (!accept(",")) fail(QStringLiteral("expected , or )"));
            }
        }
        const int argc = int(n->kids.size());
        if (argc < info->minArgs || argc > info->maxArgs) fail(QStringLiteral("wrong argument count for ") + name);
        if (info->fn == Fn::LookupDisplay && n->kids[0]->op != Op::Col) fail(QStringLiteral("LookUpDisplay needs a column"));
        return deep(std::move(n));
    }

    QString s_;
    const EvalHost &host_;
    int i_ = 0;
    int nesting_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

EVal eval(const Node &n, const EvalHost &h, long row);

bool toNumber(const EVal &v, std::int64_t &units)
{
    switch (v.t) {
    case EVal::Num: case EVal::Bool: units = v.t == EVal::Bool ? v.n * Decimal::kOne : v.n; return true;
    case EVal::Str: {
        const auto d = Decimal::parse(v.toQString());
        if (!d) return false;
        units = d->units();
        return true;
    }
    default: return false;
    }
}

bool toDateJd(const EVal &v, std::int64_t &jd)
{
    if (v.t == EVal::Date) { jd = v.n; return true; }
    if (v.t == EVal::DateTime) { jd = v.n / kMsPerDay; return true; }
    if (v.t == EVal::Str) { std::int64_t ms; bool ht; return parseDateText(v.str(), jd, ms, ht); }
    return false;
}

bool toDateTimeMs(const EVal &v, std::int64_t &ms)
{
    if (v.t == EVal::DateTime) { ms = v.n; return true; }
    if (v.t == EVal::Date) { ms = v.n * kMsPerDay; return true; }
    if (v.t == EVal::Str) {
        std::int64_t jd, t; bool ht;
        if (!parseDateText(v.str(), jd, t, ht)) return false;
        ms = jd * kMsPerDay + t;
        return true;
    }
    return false;
}

// -1, 0, 1; `ok` false when the two cannot be compared.
int compare(const EVal &a, const EVal &b, bool &ok)
{
    ok = true;
    if (a.t == EVal::Str && b.t == EVal::Str) {
        const int c = a.str().compare(b.str());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    auto cmp = [](std::int64_t x, std::int64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (a.t == b.t && a.t != EVal::Str) return cmp(a.n, b.n);
    if (a.t == EVal::DateTime || b.t == EVal::DateTime) {
        std::int64_t x, y;
        if (toDateTimeMs(a, x) && toDateTimeMs(b, y)) return cmp(x, y);
    } else if (a.t == EVal::Date || b.t == EVal::Date) {
        std::int64_t x, y;
        if (toDateJd(a, x) && toDateJd(b, y)) return cmp(x, y);
    } else if (a.t == EVal::Time && b.t == EVal::Time) {
        return cmp(a.n, b.n);
    }
    std::int64_t x, y;
    if (toNumber(a, x) && toNumber(b, y)) return cmp(x, y);
    // Mixed text and a value that is not a number: compare as texts.
    const QString sa = a.toQString(), sb = b.toQString();
    const int c = sa.compare(sb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QString qs(const EVal &v) { return v.toQString(); }

// A whole number within int's range (the fractional part dropped); false for anything else.
bool toInt(const EVal &v, int &out)
{
    std::int64_t u;
    if (v.isNull() || !toNumber(v, u)) return false;
    const std::int64_t w = u / Decimal::kOne;
    if (w < INT_MIN || w > INT_MAX) return false;
    out = int(w);
    return true;
}

EVal dateOrNull(__int128 jd) { return jd < kFirstDay || jd > kLastDay ? EVal() : EVal::date(std::int64_t(jd)); }

EVal textOrNull(QString s) { return s.size() > kMaxText ? EVal() : EVal::text(s); }

EVal numOrNull(const EVal &v)
{
    std::int64_t u;
    if (v.isNull() || !toNumber(v, u)) return {};
    return EVal::units(u);
}

EVal aggregate(const Node &n, const EvalHost &h, long row)
{
    long first = 1, last = h.rowCount();
    if (n.scope > 0) h.groupRange(n.scope, row, first, last);
    if (n.fn == Fn::CumulativeSum) last = std::min(last, row);
    const Node &arg = *n.kids[0];
    std::int64_t sum = 0;
    long count = 0;
    EVal best;
    for (long r = first; r <= last; ++r) {
        EVal v = eval(arg, h, r);
        if (v.isNull()) continue;
        ++count;
        if (n.fn == Fn::Max || n.fn == Fn::Min) {
            bool ok;
            if (best.isNull()) best = v;
            else {
                const int c = compare(v, best, ok);
                if ((n.fn == Fn::Max && c > 0) || (n.fn == Fn::Min && c < 0)) best = v;
            }
            continue;
        }
        std::int64_t u;
        if (toNumber(v, u)) sum = Decimal::checked(__int128(sum) + u);
    }
    switch (n.fn) {
    case Fn::Count: return EVal::num(Decimal(static_cast<long long>(count)));
    case Fn::Avg: return count ? EVal::num(Decimal::fromUnits(sum) / Decimal(static_cast<long long>(count))) : EVal();
    case Fn::Max: case Fn::Min: return best;
    default: return EVal::units(sum);
    }
}

EVal callFn(const Node &n, const EvalHost &h, long row)
{
    auto arg = [&](int i) { return eval(*n.kids[size_t(i)], h, row); };
    switch (n.fn) {
    case Fn::If: {
        const EVal c = arg(0);
        return c.isTrue() ? arg(1) : arg(2);
    }
    case Fn::Rgb: {
        std::int64_t r, g, b;
        const EVal a = arg(0), bb = arg(1), c = arg(2);
        if (!toNumber(a, r) || !toNumber(bb, g) || !toNumber(c, b)) return {};
        r /= Decimal::kOne; g /= Decimal::kOne; b /= Decimal::kOne;
        return EVal::units(Decimal::checked((r + 256 * __int128(g) + 65536 * __int128(b)) * Decimal::kOne));
    }
    case Fn::String: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        if (n.kids.size() == 1) return EVal::text(v.toQString());
        const EVal f = arg(1);
        return EVal::text(formatValue(v, f.toQString()));
    }
    case Fn::Number: return numOrNull(arg(0));
    case Fn::Integer: {
        const EVal v = numOrNull(arg(0));
        if (v.isNull()) return v;
        return EVal::num(Decimal(static_cast<long long>(v.dec().toInt64())));
    }
    case Fn::Len: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        return EVal::num(Decimal(static_cast<long long>(qs(v).size())));
    }
    case Fn::Left: case Fn::Right: {
        const EVal v = arg(0), k = arg(1);
        if (v.isNull() || k.isNull()) return {};
        int cnt; if (!toInt(k, cnt)) return {};
        cnt = std::max(0, cnt);
        return EVal::text(n.fn == Fn::Left ? qs(v).left(cnt) : qs(v).right(cnt));
    }
    case Fn::Mid: {
        const EVal v = arg(0), st = arg(1);
        if (v.isNull() || st.isNull()) return {};
        int start; if (!toInt(st, start)) return {};
        int len = -1;
        if (n.kids.size() > 2) {
            const EVal l = arg(2);
            if (!toInt(l, len)) return {};
        }
        if (start < 1) return EVal::text(std::string());
        return EVal::text(qs(v).mid(start - 1, len));
    }
    case Fn::Trim: case Fn::LTrim: case Fn::RTrim: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        QString s = qs(v);
        if (n.fn != Fn::RTrim) { int i = 0; while (i < s.size() && s[i] == u' ') ++i; s = s.mid(i); }
        if (n.fn != Fn::LTrim) { int j = int(s.size()); while (j > 0 && s[j - 1] == u' ') --j; s.truncate(j); }
        return EVal::text(s);
    }
    case Fn::Upper: case Fn::Lower: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        return EVal::text(n.fn == Fn::Upper ? qs(v).toUpper() : qs(v).toLower());
    }
    case Fn::Pos: {
        const EVal a = arg(0), b = arg(1);
        if (a.isNull() || b.isNull()) return {};
        int from = 0;
        if (n.kids.size() > 2 && toInt(arg(2), from)) from = from - 1;
        if (from < 0) from = 0;
        return EVal::num(Decimal(static_cast<long long>(qs(a).indexOf(qs(b), from) + 1)));
    }
    case Fn::Today: return EVal::date(h.now().date().toJulianDay());
    case Fn::Now: return EVal::time(h.now().time().msecsSinceStartOfDay());
    case Fn::Date: {
        if (n.kids.size() == 3) {
            int y, m, d;
            if (!toInt(arg(0), y) || !toInt(arg(1), m) || !toInt(arg(2), d)) return {};
            const QDate q(y, m, d);
            return q.isValid() ? dateOrNull(q.toJulianDay()) : EVal();
        }
        const EVal v = arg(0);
        std::int64_t jd;
        if (v.isNull() || !toDateJd(v, jd)) return {};
        return EVal::date(jd);
    }
    case Fn::DateTime: {
        const EVal v = arg(0);
        std::int64_t ms;
        if (v.isNull() || !toDateTimeMs(v, ms)) return {};
        if (n.kids.size() > 1) { const EVal t = arg(1); if (t.t == EVal::Time) ms = (ms / kMsPerDay) * kMsPerDay + t.n; }
        return EVal::dateTime(ms);
    }
    case Fn::Time: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        if (v.t == EVal::DateTime) return EVal::time(v.n % kMsPerDay);
        if (v.t == EVal::Time) return v;
        const QTime t = QTime::fromString(qs(v).trimmed(), QStringLiteral("H:m:s"));
        const QTime t2 = t.isValid() ? t : QTime::fromString(qs(v).trimmed(), QStringLiteral("H:m"));
        return t2.isValid() ? EVal::time(t2.msecsSinceStartOfDay()) : EVal();
    }
    case Fn::Year: case Fn::Month: case Fn::Day: {
        const EVal v = arg(0);
        std::int64_t jd;
        if (v.isNull() || !toDateJd(v, jd)) return {};
        int y, m, d;
        fromJulianDay(jd, y, m, d);
        return EVal::num(Decimal(n.fn == Fn::Year ? y : n.fn == Fn::Month ? m : d));
    }
    case Fn::Hour: case Fn::Minute: case Fn::Second: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        std::int64_t ms = v.t == EVal::DateTime ? v.n % kMsPerDay : v.t == EVal::Time ? v.n : -1;
        if (ms < 0) return {};
        const std::int64_t r = n.fn == Fn::Hour ? ms / 3600000 : n.fn == Fn::Minute ? ms / 60000 % 60 : ms / 1000 % 60;
        return EVal::num(Decimal(static_cast<long long>(r)));
    }
    case Fn::DaysAfter: {
        const EVal a = arg(0), b = arg(1);
        std::int64_t x, y;
        if (a.isNull() || b.isNull() || !toDateJd(a, x) || !toDateJd(b, y)) return {};
        return EVal::num(Decimal(static_cast<long long>(y - x)));
    }
    case Fn::RelativeDate: {
        const EVal a = arg(0), b = arg(1);
        std::int64_t x, k;
        if (a.isNull() || b.isNull() || !toDateJd(a, x) || !toNumber(b, k)) return {};
        return dateOrNull(__int128(x) + k / Decimal::kOne);
    }
    case Fn::DayNumber: {
        const EVal a = arg(0);
        std::int64_t x;
        if (a.isNull() || !toDateJd(a, x)) return {};
        return EVal::num(Decimal(static_cast<long long>((x + 1) % 7 + 1)));
    }
    case Fn::IsNull: return EVal::boolean(arg(0).isNull());
    case Fn::IsNumber: { const EVal v = arg(0); std::int64_t u; return EVal::boolean(!v.isNull() && toNumber(v, u)); }
    case Fn::IsDate: { const EVal v = arg(0); std::int64_t u; return EVal::boolean(!v.isNull() && toDateJd(v, u)); }
    case Fn::LookupDisplay: return EVal::text(h.lookupDisplay(n.kids[0]->index, row));
    case Fn::Sum: case Fn::Count: case Fn::Avg: case Fn::Max: case Fn::Min: case Fn::CumulativeSum:
        return aggregate(n, h, row);
    case Fn::Mod: {
        std::int64_t a, b;
        const EVal x = arg(0), y = arg(1);
        if (x.isNull() || y.isNull() || !toNumber(x, a) || !toNumber(y, b) || b == 0) return {};
        // Every number is a multiple of the smallest step: no remainder (and no trap for the
        // smallest number divided by minus one).
        if (b == 1 || b == -1) return EVal::units(0);
        return EVal::units(a % b);
    }
    case Fn::Abs: { const EVal v = numOrNull(arg(0)); return v.isNull() ? v : EVal::num(v.dec().abs()); }
    case Fn::Round: case Fn::Truncate: {
        const EVal v = numOrNull(arg(0)), p = numOrNull(arg(1));
        if (v.isNull() || p.isNull()) return {};
        const int places = int(std::clamp<std::int64_t>(p.dec().toInt64(), 0, Decimal::kScale));
        return EVal::num(n.fn == Fn::Round ? v.dec().rounded(places) : v.dec().truncated(places));
    }
    case Fn::GetRow: return EVal::num(Decimal(static_cast<long long>(row)));
    case Fn::RowCount: return EVal::num(Decimal(static_cast<long long>(h.rowCount())));
    case Fn::Page: return EVal::num(Decimal(static_cast<long long>(h.page(row))));
    case Fn::PageCount: return EVal::num(Decimal(static_cast<long long>(h.pageCount())));
    case Fn::GetText: return EVal::text(h.editText());
    case Fn::RowHeight: return EVal::num(Decimal(static_cast<long long>(h.rowHeight(row))));
    case Fn::Fill: {
        const EVal a = arg(0), b = arg(1);
        std::int64_t k;
        if (a.isNull() || b.isNull() || !toNumber(b, k)) return {};
        const QString s = qs(a);
        if (s.isEmpty()) return EVal::text(std::string());
        const std::int64_t len = k / Decimal::kOne;
        if (len > kMaxText) return {};
        QString out;
        out.reserve(qsizetype(std::max<std::int64_t>(len, 0)) + s.size());
        while (out.size() < len) out += s;
        return EVal::text(out.left(qsizetype(std::max<std::int64_t>(len, 0))));
    }
    case Fn::Space: {
        std::int64_t k;
        if (!toNumber(arg(0), k)) return {};
        const std::int64_t len = k / Decimal::kOne;
        if (len > kMaxText) return {};
        return EVal::text(std::string(size_t(std::max<std::int64_t>(0, len)), ' '));
    }
    case Fn::Replace: {
        const EVal s = arg(0), st = arg(1), l = arg(2), r = arg(3);
        int a, b;
        if (s.isNull() || !toInt(st, a) || !toInt(l, b) || r.isNull() || a < 1 || b < 0) return {};
        return textOrNull(qs(s).replace(a - 1, b, qs(r)));
    }
    case Fn::Char: { int k; if (!toInt(arg(0), k)) return {}; return EVal::text(QString(QChar(char16_t(k)))); }
    case Fn::Asc: { const QString s = qs(arg(0)); return s.isEmpty() ? EVal() : EVal::num(Decimal(int(s[0].unicode()))); }
    case Fn::Bitmap: return arg(0);
    }
    return {};
}

EVal arith(Op op, const EVal &a, const EVal &b)
{
    if (a.isNull() || b.isNull()) return {};
    if (op == Op::Add && (a.t == EVal::Str || b.t == EVal::Str)) {
        // Text joins text; a number joined to a text is converted first.
        std::string s(a.t == EVal::Str ? std::string(a.str()) : a.toQString().toStdString());
        s += b.t == EVal::Str ? std::string(b.str()) : b.toQString().toStdString();
        if (qsizetype(s.size()) > kMaxText) return {};
        return EVal::text(std::move(s));
    }
    if ((a.t == EVal::Date || a.t == EVal::DateTime) && (op == Op::Add || op == Op::Sub) && b.t == EVal::Num) {
        const std::int64_t k = b.n / Decimal::kOne;
        const __int128 days = op == Op::Add ? __int128(k) : -__int128(k);
        if (a.t == EVal::Date) return dateOrNull(a.n + days);
        const __int128 ms = a.n + days * kMsPerDay;
        if (ms < __int128(kFirstDay) * kMsPerDay || ms >= (__int128(kLastDay) + 1) * kMsPerDay) return {};
        return EVal::dateTime(std::int64_t(ms));
    }
    std::int64_t x, y;
    if (!toNumber(a, x) || !toNumber(b, y)) return {};
    const Decimal da = Decimal::fromUnits(x), db = Decimal::fromUnits(y);
    switch (op) {
    case Op::Add: return EVal::num(da + db);
    case Op::Sub: return EVal::num(da - db);
    case Op::Mul: return EVal::num(da * db);
    case Op::Div: if (db.isZero()) return {}; return EVal::num(da / db);
    case Op::Pow: return EVal::num(Decimal::fromDouble(std::pow(da.toDouble(), db.toDouble())));
    default: return {};
    }
}

// Evaluations in progress on this thread, computed fields using one another included.
thread_local int evalDepth = 0;

EVal eval(const Node &n, const EvalHost &h, long row)
{
    struct Depth {
        Depth() { if (++evalDepth > kMaxEvalDepth) { --evalDepth; throw RuntimeError(RuntimeError::Other, QStringLiteral("expression nested too deeply")); } }
        ~Depth() { --evalDepth; }
    } depth;
    switch (n.op) {
    case Op::Lit: {
        // Borrow literal text rather than copying it for every row.
        if (n.lit.t == EVal::Str) return EVal::view(n.lit.str());
        return n.lit;
    }
    case Op::Col: return h.columnValue(n.index, row);
    case Op::Comp: return h.computeValue(n.index, row);
    case Op::Neg: {
        EVal v = eval(*n.kids[0], h, row);
        std::int64_t u;
        if (v.isNull() || !toNumber(v, u)) return {};
        return EVal::num(-Decimal::fromUnits(u));
    }
    case Op::Not: {
        const EVal v = eval(*n.kids[0], h, row);
        if (v.isNull()) return {};
        return EVal::boolean(!v.isTrue());
    }
    case Op::And: {
        const EVal a = eval(*n.kids[0], h, row);
        if (!a.isNull() && !a.isTrue()) return EVal::boolean(false);
        const EVal b = eval(*n.kids[1], h, row);
        if (!b.isNull() && !b.isTrue()) return EVal::boolean(false);
        if (a.isNull() || b.isNull()) return {};
        return EVal::boolean(true);
    }
    case Op::Or: {
        const EVal a = eval(*n.kids[0], h, row);
        if (a.isTrue()) return EVal::boolean(true);
        const EVal b = eval(*n.kids[1], h, row);
        if (b.isTrue()) return EVal::boolean(true);
        if (a.isNull() || b.isNull()) return {};
        return EVal::boolean(false);
    }
    case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Pow:
        return arith(n.op, eval(*n.kids[0], h, row), eval(*n.kids[1], h, row));
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge: {
        const EVal a = eval(*n.kids[0], h, row);
        if (a.isNull()) return {};
        const EVal b = eval(*n.kids[1], h, row);
        if (b.isNull()) return {};
        bool ok;
        const int c = compare(a, b, ok);
        switch (n.op) {
        case Op::Eq: return EVal::boolean(c == 0);
        case Op::Ne: return EVal::boolean(c != 0);
        case Op::Lt: return EVal::boolean(c < 0);
        case Op::Gt: return EVal::boolean(c > 0);
        case Op::Le: return EVal::boolean(c <= 0);
        default: return EVal::boolean(c >= 0);
        }
    }
    case Op::Call: return callFn(n, h, row);
    }
    return {};
}

} // namespace

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

Expression Expression::compile(const QString &text, const EvalHost &host)
{
    Expression e;
    e.text_ = text;
    Parser p(text, host);
    e.root_ = p.parse(e.error_);
    return e;
}

EVal Expression::evaluate(const EvalHost &host, long row) const
{
    if (!root_) return {};
    // A number beyond the exact range (a sum, a product, a date moved too far) has no value:
    // the result is NULL, never a wrapped number.
    try {
        return eval(*root_, host, row);
    } catch (const RuntimeError &) {
        return {};
    }
}

} // namespace rt::dw
