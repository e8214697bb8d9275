// Cell writers, merged ranges and pictures of the BIFF8 worksheet.
#include "worksheet_fixture.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

using namespace wstest;

namespace {
// Record ids as they appear in the first two bytes of each record; records() and one() filter the
// closed sheet's stream by them.
const quint16 NUMBER = 0x0203, BLANK = 0x0201, LABELSST = 0x00FD, MERGEDCELLS = 0x00E5, OBJ = 0x005D,
              IMDATA = 0x007F;

// Reads the IEEE double that a NUMBER record stores at byte 10, after the 4-byte header and the
// row, column and XF words. The bytes are copied rather than cast, so the record's alignment does
// not matter.
double numberOf(const QByteArray &record)
{
    double value;
    std::memcpy(&value, record.constData() + 10, 8);
    return value;
}
} // namespace

// ---- cells -----------------------------------------------------------------------------------

using CellTest = SheetTest;

// f17 is the first format registered after the fixture's default (15) and hyperlink (16) formats,
// so it gets XF 17 (0x11 at byte 8 of the NUMBER record). A blank written with no format falls
// back to 15, and the text cell carries the hyperlink format's 16.
TEST_F(CellTest, RecordBytes)
{
    n_xls_format *f17 = newFormat();
    f17->of_set_bold(true);
    ASSERT_EQ(book.of_reg_format(f17), 17);
    EXPECT_EQ(sheet.of_write(2, 3, 1.5, f17), 1);
    EXPECT_EQ(sheet.of_write(0, 0), 1);
    EXPECT_EQ(sheet.of_write(1, 0, QStringLiteral("会员"), urlFormat), 1);
    EXPECT_EQ(one(NUMBER), "03 02 0E 00 02 00 03 00 11 00 00 00 00 00 00 00 F8 3F");
    EXPECT_EQ(one(BLANK), "01 02 06 00 00 00 00 00 0F 00");
    EXPECT_EQ(one(LABELSST), "FD 00 0A 00 01 00 00 00 10 00 00 00 00 00");
}

// Seven writes give seven LABELSST records and seven ue_add_unicode calls, although only five
// distinct strings are stored. Repeated text reuses its first index, and a null QString shares its
// entry with an empty one.
TEST_F(CellTest, TextsShareOneEntryAndKeepTheirUnits)
{
    sheet.of_write(0, 0, QStringLiteral("张三"));
    sheet.of_write(0, 1, QStringLiteral("李四"));
    sheet.of_write(0, 2, QStringLiteral("张三"));
    sheet.of_write(1, 0, QString());
    sheet.of_write(1, 1, QStringLiteral(""));
    sheet.of_write(2, 0, QStringLiteral("a\r\nb\rc"));
    sheet.of_write(2, 1, utf16(QStringLiteral("x\r\ny")));   // UTF-16 text goes in unchanged
    const QList<QByteArray> labels = records(LABELSST);
    ASSERT_EQ(labels.size(), 7);
    // Byte 10 is the low byte of the shared-string index; one byte is enough while the book holds
    // fewer than 256 strings.
    const auto index = [&](int i) { return quint8(labels[i][10]); };
    EXPECT_EQ(index(0), 0);
    EXPECT_EQ(index(1), 1);
    EXPECT_EQ(index(2), 0);
    EXPECT_EQ(index(3), index(4));
    EXPECT_TRUE(book.strings.contains(utf16(QStringLiteral("张三"))));
    EXPECT_TRUE(book.strings.contains(utf16(QStringLiteral("a\nb\nc"))));
    EXPECT_TRUE(book.strings.contains(utf16(QStringLiteral("x\r\ny"))));
    EXPECT_EQ(book.total, 7);
}

