// The report export end to end: a grid goes through the controller, its bands and the BIFF8
// writer into a file that python3-xlrd reads back.
#include "export_fixture.h"

#include "export/biff8/n_xls_worksheet_v97.h"
#include "export/report/n_dwr_service.h"
#include "export/report/w_dwr_service_progress.h"
#include "runtime/functions.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace exporttest;

namespace {

// The function-local static runs the python3 probe once, however many tests ask.
bool haveXlrd()
{
    static const bool have = xlstest::havePythonModule(QStringLiteral("xlrd"));
    return have;
}

// JournalExport loads the d_lsz definition from the fixture's definition folders. It then fills
// three journal rows, which the tests expect as sheet rows 1 to 3 in insertion order.
class JournalExport : public ExportTest {
protected:
    void SetUp() override
    {
        if (!haveXlrd()) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
        // The first row sets all twelve columns. The other two rows leave jfsp, dgy and
        // sell_user_shouji unset.
        addRow({{"lsh", 101}, {"user_id", "000001"}, {"user_name", "张三"}, {"tsncode", 2}, {"rq", "2024-03-01 10:20:30"},
                {"fse", rt::Decimal::fromString("12.5")}, {"ye", rt::Decimal::fromString("112.5")}, {"bz", 0},
                {"jfsp", "毛巾"}, {"dgy", "小李"}, {"czy", "管理员"}, {"sell_user_shouji", "13800000001"}});
        addRow({{"lsh", 102}, {"user_id", "000002"}, {"user_name", "李四"}, {"tsncode", 1}, {"rq", "2024-03-02 08:00:00"},
                {"fse", rt::Decimal::fromString("-30")}, {"ye", rt::Decimal::fromString("70")}, {"bz", 1},
                {"czy", "收银一"}});
        addRow({{"lsh", 103}, {"user_id", "000001"}, {"user_name", "张三"}, {"tsncode", 7}, {"rq", "2024-03-03 18:45:00"},
                {"fse", rt::Decimal::fromString("-112.5")}, {"ye", rt::Decimal::fromString("0")}, {"bz", 0},
                {"czy", "管理员"}});
        // The file name is Chinese, so every test also writes to a non-ASCII path.
        file = harness.path(QStringLiteral("流水.xls"));
    }
    QString file;
};

// A journal row that leaves its goods, staff and operator NULL reads back from the file as one
// that leaves them empty, as rows written before did.
TEST_F(JournalExport, NullAndEmptyGoodsStaffAndOperatorReadBackAlike)
{
    // Reset drops the fixture's rows, so the loop's two rows become sheet rows 1 and 2.
    dw.Reset();
    for (const bool null : {false, true}) {
        // The first pass stores empty strings and the second stores nulls in jfsp, dgy and czy.
        // Every other column is the same in both rows.
        const rt::Value unnamed = null ? rt::Value() : rt::Value(QStringLiteral(""));
        addRow({{"lsh", 201}, {"user_id", "000003"}, {"user_name", "王五"}, {"tsncode", 5}, {"rq", "2024-03-04 09:00:00"},
                {"fse", rt::Decimal::fromString("40")}, {"ye", rt::Decimal()}, {"bz", 0}, {"jfsp", unnamed},
                {"dgy", unnamed}, {"czy", unnamed}, {"sell_user_shouji", "13800000003"}});
    }
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rows(), 3);
    // toVariant().toString() compares number and text values alike across all twelve columns of
    // both rows.
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(sheet->cell(2, c)["value"].toVariant().toString(), sheet->cell(1, c)["value"].toVariant().toString()) << c;
}

