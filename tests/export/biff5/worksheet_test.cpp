// The BIFF5 sheet's own records and its limits: 16,384 rows, 256 columns, texts in the
// workbook's code page counted in bytes.
#include "biff5_fixture.h"

#include <QFile>
#include <QTemporaryDir>

using biff5test::hex;
using biff5test::id_of;
using biff5test::SheetTest;

namespace {
using Biff5Sheet = SheetTest;
} // namespace

// The fixture's sheet holds no cells, so only the frame, page setup and window records appear; the
// expected list fixes both which records are written and their order.
TEST_F(Biff5Sheet, EmptySheetRecordsInOrder)
{
    QList<quint16> ids;
    for (const QByteArray &r : closeSheet())
        ids << id_of(r);
    // BOF, EXTERNCOUNT, EXTERNSHEET, PRINTHEADERS, PRINTGRIDLINES, GRIDSET, WSBOOL, SETUP,
    // DIMENSIONS, the margins, VCENTER, HCENTER, FOOTER, HEADER, WINDOW2, SELECTION, EOF.
    EXPECT_EQ(ids, QList<quint16>({0x0809, 0x0016, 0x0017, 0x002A, 0x002B, 0x0082, 0x0081, 0x00A1,
                                   0x0000, 0x0029, 0x0028, 0x0027, 0x0026, 0x0084, 0x0083, 0x0015,
                                   0x0014, 0x023E, 0x001D, 0x000A}));
}

// Each helper call must find exactly one record of that id; the bytes fix the empty sheet's
// defaults, such as the one short EXTERNSHEET entry and zero-length HEADER and FOOTER texts.
TEST_F(Biff5Sheet, FrameRecords)
{
    EXPECT_EQ(one(0x0809), "09 08 08 00 00 05 10 00 6C 09 C9 07");
    EXPECT_EQ(one(0x0000), "00 00 0A 00 00 00 00 00 00 00 00 01 00 00");
    EXPECT_EQ(one(0x0016), "16 00 02 00 01 00");
    EXPECT_EQ(one(0x0017), "17 00 02 00 01 02");
    EXPECT_EQ(one(0x023E), "3E 02 0A 00 B6 04 00 00 00 00 00 00 00 00");
    EXPECT_EQ(one(0x0014), "14 00 01 00 00");
    EXPECT_EQ(one(0x0015), "15 00 01 00 00");
}

// The last row of a BIFF5 sheet, 16383, still fits DIMENSIONS' "row after the last".
TEST_F(Biff5Sheet, DimensionsOfTheLastCellNeverWrap)
{
    // Writing the corner cell first and a cell nearer the origin second shows that DIMENSIONS
    // keeps the minimum of each axis and the maximum plus one: rows 2 to 16383+1 = 0x4000 and
    // columns 7 to 255+1 = 256, both still within 16 bits.
    ASSERT_EQ(sheet->of_write(16383, 255, 1.0), 1);
    ASSERT_EQ(sheet->of_write(2, 7, 1.0), 1);
    EXPECT_EQ(one(0x0000), "00 00 0A 00 02 00 00 40 07 00 00 01 00 00");
}

