// Every cell the field renderer produces for the exported grids: the journal, the query grids
// (all cards, points per card) and the statistics grids (balance distribution, staff sales),
// with their per-row colour expressions.
#include "report_fixture.h"

#include <gtest/gtest.h>

using reporttest::ReportGrid;
using reporttest::typed;
using rt::Decimal;
using rt::Value;

namespace {

// One expected cell: its value as `typed()` spells it (a type prefix and the text, or "null"), its
// number format, its font and size, whether it is bold, its alignment name, whether it wraps, and
// its text and background colours as "r,g,b" text, or "none" where no colour is set.
struct Cell {
    const char *object;
    long row;
    const char *value;
    const char *numFormat;
    const char *font;
    int size;
    bool bold;
    const char *align;
    bool wrap;
    const char *color;
    const char *bg;
};

// Checks each listed cell in turn against the rendered grid: the field gives the value and
// visibility for the row, and `g.format` gives the per-row format whose attributes are compared
// one by one.
void expectCells(ReportGrid &g, std::initializer_list<Cell> cells)
{
    for (const Cell &c : cells) {
        // Names the object and row in every failure, since a single call checks many cells.
        SCOPED_TRACE(QStringLiteral("%1 row %2").arg(QString::fromUtf8(c.object)).arg(c.row).toStdString());
        n_dwr_field &f = g.field(c.object);
        EXPECT_EQ(typed(f.of_getvalue(qint32(c.row))), QString::fromUtf8(c.value));
        EXPECT_EQ(f.of_get_visible(qint32(c.row)), 1);
        const n_xls_format_v97 *fmt = g.format(c.object, c.row);
        // An ASSERT inside this helper returns from the helper alone: on a missing format the
        // remaining cells of the list go unchecked, but the null pointer is never dereferenced.
        ASSERT_NE(fmt, nullptr);
        EXPECT_EQ(fmt->is_num_format, QString::fromUtf8(c.numFormat));
        EXPECT_EQ(fmt->is_font, QString::fromUtf8(c.font));
        EXPECT_EQ(fmt->ii_size, c.size);
        // Bold is a font weight, and only 700 counts as bold; any other weight matches `bold ==
        // false`.
        EXPECT_EQ(fmt->ii_bold == 700, c.bold);
        EXPECT_EQ(fmt->ii_italic, 0);
        EXPECT_EQ(fmt->ii_underline, 0);
        // `reporttest::h_align` turns the numeric alignment code into the name the tables use
        // ("left", "center", "right").
        EXPECT_EQ(reporttest::h_align(fmt->ii_text_h_align), QString::fromUtf8(c.align));
        EXPECT_EQ(fmt->ii_text_v_align, 0) << "every cell is aligned to the top";
        EXPECT_EQ(fmt->ii_text_wrap == 1, c.wrap);
        // `g.rgb` resolves a palette index to its "r,g,b" text, so the tables compare colours
        // rather than palette slots.
        EXPECT_EQ(g.rgb(fmt->ii_color), QString::fromUtf8(c.color));
        EXPECT_EQ(g.rgb(fmt->ii_bg_color), QString::fromUtf8(c.bg));
        // Every exported grid is grid-style: each cell has a thin border all round.
        EXPECT_EQ(fmt->ii_left, 1);
        EXPECT_EQ(fmt->ii_top, 1);
    }
}

// Parses only the exact "yyyy-MM-dd HH:mm:ss" shape; text in any other shape gives an invalid
// QDateTime.
Value dt(const char *text) { return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
// Builds the Decimal from text, so a table can quote the same digits back: `dec("3.333")` is
// expected to render as "n 3.333".
Value dec(const char *text) { return Decimal::fromString(QString::fromUtf8(text)); }

// Colours are written the way `g.rgb` answers. Grey is the even-line tint of the striped grids,
// and tooltip and button face are the heading backgrounds.
constexpr const char *black = "0,0,0";
constexpr const char *white = "255,255,255";
constexpr const char *red = "255,0,0";
constexpr const char *grey = "246,246,246";
constexpr const char *buttonFace = "240,240,240";
constexpr const char *tooltip = "255,255,225";

// Four journal rows chosen to hit each colour rule: `tsncode` 1, 3, 7 and 2, `bz` 0 and 1, a
// negative amount, and a third row without `fse`, `ye` or `czy`, so those cells are null.
class JournalCells : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Failing to open the layout stops the test before rows are added to nothing.
        ASSERT_TRUE(g.open(QStringLiteral("d_lsz")));
        g.addRow({{"lsh", 1}, {"user_id", "000001"}, {"user_name", "张三"}, {"tsncode", 1}, {"rq", "2012-06-23 10:00:00"},
                  {"fse", dec("12.5")}, {"ye", dec("100")}, {"bz", 0}, {"czy", "管理员"}});
        g.addRow({{"lsh", 2}, {"user_id", "000002"}, {"user_name", "李四"}, {"tsncode", 3}, {"rq", "2012-06-01 00:00:00"},
                  {"fse", dec("-5")}, {"ye", dec("95")}, {"bz", 1}, {"czy", "O'Brien"}});
        g.addRow({{"lsh", 3}, {"user_id", "000003"}, {"user_name", "王五"}, {"tsncode", 7}, {"rq", "2012-05-31 23:59:59"},
                  {"bz", 0}});
        g.addRow({{"lsh", 4}, {"user_id", "000001"}, {"user_name", "张三"}, {"tsncode", 2}, {"rq", "2012-06-24 00:00:00"},
                  {"fse", dec("3.333")}, {"ye", dec("103.333")}, {"bz", 0}, {"czy", "管理员"}});
        // Render runs once after every row is added, so fields and per-row formats exist for all
        // four rows when the tests look them up.
        g.render();
    }
    ReportGrid g;
};