TEST_F(JournalExport, EveryRowBecomesOneSheetRowUnderTheHeadings)
{
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
    // The progress window has closed by the time uf_dw_as_excel returns.
    EXPECT_FALSE(harness.is_open(QStringLiteral("w_dwr_service_progress")));
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    // Without an is_sheet_name the sheet is named Sheet1.
    EXPECT_EQ(sheet->json["name"].toString(), "Sheet1");
    // The sheet holds the heading row plus three report rows.
    EXPECT_EQ(sheet->rows(), 4);

    const QStringList headings = {"流水号", "客户号", "姓名", "交易类型", "日期／时间", "本次积分", "总积分", "标志",
                                  "积分/兑换商品", "导购员", "操作员", "手机号码"};
    for (int c = 0; c < headings.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(sheet->text(0, c), headings[c]);
        EXPECT_EQ(sheet->cell(0, c)["font"].toString(), "宋体");
        EXPECT_EQ(sheet->cell(0, c)["size"].toDouble(), 9.0);
    }

    struct Case { int row, col; const char *type; const char *value; const char *format; const char *color; const char *bg; };
    // Row 2 has tsncode 1 and row 3 has tsncode 7. These are the cases whose colour and background
    // expressions differ from row 1.
    const Case cases[] = {
        {1, 0, "number", "101", "@", "0,0,0", "255,255,255"},
        {1, 1, "text", "000001", "@", "0,0,0", "255,255,255"},
        {1, 3, "text", "添加积分", "@", "0,0,0", "none"},            // the code table's display text
        {1, 4, "text", "2024-03-01 10:20:30", "@", "0,0,0", "none"},
        {1, 5, "number", "12.5", "0.00", "0,0,0", "none"},
        {1, 7, "text", "成功", "@", "0,0,0", "none"},
        {1, 11, "text", "13800000001", "@", "0,0,0", "none"},
        {2, 0, "number", "102", "@", "0,0,0", "120,240,233"},  // a points use is marked in colour
        {2, 5, "number", "-30", "0.00", "255,0,0", "none"},          // negative points in red
        {2, 7, "text", "失败", "@", "255,0,0", "none"},
        {3, 0, "number", "103", "@", "255,0,0", "255,255,255"},
        {3, 6, "number", "0", "0.00", "0,0,0", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.row).arg(c.col).toStdString());
        const QJsonObject cell = sheet->cell(c.row, c.col);
        EXPECT_EQ(cell["type"].toString(), c.type);
        // Numbers are compared through QString::number, so 12.5 reads "12.5" and -30 reads "-30".
        const QString value = cell["type"].toString() == u"number" ? QString::number(cell["value"].toDouble())
                                                                   : cell["value"].toString();
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(cell["format"].toString(), c.format);
        EXPECT_EQ(cell["color"].toString(), c.color);
        EXPECT_EQ(cell["bg"].toString(), c.bg);
    }

    // Columns from the objects' edges (32 layout units a character), no merges in a grid,
    // and every row as high as its band (5.1 layout units a point).
    EXPECT_TRUE(sheet->merges().isEmpty());
    // A default worksheet is built here only to reuse its unit conversions.
    const n_xls_worksheet_v97 units;
    // Column 0 spans x=9 to x=272, so its width is (272 - 9) / 32 ≈ 8.22 characters. The heading
    // row is 72 units high, which is 72 / 5.1 ≈ 14.1 points.
    EXPECT_EQ(sheet->width(0), units.of_get_excel_width((272 - 9) / 32.0));
    EXPECT_EQ(sheet->width(1), units.of_get_excel_width((1033 - 272) / 32.0));
    EXPECT_EQ(sheet->width(11), units.of_get_excel_width((5538 - 5129) / 32.0));
    EXPECT_EQ(sheet->height(0), units.of_get_excel_height(72 / 5.1));
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(sheet->height(r), units.of_get_excel_height(68 / 5.1));
}

