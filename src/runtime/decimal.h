#pragma once
// Exact money and points arithmetic: a signed fixed-point number with four decimals.
// Every amount the system stores or computes goes through this type, so a balance built
// from 0.1 + 0.2 - 0.3 is exactly 0.
//
// The exact range is +-922337203685477.5807. Text beyond it is not a number (parse gives
// nullopt), and a conversion or an operation whose result lies beyond it throws
// rt::RuntimeError (Overflow): an amount never wraps round into another one.
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

namespace rt {

class Decimal {
public:
    static constexpr int kScale = 4;
    static constexpr std::int64_t kOne = 10000;
    static constexpr std::int64_t kMaxUnits = INT64_MAX;

    constexpr Decimal() = default;
    constexpr Decimal(int v) : units_(std::int64_t(v) * kOne) {}
    constexpr Decimal(long v) : units_(checked(__int128(v) * kOne)) {}
    constexpr Decimal(long long v) : units_(checked(__int128(v) * kOne)) {}

    static constexpr Decimal fromUnits(std::int64_t units) { Decimal d; d.units_ = units; return d; }
    // Nearest four-decimal value, halves away from zero; throws beyond the range.
    static Decimal fromDouble(double v);
    // Parses "12", "-0.5", "1.23456" (rounded), "+3.", " 7 "; nullopt for anything else.
    static std::optional<Decimal> parse(const QString &text);
    // As parse, but 0 for text that is not a number (what scripts' Dec() gives for bad text).
    static Decimal fromString(const QString &text);

    constexpr std::int64_t units() const { return units_; }
    double toDouble() const { return double(units_) / double(kOne); }
    // Whole part towards zero.
    std::int64_t toInt64() const { return units_ / kOne; }
    // Shortest text: "12", "-0.5", "3.1416".
    QString toString() const;
    // Exactly `decimals` places (0..4), rounded halves away from zero: "12.00".
    QString toString(int decimals) const;
    Decimal rounded(int decimals) const;
    Decimal truncated(int decimals) const;

    constexpr bool isZero() const { return units_ == 0; }
    constexpr bool isNegative() const { return units_ < 0; }
    Decimal abs() const { return units_ < 0 ? -*this : *this; }

    friend constexpr Decimal operator+(Decimal a, Decimal b) { return fromUnits(checked(__int128(a.units_) + b.units_)); }
    friend constexpr Decimal operator-(Decimal a, Decimal b) { return fromUnits(checked(__int128(a.units_) - b.units_)); }
    constexpr Decimal operator-() const { return fromUnits(checked(-__int128(units_))); }
    // Products and quotients are rounded to four decimals, halves away from zero.
    friend Decimal operator*(Decimal a, Decimal b);
    // Division by zero throws rt::RuntimeError.
    friend Decimal operator/(Decimal a, Decimal b);
    Decimal &operator+=(Decimal o) { return *this = *this + o; }
    Decimal &operator-=(Decimal o) { return *this = *this - o; }

    friend constexpr bool operator==(Decimal a, Decimal b) = default;
    friend constexpr auto operator<=>(Decimal a, Decimal b) = default;

    // `units` when it lies in the range; throws rt::RuntimeError (Overflow) otherwise.
    static constexpr std::int64_t checked(__int128 units)
    {
        if (units > kMaxUnits || units < -kMaxUnits) overflow();
        return std::int64_t(units);
    }

private:
    [[noreturn]] static void overflow();
    std::int64_t units_ = 0;
};

} // namespace rt