TEST_F(Biff5Sheet, CellRecords)
{
    // Each case writes one cell into its own fresh workbook, so one case's code page never carries
    // into the next.
    struct Case {
        const char *name;
        std::function<int(n_xls_worksheet_v5 &)> write;
        quint16 id;
        const char *bytes;
    } const cases[] = {
        {"number", [](n_xls_worksheet_v5 &s) { return s.of_write(1, 2, 1.5); }, 0x0203,
         "03 02 0E 00 01 00 02 00 0F 00 00 00 00 00 00 00 F8 3F"},
        {"blank", [](n_xls_worksheet_v5 &s) { return s.of_write(1, 2); }, 0x0201,
         "01 02 06 00 01 00 02 00 0F 00"},
        {"Chinese text in bytes", [](n_xls_worksheet_v5 &s) { return s.of_write(1, 2, QStringLiteral("张三")); },
         0x0204, "04 02 0C 00 01 00 02 00 0F 00 04 00 D5 C5 C8 FD"},
        {"line breaks become line feeds", [](n_xls_worksheet_v5 &s) { return s.of_write(0, 0, QStringLiteral("a\r\nb")); },
         0x0204, "04 02 0B 00 00 00 00 00 0F 00 03 00 61 0A 62"},
        {"date", [](n_xls_worksheet_v5 &s) { return s.of_write(0, 0, QDate(1900, 1, 1)); }, 0x0203,
         "03 02 0E 00 00 00 00 00 0F 00 00 00 00 00 00 00 00 40"},
    };
    // The sheet is closed before its data are written to the memory stream; if a record id occurs
    // more than once, only its last record is compared.
    for (const Case &c : cases) {
        n_xls_workbook_v5 wb;
        auto *s = static_cast<n_xls_worksheet_v5 *>(wb.of_add_worksheet());
        ASSERT_EQ(c.write(*s), 1) << c.name;
        s->of_close();
        xlstest::MemoryStream stream;
        s->of_write_data(stream);
        QString found;
        for (const QByteArray &r : biff5test::split(stream.all()))
            if (id_of(r) == c.id)
                found = QString::fromStdString(hex(r));
        EXPECT_EQ(found.toStdString(), c.bytes) << c.name;
    }
}

// A text longer than a LABEL holds is cut to 255 bytes between two characters: a Chinese
// character never loses its second byte.
TEST_F(Biff5Sheet, LongTextsAreCutAtWholeCharacters)
{
    // In 936, 200 copies of this character take 400 bytes. Cutting at 255 would split the 128th
    // character, so 254 bytes are kept; the ASCII text below keeps the full 255.
    sheet->of_write(0, 0, QString(200, QChar(u'张')));
    sheet->of_write(1, 0, QString(300, QChar(u'a')));
    const QList<QByteArray> labels = records(0x0204);
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(xlstest::u16(labels[0], 10), 254);
    // A LABEL is the 4-byte header plus row, column, XF and count, two bytes each, giving 12,
    // followed by the text bytes.
    EXPECT_EQ(labels[0].size(), 12 + 254);
    EXPECT_EQ(xlstest::u16(labels[1], 10), 255);
}

TEST_F(Biff5Sheet, MergedCells)
{
    // Rows 2-3 and columns 1-2 form a 2x2 block. The text fills the top-left cell, and the other
    // three cells are written as BLANK records, which the count of 0x0201 checks.
    ASSERT_EQ(sheet->of_merge_write(2, 1, 3, 2, QStringLiteral("合计"), nullptr), 1);
    EXPECT_EQ(one(0x00E5), "E5 00 0A 00 01 00 02 00 03 00 01 00 02 00");
    EXPECT_EQ(records(0x0201).size(), 3);
}

// Rows and columns beyond a BIFF5 sheet are refused, never cut onto another row.
TEST_F(Biff5Sheet, RowsAndColumnsBeyondTheSheetAreRefused)
{
    // A refused position returns -2 and writes nothing. The checks at the end confirm that no
    // NUMBER or LABEL record exists and that DIMENSIONS still has its empty-sheet bytes.
    EXPECT_EQ(sheet->of_write(16384, 0, 1.0), -2);
    EXPECT_EQ(sheet->of_write(16384, 0, QStringLiteral("x")), -2);
    EXPECT_EQ(sheet->of_write(0, 256, 1.0), -2);
    EXPECT_EQ(sheet->of_write(-1, 0), -2);
    EXPECT_EQ(sheet->of_merge_write(16383, 0, 16384, 1, 1.0, nullptr), -2);
    // Both the integer and the double overloads of the row height setter are range-checked.
    EXPECT_EQ(sheet->of_set_row_height(16384, 20), -2);
    EXPECT_EQ(sheet->of_set_row_height(16384, 20.0), -2);
    EXPECT_EQ(sheet->of_set_column_width(256, 10), -2);
    // The last valid row is accepted, and its single ROW record (0x0208) is the only one counted
    // below.
    EXPECT_EQ(sheet->of_set_row_height(16383, 20), 1);
    EXPECT_EQ(records(0x0203).size(), 0u);
    EXPECT_EQ(records(0x0204).size(), 0u);
    EXPECT_EQ(records(0x0208).size(), 1u);
    EXPECT_EQ(one(0x0000), "00 00 0A 00 00 00 00 00 00 00 00 01 00 00");
}