TEST_F(JournalExport, CancelLeavesTheFileAsItWas)
{
    // The marker text shows afterwards whether the file was touched.
    ASSERT_TRUE(support::writeFile(file, "old workbook"));
    harness.on_open(QStringLiteral("w_dwr_service_progress"), [this](rt::Window &w) {
        auto &progress = dynamic_cast<w_dwr_service_progress &>(w);
        // The operator presses the button once the walk has begun.
        QMetaObject::invokeMethod(&progress, [&progress] { progress.cb_cancel.click(); }, Qt::QueuedConnection);
        harness.settle();
    });
    // A cancelled export returns -1 without a box. The old content stays, and the folder holds no
    // file but the original.
    EXPECT_EQ(uf_dw_as_excel(dw, file), -1);
    EXPECT_FALSE(harness.is_open(QStringLiteral("w_dwr_service_progress")));
    EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(support::readFile(file), "old workbook");
    EXPECT_EQ(QDir(harness.dir()).entryList(QDir::Files), QStringList{QStringLiteral("流水.xls")});
}

// LibreOffice opens the journal written as either workbook with its Chinese texts intact.
TEST_F(JournalExport, LibreOfficeReadsBothWorkbooks)
{
    // This test needs LibreOffice's soffice on the PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    QStringList files;
    // Version "97" writes a BIFF8 workbook and "5" writes a BIFF5 workbook; both are exported with
    // no progress window.
    for (const char *version : {"97", "5"}) {
        n_dwr_service_parm parm;
        parm.is_version = QString::fromUtf8(version);
        parm.ib_show_progress = false;
        files << harness.path(QStringLiteral("流水%1.xls").arg(QString::fromUtf8(version)));
        ASSERT_EQ(uf_dw_as_excel_parm(dw, files.back(), &parm), 1) << version;
    }
    EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
    QString error;
    const auto csv = xlstest::libreOfficeCsv(files, &error);
    ASSERT_TRUE(csv) << error.toStdString();
    for (const QString &text : *csv)
        for (const char *expected : {"流水号,客户号,姓名,交易类型,日期／时间,本次积分,总积分", "000001,张三,添加积分,2024-03-01 10:20:30,12.50,112.50,成功,毛巾,小李,管理员",
                                     "李四", "失败", "收银一"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(JournalExport, RefusedSheetNameIsAFailureAndWritesNothing)
{
    n_dwr_service_parm parm;
    // A sheet name containing a slash is refused: -1 comes back, one 错误 box appears, and no file
    // is created.
    parm.is_sheet_name = QStringLiteral("流水/明细");
    parm.ib_show_progress = false;
    EXPECT_EQ(uf_dw_as_excel_parm(dw, file, &parm), -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].title, "错误");
    EXPECT_FALSE(QFileInfo::exists(file));
}

// "97" exactly is the BIFF8 workbook; any other version, blanks and none included, the BIFF5
// workbook, whose Chinese texts reach the file through the code page.
TEST_F(JournalExport, TheVersionChoosesTheWorkbook)
{
    // biff is xlrd's biff_version: 80 for BIFF8 and 50 for BIFF5. A trailing space, an empty
    // string and no version at all each fall to BIFF5.
    const struct { std::optional<QString> version; int biff; } cases[] = {
        {QStringLiteral("97"), 80}, {QStringLiteral("5"), 50}, {QStringLiteral("97 "), 50}, {QString(), 50}, {std::nullopt, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version ? ('"' + c.version->toStdString() + '"') : std::string("null"));
        // Each case clears the boxes and deletes the file, so it cannot pass on an earlier case's
        // output.
        harness.clear_boxes();
        QFile::remove(file);
        n_dwr_service_parm parm;
        parm.is_version = c.version;
        parm.ib_show_progress = false;
        ASSERT_EQ(uf_dw_as_excel_parm(dw, file, &parm), 1);
        EXPECT_TRUE(harness.boxes().empty()) << boxTexts().join(u'\n').toStdString();
        const auto sheet = read(file);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->json["biff"].toInt(), c.biff);
        EXPECT_EQ(sheet->rows(), 4);
        EXPECT_EQ(sheet->text(0, 0), "流水号");
        EXPECT_EQ(sheet->text(1, 2), "张三");
    }
}

TEST_F(JournalExport, OptionsHideGridlinesAndLeaveOutBands)
{
    n_dwr_service_parm parm;
    parm.ib_show_progress = false;
    // ib_hide_grid turns off the sheet's grid lines, and ib_header=false leaves out the header
    // band. So only three rows remain, and row 0 holds the first lsh.
    parm.ib_hide_grid = true;
    parm.ib_header = false;
    ASSERT_EQ(uf_dw_as_excel_parm(dw, file, &parm), 1);
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->json["grid"].toBool());
    EXPECT_EQ(sheet->rows(), 3);
    EXPECT_EQ(sheet->number(0, 0), 101);
}

