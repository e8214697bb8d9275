/*
 * Checks rt::Decimal, an amount kept in units of 0.0001. Sums are exact, parsing and printing
 * round half away from zero, and products and quotients round the same way. Any result outside
 * ±kMaxUnits units raises a RuntimeError of kind Overflow instead of wrapping.
 */
#include "runtime/decimal.h"
#include "runtime/runtimeerror.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using rt::Decimal;

TEST(Decimal, PostingsThatCancelLeaveExactlyZero)
{
    Decimal balance;
    // With binary doubles this sum would leave a tiny remainder, but the decimal sum of 0.1, 0.2
    // and -0.3 must be exactly zero.
    for (const char *s : {"0.1", "0.2", "-0.3"}) balance += Decimal::fromString(QString::fromLatin1(s));
    EXPECT_TRUE(balance.isZero());
    // fromDouble lands on four places, so 0.1 + 0.2 compares equal to the parsed 0.3.
    EXPECT_EQ(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), Decimal::fromString("0.3"));
}

TEST(Decimal, ParsesAndPrints)
{
    // shortest is toString() with trailing zeros dropped, at most four places; two is toString(2).
    // For example, 1.23456 keeps 1.2346, and -0.00005 rounds away from zero to -0.0001, which
    // prints 0.00 at two places, without a sign.
    struct Case { const char *in; bool ok; const char *shortest; const char *two; };
    const Case cases[] = {
        {"12", true, "12", "12.00"},         {"-0.5", true, "-0.5", "-0.50"},
        {"1.23456", true, "1.2346", "1.23"}, {" 7 ", true, "7", "7.00"},
        {"+3.", true, "3", "3.00"},          {".25", true, "0.25", "0.25"},
        {"-0.00005", true, "-0.0001", "0.00"},
        {"", false, "", ""}, {"abc", false, "", ""}, {"1.2.3", false, "", ""}, {"-", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const auto d = Decimal::parse(QString::fromLatin1(c.in));
        ASSERT_EQ(d.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.shortest));
        EXPECT_EQ(d->toString(2), QString::fromLatin1(c.two));
    }
}

TEST(Decimal, ProductsAndQuotientsRoundHalfAwayFromZero)
{
    // 0.0001 × 0.5 = 0.00005 lies halfway between units and goes away from zero, giving 0.0001 or
    // -0.0001. Likewise 10/3 and 2/3 end as 3.3333 and 0.6667.
    EXPECT_EQ((Decimal::fromString("0.0001") * Decimal::fromString("0.5")).toString(), "0.0001");
    EXPECT_EQ((Decimal::fromString("-0.0001") * Decimal::fromString("0.5")).toString(), "-0.0001");
    EXPECT_EQ((Decimal(10) / Decimal(3)).toString(), "3.3333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), "0.6667");
    // Decimal() is zero, so this divides by zero.
    EXPECT_THROW(Decimal(1) / Decimal(), rt::RuntimeError);
}

TEST(Decimal, TextBeyondTheExactRangeIsNoNumber)
{
    // The edge is ±922337203685477.5807. parse refuses -…5808 even though fromUnits(INT64_MIN)
    // holds it, and refuses extra digits whose rounding would pass the edge.
    struct Case { const char *in; const char *out; };   // out null: refused
    const Case cases[] = {
        {"922337203685477.5807", "922337203685477.5807"}, {"-922337203685477.5807", "-922337203685477.5807"},
        {"922337203685477.9999", nullptr},  {"-922337203685477.58085", nullptr},
        {"922337203685477.58075", nullptr}, {"922337203685478", nullptr},
        {"-922337203685477.5808", nullptr}, {"99999999999999999999", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const auto d = Decimal::parse(QString::fromLatin1(c.in));
        ASSERT_EQ(d.has_value(), c.out != nullptr);
        if (d) { EXPECT_EQ(d->toString(), QString::fromLatin1(c.out)); }
    }
}

TEST(Decimal, ResultsBeyondTheExactRangeRaiseTheRuntimeErrorInsteadOfWrapping)
{
    const Decimal largest = Decimal::fromUnits(Decimal::kMaxUnits);
    const Decimal step = Decimal::fromUnits(1);
    const std::function<Decimal()> overflowing[] = {
        [&] { return largest + step; },
        [&] { return -largest - step; },
        [&] { return Decimal(922337203685477LL) / Decimal::fromString("0.0001"); },
        [&] { return largest * Decimal(2); },
        [&] { return largest.rounded(0); },
        [&] { return -Decimal::fromUnits(INT64_MIN); },
        [&] { return Decimal::fromUnits(INT64_MIN).abs(); },
        [&] { Decimal sum = largest; sum += step; return sum; },
        [&] { Decimal sum = -largest; sum -= step; return sum; },
        [] { return Decimal(922337203685478LL); },
        [] { return Decimal::fromDouble(1e300); },
        [] { return Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()); },
    };
    for (size_t i = 0; i < std::size(overflowing); ++i) {
        SCOPED_TRACE(i);
        try {
            const Decimal wrapped = overflowing[i]();
            ADD_FAILURE() << "gave " << wrapped.toString().toStdString();
        } catch (const rt::RuntimeError &e) {
            EXPECT_EQ(e.kind(), rt::RuntimeError::Overflow);
        }
    }
    // Up to the edge everything still works, and the largest amount still shows rounded.
    EXPECT_EQ((largest - step + step), largest);
    EXPECT_EQ((-largest).abs(), largest);
    // toString(0) rounds only the text, so unlike rounded(0) it prints 922337203685478 without
    // raising.
    EXPECT_EQ(largest.toString(0), QStringLiteral("922337203685478"));
    EXPECT_EQ((-largest).toString(2), QStringLiteral("-922337203685477.58"));
}
