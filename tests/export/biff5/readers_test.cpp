// A BIFF5 workbook with Chinese texts, numbers, dates, merged ranges, column widths and row
// heights, read back by python3-xlrd and (with POINTS_SLOW_TESTS=1) LibreOffice.
#include "export/biff5/n_xls_workbook_v5.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "support/files.h"
#include "support/waits.h"
#include "support/xlstest.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes real BIFF5 files with n_xls_workbook_v5 into a temporary directory, then reads them back
// with xlrd through a Python helper and, when asked for, with LibreOffice converting to CSV. SetUp
// fails the test when the directory cannot be made and skips it when xlrd is missing.
// libreOfficeCsv returns an empty string when the slow checks are off or LibreOffice cannot start,
// and the test then leaves its CSV comparison out. `boxes` records any message box shown while
// writing, so a test can demand that none appeared.
class Biff5Readers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!xlstest::havePythonModule(QStringLiteral("xlrd")))
            GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
    }

    // The file as LibreOffice's CSV (UTF-8); empty when the slow checks are not asked for or
    // LibreOffice is missing.
    QString libreOfficeCsv(const QString &file)
    {
        // Only the exact value "1" turns the slow checks on; unset or any other value returns
        // empty.
        if (qgetenv("POINTS_SLOW_TESTS") != "1")
            return {};
        QProcess lo;
        QStringList env = QProcess::systemEnvironment();
        // HOME points into the temporary directory, so the profile LibreOffice writes under HOME
        // goes there and is removed with it.
        env << QStringLiteral("HOME=") + dir.path();
        lo.setEnvironment(env);
        lo.start(QStringLiteral("libreoffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                  dir.filePath("lo"), file});
        // A program that cannot start returns empty, which the caller reads as "not checked"; a
        // run that does not finish in time is an expectation failure, but the search for the CSV
        // still goes on.
        if (!lo.waitForStarted(support::wait_ms(30000)))
            return {};
        EXPECT_TRUE(lo.waitForFinished(support::wait_ms(300000)));
        // LibreOffice names its output after the input's base name, so "book5.xls" becomes
        // lo/book5.csv.
        const QString csv = QDir(dir.filePath("lo")).filePath(QFileInfo(file).completeBaseName() + ".csv");
        EXPECT_TRUE(QFileInfo::exists(csv)) << "LibreOffice did not convert the file";
        return QString::fromUtf8(support::readFile(csv));
    }

    xlstest::BoxRecorder boxes;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Biff5Readers, ChineseTextsNumbersDatesMergesWidthsAndHeightsReadBackIntact)
{
    const QString file = dir.filePath("book5.xls");
    {
        // The workbook lives in its own block, so it is closed and destroyed before any reader
        // opens the file.
        n_xls_workbook_v5 wb;
        ASSERT_EQ(wb.of_create(file), 1);
        n_xls_worksheet *sheet = wb.of_addworksheet(QStringLiteral("会员积分"));
        ASSERT_NE(sheet, nullptr);
        n_xls_format *title = wb.of_addformat();
        title->of_set_bold(true);
        title->of_set_align(QStringLiteral("center"));
        n_xls_format *date = wb.of_addformat();
        date->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
        n_xls_format *money = wb.of_addformat();
        money->of_set_num_format(QStringLiteral("0.00"));
        money->of_set_font(QStringLiteral("宋体"));

        // The range is passed as first row, first column, last row, last column: rows 0..0 and
        // columns 0..3 read back as xlrd's half-open (0, 1, 0, 4).
        ASSERT_EQ(sheet->of_merge_write(0, 0, 0, 3, QStringLiteral("会员消费明细表"), title), 1);
        sheet->of_write(1, 0, QStringLiteral("卡号"));
        sheet->of_write(1, 1, QStringLiteral("姓名"));
        sheet->of_write(1, 2, QStringLiteral("日期"));
        sheet->of_write(1, 3, QStringLiteral("金额"));
        // Card numbers are written as text, so their leading zeros survive; xlrd prints them
        // quoted.
        sheet->of_write(2, 0, QStringLiteral("00012345"));
        sheet->of_write(2, 1, QStringLiteral("张三丰"));
        sheet->of_write(2, 2, QDate(2024, 2, 29), date);
        // xlrd reads back the stored 1234.5678, while LibreOffice's CSV shows it through "0.00" as
        // 1234.57.
        sheet->of_write(2, 3, 1234.5678, money);
        sheet->of_write(3, 0, QStringLiteral("00012346"));
        sheet->of_write(3, 1, QStringLiteral("李四"));
        sheet->of_write(3, 2, QDate(1999, 12, 31), date);
        sheet->of_write(3, 3, -0.25, money);
        // A number merged over rows 4..5 and columns 0..1 gives (4, 6, 0, 2); only cell (4,0)
        // holds 99.0, and the blank cells are left out by the script.
        ASSERT_EQ(sheet->of_merge_write(4, 0, 5, 1, 99.0, nullptr), 1);
        sheet->of_set_column_width(0, 12.0);
        sheet->of_set_column_width(1, 20.5);
        // Heights go in as points and come back in twentieths: 30.0 reads as 600 and 18.75 as 375.
        sheet->of_set_row_height(0, 30.0);
        sheet->of_set_row_height(2, 18.75);
        ASSERT_EQ(wb.of_close(), 1);
    }
    // Writing the workbook must not have shown any message box.
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // formatting_info=True makes xlrd load the XF, format, font, merge, column and row tables that
    // the script prints; date cells are printed with their format string, and blank or empty cells
    // are skipped.
    static const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "print('biff=%d codepage=%d' % (b.biff_version, b.codepage))\n"
        "s = b.sheet_by_index(0)\n"
        "print('name=' + s.name)\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        cell = s.cell(r, c)\n"
        "        if cell.ctype == xlrd.XL_CELL_DATE:\n"
        "            print('%d,%d:date:%s:%s' % (r, c, xlrd.xldate_as_datetime(cell.value, b.datemode).date(),\n"
        "                  b.format_map[b.xf_list[cell.xf_index].format_key].format_str))\n"
        "        elif cell.ctype not in (xlrd.XL_CELL_BLANK, xlrd.XL_CELL_EMPTY):\n"
        "            print('%d,%d:%r' % (r, c, cell.value))\n"
        "print('merged=%s' % sorted(s.merged_cells))\n"
        "print('widths=%d,%d' % (s.colinfo_map[0].width, s.colinfo_map[1].width))\n"
        "print('heights=%d,%d' % (s.rowinfo_map[0].height, s.rowinfo_map[2].height))\n"
        "print('font=' + b.font_list[b.xf_list[s.cell(2, 3).xf_index].font_index].name)\n");
    QString error;
    const auto out = xlstest::python(script, {file}, &error);
    ASSERT_TRUE(out.has_value()) << error.toStdString();
    // The lines are joined with "|", so a mismatch shows the whole listing in a single comparison;
    // codepage=936 is expected because the workbook holds Chinese text.
    EXPECT_EQ(QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts).join(u'|').toStdString(),
              QStringList({"biff=50 codepage=936", "name=会员积分", "0,0:'会员消费明细表'",
                           "1,0:'卡号'", "1,1:'姓名'", "1,2:'日期'", "1,3:'金额'",
                           "2,0:'00012345'", "2,1:'张三丰'", "2,2:date:2024-02-29:yyyy-mm-dd",
                           "2,3:1234.5678", "3,0:'00012346'", "3,1:'李四'",
                           "3,2:date:1999-12-31:yyyy-mm-dd", "3,3:-0.25", "4,0:99.0",
                           "merged=[(0, 1, 0, 4), (4, 6, 0, 2)]", "widths=3256,5432",
                           "heights=600,375", "font=宋体"}).join(u'|').toStdString());

    const QString csv = libreOfficeCsv(file);
    if (!csv.isEmpty()) {
        // Only the first four CSV rows are compared, the title row and the rows holding texts,
        // dates and money.
        EXPECT_EQ(csv.split(u'\n', Qt::SkipEmptyParts).mid(0, 4).join(u'|').toStdString(),
                  QStringList({"会员消费明细表,,,", "卡号,姓名,日期,金额",
                               "00012345,张三丰,2024-02-29,1234.57", "00012346,李四,1999-12-31,-0.25"}).join(u'|').toStdString());
    }
}

