// Whole workbook files: the stream layout, the sheets' stream positions, failures that must
// leave the target alone, and a file read back by an independent reader (python3-xlrd).
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/biff8/n_xls_worksheet_v97.h"
#include "export/biff8/biff8_bytes.h"
#include "export/biff8/biff8_workbook_support.h"
#include "support/files.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace biff8test;

namespace {


// Lists every entry in the folder, hidden ones included, without . and .., sorted by name. The
// failure tests compare this list with the expected names to show no temporary or partial file is
// left behind.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden, QDir::Name);
}

// Each test writes into its own QTemporaryDir, which is removed with the fixture; path() builds
// file names inside it.
class Biff8WorkbookFile : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    BoxRecorder recorder;
};

// Positions of the sheets' BOF records (type 0x0010) in a stream.
QList<quint32> sheet_bofs(const QByteArray &stream)
{
    // Scans all records for BOF (0x0809) whose body bytes 2 and 3 give type 0x0010 in
    // little-endian order. It collects each such record's start offset, which is what BOUNDSHEET
    // must point at. The globals' BOF has another type and is not collected, so three sheets give
    // three offsets.
    QList<quint32> out;
    for (const Record &r : records(stream))
        if (r.id == 0x0809 && r.body.size() >= 4 && quint8(r.body[2]) == 0x10 && quint8(r.body[3]) == 0)
            out.append(quint32(r.offset));
    return out;
}

