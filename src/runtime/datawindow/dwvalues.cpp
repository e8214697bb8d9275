/*
 * Holds the value plumbing of the DataWindow expression engine. Dates are Julian day numbers,
 * datetimes are milliseconds counted as day*kMsPerDay plus the millisecond of the day, times are
 * milliseconds of the day, and numbers are Decimal fixed-point units. The code converts between
 * the evaluator's EVal and the runtime's Value, quotes literals for expression text, and in expr
 * supplies the coercions that evaluation and the functions share. compare relies on these: it
 * turns mixed operands into one representation before ordering them.
 */
#include "runtime/datawindow/dwexpression_p.h"
#include "runtime/datawindow/dwformat.h"
#include "runtime/datetext.h"

#include <climits>

namespace rt::dw {

// ---------------------------------------------------------------------------------------------
// Values

EVal &EVal::operator=(const EVal &o)
{
    if (this == &o) return *this;
    t = o.t; n = o.n; owned_ = o.owned_;
    // Owned text is copied into own_ and the view reset; otherwise the view itself is copied and
    // own_ emptied.
    if (o.owned_) { own_ = o.own_; sv_ = {}; }
    else { sv_ = o.sv_; own_.clear(); }
    return *this;
}

EVal &EVal::operator=(EVal &&o) noexcept
{
    t = o.t; n = o.n; owned_ = o.owned_;
    // Owned text is moved out of o; a view is copied as it stands.
    if (o.owned_) { own_ = std::move(o.own_); sv_ = {}; }
    else { sv_ = o.sv_; }
    return *this;
}

// A Gregorian date becomes a Julian day number. a is 1 for January and February, which counts them
// as months 11 and 12 of the year before. Worked example for 2000-01-01: a=1, yy=6799, mm=10,
// giving 1+306+2481635+1699-67+16-32045 = 2451545, the day QDate::fromJulianDay also maps to
// 2000-01-01.
std::int64_t julianDay(int y, int m, int d)
{
    const int a = (14 - m) / 12;
    const std::int64_t yy = std::int64_t(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// The inverse of julianDay. For example, 2451545 gives back year 2000, month 1, day 1.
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
    // The milliseconds split into a Julian day and a millisecond of the day.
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
    // With no time part the time fields stay 0, so msOfDay is 0.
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
    // Dates, datetimes and times are printed in fixed ISO-like forms through formatValue.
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
    // Integers, doubles and decimals all become Decimal numbers.
    case Value::Type::Decimal: return num(v.toDecimal());
    case Value::Type::String: return text(v.toString());
    case Value::Type::Date: return date(v.toDate().toJulianDay());
    case Value::Type::DateTime: return dateTime(fromQDateTime(v.toDateTime()));
    case Value::Type::Time: return time(v.toTime().msecsSinceStartOfDay());
    }
    return {};
}

// Each ~, ' and " gets a tilde in front. For example, it's becomes it~'s, ready to sit between
// quotes.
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

namespace expr {

// Conversions the evaluator and the functions share.

bool toNumber(const EVal &v, std::int64_t &units)
{
    switch (v.t) {
    // A boolean counts as the number 1 or 0, so true becomes kOne units.
    case EVal::Num: case EVal::Bool: units = v.t == EVal::Bool ? v.n * Decimal::kOne : v.n; return true;
    case EVal::Str: {
        // Text counts as a number only if Decimal::parse reads it. For example, '12.5' does and
        // 'abc' does not.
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
    // A datetime taken as a date keeps only its day.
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
    // The checks run in order. Two texts compare by their UTF-8 bytes, and two values of one other
    // type compare their raw numbers. Otherwise, if either side is a datetime both become
    // milliseconds, or if either is a date both become days. Failing that, both are tried as
    // numbers and last compared as texts. For example, '10' against 9 gives 1 as numbers, while
    // 'abc' against 9 compares texts.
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
    // Integer division truncates toward zero, so 2.7 gives 2 and -2.7 gives -2.
    const std::int64_t w = u / Decimal::kOne;
    if (w < INT_MIN || w > INT_MAX) return false;
    out = int(w);
    return true;
}

EVal dateOrNull(__int128 jd) { return jd < kFirstDay || jd > kLastDay ? EVal() : EVal::date(std::int64_t(jd)); }

// A text longer than kMaxText gives null.
EVal textOrNull(QString s) { return s.size() > kMaxText ? EVal() : EVal::text(s); }

EVal numOrNull(const EVal &v)
{
    std::int64_t u;
    // Null, or anything that does not read as a number, gives null.
    if (v.isNull() || !toNumber(v, u)) return {};
    return EVal::units(u);
}

} // namespace expr

} // namespace rt::dw
