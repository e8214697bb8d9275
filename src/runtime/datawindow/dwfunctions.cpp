/*
 * Evaluates the functions a DataWindow expression can call. kFunctionList maps each lower-case
 * name to an Fn and its least and most argument counts, and callFn runs a function node by
 * evaluating its child nodes through eval for the same row of the EvalHost. Numbers travel as
 * Decimal units, with Decimal::kOne units to a whole number, so several cases divide by kOne to
 * get whole counts. A null argument mostly gives a null result. The six aggregates are routed to
 * aggregate(), which walks a range of rows instead of just the current one.
 */
#include "runtime/datawindow/dwexpression_p.h"
#include "runtime/datawindow/dwformat.h"

#include <algorithm>

namespace rt::dw::expr {

// ---------------------------------------------------------------------------------------------
// The function table

namespace {

// Several names share one Fn: real, dec and double all run Fn::Number, int and long run
// Fn::Integer, and currentrow runs Fn::GetRow.
const FnInfo kFunctionList[] = {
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

} // namespace

// Exposes the anonymous table as a span, so other files can search it without knowing its length.
const std::span<const FnInfo> kFunctions(kFunctionList);

// Must list the same six functions as the aggregate case in callFn, or an aggregate would be
// evaluated as a plain function, or the other way round.
bool isAggregate(Fn f)
{
    switch (f) {
    case Fn::Sum: case Fn::Count: case Fn::Avg: case Fn::Max: case Fn::Min: case Fn::CumulativeSum:
        return true;
    default: return false;
    }
}

namespace {

// Starts from every row, 1 to rowCount; a node with a group scope narrows the range to the group
// around `row`. Null values are skipped and not counted. For example, values 2, null and 4 give
// count 2, sum 6 and avg 3.
EVal aggregate(const Node &n, const EvalHost &h, long row)
{
    long first = 1, last = h.rowCount();
    if (n.scope > 0) h.groupRange(n.scope, row, first, last);
    // A running total stops at the current row: in a group of rows 1 to 5, row 3 sums rows 1 to 3.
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
            // The first non-null value seeds the best value, so Max and Min over all-null rows
            // stay null.
            if (best.isNull()) best = v;
            else {
                const int c = compare(v, best, ok);
                if ((n.fn == Fn::Max && c > 0) || (n.fn == Fn::Min && c < 0)) best = v;
            }
            continue;
        }
        std::int64_t u;
        // The sum is widened to 128 bits before Decimal::checked sees it, so an overflow is caught
        // and does not wrap.
        if (toNumber(v, u)) sum = Decimal::checked(__int128(sum) + u);
    }
    switch (n.fn) {
    case Fn::Count: return EVal::num(Decimal(static_cast<long long>(count)));
    // With no non-null rows, Avg is null rather than a division by zero.
    case Fn::Avg: return count ? EVal::num(Decimal::fromUnits(sum) / Decimal(static_cast<long long>(count))) : EVal();
    case Fn::Max: case Fn::Min: return best;
    // Sum and CumulativeSum return the raw unit total, with its fractional part kept.
    default: return EVal::units(sum);
    }
}

} // namespace

