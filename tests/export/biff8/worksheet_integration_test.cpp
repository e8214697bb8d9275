// A journal-like workbook of two sheets written through the BIFF8 writer and read back by
// independent readers: python3-xlrd always (when installed), LibreOffice's CSV export when
// POINTS_SLOW_TESTS=1 asks for the slow checks.
#include "export/biff8/biff8_workbook_support.h"
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/biff8/n_xls_worksheet_v97.h"
#include "support/waits.h"
#include "support/xlstest.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The kind of a cell is decided by its fields: a non-null text makes it text, a valid date makes
// it a date, and anything else is a number. An empty but non-null text therefore still counts as
// text.
struct Cell {
    Cell(int r, int c, const QString &t) : row(r), col(c), text(t) {}
    Cell(int r, int c, double n) : row(r), col(c), number(n) {}
    Cell(int r, int c, const QDate &d) : row(r), col(c), date(d) {}
    int row, col;
    QString text;           // a text cell, or
    double number = 0;      // a number
    QDate date;             // or a date
    bool isText() const { return !text.isNull(); }
    bool isDate() const { return date.isValid(); }
};

struct Merge {
    // Corners are inclusive on both ends.
    int r1, c1, r2, c2;
};

struct SheetPlan {
    QString name;
    QList<Cell> cells;
    QList<Merge> merges;                 // the value is the first cell of cells with that corner
    QList<std::pair<int, double>> widths;
    QList<std::pair<int, double>> heights;
    bool hideGrid = false;
};

// Cells are listed in row-major order, the order in which the xlrd dump reports them; the
// read-back test compares the two by index. No cell lies inside a merged range except at its
// corner, because the merged writer fills the rest with blanks.
QList<SheetPlan> plan()
{
    SheetPlan journal;
    journal.name = QStringLiteral("积分流水");
    journal.hideGrid = true;
    journal.cells = {
        {0, 0, QStringLiteral("会员积分流水账")},
        {1, 0, QStringLiteral("卡号")}, {1, 1, QStringLiteral("姓名")}, {1, 2, QStringLiteral("日期")},
        {1, 3, QStringLiteral("积分")},
        {2, 0, QStringLiteral("000123")}, {2, 1, QStringLiteral("张三")}, {2, 2, QDate(2024, 3, 15)},
        {2, 3, 120.5},
        {3, 0, QStringLiteral("000124")}, {3, 1, QStringLiteral("李四")}, {3, 2, QDate(2024, 12, 31)},
        {3, 3, -30.0},
        {4, 0, QStringLiteral("合计")}, {4, 3, 90.5},
    };
    journal.merges = {{0, 0, 0, 3}, {4, 0, 4, 2}};
    journal.widths = {{0, 12.0}, {1, 10.5}, {2, 11.0}, {3, 8.43}};
    journal.heights = {{0, 24.0}, {1, 15.0}, {2, 12.75}, {3, 12.75}, {4, 15.3}};

    SheetPlan stats;
    stats.name = QStringLiteral("统计");
    stats.cells = {
        {0, 0, QStringLiteral("积分段")}, {0, 1, QStringLiteral("人数")},
        {1, 0, QStringLiteral("0-100")}, {1, 1, 35.0},
        {2, 0, QStringLiteral("100以上")}, {2, 1, 7.0},
        {4, 0, QStringLiteral("王小明的生日")}, {4, 2, QDate(1990, 2, 28)},
    };
    stats.merges = {{4, 0, 5, 1}};
    stats.widths = {{0, 20.0}, {1, 6.0}, {2, 12.0}};
    stats.heights = {{4, 30.0}};
    return {journal, stats};
}

// Matches only a range's top-left corner. *found is written only when it returns true.
bool isMergeCorner(const SheetPlan &p, const Cell &c, Merge *found)
{
    for (const Merge &m : p.merges)
        if (m.r1 == c.row && m.c1 == c.col) {
            *found = m;
            return true;
        }
    return false;
}

