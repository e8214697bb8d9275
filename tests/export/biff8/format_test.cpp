// The BIFF8 cell format: setters, FONT and XF records, identity keys and copying.
#include "export/biff8/n_xls_format_v97.h"
#include "export/biff8/biff8_bytes.h"

#include <gtest/gtest.h>

#include <functional>

using biff8test::hex;
using biff8test::hex_utf16;

namespace {

// Expected ib_font bytes of a new format, checked beside is_font "Arial". The same bytes also end
// the expected default FONT record, where the name follows the record's fixed 20-byte part.
const std::string arial = "41 00 72 00 69 00 61 00 6C 00";

// ------------------------------------------------------------------ defaults and setters

TEST(Biff8Format, NewFormatHoldsTheDefaults)
{
    // A default-constructed format already holds every value the records and keys are built from.
    // The other tests measure against these, for example 0x7FFF as the automatic font colour and
    // 64 and 65 as the fill colours of_get_xf writes when no fill was given.
    n_xls_format_v97 f;
    EXPECT_EQ(hex(f.ib_font), arial);
    EXPECT_EQ(f.is_font, QStringLiteral("Arial"));
    EXPECT_EQ(f.ii_xf_index, 0);
    EXPECT_EQ(f.ii_font_index, 0);
    EXPECT_EQ(f.ii_num_format, 0);
    EXPECT_TRUE(f.ib_num_format.isEmpty());
    EXPECT_EQ(f.ii_size, 10);
    EXPECT_EQ(f.ii_bold, 400);
    EXPECT_EQ(f.ii_color, 0x7FFF);
    EXPECT_EQ(f.ii_locked, 1);
    EXPECT_EQ(f.ii_text_v_align, 2);
    EXPECT_EQ(f.ii_fg_color, 64);
    EXPECT_EQ(f.ii_bg_color, 65);
    for (qint16 c : {f.ii_bottom_color, f.ii_top_color, f.ii_left_color, f.ii_right_color})
        EXPECT_EQ(c, 64);
    EXPECT_EQ(f.ii_merge_range, 0);
}

// One row of the alignment table: the keyword handed to of_set_align, its return value, and the
// horizontal and vertical alignment a fresh format holds afterwards.
struct AlignCase {
    const char *keyword;
    int result;
    int h_align;
    int v_align;
};

TEST(Biff8Format, AlignKeywords)
{
    // Keywords are trimmed and matched without case ("  CENTER "), and the British spellings are
    // aliases. Vertical keywords leave the horizontal value at its default 0, and horizontal ones
    // leave the vertical at its default 2. Unknown or empty text returns -1 and changes neither,
    // so "equal space" with a blank is refused while "equal_space" gives 7.
    const AlignCase cases[] = {
        {"center", 1, 2, 2},      {"centre", 1, 2, 2},  {"  CENTER ", 1, 2, 2},
        {"left", 1, 1, 2},        {"right", 1, 3, 2},   {"fill", 1, 4, 2},
        {"justify", 1, 5, 2},     {"merge", 1, 6, 2},   {"equal_space", 1, 7, 2},
        {"top", 1, 0, 0},         {"vcenter", 1, 0, 1}, {"vcentre", 1, 0, 1},
        {"bottom", 1, 0, 2},      {"vjustify", 1, 0, 3}, {"vequal_space", 1, 0, 4},
        {"equal space", -1, 0, 2}, {"middle", -1, 0, 2}, {"", -1, 0, 2},
    };
    for (const AlignCase &c : cases) {
        // Each keyword gets a new format, so it is checked against the defaults and no earlier
        // case can leak into the next.
        n_xls_format_v97 f;
        EXPECT_EQ(f.of_set_align(QString::fromUtf8(c.keyword)), c.result) << c.keyword;
        EXPECT_EQ(f.ii_text_h_align, c.h_align) << c.keyword;
        EXPECT_EQ(f.ii_text_v_align, c.v_align) << c.keyword;
    }
}

TEST(Biff8Format, TopKeepsTheHorizontalAlignmentAndMergeEqualsOfSetMerge)
{
    n_xls_format_v97 f;
    // The two axes are stored apart, so the later vertical keyword "top" keeps horizontal 3 from
    // "right". of_set_merge returns 1 and stores the same horizontal value 6 as the "merge"
    // keyword.
    f.of_set_align(QStringLiteral("right"));
    f.of_set_align(QStringLiteral("top"));
    EXPECT_EQ(f.ii_text_h_align, 3);
    EXPECT_EQ(f.ii_text_v_align, 0);

    n_xls_format_v97 g;
    EXPECT_EQ(g.of_set_merge(), 1);
    EXPECT_EQ(g.ii_text_h_align, 6);
}

TEST(Biff8Format, ColourNames)
{
    // Names are trimmed and matched without case (" Red " gives 10). Aliases share an index: aqua
    // and cyan 15, magenta and fuchsia 14, gray and grey 23. An unknown name or the empty string
    // gives -1, which the colour setters then handle on their own, as ColourIndexRule shows.
    const std::pair<const char *, int> cases[] = {
        {"aqua", 15}, {"cyan", 15},  {"black", 8},    {"blue", 12},    {"brown", 16},
        {"magenta", 14}, {"fuchsia", 14}, {"gray", 23}, {"grey", 23},  {"green", 17},
        {"lime", 11}, {"navy", 18},  {"orange", 53},  {"purple", 20},  {"red", 10},
        {"silver", 22}, {"white", 9}, {"yellow", 13}, {" Red ", 10},   {"pink", -1},
        {"", -1},
    };
    // of_get_color is static, so it is called without an object.
    for (const auto &[name, index] : cases)
        EXPECT_EQ(n_xls_format_v97::of_get_color(QString::fromUtf8(name)), index) << name;
}

// One colour-setter case: the setter, a getter for the field it writes, the setter's return value,
// and what that field holds afterwards.
struct ColourCase {
    const char *what;
    std::function<int(n_xls_format_v97 &)> set;
    std::function<int(const n_xls_format_v97 &)> get;
    int result;
    int stored;
};

TEST(Biff8Format, ColourIndexRule)
{
    using F = n_xls_format_v97;
    // Traced from the cases: indexes 0 to 7 are stored eight higher (3 becomes 11, 0 becomes 8),
    // and 8 to 63 are kept. Above 63 the font colour becomes 0x7FFF, while fill and border colours
    // become -1. An unknown name is not refused: it stores 7 with result 1. Among negatives, -9 is
    // stored as -1, while -10 and -20 are refused with -1 and leave the default, 64 for fg and
    // 0x7FFF for the font.
    const ColourCase cases[] = {
        {"font 3", [](F &f) { return f.of_set_color(3); }, [](const F &f) { return int(f.ii_color); }, 1, 11},
        {"font 8", [](F &f) { return f.of_set_color(8); }, [](const F &f) { return int(f.ii_color); }, 1, 8},
        {"font 63", [](F &f) { return f.of_set_color(63); }, [](const F &f) { return int(f.ii_color); }, 1, 63},
        // The FONT record knows no default colour: above 63 the font colour is automatic.
        {"font 64", [](F &f) { return f.of_set_color(64); }, [](const F &f) { return int(f.ii_color); }, 1, 0x7FFF},
        {"font 65", [](F &f) { return f.of_set_color(65); }, [](const F &f) { return int(f.ii_color); }, 1, 0x7FFF},
        {"font 1000", [](F &f) { return f.of_set_color(1000); }, [](const F &f) { return int(f.ii_color); }, 1, 0x7FFF},
        {"font unknown name", [](F &f) { return f.of_set_color(QStringLiteral("pink")); }, [](const F &f) { return int(f.ii_color); }, 1, 7},
        {"font red", [](F &f) { return f.of_set_color(QStringLiteral("red")); }, [](const F &f) { return int(f.ii_color); }, 1, 10},
        {"font -20 refused", [](F &f) { return f.of_set_color(-20); }, [](const F &f) { return int(f.ii_color); }, -1, 0x7FFF},
        {"bg 63", [](F &f) { return f.of_set_bg_color(63); }, [](const F &f) { return int(f.ii_bg_color); }, 1, 63},
        {"bg 64", [](F &f) { return f.of_set_bg_color(64); }, [](const F &f) { return int(f.ii_bg_color); }, 1, -1},
        {"fg unknown name", [](F &f) { return f.of_set_fg_color(QStringLiteral("pink")); }, [](const F &f) { return int(f.ii_fg_color); }, 1, 7},
        {"fg -9", [](F &f) { return f.of_set_fg_color(-9); }, [](const F &f) { return int(f.ii_fg_color); }, 1, -1},
        {"fg -10 refused", [](F &f) { return f.of_set_fg_color(-10); }, [](const F &f) { return int(f.ii_fg_color); }, -1, 64},
        {"bottom 0", [](F &f) { return f.of_set_bottom_color(0); }, [](const F &f) { return int(f.ii_bottom_color); }, 1, 8},
        {"top 100", [](F &f) { return f.of_set_top_color(100); }, [](const F &f) { return int(f.ii_top_color); }, 1, -1},
        {"left navy", [](F &f) { return f.of_set_left_color(QStringLiteral("navy")); }, [](const F &f) { return int(f.ii_left_color); }, 1, 18},
        {"right 20", [](F &f) { return f.of_set_right_color(20); }, [](const F &f) { return int(f.ii_right_color); }, 1, 20},
    };
    for (const ColourCase &c : cases) {
        n_xls_format_v97 f;
        EXPECT_EQ(c.set(f), c.result) << c.what;
        EXPECT_EQ(c.get(f), c.stored) << c.what;
    }
}

// Refused values return -1 and leave the field at 0. Script takes 2 but not 3 or -1, pattern takes
// 18 but not 19 or -1, and rotation takes 3 but not 90 or 255. Size has no check: 0 and -3 are
// stored with result 1.
TEST(Biff8Format, RangeCheckedSetters)
{
    using F = n_xls_format_v97;
    // Same shape as ColourCase, declared in place since only this table uses it.
    const struct {
        const char *what;
        std::function<int(F &)> set;
        std::function<int(const F &)> get;
        int result;
        int stored;
    } cases[] = {
        {"script 2", [](F &f) { return f.of_set_script(2); }, [](const F &f) { return int(f.ii_font_script); }, 1, 2},
        {"script 3", [](F &f) { return f.of_set_script(3); }, [](const F &f) { return int(f.ii_font_script); }, -1, 0},
        {"script -1", [](F &f) { return f.of_set_script(-1); }, [](const F &f) { return int(f.ii_font_script); }, -1, 0},
        {"pattern 18", [](F &f) { return f.of_set_pattern(18); }, [](const F &f) { return int(f.ii_pattern); }, 1, 18},
        {"pattern 19", [](F &f) { return f.of_set_pattern(19); }, [](const F &f) { return int(f.ii_pattern); }, -1, 0},
        {"pattern -1", [](F &f) { return f.of_set_pattern(-1); }, [](const F &f) { return int(f.ii_pattern); }, -1, 0},
        {"rotation 3", [](F &f) { return f.of_set_rotation(3); }, [](const F &f) { return int(f.ii_rotation); }, 1, 3},
        // Only the codes the XF record can write are taken.
        {"rotation 90", [](F &f) { return f.of_set_rotation(90); }, [](const F &f) { return int(f.ii_rotation); }, -1, 0},
        {"rotation 255", [](F &f) { return f.of_set_rotation(255); }, [](const F &f) { return int(f.ii_rotation); }, -1, 0},
        {"size 0", [](F &f) { return f.of_set_size(0); }, [](const F &f) { return int(f.ii_size); }, 1, 0},
        {"size -3", [](F &f) { return f.of_set_size(-3); }, [](const F &f) { return int(f.ii_size); }, 1, -3},
    };
    for (const auto &c : cases) {
        n_xls_format_v97 f;
        EXPECT_EQ(c.set(f), c.result) << c.what;
        EXPECT_EQ(c.get(f), c.stored) << c.what;
    }
}

TEST(Biff8Format, FlagSetters)
{
    n_xls_format_v97 f;
    // Bold is written as a weight, 700 for true and back to 400 for false. The other flags store 1
    // or 0, and of_set_text_justlast and of_set_merge_range take no argument and store 1.
    f.of_set_bold(true);
    EXPECT_EQ(f.ii_bold, 700);
    f.of_set_bold(false);
    EXPECT_EQ(f.ii_bold, 400);
    f.of_set_italic(true);
    f.of_set_strikeout(true);
    f.of_set_outline(true);
    f.of_set_hidden(true);
    f.of_set_locked(false);
    f.of_set_text_wrap(true);
    f.of_set_text_justlast();
    f.of_set_merge_range();
    EXPECT_EQ(f.ii_italic, 1);
    EXPECT_EQ(f.ii_font_strikeout, 1);
    EXPECT_EQ(f.ii_font_outline, 1);
    EXPECT_EQ(f.ii_hidden, 1);
    EXPECT_EQ(f.ii_locked, 0);
    EXPECT_EQ(f.ii_text_wrap, 1);
    EXPECT_EQ(f.ii_text_justlast, 1);
    EXPECT_EQ(f.ii_merge_range, 1);
}

TEST(Biff8Format, NumberFormatTextThenBuiltIn)
{
    n_xls_format_v97 f;
    // Text form: is_num_format keeps the text and ib_num_format its UTF-16 bytes, two per
    // character, so nine characters give 18 bytes. The index stays 0.
    EXPECT_EQ(f.of_set_num_format(QStringLiteral("$#,##0.00")), 1);
    EXPECT_EQ(f.is_num_format, QStringLiteral("$#,##0.00"));
    EXPECT_EQ(hex(f.ib_num_format), hex_utf16(QStringLiteral("$#,##0.00")));
    EXPECT_EQ(f.ib_num_format.size(), 18);
    EXPECT_EQ(f.ii_num_format, 0);

    // Index form: the index is stored and the byte form is cleared, but is_num_format keeps the
    // earlier text.
    EXPECT_EQ(f.of_set_num_format(2), 1);
    EXPECT_EQ(f.ii_num_format, 2);
    EXPECT_TRUE(f.ib_num_format.isEmpty());
    EXPECT_EQ(f.is_num_format, QStringLiteral("$#,##0.00"));

    // The text left behind keeps it apart from a format only given the index 2.
    n_xls_format_v97 g;
    g.of_set_num_format(2);
    // The leftover text takes part in the format key, so f and g, both holding index 2, get
    // different keys.
    EXPECT_NE(f.of_get_format_key(), g.of_get_format_key());

    n_xls_format_v97 empty;
    // A null QString leaves the index and the bytes as a new format has them.
    empty.of_set_num_format(QString());
    EXPECT_EQ(empty.ii_num_format, 0);
    EXPECT_TRUE(empty.ib_num_format.isEmpty());
}

TEST(Biff8Format, FontByTextAndByBytes)
{
    n_xls_format_v97 f;
    // The text form fills ib_font with the name's UTF-16 bytes.
    f.of_set_font(QStringLiteral("宋体"));
    EXPECT_EQ(hex(f.ib_font), hex_utf16(QStringLiteral("宋体")));

    n_xls_format_v97 g;
    // biff8test::utf16 hands the name in as UTF-16 bytes. The byte form stores them and also
    // derives is_font from them.
    g.of_set_font(biff8test::utf16(QStringLiteral("Tahoma")));
    EXPECT_EQ(hex(g.ib_font), hex_utf16(QStringLiteral("Tahoma")));
    EXPECT_EQ(g.is_font, QStringLiteral("Tahoma"));
}

TEST(Biff8Format, BorderAndBorderColour)
{
    n_xls_format_v97 f;
    // of_set_border sets all four sides at once and leaves the side colours at 64.
    // of_set_border_color likewise sets all four colours, here by name.
    f.of_set_border(2);
    for (qint16 s : {f.ii_bottom, f.ii_top, f.ii_left, f.ii_right})
        EXPECT_EQ(s, 2);
    for (qint16 c : {f.ii_bottom_color, f.ii_top_color, f.ii_left_color, f.ii_right_color})
        EXPECT_EQ(c, 64);
    f.of_set_border_color(QStringLiteral("red"));
    for (qint16 c : {f.ii_bottom_color, f.ii_top_color, f.ii_left_color, f.ii_right_color})
        EXPECT_EQ(c, 10);
}

// ------------------------------------------------------------------ FONT and XF records

TEST(Biff8FormatRecords, DefaultFontAndXf)
{
    n_xls_format_v97 f;
    // The whole default FONT record is compared byte for byte. Its colour word at offset 8 reads
    // FF 7F, the 0x7FFF default, and the name bytes from arial end it.
    EXPECT_EQ(hex(f.of_get_font()), "31 00 1A 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 05 01 " + arial);
    // For a default format the style and cell XF differ only in bytes 8 and 9, FF FF against 01
    // 00.
    EXPECT_EQ(hex(f.of_get_xf(QStringLiteral("style"))),
              "E0 00 14 00 00 00 00 00 FF FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(hex(f.of_get_xf(QStringLiteral("cell"))),
              "E0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    // Any text but "style" asks for a cell XF.
    EXPECT_EQ(hex(f.of_get_xf(QString())),
              "E0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
}

TEST(Biff8FormatRecords, FontOptionsColourAndName)
{
    // All font setters act on one format, so this single expected record carries each of their
    // effects. Colour 10 appears as 0A 00 at offset 8, and the UTF-16 name bytes end the record.
    n_xls_format_v97 f;
    f.of_set_italic(true);
    f.of_set_strikeout(true);
    f.of_set_outline(true);
    f.of_set_bold(true);
    f.of_set_size(12);
    f.of_set_underline(1);
    f.of_set_script(1);
    f.of_set_color(10);
    f.of_set_font(QStringLiteral("宋体"));
    EXPECT_EQ(hex(f.of_get_font()), "31 00 14 00 F0 00 1A 00 0A 00 BC 02 01 00 01 00 00 00 02 01 8B 5B 53 4F");
}

TEST(Biff8FormatRecords, FontColourAboveThePaletteIsAutomaticNeverFFFF)
{
    n_xls_format_v97 f;
    // 65 lies above the palette and is stored as 0x7FFF. The record's colour word at offset 8
    // carries that value unchanged and never FF FF.
    f.of_set_color(65);
    EXPECT_EQ(hex(f.of_get_font().mid(8, 2)), "FF 7F");
}

TEST(Biff8FormatRecords, OverlongFontNameIsCutToWhatTheRecordCanCount)
{
    n_xls_format_v97 f;
    // 300 characters are more than the count in byte 18 can hold, so 255 are written. The record
    // is 20 + 510 = 530 bytes, and the length word at offset 2 counts all but the 4-byte header:
    // 16 + 510 = 526 = 0x20E.
    f.of_set_font(QString(300, QLatin1Char('a')));
    const QByteArray font = f.of_get_font();
    EXPECT_EQ(font.size(), 20 + 2 * 255);
    EXPECT_EQ(hex(font.mid(2, 2)), "0E 02");   // 16 + 510
    EXPECT_EQ(quint8(font.at(18)), 255);

    n_xls_format_v97 odd;
    // Three bytes are one whole UTF-16 unit plus a stray byte, and only the whole unit is written.
    // The record is 20 + 2 = 22 bytes, with length word 16 + 2 = 18 = 0x12.
    odd.of_set_font(QByteArray("A\0B", 3));
    const QByteArray record = odd.of_get_font();
    EXPECT_EQ(record.size(), 22);
    EXPECT_EQ(hex(record.mid(2, 2)), "12 00");
}

// One fill case: a setup, the colours and pattern the format holds after of_get_xf, and the
// expected record bytes from offset 13 to the end.
struct FillCase {
    const char *what;
    std::function<void(n_xls_format_v97 &)> setup;
    int fg, bg, pattern;   // after the call
    const char *tail;      // bytes 13..23 of the XF record
};

TEST(Biff8FormatRecords, FillCorrections)
{
    using F = n_xls_format_v97;
    // of_get_xf rewrites the format's own fill fields before encoding. A lone colour becomes the
    // pattern colour, with background 64 and pattern 1, and -1 colours are turned back into 64 and
    // 65. Anyone reading these fields after building a record sees the corrected values.
    const FillCase cases[] = {
        // A background colour alone becomes a solid fill in it; pattern flag set.
        {"background only", [](F &f) { f.of_set_bg_color(10); }, 10, 64, 1,
         "40 00 00 00 00 00 00 00 04 0A 20"},
        // A pattern colour alone: background 64, solid.
        {"pattern colour only", [](F &f) { f.of_set_fg_color(13); }, 13, 64, 1,
         "40 00 00 00 00 00 00 00 04 0D 20"},
        // Pattern 2 keeps both colours as set.
        {"pattern 2", [](F &f) { f.of_set_pattern(2); f.of_set_fg_color(10); f.of_set_bg_color(12); }, 10, 12, 2,
         "40 00 00 00 00 00 00 00 08 0A 06"},
        // Untouched fill: nothing changes and the pattern flag stays clear.
        {"defaults", [](F &) {}, 64, 65, 0, "00 00 00 00 00 00 00 00 00 C0 20"},
        // -1 colours are written as 64 and 65 while this call still flags the pattern.
        {"default colours", [](F &f) { f.ii_fg_color = -1; f.ii_bg_color = -1; f.ii_pattern = 2; }, 64, 65, 2,
         "40 00 00 00 00 00 00 00 08 C0 20"},
    };
    for (const FillCase &c : cases) {
        n_xls_format_v97 f;
        c.setup(f);
        // Called for its effect on the fields as much as for the bytes, since the checks below
        // read the fields afterwards.
        const QByteArray xf = f.of_get_xf(QStringLiteral("cell"));
        EXPECT_EQ(hex(xf.mid(13)), c.tail) << c.what;
        EXPECT_EQ(f.ii_fg_color, c.fg) << c.what;
        EXPECT_EQ(f.ii_bg_color, c.bg) << c.what;
        EXPECT_EQ(f.ii_pattern, c.pattern) << c.what;
    }
}

TEST(Biff8FormatRecords, BordersAndTheirColours)
{
    n_xls_format_v97 f;
    f.of_set_bottom(1);
    // Only the bottom side has a border. Building the record sets the colours of the other sides
    // to 0 and gives the bottom the default colour 64.
    const QByteArray xf = f.of_get_xf(QStringLiteral("cell"));
    // Border flag; first border word 0x00001000; second word: bottom colour 64 in bits 7-13.
    EXPECT_EQ(hex(xf.mid(13, 9)), "20 00 10 00 00 00 20 00 00");
    EXPECT_EQ(f.ii_top_color, 0);
    EXPECT_EQ(f.ii_left_color, 0);
    EXPECT_EQ(f.ii_right_color, 0);
    EXPECT_EQ(f.ii_bottom_color, 64);

    n_xls_format_v97 g;
    g.of_set_border(1);
    g.of_set_left_color(100);   // the default colour
    g.of_set_right_color(10);
    g.of_get_xf(QStringLiteral("cell"));
    // of_set_left_color(100) stored -1, and building the record turned it into 64. The palette
    // index 10 on the right passes through unchanged.
    EXPECT_EQ(g.ii_left_color, 64);
    EXPECT_EQ(g.ii_right_color, 10);
}

TEST(Biff8FormatRecords, RotationTypeWordAndFlags)
{
    // Writes ii_rotation directly, past the range check of of_set_rotation, to show how byte 11
    // encodes each code. 1 gives 255, 2 gives 90 and 3 gives 180. Both 0 and the out-of-range
    // codes 4 and -1 give 0.
    const std::pair<int, int> rotations[] = {{0, 0}, {1, 255}, {2, 90}, {3, 180}, {4, 0}, {-1, 0}};
    for (const auto &[code, byte] : rotations) {
        n_xls_format_v97 f;
        f.ii_rotation = qint16(code);
        EXPECT_EQ(quint8(f.of_get_xf(QStringLiteral("cell")).at(11)), byte) << code;
    }

    n_xls_format_v97 locked_hidden;
    locked_hidden.of_set_hidden(true);
    // Bytes 8 and 9 read 01 00 for a locked default cell. Adding hidden makes them 03 00, and
    // unlocking alone makes them 00 00. Hidden also sets the top bit of byte 13.
    EXPECT_EQ(hex(locked_hidden.of_get_xf(QStringLiteral("cell")).mid(8, 2)), "03 00");
    EXPECT_EQ(quint8(locked_hidden.of_get_xf(QStringLiteral("cell")).at(13)), 0x80);

    n_xls_format_v97 open;
    open.of_set_locked(false);
    EXPECT_EQ(hex(open.of_get_xf(QStringLiteral("cell")).mid(8, 2)), "00 00");

    // Number format, font, alignment: bits 2, 3 and 4 of the used-attribute byte; the
    // alignment byte holds centre, wrap and top.
    n_xls_format_v97 f;
    f.ii_num_format = 164;
    f.ii_font_index = 6;
    f.of_set_align(QStringLiteral("center"));
    f.of_set_align(QStringLiteral("top"));
    f.of_set_text_wrap(true);
    const QByteArray xf = f.of_get_xf(QStringLiteral("cell"));
    // Traced: font index 6 sits in bytes 4–5 and number format 164 = 0xA4 in bytes 6–7, then 01 00
    // for locked. The alignment byte is 0x0A, which is centre 2 plus wrap 8 with top adding 0.
    // Rotation is 0, and byte 13 is 0x1C, bits 2, 3 and 4.
    EXPECT_EQ(hex(xf.mid(4, 10)), "06 00 A4 00 01 00 0A 00 00 1C");
}

TEST(Biff8FormatRecords, XfIndexIsZeroUntilRegistered)
{
    n_xls_format_v97 f;
    // of_get_xf_index just returns ii_xf_index, so a format reports 0 until something stores its
    // index there.
    EXPECT_EQ(f.of_get_xf_index(), 0);
    f.ii_xf_index = 17;
    EXPECT_EQ(f.of_get_xf_index(), 17);
}

// ------------------------------------------------------------------ keys and copying

TEST(Biff8FormatKeys, DefaultKeys)
{
    n_xls_format_v97 f;
    // The name is led by its character count in three digits (005 for Arial, 015 for Times New
    // Roman, 002 for 黑体), so a name cannot run into the numbers after it.
    const QString font_key = QStringLiteral("005Arial001000000040000000000000000327670");
    EXPECT_EQ(f.of_get_font_key(), font_key);
    // 00000 000 (empty) 0 1 00 0 02 00 000 064 065 000 000 000 000 000 064 064 064 064 0
    const QString head = QStringLiteral("000000000100002000000640650000000000000000640640640640");
    // The format key is this 54-character head of cell fields followed by the whole font key, so
    // any font change also changes the format key.
    EXPECT_EQ(head.size(), 54);
    EXPECT_EQ(f.of_get_format_key(), head + font_key);
}

TEST(Biff8FormatKeys, BlanksAndUnderscoresStayApart)
{
    n_xls_format_v97 spaced, underscored;
    spaced.of_set_font(QStringLiteral("Times New Roman"));
    underscored.of_set_font(QStringLiteral("Times_New_Roman"));
    EXPECT_TRUE(spaced.of_get_font_key().startsWith(QStringLiteral("015Times New Roman")));
    // Names enter the keys as they are, without folding blanks and underscores together, so these
    // two fonts would otherwise collide.
    EXPECT_NE(spaced.of_get_font_key(), underscored.of_get_font_key());
    EXPECT_NE(spaced.of_get_format_key(), underscored.of_get_format_key());

    n_xls_format_v97 blank, line;
    blank.of_set_num_format(QStringLiteral("0.00 "));
    line.of_set_num_format(QStringLiteral("0.00_"));
    EXPECT_NE(blank.of_get_format_key(), line.of_get_format_key());
}

TEST(Biff8FormatKeys, NamesTheCodePageRendersAlikeStayApart)
{
    // Given as UTF-16 bytes, two names whose characters the ANSI code page lacks read the
    // same as text, but they are different fonts and different number formats.
    n_xls_format_v97 a, b;
    a.of_set_font(biff8test::utf16(QStringLiteral("Font\U0001F600")));
    b.of_set_font(biff8test::utf16(QStringLiteral("Font\U0001F601")));
    // The keys are built from the UTF-16 form, not from a code-page rendering, so the two names
    // stay apart.
    EXPECT_NE(a.of_get_font_key(), b.of_get_font_key());
    a.of_set_num_format(biff8test::utf16(QStringLiteral("0 \u0E3F")));
    b.of_set_num_format(biff8test::utf16(QStringLiteral("0 \u0E40")));
    EXPECT_NE(a.of_get_format_key(), b.of_get_format_key());
}

TEST(Biff8FormatKeys, PiecesOfTextsAndWideValues)
{
    n_xls_format_v97 f;
    f.of_set_font(QStringLiteral("黑体"));
    f.of_set_size(12345);
    // Size 12345 is written with all five digits, so a growing value widens the key instead of
    // being cut. The key still ends as the default one does.
    EXPECT_TRUE(f.of_get_font_key().startsWith(QStringLiteral("002黑体12345")));
    EXPECT_TRUE(f.of_get_font_key().endsWith(QStringLiteral("327670")));

    // Negative values stay apart from positive ones.
    n_xls_format_v97 minus, plus;
    minus.ii_fg_color = -1;
    plus.ii_fg_color = 1;
    // The sign is written into the key, so -1 and 1 give different keys.
    EXPECT_NE(minus.of_get_format_key(), plus.of_get_format_key());
}

TEST(Biff8FormatKeys, KeysIgnoreIndexesAndByteForms)
{
    n_xls_format_v97 a, b;
    b.ii_xf_index = 20;
    b.ii_font_index = 7;
    // ii_xf_index and ii_font_index take no part in either key, so two formats equal in every
    // setting match whatever indexes they hold.
    EXPECT_EQ(a.of_get_font_key(), b.of_get_font_key());
    EXPECT_EQ(a.of_get_format_key(), b.of_get_format_key());
}

TEST(Biff8FormatKeys, EveryPropertyTakesPartInTheFormatKey)
{
    using F = n_xls_format_v97;
    // One change per setter. The font name differs from the default only by a trailing blank,
    // which the key must keep. A property left out of the key would match the plain key and fail
    // with its index i.
    const std::function<void(F &)> changes[] = {
        [](F &f) { f.of_set_num_format(3); },         [](F &f) { f.of_set_hidden(true); },
        [](F &f) { f.of_set_locked(false); },         [](F &f) { f.of_set_align(QStringLiteral("left")); },
        [](F &f) { f.of_set_text_wrap(true); },       [](F &f) { f.of_set_align(QStringLiteral("top")); },
        [](F &f) { f.of_set_text_justlast(); },       [](F &f) { f.of_set_rotation(1); },
        [](F &f) { f.of_set_fg_color(10); },          [](F &f) { f.of_set_bg_color(10); },
        [](F &f) { f.of_set_pattern(1); },            [](F &f) { f.of_set_bottom(1); },
        [](F &f) { f.of_set_top(1); },                [](F &f) { f.of_set_left(1); },
        [](F &f) { f.of_set_right(1); },              [](F &f) { f.of_set_bottom_color(10); },
        [](F &f) { f.of_set_top_color(10); },         [](F &f) { f.of_set_left_color(10); },
        [](F &f) { f.of_set_right_color(10); },       [](F &f) { f.of_set_merge_range(); },
        [](F &f) { f.of_set_size(11); },              [](F &f) { f.of_set_script(1); },
        [](F &f) { f.of_set_underline(1); },          [](F &f) { f.of_set_strikeout(true); },
        [](F &f) { f.of_set_bold(true); },            [](F &f) { f.of_set_outline(true); },
        [](F &f) { f.of_set_color(10); },             [](F &f) { f.of_set_italic(true); },
        [](F &f) { f.of_set_font(QStringLiteral("Arial ")); },
    };
    // Key of a default format: the baseline every change must differ from.
    const QString plain = F().of_get_format_key();
    int i = 0;
    for (const auto &change : changes) {
        F f;
        change(f);
        EXPECT_NE(f.of_get_format_key(), plain) << "change " << i;
        ++i;
    }
}

TEST(Biff8FormatKeys, CopyGivesEqualKeysAndKeepsTheXfIndex)
{
    n_xls_format_v97 source;
    source.of_set_font(QStringLiteral("宋体"));
    source.of_set_bold(true);
    source.of_set_num_format(QStringLiteral("0.00"));
    source.of_set_bg_color(22);
    source.of_set_border(1);
    source.of_set_merge_range();
    source.ii_font_index = 6;
    source.ii_xf_index = 17;

    n_xls_format_v97 copy;
    copy.ii_xf_index = 3;
    // of_copy returns 1. The copy takes every setting and ii_font_index 6, but keeps its own
    // ii_xf_index 3.
    EXPECT_EQ(copy.of_copy(&source), 1);
    EXPECT_EQ(copy.of_get_font_key(), source.of_get_font_key());
    EXPECT_EQ(copy.of_get_format_key(), source.of_get_format_key());
    EXPECT_EQ(copy.ii_xf_index, 3);
    EXPECT_EQ(copy.ii_font_index, 6);
    EXPECT_EQ(copy.ib_num_format, source.ib_num_format);
    EXPECT_EQ(copy.ib_font, source.ib_font);

    // Changing the copy afterwards leaves the source at size 10, so the two share no state.
    copy.of_set_size(14);
    EXPECT_NE(copy.of_get_format_key(), source.of_get_format_key());
    EXPECT_EQ(source.ii_size, 10);
}

TEST(Biff8FormatKeys, CopyWithoutSourceChangesNothing)
{
    n_xls_format_v97 f;
    f.of_set_size(20);
    const QString before = f.of_get_format_key();
    // A null source returns -1 and leaves every field as it was.
    EXPECT_EQ(f.of_copy(nullptr), -1);
    EXPECT_EQ(f.of_get_format_key(), before);
}

} // namespace
