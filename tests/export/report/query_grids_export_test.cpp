// The query window's two exported lists, all member cards and the points per card, written as
// the BIFF8 and the BIFF5 workbook: headings, Chinese values, widths, heights, fonts and
// colours as python3-xlrd reads them, and the Chinese texts once more through LibreOffice.
#include "export_fixture.h"

#include "export/biff8/n_xls_worksheet_v97.h"
#include "shared/f_dwsort.h"
#include "support/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace exporttest;

namespace {

rt::Value dt(const char *text) { return QDateTime::fromString(QString::fromUtf8(text), QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
rt::Value dec(const char *text) { return rt::Decimal::fromString(QString::fromUtf8(text)); }

constexpr const char *tooltip = "255,255,225";
constexpr const char *white = "255,255,255";
constexpr const char *grey = "246,246,246";

struct Version { const char *name; int biff; };
constexpr Version kVersions[] = {{"97", 80}, {"5", 50}};

class QueryGridsExport : public ExportTest {
protected:
    void SetUp() override
    {
        if (!xlstest::havePythonModule(QStringLiteral("xlrd"))) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
    }

    void fillAllCards()
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_allcardmsgnew")));
        addRow({{"id", "000001"}, {"name", "张三"}, {"xb", "男"}, {"nl", "30"}, {"shengri", dt("1980-03-15 00:00:00")},
                {"srlx", "农历"}, {"zjlx", "身份证"}, {"zjhm", "110101198003150011"}, {"zz", "北京市朝阳区"}, {"dw", "某某公司"},
                {"gddh", "010-12345678"}, {"shouji", "13800000001"}, {"qtxx", "老客户"}, {"jfcs", 3}, {"scye", dec("1234.5")},
                {"ye", dec("100")}, {"scfsrq", dt("2012-06-23 10:00:00")}, {"bz", 0}, {"khrq", dt("2012-01-01 08:00:00")},
                {"valid", dt("1899-12-31 00:00:00")}, {"dgy", "小李"}});
        addRow({{"id", "000002"}, {"name", "李四"}, {"xb", "女"}, {"shengri", dt("1899-12-31 00:00:00")}, {"srlx", "公历"},
                {"scye", dec("0")}, {"ye", dec("-2.5")}, {"bz", 2}, {"khrq", dt("2012-02-01 09:30:00")},
                {"valid", dt("2013-06-30 00:00:00")}, {"dgy", "王五"}});
        addRow({{"id", "000003"}, {"name", "王小明"}, {"shengri", dt("1990-12-01 00:00:00")}, {"srlx", "公历"}, {"bz", 3},
                {"valid", dt("2013-01-01 00:00:00")}});
    }

    void fillCardPoints()
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("dw_tjcardmsgbyrq")));
        addRow({{"user_id", "000001"}, {"user_name", "张三"}, {"user_gddh", "010-1"}, {"user_shouji", "13800000001"},
                {"user_jfcs", 2}, {"user_ljjf", dec("120")}, {"user_jfye", dec("1100.25")},
                {"user_khrq", dt("2012-01-01 08:00:00")}, {"user_bz", 0}});
        addRow({{"user_id", "000002"}, {"user_name", "李四"}, {"user_jfcs", -1}, {"user_ljjf", dec("-10")},
                {"user_jfye", dec("0")}, {"user_khrq", dt("2011-12-31 23:00:00")}, {"user_bz", 1}});
    }

    std::optional<Sheet> exportAs(const Version &v, const QString &file)
    {
        n_dwr_service_parm parm;
        parm.is_version = QString::fromUtf8(v.name);
        parm.ib_show_progress = false;
        EXPECT_EQ(uf_dw_as_excel_parm(dw, file, &parm), 1);
        EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
        auto sheet = read(file);
        if (sheet) {
            EXPECT_EQ(sheet->json["biff"].toInt(), v.biff);
        }
        return sheet;
    }

    static QString shown(const Sheet &s, int row, int col)
    {
        const QJsonObject cell = s.cell(row, col);
        return cell["type"].toString() == u"number" ? QString::number(cell["value"].toDouble()) : cell["value"].toString();
    }
};

