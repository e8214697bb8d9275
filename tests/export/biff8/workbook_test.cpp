// The BIFF8 workbook: opening, sheets, palette, strings and the workbook-globals records.
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/biff8/n_xls_worksheet_v97.h"
#include "export/biff8/biff8_bytes.h"
#include "export/biff8/biff8_workbook_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace biff8test;

namespace {

class Biff8Workbook : public ::testing::Test {
protected:
    // Joins a file name onto the temporary directory, so every file a test writes is removed
    // together with that directory when the fixture ends.
    QString path(const QString &name) const { return dir.filePath(name); }
    // A workbook with its file open.
    void open(n_xls_workbook_v97 &wb, const QString &name = QStringLiteral("out.xls"))
    {
        // An ASSERT inside this helper ends only the helper, not the calling test, so a failed
        // create shows up as later expectations failing too.
        ASSERT_EQ(wb.of_create(path(name)), 1);
    }
    // Each test gets its own directory, so file-existence checks never see output left by another
    // test.
    QTemporaryDir dir;
    // Captures every message box the workbook raises; looping tests call clear() per case so box
    // counts belong to one call only.
    BoxRecorder recorder;
};

// ------------------------------------------------------------------ the object

TEST_F(Biff8Workbook, CreateRegistersTheDefaultAndHyperlinkFormats)
{
    n_xls_workbook_v97 wb;
    // The version is fixed by the constructor, before any file exists.
    EXPECT_EQ(wb.ii_biff_version, 0x0600);
    open(wb);
    // A successful create registers two formats, the plain one as format 1 and the hyperlink one
    // as format 2, leaving the counter at 2.
    EXPECT_EQ(wb.il_formatindex, 2);
    EXPECT_EQ(wb.ii_xf_index, 16);
    EXPECT_EQ(wb.invo_formats.value(1), wb.invo_tmp_format);
    EXPECT_EQ(wb.invo_formats.value(2), wb.invo_url_format);
    // The plain format takes XF 15 and the hyperlink format XF 16, so ii_xf_index holds the last
    // XF handed out.
    EXPECT_EQ(wb.invo_tmp_format->ii_xf_index, 15);
    EXPECT_EQ(wb.invo_url_format->ii_xf_index, 16);
    EXPECT_EQ(wb.invo_url_format->ii_color, 12);
    EXPECT_EQ(wb.invo_url_format->ii_underline, 1);
    EXPECT_FALSE(wb.ib_fileclosed);
    // A successful create raises no box at all.
    EXPECT_TRUE(recorder.boxes().isEmpty());
}

TEST_F(Biff8Workbook, CreateWithoutANameIsRefusedButTheFormatsStand)
{
    n_xls_workbook_v97 wb;
    // An empty name returns -1 with exactly one stop-sign box.
    EXPECT_EQ(wb.of_create(QString()), -1);
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.boxes()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("没有指定文件名称"));
    EXPECT_EQ(recorder.boxes()[0].icon, rt::Icon::StopSign);
    // The two default formats are registered even though the file was refused, and the workbook
    // stays flagged closed.
    EXPECT_EQ(wb.il_formatindex, 2);
    EXPECT_TRUE(wb.ib_fileclosed);

    // A second call opens the file and registers nothing new.
    EXPECT_EQ(wb.of_create(path(QStringLiteral("a.xls"))), 1);
    // The retry succeeds but leaves the counters at 2 and 16, so the formats are registered once
    // per workbook, not once per create call.
    EXPECT_EQ(wb.il_formatindex, 2);
    EXPECT_EQ(wb.ii_xf_index, 16);
    EXPECT_EQ(wb.invo_tmp_format->ii_xf_index, 15);   // the formats of the first call stand
}

TEST_F(Biff8Workbook, SecondCreateIsRefusedAndTheFirstFileIsWritten)
{
    n_xls_workbook_v97 wb;
    open(wb, QStringLiteral("first.xls"));
    // A create while a file is already open returns -1; the open file stays the one that close
    // later writes.
    EXPECT_EQ(wb.of_create(path(QStringLiteral("second.xls"))), -1);
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("当前WorkBook不能关闭"));
    EXPECT_EQ(wb.of_close(), 1);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("first.xls"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("second.xls"))));
}