// Widths and heights beyond the 16-bit field are written as its largest value.
TEST_F(Biff5Sheet, WidthAndHeightConversionsClamp)
{
    EXPECT_EQ(sheet->of_get_excel_width(8.43), 2342);
    EXPECT_EQ(sheet->of_get_excel_width(300.0), 65535);
    // 15 points give 300, twenty units per point. The large inputs show that results past 65535
    // are clamped rather than wrapped.
    EXPECT_EQ(sheet->of_get_excel_height(15.0), 300);
    EXPECT_EQ(sheet->of_get_excel_height(4000.0), 65535);
}

TEST_F(Biff5Sheet, HeaderAndFooterInTheCodePage)
{
    // Converting a Chinese text through the book first settles code page 936, so the header below
    // is encoded in 936 and not replaced by "?".
    book.of_text_bytes(QStringLiteral("页"), 255);   // the workbook is in 936 now
    sheet->of_set_header(QStringLiteral("页眉"), 0.5);
    sheet->of_set_footer(QStringLiteral("&P"), 0.5);
    // The limit counts characters, so 255 ASCII letters are already too many; the refusal returns
    // -1 and raises the box whose text is compared next.
    EXPECT_EQ(sheet->of_set_header(QString(255, QChar(u'a')), 0.5), -1);
    EXPECT_EQ(boxes.boxes().last().text, "头注字符必须少于255个字符");
    EXPECT_EQ(sheet->of_set_footer(QString(255, QChar(u'a')), 0.5), -1);
    EXPECT_EQ(boxes.boxes().last().text, "脚注字符少于255个字符!");
    EXPECT_EQ(sheet->of_set_zoom(401), -1);
    EXPECT_EQ(boxes.boxes().last().text, "缩放比例范围是从 : 10-400");
    EXPECT_EQ(sheet->of_set_print_scale(9), -1);
    EXPECT_EQ(boxes.boxes().last().text, "打印缩放比例是从 : 10-400");
    // The two Chinese characters take 4 bytes in 936, so the count byte is 4 and the record length
    // 5; "&P" takes 2 bytes, giving length 3.
    EXPECT_EQ(one(0x0014), "14 00 05 00 04 D2 B3 C3 BC");
    EXPECT_EQ(one(0x0015), "15 00 03 00 02 26 50");
}

// A header of 200 Chinese characters is accepted (fewer than 255 characters) and written as
// the 255 bytes that hold whole characters: 127 of them.
TEST_F(Biff5Sheet, LongHeaderIsCutAtWholeCharacters)
{
    book.of_text_bytes(QStringLiteral("页"), 255);
    // 200 characters pass the character limit. The 400 bytes they need are cut to 254, the largest
    // even count within 255, because each character here takes two bytes.
    ASSERT_EQ(sheet->of_set_header(QString(200, QChar(u'页')), 0.5), 1);
    const QList<QByteArray> header = records(0x0014);
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(quint8(header[0][4]), 254);
    EXPECT_EQ(header[0].size(), 5 + 254);
}

// A sheet of a workbook of two lists both, itself in the short form.
TEST_F(Biff5Sheet, ExternSheetsOfAllSheets)
{
    // Adding a second sheet to the book changes what the fixture's sheet writes: EXTERNCOUNT
    // becomes 2, and a named EXTERNSHEET entry with a 5-byte name follows the sheet's own 2-byte
    // entry.
    book.of_add_worksheet(QStringLiteral("Other"));
    EXPECT_EQ(one(0x0016), "16 00 02 00 02 00");
    const QList<QByteArray> ext = records(0x0017);
    ASSERT_EQ(ext.size(), 2);
    EXPECT_EQ(hex(ext[0]), "17 00 02 00 01 02");
    EXPECT_EQ(hex(ext[1]), "17 00 07 00 05 03 4F 74 68 65 72");
}

