// Band writing at its edges: rows that would not fit below the sheet's last row, rows without
// height, objects narrower than the grid's tolerance.
#include "export_fixture.h"

#include "export/report/n_dwr_service.h"

using namespace exporttest;

namespace {

// BandTest skips instead of failing when python3 lacks xlrd, because every check reads the written
// workbook back through that module; file is a fresh path inside the harness's working folder.
class BandTest : public ExportTest {
protected:
    void SetUp() override
    {
        if (!xlstest::havePythonModule(QStringLiteral("xlrd"))) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
        file = harness.path(QStringLiteral("t.xls"));
    }
    QString file;
};

// The header height fills %1 and the detail height fills %2 through arg(). The second column,
// n_far, starts at y=300, which is below a 60-high detail band, and it sits one column to the
// right at x=320.
const char *numbers_grid = R"(datawindow(units=0 processing=1)
header(height=%1)
detail(height=%2)
table(column=(type=long name=n dbname="t.n"))
text(band=header name=n_t text="序号" x=0 y=0 width=320 height=60)
column(band=detail id=1 name=n x=0 y=0 width=320 height=60)
column(band=detail id=1 name=n_far x=320 y=300 width=320 height=60)
)";

TEST_F(BandTest, RowsThatDoNotFitBelowTheSheetsLastRowAreNotWritten)
{
    ASSERT_TRUE(dw.Create(QString::fromUtf8(numbers_grid).arg(60).arg(60)));
    // With 65536 report rows plus the heading row, the sheet would need 65537 rows. The file can
    // hold 65536, so only report rows 1 to 65535 are written.
    const long rows = 65536;
    for (long r = 1; r <= rows; ++r) dw.SetItem(dw.InsertRow(0), QStringLiteral("n"), r);
    runProgressWindow();
    // The replies are scripted in the order the boxes appear: the file dialog gets file, the first
    // 提示 notice gets Ok, and the second 提示 box (the offer to open) gets Yes, which is why opened
    // records the file.
    harness.answer_dialog(file);
    harness.answer_next("提示", rt::Ok);
    harness.answer_next("提示", rt::Yes);
    // When rows are dropped, the result is n_dwr_service::sheet_full rather than the plain success
    // value.
    EXPECT_EQ(f_dw2excel(dw), n_dwr_service::sheet_full);
    // The operator learns how many report rows the file holds (the heading takes a sheet row),
    // and is offered the stored file like a whole one.
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[0].title, "提示");
    EXPECT_EQ(harness.boxes()[0].text, "报表超出工作表的最大行数(65536行),只导出了前65535行!");
    EXPECT_TRUE(harness.boxes()[1].text.contains(QStringLiteral("你是否需要现在就打开这个Excel文件?")));
    EXPECT_EQ(opened, QStringList{file});
    QString error;
    // The script prints the row count, the heading text and the first and last numbers. It does
    // not go through read(), so 65536 rows are never dumped as JSON.
    const auto last = xlstest::python(QStringLiteral("import sys, xlrd\ns = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                     "print(s.nrows, s.cell_value(0, 0), int(s.cell_value(1, 0)), int(s.cell_value(s.nrows - 1, 0)))"),
                                      {file}, &error);
    ASSERT_TRUE(last) << error.toStdString();
    // Sheet row 0 holds the heading, row 1 holds the number 1, and the last row, 65535, holds the
    // number 65535.
    EXPECT_EQ(QString::fromUtf8(*last).trimmed(), "65536 序号 1 65535");
}

TEST_F(BandTest, DetailRowsWithoutHeightWriteNothing)
{
    // The detail height is 0, so the three inserted rows produce no sheet rows and only the header
    // is written.
    ASSERT_TRUE(dw.Create(QString::fromUtf8(numbers_grid).arg(60).arg(0)));
    for (long r = 1; r <= 3; ++r) dw.SetItem(dw.InsertRow(0), QStringLiteral("n"), r);
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rows(), 1);
    EXPECT_EQ(sheet->text(0, 0), "序号");
    // Only the heading row has a row record, so the heights map has a single entry.
    EXPECT_EQ(sheet->json["heights"].toObject().size(), 1);
}

TEST_F(BandTest, ObjectsOutsideTheDetailRowAreLeftOut)
{
    // Both bands are 60 high, so n_far at y=300 lies wholly outside its detail row.
    ASSERT_TRUE(dw.Create(QString::fromUtf8(numbers_grid).arg(60).arg(60)));
    for (long r = 1; r <= 2; ++r) dw.SetItem(dw.InsertRow(0), QStringLiteral("n"), r);
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    // The sheet has the heading plus two report rows. Row 2 holds the second value, and column 1,
    // where n_far would land, has no cell in either report row.
    EXPECT_EQ(sheet->rows(), 3);
    EXPECT_EQ(sheet->number(2, 0), 2);
    EXPECT_FALSE(sheet->has(1, 1));
    EXPECT_FALSE(sheet->has(2, 1));
}

// An object narrower than the tolerance has both edges on one split; it still gets its one
// column, merged down the rows it covers.
TEST_F(BandTest, AnObjectNarrowerThanTheToleranceCoversOneColumn)
{
    // The header is 140 high and its texts split at y=70, so it becomes sheet rows 0 and 1. mark_t
    // spans both rows in column 0, and the detail row becomes sheet row 2.
    ASSERT_TRUE(dw.Create(QStringLiteral(R"(datawindow(units=0 processing=0)
header(height=140)
detail(height=60)
table(column=(type=long name=n dbname="t.n"))
text(band=header name=mark_t text="|" x=0 y=0 width=10 height=140)
text(band=header name=top_t text="上" x=320 y=0 width=320 height=70)
text(band=header name=bottom_t text="下" x=320 y=70 width=320 height=70)
column(band=detail id=1 name=n x=320 y=0 width=320 height=60)
)")));
    dw.SetItem(dw.InsertRow(0), QStringLiteral("n"), 7);
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(0, 0), "|");
    EXPECT_EQ(sheet->text(0, 1), "上");
    EXPECT_EQ(sheet->text(1, 1), "下");
    EXPECT_EQ(sheet->number(2, 1), 7);
    // Sheet::merges() writes ranges as first row,first col-last row,last col, so "0,0-1,0" is
    // mark_t over rows 0 and 1 of column 0.
    EXPECT_EQ(sheet->merges(), QStringList{"0,0-1,0"});
}

} // namespace