TEST_F(QueryGridsExport, AllCardsWithHeadingsValuesAndGreyEvenLines)
{
    fillAllCards();
    const QStringList headings = {"卡号", "姓名", "性别", "年龄", "生日", "证件类型", "证件号码", "家庭住址", "单位", "固定电话",
                                  "手机", "其他信息", "积分次数", "累计积分", "积分余额", "上次发生时间", "标志", "开户日期",
                                  "卡有效期", "导购员"};
    const int widths[] = {752, 565, 183, 197, 416, 297, 647, 759, 594, 455, 400, 622, 320, 387, 387, 594, 251, 336, 375, 565};
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        harness.clear_boxes();
        const auto sheet = exportAs(v, harness.path(QStringLiteral("全部卡%1.xls").arg(v.name)));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->rows(), 4);
        for (int c = 0; c < headings.size(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(sheet->text(0, c), headings[c]);
            EXPECT_EQ(sheet->cell(0, c)["font"].toString(), "宋体");
            EXPECT_EQ(sheet->cell(0, c)["size"].toDouble(), 9.0);
            EXPECT_EQ(sheet->cell(0, c)["bg"].toString(), tooltip);
        }
        EXPECT_FALSE(sheet->has(0, headings.size()));   // the hidden columns stay out

        struct Case { int row, col; const char *value; const char *bg; };
        const Case cases[] = {
            {1, 0, "000001", white}, {1, 1, "张三", white}, {1, 4, "03月15日(农历)", white}, {1, 5, "身份证", white},
            {1, 7, "北京市朝阳区", white}, {1, 13, "1234.5", white}, {1, 16, "正常", white}, {1, 18, " ", white},
            {1, 19, "小李", white},
            {2, 1, "李四", grey}, {2, 14, "-2.5", grey}, {2, 16, "挂失", grey}, {2, 18, "2013-06-30", grey},
            {3, 1, "王小明", white}, {3, 4, "12月01日", white}, {3, 16, "销户", white},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
            EXPECT_EQ(shown(*sheet, c.row, c.col), QString::fromUtf8(c.value));
            EXPECT_EQ(sheet->cell(c.row, c.col)["bg"].toString(), c.bg);
            EXPECT_EQ(sheet->cell(c.row, c.col)["font"].toString(), "宋体");
            EXPECT_EQ(sheet->cell(c.row, c.col)["color"].toString(), "0,0,0");
        }
        EXPECT_EQ(sheet->cell(1, 13)["format"].toString(), "#,##0.00");

        // A grid has no merges; each column spans its field and the gap before it (32 layout
        // units a character); the heading band is 72 high, each line 80 (5.1 units a point).
        EXPECT_TRUE(sheet->merges().isEmpty());
        const n_xls_worksheet_v97 units;
        for (int c = 0; c < int(std::size(widths)); ++c)
            EXPECT_EQ(sheet->width(c), units.of_get_excel_width((widths[c] + (c ? 9 : 0)) / 32.0)) << c;
        EXPECT_EQ(sheet->height(0), units.of_get_excel_height(72 / 5.1));
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(sheet->height(r), units.of_get_excel_height(80 / 5.1));
    }
}

// A list sorted by a header click is written in the order the grid shows it: the names by
// their pinyin (李 li, 王 wang, 张 zhang), the grey lines following the lines shown.
TEST_F(QueryGridsExport, ASortedListIsWrittenInTheOrderShown)
{
    fillAllCards();
    f_dwsort(dw, QStringLiteral("name_t"));
    const QStringList names = {"李四", "王小明", "张三"};
    for (int r = 1; r <= 3; ++r) ASSERT_EQ(dw.GetItemString(r, QStringLiteral("name")), names[r - 1]);
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        harness.clear_boxes();
        const auto sheet = exportAs(v, harness.path(QStringLiteral("按姓名%1.xls").arg(v.name)));
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->text(0, 1), "姓名▲");
        for (int r = 1; r <= 3; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(sheet->text(r, 1), names[r - 1]);
            EXPECT_EQ(sheet->text(r, 0), dw.GetItemString(r, QStringLiteral("id")));
            EXPECT_EQ(sheet->cell(r, 1)["bg"].toString(), r % 2 ? white : grey);
        }
    }
}