// Row 1 (`tsncode` 1) is tinted; rows 2 and 3 (`tsncode` 3 and 7) turn red on white; row 4
// (`tsncode` 2) stays black. `fse` is red for -5 and for the null of row 3. 3.333 keeps its three
// decimals under "0.00", since the cell holds the number and the format only shows it.
TEST_F(JournalCells, HeadingsAndRowsWithTheirColourExpressions)
{
    expectCells(g, {
        // Headings: centred, on the button face, in the grid's font.
        {"lsh_t", 1, "s 流水号", "@", "宋体", 9, false, "center", true, black, buttonFace},
        {"rq_t", 1, "s 日期／时间", "@", "宋体", 9, false, "center", true, black, buttonFace},
        // The journal number turns red for reversals and clearings and its line is tinted for uses.
        {"lsh", 1, "n 1", "@", "宋体", 9, false, "left", false, black, "120,240,233"},
        {"lsh", 2, "n 2", "@", "宋体", 9, false, "left", false, red, white},
        {"lsh", 3, "n 3", "@", "宋体", 9, false, "left", false, red, white},
        {"lsh", 4, "n 4", "@", "宋体", 9, false, "left", false, black, white},
        {"user_id", 1, "s 000001", "@", "宋体", 9, false, "left", true, black, "120,240,233"},
        {"user_id", 2, "s 000002", "@", "宋体", 9, false, "left", true, black, white},
        // Transparent backgrounds set no colour.
        {"user_name", 1, "s 张三", "@", "宋体", 9, false, "left", true, black, "none"},
        {"rq", 3, "s 2012-05-31 23:59:59", "@", "宋体", 9, false, "left", true, black, "none"},
        {"fse", 1, "n 12.5", "0.00", "宋体", 9, false, "right", false, black, "none"},
        {"fse", 2, "n -5", "0.00", "宋体", 9, false, "right", false, red, "none"},
        {"fse", 3, "null", "0.00", "宋体", 9, false, "right", false, red, "none"},
        {"fse", 4, "n 3.333", "0.00", "宋体", 9, false, "right", false, black, "none"},
        {"ye", 4, "n 103.333", "0.00", "宋体", 9, false, "right", false, black, "none"},
        {"czy", 2, "s O'Brien", "@", "宋体", 9, false, "left", true, black, "none"},
        {"czy", 3, "null", "@", "宋体", 9, false, "left", true, black, "none"},
    });
}

// Codes 1, 2 and 3 of `tsncode` and 0 and 1 of `bz` are shown as their texts. The failure text of
// `bz` takes the red colour.
TEST_F(JournalCells, CodeColumnsShowTheirTexts)
{
    expectCells(g, {
        {"tsncode", 1, "s 使用积分", "@", "宋体", 9, false, "left", false, black, "none"},
        {"tsncode", 2, "s 使用积分冲正", "@", "宋体", 9, false, "left", false, black, "none"},
        {"tsncode", 3, "s 清理积分", "@", "宋体", 9, false, "left", false, black, "none"},
        {"bz", 1, "s 成功", "@", "宋体", 9, false, "left", false, black, "none"},
        {"bz", 2, "s 失败", "@", "宋体", 9, false, "left", false, red, "none"},
    });
}