TEST_F(Biff8Workbook, StorageThatCannotBeOpenedIsReportedAndCloseWritesNothing)
{
    n_xls_workbook_v97 wb;
    // The subfolder is never made, so the storage cannot be opened at this path.
    const QString target = path(QStringLiteral("missing/out.xls"));
    EXPECT_EQ(wb.of_create(target), -1);
    ASSERT_EQ(recorder.boxes().size(), 1);
    // This failure is reported under its own title, unlike the empty-name and sheet-name errors.
    EXPECT_EQ(recorder.boxes()[0].title, QStringLiteral("错误97"));
    EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("文件不能共享\r\n不能打开文件"));
    EXPECT_EQ(recorder.boxes()[0].icon, rt::Icon::StopSign);
    EXPECT_TRUE(wb.ib_fileclosed);
    // Close still reports 1 after a failed create, and no file appears at the target.
    EXPECT_EQ(wb.of_close(), 1);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Biff8Workbook, CloseWithoutCreateTouchesNoFile)
{
    n_xls_workbook_v97 wb;
    // Close on a never-created workbook returns 1 and leaves the temporary directory empty.
    EXPECT_EQ(wb.of_close(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

struct NameCase {
    QString name;
    // Otherwise the exact text of the one box the rejected name must raise.
    const char *box;   // nullptr: accepted
};

TEST_F(Biff8Workbook, SheetNamesAreChecked)
{
    const NameCase cases[] = {
        {QString(31, QLatin1Char('a')), nullptr},
        {QString(32, QLatin1Char('a')), "Worksheet名称长度必须少于31个字符!"},
        {QString(20, QChar(0x8868)), nullptr},   // twenty Chinese characters
        {QStringLiteral("积分流水"), nullptr},
        {QStringLiteral("a:b"), "非法的WorkSheet名称!"},
        {QStringLiteral("a*b"), "非法的WorkSheet名称!"},
        {QStringLiteral("a?b"), "非法的WorkSheet名称!"},
        {QStringLiteral("a/b"), "非法的WorkSheet名称!"},
        {QStringLiteral("a\\b"), "非法的WorkSheet名称!"},
        {QStringLiteral("[a"), "非法的WorkSheet名称!"},
        {QStringLiteral("a]"), "非法的WorkSheet名称!"},
        // The length is tested first.
        {QString(32, QLatin1Char(':')), "Worksheet名称长度必须少于31个字符!"},
    };
    for (const NameCase &c : cases) {
        // A fresh workbook per case keeps the sheet counter at zero and stops earlier names from
        // triggering the duplicate check.
        n_xls_workbook_v97 wb;
        recorder.clear();
        n_xls_worksheet *sheet = wb.of_add_worksheet(c.name);
        if (c.box == nullptr) {
            EXPECT_NE(sheet, nullptr) << c.name.toStdString();
            EXPECT_TRUE(recorder.boxes().isEmpty()) << c.name.toStdString();
            // An accepted name adds exactly one sheet; a refused one adds none.
            EXPECT_EQ(wb.il_worksheetindex, 1);
        } else {
            EXPECT_EQ(sheet, nullptr) << c.name.toStdString();
            ASSERT_EQ(recorder.boxes().size(), 1) << c.name.toStdString();
            EXPECT_EQ(recorder.boxes()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(recorder.boxes()[0].text, QString::fromUtf8(c.box)) << c.name.toStdString();
            EXPECT_EQ(recorder.boxes()[0].icon, rt::Icon::StopSign);
            EXPECT_EQ(wb.il_worksheetindex, 0);
        }
    }
}

TEST_F(Biff8Workbook, DefaultAndDuplicateSheetNames)
{
    n_xls_workbook_v97 wb;
    // A name of spaces only is replaced by "Sheet" plus the new sheet's position, stored both as
    // text and as UTF-16 bytes.
    wb.of_add_worksheet(QStringLiteral("   "));
    EXPECT_EQ(hex(wb.of_get_worksheet(1)->ib_worksheetname), hex_utf16(QStringLiteral("Sheet1")));
    EXPECT_EQ(wb.of_get_worksheet(1)->is_worksheetname, QStringLiteral("Sheet1"));

    EXPECT_NE(wb.of_add_worksheet(QStringLiteral("sheet1")), nullptr);   // case makes it another name
    // The exact repeat is refused with the duplicate box and the sheet count stays at 2.
    EXPECT_EQ(wb.of_add_worksheet(QStringLiteral("sheet1")), nullptr);
    EXPECT_EQ(recorder.boxes().back().text, QStringLiteral("WorkSheet名称重复"));
    EXPECT_EQ(wb.il_worksheetindex, 2);

    n_xls_workbook_v97 taken;
    taken.of_add_worksheet(QStringLiteral("Sheet2"));
    // With no name the second sheet would be called Sheet2, which is taken, so the unnamed add is
    // refused like an explicit duplicate.
    EXPECT_EQ(taken.of_add_worksheet(), nullptr);
    EXPECT_EQ(recorder.boxes().back().text, QStringLiteral("WorkSheet名称重复"));
}

TEST_F(Biff8Workbook, AWorkbookHoldsAtMost1369Sheets)
{
    // More sheets would not fit their external references into one record.
    n_xls_workbook_v97 wb;
    // All 1369 adds succeed; only the 1370th is refused, with a single stop-sign box.
    for (int i = 0; i < 1369; ++i)
        ASSERT_NE(wb.of_add_worksheet(), nullptr) << i;
    EXPECT_EQ(wb.of_add_worksheet(), nullptr);
    EXPECT_EQ(wb.il_worksheetindex, 1369);
    ASSERT_EQ(recorder.boxes().size(), 1);
    EXPECT_EQ(recorder.boxes()[0].title, QStringLiteral("错误"));
    EXPECT_EQ(recorder.boxes()[0].icon, rt::Icon::StopSign);
    // Six bytes of header and count plus six per sheet gives 6 + 6 × 1369 = 8220 bytes; a 1370th
    // sheet would make 8226, past the 8224-byte record the framing test below keeps whole.
    EXPECT_EQ(appended_by(wb, [&] { wb.of_store_externsheet(); }).size(), 6 + 6 * 1369);   // one record, unsplit
}

TEST_F(Biff8Workbook, SheetsTakeTheirPositions)
{
    n_xls_workbook_v97 wb;
    open(wb);
    const QStringList names{QStringLiteral("一"), QStringLiteral("two"), QStringLiteral("三")};
    // Sheets added through of_addworksheet on an open workbook, one per name, in this order.
    for (const QString &n : names)
        wb.of_addworksheet(n);
    for (int k = 1; k <= 3; ++k) {
        n_xls_worksheet_v97 *sheet = wb.of_get_worksheet(k);
        // ii_index is the 1-based position in add order, so the k-th added sheet answers to k.
        EXPECT_EQ(sheet->ii_index, k);
        EXPECT_EQ(sheet->is_worksheetname, names[k - 1]);
        EXPECT_EQ(hex(sheet->ib_worksheetname), hex_utf16(names[k - 1]));
        // ib_sheetnames is keyed by that same position and holds the same UTF-16 bytes as the
        // sheet.
        EXPECT_EQ(wb.ib_sheetnames.value(k), sheet->ib_worksheetname);
        // Each sheet points back to its workbook and shares the workbook's one hyperlink format
        // object.
        EXPECT_EQ(sheet->invo_workbook, &wb);
        EXPECT_EQ(sheet->invo_url_format, wb.invo_url_format);
    }
}

struct ColourCase {
    int index, red, green, blue;
    int result;
    // nullptr when the call must succeed; otherwise the text of the expected box.
    const char *box;
};

TEST_F(Biff8Workbook, CustomColours)
{
    // Indexes 8 to 63 and components 0 to 255 are accepted inclusive; the last case breaks both
    // rules but gets the index message, so the index is checked first.
    const ColourCase cases[] = {
        {8, 0, 0, 0, 8, nullptr},
        {63, 255, 255, 255, 63, nullptr},
        {7, 0, 0, 0, -1, "颜色 index7 超出范围 : 8 <= index <= 63"},
        {64, 0, 0, 0, -1, "颜色 index64 超出范围 : 8 <= index <= 63"},
        {8, 256, 0, 0, -1, "颜色组成超出范围: 0 <= color <= 255"},
        {8, 0, -1, 0, -1, "颜色组成超出范围: 0 <= color <= 255"},
        {7, 300, 0, 0, -1, "颜色 index7 超出范围 : 8 <= index <= 63"},
    };
    for (const ColourCase &c : cases) {
        n_xls_workbook_v97 wb;
        // The file is opened first because a colour set before create does not survive it, as the
        // next test shows.
        open(wb);
        recorder.clear();
        // Snapshot taken so a rejected call can be shown to leave the whole palette untouched.
        const auto before = wb.ii_palette;
        EXPECT_EQ(wb.of_set_custom_color(c.index, c.red, c.green, c.blue), c.result) << c.index;
        if (c.box == nullptr) {
            EXPECT_TRUE(recorder.boxes().isEmpty());
            // The palette is three rows, red, green, blue, each indexed by colour index minus 8:
            // index 8 is column 0 and index 63 is column 55.
            EXPECT_EQ(wb.ii_palette[0][c.index - 8], c.red);
            EXPECT_EQ(wb.ii_palette[1][c.index - 8], c.green);
            EXPECT_EQ(wb.ii_palette[2][c.index - 8], c.blue);
        } else {
            ASSERT_EQ(recorder.boxes().size(), 1);
            EXPECT_EQ(recorder.boxes()[0].title, QStringLiteral("错误"));
            EXPECT_EQ(recorder.boxes()[0].text, QString::fromUtf8(c.box));
            // Colour range errors use the information icon, not the stop sign used elsewhere.
            EXPECT_EQ(recorder.boxes()[0].icon, rt::Icon::Information);
            EXPECT_EQ(wb.ii_palette, before);
        }
    }
}

TEST_F(Biff8Workbook, ColourSetBeforeCreateIsLost)
{
    n_xls_workbook_v97 wb;
    // Index 10 maps to column 2; the create that follows resets the palette, so the default entry
    // comes back instead of 1, 2, 3.
    wb.of_set_custom_color(10, 1, 2, 3);
    open(wb);
    EXPECT_EQ(wb.ii_palette[0][2], 255);
    EXPECT_EQ(wb.ii_palette[1][2], 0);
    EXPECT_EQ(wb.ii_palette[2][2], 0);
}

TEST_F(Biff8Workbook, SharedStrings)
{
    n_xls_workbook_v97 wb;
    // Repeating a text returns its existing index, while a new text takes the next one.
    EXPECT_EQ(wb.ue_add_unicode(utf16(QStringLiteral("张三"))), 0u);
    EXPECT_EQ(wb.ue_add_unicode(utf16(QStringLiteral("张三"))), 0u);
    EXPECT_EQ(wb.ue_add_unicode(utf16(QStringLiteral("李四"))), 1u);
    // The QString form lands in the same table as the UTF-16 form, so "李四" keeps index 1.
    EXPECT_EQ(wb.ue_add_string(QStringLiteral("李四")), 1u);
    // The total counts every add, repeats included: four calls give 4 though only two strings are
    // stored.
    EXPECT_EQ(wb.invo_sst->il_total_in_doc, 4u);
}

TEST_F(Biff8Workbook, CopiesOfAFormatShareItsXf)
{
    n_xls_workbook_v97 wb;
    open(wb);
    auto *base = static_cast<n_xls_format_v97 *>(wb.of_addformat());
    base->of_set_bold(true);
    // The first user format registered after create takes XF 17, following 15 and 16.
    EXPECT_EQ(wb.of_reg_format(base), 17);
    auto *copy = static_cast<n_xls_format_v97 *>(wb.of_addformat());
    copy->of_copy(base);
    // The copy resolves to the base's XF 17, while its own ii_xf_index stays 0.
    EXPECT_EQ(wb.of_reg_format(copy), 17);
    EXPECT_EQ(copy->ii_xf_index, 0);
    // The counter moves from 2 to 3, not 4, though two formats were added through of_addformat.
    EXPECT_EQ(wb.il_formatindex, 3);
}

// ------------------------------------------------------------------ header records

TEST_F(Biff8Workbook, HeaderRecordsOfADefaultWorkbook)
{
    n_xls_workbook_v97 wb;
    // One selected sheet, so the WINDOW1 record below is written with that selection.
    wb.ii_selected = 1;
    wb.of_set_codepage(936);   // reaches no record
    wb.of_store_bof(5);
    wb.of_store_codepage();
    wb.of_store_window1();
    wb.of_store_1904();
    // The four records in call order: BOF, CODEPAGE, WINDOW1 and the 1904 flag.
    EXPECT_EQ(hex(globals(wb)),
              "09 08 10 00 00 06 05 00 AF 18 CD 07 41 40 00 00 06 01 00 00 "
              "42 00 02 00 B0 04 "
              "3D 00 12 00 00 00 00 00 BC 25 72 15 38 00 00 00 00 00 01 00 58 02 "
              "22 00 02 00 00 00");
    // il_datasize sums every appended byte: 20 + 6 + 22 + 6 = 54.
    EXPECT_EQ(wb.il_datasize, 54u);
}

TEST_F(Biff8Workbook, Window1SheetPositionsCountFromZero)
{
    const struct {
        qint16 active, first, selected;
        const char *fields;
    } cases[] = {
        {0, 0, 1, "00 00 00 00 01 00"},
        {1, 0, 1, "00 00 00 00 01 00"},
        {3, 0, 1, "02 00 00 00 01 00"},
        {0, 2, 2, "00 00 01 00 02 00"},
    };
    for (const auto &c : cases) {
        n_xls_workbook_v97 wb;
        wb.ii_activesheet = c.active;
        wb.ii_firstsheet = c.first;
        wb.ii_selected = c.selected;
        // appended_by yields only the bytes added while the lambda ran.
        const QByteArray r = appended_by(wb, [&] { wb.of_store_window1(); });
        // Bytes 14 to 19 are the six body bytes after the 4-byte header and first eight body
        // bytes. Active 0 and 1 both give 0, active 3 gives 2 and first 2 gives 1, while selected
        // is written unchanged.
        EXPECT_EQ(hex(r.mid(14, 6)), c.fields) << c.active << " " << c.first;
    }
}

// ------------------------------------------------------------------ framing

TEST_F(Biff8Workbook, LongRecordsAreCutIntoContinueRecords)
{
    const struct {
        qsizetype size, appended;
    } cases[] = {{8224, 8224}, {8225, 8229}, {16448, 16452}, {16449, 16457}};
    for (const auto &c : cases) {
        n_xls_workbook_v97 wb;
        QByteArray record(c.size, '\x5A');
        // A header with id 0x00E0 and a length field of size minus 4, followed by filler bytes.
        record[0] = '\xE0';
        record[1] = '\x00';
        record[2] = char((c.size - 4) & 0xFF);
        record[3] = char((c.size - 4) >> 8);
        const QByteArray out = appended_by(wb, [&] { wb.of_append(record); });
        EXPECT_EQ(out.size(), c.appended) << c.size;
        // il_datasize includes the headers added by the split, not only the input size.
        EXPECT_EQ(wb.il_datasize, quint32(c.appended));
        const QList<Record> parts = records(out);
        ASSERT_FALSE(parts.isEmpty());
        EXPECT_EQ(parts[0].id, 0x00E0);
        qsizetype data = 0;
        for (const Record &r : parts) {
            // Only the pieces after the first carry the continuation id.
            if (&r != &parts[0]) {
                EXPECT_EQ(r.id, 0x003C);
            }
            data += r.body.size();
        }
        // The bodies add back up to the original data length, so the cut neither drops nor repeats
        // a byte.
        EXPECT_EQ(data, c.size - 4);
    }

    n_xls_workbook_v97 wb;
    // Input without a real header: its first four bytes are taken as one anyway.
    const QByteArray out = appended_by(wb, [&] { wb.of_append(QByteArray(8225, '\x01')); });
    // The id bytes are kept but the length field is rewritten to 0x201C = 8220, the data the first
    // slice holds.
    EXPECT_EQ(hex(out.left(4)), "01 01 1C 20");
    // The single byte beyond the first slice goes into a CONTINUE record of length 1.
    EXPECT_EQ(hex(out.mid(8224)), "3C 00 01 00 01");
}

TEST_F(Biff8Workbook, TwoAndThreePartAppendsJoinTheirArguments)
{
    n_xls_workbook_v97 wb;
    const QByteArray out = appended_by(wb, [&] {
        wb.of_append(unhex("0A 00"), unhex("00 00"));
        wb.of_append(unhex("22 00"), unhex("02 00"), unhex("00 00"));
    });
    // The arguments are joined in order with nothing between them, then appended like one record.
    EXPECT_EQ(hex(out), "0A 00 00 00 22 00 02 00 00 00");
}

// ------------------------------------------------------------------ fonts, formats, XFs

TEST_F(Biff8Workbook, FontsFormatsXfsStyleAndPaletteOfADefaultWorkbook)
{
    n_xls_workbook_v97 wb;
    open(wb);
    const QByteArray out = appended_by(wb, [&] {
        wb.of_store_all_fonts();
        wb.of_store_all_num_formats();
        wb.of_store_all_xfs();
        wb.of_store_all_styles();
        wb.of_store_palette();
    });
    const QList<Record> list = records(out);
    // Six fonts, no user number format, and seventeen XFs, numbered 0 to 16.
    EXPECT_EQ(count_of(list, 0x0031), 6);
    EXPECT_EQ(count_of(list, 0x041E), 0);
    EXPECT_EQ(count_of(list, 0x00E0), 17);
    // The hyperlink font: blue, single underline.
    EXPECT_EQ(hex(list[5].body.left(12)), "C8 00 00 00 0C 00 90 01 00 00 01 00");
    // The hyperlink font is the sixth FONT record yet is referred to as index 6, not 5.
    EXPECT_EQ(wb.invo_url_format->ii_font_index, 6);
    EXPECT_EQ(wb.invo_tmp_format->ii_font_index, 0);
    // XF 16 points at font 6 and flags the font.
    EXPECT_EQ(hex(list[6 + 16].body.left(10)), "06 00 00 00 01 00 20 00 00 08");
    // The STYLE record comes second to last and the palette last.
    const Record &style = list[list.size() - 2];
    EXPECT_EQ(hex(out.mid(style.offset, 8)), "93 02 04 00 00 80 00 FF");
    const Record &palette = list.back();
    EXPECT_EQ(palette.id, 0x0092);
    // 226 bytes = a 2-byte count plus 56 entries of 4 bytes, one for each index 8 to 63.
    EXPECT_EQ(palette.body.size(), 226);
    EXPECT_EQ(hex(palette.body.left(14)), "38 00 00 00 00 00 FF FF FF 00 FF 00 00 00");
    // A few rows of the default palette: 40, 55 and 63.
    EXPECT_EQ(hex(palette.body.mid(2 + 4 * 32, 4)), "00 CC FF 00");
    EXPECT_EQ(hex(palette.body.mid(2 + 4 * 47, 4)), "96 96 96 00");
    EXPECT_EQ(hex(palette.body.mid(2 + 4 * 55, 4)), "33 33 33 00");
}

TEST_F(Biff8Workbook, FontIndexesFollowTheFirstAppearance)
{
    n_xls_workbook_v97 wb;
    open(wb);
    // Builds a format with the given font name and an optional alignment, then registers it.
    auto make = [&](const QString &font, const QString &align) {
        auto *f = static_cast<n_xls_format_v97 *>(wb.of_addformat());
        f->of_set_font(font);
        if (!align.isEmpty())
            f->of_set_align(align);
        wb.of_reg_format(f);
        return f;
    };
    auto *a = make(QStringLiteral("宋体"), QString());
    auto *b = make(QStringLiteral("黑体"), QString());
    auto *a2 = make(QStringLiteral("宋体"), QStringLiteral("right"));
    auto *plain = make(QStringLiteral("Arial"), QStringLiteral("center"));
    const QList<Record> list = records(appended_by(wb, [&] { wb.of_store_all_fonts(); }));
    // Five defaults, the hyperlink font and one record each for 宋体 and 黑体 make eight; the repeat
    // and Arial add none.
    EXPECT_EQ(list.size(), 5 + 3);   // hyperlink font, A, B
    // The first new font follows the hyperlink font, taking 7 and then 8.
    EXPECT_EQ(a->ii_font_index, 7);
    EXPECT_EQ(b->ii_font_index, 8);
    // A later format with the same font name and another alignment reuses 7.
    EXPECT_EQ(a2->ii_font_index, 7);
    // Arial resolves to font 0, so it needs no record of its own.
    EXPECT_EQ(plain->ii_font_index, 0);
    // The font name starts at body offset 16.
    EXPECT_EQ(hex(list[6].body.mid(16)), hex_utf16(QStringLiteral("宋体")));
    EXPECT_EQ(hex(list[7].body.mid(16)), hex_utf16(QStringLiteral("黑体")));
}

TEST_F(Biff8Workbook, CustomNumberFormatsAreNumberedFrom164)
{
    n_xls_workbook_v97 wb;
    open(wb);
    // Builds, configures and registers one format; number formats are only numbered once
    // of_store_all_num_formats runs.
    auto make = [&](auto setup) {
        auto *f = static_cast<n_xls_format_v97 *>(wb.of_addformat());
        setup(f);
        wb.of_reg_format(f);
        return f;
    };
    auto *t1 = make([](n_xls_format_v97 *f) { f->of_set_num_format(QStringLiteral("0.00")); });
    auto *t2 = make([](n_xls_format_v97 *f) { f->of_set_num_format(QStringLiteral("yyyy-mm-dd")); });
    auto *t1b = make([](n_xls_format_v97 *f) { f->of_set_num_format(QStringLiteral("0.00")); f->of_set_bold(true); });
    auto *builtin = make([](n_xls_format_v97 *f) { f->of_set_num_format(3); });
    auto *empty = make([](n_xls_format_v97 *f) { f->of_set_num_format(QString()); f->of_set_italic(true); });
    const QByteArray out = appended_by(wb, [&] { wb.of_store_all_num_formats(); });
    // Distinct format strings are numbered 164, 165 in first-seen order.
    EXPECT_EQ(t1->ii_num_format, 164);
    EXPECT_EQ(t2->ii_num_format, 165);
    // The same string reuses 164 even when other attributes differ.
    EXPECT_EQ(t1b->ii_num_format, 164);
    // A numeric built-in format is kept as given, and an empty string leaves 0.
    EXPECT_EQ(builtin->ii_num_format, 3);
    EXPECT_EQ(empty->ii_num_format, 0);
    const QList<Record> list = records(out);
    // One record per distinct string, so two records for three string-based formats.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(hex(out.left(17)), "1E 04 0D 00 A4 00 04 00 01 30 00 2E 00 30 00 30 00");
    EXPECT_EQ(hex(list[1].body.left(2)), "A5 00");
}

// A number format too long for one record goes on in CONTINUE records that open with the
// flags byte, each piece whole characters: readers decode every piece on its own.
TEST_F(Biff8Workbook, ALongNumberFormatContinuesAtWholeCharacters)
{
    // One character outside the basic plane, two UTF-16 units.
    const QString pair = QString::fromUtf16(u"\U00020BB7");
    for (int lead = 0; lead < 2; ++lead) {
        SCOPED_TRACE(lead);
        QString text(lead, u'0');
        // Leading 0 or 1 extra unit shifts where the cut falls, so both even and odd offsets into
        // the pairs are tried.
        for (int i = 0; i < 3000; ++i) text += pair;   // 6,000 + lead units
        n_xls_workbook_v97 wb;
        open(wb);
        const QByteArray out = appended_by(wb, [&] { wb.of_store_num_format(xlstest::utf16(text), 164); });
        const QList<Record> list = records(out);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0].id, 0x041E);
        // The count gives the full length in units, 6000 + lead, though the first record holds
        // only part of the text.
        EXPECT_EQ(xlstest::u16(list[0].body, 2), quint16(text.size()));
        EXPECT_EQ(list[1].id, 0x003C);
        EXPECT_EQ(quint8(list[1].body[0]), 0x01);
        QString read;
        // Skip the five bytes before the text in the first record and the one flags byte that
        // opens the continuation.
        for (const QByteArray &piece : {list[0].body.mid(5), list[1].body.mid(1)}) {
            ASSERT_EQ(piece.size() % 2, 0);
            const QString part = QString::fromUtf16(reinterpret_cast<const char16_t *>(piece.constData()), piece.size() / 2);
            // No piece may end on a high surrogate, so each decodes to whole characters alone.
            EXPECT_FALSE(part.back().isHighSurrogate());
            read += part;
        }
        EXPECT_EQ(read, text);
        // The first record, header included, stays within the 8224-byte limit.
        EXPECT_LE(list[0].body.size() + 4, 8224);
    }
}

TEST_F(Biff8Workbook, TextPredicates)
{
    const struct {
        const char *text;
        bool number, zero_started;
    } cases[] = {
        {" 123 ", true, false}, {"", false, false},   {"12a", false, false}, {"-1", false, false},
        {"1.5", false, false},  {"0123", true, true}, {"0", true, false},    {"01a", false, false},
        {"1 2", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(n_xls_workbook_v97::of_is_number(QString::fromUtf8(c.text)), c.number) << c.text;
        EXPECT_EQ(n_xls_workbook_v97::of_is_zero_started_number(QString::fromUtf8(c.text)), c.zero_started)
            << c.text;
    }
}

// ------------------------------------------------------------------ directory and names

TEST_F(Biff8Workbook, SheetDirectoryAndExternalReferences)
{
    n_xls_workbook_v97 wb;
    wb.of_add_worksheet(QStringLiteral("Sheet1"));
    // The sheet offset argument is written little-endian, then the sheet name as UTF-16.
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_boundsheet(wb.ib_sheetnames.value(1), 0x1234); })),
              "85 00 14 00 34 12 00 00 00 00 06 01 " + hex_utf16(QStringLiteral("Sheet1")));
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_externs(); })),
              "AE 01 04 00 01 00 01 04 17 00 08 00 01 00 00 00 00 00 00 00");
    // The reported size equals the 20 bytes just written.
    EXPECT_EQ(wb.of_get_externs_size(), 20);

    n_xls_workbook_v97 three;
    for (const char *n : {"a", "b", "c"})
        three.of_add_worksheet(QString::fromUtf8(n));
    EXPECT_EQ(hex(appended_by(three, [&] { three.of_store_externs(); })),
              "AE 01 04 00 03 00 01 04 "
              "17 00 14 00 03 00 00 00 02 00 02 00 00 00 01 00 01 00 00 00 00 00 00 00");
    // Three sheets need 32 bytes, 12 more than one sheet: six per additional sheet.
    EXPECT_EQ(three.of_get_externs_size(), 32);
    // The count record carries the number passed in.
    EXPECT_EQ(hex(appended_by(three, [&] { three.of_store_externcount(3); })), "16 00 02 00 03 00");
}

