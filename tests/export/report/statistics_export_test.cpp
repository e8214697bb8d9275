// The statistics grids through the export: the balance distribution and the staff sales, with
// Chinese texts, written as the BIFF8 and the BIFF5 workbook and read back by python3-xlrd:
// values, number formats, fonts, the alternating row colours, column widths and row heights.
// LibreOffice reads the BIFF5 files' Chinese texts too.
#include "export/biff8/n_xls_worksheet_v97.h"
#include "export_fixture.h"
#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <vector>

using namespace exporttest;

namespace {

// Background colours as the reader reports them, as red,green,blue. The detail rows alternate
// between them, starting with white: rows 1 and 3 are white and row 2 is grey.
const char *const kWhite = "255,255,255";
const char *const kGrey = "246,246,246";

// One cell as read back. Row and column count from zero. The type is "text" or "number". The value
// is the reader's text, or the number printed with up to 12 significant digits. The size is the
// font height the reader reports, and bg is the background colour as red,green,blue.
struct Expected {
    int row, col;
    const char *type;
    const char *value;
    const char *format;
    const char *font;
    double size;
    const char *bg;
};

class StatisticsExport : public ExportTest {
protected:
    void SetUp() override
    {
        // Every case reads its workbook back through xlrd, so each test is skipped, not failed,
        // when that module is missing.
        if (!xlstest::havePythonModule(QStringLiteral("xlrd"))) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
    }

    void fill_balance()
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_tjcardmsg")));
        addRow({{"quduan", "0 - 10"}, {"renshu", 1}, {"zhanbi", rt::Decimal::fromString("0.3333")}});
        addRow({{"quduan", "10 - 20"}, {"renshu", 2}, {"zhanbi", rt::Decimal::fromString("0.6667")}});
        // The third row's share is a default Decimal, which the sheet shows as the number 0 with
        // the percentage format. Unset items stay blank instead.
        addRow({{"quduan", "积分余额 >= 100"}, {"renshu", 0}, {"zhanbi", rt::Decimal()}});
    }
    void fill_staff()
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_tjdgy")));
        addRow({{"dgy", "小王"}, {"khs", 2}, {"ffjfcs", 1}, {"ffjfe", rt::Decimal::fromString("133.3333")}, {"syjfcs", 3},
                {"syjfe", rt::Decimal::fromString("-30")}});
        // A staff member with card openings only: the other figures stay blank.
        addRow({{"dgy", "欧阳晓明"}, {"khs", 5}});
        // Lee has no card openings but an explicit 0 and a default Decimal. Both come back as the
        // number 0, while the unset figures of the row above stay blank.
        addRow({{"dgy", "Lee"}, {"ffjfcs", 0}, {"ffjfe", rt::Decimal()}});
    }

    // Writes the grid as workbook `version` and reads it back.
    std::optional<Sheet> write(const QString &name, const char *version)
    {
        n_dwr_service_parm parm;
        // The version text picks the workbook kind. The tests pass "97" for BIFF8 and "5" for
        // BIFF5.
        parm.is_version = QString::fromUtf8(version);
        const QString file = harness.path(name);
        runProgressWindow();
        // The export reports success with 1. Any message box raised during it fails the case on
        // the next line, printing the boxes' texts.
        EXPECT_EQ(uf_dw_as_excel_parm(dw, file, &parm), 1);
        EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
        // The result is empty when the file could not be read back, which the callers assert
        // against.
        return read(file);
    }

    static void expect_cells(const Sheet &sheet, std::initializer_list<Expected> cells)
    {
        for (const Expected &c : cells) {
            // Failures are labelled "row,column" so a table entry can be found.
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
            const QJsonObject cell = sheet.cell(c.row, c.col);
            // A missing cell reads back as an empty object. The assertion ends this call, so the
            // remaining fields are not compared against an empty cell.
            ASSERT_FALSE(cell.isEmpty());
            EXPECT_EQ(cell["type"].toString().toStdString(), c.type);
            // Numbers are printed with 12 significant digits so that double noise disappears. For
            // example, 0.3333 compares as "0.3333" and 133.3333 as "133.3333".
            const QString value = cell["type"].toString() == u"number" ? QString::number(cell["value"].toDouble(), 'g', 12)
                                                                       : cell["value"].toString();
            EXPECT_EQ(value.toStdString(), c.value);
            EXPECT_EQ(cell["format"].toString().toStdString(), c.format);
            EXPECT_EQ(cell["font"].toString().toStdString(), c.font);
            EXPECT_EQ(cell["size"].toDouble(), c.size);
            EXPECT_EQ(cell["bg"].toString().toStdString(), c.bg);
        }
    }
};