// Row 5 lies past the four rows added: no value, not visible, the field's base format
// `invo_format`, and zero for both vertical edges.
TEST_F(JournalCells, RowsPastTheLastHaveNoValueAndTheBaseFormat)
{
    n_dwr_field &f = g.field("lsh");
    EXPECT_EQ(typed(f.of_getvalue(5)), "null");
    EXPECT_EQ(f.of_get_visible(5), 0);
    EXPECT_EQ(f.of_get_format(5), f.invo_format);
    EXPECT_EQ(f.of_get_y1(5), 0);
    EXPECT_EQ(f.of_get_y2(5), 0);
}

TEST_F(JournalCells, RowsOfEqualColoursShareOneFormatKey)
{
    // Rows whose expressions answer alike share one format, so the workbook keeps one object
    // and the file one XF record for them; other colours make another format.
    n_xls_format_v97 *second = g.format("lsh", 2);
    // Rows 2 and 3 both answer red on white, so they get the very same format object, not just
    // equal ones.
    n_xls_format_v97 *third = g.format("lsh", 3);
    EXPECT_EQ(second, third);
    EXPECT_NE(second->of_get_format_key(), g.format("lsh", 1)->of_get_format_key());
    // A field without expressions hands out its one base format for every row.
    EXPECT_EQ(g.format("rq", 1), g.format("rq", 2));
}

// The field spans 2025 to 2625 across, 600 units wide, and 4 to 64 down. The per-row
// `of_get_y2(2)` also gives 64, so the vertical edges are the object's own and are not shifted by
// row.
TEST_F(JournalCells, GeometryIsTheObjectsPosition)
{
    n_dwr_field &f = g.field("rq");
    EXPECT_EQ(f.of_get_x1(), 2025);
    EXPECT_EQ(f.of_get_x2(), 2625);
    EXPECT_EQ(f.of_get_y1(), 4);
    EXPECT_EQ(f.of_get_y2(), 64);
    EXPECT_EQ(f.of_get_y2(2), 64);
}

TEST_F(JournalCells, ColoursTakeNoBoxAndNoFixedEntry)
{
    // No message box is raised while rendering.
    EXPECT_TRUE(g.boxes.boxes().isEmpty());
    // The tint and the button face are custom entries; black, white and red keep theirs.
    EXPECT_EQ(g.rgb(8), black);
    EXPECT_EQ(g.rgb(9), white);
    EXPECT_EQ(g.rgb(10), red);
}

