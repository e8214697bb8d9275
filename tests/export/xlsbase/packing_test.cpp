// Byte packing and the code-page conversions of the writers' invo_sub.
#include "export/xlsbase/n_xls_subroutines_v97.h"
#include "support/xlstest.h"

#include <gtest/gtest.h>

using xlstest::hex;

TEST(Packing, UnsignedLongFields)
{
    struct Case { char code; quint32 value; const char *bytes; };
    // 'v' packs the low 16 bits and 'V' all 32 bits, little-endian, while 'C' and 'c' both give
    // the lowest byte: 70000 (0x11170) packs as 70 11 and 511 as FF.
    const Case cases[] = {
        {'v', 4660, "34 12"},       {'V', 258, "02 01 00 00"},   {'C', 65, "41"},
        {'v', 70000, "70 11"},      {'C', 511, "FF"},            {'V', 4294967295u, "FF FF FF FF"},
        {'V', quint32(-1), "FF FF FF FF"}, {'v', quint32(-1), "FF FF"},
        {'c', 65, "41"},            {'v', 0, "00 00"},
    };
    // The recorder catches every message box shown while it lives; valid codes must show none.
    xlstest::BoxRecorder boxes;
    n_xls_subroutines_v97 sub;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(1, c.code) + " " + std::to_string(c.value));
        EXPECT_EQ(hex(sub.of_pack(c.code, c.value)), c.bytes);
    }
    // An int -1 from a caller gives the same FF FF as quint32(-1).
    EXPECT_EQ(hex(sub.of_pack('v', -1)), "FF FF");   // a caller's negative int
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST(Packing, DoubleFields)
{
    struct Case { double value; const char *bytes; };
    const Case cases[] = {
        {1.0, "00 00 00 00 00 00 F0 3F"}, {-2.5, "00 00 00 00 00 00 04 C0"}, {0.0, "00 00 00 00 00 00 00 00"},
    };
    n_xls_subroutines_v97 sub;
    for (const auto &c : cases) EXPECT_EQ(hex(sub.of_pack('d', c.value)), c.bytes);
}

TEST(Packing, WrongCodesShowTheErrorBoxAndGiveTheFallback)
{
    struct Case { char code; bool asDouble; const char *text; const char *bytes; };
    const Case cases[] = {
        {'x', false, "非法的参数类型of_pack('x', ulong)", ""},
        {'d', false, "非法的参数类型of_pack('d', ulong)", ""},
        {'\0', false, "非法的参数类型of_pack('', ulong)", ""},
        {'D', true, "参数类型错误of_pack('D',double)", "00 00 00 00 00 00 00 00"},
        {'v', true, "参数类型错误of_pack('v',double)", "00 00 00 00 00 00 00 00"},
    };
    n_xls_subroutines_v97 sub;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // One recorder per case, so each case counts only its own box.
        xlstest::BoxRecorder boxes;
        // quint32(7) and 7.0 pick the integer and double overloads of of_pack.
        const QByteArray b = c.asDouble ? sub.of_pack(c.code, 7.0) : sub.of_pack(c.code, quint32(7));
        EXPECT_EQ(hex(b), c.bytes);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].title, "错误");
        EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.boxes()[0].icon, rt::Icon::Information);
        EXPECT_EQ(boxes.boxes()[0].buttons, rt::Buttons::Ok);
    }
}

TEST(Packing, LineBreaksBecomeSingleLineFeeds)
{
    struct Case { const char *in; const char *out; };
    const Case cases[] = {
        {"x\r\ny\rz", "x\ny\nz"}, {"a\r\r\nb", "a\nb"}, {"plain", "plain"}, {"\r\r", "\n\n"}, {"", ""},
    };
    n_xls_subroutines_v97 sub;
    for (const auto &c : cases) EXPECT_EQ(sub.of_str2xls(c.in), c.out) << c.in;
    // A null string stays null rather than becoming empty.
    EXPECT_TRUE(sub.of_str2xls(QString()).isNull());
}