TEST_F(Biff8WorkbookFile, BoundSheetsPointAtTheSheetsBof)
{
    CopyingWorkbook wb;
    ASSERT_EQ(wb.of_create(path(QStringLiteral("three.xls"))), 1);
    // Sheet names beyond ASCII check that UTF-16 names do not shift the positions.
    const QStringList names{QStringLiteral("会员"), QStringLiteral("流水"), QStringLiteral("Stats")};
    for (const QString &n : names)
        wb.of_addworksheet(n);
    wb.of_get_worksheet(1)->of_write(0, 0, QStringLiteral("卡号"));
    // 500 distinct texts make the shared string table before the sheets large, which moves every
    // sheet offset.
    for (int r = 0; r < 500; ++r)
        wb.of_get_worksheet(2)->of_write(r, 0, QStringLiteral("行%1").arg(r));   // a long SST
    wb.of_get_worksheet(3)->of_write(2, 2, 3.5);
    // Defined names stand between the directory and the sheets.
    wb.of_get_worksheet(2)->of_print_area(0, 0, 499, 0);
    wb.of_get_worksheet(3)->of_repeat_rows(0, 1);
    wb.of_get_worksheet(3)->of_repeat_columns(0, 0);
    ASSERT_EQ(wb.of_close(), 1);

    const QByteArray &s = wb.stream;
    const QList<Record> list = records(s);
    QList<quint32> offsets;
    // Each BOUNDSHEET (0x0085) body starts with the 4-byte stream offset of its sheet's BOF.
    for (const Record &r : list)
        if (r.id == 0x0085)
            offsets.append(u32(r.body, 0));
    // Order matters: the i-th BOUNDSHEET must name the i-th BOF, and each worksheet's il_offset
    // must match it.
    EXPECT_EQ(offsets, sheet_bofs(s));
    ASSERT_EQ(offsets.size(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(wb.of_get_worksheet(i)->il_offset, offsets[i - 1]);
    // The last sheet ends where the stream ends, so its il_datasize counts every byte of that
    // sheet.
    EXPECT_EQ(quint32(s.size()), wb.of_get_worksheet(3)->il_offset + wb.of_get_worksheet(3)->il_datasize);
    // The globals end with their EOF right before the first sheet, and fill the stream up to it.
    EXPECT_EQ(wb.il_datasize, offsets[0]);
    // EOF record: id 0x000A and body length 0, four bytes in all.
    EXPECT_EQ(hex(s.mid(offsets[0] - 4, 4)), "0A 00 00 00");
    EXPECT_EQ(count_of(list, 0x0016), 0);   // no EXTERNCOUNT in a BIFF8 file
    // Only the globals, from byte 0 up to the first sheet, are searched for NAME records (0x0018).
    // The print area gives one, and sheet 3's repeated rows and columns together give one more,
    // two in all.
    EXPECT_EQ(count_of(records(s, 0, offsets[0]), 0x0018), 2);
    // One sheet selected, none activated: WINDOW1 counts one selected sheet.
    EXPECT_EQ(hex(s.mid(26 + 14, 6)), "00 00 00 00 01 00");
    // The file on disk holds the same stream, as an independent reader sees it.
    if (xlstest::haveOlefile()) {
        QString error;
        // Reached only when python olefile can be used. The Workbook stream read from disk must
        // then equal the in-memory copy byte for byte and be the file's only stream.
        const auto on_disk = xlstest::olefileStream(path(QStringLiteral("three.xls")), QStringLiteral("Workbook"), &error);
        ASSERT_TRUE(on_disk.has_value()) << error.toStdString();
        EXPECT_EQ(*on_disk, s);
        EXPECT_EQ(xlstest::olefileStreams(path(QStringLiteral("three.xls"))), QStringList{QStringLiteral("Workbook")});
    }
}

// A name handed in as bytes of odd length counts whole characters only: its stray byte must
// neither reach the directory nor shift the stream positions of the sheets after it.
TEST_F(Biff8WorkbookFile, ASheetNameOfOddByteLengthKeepsThePositionsRight)
{
    CopyingWorkbook wb;
    ASSERT_EQ(wb.of_create(path(QStringLiteral("odd.xls"))), 1);
    // The five bytes hold two whole UTF-16 units and one stray byte; only 41 00 42 00 is kept.
    auto *odd = static_cast<n_xls_worksheet_v97 *>(wb.of_add_worksheet(QByteArray("A\0B\0C", 5)));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(hex(odd->ib_worksheetname), "41 00 42 00");
    // Four bytes naming the same two characters are a duplicate name, which of_add_worksheet
    // refuses with nullptr.
    EXPECT_EQ(wb.of_add_worksheet(QByteArray("A\0B\0", 4)), nullptr);   // the same name
    wb.of_addworksheet(QStringLiteral("Second"));
    wb.of_get_worksheet(2)->of_write(0, 0, 1.0);
    ASSERT_EQ(wb.of_close(), 1);

    QList<quint32> offsets;
    for (const Record &r : records(wb.stream))
        if (r.id == 0x0085)
            offsets.append(u32(r.body, 0));
    // With the stray byte dropped, each BOUNDSHEET still points at its sheet's BOF.
    EXPECT_EQ(offsets, sheet_bofs(wb.stream));
}

TEST_F(Biff8WorkbookFile, ASixCharacterSheetBeginsFortyEightBytesAfterTheStringTable)
{
    CopyingWorkbook wb;
    ASSERT_EQ(wb.of_create(path(QStringLiteral("one.xls"))), 1);
    wb.of_addworksheet(QStringLiteral("Sheet1"));
    ASSERT_EQ(wb.of_close(), 1);
    const QList<Record> list = records(wb.stream);
    // Set to the first byte after EXTSST (0x00FF): the record start plus the 4-byte header plus
    // the body. It stays 0 when there is no EXTSST, which the assertion below catches.
    quint32 after_extsst = 0;
    for (const Record &r : list)
        if (r.id == 0x00FF)
            after_extsst = quint32(r.offset + 4 + r.body.size());
    ASSERT_GT(after_extsst, 0u);
    // For a six-character name the sheet begins 48 bytes after that, and the stored il_offset and
    // the scanned BOF agree.
    EXPECT_EQ(wb.of_get_worksheet(1)->il_offset, after_extsst + 48);
    EXPECT_EQ(sheet_bofs(wb.stream), QList<quint32>{after_extsst + 48});
}

TEST_F(Biff8WorkbookFile, AWorkbookWithoutSheetsGetsOne)
{
    CopyingWorkbook wb;
    ASSERT_EQ(wb.of_create(path(QStringLiteral("empty.xls"))), 1);
    ASSERT_EQ(wb.of_close(), 1);
    // Closing with no sheets adds one named Sheet1, makes it the only sheet (il_worksheetindex 1)
    // and selects it.
    EXPECT_EQ(wb.il_worksheetindex, 1);
    EXPECT_EQ(wb.of_get_worksheet(1)->is_worksheetname, QStringLiteral("Sheet1"));
    EXPECT_EQ(count_of(records(wb.stream), 0x0085), 1);
    // A string table stands even without any text.
    EXPECT_EQ(count_of(records(wb.stream), 0x00FC), 1);
    // SST (0x00FC) and EXTSST are both written even when no text was added.
    EXPECT_EQ(count_of(records(wb.stream), 0x00FF), 1);
    EXPECT_EQ(sheet_bofs(wb.stream).size(), 1);
    EXPECT_TRUE(wb.of_get_worksheet(1)->ib_selected);
}

TEST_F(Biff8WorkbookFile, ActivatedSheetIsTheOnlySelectedOne)
{
    CopyingWorkbook wb;
    ASSERT_EQ(wb.of_create(path(QStringLiteral("active.xls"))), 1);
    for (int i = 0; i < 3; ++i)
        wb.of_addworksheet();
    wb.of_get_worksheet(3)->of_activate();
    ASSERT_EQ(wb.of_close(), 1);
    EXPECT_FALSE(wb.of_get_worksheet(1)->ib_selected);
    EXPECT_EQ(wb.ii_selected, 1);
    // Activating the third sheet deselects the first, and ii_selected stays 1. The first word at
    // stream offset 40 becomes 02 00, where the default file in BoundSheetsPointAtTheSheetsBof has
    // 00 00.
    EXPECT_EQ(hex(wb.stream.mid(26 + 14, 6)), "02 00 00 00 01 00");
}

// ------------------------------------------------------------------ failures

TEST_F(Biff8WorkbookFile, AStreamWriteThatFailsIsReportedAndLeavesThePreviousFile)
{
    const QString target = path(QStringLiteral("report.xls"));
    ASSERT_TRUE(support::writeFile(target, "the previous export"));
    CopyingWorkbook wb;
    wb.fail_after = 100;   // the globals go through, then the stream refuses
    ASSERT_EQ(wb.of_create(target), 1);
    wb.of_addworksheet(QStringLiteral("流水"));
    wb.of_get_worksheet(1)->of_write(0, 0, 1.0);
    // The close reports -1. The target keeps its old content, and the folder holds nothing else.
    EXPECT_EQ(wb.of_close(), -1);
    EXPECT_EQ(support::readFile(target), QByteArray("the previous export"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("report.xls")});
    // Nothing more is written by a later close either.
    EXPECT_EQ(wb.of_close(), -1);
    EXPECT_EQ(support::readFile(target), QByteArray("the previous export"));
}

TEST_F(Biff8WorkbookFile, AFileThatCannotBeSavedIsReportedWithoutDebris)
{
    // The target becomes a folder after the file was opened: the finished file cannot take
    // its place.
    const QString target = path(QStringLiteral("busy.xls"));
    n_xls_workbook_v97 wb;
    ASSERT_EQ(wb.of_create(target), 1);
    // Created after of_create, so the target path is a non-empty folder by the time of_close tries
    // to put the file there.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("busy.xls/inside")));
    // The close reports -1 and leaves the folder, its content and the directory listing exactly as
    // they were.
    EXPECT_EQ(wb.of_close(), -1);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("busy.xls")});
    EXPECT_EQ(entries(target), QStringList{QStringLiteral("inside")});
}