TEST_F(Biff8Workbook, NoPrintSettingsNoNames)
{
    n_xls_workbook_v97 wb;
    wb.of_add_worksheet();
    EXPECT_EQ(wb.of_get_names_size(), 0);
    // No names to write still returns 1 and appends nothing.
    EXPECT_TRUE(appended_by(wb, [&] { EXPECT_EQ(wb.of_store_names(), 1); }).isEmpty());
}

TEST_F(Biff8Workbook, OnlyTheFirstBoundDecidesWhetherARangeIsWritten)
{
    n_xls_workbook_v97 wb;
    wb.of_add_worksheet();
    n_xls_worksheet_v97 *sheet = wb.of_get_worksheet(1);
    // All end bounds are set but ii_print_rowmin, ii_title_rowmin and ii_title_colmin keep their
    // defaults; setting ii_print_colmin alone does not make the range count.
    sheet->ii_print_rowmax = 9;
    sheet->ii_print_colmin = 0;
    sheet->ii_print_colmax = 3;
    sheet->ii_title_rowmax = 1;
    sheet->ii_title_colmax = 1;
    EXPECT_EQ(wb.of_get_names_size(), 0);
    EXPECT_TRUE(appended_by(wb, [&] { wb.of_store_names(); }).isEmpty());
}