// A person's rows: a title across the columns, a group per operator with its name across
// the row, the operator's rows, a subtotal, and a total at the end.
TEST_F(ExportTest, GroupedReportWritesHeadersTrailersAndMergedTitles)
{
    // This test uses the plain ExportTest fixture, so it has to skip for a missing xlrd itself.
    if (!haveXlrd()) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_grouped")));
    addRow({{"czy", "管理员"}, {"user_name", "张三"}, {"fse", rt::Decimal::fromString("10")}});
    addRow({{"czy", "管理员"}, {"user_name", "李四"}, {"fse", rt::Decimal::fromString("20.5")}});
    addRow({{"czy", "收银一"}, {"user_name", "王五"}, {"fse", rt::Decimal::fromString("-5")}});
    const QString file = harness.path(QStringLiteral("汇总.xls"));
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);

    QStringList rows;
    // Each sheet row becomes its first three cells joined with '|': numbers go through
    // QString::number, empty cells read "".
    for (int r = 0; r < sheet->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c) {
            const QJsonObject cell = sheet->cell(r, c);
            cells << (cell["type"].toString() == u"number" ? QString::number(cell["value"].toDouble()) : cell["value"].toString());
        }
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{"操作员积分汇总||", "操作员|姓名|积分", "管理员||", "|张三|10", "|李四|20.5",
                                 "|小计|30.5", "收银一||", "|王五|-5", "|小计|-5", "合计||25.5"}));
    // The title row and both group headers span columns 0 to 2. The total label spans columns 0
    // and 1, leaving its sum in column 2.
    EXPECT_EQ(sheet->merges(), (QStringList{"0,0-0,2", "2,0-2,2", "6,0-6,2", "9,0-9,1"}));
    EXPECT_EQ(sheet->cell(0, 0)["font"].toString(), "黑体");
    EXPECT_TRUE(sheet->cell(0, 0)["bold"].toBool());
    EXPECT_EQ(sheet->cell(2, 0)["bg"].toString(), "192,192,192");
    // The covered cells of a merged range are written as blank cells.
    EXPECT_EQ(sheet->cell(2, 1)["type"].toString(), "blank");   // the rest of a merged range
    EXPECT_EQ(sheet->cell(5, 2)["format"].toString(), "0.00");
    const n_xls_worksheet_v97 units;
    // Every column is 10 characters wide. The title row is 80 units high and the heading row 70.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(sheet->width(c), units.of_get_excel_width(10.0));
    EXPECT_EQ(sheet->height(0), units.of_get_excel_height(80 / 5.1));
    EXPECT_EQ(sheet->height(1), units.of_get_excel_height(70 / 5.1));
}

// ---------------------------------------------------------------------------------------------
// Refused reports