TEST_F(Biff8WorkbookFile, ASecondCloseLeavesTheWrittenFileAlone)
{
    const QString target = path(QStringLiteral("done.xls"));
    n_xls_workbook_v97 wb;
    ASSERT_EQ(wb.of_create(target), 1);
    wb.of_addworksheet();
    ASSERT_EQ(wb.of_close(), 1);
    const QByteArray written = support::readFile(target);
    ASSERT_FALSE(written.isEmpty());
    // A workbook already closed reports -1 and rewrites nothing.
    EXPECT_EQ(wb.of_close(), -1);
    EXPECT_EQ(support::readFile(target), written);
}

TEST_F(Biff8WorkbookFile, AWrittenFileReplacesThePreviousOne)
{
    const QString target = path(QStringLiteral("again.xls"));
    ASSERT_TRUE(support::writeFile(target, "old"));
    n_xls_workbook_v97 wb;
    ASSERT_EQ(wb.of_create(target), 1);
    // of_create alone leaves the target untouched; the file on disk is replaced only when the
    // workbook is closed.
    EXPECT_EQ(support::readFile(target), QByteArray("old"));   // nothing changes before the close
    ASSERT_EQ(wb.of_close(), 1);
    // The first eight bytes are the compound file signature, so the new file has replaced "old".
    EXPECT_EQ(support::readFile(target).left(8).toHex(), QByteArray("d0cf11e0a1b11ae1"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("again.xls")});
}