// The code page follows every text of the workbook: Latin texts alone keep their accents and
// the euro sign; once a Chinese text is among them, the later Chinese texts arrive whole and
// what that code page lacks shows as "?".
TEST_F(Biff5Readers, TextsReadBackInTheCodePageTheWorkbookChose)
{
    const struct {
        const char *name;
        QStringList texts;
        const char *read;
    } cases[] = {
        {"latin", {"Öl Straße", "5€ à la carte"}, "Öl Straße|5€ à la carte"},
        {"mixed", {"Straße", "5€", "张三", "Lǚ é"}, "Stra?e|5?|张三|Lǚ é"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file, "latin5.xls" or "mixed5.xls", with one text per row in
        // column 0.
        const QString file = dir.filePath(QString::fromUtf8(c.name) + "5.xls");
        {
            n_xls_workbook_v5 wb;
            ASSERT_EQ(wb.of_create(file), 1);
            n_xls_worksheet *sheet = wb.of_addworksheet(QStringLiteral("Sheet1"));
            ASSERT_NE(sheet, nullptr);
            for (int row = 0; row < c.texts.size(); ++row) sheet->of_write(row, 0, c.texts[row]);
            ASSERT_EQ(wb.of_close(), 1);
        }
        QString error;
        const auto out = xlstest::python(QStringLiteral("import sys, xlrd\n"
                                                        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                        "print('|'.join(s.cell_value(r, 0) for r in range(s.nrows)))\n"),
                                         {file}, &error);
        ASSERT_TRUE(out.has_value()) << error.toStdString();
        // trimmed drops the newline that print adds; the expected string lists the rows joined
        // with "|".
        EXPECT_EQ(QString::fromUtf8(*out).trimmed(), QString::fromUtf8(c.read));
    }
}
