// Bit work through digit texts, and the reading of the lunar year codes done with it.
#include "calendar/bits.h"

#include <gtest/gtest.h>

namespace {

// of_dectobin pads only texts shorter than two digits, so 0 gives "00" and 1 gives "01"; longer
// results keep their own width, and 84835 gives all 17 digits.
TEST(CalendarBits, NumbersToDigitTextsAlwaysHaveTwoDigits)
{
    const struct { long n; const char *text; } cases[] = {
        {0, "00"}, {1, "01"}, {2, "10"}, {15, "1111"},
        {84835, "10100101101100011"},
        {2147483647, "1111111111111111111111111111111"},
        {65536, "10000000000000000"},
    };
    for (const auto &c : cases) EXPECT_EQ(of_dectobin(c.n), QString::fromLatin1(c.text)) << c.n;
}

// Fitting cuts from the left and keeps the low digits, so 84835 in 16 digits drops the leading 1
// of its 17. Text that is not binary is padded just the same ("abc" becomes "00abc"), and a length
// of 0 gives an empty text.
TEST(CalendarBits, FittingPadsWithZerosOrKeepsTheLowDigits)
{
    EXPECT_EQ(of_dectobin_fixlen(5, 8), QStringLiteral("00000101"));
    EXPECT_EQ(of_dectobin_fixlen(5, 2), QStringLiteral("01"));
    EXPECT_EQ(of_dectobin_fixlen(84835, 16), QStringLiteral("0100101101100011"));
    EXPECT_EQ(of_bintofixlen(QStringLiteral("11"), 4), QStringLiteral("0011"));
    EXPECT_EQ(of_bintofixlen(QStringLiteral("10110"), 3), QStringLiteral("110"));
    EXPECT_EQ(of_bintofixlen(QStringLiteral("abc"), 5), QStringLiteral("00abc"));
    EXPECT_EQ(of_bintofixlen(QStringLiteral("101"), 3), QStringLiteral("101"));
    EXPECT_EQ(of_bintofixlen(QStringLiteral("101"), 0), QString());
}

TEST(CalendarBits, DigitTextsToNumbersCountEachDigitsValue)
{
    // Each character is weighed by its position, so "12" reads as 1×2 + 2 = 4, and "1x1" reads as
    // 4 + 0 + 1 = 5.
    const struct { const char *text; long n; } cases[] = {
        {"", 0}, {"0000", 0}, {"101", 5}, {"10000000000000000", 65536},
        {"1x1", 5},   // a character that is no digit counts 0
        {"12", 4},    // a digit above 1 counts with its value
        {"1111111111111111111111111111111", 2147483647},
    };
    for (const auto &c : cases) EXPECT_EQ(of_bintodec(QString::fromLatin1(c.text)), c.n) << c.text;
}

TEST(CalendarBits, AndOrWorkOnAnyTwoNumbers)
{
    const struct { long a, b, andv, orv; } cases[] = {
        {84835, 15, 3, 84847},
        {84835, 65536, 65536, 84835},
        {5, 1, 1, 5},
        {4, 1, 0, 5},
        {5, 2, 0, 7},
        {0, 0, 0, 0},
        {1, 65536, 0, 65537},
        {40000, 1, 0, 40001},
        {123456, 0, 0, 123456},
        {2147483647, 2147483647, 2147483647, 2147483647},
    };
    // Each pair is checked in both orders, so both operations must give the same result whichever
    // argument comes first. For example, 84835 AND 15 keeps the low four digits 0011, which is 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(of_bitand(c.a, c.b), c.andv);
        EXPECT_EQ(of_bitand(c.b, c.a), c.andv);
        EXPECT_EQ(of_bitor(c.a, c.b), c.orv);
        EXPECT_EQ(of_bitor(c.b, c.a), c.orv);
    }
}

} // namespace
