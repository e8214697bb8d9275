// Report colours to palette indexes of the export's workbook.
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/report/n_dwr_colors.h"
#include "support/xlstest.h"

#include <gtest/gtest.h>

namespace {

// Mapper binds an n_dwr_colors to a BIFF8 workbook with the Excel 97 palette loaded, and records
// boxes so each test can check that none was shown.
struct Mapper {
    n_xls_workbook_v97 wb;
    n_dwr_colors colors;
    xlstest::BoxRecorder boxes;
    Mapper()
    {
        colors.invo_writer = &wb;
        wb.of_set_palette_xl97();
    }
    QString entry(int index) const
    {
        // ii_palette holds one array per channel (red, green, blue), indexed from palette entry 8.
        // For example, entry 63 reads element 55 of each array.
        const size_t k = size_t(index - 8);
        return QStringLiteral("%1,%2,%3").arg(wb.ii_palette[0][k]).arg(wb.ii_palette[1][k]).arg(wb.ii_palette[2][k]);
    }
};

// rgb() packs the channels as blue*65536 + green*256 + red. For example, rgb(86, 52, 18) =
// 18*65536 + 52*256 + 86 = 1193046.
qint32 rgb(int r, int g, int b) { return b * 65536 + g * 256 + r; }

TEST(Colors, PlainAndSystemColours)
{
    n_dwr_colors c;
    const struct {
        qint32 in;
        qint32 out;
    } cases[] = {
        {255, 255}, {0, 0}, {-1, -1}, {16777215, 16777215}, {536870912, 536870912},
        {67108864, rgb(240, 240, 240)},       // button face
        {268435456, rgb(171, 171, 171)},      // application workspace
        {134217728 + 5, rgb(255, 255, 255)},  // window background
        {134217728 + 24, rgb(255, 255, 225)}, // tooltip background
        {134217728 + 99, 0},                  // no such system colour
        {33554432, 0},
    };
    // Plain colours come back unchanged, including -1. The listed special values map to the RGB
    // shown, and a value with no table entry maps to 0.
    for (const auto &k : cases) EXPECT_EQ(c.of_get_color(k.in), k.out) << k.in;
}

TEST(Colors, FixedColoursKeepTheirEntriesAndTouchNothing)
{
    Mapper m;
    const QString before = m.entry(63);
    const struct {
        qint32 color;
        int index;
    } cases[] = {{0, 8}, {16777215, 9}, {255, 10}, {65280, 11}, {16711680, 12}, {536870912, 65}};
    for (const auto &k : cases) EXPECT_EQ(m.colors.of_get_custom_color_index(k.color), k.index) << k.color;
    EXPECT_EQ(m.colors.of_get_keys_count(), 0u);
    EXPECT_EQ(m.entry(63), before);
}

TEST(Colors, CustomColoursCountDownFromTheTopOfThePalette)
{
    Mapper m;
    const qint32 brown = rgb(86, 52, 18);
    // The first custom colour takes entry 63 and writes its channels there. Asking again reuses 63
    // without adding a key, and the next new colour takes 62.
    EXPECT_EQ(m.colors.of_get_custom_color_index(brown), 63);
    EXPECT_EQ(m.entry(63), "86,52,18");
    EXPECT_EQ(m.colors.of_get_custom_color_index(brown), 63);
    EXPECT_EQ(m.colors.of_get_keys_count(), 1u);
    EXPECT_EQ(m.colors.of_get_custom_color_index(rgb(1, 2, 3)), 62);
    EXPECT_EQ(m.entry(62), "1,2,3");
    EXPECT_TRUE(m.boxes.boxes().isEmpty());
}

TEST(Colors, CustomColoursNeverOverwriteTheFixedEntries)
{
    Mapper m;
    // 63 down to 13: 51 custom entries.
    for (int i = 1; i <= 51; ++i) EXPECT_EQ(m.colors.of_get_custom_color_index(rgb(i, 100, 100)), 64 - i);
    // A 52nd colour would need entry 12, which belongs to blue, so -1 comes back and nothing is
    // stored.
    EXPECT_EQ(m.colors.of_get_custom_color_index(rgb(52, 100, 100)), -1) << "no entry left";
    EXPECT_EQ(m.colors.of_get_custom_color_index(rgb(53, 100, 100)), -1);
    EXPECT_EQ(m.colors.of_get_keys_count(), 51u);
    // The fixed colours are still the palette's own, and listed colours are still found.
    EXPECT_EQ(m.entry(8), "0,0,0");
    EXPECT_EQ(m.entry(9), "255,255,255");
    EXPECT_EQ(m.entry(10), "255,0,0");
    EXPECT_EQ(m.entry(11), "0,255,0");
    EXPECT_EQ(m.entry(12), "0,0,255");
    EXPECT_EQ(m.colors.of_get_custom_color_index(rgb(51, 100, 100)), 13);
    EXPECT_EQ(m.colors.of_get_custom_color_index(255), 10);
    EXPECT_TRUE(m.boxes.boxes().isEmpty());
}

TEST(Colors, ANegativeColourIsNoColour)
{
    Mapper m;
    for (qint32 c : {-1, -255, -16777216}) {
        // of_get_color passes negative values through, and of_get_custom_color_index gives -1 for
        // them without storing a key.
        EXPECT_EQ(m.colors.of_get_custom_color_index(m.colors.of_get_color(c)), -1) << c;
    }
    EXPECT_EQ(m.colors.of_get_keys_count(), 0u);
    EXPECT_TRUE(m.boxes.boxes().isEmpty()) << "no box in the middle of an export";
}

TEST(Colors, WithoutAWorkbookIndexesAreStillGiven)
{
    n_dwr_colors c;
    // No invo_writer is set here, yet indexes are still counted down from 63.
    EXPECT_EQ(c.of_get_custom_color_index(rgb(9, 9, 9)), 63);
}

} // namespace