// Writes the plan as the report export would: widths, heights, then every cell with its
// format, merged ranges through the merged writers.
bool writeWorkbook(const QString &file)
{
    // The three formats are created before any sheet, and every cell of a kind shares one of them.
    // A failed create or a null sheet stops the write with false.
    n_xls_workbook_v97 wb;
    if (wb.of_create(file) != 1)
        return false;
    n_xls_format *text = wb.of_addformat();
    text->of_set_font(QStringLiteral("宋体"));
    n_xls_format *number = wb.of_addformat();
    number->of_set_num_format(QStringLiteral("0.00"));
    n_xls_format *date = wb.of_addformat();
    date->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    for (const SheetPlan &p : plan()) {
        n_xls_worksheet *sheet = wb.of_addworksheet(p.name);
        if (!sheet)
            return false;
        for (const auto &[col, width] : p.widths)
            sheet->of_set_column_width(col, width);
        for (const auto &[row, height] : p.heights)
            sheet->of_set_row_height(row, height);
        for (const Cell &c : p.cells) {
            Merge m;
            // The corner cell carries the whole range's value, so the merged writer is used
            // instead of of_write for it.
            if (isMergeCorner(p, c, &m)) {
                if (c.isText())
                    sheet->of_merge_write(m.r1, m.c1, m.r2, m.c2, c.text, text);
                else if (c.isDate())
                    sheet->of_merge_write(m.r1, m.c1, m.r2, m.c2, c.date, date);
                else
                    sheet->of_merge_write(m.r1, m.c1, m.r2, m.c2, c.number, number);
            } else if (c.isText()) {
                sheet->of_write(c.row, c.col, c.text, text);
            } else if (c.isDate()) {
                sheet->of_write(c.row, c.col, c.date, date);
            } else {
                sheet->of_write(c.row, c.col, c.number, number);
            }
        }
        if (p.hideGrid)
            sheet->of_hide_gridlines(3);
    }
    return wb.of_close() == 1;
}

// Skips empty and blank cells, so the blanks of merged ranges are not reported and the cell count
// matches the plan. xlrd gives merged ranges as (row low, row high, column low, column high) with
// exclusive high ends.
const char *xlrdDump = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for sheet in book.sheets():
    cells = []
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = xlrd.xldate.xldate_as_datetime(value, book.datemode).strftime("%Y-%m-%d")
            cells.append({"row": r, "col": c, "type": cell.ctype, "value": value})
    out.append({"name": sheet.name, "cells": cells,
                "merged": [list(m) for m in sheet.merged_cells],
                "widths": {str(k): v.width for k, v in sheet.colinfo_map.items()},
                "heights": {str(k): v.height for k, v in sheet.rowinfo_map.items()},
                "grid": bool(sheet.show_grid_lines)})
print(json.dumps(out))
)PY";

// Returns false if python3 cannot start, runs past the wait, crashes or fails the import.
bool havePythonModule(const QString &module)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return p.waitForFinished(support::wait_ms(30000)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class WorksheetFile : public ::testing::Test {
protected:
    // Each test gets a freshly written workbook. Any message box raised during writing fails
    // setup, and the first box's text is reported.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("积分流水.xls"));
        ASSERT_TRUE(writeWorkbook(file));
        ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().first().text.toStdString();
    }

    xlstest::BoxRecorder boxes;
    QTemporaryDir dir;
    QString file;
};

// The value a reader shows for a planned cell, as text.
QString shown(const Cell &c)
{
    if (c.isText())
        return c.text;
    if (c.isDate())
        return c.date.toString(QStringLiteral("yyyy-MM-dd"));
    return QString::number(c.number, 'f', 2);
}

} // namespace

TEST_F(WorksheetFile, XlrdReadsBackEveryValueMergeWidthAndHeight)
{
    if (!havePythonModule(QStringLiteral("xlrd")))
        GTEST_SKIP() << "python3-xlrd is not installed";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(xlrdDump), file});
    ASSERT_TRUE(p.waitForFinished(support::wait_ms(60000)));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray sheets = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    const QList<SheetPlan> plans = plan();
    ASSERT_EQ(sheets.size(), plans.size());

    // This sheet is used only for of_get_excel_width and of_get_excel_height, so expected widths
    // and heights go through the writer's own unit conversion.
    n_xls_worksheet_v97 units;   // the sheet's own conversions give the expected record values
    for (int s = 0; s < plans.size(); ++s) {
        const SheetPlan &p = plans[s];
        const QJsonObject sheet = sheets[s].toObject();
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_EQ(sheet["name"].toString(), p.name);
        EXPECT_EQ(sheet["grid"].toBool(), !p.hideGrid);

        const QJsonArray cells = sheet["cells"].toArray();
        ASSERT_EQ(cells.size(), p.cells.size());
        for (int i = 0; i < cells.size(); ++i) {
            const QJsonObject got = cells[i].toObject();
            const Cell &want = p.cells[i];
            EXPECT_EQ(got["row"].toInt(), want.row);
            EXPECT_EQ(got["col"].toInt(), want.col);
            // Dates come back as strings because the dump turns date-typed cells into Y-m-d text
            // using the book's date mode.
            if (want.isText())
                EXPECT_EQ(got["value"].toString(), want.text);
            else if (want.isDate())
                EXPECT_EQ(got["value"].toString(), want.date.toString(Qt::ISODate)) << "a date cell";
            else
                EXPECT_EQ(got["value"].toDouble(), want.number);
        }

        const QJsonArray merged = sheet["merged"].toArray();
        ASSERT_EQ(merged.size(), p.merges.size());
        for (int i = 0; i < merged.size(); ++i) {
            const QJsonArray m = merged[i].toArray();   // rows and columns, the last ones exclusive
            EXPECT_EQ(m[0].toInt(), p.merges[i].r1);
            EXPECT_EQ(m[1].toInt(), p.merges[i].r2 + 1);
            EXPECT_EQ(m[2].toInt(), p.merges[i].c1);
            EXPECT_EQ(m[3].toInt(), p.merges[i].c2 + 1);
        }

        const QJsonObject widths = sheet["widths"].toObject();
        ASSERT_EQ(widths.size(), p.widths.size());
        for (const auto &[col, width] : p.widths)
            EXPECT_EQ(widths[QString::number(col)].toInt(), units.of_get_excel_width(width)) << col;

        const QJsonObject heights = sheet["heights"].toObject();
        ASSERT_EQ(heights.size(), p.heights.size());
        for (const auto &[row, height] : p.heights)
            EXPECT_EQ(heights[QString::number(row)].toInt(), units.of_get_excel_height(height)) << row;
    }
}