// ------------------------------------------------------------------ read back by xlrd

const char *xlrd_dump = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[cell.xf_index]
        font = book.font_list[xf.font_index]
        cells.append({"row": r, "col": c, "value": cell.value,
                      "font": font.name, "weight": font.weight, "height": font.height,
                      "underline": font.underline_type, "colour": font.colour_index,
                      "rgb": list(book.colour_map.get(font.colour_index) or []),
                      "format": book.format_map[xf.format_key].format_str})
print(json.dumps({"sheets": book.sheet_names(), "cells": cells}))
)PY";

// The cells of the first sheet as xlrd reads them, keyed "row,col"; empty when xlrd is missing.
QJsonObject read_back(const QString &file, QString *error)
{
    // Runs xlrd_dump with the file as sys.argv[1]. On a timeout or a nonzero exit, stderr goes to
    // *error, which must not be null, and an empty object is returned; callers treat that as
    // failure.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(xlrd_dump), file});
    if (!p.waitForFinished(support::wait_ms(60000)) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // stdout holds one JSON document. Output that does not parse also gives an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool xlrd_available()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    // True only if python3 reached a normal exit with code 0 within the wait, that is when import
    // xlrd succeeded.
    return p.waitForFinished(support::wait_ms(30000)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(Biff8WorkbookFile, ChineseTextNumbersFontsAndACustomColourReadBack)
{
    if (!xlrd_available())
        GTEST_SKIP() << "python3-xlrd is not installed";

    const QString target = path(QStringLiteral("会员积分.xls"));
    n_xls_workbook_v97 wb;
    ASSERT_EQ(wb.of_create(target), 1);
    // of_set_custom_color returns the palette index it changed, 40 here. The RGB values given are
    // read back through xlrd's colour_map.
    ASSERT_EQ(wb.of_set_custom_color(40, 0x12, 0x34, 0x56), 40);
    n_xls_worksheet *sheet = wb.of_addworksheet(QStringLiteral("积分流水"));
    ASSERT_NE(sheet, nullptr);

    n_xls_format *title = wb.of_addformat();
    title->of_set_font(QStringLiteral("宋体"));
    title->of_set_size(12);
    title->of_set_bold(true);
    // 40 lies within 8 to 63, so the font colour is stored unchanged.
    title->of_set_color(40);
    n_xls_format *money = wb.of_addformat();
    money->of_set_num_format(QStringLiteral("#,##0.00"));
    n_xls_format *percent = wb.of_addformat();
    // percent first takes all of money's settings, then replaces the number format text.
    percent->of_copy(money);
    percent->of_set_num_format(QStringLiteral("0.0%"));
    n_xls_format *builtin = wb.of_addformat();
    // xlrd reads the built-in index 3 back as "#,##0".
    builtin->of_set_num_format(3);
    n_xls_format *spaced = wb.of_addformat();
    // These two fonts differ only by blank against underscore. Their keys differ, so each cell
    // reads back with its own font name.
    spaced->of_set_font(QStringLiteral("Times New Roman"));
    n_xls_format *joined = wb.of_addformat();
    joined->of_set_font(QStringLiteral("Times_New_Roman"));

    sheet->of_write(0, 0, QStringLiteral("会员姓名"), title);
    sheet->of_write(0, 1, QStringLiteral("积分余额"), title);
    sheet->of_write(1, 0, QStringLiteral("张三"));
    sheet->of_write(1, 1, 1234.5, money);
    sheet->of_write(2, 0, QStringLiteral("李四"));
    sheet->of_write(2, 1, 0.125, percent);
    sheet->of_write(3, 1, 5000.0, builtin);
    sheet->of_write(4, 0, QStringLiteral("a b"), spaced);
    sheet->of_write(4, 1, QStringLiteral("a_b"), joined);
    ASSERT_EQ(wb.of_close(), 1);

    QString error;
    const QJsonObject book = read_back(target, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    EXPECT_EQ(book[QStringLiteral("sheets")].toArray().at(0).toString(), QStringLiteral("积分流水"));
    QHash<QString, QJsonObject> cells;
    for (const QJsonValue &v : book[QStringLiteral("cells")].toArray()) {
        const QJsonObject c = v.toObject();
        cells.insert(QStringLiteral("%1,%2").arg(c[QStringLiteral("row")].toInt()).arg(c[QStringLiteral("col")].toInt()), c);
    }
    // Nine non-empty cells: two in each of rows 0, 1, 2 and 4, and in row 3 only column 1, since
    // xlrd_dump skips empty cells.
    ASSERT_EQ(cells.size(), 9);

    const QJsonObject head = cells[QStringLiteral("0,0")];
    EXPECT_EQ(head[QStringLiteral("value")].toString(), QStringLiteral("会员姓名"));
    EXPECT_EQ(head[QStringLiteral("font")].toString(), QStringLiteral("宋体"));
    EXPECT_EQ(head[QStringLiteral("weight")].toInt(), 700);
    // Heights are in twentieths of a point: size 12 reads back as 240, and the default 10 as 200.
    EXPECT_EQ(head[QStringLiteral("height")].toInt(), 240);
    EXPECT_EQ(head[QStringLiteral("colour")].toInt(), 40);
    EXPECT_EQ(head[QStringLiteral("rgb")].toArray(), (QJsonArray{0x12, 0x34, 0x56}));
    EXPECT_EQ(cells[QStringLiteral("0,1")][QStringLiteral("value")].toString(), QStringLiteral("积分余额"));

    const QJsonObject name = cells[QStringLiteral("1,0")];
    EXPECT_EQ(name[QStringLiteral("value")].toString(), QStringLiteral("张三"));
    EXPECT_EQ(name[QStringLiteral("font")].toString(), QStringLiteral("Arial"));
    EXPECT_EQ(name[QStringLiteral("weight")].toInt(), 400);
    EXPECT_EQ(name[QStringLiteral("height")].toInt(), 200);
    // A cell written without a format reads back with the default font colour 0x7FFF and the
    // format "General".
    EXPECT_EQ(name[QStringLiteral("colour")].toInt(), 0x7FFF);
    EXPECT_EQ(name[QStringLiteral("format")].toString(), QStringLiteral("General"));

    EXPECT_DOUBLE_EQ(cells[QStringLiteral("1,1")][QStringLiteral("value")].toDouble(), 1234.5);
    EXPECT_EQ(cells[QStringLiteral("1,1")][QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(cells[QStringLiteral("2,0")][QStringLiteral("value")].toString(), QStringLiteral("李四"));
    EXPECT_DOUBLE_EQ(cells[QStringLiteral("2,1")][QStringLiteral("value")].toDouble(), 0.125);
    EXPECT_EQ(cells[QStringLiteral("2,1")][QStringLiteral("format")].toString(), QStringLiteral("0.0%"));
    EXPECT_DOUBLE_EQ(cells[QStringLiteral("3,1")][QStringLiteral("value")].toDouble(), 5000.0);
    EXPECT_EQ(cells[QStringLiteral("3,1")][QStringLiteral("format")].toString(), QStringLiteral("#,##0"));
    EXPECT_EQ(cells[QStringLiteral("4,0")][QStringLiteral("font")].toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(cells[QStringLiteral("4,1")][QStringLiteral("font")].toString(), QStringLiteral("Times_New_Roman"));
}

} // namespace
