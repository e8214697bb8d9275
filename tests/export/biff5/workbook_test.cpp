// The BIFF5 workbook: sheet names, the globals records and the stream "Book".
#include "biff5_fixture.h"

#include <QTemporaryDir>

using biff5test::appended_by;
using biff5test::Book;
using biff5test::hex;
using biff5test::id_of;
using biff5test::split;

namespace {

class Biff5Book : public ::testing::Test {
protected:
    xlstest::BoxRecorder boxes;
    QTemporaryDir dir;
    Book wb;

    void open() { ASSERT_EQ(wb.of_create(dir.filePath("b.xls")), 1); }
    QString lastBox() const { return boxes.boxes().isEmpty() ? QString() : boxes.boxes().last().text; }
};

} // namespace

TEST_F(Biff5Book, SheetNamesFollowTheNameRules)
{
    open();
    EXPECT_EQ(wb.of_add_worksheet()->of_get_name(), "Sheet1");
    EXPECT_EQ(wb.of_add_worksheet(QStringLiteral("   "))->of_get_name(), "Sheet2");
    EXPECT_NE(wb.of_add_worksheet(QString(31, QChar(u'积'))), nullptr);   // characters, not bytes
    EXPECT_NE(wb.of_add_worksheet(QStringLiteral("sheet1")), nullptr);

    struct Refused {
        QString name;
        const char *box;
    } const refused[] = {
        {QString(32, QChar(u'a')), "Worksheet名称必须少于31个字符!"},
        {QStringLiteral("a/b"), "非法的Worksheet名称"},
        {QStringLiteral("a:b"), "非法的Worksheet名称"},
        {QStringLiteral("[a]"), "非法的Worksheet名称"},
        {QStringLiteral("Sheet2"), "重复的WorkSheet名称"},
    };
    for (const Refused &r : refused) {
        boxes.clear();
        EXPECT_EQ(wb.of_add_worksheet(r.name), nullptr) << r.box;
        EXPECT_EQ(lastBox(), QString::fromUtf8(r.box));
        EXPECT_EQ(boxes.boxes().last().title, "错误");
    }
    EXPECT_EQ(wb.il_worksheetindex, 4);

    // The default name goes through the duplicate check too.
    Book other;
    other.of_add_worksheet(QStringLiteral("Sheet2"));
    EXPECT_EQ(other.of_add_worksheet(), nullptr);
    EXPECT_EQ(lastBox(), "重复的WorkSheet名称");
}

TEST_F(Biff5Book, CreateRefusesAnEmptyNameAndASecondFile)
{
    Book unnamed;
    EXPECT_EQ(unnamed.of_create(QString()), -1);
    EXPECT_EQ(lastBox(), "没有指定文件名称!");
    EXPECT_EQ(unnamed.of_close(), 1);
    open();
    EXPECT_EQ(wb.of_create(dir.filePath("c.xls")), -1);
    EXPECT_EQ(lastBox(), "当前WorkBook没有关闭");
    // The default and hyperlink formats are XF 15 and 16.
    EXPECT_EQ(wb.invo_tmp_format->ii_xf_index, 15);
    EXPECT_EQ(wb.invo_url_format->ii_xf_index, 16);
}

TEST_F(Biff5Book, FrameRecords)
{
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_bof(5); })), "09 08 08 00 00 05 05 00 6C 09 C9 07");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_codepage(); })), "42 00 02 00 E4 04");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_1904(); })), "22 00 02 00 00 00");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_eof(); })), "0A 00 00 00");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_externcount(3); })), "16 00 02 00 03 00");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_externsheet(QStringLiteral("Sheet1")); })),
              "17 00 08 00 06 03 53 68 65 65 74 31");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_boundsheet(QStringLiteral("Sheet1"), 0x01020304); })),
              "85 00 0D 00 04 03 02 01 00 00 06 53 68 65 65 74 31");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_num_format(QByteArray("yyyy-mm-dd"), 164); })),
              "1E 04 0D 00 A4 00 0A 79 79 79 79 2D 6D 6D 2D 64 64");
}

TEST_F(Biff5Book, NameRecords)
{
    // Print area of the third sheet (index 2).
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_name_short(2, 6, 1, 9, 0, 3); })),
              "18 00 24 00 20 00 00 01 15 00 03 00 03 00 00 00 00 00 06 3B FD FF 00 00 00 00 87 10 05 80 "
              "02 00 02 00 01 00 09 00 00 03");
    // Title columns 0-0 and title rows 0-1 of the first sheet.
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_name_long(0, 7, 0, 1, 0, 0); })),
              "18 00 3D 00 20 00 00 01 2E 00 01 00 01 00 00 00 00 00 07 29 2B 00 "
              "3B FF FF 00 00 00 00 87 10 08 80 00 00 00 00 00 00 FF 3F 00 00 "
              "3B FF FF 00 00 00 00 87 10 08 80 00 00 00 00 00 00 01 00 00 FF 10");
}