TEST_F(WorksheetFile, LibreOfficeShowsTheSameValues)
{
    // The test runs only when POINTS_SLOW_TESTS is exactly "1".
    if (qgetenv("POINTS_SLOW_TESTS") != "1")
        GTEST_SKIP() << "set POINTS_SLOW_TESTS=1 to convert with LibreOffice";
    QProcess lo;
    lo.setWorkingDirectory(dir.path());
    QStringList env = QProcess::systemEnvironment();
    env << QStringLiteral("HOME=") + dir.path();   // a profile of its own, away from the user's
    lo.setEnvironment(env);
    // UTF-8, every sheet into a file of its own, values as they are shown.
    lo.start(QStringLiteral("libreoffice"),
             {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
              QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"),
              QStringLiteral("--outdir"), dir.path(), file});
    if (!lo.waitForStarted(support::wait_ms(30000)))
        GTEST_SKIP() << "libreoffice is not installed";
    ASSERT_TRUE(lo.waitForFinished(support::wait_ms(300000)));
    for (const SheetPlan &p : plan()) {
        SCOPED_TRACE(p.name.toStdString());
        // The export names each sheet's file after the workbook and the sheet, joined by a hyphen.
        QFile csv(dir.filePath(QStringLiteral("积分流水-") + p.name + QStringLiteral(".csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << lo.readAllStandardOutput().toStdString()
                                                   << lo.readAllStandardError().toStdString();
        QList<QStringList> rows;
        // trimmed() also drops a trailing CR. Splitting on bare commas works here because no
        // planned value contains a comma.
        for (const QByteArray &line : csv.readAll().split('\n'))
            rows << QString::fromUtf8(line).trimmed().split(',');
        for (const Cell &c : p.cells) {
            ASSERT_LT(c.row, rows.size());
            ASSERT_LT(c.col, rows[c.row].size());
            QString got = rows[c.row][c.col];
            if (got.startsWith('"') && got.endsWith('"'))
                got = got.mid(1, got.size() - 2);
            EXPECT_EQ(got, shown(c)) << c.row << "," << c.col;
        }
    }
}

// The sheet hands the workbook its position counted from 1, the workbook's own convention;
// WINDOW1 then names the tab counted from 0, and only the activated sheet is selected.
TEST(WorksheetActivation, TheWorkbookWritesTheActivatedAndFirstTab)
{
    QTemporaryDir dir;
    biff8test::CopyingWorkbook wb;
    ASSERT_EQ(wb.of_create(dir.filePath(QStringLiteral("tabs.xls"))), 1);
    for (const char *name : {"一", "二", "三"})
        wb.of_addworksheet(QString::fromUtf8(name));
    // Positions passed to of_get_worksheet are counted from 1.
    wb.of_get_worksheet(2)->of_activate();
    wb.of_get_worksheet(3)->of_set_first_sheet();
    EXPECT_EQ(wb.ii_activesheet, 2);
    EXPECT_EQ(wb.ii_firstsheet, 3);
    ASSERT_EQ(wb.of_close(), 1);

    QByteArray window1;
    QList<quint16> window2Flags;
    for (const biff8test::Record &r : biff8test::records(wb.stream)) {
        if (r.id == 0x003D)
            window1 = r.body;
        if (r.id == 0x023E)
            window2Flags << quint16(quint8(r.body[0]) | quint8(r.body[1]) << 8);
    }
    ASSERT_EQ(window1.size(), 18);
    EXPECT_EQ(xlstest::hex(window1.mid(10, 6)), "01 00 02 00 01 00");   // active 1, first 2, one selected
    ASSERT_EQ(window2Flags.size(), 3);
    // Of the three WINDOW2 records, only the second sheet's, the activated one, has flag 0x0200
    // set.
    EXPECT_EQ(window2Flags[0] & 0x0200, 0);
    EXPECT_EQ(window2Flags[1] & 0x0200, 0x0200);
    EXPECT_EQ(window2Flags[2] & 0x0200, 0);
}