TEST_F(QueryGridsExport, PointsPerCardWithItsTallHeadingBand)
{
    fillCardPoints();
    const QStringList headings = {"积分卡号", "姓名", "固定电话", "手机号", "期间内积分次数", "期间内累计积分", "期末余额", "开户日期", "卡标志"};
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        harness.clear_boxes();
        const auto sheet = exportAs(v, harness.path(QStringLiteral("累计积分%1.xls").arg(v.name)));
        ASSERT_TRUE(sheet);
        // Every heading is found in the heading rows of its column, on the tooltip colour.
        const int last = sheet->rows() - 1;
        const int headingRows = last - 1;   // two data rows follow them
        ASSERT_GE(headingRows, 1);
        for (int c = 0; c < headings.size(); ++c) {
            SCOPED_TRACE(c);
            QStringList texts;
            for (int r = 0; r < headingRows; ++r)
                if (sheet->has(r, c)) texts << sheet->text(r, c);
            EXPECT_TRUE(texts.contains(headings[c])) << texts.join(u'|').toStdString();
            EXPECT_EQ(sheet->cell(0, c)["bg"].toString(), tooltip);
        }
        // The heading band's rows together are as high as the band.
        const n_xls_worksheet_v97 units;
        int band = 0;
        for (int r = 0; r < headingRows; ++r) band += sheet->height(r);
        EXPECT_NEAR(band, units.of_get_excel_height(148 / 5.1), headingRows * 20);
        // Every heading cell fills the band's height: one cell merged over its rows.
        QStringList merged;
        for (int c = 0; c < headings.size(); ++c) merged << QStringLiteral("0,%1-%2,%1").arg(c).arg(headingRows - 1);
        merged.sort();
        EXPECT_EQ(sheet->merges(), merged);

        const int first = headingRows;
        struct Case { int row, col; const char *value; const char *format; };
        const Case cases[] = {
            {first, 0, "000001", "@"}, {first, 1, "张三", "@"}, {first, 3, "13800000001", "@"}, {first, 4, "2", "0"},
            {first, 5, "120", "0.00"}, {first, 6, "1100.25", "0.00"}, {first, 8, "正常", "@"},
            {first + 1, 1, "李四", "@"}, {first + 1, 4, "-1", "0"}, {first + 1, 5, "-10", "0.00"}, {first + 1, 8, "冻结", "@"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
            EXPECT_EQ(shown(*sheet, c.row, c.col), QString::fromUtf8(c.value));
            EXPECT_EQ(sheet->cell(c.row, c.col)["format"].toString(), c.format);
            EXPECT_EQ(sheet->cell(c.row, c.col)["font"].toString(), "宋体");
        }
        EXPECT_EQ(sheet->height(first), units.of_get_excel_height(104 / 5.1));
        // The sheet columns are the spaces between the left and right edges of the shown texts
        // and fields of every band (the footer's buttons give none), an edge less than 20 units
        // from one taken before it sharing that one's place. The objects are taken in the order
        // the layout lists them, so the empty cells t_1..t_7 behind the headings come first.
        // Every column thus spans its field and the 9-unit gap before it, except two: the left
        // edge of t_5 (3157, behind "期末余额") is taken before the right edge of "期间内累计积分"
        // (3148), so column 6 ends at 3157 and spans the gaps on both its sides (446 + 9 + 9),
        // and column 7 starts there and spans its field alone (407). Edges: 9, 761, 1335, 1799,
        // 2238, 2693, 3157, 3564, 3920, 4180.
        const int widths[] = {752, 565 + 9, 455 + 9, 430 + 9, 446 + 9, 446 + 9 + 9, 407, 347 + 9, 251 + 9};
        for (int c = 0; c < int(std::size(widths)); ++c)
            EXPECT_EQ(sheet->width(c), units.of_get_excel_width(widths[c] / 32.0)) << c;
        EXPECT_FALSE(sheet->has(0, int(std::size(widths))));   // no column past the last field
        EXPECT_FALSE(sheet->has(last + 1, 0));   // the footer's buttons give no cells
    }
}