// Row 1 has a lunar birthday and a validity of 1899-12-31; row 2 a birthday of 1899-12-31 and an
// unmapped `bz` of 4; row 3 a solar birthday. Expected texts: "03月15日(农历)", an empty string for
// row 2 and "12月01日" without suffix. `compute_2` gives a single blank for the 1899 date and
// "2013-06-30" otherwise. `bz` 4 shows as the bare "4".
TEST(QueryCells, AllCardsWithComputedFieldsAndGreyLines)
{
    ReportGrid g;
    ASSERT_TRUE(g.open(QStringLiteral("d_allcardmsgnew")));
    g.addRow({{"id", "000001"}, {"name", "张三"}, {"shengri", dt("1980-03-15 00:00:00")}, {"srlx", "农历"},
              {"qtxx", "老客户"}, {"jfcs", 3}, {"scye", dec("1234.5")}, {"ye", dec("100")},
              {"scfsrq", dt("2012-06-23 10:00:00")}, {"bz", 0}, {"khrq", dt("2012-01-01 08:00:00")},
              {"zjhm", "110101198003150011"}, {"valid", dt("1899-12-31 00:00:00")}});
    g.addRow({{"id", "000002"}, {"name", "李四"}, {"shengri", dt("1899-12-31 00:00:00")}, {"srlx", "公历"},
              {"scye", dec("0")}, {"bz", 4}, {"khrq", dt("2012-02-01 09:30:00")}, {"valid", dt("2013-06-30 00:00:00")}});
    g.addRow({{"id", "000003"}, {"name", "王五"}, {"shengri", dt("1990-12-01 00:00:00")}, {"srlx", "公历"},
              {"bz", 1}, {"valid", dt("2013-01-01 00:00:00")}});
    g.render();
    // Hidden columns are absent from `g.fields` altogether, not merely invisible.
    EXPECT_EQ(g.fields.count(QStringLiteral("shengri")), 0u) << "hidden columns give no cells";
    EXPECT_EQ(g.fields.count(QStringLiteral("shengri_t")), 0u);
    expectCells(g, {
        {"id_t", 1, "s 卡号", "@", "宋体", 9, false, "center", true, black, tooltip},
        {"t_3", 1, "s 生日", "@", "宋体", 9, false, "center", true, black, tooltip},
        {"id", 1, "s 000001", "@", "宋体", 9, false, "center", true, black, white},
        {"id", 2, "s 000002", "@", "宋体", 9, false, "center", true, black, grey},
        {"id", 3, "s 000003", "@", "宋体", 9, false, "center", true, black, white},
        {"compute_1", 1, "s 03月15日(农历)", "@", "宋体", 9, false, "right", true, black, white},
        {"compute_1", 2, "s ", "@", "宋体", 9, false, "right", true, black, grey},
        {"compute_1", 3, "s 12月01日", "@", "宋体", 9, false, "right", true, black, white},
        {"zjhm_1", 1, "s 110101198003150011", "@", "宋体", 9, false, "left", true, black, white},
        // A text column longer than 255 characters carries no number format.
        {"qtxx", 1, "s 老客户", "", "宋体", 9, false, "left", true, black, white},
        {"jfcs", 1, "n 3", "@", "宋体", 9, false, "center", false, black, white},
        {"jfcs", 2, "null", "@", "宋体", 9, false, "center", false, black, grey},
        {"scye", 1, "n 1234.5", "#,##0.00", "宋体", 9, false, "right", false, black, white},
        {"scye", 2, "n 0", "#,##0.00", "宋体", 9, false, "right", false, black, grey},
        {"scfsrq", 1, "dt 2012-06-23 10:00:00", "yyyy-mm-dd hh:mm:ss", "宋体", 9, false, "center", false, black, white},
        {"bz", 1, "s 正常", "@", "宋体", 9, false, "center", false, black, white},
        {"bz", 2, "s 4", "@", "宋体", 9, false, "center", false, black, grey},
        {"bz", 3, "s 冻结", "@", "宋体", 9, false, "center", false, black, white},
        {"khrq", 2, "dt 2012-02-01 09:30:00", "yyyy-mm-dd", "宋体", 9, false, "left", false, black, grey},
        {"compute_2", 1, "s  ", "@", "宋体", 9, false, "right", true, black, white},
        {"compute_2", 2, "s 2013-06-30", "@", "宋体", 9, false, "right", true, black, grey},
    });
}

// In this list `user_jfcs` takes the integer format "0" rather than "@", and rows carry no
// background ("none") while headings sit on the tooltip colour.
TEST(QueryCells, PointsPerCardInAPeriod)
{
    ReportGrid g;
    ASSERT_TRUE(g.open(QStringLiteral("dw_tjcardmsgbyrq")));
    g.addRow({{"user_id", "000001"}, {"user_name", "张三"}, {"user_jfcs", 3}, {"user_ljjf", dec("15.8333")},
              {"user_jfye", dec("100")}, {"user_khrq", dt("2012-01-01 08:00:00")}, {"user_bz", 0}});
    g.addRow({{"user_id", "000002"}, {"user_name", "李四"}, {"user_jfcs", 0}, {"user_ljjf", dec("0")},
              {"user_jfye", dec("-2.5")}, {"user_khrq", dt("2011-12-31 23:00:00")}, {"user_bz", 3}});
    g.render();
    // The footer's button produces no field.
    EXPECT_EQ(g.fields.count(QStringLiteral("b_2")), 0u) << "buttons give no cells";
    expectCells(g, {
        {"user_id_t", 1, "s 积分卡号", "@", "宋体", 9, false, "center", true, black, tooltip},
        {"user_jfcs_t", 1, "s 期间内积分次数", "@", "宋体", 9, false, "center", true, black, tooltip},
        {"user_id", 1, "s 000001", "@", "宋体", 9, false, "center", true, black, "none"},
        {"user_name", 2, "s 李四", "@", "宋体", 9, false, "left", true, black, "none"},
        {"user_jfcs", 1, "n 3", "0", "宋体", 9, false, "right", false, black, "none"},
        {"user_jfcs", 2, "n 0", "0", "宋体", 9, false, "right", false, black, "none"},
        {"user_ljjf", 1, "n 15.8333", "0.00", "宋体", 9, false, "right", false, black, "none"},
        {"user_jfye", 2, "n -2.5", "0.00", "宋体", 9, false, "right", false, black, "none"},
        // The short date keeps the blank that follows it in the layout.
        {"user_khrq", 1, "dt 2012-01-01 08:00:00", "yyyy-mm-dd ", "宋体", 9, false, "center", false, black, "none"},
        {"user_bz", 1, "s 正常", "@", "宋体", 9, false, "center", false, black, "none"},
        {"user_bz", 2, "s 销户", "@", "宋体", 9, false, "center", false, black, "none"},
    });
}