TEST_F(ExportTest, RefusedReportsSayWhyAndKeepTheOldFile)
{
    // definition is either a data object name (no newline) given to setDataObject, or a source
    // given to Create. rows says whether one empty row is inserted before the export.
    struct Case { const char *definition; bool rows; const char *message; };
    // d_lsz without rows, then the processing styles 2, 3, 5 and 9, are each refused with their
    // own message.
    const Case cases[] = {
        {"d_lsz", false, "列没有发现"},
        {"datawindow(units=0 processing=2)\ndetail(height=60)\ntable(column=(type=char(10) name=a dbname=\"t.a\"))\n"
         "column(band=detail id=1 name=a x=0 y=0 width=100 height=60)\n", true, "标签风格没有提供!"},
        {"datawindow(units=0 processing=3)\ndetail(height=60)\ntable(column=(type=char(10) name=a dbname=\"t.a\"))\n", true,
         "图像风格没有提供!"},
        {"datawindow(units=0 processing=5)\ndetail(height=60)\ntable(column=(type=char(10) name=a dbname=\"t.a\"))\n", true,
         "交叉报表没有提供!"},
        {"datawindow(units=0 processing=9)\ndetail(height=60)\ntable(column=(type=char(10) name=a dbname=\"t.a\"))\n", true,
         "当前报表没有提供"},
    };
    const QString file = harness.path(QStringLiteral("old.xls"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        harness.clear_boxes();
        ASSERT_TRUE(support::writeFile(file, "old"));
        rt::DataWindow report;
        const QString definition = QString::fromUtf8(c.definition);
        ASSERT_TRUE(definition.contains(u'\n') ? report.Create(definition) : report.setDataObject(definition));
        if (c.rows) report.InsertRow(0);
        EXPECT_EQ(uf_dw_as_excel(report, file), -1);
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes()[0].title, "错误");
        EXPECT_EQ(harness.boxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(harness.boxes()[0].icon, rt::Icon::StopSign);
        // In every refused case the file keeps its "old" content.
        EXPECT_EQ(support::readFile(file), "old");
    }
    harness.clear_boxes();
    // A DataWindow with no definition at all is refused with its own message.
    rt::DataWindow empty;
    EXPECT_EQ(uf_dw_as_excel(empty, file), -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, "报表为空");
}

// A report without objects has nothing to walk: the walk fails, its window still closes, and
// the operator is told that nothing was exported.
TEST_F(ExportTest, AFailedWalkClosesTheProgressWindowAndSaysSo)
{
    // This definition has a table but no objects in any band.
    ASSERT_TRUE(dw.Create(QStringLiteral("datawindow(units=0 processing=0)\ndetail(height=60)\n"
                                         "table(column=(type=char(10) name=a dbname=\"t.a\"))\n")));
    dw.InsertRow(0);
    const QString file = harness.path(QStringLiteral("t.xls"));
    runProgressWindow();
    EXPECT_EQ(uf_dw_as_excel(dw, file), -1);
    EXPECT_FALSE(harness.is_open(QStringLiteral("w_dwr_service_progress")));
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].title, "错误");
    EXPECT_EQ(harness.boxes()[0].text, "报表导出失败!");
    // A failed walk leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// ---------------------------------------------------------------------------------------------
// The entry: dialog, overwrite question, offer to open

class EntryTest : public JournalExport {};