TEST_F(Biff5Sheet, WindowOfASelectedSheetWithoutGridlines)
{
    // The expected WINDOW2 bytes differ from the default ones in FrameRecords only in the options
    // word, which both calls change.
    sheet->of_hide_gridlines(2);
    sheet->of_select();
    EXPECT_EQ(one(0x023E), "3E 02 0A 00 B4 06 00 00 00 00 00 00 00 00");
}

// Pictures: sizes come from the bytes read; bitmaps that cannot be placed are refused with
// a box, anchors beyond the sheet are refused.
TEST_F(Biff5Sheet, BitmapsThatCannotBePlacedAreRefused)
{
    QTemporaryDir dir;
    // This builds a 54-byte BMP file header and info header: the pixel data start at offset 54,
    // the info header is 40 bytes, followed by width, height, one plane and 24 bits per pixel. 64
    // filler bytes act as the pixels.
    const auto bmp = [&](const char *name, qint32 width, qint32 height) {
        QByteArray b(54, '\0');
        b[0] = 'B';
        b[1] = 'M';
        const auto put32 = [&](int at, quint32 v) { for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i)); };
        put32(10, 54);
        put32(14, 40);
        put32(18, quint32(width));
        put32(22, quint32(height));
        b[26] = 1;
        b[28] = 24;
        b.append(QByteArray(64, '\x7F'));
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(b);
        return path;
    };
    struct Case {
        const char *name;
        qint32 width, height;
        const char *box;
    } const refused[] = {{"zero.bmp", 0, 1, " 不能显示一个非法位图!"},
                         {"negative.bmp", -2, 1, " 不能显示一个非法位图!"},
                         {"topdown.bmp", 2, -2, " 不能显示一个非法位图!"},
                         {"wide.bmp", 70000, 1, ":最大图像宽度是65535"},
                         {"high.bmp", 1, 70000, ":最大图像高度是65535"}};
    for (const Case &c : refused) {
        boxes.clear();
        const QString path = bmp(c.name, c.width, c.height);
        // A refused bitmap returns -1, and the box text is the file path followed by the reason.
        EXPECT_EQ(sheet->of_insert_bitmap(0, 0, path), -1) << c.name;
        ASSERT_FALSE(boxes.boxes().isEmpty()) << c.name;
        EXPECT_EQ(boxes.boxes().last().title, "错误") << c.name;
        EXPECT_EQ(boxes.boxes().last().text, path + QString::fromUtf8(c.box)) << c.name;
    }
    // An anchor row beyond the sheet returns -2, unlike the -1 given for a picture that cannot be
    // placed.
    EXPECT_EQ(sheet->of_insert_bitmap(16384, 0, bmp("ok.bmp", 2, 2)), -2);
    // A picture whose lower edge would pass the sheet's last row (16383) is refused.
    const QString tall = bmp("tall.bmp", 2, 40);
    {
        // A 24-bit row 2 pixels wide takes 6 bytes, padded to 8, so 40 rows need 8*40 bytes of
        // pixels.
        QFile f(tall);
        f.open(QIODevice::Append);
        f.write(QByteArray(8 * 40, '\x10'));
    }
    // The same picture is refused when anchored at the last row but accepted three rows higher, so
    // the check uses the picture's lower edge.
    EXPECT_EQ(sheet->of_insert_bitmap(16383, 0, tall), -1);
    EXPECT_EQ(sheet->of_insert_bitmap(16380, 0, tall), 1);
    EXPECT_EQ(sheet->of_insert_bitmap(0, 0, bmp("ok.bmp", 2, 2)), 1);
    // A picture longer than a BIFF5 record goes on in CONTINUE records of at most 2,080 bytes.
    const QString big = bmp("big.bmp", 40, 20);
    {
        // 40 pixels times 3 bytes gives rows of 120 bytes, already a multiple of 4, so 20 rows
        // need 2400 bytes. The pixel data then exceed one record and spill into CONTINUE records.
        QFile f(big);
        f.open(QIODevice::Append);
        f.write(QByteArray(40 * 3 * 20, '\x10'));
    }
    EXPECT_EQ(sheet->of_insert_bitmap(3, 3, big), 1);
    const QList<QByteArray> pictures = records(0x007F);
    // The two smaller pictures inserted earlier add their own 0x007F records, so the large
    // picture's record is the third one.
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(xlstest::u16(pictures[2], 2), 2076);
    for (const QByteArray &r : records(0x003C))
        EXPECT_LE(r.size(), 4 + 2080);
    EXPECT_FALSE(records(0x003C).isEmpty());
}