TEST_F(StatisticsExport, BalanceDistributionKeepsItsShareAsAPercentage)
{
    fill_balance();
    // Each grid is written once per workbook kind. The boxes are cleared first so that messages
    // from the previous kind do not fail this one.
    for (const char *version : {"97", "5"}) {
        SCOPED_TRACE(version);
        harness.clear_boxes();
        // The version is part of the file name, so the two workbooks never overwrite each other.
        const auto sheet = write(QStringLiteral("分布%1.xls").arg(QString::fromUtf8(version)), version);
        ASSERT_TRUE(sheet);
        // One row of headings and three data rows.
        EXPECT_EQ(sheet->rows(), 4);
        expect_cells(*sheet, {
            {0, 0, "text", "积分区间", "@", "Tahoma", 9, "240,240,240"},
            {0, 1, "text", "区间人数", "@", "Tahoma", 9, "240,240,240"},
            {0, 2, "text", "占比（%）", "@", "Tahoma", 9, "240,240,240"},
            {1, 0, "text", "0 - 10", "@", "Tahoma", 9, kWhite},
            {1, 1, "number", "1", "@", "Tahoma", 9, kWhite},
            {1, 2, "number", "0.3333", "0.00%", "Tahoma", 9, kWhite},
            {2, 0, "text", "10 - 20", "@", "Tahoma", 9, kGrey},
            {2, 2, "number", "0.6667", "0.00%", "Tahoma", 9, kGrey},
            {3, 0, "text", "积分余额 >= 100", "@", "Tahoma", 9, kWhite},
            {3, 1, "number", "0", "@", "Tahoma", 9, kWhite},
            {3, 2, "number", "0", "0.00%", "Tahoma", 9, kWhite},
        });
        // The worksheet is only used for its unit conversions. The expected widths come from
        // differences of positions. For example, column 1 is (1654 - 1138) / 32 = 16.125 before
        // conversion, and the heading row is 80 / 5.1, about 15.69, against 72 / 5.1, about 14.12,
        // for the data rows.
        const n_xls_worksheet_v97 units;
        EXPECT_EQ(sheet->width(0), units.of_get_excel_width(1129 / 32.0));
        EXPECT_EQ(sheet->width(1), units.of_get_excel_width((1654 - 1138) / 32.0));
        EXPECT_EQ(sheet->width(2), units.of_get_excel_width((2161 - 1654) / 32.0));
        EXPECT_EQ(sheet->height(0), units.of_get_excel_height(80 / 5.1));
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(sheet->height(r), units.of_get_excel_height(72 / 5.1));
    }
}