// Here the font is Tahoma and the lines alternate white and grey. `zhanbi` stays the raw fraction
// 0.3333, with "0.00%" doing the scaling when the sheet shows it.
TEST(StatisticsCells, BalanceDistributionWithItsShareAsNumbers)
{
    ReportGrid g;
    ASSERT_TRUE(g.open(QStringLiteral("d_tjcardmsg")));
    g.addRow({{"quduan", "0 - 10"}, {"renshu", 2}, {"zhanbi", dec("0.3333")}});
    g.addRow({{"quduan", "积分余额 >= 100"}, {"renshu", 4}, {"zhanbi", dec("0.6667")}});
    g.render();
    expectCells(g, {
        {"quduan_t", 1, "s 积分区间", "@", "Tahoma", 9, false, "center", true, black, buttonFace},
        {"zhanbi_t", 1, "s 占比（%）", "@", "Tahoma", 9, false, "center", true, black, buttonFace},
        {"quduan", 1, "s 0 - 10", "@", "Tahoma", 9, false, "left", true, black, white},
        {"quduan", 2, "s 积分余额 >= 100", "@", "Tahoma", 9, false, "left", true, black, grey},
        {"renshu", 2, "n 4", "@", "Tahoma", 9, false, "right", false, black, grey},
        // The share is exported as a number under its percentage format.
        {"zhanbi", 1, "n 0.3333", "0.00%", "Tahoma", 9, false, "right", false, black, white},
        {"zhanbi", 2, "n 0.6667", "0.00%", "Tahoma", 9, false, "right", false, black, grey},
    });
}

// Headings use size 11 while rows use 9. Each row leaves some figures unset, and those cells come
// out "null". `syjfe` carries "@" even though it holds a number.
TEST(StatisticsCells, StaffSalesWithBlankFigures)
{
    ReportGrid g;
    ASSERT_TRUE(g.open(QStringLiteral("d_tjdgy")));
    g.addRow({{"dgy", "小王"}, {"khs", 2}, {"ffjfe", dec("33.333")}});
    g.addRow({{"dgy", "小李"}, {"syjfe", dec("-12.5")}});
    g.render();
    EXPECT_EQ(g.fields.count(QStringLiteral("b_1")), 0u);
    EXPECT_EQ(g.fields.count(QStringLiteral("b_2")), 0u);
    expectCells(g, {
        {"dgy_t", 1, "s 导购员姓名", "@", "Tahoma", 11, false, "center", true, black, buttonFace},
        {"ffjfe_t", 1, "s 发放积分额", "@", "Tahoma", 11, false, "center", true, black, buttonFace},
        {"dgy", 1, "s 小王", "@", "Tahoma", 9, false, "left", true, black, white},
        {"dgy", 2, "s 小李", "@", "Tahoma", 9, false, "left", true, black, grey},
        {"khs", 1, "n 2", "@", "Tahoma", 9, false, "right", false, black, white},
        {"khs", 2, "null", "@", "Tahoma", 9, false, "right", false, black, grey},
        {"ffjfe", 1, "n 33.333", "0.00", "Tahoma", 9, false, "right", false, black, white},
        {"ffjfe", 2, "null", "0.00", "Tahoma", 9, false, "right", false, black, grey},
        {"syjfe", 1, "null", "@", "Tahoma", 9, false, "right", false, black, white},
        {"syjfe", 2, "n -12.5", "@", "Tahoma", 9, false, "right", false, black, grey},
    });
}

// Every numeric column of every exported grid has a type the renderer exports as a number.
TEST(GridColumns, EveryColumnHasAKnownValueType)
{
    // Each of the five exported layouts is rendered with one empty row, and every field produced
    // must carry a column type other than "-".
    for (const char *name : {"d_lsz", "d_allcardmsgnew", "dw_tjcardmsgbyrq", "d_tjcardmsg", "d_tjdgy"}) {
        ReportGrid g;
        ASSERT_TRUE(g.open(QString::fromUtf8(name)));
        // One row with no values is enough for render to create a field for every exported object.
        g.addRow({});
        g.render();
        for (const auto &[object, f] : g.fields) {
            SCOPED_TRACE((QString::fromUtf8(name) + u' ' + object).toStdString());
            EXPECT_NE(f->is_coltype, QStringLiteral("-"));
        }
    }
}

} // namespace