// Title columns alone repeat over every row of a BIFF5 sheet, 0 to 16383; the print area of
// the second sheet comes before the titles of the first.
TEST_F(Biff5Book, NamesOfPrintAreasThenTitles)
{
    wb.of_add_worksheet()->of_repeat_columns(0, 0);
    wb.of_add_worksheet()->of_print_area(1, 0, 9, 3);
    const QList<QByteArray> names = split(appended_by(wb, [&] { wb.of_store_names(); }));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(hex(names[0]),
              "18 00 24 00 20 00 00 01 15 00 02 00 02 00 00 00 00 00 06 3B FE FF 00 00 00 00 87 10 05 80 "
              "01 00 01 00 01 00 09 00 00 03");
    EXPECT_EQ(hex(names[1]),
              "18 00 24 00 20 00 00 01 15 00 01 00 01 00 00 00 00 00 07 3B FF FF 00 00 00 00 87 10 05 80 "
              "00 00 00 00 00 00 FF 3F 00 00");
}

// A text that 1252 lacks settles the system's code page, and CODEPAGE says which.
TEST_F(Biff5Book, ChineseTextsChooseCodePage936AndCountBytes)
{
    open();
    n_xls_worksheet *sheet = wb.of_add_worksheet(QStringLiteral("积分"));
    sheet->of_write(0, 0, QStringLiteral("张三"));
    EXPECT_EQ(wb.iui_codepage, 936);
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_codepage(); })), "42 00 02 00 A8 03");
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_externsheet(QStringLiteral("积分")); })),
              "17 00 06 00 04 03 BB FD B7 D6");

    // A pinyin letter alone is written in 1252; once a Chinese text has settled 936 it is
    // written in 936, which holds it as well.
    Book pinyin;
    EXPECT_EQ(hex(pinyin.of_text_bytes(QStringLiteral("é"), 255)), "E9");
    EXPECT_EQ(hex(pinyin.of_text_bytes(QStringLiteral("张"), 255)), "D5 C5");
    EXPECT_EQ(hex(pinyin.of_text_bytes(QStringLiteral("é"), 255)), "A8 A6");
    EXPECT_EQ(pinyin.iui_codepage, 936);
    // A Latin text that 1252 holds leaves the workbook in 1252; a Chinese text after it
    // settles 936, in which the euro sign, whose byte in 936 some readers refuse, is written
    // as "?".
    Book latin;
    EXPECT_EQ(hex(latin.of_text_bytes(QStringLiteral("ÿa"), 255)), "FF 61");
    EXPECT_EQ(latin.iui_codepage, 1252);
    EXPECT_EQ(hex(latin.of_text_bytes(QStringLiteral("张"), 255)), "D5 C5");
    EXPECT_EQ(hex(latin.of_text_bytes(QStringLiteral("5€"), 255)), "35 3F");
    EXPECT_EQ(latin.iui_codepage, 936);
    // ASCII texts leave the workbook in 1252.
    Book ascii;
    ascii.of_text_bytes(QStringLiteral("Sheet1"), 255);
    EXPECT_EQ(ascii.iui_codepage, 1252);
}