TEST_F(StatisticsExport, StaffSalesKeepsItsBlankFiguresAndTwoPlaceAmounts)
{
    fill_staff();
    for (const char *version : {"97", "5"}) {
        SCOPED_TRACE(version);
        harness.clear_boxes();
        const auto sheet = write(QStringLiteral("导购%1.xls").arg(QString::fromUtf8(version)), version);
        ASSERT_TRUE(sheet);
        // The headings' row, then one row a staff member; the print buttons stay off the sheet.
        const QJsonObject cells = sheet->json["cells"].toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it)
            EXPECT_FALSE(it.value().toObject()["value"].toString().contains(QStringLiteral("打"))) << it.key().toStdString();
        // The staff grid may put rows above its headings. The headings are therefore located from
        // the end: three staff rows follow them, so they sit four rows from the bottom, and
        // anything above is not checked.
        const int h = sheet->rows() - 4;   // the row of the headings
        ASSERT_GE(h, 0);
        expect_cells(*sheet, {
            {h, 0, "text", "导购员姓名", "@", "Tahoma", 11, "240,240,240"},
            {h, 1, "text", "开户数", "@", "Tahoma", 11, "240,240,240"},
            {h, 2, "text", "发放积分次数", "@", "Tahoma", 11, "240,240,240"},
            {h, 3, "text", "发放积分额", "@", "Tahoma", 11, "240,240,240"},
            {h, 4, "text", "使用积分次数", "@", "Tahoma", 11, "240,240,240"},
            {h, 5, "text", "使用积分额", "@", "Tahoma", 11, "240,240,240"},
            {h + 1, 0, "text", "小王", "@", "Tahoma", 9, kWhite},
            {h + 1, 1, "number", "2", "@", "Tahoma", 9, kWhite},
            {h + 1, 3, "number", "133.3333", "0.00", "Tahoma", 9, kWhite},
            {h + 1, 5, "number", "-30", "@", "Tahoma", 9, kWhite},
            {h + 2, 0, "text", "欧阳晓明", "@", "Tahoma", 9, kGrey},
            {h + 2, 1, "number", "5", "@", "Tahoma", 9, kGrey},
            {h + 3, 0, "text", "Lee", "@", "Tahoma", 9, kWhite},
            {h + 3, 2, "number", "0", "@", "Tahoma", 9, kWhite},
            {h + 3, 3, "number", "0", "0.00", "Tahoma", 9, kWhite},
        });
        // Blank figures are written as no value.
        for (int c : {2, 3, 4, 5}) EXPECT_NE(sheet->cell(h + 2, c)["type"].toString(), "number") << c;
        const n_xls_worksheet_v97 units;
        // Column 0 keeps its width, and every other column is widened by 9 before dividing. For
        // example, (270 + 9) / 32 = 8.71875.
        const int widths[] = {565, 270 + 9, 430 + 9, 380 + 9, 430 + 9, 380 + 9};
        for (int c = 0; c < 6; ++c) EXPECT_EQ(sheet->width(c), units.of_get_excel_width(widths[c] / 32.0)) << c;
        // Only the data rows' heights are pinned. The headings, at size 11, are left unchecked.
        for (int r = h + 1; r <= h + 3; ++r) EXPECT_EQ(sheet->height(r), units.of_get_excel_height(76 / 5.1));
    }
}

// LibreOffice opens both grids written as either workbook with their Chinese texts intact.
TEST_F(StatisticsExport, LibreOfficeReadsTheChineseTextsOfBothWorkbooks)
{
    // The conversion to CSV needs soffice on the path, so the case is skipped without it.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QStringList files;
    for (const char *version : {"97", "5"}) {
        for (const bool balance : {true, false}) {
            // The grid is emptied before each fill so that rows of the previous grid are not
            // exported again.
            dw.Reset();
            if (balance) fill_balance();
            else fill_staff();
            harness.clear_boxes();
            const QString name = QStringLiteral("%1%2.xls").arg(balance ? "balance" : "staff", version);
            ASSERT_TRUE(write(name, version)) << name.toStdString();
            files << harness.path(name);
        }
    }
    QString error;
    const auto csv = xlstest::libreOfficeCsv(files, &error);
    ASSERT_TRUE(csv) << error.toStdString();
    // The texts of the distribution sheet and of the staff sheet.
    const std::vector<const char *> distribution{"积分区间", "区间人数", "占比（%）", "积分余额 >= 100", "33.33%"};
    const std::vector<const char *> staff{"导购员姓名", "发放积分次数", "使用积分额", "小王", "欧阳晓明", "133.33"};
    for (int i = 0; i < csv->size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QString &text = (*csv)[i];
        const std::vector<const char *> &expected = i % 2 == 0 ? distribution : staff;
        for (const char *t : expected) EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    }
}

} // namespace
