/*
 * Every value is a count of ten-thousandths held in an int64. Products, quotients and roundings
 * are worked in 128-bit integers, rounded halves away from zero by roundDiv, then passed through
 * checked, which throws Overflow beyond the range. fromDouble goes through fixed text so that it
 * shares parse's rounding.
 */
#include "runtime/decimal.h"
#include "runtime/runtimeerror.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {
// Moves den's sign onto num, then steps the truncated quotient one further from zero when twice
// the remainder reaches den: 25/10 gives q=2, r=5, so 3; -25/10 gives -3.
__int128 roundDiv(__int128 num, __int128 den)
{
    if (den < 0) { num = -num; den = -den; }
    __int128 q = num / den, r = num % den;
    if (r < 0) r = -r;
    if (2 * r >= den) q += (num < 0 ? -1 : 1);
    return q;
}
// Indexed by kScale - decimals, which the clamp keeps within 0..4.
constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000};
}

void Decimal::overflow()
{
    throw RuntimeError(RuntimeError::Overflow, QStringLiteral("Decimal value out of range"));
}

Decimal Decimal::fromDouble(double v)
{
    // Values past 1e16 are refused before formatting; parse also refuses anything above about
    // 9.2e14.
    if (!std::isfinite(v) || std::fabs(v) > 1e16) overflow();
    // Through the shortest decimal text, so 0.1 becomes exactly 0.1000 and not 0.0999...
    const auto d = parse(QString::number(v, 'f', 6));
    if (!d) overflow();
    return *d;
}

std::optional<Decimal> Decimal::parse(const QString &input)
{
    const QString text = input.trimmed();
    int i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) { neg = text[i] == u'-'; ++i; }
    __int128 whole = 0;
    int digits = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        whole = whole * 10 + (text[i].unicode() - '0');
        // Checked after each digit, so whole * kOne below cannot leave the 128-bit range however
        // long the text is.
        if (whole > __int128(kMaxUnits / kOne)) return std::nullopt;
        ++i; ++digits;
    }
    __int128 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
            const int d = text[i].unicode() - '0';
            // Only the fifth fractional digit decides rounding; later ones are read and ignored:
            // "1.23456" gives frac 2345 and rounds up to 12346 units.
            if (fracDigits < kScale) { frac = frac * 10 + d; ++fracDigits; }
            else if (fracDigits == kScale) { roundUp = d >= 5; ++fracDigits; }
            ++i; ++digits;
        }
    }
    // digits counts both parts, so "-" or "." alone is refused while "+3." and ".5" pass.
    if (i != text.size() || digits == 0) return std::nullopt;
    while (fracDigits < kScale) { frac *= 10; ++fracDigits; }
    // Beyond the range is not a number: the typed text is refused, not wrapped round.
    const __int128 units = whole * kOne + frac + (roundUp ? 1 : 0);
    // Rounding up can reach kMaxUnits + 1, which is refused here.
    if (units > kMaxUnits) return std::nullopt;
    return fromUnits(std::int64_t(neg ? -units : units));
}

Decimal Decimal::fromString(const QString &text)
{
    return parse(text).value_or(Decimal());
}

QString Decimal::toString() const
{
    QString s = toString(kScale);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

QString Decimal::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, kScale);
    // Rounded without the range check: the largest amount still shows, as one more whole.
    const std::int64_t step = kPow10[kScale - decimals];
    const __int128 r = roundDiv(units_, step) * step;
    const auto a = std::uint64_t(r < 0 ? -r : r);
    QString s = QString::number(a / kOne);
    if (decimals > 0) {
        // 12.3456 at two places: step 100 gives r=123500, then 3500 / 100 = 35, so "12.35".
        const std::uint64_t f = (a % kOne) / kPow10[kScale - decimals];
        s += u'.' + QString::number(f).rightJustified(decimals, u'0');
    }
    // The sign is added apart from the digits, so -0.5 shows as "-0.5" even though its whole part
    // is 0.
    return r < 0 ? u'-' + s : s;
}

Decimal Decimal::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, kScale);
    const std::int64_t step = kPow10[kScale - decimals];
    return fromUnits(checked(roundDiv(units_, step) * step));
}

Decimal Decimal::truncated(int decimals) const
{
    decimals = std::clamp(decimals, 0, kScale);
    const std::int64_t step = kPow10[kScale - decimals];
    // Integer division cuts towards zero, so -12345 units at two places become -12300.
    return fromUnits(units_ / step * step);
}

Decimal operator*(Decimal a, Decimal b)
{
    // The raw product carries kOne twice; one kOne is divided out: 5000 * 5000 / 10000 = 2500,
    // which is 0.25.
    return Decimal::fromUnits(Decimal::checked(roundDiv(__int128(a.units_) * b.units_, Decimal::kOne)));
}

Decimal operator/(Decimal a, Decimal b)
{
    if (b.units_ == 0) throw RuntimeError(RuntimeError::DivideByZero, "Divide by zero");
    // The dividend is scaled by kOne first so the quotient keeps four decimals: 1/3 gives 3333.
    return Decimal::fromUnits(Decimal::checked(roundDiv(__int128(a.units_) * Decimal::kOne, b.units_)));
}

} // namespace rt
