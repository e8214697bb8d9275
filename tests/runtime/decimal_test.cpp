#include "runtime/decimal.h"
#include "runtime/runtimeerror.h"

#include <gtest/gtest.h>

using rt::Decimal;

TEST(Decimal, PostingsThatCancelLeaveExactlyZero)
{
    Decimal balance;
    for (const char *s : {"0.1", "0.2", "-0.3"}) balance += Decimal::fromString(QString::fromLatin1(s));
    EXPECT_TRUE(balance.isZero());
    EXPECT_EQ(Decimal::fromDouble(0.1) + Decimal::fromDouble(0.2), Decimal::fromString("0.3"));
}

TEST(Decimal, ParsesAndPrints)
{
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
    EXPECT_EQ((Decimal::fromString("0.0001") * Decimal::fromString("0.5")).toString(), "0.0001");
    EXPECT_EQ((Decimal::fromString("-0.0001") * Decimal::fromString("0.5")).toString(), "-0.0001");
    EXPECT_EQ((Decimal(10) / Decimal(3)).toString(), "3.3333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), "0.6667");
    EXPECT_THROW(Decimal(1) / Decimal(), rt::RuntimeError);
}