// The records a BIFF5 sheet shares with the BIFF8 sheet, as a BIFF5 sheet writes them.
TEST(Biff5SheetRecords, SettingsReachTheirRecords)
{
    // These cases apply one setting each to a fresh workbook and compare every record of the given
    // id; the records are joined with "|", so an unexpected second record makes the comparison
    // fail.
    struct Case {
        const char *name;
        std::function<void(n_xls_worksheet_v5 &)> set;
        quint16 id;
        const char *bytes;
    } const cases[] = {
        {"row height", [](n_xls_worksheet_v5 &s) { s.of_set_row_height(3, 20.0); }, 0x0208,
         "08 02 10 00 03 00 00 00 00 00 90 01 00 00 00 00 40 01 0F 00"},
        {"column width", [](n_xls_worksheet_v5 &s) { s.of_set_column(1, 2, 12.0, nullptr, false); }, 0x007D,
         "7D 00 0B 00 01 00 02 00 B8 0C 0F 00 00 00 00"},
        {"default column width", [](n_xls_worksheet_v5 &s) { s.of_set_column_width(1, 12); }, 0x0055,
         "55 00 02 00 08 00"},
        {"selection", [](n_xls_worksheet_v5 &s) { s.of_set_selection(2, 1, 4, 3); }, 0x001D,
         "1D 00 0F 00 03 02 00 01 00 00 00 01 00 02 00 04 00 01 03"},
        {"frozen panes", [](n_xls_worksheet_v5 &s) { s.of_freeze_panes(1, 0, 1, 0); }, 0x0041,
         "41 00 0A 00 00 00 01 00 01 00 00 00 02 00"},
        {"landscape A4", [](n_xls_worksheet_v5 &s) { s.of_set_landscape(); s.of_set_paper(9); }, 0x00A1,
         "A1 00 22 00 09 00 64 00 01 00 00 00 00 00 00 00 58 02 58 02 00 00 00 00 00 00 E0 3F "
         "00 00 00 00 00 00 E0 3F 01 00"},
        {"horizontal breaks, rows alone", [](n_xls_worksheet_v5 &s) {
             // The duplicate row 20 and row 0 are dropped, and the remaining breaks are written in
             // ascending order: a count of 2, then rows 5 and 20.
             s.of_add_h_pagebreak(20); s.of_add_h_pagebreak(5); s.of_add_h_pagebreak(20); s.of_add_h_pagebreak(0); },
         0x001B, "1B 00 06 00 02 00 05 00 14 00"},
        {"vertical breaks, columns alone", [](n_xls_worksheet_v5 &s) { s.of_add_v_pagebreak(3); }, 0x001A,
         "1A 00 04 00 01 00 03 00"},
        {"protection", [](n_xls_worksheet_v5 &s) { s.of_protect(QStringLiteral("abc")); }, 0x0013,
         "13 00 02 00 1A CC"},
        {"centred across", [](n_xls_worksheet_v5 &s) { s.of_center_horizontally(); }, 0x0083,
         "83 00 02 00 01 00"},
        {"left margin", [](n_xls_worksheet_v5 &s) { s.of_set_margin_left(0.5); }, 0x0026,
         "26 00 08 00 00 00 00 00 00 00 E0 3F"},
    };
    // As in CellRecords, the sheet is closed before its data are written out; a case that produces
    // no record of its id leaves the joined text empty.
    for (const Case &c : cases) {
        n_xls_workbook_v5 wb;
        auto *s = static_cast<n_xls_worksheet_v5 *>(wb.of_add_worksheet());
        c.set(*s);
        s->of_close();
        xlstest::MemoryStream stream;
        s->of_write_data(stream);
        QStringList found;
        for (const QByteArray &r : biff5test::split(stream.all()))
            if (id_of(r) == c.id)
                found << QString::fromStdString(hex(r));
        EXPECT_EQ(found.join(u'|').toStdString(), c.bytes) << c.name;
    }
}
