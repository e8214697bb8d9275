#include "runtime/codepage.h"
#include "support/xlstest.h"

#include <gtest/gtest.h>

using xlstest::hex;

TEST(CodePage, TextToTheAnsiCodePageAndBack)
{
    struct Case { QString text; const char *bytes; bool replaced; };
    const Case cases[] = {
        {"AB", "41 42", false},
        {"张三丰", "D5 C5 C8 FD B7 E1", false},
        {"A\u0E01B", "41 3F 42", true},                  // Thai: not in the code page
        {"\U0001F600", "3F", true},                      // outside the BMP: one character, one "?"
        {"", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        bool used = !c.replaced;
        const QByteArray b = rt::toCodePage(c.text, 0, '?', &used);
        EXPECT_EQ(hex(b), c.bytes);
        EXPECT_EQ(used, c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(rt::fromCodePage(b, 936), c.text);
        }
    }
    EXPECT_EQ(rt::toCodePage("x\u0E01", 936, '_'), "x_");
}

TEST(CodePage, UnknownCodePagesConvertNothing)
{
    EXPECT_TRUE(rt::toCodePage("abc", 424242).isEmpty());
    EXPECT_TRUE(rt::fromCodePage("abc", 424242).isEmpty());
    EXPECT_FALSE(rt::fromCodePage("abc", 424242).isNull());
}

TEST(CodePage, Utf16leKeepsEveryUnitAndDropsAnOddByte)
{
    const QString all = QString::fromUtf16(u"A中\U0001F600ก");
    const QByteArray b = rt::toUtf16le(all);
    EXPECT_EQ(hex(b), "41 00 2D 4E 3D D8 00 DE 01 0E");
    EXPECT_EQ(rt::fromUtf16le(b), all);
    EXPECT_EQ(rt::fromUtf16le(xlstest::unhex("41 00 42")), "A");
}

TEST(CodePage, BrokenUtf16ConvertsWithAReplacementAndKeepsTheUnitsAfterIt)
{
    struct Case { const char *bytes; QString text; };
    const Case cases[] = {
        {"00 D8 41 00", QString::fromUtf16(u"\uFFFDA")},          // a lone high surrogate
        {"41 00 00 DC 42 00", QString::fromUtf16(u"A\uFFFDB")},   // a lone low surrogate
        {"41 00 42", QString::fromUtf16(u"A\uFFFD")},             // an odd last byte
        {"3D D8 00 DE", QString::fromUtf16(u"\U0001F600")},       // a pair stays one character
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(rt::fromCodePage(xlstest::unhex(c.bytes), 1200), c.text);
    }
    // The way back from units to a code page: one "?" per lone surrogate, in UTF-16 a whole
    // unit of it, so what follows reads back in its place.
    QString lone;
    lone += QChar(0xD800);
    lone += u'A';
    lone += QChar(0xDC00);
    EXPECT_EQ(rt::toCodePage(lone, 936), "?A?");
    const QString midway = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(rt::toCodePage(midway, 1200), xlstest::unhex("61 00 3F 00 62 00"));
    EXPECT_EQ(rt::fromCodePage(rt::toCodePage(midway, 1200), 1200), QStringLiteral("a?b"));
}