// The expected serials count days from 1899-12-30. For example, 1900-01-01 is day 2 and 06:00 adds
// 0.25, giving 2.25. 1900-03-01 is 2 + 31 + 28 = 61, so no phantom 29 February 1900 is inserted.
// Times are fractions of a day.
TEST_F(CellTest, DatesAndTimesAreSerialDays)
{
    struct Case {
        std::function<int(n_xls_worksheet_v97 &, int)> write;
        double expected;
    };
    const Case cases[] = {
        {[](auto &s, int r) { return s.of_write(r, 0, QDate(1900, 3, 1)); }, 61},
        {[](auto &s, int r) { return s.of_write(r, 0, QDate(1899, 12, 31)); }, 1},
        {[](auto &s, int r) { return s.of_write(r, 0, QDate(1899, 12, 29)); }, -1},
        {[](auto &s, int r) { return s.of_write(r, 0, QTime(12, 0, 0)); }, 0.5},
        {[](auto &s, int r) { return s.of_write(r, 0, QTime(12, 34, 56)); }, 45296.0 / 24 / 3600},
        {[](auto &s, int r) { return s.of_write(r, 0, QDateTime(QDate(1900, 3, 1), QTime(12, 0))); }, 61.5},
        {[](auto &s, int r) { return s.of_write(r, 0, QDateTime(QDate(1900, 1, 1), QTime(6, 0))); }, 2.25},
    };
    int row = 0;
    for (const Case &c : cases)
        EXPECT_EQ(c.write(sheet, row++), 1);
    const QList<QByteArray> numbers = records(NUMBER);
    ASSERT_EQ(numbers.size(), int(std::size(cases)));
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numberOf(numbers[i]), cases[i].expected) << i;
    // one unit in the last place below the single division
    EXPECT_NE(numberOf(numbers[4]), 45296.0 / 86400);
}

TEST_F(CellTest, NullValuesAreBlankCellsWithTheirFormat)
{
    n_xls_format *f = newFormat();
    f->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    // Writing through the base-class reference checks that the optional and null-value overloads
    // are reachable from the abstract sheet and not only from the BIFF8 class.
    n_xls_worksheet &report = sheet;   // the export holds the abstract sheet
    EXPECT_EQ(report.of_write(0, 0, std::optional<double>(), f), 1);
    EXPECT_EQ(report.of_write(0, 1, QDate(), f), 1);
    EXPECT_EQ(report.of_write(0, 2, QTime(), f), 1);
    EXPECT_EQ(report.of_write(0, 3, QDateTime(), f), 1);
    EXPECT_EQ(report.of_write(0, 4, std::optional<double>(2.0), f), 1);
    const QList<QByteArray> blanks = records(BLANK);
    ASSERT_EQ(blanks.size(), 4);
    for (const QByteArray &b : blanks)
        EXPECT_EQ(hex(b.mid(8)), "11 00");
    EXPECT_EQ(records(NUMBER).size(), 1);
}

// The order of registrations fixes the numbers: the column copy takes 17, the row format 18 and
// the cell format 19. Rows 4 and 3 then show each level of precedence in turn, and a cell outside
// any formatted row or column falls back to the default XF 15.
TEST_F(CellTest, CellFormatWinsOverRowAndRowOverColumn)
{
    n_xls_format *cell = newFormat(), *row = newFormat(), *col = newFormat();
    cell->of_set_bold(true);
    row->of_set_italic(true);
    col->of_set_size(14);
    sheet.of_set_column_format(1, col);   // registers a copy: 17
    sheet.of_set_row_format(4, row);      // 18
    sheet.of_write(4, 1, 1.0, cell);      // 19
    sheet.of_write(4, 1, 1.0);
    sheet.of_write(3, 1, 1.0);
    sheet.of_write(3, 2, 1.0);
    const QList<QByteArray> numbers = records(NUMBER);
    ASSERT_EQ(numbers.size(), 4);
    EXPECT_EQ(quint8(numbers[0][8]), 19);
    EXPECT_EQ(quint8(numbers[1][8]), 18);
    EXPECT_EQ(quint8(numbers[2][8]), book.of_get_xf(col));
    EXPECT_EQ(quint8(numbers[3][8]), 15);
}