// The card search form shows a birthday through its per-row format ("03月15日", blanks for a
// member without one) and its dates with their seconds: LibreOffice shows the same.
TEST_F(QueryGridsExport, CardSearchFormShowsWhatTheGridShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_cardmsg")));
    addRow({{"id", "000001"}, {"name", "张三"}, {"shengri", dt("1980-03-15 00:00:00")}, {"khrq", dt("2012-01-01 08:00:05")},
            {"scfsrq", dt("2012-06-23 10:11:12")}, {"bz", 0}});
    for (const Version &v : kVersions) {
        SCOPED_TRACE(v.name);
        harness.clear_boxes();
        const QString file = harness.path(QStringLiteral("card%1.xls").arg(v.name));
        ASSERT_TRUE(exportAs(v, file));
        QString error;
        const auto csv = xlstest::libreOfficeCsv({file}, &error);
        ASSERT_TRUE(csv) << error.toStdString();
        const QString &text = csv->front();
        for (const char *shown : {"03月15日", "2012-01-01 08:00:05", "2012-06-23 10:11:12"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("月日"))) << text.toStdString();
    }
    // A member without a birthday shows none.
    dw.SetItem(1, QStringLiteral("shengri"), dt("1899-12-31 00:00:00"));
    harness.clear_boxes();
    const QString file = harness.path(QStringLiteral("card-nobirthday.xls"));
    ASSERT_TRUE(exportAs(kVersions[0], file));
    QString error;
    const auto csv = xlstest::libreOfficeCsv({file}, &error);
    ASSERT_TRUE(csv) << error.toStdString();
    EXPECT_FALSE(csv->front().contains(QStringLiteral("1899"))) << csv->front().toStdString();
}

// LibreOffice opens both workbooks of both lists with their Chinese texts intact.
TEST_F(QueryGridsExport, LibreOfficeReadsTheChineseTextsOfBothWorkbooks)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    struct Grid { bool allCards; const char *name; QStringList texts; };
    const Grid grids[] = {
        {true, "allcards", {"卡号", "张三", "北京市朝阳区", "03月15日(农历)", "挂失", "王小明"}},
        {false, "cardpoints", {"期间内累计积分", "张三", "李四", "冻结"}},
    };
    for (const Grid &g : grids) {
        dw.Reset();
        if (g.allCards) fillAllCards();
        else fillCardPoints();
        for (const Version &v : kVersions) {
            SCOPED_TRACE(std::string(g.name) + " " + v.name);
            harness.clear_boxes();
            const QString base = QString::fromUtf8(g.name) + QString::fromUtf8(v.name);
            const QString file = harness.path(base + QStringLiteral(".xls"));
            ASSERT_TRUE(exportAs(v, file));
            QString error;
            const auto csv = xlstest::libreOfficeCsv({file}, &error);
            ASSERT_TRUE(csv) << error.toStdString();
            const QString &text = csv->front();
            for (const QString &t : g.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
            // Each heading of the points list stands in the first cell of the range merged over
            // the heading band, the one cell a spreadsheet shows of it.
            if (!g.allCards) {
                EXPECT_EQ(text.section(u'\n', 0, 0).trimmed(),
                          QStringLiteral("积分卡号,姓名,固定电话,手机号,期间内积分次数,期间内累计积分,期末余额,开户日期,卡标志"));
            }
        }
    }
}

} // namespace
