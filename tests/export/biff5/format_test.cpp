// FONT and XF records of the BIFF5 format, and the keys by which equal formats share them.
#include "biff5_fixture.h"

#include <functional>

using biff5test::hex;

namespace {

// Checks that n_xls_format_v5 turns its settings into exact FONT and XF record bytes, and that its
// font and number-format keys tell apart formats that differ only by a blank against "_" or by
// letter case, while equal settings give equal keys. The two table tests build a fresh format per
// case, apply the case's setter lambda, and compare the whole record, header included, as a hex
// string. In FontCase, `set` is the setter lambda, `codepage` is assigned to the format after it
// runs and before encoding, and `bytes` is the expected hex.
struct FontCase {
    const char *name;
    std::function<void(n_xls_format_v5 &)> set;
    quint16 codepage;
    const char *bytes;
};

} // namespace

TEST(Biff5Format, FontRecords)
{
    const FontCase cases[] = {
        {"defaults", [](n_xls_format_v5 &) {}, 1252,
         "31 00 14 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 41 72 69 61 6C"},
        {"italic and strikeout", [](n_xls_format_v5 &f) { f.of_set_italic(true); f.of_set_strikeout(true); }, 1252,
         "31 00 14 00 C8 00 0A 00 FF 7F 90 01 00 00 00 00 00 00 05 41 72 69 61 6C"},
        {"Chinese name counted in bytes",
         [](n_xls_format_v5 &f) { f.of_set_font(QStringLiteral("宋体")); f.of_set_bold(true); }, 936,
         "31 00 13 00 C8 00 00 00 FF 7F BC 02 00 00 00 00 00 00 04 CB CE CC E5"},
        {"empty name", [](n_xls_format_v5 &f) { f.of_set_font(QString()); }, 1252,
         "31 00 0F 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 00"},
    };
    for (const FontCase &c : cases) {
        n_xls_format_v5 f;
        c.set(f);
        // The code page is set per case, after the setters; only the Chinese-name case uses 936,
        // the others use 1252.
        f.iui_codepage = c.codepage;
        EXPECT_EQ(hex(f.of_get_font()), c.bytes) << c.name;
    }
}

TEST(Biff5Format, XfRecords)
{
    // `style` is handed to of_get_xf as it stands; the expected bytes show that only the exact
    // lower-case "style" gives the style XF, while "Style" gives the same bytes as "cell".
    struct XfCase {
        const char *name;
        std::function<void(n_xls_format_v5 &)> set;
        const char *style;
        const char *bytes;
    } const cases[] = {
        {"default style XF", [](n_xls_format_v5 &) {}, "style",
         "E0 00 10 00 00 00 00 00 F5 FF 20 00 C0 20 00 00 00 00 00 00"},
        {"default cell XF", [](n_xls_format_v5 &) {}, "cell",
         "E0 00 10 00 00 00 00 00 01 00 20 00 C0 20 00 00 00 00 00 00"},
        {"Style with a capital is a cell XF", [](n_xls_format_v5 &) {}, "Style",
         "E0 00 10 00 00 00 00 00 01 00 20 00 C0 20 00 00 00 00 00 00"},
        {"background and thin borders become a solid fill",
         [](n_xls_format_v5 &f) { f.of_set_bg_color(10); f.of_set_border(1); }, "cell",
         "E0 00 10 00 00 00 00 00 01 00 20 60 0A 20 41 80 49 80 40 20"},
        {"foreground alone", [](n_xls_format_v5 &f) { f.of_set_fg_color(10); }, "cell",
         "E0 00 10 00 00 00 00 00 01 00 20 40 0A 20 01 00 00 00 00 00"},
        {"font and number format indexes",
         [](n_xls_format_v5 &f) { f.ii_font_index = 6; f.ii_num_format = 164; }, "cell",
         "E0 00 10 00 06 00 A4 00 01 00 20 0C C0 20 00 00 00 00 00 00"},
    };
    for (const XfCase &c : cases) {
        n_xls_format_v5 f;
        c.set(f);
        // QString::fromLatin1 is enough because every style word in the table is ASCII.
        EXPECT_EQ(hex(f.of_get_xf(QString::fromLatin1(c.style))), c.bytes) << c.name;
    }
}

// A blank and "_" once made one key, so two different fonts or number formats shared one
// record and cells showed the other's.
TEST(Biff5Format, KeysNeverMergeABlankWithAnUnderscore)
{
    n_xls_format_v5 blank, underscore, lower;
    blank.of_set_font(QStringLiteral("Times New Roman"));
    underscore.of_set_font(QStringLiteral("Times_New_Roman"));
    lower.of_set_font(QStringLiteral("times new roman"));
    EXPECT_NE(blank.of_get_font_key(), underscore.of_get_font_key());
    // A difference in letter case alone must also give a different key, so the key keeps the
    // name's case.
    EXPECT_NE(blank.of_get_font_key(), lower.of_get_font_key());

    n_xls_format_v5 a, b;
    a.of_set_num_format(QStringLiteral("0.00 元"));
    b.of_set_num_format(QStringLiteral("0.00_元"));
    EXPECT_NE(a.of_get_format_key(), b.of_get_format_key());

    n_xls_format_v5 c, d;
    c.of_set_num_format(QStringLiteral("0.00 元"));
    d.of_set_num_format(QStringLiteral("0.00 元"));
    // Identical number formats must produce the same key, or equal formats would each get a record
    // of their own.
    EXPECT_EQ(c.of_get_format_key(), d.of_get_format_key());
}