TEST_F(EntryTest, CancelledDialogAsksNothingAndRestoresTheWorkingFolder)
{
    // The file dialog is answered with cancel.
    harness.cancel_dialog();
    const QString before = QDir::currentPath();
    // A cancelled dialog returns 0, not -1.
    EXPECT_EQ(f_dw2excel(dw), 0);
    ASSERT_EQ(harness.dialogs().size(), 1u);
    const rt::FileDialogRequest &d = harness.dialogs()[0];
    EXPECT_EQ(d.title, "Select File");
    EXPECT_EQ(d.extension, "XLS");
    EXPECT_EQ(d.filter, "XLS Files (*.XLS),*.XLS");
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_TRUE(opened.isEmpty());
    // The working folder is the same after the dialog as before it.
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(EntryTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    ASSERT_TRUE(support::writeFile(file, "old"));
    harness.answer_dialog(file);
    // Answering No to the overwrite question returns 0 and leaves the file as it was.
    harness.answer_next(QStringLiteral("提示"), rt::No);
    EXPECT_EQ(f_dw2excel(dw), 0);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, "文件 流水.xls 已经存在,是否继续?");
    // The overwrite question has default button 1, while the open offer further down has default
    // button 2.
    EXPECT_EQ(harness.boxes()[0].defaultButton, 1);
    EXPECT_EQ(support::readFile(file), "old");

    harness.clear_boxes();
    runProgressWindow();
    harness.answer_dialog(file);
    harness.answer_next(QStringLiteral("提示"), rt::Yes);
    // Yes replaces the file and No declines to open it: the result is 1 and nothing is opened.
    harness.answer_next(QStringLiteral("提示"), rt::No);
    EXPECT_EQ(f_dw2excel(dw), 1);
    ASSERT_EQ(harness.boxes().size(), 2u);
    // The success text has CRLF breaks and the full path between "< " and " >".
    EXPECT_EQ(harness.boxes()[1].text, QStringLiteral("\r\n报表已成功导出到< ") + file + QStringLiteral(" >!\r\n你是否需要现在就打开这个Excel文件?\r\n\r\n"));
    EXPECT_EQ(harness.boxes()[1].defaultButton, 2);
    EXPECT_TRUE(opened.isEmpty());
    const auto sheet = read(file);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rows(), 4);
}

TEST_F(EntryTest, YesOpensTheFileWithTheDesktopsApplication)
{
    struct Case { bool starts; QStringList lastBox; };
    const Case cases[] = {
        {true, {}},
        {false, {"提示", "不能运行Excel程序,请检查是否已安装Microsoft Excel软件!"}},
    };
    for (const Case &c : cases) {
        harness.clear_boxes();
        opened.clear();
        // openerWorks sets what the recorded opener returns. When it returns false, a second 提示
        // box follows the open offer.
        openerWorks = c.starts;
        // Removing the file keeps the overwrite question from appearing, so the single scripted
        // Yes goes to the open offer.
        QFile::remove(file);
        runProgressWindow();
        harness.answer_dialog(file);
        harness.answer_next(QStringLiteral("提示"), rt::Yes);
        EXPECT_EQ(f_dw2excel(dw), 1);
        EXPECT_EQ(opened, QStringList{file});
        ASSERT_EQ(harness.boxes().size(), c.starts ? 1u : 2u);
        if (!c.starts) {
            EXPECT_EQ(harness.boxes()[1].title, c.lastBox[0]);
            EXPECT_EQ(harness.boxes()[1].text, c.lastBox[1]);
        }
    }
}

// The folder goes away while the export runs: the file cannot be stored, the operator is
// told so, and no success question follows.
TEST_F(EntryTest, AFileThatCannotBeStoredIsAFailure)
{
    ASSERT_TRUE(QDir(harness.dir()).mkdir(QStringLiteral("out")));
    const QString target = harness.path(QStringLiteral("out/流水.xls"));
    // The output folder is removed as soon as the progress window opens, before settle() lets the
    // walk run.
    harness.on_open(QStringLiteral("w_dwr_service_progress"), [this](rt::Window &) {
        ASSERT_TRUE(QDir(harness.path(QStringLiteral("out"))).removeRecursively());
        harness.settle();
    });
    harness.answer_dialog(target);
    EXPECT_EQ(f_dw2excel(dw), -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].title, "错误");
    EXPECT_EQ(harness.boxes()[0].text, "文件写入失败,报表没有导出!");
    // A file that cannot be stored also leaves nothing at the target path.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(DwrEntry, TheProgramDefinesTheExportByName)
{
    // register_export_functions makes f_dw2excel reachable by name with the signature
    // int(rt::DataWindow &).
    register_export_functions();
    EXPECT_TRUE(rt::function<int(rt::DataWindow &)>(QStringLiteral("f_dw2excel")));
}

} // namespace