// Rows from 65536 and columns from 256 would wrap to valid cells if cut to 16 or 8 bits; for
// example, 1 << 33 would become row 0. Negative positions are refused the same way. Every overload
// must return -2 and leave no record and no sheet dimension change behind.
TEST_F(CellTest, PositionsBeyondTheSheetAreRefusedNotWrapped)
{
    struct Case {
        qint64 row, col;
    };
    const Case cases[] = {{65536, 0}, {65536 + 5, 2}, {0, 256}, {3, 256 + 3}, {-1, 0}, {0, -1}, {1LL << 33, 0}};
    n_xls_format *f = newFormat();
    f->of_set_strikeout(true);
    for (const Case &c : cases) {
        EXPECT_EQ(sheet.of_write(c.row, c.col, 1.0, f), -2);
        EXPECT_EQ(sheet.of_write(c.row, c.col, QStringLiteral("x")), -2);
        EXPECT_EQ(sheet.of_write(c.row, c.col, QDate(2024, 1, 1)), -2);
        EXPECT_EQ(sheet.of_write(c.row, c.col), -2);
    }
    EXPECT_EQ(f->ii_xf_index, 17);        // the new format was registered all the same
    EXPECT_TRUE(book.strings.isEmpty());  // refused texts add no shared string
    EXPECT_FALSE(sheet.ib_dim_changed);
    EXPECT_TRUE(records(NUMBER).isEmpty());
    EXPECT_TRUE(records(LABELSST).isEmpty());
    EXPECT_TRUE(records(BLANK).isEmpty());
}

// No deduplication is done per cell: a second write to the same position is emitted as its own
// record, in write order.
TEST_F(CellTest, TheSameCellTwiceGivesTwoRecords)
{
    sheet.of_write(0, 0, 1.0);
    sheet.of_write(0, 0, 2.0);
    EXPECT_EQ(records(NUMBER).size(), 2);
}

// ---- merged ranges ---------------------------------------------------------------------------

using MergeTest = SheetTest;

// The corners (5,3) and (2,1) are given bottom-right first; they are normalised to rows 2 to 5 and
// columns 1 to 3. That is 4 × 3 = 12 cells: the text at the top-left, 11 blanks, then one
// MERGEDCELLS record. Bytes 4 to 7 of a cell record are its row and column.
TEST_F(MergeTest, CornersInAnyOrder)
{
    n_xls_format *f = newFormat();
    EXPECT_EQ(sheet.of_merge_write(5, 3, 2, 1, QStringLiteral("合计"), f), 1);
    const QList<Rec> recs = closeSheet();
    QList<Rec> cells;
    for (const Rec &r : recs)
        if (r.id == LABELSST || r.id == BLANK || r.id == MERGEDCELLS)
            cells.append(r);
    ASSERT_EQ(cells.size(), 1 + 11 + 1);
    EXPECT_EQ(cells[0].id, LABELSST);
    EXPECT_EQ(hex(cells[0].bytes.mid(4, 4)), "02 00 01 00");
    EXPECT_EQ(hex(cells[1].bytes.mid(4, 4)), "02 00 02 00");   // row by row, left to right
    EXPECT_EQ(hex(cells[11].bytes.mid(4, 4)), "05 00 03 00");
    EXPECT_EQ(hex(cells[12].bytes), "E5 00 0A 00 01 00 02 00 05 00 01 00 03 00");
}

// Each range has three cells, so each writes one NUMBER and two BLANKs; that gives four blanks in
// all. The second value is a date, and it reaches the sheet as serial day 1.0.
TEST_F(MergeTest, OneRowAndOneColumn)
{
    EXPECT_EQ(sheet.of_merge_write(0, 0, 0, 2, 3.5, nullptr), 1);
    EXPECT_EQ(sheet.of_merge_write(1, 0, 3, 0, QDate(1899, 12, 31), nullptr), 1);
    EXPECT_EQ(records(NUMBER).size(), 2);
    EXPECT_EQ(records(BLANK).size(), 4);
    EXPECT_EQ(records(MERGEDCELLS).size(), 2);
    EXPECT_EQ(numberOf(records(NUMBER)[1]), 1.0);
}