TEST_F(Biff8Workbook, PrintAreaName)
{
    n_xls_workbook_v97 wb;
    for (int i = 0; i < 5; ++i)
        wb.of_add_worksheet();
    wb.of_get_worksheet(3)->of_print_area(0, 0, 9, 3);
    // The size equals the 31 bytes of the single record written.
    EXPECT_EQ(wb.of_get_names_size(), 31);
    EXPECT_EQ(hex(appended_by(wb, [&] { wb.of_store_names(); })),
              "18 00 1B 00 20 00 00 01 0B 00 02 00 03 00 00 00 00 00 00 06 "
              "3B 02 00 00 00 09 00 00 00 03 00");
}

TEST_F(Biff8Workbook, PrintTitleNames)
{
    const struct {
        const char *what;
        bool rows, cols;
        const char *record;
    } cases[] = {
        {"rows and columns", true, true,
         "18 00 2A 00 20 00 00 01 1A 00 00 00 01 00 00 00 00 00 00 07 29 17 00 3B 00 00 00 00 FF FF "
         "00 00 00 00 3B 00 00 00 00 01 00 00 00 FF 00 10"},
        {"rows", true, false,
         "18 00 1B 00 20 00 00 01 0B 00 00 00 01 00 00 00 00 00 00 07 3B 00 00 00 00 01 00 00 00 FF 00"},
        {"columns", false, true,
         "18 00 1B 00 20 00 00 01 0B 00 00 00 01 00 00 00 00 00 00 07 3B 00 00 00 00 FF FF 00 00 00 00"},
    };
    for (const auto &c : cases) {
        n_xls_workbook_v97 wb;
        wb.of_add_worksheet();
        if (c.rows)
            wb.of_get_worksheet(1)->of_repeat_rows(0, 1);
        if (c.cols)
            wb.of_get_worksheet(1)->of_repeat_columns(0, 0);
        const QByteArray out = appended_by(wb, [&] { wb.of_store_names(); });
        EXPECT_EQ(hex(out), c.record) << c.what;
        // Rows and columns together make one 46-byte record, either alone a 31-byte one, and the
        // size always matches what is written.
        EXPECT_EQ(wb.of_get_names_size(), out.size()) << c.what;
    }
}