TEST(Packing, HexDigitsToBytes)
{
    struct Case { const char *in; const char *out; };
    // Digits are read in pairs, a trailing odd digit becoming the low half of a last byte (ABC
    // gives AB 0C); lowercase letters and other non-digits count as 0, so ff gives 00 and 1f gives
    // 10.
    const Case cases[] = {{"0A1B", "0A 1B"}, {"ABC", "AB 0C"}, {"ff", "00"}, {"G7", "07"}, {"1f", "10"}};
    n_xls_subroutines_v97 sub;
    for (const auto &c : cases) EXPECT_EQ(hex(sub.of_pack_hex(c.in)), c.out) << c.in;
    EXPECT_TRUE(sub.of_pack_hex("").isNull());
    EXPECT_TRUE(sub.of_pack_hex(QString()).isNull());

    QString digits;
    QByteArray expected;
    // Two uppercase digits for each value 0 to 199 check a long run, up to C7, in one call.
    for (int i = 0; i < 200; ++i) {
        digits += QStringLiteral("%1").arg(i, 2, 16, QChar(u'0')).toUpper();
        expected.append(char(i));
    }
    EXPECT_TRUE(sub.of_pack_hex(digits) == expected);
}

TEST(CodePageConversion, TextToUtf16IsALosslessCopy)
{
    struct Case { QString text; const char *bytes; };
    const Case cases[] = {
        {"AB", "41 00 42 00"},
        {"张三", "20 5F 09 4E"},
        // Characters the ANSI code page lacks stay what they are on their way into the file.
        {QString::fromUtf16(u"李\u0E01\U0001F600"), "4E 67 01 0E 3D D8 00 DE"},
    };
    n_xls_subroutines_v97 sub;
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(hex(sub.to_unicode(c.text)), c.bytes);
        EXPECT_EQ(hex(sub.invo_uc.of_ansi2unicode(c.text)), c.bytes);
    }
    // An empty input gives an empty but non-null array, whereas of_pack_hex returns null for
    // empty.
    const QByteArray empty = sub.to_unicode("");
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
}

TEST(CodePageConversion, Utf16ToTextReplacesOnlyWhatTheCodePageLacks)
{
    n_xls_subroutines_v97 sub;
    EXPECT_EQ(sub.to_ansi(xlstest::unhex("41 00 42 00")), "AB");
    // A trailing odd byte is dropped, so 41 00 42 gives A.
    EXPECT_EQ(sub.to_ansi(xlstest::unhex("41 00 42")), "A");
    EXPECT_EQ(sub.to_ansi(QByteArray()), "");
    const QByteArray thai = sub.to_unicode(QString::fromUtf16(u"A\u0E01"));
    // A character outside the code page becomes '?' by default, likewise with a second argument of
    // 0; a third argument replaces that character.
    EXPECT_EQ(sub.to_ansi(thai), "A?");
    EXPECT_EQ(sub.to_ansi(thai, 0), "A?");
    EXPECT_EQ(sub.to_ansi(thai, 0, '_'), "A_");
    // These Chinese names and CR LF survive the round trip, so they lie within the default code
    // page.
    for (const QString text : {QString("Sheet1"), QString("会员积分表"), QString("a\r\nb")}) {
        EXPECT_EQ(sub.to_ansi(sub.to_unicode(text)), text);
    }
}

TEST(CodePageConversion, ExplicitCodePagesReadTheAnsiBytes)
{
    n_xls_subroutines_v97 sub;
    // ASCII gives the same units under code pages 936 and 1252.
    EXPECT_EQ(hex(sub.to_unicode("AB", 936)), "41 00 42 00");
    EXPECT_EQ(hex(sub.to_unicode("AB", 1252)), "41 00 42 00");
    // The GBK bytes of 中 (D6 D0) read as Windows-1252 give two Latin letters.
    EXPECT_EQ(hex(sub.to_unicode("中", 1252)), "D6 00 D0 00");
}