// plain has the default format's attributes and so registers as 15. Marking merged for a range
// makes it distinct, so it gets 17 rather than sharing 15. A later ordinary write with the same
// format keeps that XF.
TEST_F(MergeTest, TheFormatIsMarkedAndKeepsItsMark)
{
    auto *plain = static_cast<n_xls_format_v97 *>(newFormat());
    auto *merged = static_cast<n_xls_format_v97 *>(newFormat());
    EXPECT_EQ(book.of_reg_format(plain), 15);   // the default format's attributes
    EXPECT_EQ(sheet.of_merge_write(0, 0, 0, 1, merged), 1);
    EXPECT_EQ(merged->ii_merge_range, 1);
    EXPECT_EQ(merged->ii_xf_index, 17);   // the mark keeps it apart from the same unmarked format
    EXPECT_EQ(sheet.of_write(1, 0, merged), 1);
    const QList<QByteArray> blanks = records(BLANK);
    ASSERT_EQ(blanks.size(), 3);
    EXPECT_EQ(quint8(blanks[1][8]), 17);
    EXPECT_EQ(quint8(blanks[2][8]), 17);
}

// A single-cell range is refused by of_merge_write with one message box and without marking the
// format. of_merge_cells refuses it with -1 and no second box. Neither writes any byte.
TEST_F(MergeTest, OneCellIsRefusedWithAMessage)
{
    auto *f = static_cast<n_xls_format_v97 *>(newFormat());
    EXPECT_EQ(sheet.of_merge_write(4, 7, 4, 7, QStringLiteral("x"), f), -1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, "错误");
    EXPECT_EQ(boxes()[0].text, "不能合并单元格!");
    EXPECT_EQ(f->ii_merge_range, 0);
    EXPECT_EQ(sheet.of_merge_cells(4, 7, 4, 7), -1);
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(sheet.il_datasize, 0u);
}

// A range that reaches row 65536 or column 256 is refused with -2 before anything is written or
// marked. The largest in-range range, rows 65534 to 65535 and columns 254 to 255, is accepted.
TEST_F(MergeTest, RangesBeyondTheSheetAreRefusedWhole)
{
    auto *f = static_cast<n_xls_format_v97 *>(newFormat());
    EXPECT_EQ(sheet.of_merge_write(65535, 0, 65536, 1, 1.0, f), -2);
    EXPECT_EQ(sheet.of_merge_write(0, 250, 1, 256, QStringLiteral("x"), f), -2);
    EXPECT_EQ(f->ii_merge_range, 0);
    EXPECT_EQ(sheet.il_datasize, 0u);
    EXPECT_EQ(sheet.of_merge_write(65534, 254, 65535, 255, 1.0, f), 1);
    EXPECT_EQ(one(MERGEDCELLS), "E5 00 0A 00 01 00 FE FF FF FF FE 00 FF 00");
}

// Merged text is normalised like plain cell text: CR LF becomes LF before it enters the
// shared-string table, and only one entry is added.
TEST_F(MergeTest, MergedTextHasSingleLineFeeds)
{
    EXPECT_EQ(sheet.of_merge_write(0, 0, 1, 0, QStringLiteral("a\r\nb"), nullptr), 1);
    EXPECT_TRUE(book.strings.contains(utf16(QStringLiteral("a\nb"))));
    EXPECT_EQ(book.strings.size(), 1);
}

// A null date in a merged write gives blanks for both cells, the corner included, rather than a
// NUMBER.
TEST_F(MergeTest, NullMergedValuesAreBlank)
{
    EXPECT_EQ(sheet.of_merge_write(0, 0, 0, 1, QDate(), nullptr), 1);
    EXPECT_EQ(records(BLANK).size(), 2);
    EXPECT_TRUE(records(NUMBER).isEmpty());
}