TEST_F(Biff8Workbook, NamesComePrintAreasFirstThenTitles)
{
    n_xls_workbook_v97 wb;
    wb.of_add_worksheet();
    wb.of_add_worksheet();
    for (int i = 1; i <= 2; ++i) {
        wb.of_get_worksheet(i)->of_print_area(0, 0, 5, 5);
        wb.of_get_worksheet(i)->of_repeat_rows(0, 0);
        wb.of_get_worksheet(i)->of_repeat_columns(1, 1);
    }
    // Two print areas at 31 bytes and two combined titles at 46 bytes: 2 × 31 + 2 × 46 = 154.
    EXPECT_EQ(wb.of_get_names_size(), 154);
    const QByteArray out = appended_by(wb, [&] { wb.of_store_names(); });
    EXPECT_EQ(out.size(), 154);
    const QList<Record> list = records(out);
    ASSERT_EQ(list.size(), 4);
    // (built-in name, sheet, EXTERNSHEET entry): the last sheet has entry 0.
    const int expect[4][3] = {{6, 1, 1}, {6, 2, 0}, {7, 1, 1}, {7, 2, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quint8(list[i].body[15]), expect[i][0]) << i;
        EXPECT_EQ(quint8(list[i].body[8]), expect[i][1]) << i;
        // A 27-byte body is a 31-byte record; a combined title record has its entry later, at
        // offset 20.
        const int at = list[i].body.size() == 27 ? 17 : 20;
        EXPECT_EQ(quint8(list[i].body[at]), expect[i][2]) << i;
    }
}

} // namespace