// The code page comes from every text of the workbook: 1252 when all of them fit it, so that
// accented Latin letters arrive intact; 936 when any text needs it, wherever that text stands
// (a later cell, another sheet, a header), and then the Latin cells written before are in 936
// too, with "?" for what 936 lacks.
TEST_F(Biff5Book, TheCodePageFitsEveryTextOfTheWorkbook)
{
    const struct Case {
        const char *what;
        std::vector<const char *> first, second;   // the cells of two sheets
        const char *header;                        // of the second sheet
        const char *codepage;
        std::vector<const char *> labels;          // the texts' bytes, in the order written
    } cases[] = {
        {"Latin alone", {"Öl Straße", "5€"}, {"Ÿ"}, "", "E4 04", {"D6 6C 20 53 74 72 61 DF 65", "35 80", "9F"}},
        {"Chinese after Latin", {"Öl Straße", "张三"}, {}, "", "A8 03", {"3F 6C 20 53 74 72 61 3F 65", "D5 C5 C8 FD"}},
        {"Chinese on a later sheet", {"Öl", "é"}, {"张"}, "", "A8 03", {"3F 6C", "A8 A6", "D5 C5"}},
        {"Chinese in a header", {"Öl"}, {"ß"}, "页", "A8 03", {"3F 6C", "3F"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        ASSERT_EQ(book.of_create(dir.filePath("codepage.xls")), 1);
        n_xls_worksheet *one = book.of_add_worksheet();
        n_xls_worksheet *two = book.of_add_worksheet();
        for (size_t i = 0; i < c.first.size(); ++i) one->of_write(quint16(i), 0, QString::fromUtf8(c.first[i]));
        for (size_t i = 0; i < c.second.size(); ++i) two->of_write(quint16(i), 0, QString::fromUtf8(c.second[i]));
        if (*c.header) two->of_set_header(QString::fromUtf8(c.header), 0.5);
        ASSERT_EQ(book.of_close(), 1);
        std::vector<std::string> labels;
        std::string codepage;
        for (const QByteArray &r : split(book.stream)) {
            if (id_of(r) == 0x0042) codepage = hex(r.mid(4));
            // LABEL: the text's bytes follow row, column, XF and the count.
            if (id_of(r) == 0x0204) labels.push_back(hex(r.mid(12)));
        }
        EXPECT_EQ(codepage, c.codepage);
        EXPECT_EQ(labels, std::vector<std::string>(c.labels.begin(), c.labels.end()));
    }
}

// A number format text beyond 255 bytes is refused: no FORMAT record, and the cells of its
// format show the general format instead of pointing at a missing one.
TEST_F(Biff5Book, NumberFormatBeyond255BytesIsRefused)
{
    open();
    n_xls_worksheet *sheet = wb.of_add_worksheet();
    n_xls_format *longer = wb.of_addformat();
    longer->of_set_num_format(QString(200, QChar(u'元')));   // 400 bytes in 936
    n_xls_format *fine = wb.of_addformat();
    fine->of_set_num_format(QStringLiteral("0.00"));
    sheet->of_write(0, 0, 1.0, longer);
    sheet->of_write(0, 1, 2.0, fine);
    ASSERT_EQ(wb.of_close(), 1);

    int formats = 0;
    for (const QByteArray &r : split(wb.stream))
        formats += id_of(r) == 0x041E;
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(static_cast<n_xls_format_v5 *>(longer)->ii_num_format, 0);
    EXPECT_EQ(static_cast<n_xls_format_v5 *>(fine)->ii_num_format, 165);
}

// WINDOW1 counts sheet tabs from 0; the workbook counts sheets from 1.
TEST_F(Biff5Book, ActiveAndFirstSheetAreWrittenFromZero)
{
    open();
    wb.of_add_worksheet();
    n_xls_worksheet *second = wb.of_add_worksheet();
    second->of_activate();
    second->of_set_first_sheet();
    ASSERT_EQ(wb.of_close(), 1);
    QList<QByteArray> window;
    for (const QByteArray &r : split(wb.stream))
        if (id_of(r) == 0x003D)
            window << r;
    ASSERT_EQ(window.size(), 1);
    EXPECT_EQ(hex(window[0]), "3D 00 12 00 00 00 00 00 BC 25 72 15 38 00 01 00 01 00 01 00 58 02");
}

// Every BOUNDSHEET points at its sheet's BOF, Chinese names counted in bytes.
TEST_F(Biff5Book, SheetDirectoryPointsAtEachSheet)
{
    open();
    wb.of_add_worksheet(QStringLiteral("积分"))->of_write(0, 0, QStringLiteral("张三"));
    wb.of_add_worksheet(QStringLiteral("Sheet2"))->of_write(3, 1, 1.5);
    ASSERT_EQ(wb.of_close(), 1);

    const QList<QByteArray> all = split(wb.stream);
    QList<quint32> offsets;
    for (const QByteArray &r : all)
        if (id_of(r) == 0x0085)
            offsets << xlstest::u32(r, 4);
    ASSERT_EQ(offsets.size(), 2);
    for (quint32 at : offsets)
        EXPECT_EQ(hex(wb.stream.mid(at, 12)), "09 08 08 00 00 05 10 00 6C 09 C9 07") << at;
    EXPECT_EQ(hex(wb.stream.right(4)), "0A 00 00 00");
}

TEST_F(Biff5Book, CustomColoursAreEightToSixtyThree)
{
    EXPECT_EQ(wb.of_set_custom_color(7, 1, 2, 3), -1);
    EXPECT_EQ(wb.of_set_custom_color(64, 1, 2, 3), -1);
    EXPECT_EQ(wb.of_set_custom_color(8, 1, 2, 3), 8);
    EXPECT_EQ(wb.of_set_custom_color(63, 1, 2, 3), 63);
}