// ---- pictures --------------------------------------------------------------------------------

namespace {
// A 24-bit bitmap file; the fields can be spoilt one by one.
struct Bitmap {
    // The defaults describe a valid 10 × 10, 24-bit, uncompressed bitmap with a 40-byte info
    // header. Each test case changes one field so that a single check fails.
    qint32 width = 10, height = 10;
    quint16 planes = 1, bits = 24;
    quint32 compression = 0, headerSize = 40, pixelOffset = 54;
    int gap = 0;            // bytes between the info header and the pixels
    int cutPixels = 0;      // pixel bytes missing at the end
    char magic[2] = {'B', 'M'};

    // Builds a 54-byte file header and info header, then an optional filler gap, then the pixel
    // rows. Fields are written at their usual little-endian offsets, so a spoilt field reaches the
    // file as it is.
    QByteArray bytes() const
    {
        // Rows are padded to a multiple of 4 bytes: width 10 gives 30 bytes, rounded up to 32;
        // width 100 gives exactly 300.
        const int rowBytes = (width * 3 + 3) / 4 * 4;
        // std::abs keeps the pixel count of a negative (top-down) height the same as the positive
        // one, so that case is refused for its sign and not for missing data.
        const int pixels = rowBytes * std::abs(height) - cutPixels;
        QByteArray b(54 + gap, '\0');
        b[0] = magic[0];
        b[1] = magic[1];
        put32(b, 2, quint32(54 + gap + pixels));
        put32(b, 10, pixelOffset);
        put32(b, 14, headerSize);
        put32(b, 18, quint32(width));
        put32(b, 22, quint32(height));
        put16(b, 26, planes);
        put16(b, 28, bits);
        put32(b, 30, compression);
        for (int i = 0; i < gap; ++i)
            b[54 + i] = char(0xEE);
        for (int i = 0; i < pixels; ++i)
            b.append(char(i % 251));
        return b;
    }
    // Takes a 32-bit value but stores only its low 16 bits; put32 calls it twice for the low and
    // high halves.
    static void put16(QByteArray &b, int at, quint32 v)
    {
        b[at] = char(v & 0xFF);
        b[at + 1] = char((v >> 8) & 0xFF);
    }
    static void put32(QByteArray &b, int at, quint32 v)
    {
        put16(b, at, v);
        put16(b, at + 2, v >> 16);
    }
};

class PictureTest : public SheetTest {
protected:
    // Writes the bytes into the test's temporary directory. Reusing a name overwrites the earlier
    // file, which the refusal loop relies on.
    QString file(const QByteArray &bytes, const QString &name = QStringLiteral("pic.bmp"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(support::writeFile(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};
} // namespace

// 54 header bytes plus 32 × 10 pixel bytes give 374. The IMDATA record is a 24-byte prefix
// followed by exactly those 320 pixel bytes, copied unchanged from offset 54.
TEST_F(PictureTest, TenByTenBitmap)
{
    const QByteArray bmp = Bitmap().bytes();
    ASSERT_EQ(bmp.size(), 374);
    EXPECT_EQ(sheet.of_insert_bitmap(2, 1, file(bmp)), 1);
    EXPECT_EQ(one(OBJ), "5D 00 3C 00 01 00 00 00 08 00 01 00 14 06 01 00 00 00 02 00 00 00 01 00 90 00 02 00 87 00 "
                        "00 00 00 00 00 00 00 00 09 09 00 00 08 FF 01 00 00 00 09 00 00 00 00 00 00 00 00 00 01 00 "
                        "00 00 00 00");
    const QList<QByteArray> images = records(IMDATA);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), 344);
    EXPECT_EQ(hex(images[0].left(24)), "7F 00 54 01 09 00 01 00 4C 01 00 00 0C 00 00 00 0A 00 0A 00 01 00 18 00");
    EXPECT_EQ(images[0].mid(24), bmp.mid(54));
}

// The picture's OBJ and IMDATA records are placed in the stream at the moment of insertion,
// between the cells written before and after it.
TEST_F(PictureTest, CellsWrittenAfterAPictureFollowIt)
{
    sheet.of_write(0, 0, 1.0);
    EXPECT_EQ(sheet.of_insert_bitmap(1, 1, file(Bitmap().bytes()), 10, 5), 1);
    sheet.of_write(5, 0, 2.0);
    std::vector<quint16> cellsAndObjects;
    for (quint16 id : ids())
        if (id == NUMBER || id == OBJ || id == IMDATA)
            cellsAndObjects.push_back(id);
    EXPECT_EQ(cellsAndObjects, (std::vector<quint16>{NUMBER, OBJ, IMDATA, NUMBER}));
    EXPECT_EQ(hex(records(OBJ).first().mid(14, 4)), "01 00 A0 00");   // the five-argument offsets
}

TEST_F(PictureTest, AnchorFromOffsetsAndScale)
{
    struct Case {
        quint16 x, y;
        double sw, sh;
        const char *anchor;   // OBJ bytes 14..29
    };
    Bitmap big;
    big.width = 100;
    big.height = 40;
    const Case cases[] = {
        {10, 5, 1.0, 1.0, "01 00 A0 00 02 00 4B 00 02 00 D0 02 04 00 96 00"},
        {70, 20, 1.0, 1.0, "01 00 00 00 02 00 00 00 02 00 30 02 04 00 4B 00"},
        {0, 0, 0.5, 1.0, "01 00 00 00 02 00 00 00 01 00 10 03 04 00 4B 00"},
    };
    const QString path = file(big.bytes());
    for (const Case &c : cases) {
        // A fresh sheet per case keeps one anchor from affecting the next. The sheet is not
        // closed, so the first record of of_write_data is the picture's OBJ.
        n_xls_worksheet_v97 s;
        EXPECT_EQ(s.of_insert_bitmap(2, 1, path, c.x, c.y, c.sw, c.sh), 1);
        CaptureStream out;
        s.of_write_data(out);
        EXPECT_EQ(hex(split(out.bytes())[0].bytes.mid(14, 16)), c.anchor);
    }
}

// Each case changes one field and expects the message for that field after the path. The "wide"
// case also sets 8 bits, so its width message shows that width is checked before bit depth.
TEST_F(PictureTest, FilesThatAreRefused)
{
    struct Case {
        const char *what;
        std::function<void(Bitmap &)> spoil;
        QString message;   // after the file name
    };
    const Case cases[] = {
        {"not BM", [](Bitmap &b) { b.magic[0] = 'X'; }, QStringLiteral(" 是不合法的位图")},
        {"wide", [](Bitmap &b) { b.width = 65536; b.bits = 8; b.height = 1; }, QStringLiteral(": 最大图像宽度是65535")},
        {"8 bit", [](Bitmap &b) { b.bits = 8; }, QStringLiteral(" 不是24bit的真彩位图")},
        {"planes", [](Bitmap &b) { b.planes = 2; }, QStringLiteral(":仅仅提供平面位图")},
        {"compressed", [](Bitmap &b) { b.compression = 1; }, QStringLiteral(": 是压缩位图，不能被处理")},
        {"core header", [](Bitmap &b) { b.headerSize = 108; }, QStringLiteral(" 的位图信息头不是40字节，不能被处理")},
        {"top-down", [](Bitmap &b) { b.height = -10; }, QStringLiteral(" 是自上而下存放的位图，不能被处理")},
        {"short pixels", [](Bitmap &b) { b.cutPixels = 1; }, QStringLiteral(" 不包含完整的数据!")},
        {"offset past end", [](Bitmap &b) { b.pixelOffset = 5000; }, QStringLiteral(" 不包含完整的数据!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing per case makes boxes()[0] the message from this case alone.
        recorder.clear();
        Bitmap b;
        c.spoil(b);
        const QString path = file(b.bytes());
        EXPECT_EQ(sheet.of_insert_bitmap(0, 0, path), -1);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].title, "错误");
        EXPECT_EQ(boxes()[0].text, path + c.message);
    }
    recorder.clear();
    // A file of exactly 54 bytes is reported as incomplete rather than as not a bitmap, even
    // though it does not start with BM. An empty file is refused silently, so the count stays at
    // one.
    EXPECT_EQ(sheet.of_insert_bitmap(0, 0, file(QByteArray(54, 'B'))), -1);
    EXPECT_EQ(boxes().back().text, dir.filePath("pic.bmp") + QStringLiteral(" 不包含完整的数据!"));
    EXPECT_EQ(sheet.of_insert_bitmap(0, 0, file(QByteArray())), -1);   // empty: no message
    EXPECT_EQ(boxes().size(), 1);
    const QString missing = dir.filePath("missing.bmp");
    EXPECT_EQ(sheet.of_insert_bitmap(0, 0, missing), -1);
    EXPECT_EQ(boxes().back().text, QStringLiteral("不能打开文件") + missing);
    EXPECT_EQ(sheet.il_datasize, 0u);
}

// The 16-byte gap makes the pixels start at 70. 332 counts the 320 pixel bytes actually read from
// offset 70 plus 12; the 999999 in the file's size field plays no part.
TEST_F(PictureTest, PixelsFromTheNamedOffsetAndSizeFromTheBytesRead)
{
    Bitmap b;
    b.gap = 16;            // pixels stand 16 bytes behind the headers
    b.pixelOffset = 70;
    QByteArray bytes = b.bytes();
    Bitmap::put32(bytes, 2, 999999);   // a size field that lies
    EXPECT_EQ(sheet.of_insert_bitmap(0, 0, file(bytes)), 1);
    const QByteArray image = records(IMDATA).first();
    EXPECT_EQ(hex(image.mid(2, 2)), "54 01");          // 332 + 8
    EXPECT_EQ(hex(image.mid(8, 4)), "4C 01 00 00");    // 332
    EXPECT_EQ(image.mid(24), bytes.mid(70));
}

// A zero-width column gives -1 with no message. A row of 65536 gives -2. Offsets that push the
// picture past column 255 or row 65535 give -1. None of them writes data.
TEST_F(PictureTest, ZeroSizedCellsAndBigPicturesUseContinue)
{
    sheet.of_set_column_width(1, 0.0);
    EXPECT_EQ(sheet.of_insert_bitmap(0, 1, file(Bitmap().bytes())), -1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(sheet.of_insert_bitmap(65536, 0, file(Bitmap().bytes())), -2);
    EXPECT_EQ(sheet.of_insert_bitmap(0, 255, file(Bitmap().bytes()), 60, 0), -1);   // ends past column 255
    EXPECT_EQ(sheet.of_insert_bitmap(65535, 0, file(Bitmap().bytes()), 0, 10), -1);  // ends past row 65535
    EXPECT_EQ(sheet.il_datasize, 0u);
    n_xls_worksheet_v97 edge;
    EXPECT_EQ(edge.of_insert_bitmap(0, 255, file(Bitmap().bytes())), 1);            // fits the last column
    // The accepted picture adds 64 bytes of OBJ record and 344 of IMDATA to il_datasize.
    EXPECT_EQ(edge.il_datasize, 64u + 344u);

    Bitmap big;
    big.width = 100;
    big.height = 40;   // 12,000 pixel bytes
    // 300 × 40 = 12,000 pixel bytes do not fit one record. Only 8224 bytes stay in IMDATA, the
    // rest must go into the single 0x003C record, and il_datasize has to count every byte written.
    EXPECT_EQ(sheet.of_insert_bitmap(0, 2, file(big.bytes(), QStringLiteral("big.bmp"))), 1);
    const QList<QByteArray> images = records(IMDATA);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].size(), 8224);
    EXPECT_EQ(records(0x003C).size(), 1);
    EXPECT_EQ(quint32(written.size()), sheet.il_datasize);
}