EVal callFn(const Node &n, const EvalHost &h, long row)
{
    // Each call evaluates child i again. Only the arguments a case asks for are ever evaluated.
    auto arg = [&](int i) { return eval(*n.kids[size_t(i)], h, row); };
    switch (n.fn) {
    case Fn::If: {
        const EVal c = arg(0);
        // Only the chosen branch is evaluated. A condition that is not true, null included, picks
        // the third argument.
        return c.isTrue() ? arg(1) : arg(2);
    }
    case Fn::Rgb: {
        std::int64_t r, g, b;
        const EVal a = arg(0), bb = arg(1), c = arg(2);
        if (!toNumber(a, r) || !toNumber(bb, g) || !toNumber(c, b)) return {};
        // The fraction of each component is dropped.
        r /= Decimal::kOne; g /= Decimal::kOne; b /= Decimal::kOne;
        // Packs red in the low byte: rgb(255,0,0) is 255 and rgb(0,0,255) is 16711680, then scaled
        // back to units.
        return EVal::units(Decimal::checked((r + 256 * __int128(g) + 65536 * __int128(b)) * Decimal::kOne));
    }
    case Fn::String: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        // With one argument the value's own text is used; a second argument goes through
        // formatValue.
        if (n.kids.size() == 1) return EVal::text(v.toQString());
        const EVal f = arg(1);
        return EVal::text(formatValue(v, f.toQString()));
    }
    case Fn::Number: return numOrNull(arg(0));
    case Fn::Integer: {
        const EVal v = numOrNull(arg(0));
        if (v.isNull()) return v;
        // Keeps only the whole part that Decimal::toInt64 gives, as a Decimal again.
        return EVal::num(Decimal(static_cast<long long>(v.dec().toInt64())));
    }
    case Fn::Len: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        // Counts QString characters, which are UTF-16 units.
        return EVal::num(Decimal(static_cast<long long>(qs(v).size())));
    }
    case Fn::Left: case Fn::Right: {
        const EVal v = arg(0), k = arg(1);
        if (v.isNull() || k.isNull()) return {};
        int cnt; if (!toInt(k, cnt)) return {};
        // A negative count takes nothing, giving empty text.
        cnt = std::max(0, cnt);
        return EVal::text(n.fn == Fn::Left ? qs(v).left(cnt) : qs(v).right(cnt));
    }
    case Fn::Mid: {
        const EVal v = arg(0), st = arg(1);
        if (v.isNull() || st.isNull()) return {};
        int start; if (!toInt(st, start)) return {};
        // A length of -1 makes QString::mid run to the end of the text.
        int len = -1;
        if (n.kids.size() > 2) {
            const EVal l = arg(2);
            if (!toInt(l, len)) return {};
        }
        // A start below 1 gives empty text. mid("abcdef",2,3) becomes mid(1,3), which is "bcd".
        if (start < 1) return EVal::text(std::string());
        return EVal::text(qs(v).mid(start - 1, len));
    }
    case Fn::Trim: case Fn::LTrim: case Fn::RTrim: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        QString s = qs(v);
        // Only the space character is trimmed; tabs and other whitespace stay.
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
        // The third argument is 1-based. If it is not an integer, the search starts at the
        // beginning.
        if (n.kids.size() > 2 && toInt(arg(2), from)) from = from - 1;
        if (from < 0) from = 0;
        // A miss, index -1, becomes 0. pos("abcabc","c",4) searches from index 3, finds index 5
        // and returns 6.
        return EVal::num(Decimal(static_cast<long long>(qs(a).indexOf(qs(b), from) + 1)));
    }
    // Today is a Julian day number, while Now is only the time of day in milliseconds, not a
    // datetime.
    case Fn::Today: return EVal::date(h.now().date().toJulianDay());
    case Fn::Now: return EVal::time(h.now().time().msecsSinceStartOfDay());
    case Fn::Date: {
        if (n.kids.size() == 3) {
            int y, m, d;
            if (!toInt(arg(0), y) || !toInt(arg(1), m) || !toInt(arg(2), d)) return {};
            const QDate q(y, m, d);
            // An impossible date such as 2023-02-30 makes QDate invalid, so the result is null.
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
        // Keeps the date part and replaces the time of day with the second argument. A second
        // argument that is not a Time is ignored.
        if (n.kids.size() > 1) { const EVal t = arg(1); if (t.t == EVal::Time) ms = (ms / kMsPerDay) * kMsPerDay + t.n; }
        return EVal::dateTime(ms);
    }
    case Fn::Time: {
        const EVal v = arg(0);
        if (v.isNull()) return {};
        // The milliseconds within the day are the time part.
        if (v.t == EVal::DateTime) return EVal::time(v.n % kMsPerDay);
        if (v.t == EVal::Time) return v;
        const QTime t = QTime::fromString(qs(v).trimmed(), QStringLiteral("H:m:s"));
        // Tries hours:minutes:seconds first, then hours:minutes, so both "9:05:30" and "9:05"
        // parse.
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
        // Only DateTime and Time values have a time of day; anything else maps to -1 and gives
        // null.
        std::int64_t ms = v.t == EVal::DateTime ? v.n % kMsPerDay : v.t == EVal::Time ? v.n : -1;
        if (ms < 0) return {};
        // 3723000 ms gives hour 1, minute 2 and second 3.
        const std::int64_t r = n.fn == Fn::Hour ? ms / 3600000 : n.fn == Fn::Minute ? ms / 60000 % 60 : ms / 1000 % 60;
        return EVal::num(Decimal(static_cast<long long>(r)));
    }
    case Fn::DaysAfter: {
        const EVal a = arg(0), b = arg(1);
        std::int64_t x, y;
        if (a.isNull() || b.isNull() || !toDateJd(a, x) || !toDateJd(b, y)) return {};
        // The second date minus the first, so the result is positive when the second date is
        // later.
        return EVal::num(Decimal(static_cast<long long>(y - x)));
    }
    case Fn::RelativeDate: {
        const EVal a = arg(0), b = arg(1);
        std::int64_t x, k;
        if (a.isNull() || b.isNull() || !toDateJd(a, x) || !toNumber(b, k)) return {};
        // The day count is in units and loses its fraction. The sum is widened so that dateOrNull
        // sees its true value.
        return dateOrNull(__int128(x) + k / Decimal::kOne);
    }
    case Fn::DayNumber: {
        const EVal a = arg(0);
        std::int64_t x;
        if (a.isNull() || !toDateJd(a, x)) return {};
        // Maps the Julian day to 1 for Sunday through 7 for Saturday: 2000-01-01, Julian day
        // 2451545, gives (5+1)%7+1 = 7.
        return EVal::num(Decimal(static_cast<long long>((x + 1) % 7 + 1)));
    }
    case Fn::IsNull: return EVal::boolean(arg(0).isNull());
    case Fn::IsNumber: { const EVal v = arg(0); std::int64_t u; return EVal::boolean(!v.isNull() && toNumber(v, u)); }
    case Fn::IsDate: { const EVal v = arg(0); std::int64_t u; return EVal::boolean(!v.isNull() && toDateJd(v, u)); }
    // Passes the column index stored on the argument node, not its evaluated value.
    case Fn::LookupDisplay: return EVal::text(h.lookupDisplay(n.kids[0]->index, row));
    case Fn::Sum: case Fn::Count: case Fn::Avg: case Fn::Max: case Fn::Min: case Fn::CumulativeSum:
        return aggregate(n, h, row);
    case Fn::Mod: {
        std::int64_t a, b;
        const EVal x = arg(0), y = arg(1);
        // A zero divisor gives null.
        if (x.isNull() || y.isNull() || !toNumber(x, a) || !toNumber(y, b) || b == 0) return {};
        // Every number is a multiple of the smallest step: no remainder (and no trap for the
        // smallest number divided by minus one).
        if (b == 1 || b == -1) return EVal::units(0);
        // Both operands are in units, so the remainder is too: 7 mod 3 is 7·kOne % 3·kOne =
        // 1·kOne. Its sign follows the dividend.
        return EVal::units(a % b);
    }
    case Fn::Abs: { const EVal v = numOrNull(arg(0)); return v.isNull() ? v : EVal::num(v.dec().abs()); }
    case Fn::Round: case Fn::Truncate: {
        const EVal v = numOrNull(arg(0)), p = numOrNull(arg(1));
        if (v.isNull() || p.isNull()) return {};
        // The places are clamped to 0..kScale: round(1.2345, 2) is 1.23, and a negative place
        // count rounds to a whole number.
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
        // A length above kMaxText gives null instead of building the text.
        if (len > kMaxText) return {};
        QString out;
        // Reserves room for one extra copy of s, because the loop can overshoot by less than one
        // copy. fill("ab",5) builds "ababab" and cuts it to "ababa". A negative length leaves the
        // text empty.
        out.reserve(qsizetype(std::max<std::int64_t>(len, 0)) + s.size());
        while (out.size() < len) out += s;
        return EVal::text(out.left(qsizetype(std::max<std::int64_t>(len, 0))));
    }
    case Fn::Space: {
        std::int64_t k;
        if (!toNumber(arg(0), k)) return {};
        const std::int64_t len = k / Decimal::kOne;
        if (len > kMaxText) return {};
        // A negative count gives empty text.
        return EVal::text(std::string(size_t(std::max<std::int64_t>(0, len)), ' '));
    }
    case Fn::Replace: {
        const EVal s = arg(0), st = arg(1), l = arg(2), r = arg(3);
        int a, b;
        // The start is 1-based and must be at least 1, and the length must not be negative.
        // replace("abcdef",2,3,"X") gives "aXef".
        if (s.isNull() || !toInt(st, a) || !toInt(l, b) || r.isNull() || a < 1 || b < 0) return {};
        return textOrNull(qs(s).replace(a - 1, b, qs(r)));
    }
    // Converting to char16_t keeps only the low 16 bits of the code.
    case Fn::Char: { int k; if (!toInt(arg(0), k)) return {}; return EVal::text(QString(QChar(char16_t(k)))); }
    // Empty text gives null; otherwise the code of the first UTF-16 unit is returned.
    case Fn::Asc: { const QString s = qs(arg(0)); return s.isEmpty() ? EVal() : EVal::num(Decimal(int(s[0].unicode()))); }
    // Returns its argument unchanged.
    case Fn::Bitmap: return arg(0);
    }
    // Any Fn without a case above evaluates to null.
    return {};
}

} // namespace rt::dw::expr
