// Sheet-level records of the BIFF8 worksheet, each against its exact bytes.
#include "worksheet_fixture.h"

#include <QStringList>
#include <algorithm>
#include <functional>

using namespace wstest;

namespace {
// Record identifiers as they appear in the first two bytes of each record, little-endian, so BOF
// 0x0809 reads "09 08" in the hex strings below. EOF_ carries an underscore because EOF is already
// a macro of the C standard library.
const quint16 BOF = 0x0809, EOF_ = 0x000A, DIMENSIONS = 0x0200, WINDOW2 = 0x023E, SCL = 0x00A0,
              PANE = 0x0041, SELECTION = 0x001D, SETUP = 0x00A1, PRINTHEADERS = 0x002A,
              PRINTGRIDLINES = 0x002B, GRIDSET = 0x0082, WSBOOL = 0x0081, HCENTER = 0x0083,
              VCENTER = 0x0084, HEADER = 0x0014, FOOTER = 0x0015, HBREAKS = 0x001B, VBREAKS = 0x001A,
              PROTECT = 0x0012, PASSWORD = 0x0013, DEFCOLWIDTH = 0x0055, COLINFO = 0x007D, ROW = 0x0208;
} // namespace

// ---- frame and assembly ----------------------------------------------------------------------

using FrameTest = SheetTest;

// A sheet with nothing set still closes with a fixed sequence: BOF first and EOF last, the four
// margin records in falling id order from 0x0029 to 0x0026, FOOTER before HEADER, and WINDOW2 and
// SELECTION just before EOF.
TEST_F(FrameTest, DefaultSheetHasEveryClosingRecordInOrder)
{
    const std::vector<quint16> expected = {BOF,    PRINTHEADERS, PRINTGRIDLINES, GRIDSET, WSBOOL, SETUP,
                                           DIMENSIONS, 0x0029, 0x0028, 0x0027, 0x0026, VCENTER, HCENTER,
                                           FOOTER, HEADER, WINDOW2, SELECTION, EOF_};
    EXPECT_EQ(ids(), expected);
    // BOF carries a 16-byte body, as its length field 10 00 shows.
    EXPECT_EQ(one(BOF), "09 08 10 00 00 06 10 00 AF 18 CD 07 41 40 00 00 06 01 00 00");
    EXPECT_EQ(one(EOF_), "0A 00 00 00");
    // il_datasize grows with every record added, so it must equal the number of bytes the sheet
    // actually writes.
    EXPECT_EQ(quint32(written.size()), sheet.il_datasize);
    // Margins are stored as little-endian IEEE doubles: "00 .. F0 3F" is 1.0 and "00 .. E8 3F" is
    // 0.75. So the defaults are 1.0 for 0x0029 and 0x0028 and 0.75 for 0x0027 and 0x0026.
    EXPECT_EQ(one(0x0029), "29 00 08 00 00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(one(0x0028), "28 00 08 00 00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(one(0x0027), "27 00 08 00 00 00 00 00 00 00 E8 3F");
    EXPECT_EQ(one(0x0026), "26 00 08 00 00 00 00 00 00 00 E8 3F");
    // An empty header or footer still has a 3-byte body: a zero character count, then the flag
    // byte 1 that also precedes the UTF-16 text of a non-empty one.
    EXPECT_EQ(one(FOOTER), "15 00 03 00 00 00 01");
    EXPECT_EQ(one(HEADER), "14 00 03 00 00 00 01");
}

// The DIMENSIONS body is 14 bytes: a 32-bit first row, a 32-bit row after the last, a 16-bit first
// column, a 16-bit column after the last, and a 16-bit zero. For cells (10,2) and (4,7) this gives
// rows 4 and 11 (0x0B) and columns 2 and 8.
TEST_F(FrameTest, DimensionsCoverTheAcceptedCells)
{
    struct Case {
        std::vector<std::pair<qint64, qint64>> cells;
        const char *bytes;
    };
    // For cell (65535,255) the row after the last is 65536, which needs the 32-bit field (00 00 01
    // 00). The column after the last is 256, which still fits its 16 bits.
    const Case cases[] = {
        {{}, "00 02 0E 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00"},
        {{{5, 3}}, "00 02 0E 00 05 00 00 00 06 00 00 00 03 00 04 00 00 00"},
        {{{0, 0}}, "00 02 0E 00 00 00 00 00 01 00 00 00 00 00 01 00 00 00"},
        {{{10, 2}, {4, 7}}, "00 02 0E 00 04 00 00 00 0B 00 00 00 02 00 08 00 00 00"},
        {{{65535, 255}}, "00 02 0E 00 FF FF 00 00 00 00 01 00 FF 00 00 01 00 00"},
        // refused first cells leave the sheet as if empty
        {{{0, 256}, {65536, 0}, {-1, 3}}, "00 02 0E 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00"},
    };
    for (const Case &c : cases) {
        // Each case gets its own sheet, so bounds gathered in one case cannot widen the next.
        n_xls_worksheet_v97 s;
        s.invo_workbook = &book;
        for (const auto &[row, col] : c.cells)
            s.of_write(row, col, 1.0);
        // The record is built from the bounds that of_write gathered, so it is stored after the
        // cells. Refused cells (column 256, row 65536, row -1) leave those bounds untouched.
        s.of_store_dimensions();
        CaptureStream out;
        s.of_write_data(out);
        EXPECT_EQ(hex(out.bytes().left(18)), c.bytes);   // the header buffer comes first
    }
}

// Records longer than 8224 bytes are cut. The first piece keeps 8224 bytes, including its 4-byte
// header. The rest goes into CONTINUE records (0x003C) of at most 8224 body bytes each, and each
// adds its own 4-byte header. So 16449 bytes become 8224 + (4+8224) + (4+1) = 16457 bytes
// appended.
TEST_F(FrameTest, LongRecordsAreCutIntoContinueRecords)
{
    struct Case {
        int total;          // record length, header included
        int expected;       // bytes appended
        std::vector<int> continues;
    };
    const Case cases[] = {{8224, 8224, {}}, {8225, 8229, {1}}, {16448, 16452, {8224}}, {16449, 16457, {8224, 1}}};
    for (const Case &c : cases) {
        n_xls_worksheet_v97 s;
        // Only the first two bytes are set, giving id 0x007F. The filler 0x5A is arbitrary and
        // also occupies the length field.
        QByteArray record(c.total, '\x5A');
        record[0] = '\x7F';
        record[1] = 0;
        s.of_append_data(record);
        // il_datasize counts the split result, CONTINUE headers included, not the record as it was
        // handed in.
        EXPECT_EQ(s.il_datasize, quint32(c.expected));
        CaptureStream out;
        s.of_write_data(out);
        const QList<Rec> recs = split(out.bytes());
        ASSERT_EQ(recs.size(), int(c.continues.size()) + 1);
        EXPECT_EQ(recs[0].id, 0x007F);
        // The first piece keeps the original id and is never longer than 8224 bytes.
        EXPECT_EQ(recs[0].bytes.size(), std::min(c.total, 8224));
        for (size_t i = 0; i < c.continues.size(); ++i) {
            EXPECT_EQ(recs[int(i) + 1].id, 0x003C);
            EXPECT_EQ(recs[int(i) + 1].bytes.size(), 4 + c.continues[i]);
        }
    }
}

// When the stream's write reports -1, of_write_data returns -1 as well. of_close runs first so the
// sheet has records to write.
TEST_F(FrameTest, AFailingStreamIsReported)
{
    struct Broken : rt::OleStream {
        qint64 write(const QByteArray &) override { return -1; }
    } broken;
    sheet.of_close();
    EXPECT_EQ(sheet.of_write_data(broken), -1);
}

TEST_F(FrameTest, ExternRecordsAndDataHandout)
{
    // EXTERNCOUNT (0x0016) holds the count exactly as given, here 3, whatever number of
    // EXTERNSHEET records follow.
    sheet.of_store_externcount(3);
    // The two names give differently shaped EXTERNSHEET (0x0017) bodies. "Ab" is written as 02 03
    // followed by its bytes 41 62, while "Sheet1" takes only two bytes without its characters. The
    // records come out in call order.
    sheet.of_store_externsheet(QStringLiteral("Sheet1"));
    sheet.of_store_externsheet(QStringLiteral("Ab"));
    CaptureStream out;
    sheet.of_write_data(out);
    EXPECT_EQ(hex(out.bytes()), "16 00 02 00 03 00 17 00 02 00 01 02 17 00 04 00 02 03 41 62");
    // At this point of_get_data hands back a null QByteArray. A null array still compares equal to
    // an empty one, so the next line checks nullness on its own.
    EXPECT_EQ(sheet.of_get_data(), QByteArray(""));
    EXPECT_TRUE(sheet.of_get_data().isNull());
}

// ---- window, panes, selection ----------------------------------------------------------------

using WindowTest = SheetTest;

// of_select sets bit 0x0200 of the WINDOW2 option flags. The selected sheet shows B6 06 (0x06B6),
// while a sheet never selected shows B6 04.
TEST_F(WindowTest, DefaultWindowSelectedAndNot)
{
    sheet.of_select();
    // The WINDOW2 body is 18 bytes with the option flags in its first two bytes, which is why
    // later checks read mid(4, 2).
    EXPECT_EQ(one(WINDOW2), "3E 02 12 00 B6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00");
    // Default SELECTION body: pane 3, active cell at row 0 column 0, reference index 0, then one
    // range covering rows 0..0 and columns 0..0.
    EXPECT_EQ(one(SELECTION), "1D 00 0F 00 03 00 00 00 00 00 00 01 00 00 00 00 00 00 00");
    EXPECT_TRUE(records(SCL).isEmpty());
    EXPECT_TRUE(records(PANE).isEmpty());

    // This sheet has no workbook and stores only WINDOW2, so that record comes first and its flags
    // sit at bytes 4 and 5 of the output.
    n_xls_worksheet_v97 second;
    second.of_store_window2();
    CaptureStream out;
    second.of_write_data(out);
    EXPECT_EQ(hex(out.bytes().mid(4, 2)), "B6 04");
}

// Option 0 keeps gridlines both on screen and in print. Option 1 turns PRINTGRIDLINES off and sets
// GRIDSET, leaving the screen unchanged. Option 3 also clears bit 0x0002 of the WINDOW2 flags (B6
// to B4).
TEST_F(WindowTest, GridlineOptions)
{
    struct Case {
        quint16 option;
        const char *window2Flags, *printGridlines, *gridset;
    };
    const Case cases[] = {{0, "B6 04", "2B 00 02 00 01 00", "82 00 02 00 00 00"},
                          {1, "B6 04", "2B 00 02 00 00 00", "82 00 02 00 01 00"},
                          {3, "B4 04", "2B 00 02 00 00 00", "82 00 02 00 01 00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        n_xls_worksheet_v97 s;
        s.invo_workbook = &book;
        s.of_hide_gridlines(c.option);
        s.of_close();
        CaptureStream out;
        s.of_write_data(out);
        // The three records are found by id in the full close output rather than at fixed offsets.
        QString w2, pg, gs;
        for (const Rec &r : split(out.bytes())) {
            if (r.id == WINDOW2)
                w2 = QString::fromStdString(hex(r.bytes.mid(4, 2)));
            if (r.id == PRINTGRIDLINES)
                pg = QString::fromStdString(hex(r.bytes));
            if (r.id == GRIDSET)
                gs = QString::fromStdString(hex(r.bytes));
        }
        EXPECT_EQ(w2.toStdString(), c.window2Flags);
        EXPECT_EQ(pg.toStdString(), c.printGridlines);
        EXPECT_EQ(gs.toStdString(), c.gridset);
    }
}

// A zoom outside 10..400 returns -1 and shows one stop-sign box with the allowed range for each
// refusal. Accepted values return 1, and the last one wins. SCL stores the zoom as the fraction
// 150/100, giving the body 96 00 64 00.
TEST_F(WindowTest, ZoomIsRefusedOutsideTenToFourHundred)
{
    EXPECT_EQ(sheet.of_set_zoom(9), -1);
    EXPECT_EQ(sheet.of_set_zoom(401), -1);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].title, "错误");
    EXPECT_EQ(boxes()[0].text, "缩放比例范围是: 10-400");
    EXPECT_EQ(boxes()[0].icon, rt::Icon::StopSign);
    EXPECT_EQ(sheet.of_set_zoom(10), 1);
    EXPECT_EQ(sheet.of_set_zoom(400), 1);
    EXPECT_EQ(sheet.of_set_zoom(150), 1);
    EXPECT_EQ(one(SCL), "A0 00 04 00 96 00 64 00");
}

// Every setter takes its rows, columns and 16-bit values wide and refuses (-2) what lies
// beyond the sheet or the record's field, as the cells do: cut at the call, row 65,541 would
// have become row 5. The zoom and the print scale keep their own refusal box.
TEST_F(WindowTest, SettersRefuseWhatLiesBeyondTheSheet)
{
    using Call = std::function<int(n_xls_worksheet_v97 &)>;
    // Each lambda takes auto&, so one std::function type covers every setter. Values such as 65536
    // + k are chosen because a 16-bit cut would land on the valid value k.
    const std::pair<const char *, Call> refused[] = {
        {"selection row", [](auto &s) { return s.of_set_selection(65536 + 5, 0); }},
        {"selection column", [](auto &s) { return s.of_set_selection(0, 0, 0, 256); }},
        {"frozen row", [](auto &s) { return s.of_freeze_panes(65536 + 1, 0, 0, 0); }},
        {"frozen top row", [](auto &s) { return s.of_freeze_panes(1, 0, std::optional<qint64>(65536), std::nullopt); }},
        {"split left column", [](auto &s) { return s.of_thaw_panes(10.0, 1.0, 0, 256 + 2); }},
        {"print area", [](auto &s) { return s.of_print_area(0, 0, 65536, 3); }},
        {"title rows", [](auto &s) { return s.of_repeat_rows(0, 65536 + 1); }},
        {"title columns", [](auto &s) { return s.of_repeat_columns(-1, 2); }},
        {"row break", [](auto &s) { return s.of_add_h_pagebreak(65536 + 5); }},
        {"column break", [](auto &s) { return s.of_add_v_pagebreak(256 + 2); }},
        {"column range", [](auto &s) { return s.of_set_column(0, 65536 + 1, 10.0, nullptr, false); }},
        {"paper", [](auto &s) { return s.of_set_paper(65536 + 9); }},
        {"pages to fit", [](auto &s) { return s.of_fit_to_pages(65536 + 1, 1); }},
    };
    for (const auto &[what, call] : refused)
        EXPECT_EQ(call(sheet), -2) << what;
    // Zoom and print scale answer -1 rather than -2, and each shows a box. That makes the box
    // count exactly these two, since the -2 refusals above show none.
    EXPECT_EQ(sheet.of_set_zoom(65536 + 100), -1);
    EXPECT_EQ(sheet.of_set_print_scale(65536 + 100), -1);
    EXPECT_EQ(boxes().size(), 2);
    // None of the print-area or title optionals gained a value from the refused calls.
    EXPECT_FALSE(sheet.ii_print_rowmin || sheet.ii_title_rowmin || sheet.ii_title_colmin);

    const std::vector<quint16> got = ids();
    // The refused setters leave no PANE, break, COLINFO or SCL record behind.
    for (quint16 id : {PANE, HBREAKS, VBREAKS, COLINFO, SCL})
        EXPECT_EQ(std::count(got.begin(), got.end(), id), 0) << std::hex << id;
    EXPECT_EQ(one(SELECTION), "1D 00 0F 00 03 00 00 00 00 00 00 01 00 00 00 00 00 00 00");
    // SETUP bytes 4..13 still hold paper 0, scale 100 (0x64), then 1, and fit-to-pages width and
    // height 0. The refused paper and fit calls changed nothing.
    EXPECT_EQ(hex(records(SETUP).first().mid(4, 10)), "00 00 64 00 01 00 00 00 00 00");

    // The last row and column are taken.
    n_xls_worksheet_v97 edge;
    edge.invo_workbook = &book;
    EXPECT_EQ(edge.of_set_selection(65535, 255), 1);
    EXPECT_EQ(edge.of_freeze_panes(65535, 255, 65535, 255), 1);
    EXPECT_EQ(edge.of_print_area(0, 0, 65535, 255), 1);
    EXPECT_EQ(edge.of_add_h_pagebreak(65535), 1);
    EXPECT_EQ(edge.of_add_v_pagebreak(255), 1);
    EXPECT_EQ(edge.of_set_column(255, 255, 10.0, nullptr, false), 1);
}

// The PANE body holds the column split, row split, top visible row, left visible column and active
// pane. Freezing (1, 0) without top/left values uses the split itself and makes pane 2 active,
// while freezing rows and columns makes pane 0 active. Frozen panes set bit 0x0008 of the WINDOW2
// flags (B6 to BE).
TEST_F(WindowTest, PanesAndTheSelectionPane)
{
    struct Case {
        std::function<void(n_xls_worksheet_v97 &)> set;
        const char *pane;       // body of PANE
        const char *flags;      // WINDOW2 option flags
        quint8 selectionPane;
    };
    const Case cases[] = {
        {[](n_xls_worksheet_v97 &s) { s.of_freeze_panes(1, 0, std::nullopt, std::nullopt); },
         "00 00 01 00 01 00 00 00 02 00", "BE 04", 2},
        {[](n_xls_worksheet_v97 &s) { s.of_freeze_panes(2, 3, 10, 5); }, "03 00 02 00 0A 00 05 00 00 00", "BE 04", 0},
        {[](n_xls_worksheet_v97 &s) { s.of_thaw_panes(0, 0, std::nullopt, std::nullopt); },
         "86 01 FF 00 00 00 00 00 00 00", "B6 04", 0},
        {[](n_xls_worksheet_v97 &s) { s.of_thaw_panes(12.75, 1, std::nullopt, std::nullopt); },
         "F7 01 FE 01 00 00 00 00 00 00", "B6 04", 0},
        {[](n_xls_worksheet_v97 &s) {
             // Thawing after freezing replaces the frozen state. The flags lose 0x0008, and the
             // top/left fields come from the thaw call's 4 and 6.
             s.of_freeze_panes(2, 3, 10, 5);
             s.of_thaw_panes(0, 0, 4, 6);
         },
         "86 01 FF 00 04 00 06 00 00 00", "B6 04", 0},
    };
    // Thawed splits are not cell counts. With both sizes 0 the first two fields are 390 and 255. A
    // first argument of 12.75 raises the second field to 510 (20 per unit), and a second argument
    // of 1 raises the first to 503.
    for (const Case &c : cases) {
        n_xls_worksheet_v97 s;
        s.invo_workbook = &book;
        c.set(s);
        s.of_close();
        CaptureStream out;
        s.of_write_data(out);
        for (const Rec &r : split(out.bytes())) {
            if (r.id == PANE) {
                EXPECT_EQ(hex(r.bytes.mid(4)), c.pane);
            } else if (r.id == WINDOW2) {
                EXPECT_EQ(hex(r.bytes.mid(4, 2)), c.flags);
            } else if (r.id == SELECTION) {
                // The first body byte of SELECTION repeats the active pane written in PANE.
                EXPECT_EQ(quint8(r.bytes[4]), c.selectionPane);
            }
        }
    }
}

TEST_F(WindowTest, SelectionCornersAreOrderedButTheActiveCellStays)
{
    sheet.of_set_selection(5, 3, 2, 1);
    // The active cell stays at row 5 column 3, as passed. The range, however, is written ordered:
    // rows 2..5 and columns 1..3.
    EXPECT_EQ(one(SELECTION), "1D 00 0F 00 03 05 00 03 00 00 00 01 00 02 00 05 00 01 03");
}

TEST_F(WindowTest, ActiveAndFirstSheetCountFromOneLikeTheWorkbook)
{
    n_xls_worksheet_v97 second;
    second.invo_workbook = &book;
    second.ii_index = 2;
    // of_activate marks the sheet selected and copies ii_index into the workbook's ii_activesheet
    // unchanged. of_set_first_sheet does the same for ii_firstsheet, so index 2 arrives as 2.
    EXPECT_EQ(second.of_activate(), 1);
    EXPECT_TRUE(second.ib_selected);
    EXPECT_EQ(book.ii_activesheet, 2);
    EXPECT_EQ(second.of_set_first_sheet(), 1);
    EXPECT_EQ(book.ii_firstsheet, 2);
}

// ---- page setup ------------------------------------------------------------------------------

using PageSetupTest = SheetTest;

TEST_F(PageSetupTest, DefaultPrintRecords)
{
    // SETUP body: paper 0, scale 100, then 1, fit width 0, fit height 0, option flags 0x0002, two
    // resolutions of 600 (58 02), header and footer margins 0.5 as doubles (E0 3F), then 01 00.
    EXPECT_EQ(one(SETUP), "A1 00 22 00 00 00 64 00 01 00 00 00 00 00 02 00 58 02 58 02 "
                          "00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 E0 3F 01 00");
    EXPECT_EQ(one(PRINTHEADERS), "2A 00 02 00 00 00");
    EXPECT_EQ(one(PRINTGRIDLINES), "2B 00 02 00 01 00");
    EXPECT_EQ(one(GRIDSET), "82 00 02 00 00 00");
    // WSBOOL defaults to 0x04C1, and fitting to pages adds 0x0100.
    EXPECT_EQ(one(WSBOOL), "81 00 02 00 C1 04");
    EXPECT_EQ(one(HCENTER), "83 00 02 00 00 00");
    EXPECT_EQ(one(VCENTER), "84 00 02 00 00 00");
    EXPECT_FALSE(sheet.ii_print_rowmin.has_value());
    EXPECT_FALSE(sheet.ii_title_rowmin.has_value());
    EXPECT_FALSE(sheet.ii_title_colmin.has_value());
}

TEST_F(PageSetupTest, SettersReachTheirRecords)
{
    // Landscape clears bit 0x0002 of the SETUP flags. of_fit_to_pages(1, 0) stores width 1 and
    // height 0 in SETUP and sets 0x0100 in WSBOOL.
    sheet.of_set_landscape();
    sheet.of_set_paper(9);
    sheet.of_fit_to_pages(1, 0);
    // A refused print scale shows a box and leaves both fitting and the stored scale as they were.
    EXPECT_EQ(sheet.of_set_print_scale(9), -1);
    EXPECT_EQ(sheet.of_set_print_scale(401), -1);
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].text, "打印缩放比例范围:10-400");
    sheet.of_center_horizontally();
    // VCENTER follows the argument, so false leaves it at 0.
    sheet.of_center_vertically(false);
    sheet.of_print_row_col_headers(true);
    EXPECT_EQ(one(WSBOOL), "81 00 02 00 C1 05");   // the refused scale left fitting on
    EXPECT_EQ(one(SETUP), "A1 00 22 00 09 00 64 00 01 00 01 00 00 00 00 00 58 02 58 02 "
                          "00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 E0 3F 01 00");
    EXPECT_EQ(one(HCENTER), "83 00 02 00 01 00");
    EXPECT_EQ(one(VCENTER), "84 00 02 00 00 00");
    EXPECT_EQ(one(PRINTHEADERS), "2A 00 02 00 01 00");
}

TEST_F(PageSetupTest, PaperWithoutArgumentAndTheScaleBounds)
{
    sheet.of_set_paper(9);
    // of_set_paper() without an argument puts the paper back to 0. Scale 400 is stored as 0x0190,
    // and both bounds pass without a box.
    EXPECT_EQ(sheet.of_set_paper(), 1);
    EXPECT_EQ(sheet.of_set_print_scale(10), 1);
    EXPECT_EQ(sheet.of_set_print_scale(400), 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(hex(records(SETUP).first().mid(4, 4)), "00 00 90 01");
}

TEST_F(PageSetupTest, AnAcceptedScaleEndsFitting)
{
    sheet.of_fit_to_pages(1, 0);
    // An accepted scale clears the WSBOOL fit bit but leaves fit width 1 in SETUP. Scale 80 is
    // 0x50, and landscape followed by portrait restores flag 0x0002.
    EXPECT_EQ(sheet.of_set_print_scale(80), 1);
    sheet.of_set_landscape();
    sheet.of_set_portrait();
    EXPECT_EQ(one(WSBOOL), "81 00 02 00 C1 04");
    EXPECT_EQ(hex(records(SETUP).first().mid(4, 12)), "00 00 50 00 01 00 01 00 00 00 02 00");
}

TEST_F(PageSetupTest, PrintAreaAndTitlesAreKeptForTheWorkbook)
{
    // The print area is kept exactly as passed, with rows not reordered, so rowmin 3 lies past
    // rowmax 2.
    sheet.of_print_area(3, 1, 2, 4);
    sheet.of_repeat_rows(0, 1);
    sheet.of_repeat_columns(2, 3);
    EXPECT_EQ(*sheet.ii_print_rowmin, 3);
    EXPECT_EQ(*sheet.ii_print_rowmax, 2);
    EXPECT_EQ(*sheet.ii_print_colmin, 1);
    EXPECT_EQ(*sheet.ii_print_colmax, 4);
    EXPECT_EQ(*sheet.ii_title_rowmax, 1);
    EXPECT_EQ(*sheet.ii_title_colmin, 2);
}

// ---- margins, header, footer -----------------------------------------------------------------

using HeaderFooterTest = SheetTest;

TEST_F(HeaderFooterTest, HeaderTextAndMargins)
{
    // of_set_header without a margin resets id_margin_head to 0.5 instead of keeping 0.3.
    EXPECT_EQ(sheet.of_set_header(QStringLiteral("ABCD"), 0.3), 1);
    EXPECT_EQ(sheet.id_margin_head, 0.3);
    EXPECT_EQ(sheet.of_set_header(QStringLiteral("ABCD")), 1);   // an absent margin is 0.5
    EXPECT_EQ(sheet.id_margin_head, 0.5);
    // The margin setters overwrite each other in call order. The 2.0 is replaced by -1.0 for
    // 0x0026/0x0027 and by 0.0 for 0x0028/0x0029. A negative margin is accepted (F0 BF is -1.0).
    sheet.of_set_margins(2.0);
    sheet.of_set_margins_lr(-1.0);
    sheet.of_set_margins_tb(0.0);
    // HEADER body: a 16-bit character count of 4, flag 1, then UTF-16LE text, so the length is 2 +
    // 1 + 8 = 11.
    EXPECT_EQ(one(HEADER), "14 00 0B 00 04 00 01 41 00 42 00 43 00 44 00");
    EXPECT_EQ(one(0x0026), "26 00 08 00 00 00 00 00 00 00 F0 BF");
    EXPECT_EQ(one(0x0027), "27 00 08 00 00 00 00 00 00 00 F0 BF");
    EXPECT_EQ(one(0x0028), "28 00 08 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(one(0x0029), "29 00 08 00 00 00 00 00 00 00 00 00");
}

TEST_F(HeaderFooterTest, LengthLimitAndOddByteCounts)
{
    struct Case {
        QByteArray bytes;
        int result;
    };
    // The footer arrives as raw UTF-16 bytes. 508 bytes (254 units) pass, while 510 bytes and any
    // odd count, even 3, return -1.
    const Case cases[] = {
        {QByteArray(508, 'a'), 1},     // 254 units
        {QByteArray(510, 'a'), -1},    // 255 units
        {QByteArray(509, 'a'), -1},    // half a unit: refused like an over-long text
        {QByteArray(3, 'a'), -1},
    };
    for (const Case &c : cases) {
        // Clearing the recorder empties the message boxes, so each case counts only its own.
        recorder.clear();
        // A one-unit footer with margin 0.7 is set first, so a refused call can be seen to keep
        // both.
        sheet.of_set_footer(QByteArray("x\0", 2), 0.7);
        EXPECT_EQ(sheet.of_set_footer(c.bytes, 0.2), c.result);
        if (c.result == 1) {
            EXPECT_EQ(sheet.ib_footer, c.bytes);
            EXPECT_TRUE(boxes().isEmpty());
        } else {
            EXPECT_EQ(sheet.ib_footer, QByteArray("x\0", 2));
            EXPECT_EQ(sheet.id_margin_foot, 0.7);
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].text, "脚注区必须少于255个字符!");
        }
    }
    // A header of 255 characters is refused. A header of 254 is accepted and gives a body length
    // of 2 + 1 + 254 × 2 = 511 (0x01FF).
    EXPECT_EQ(sheet.of_set_header(QString(255, QChar('h'))), -1);
    EXPECT_EQ(boxes().back().text, "头注区必须少于255个字符!");
    EXPECT_EQ(sheet.of_set_header(QString(254, QChar('h'))), 1);
    EXPECT_EQ(hex(records(HEADER).first().mid(2, 2)), "FF 01");   // body length 511
}

// ---- page breaks and protection --------------------------------------------------------------

using BreaksTest = SheetTest;

TEST_F(BreaksTest, BreaksAreSortedWithoutZerosAndRepeats)
{
    // ii_hbreaks keeps every call as given, zeros and repeats included. The written record is
    // sorted and drops zeros and repeats, so 5,3,5,0 becomes 3,5. Each entry takes 6 bytes: the
    // row, then the column range 0..0x00FF. Vertical entries carry the row range 0..0xFFFF
    // instead.
    for (quint16 b : {5, 3, 5, 0})
        sheet.of_add_h_pagebreak(b);
    sheet.of_add_v_pagebreak(2);
    EXPECT_EQ(one(HBREAKS), "1B 00 0E 00 02 00 03 00 00 00 FF 00 05 00 00 00 FF 00");
    EXPECT_EQ(one(VBREAKS), "1A 00 08 00 01 00 02 00 00 00 FF FF");
    EXPECT_EQ(sheet.ii_hbreaks, (std::vector<quint16>{5, 3, 5, 0}));
}

TEST_F(BreaksTest, OnlyZeroBreaksWriteNothing)
{
    // A list of only zero breaks writes no record, and no HBREAKS appears when none was added.
    sheet.of_add_v_pagebreak(0);
    EXPECT_TRUE(records(HBREAKS).isEmpty());
    EXPECT_TRUE(records(VBREAKS).isEmpty());
}

using ProtectionTest = SheetTest;

TEST_F(ProtectionTest, PasswordVerifier)
{
    struct Case {
        const char *password;
        quint32 verifier;
    };
    // "abcdefghij": the published 15-bit rotation gives 0xFEF1.
    const Case cases[] = {{"", 0}, {"a", ((0x61u << 1) ^ 1u ^ 0xCE4Bu)}, {"abcdefghij", 0xFEF1}};
    for (const Case &c : cases)
        EXPECT_EQ(sheet.of_encode_password(QString::fromLatin1(c.password)), c.verifier) << c.password;
}

TEST_F(ProtectionTest, RecordsOnlyForAProtectedSheet)
{
    // A sheet without of_protect writes no PROTECT.
    EXPECT_TRUE(records(PROTECT).isEmpty());
    n_xls_worksheet_v97 s;
    s.of_protect(QStringLiteral("first"));
    // A later of_protect replaces the password. The empty one leaves verifier 0 in PASSWORD, while
    // PROTECT still holds 1.
    s.of_protect(QString());
    s.of_store_protect();
    s.of_store_password();
    CaptureStream out;
    s.of_write_data(out);
    EXPECT_EQ(hex(out.bytes()), "12 00 02 00 01 00 13 00 02 00 00 00");
}

// ---- columns ---------------------------------------------------------------------------------

using ColumnTest = SheetTest;

TEST_F(ColumnTest, ExcelWidthAndPixels)
{
    // Widths below 1 take 460 units per width, so 0.5 gives 230. From 1 on, each unit is 256 plus
    // a fixed 184: 8.43 gives 2158.08 + 184, stored as 2342, and 255 gives 65464.
    const std::pair<double, quint16> widths[] = {{0, 0},       {0.5, 230},   {0.9, 414},   {1, 440},  {8, 2232},
                                                 {8.43, 2342}, {10, 2744},   {10.5, 2872}, {255, 65464}};
    for (const auto &[w, units] : widths)
        EXPECT_EQ(sheet.of_get_excel_width(w), units) << w;
    sheet.of_set_column_width(1, 10.0);
    sheet.of_set_column_width(2, 0.5);
    sheet.of_set_column_width(3, 0.0);
    sheet.of_set_column_width(4, 10.0);
    sheet.of_set_column_hidden(4, true);
    // Pixel sizes: the default is 64, width 10 gives 75, 0.5 gives 8 and 0 gives 0. Hiding column
    // 4 leaves its pixel size at 75.
    EXPECT_EQ(sheet.of_size_col(0), 64);
    EXPECT_EQ(sheet.of_size_col(1), 75);
    EXPECT_EQ(sheet.of_size_col(2), 8);
    EXPECT_EQ(sheet.of_size_col(3), 0);
    EXPECT_EQ(sheet.of_size_col(4), 75);
}

TEST_F(ColumnTest, OneWidthGivesDefColWidthAndColInfo)
{
    // The integer overload gives DEFCOLWIDTH 8 and one COLINFO for columns 0..0 with width 2744
    // (10 × 256 + 184), XF 15 and options 0.
    sheet.of_set_column_width(0, qint32(10));
    const QList<Rec> recs = closeSheet();
    EXPECT_EQ(hex(recs[1].bytes), "55 00 02 00 08 00");
    EXPECT_EQ(hex(recs[2].bytes), "7D 00 0B 00 00 00 00 00 B8 0A 0F 00 00 00 00");
}

TEST_F(ColumnTest, LatestSettingIsWrittenFirst)
{
    // Each new COLINFO goes in front, so column 2, set last, comes first and column 0 comes last.
    for (int col = 0; col < 3; ++col)
        sheet.of_set_column_width(col, 10.0);
    const QList<QByteArray> infos = records(COLINFO);
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(quint8(infos[0][4]), 2);
    EXPECT_EQ(quint8(infos[2][4]), 0);
}

// A column's settings, however many calls gave them, end in one COLINFO record: readers take
// either the first or the last record of a column, and two records made them disagree.
TEST_F(ColumnTest, EachColumnEndsInOneRecordWithAllItsSettings)
{
    // COLINFO bodies below read: first column, last column, width, XF, options (1 when hidden),
    // then a reserved byte.
    n_xls_format *f = newFormat();
    f->of_set_bold(true);
    struct Case {
        const char *what;
        std::function<void(n_xls_worksheet_v97 &)> calls;
        std::vector<std::string> infos;   // the COLINFO records from colFirst on
    };
    const Case cases[] = {
        {"width, then hidden: the hidden setter carries the whole width on",
         [](n_xls_worksheet_v97 &s) { s.of_set_column_width(2, 10.5); s.of_set_column_hidden(2, true); },
         {"02 00 02 00 B8 0A 0F 00 01 00 00"}},
        {"hidden, shown again, a new width: shown",
         [](n_xls_worksheet_v97 &s) {
             s.of_set_column_width(5, qint32(9));
             s.of_set_column_hidden(5, true);
             s.of_set_column_hidden(5, false);
             s.of_set_column_width(5, 9.5);
         },
         {"05 00 05 00 38 0A 0F 00 00 00 00"}},
        {"a range, then one of its columns hidden: the range around it stays one call's",
         [](n_xls_worksheet_v97 &s) {
             // Hiding one column of a range splits it. Column 2 comes out alone and hidden, and
             // columns 1 and 3 get their own records with the range's width 3256 (0x0CB8).
             s.of_set_column(1, 3, 12.0, nullptr, false);
             s.of_set_column_hidden(2, true);
         },
         {"02 00 02 00 B8 0C 0F 00 01 00 00", "01 00 01 00 B8 0C 0F 00 00 00 00",
          "03 00 03 00 B8 0C 0F 00 00 00 00"}},
        {"a range without a hidden state keeps the column hidden",
         [](n_xls_worksheet_v97 &s) {
             s.of_set_column_hidden(0, true);
             // Passing nullopt as the hidden state keeps column 0's earlier hidden setting, while
             // column 1 gets 0.
             s.of_set_column(0, 1, std::optional<double>(10.0), nullptr, std::nullopt);
         },
         {"00 00 00 00 B8 0A 0F 00 01 00 00", "01 00 01 00 B8 0A 0F 00 00 00 00"}},
        {"a format, then a width: the format's copy stays",
         [f](n_xls_worksheet_v97 &s) { s.of_set_column_format(4, f); s.of_set_column_width(4, 10.0); },
         {"04 00 04 00 B8 0A 11 00 00 00 00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        n_xls_worksheet_v97 s;
        s.invo_workbook = &book;
        c.calls(s);
        s.of_close();
        CaptureStream out;
        s.of_write_data(out);
        std::vector<std::string> infos;
        for (const Rec &r : split(out.bytes()))
            if (r.id == COLINFO)
                infos.push_back(hex(r.bytes.mid(4)));
        EXPECT_EQ(infos, c.infos);
    }
}

TEST_F(ColumnTest, RangeWithFormatUsesARegisteredCopy)
{
    n_xls_format *f = newFormat();
    f->of_set_bold(true);
    // A range with a format writes XF 17 and hidden flag 1 in one record for columns 1..3. The XF
    // belongs to a copy, since f's own ii_xf_index stays 0.
    sheet.of_set_column(1, 3, 12.0, f, true);
    const QList<QByteArray> infos = records(COLINFO);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(hex(infos[0]), "7D 00 0B 00 01 00 03 00 B8 0C 11 00 01 00 00");   // XF 17
    EXPECT_EQ(f->ii_xf_index, 0);   // the caller's object is not registered by the column
}

TEST_F(ColumnTest, AReversedRangeHoldsNoColumnAndIsRefused)
{
    // A first column above the last is refused with -2. It changes no pixel size and writes no
    // COLINFO.
    EXPECT_EQ(sheet.of_set_column(4, 2, 10.0, nullptr, true), -2);
    EXPECT_EQ(sheet.of_size_col(3), 64);
    EXPECT_TRUE(records(COLINFO).isEmpty());
}

TEST_F(ColumnTest, ColumnsBeyondTheSheetAreRefused)
{
    // Columns are checked before any 16-bit cut, so 65539 is refused rather than written as column
    // 3. A range whose end, 300, passes 255 is refused whole.
    EXPECT_EQ(sheet.of_set_column_width(256, 10.0), -2);
    EXPECT_EQ(sheet.of_set_column_width(65536 + 3, 10.0), -2);   // not column 3
    EXPECT_EQ(sheet.of_set_column_hidden(-1, true), -2);
    EXPECT_EQ(sheet.of_set_column(250, 300, 10.0, nullptr, false), -2);
    EXPECT_EQ(sheet.of_size_col(3), 64);
    EXPECT_TRUE(records(COLINFO).isEmpty());
}

// ---- rows ------------------------------------------------------------------------------------

using RowTest = SheetTest;

TEST_F(RowTest, ExcelHeightAndPixels)
{
    // Heights become twips at 20 per point, rounded to the nearest multiple of 5 with halves going
    // up. So 15.3 gives 306 and then 305, 12.125 gives 242.5 and then 245, and 12.1 gives 242 and
    // then 240.
    const std::pair<double, quint16> heights[] = {{15, 300},   {12.75, 255}, {15.3, 305},
                                                  {12.1, 240}, {12.125, 245}, {12.875, 260}};
    for (const auto &[h, twips] : heights)
        EXPECT_EQ(sheet.of_get_excel_height(h), twips) << h;
    sheet.of_set_row_height(1, 15.0);
    sheet.of_set_row_height(2, 12.75);
    sheet.of_set_row_height(3, 0.0);
    sheet.of_set_row_hidden(1, true);
    // Pixel heights: the default is 17, 15 gives 20, 12.75 gives 17 and 0 gives 0. Hiding row 1
    // leaves it at 20.
    EXPECT_EQ(sheet.of_size_row(0), 17);
    EXPECT_EQ(sheet.of_size_row(1), 20);
    EXPECT_EQ(sheet.of_size_row(2), 17);
    EXPECT_EQ(sheet.of_size_row(3), 0);
}

TEST_F(RowTest, RowRecordsCombineGivenAndRememberedSettings)
{
    n_xls_format *f = newFormat();
    f->of_set_italic(true);
    // Each setter call writes its own ROW record, six here, in call order. The body holds row,
    // first column, column after last, height, two zero fields, option flags and XF. Height 255
    // and XF 15 are the defaults.
    sheet.of_set_row_height(0, 12.75);
    // The integer overload takes 20 points directly, which is 400 twips.
    sheet.of_set_row_height(2, qint32(20));
    sheet.of_set_row_height(3, 15.3);
    // Hiding writes the height remembered for row 3 together with flag 0x0020.
    sheet.of_set_row_hidden(3, true);
    // Un-hiding still writes a record, with the default height and without 0x0020.
    sheet.of_set_row_hidden(5, false);
    // The format record sets flag 0x0080 and XF 17 and keeps row 5 unhidden.
    sheet.of_set_row_format(5, f);
    const QList<QByteArray> rows = records(ROW);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(hex(rows[0]), "08 02 10 00 00 00 00 00 00 00 FF 00 00 00 00 00 40 01 0F 00");
    EXPECT_EQ(hex(rows[1].mid(10, 2)), "90 01");          // 400 twips
    EXPECT_EQ(hex(rows[2].mid(10, 2)), "31 01");          // 305
    EXPECT_EQ(hex(rows[3].mid(10)), "32 01 00 00 00 00 60 01 0F 00");   // 306, hidden
    EXPECT_EQ(hex(rows[4].mid(10)), "FF 00 00 00 00 00 40 01 0F 00");
    EXPECT_EQ(hex(rows[5].mid(10)), "FF 00 00 00 00 00 C0 01 11 00");   // format, not hidden
}

TEST_F(RowTest, RowsBeyondTheSheetAreRefusedNotWrapped)
{
    // Rows are checked before any cut. 65536 and 65540 are refused with -2 instead of landing on
    // rows 0 and 4, and -1 is refused too. Row 65535 is accepted and writes the only ROW record.
    EXPECT_EQ(sheet.of_set_row_height(65536, 20.0), -2);
    EXPECT_EQ(sheet.of_set_row_hidden(65536 + 4, true), -2);
    EXPECT_EQ(sheet.of_set_row_format(-1, newFormat()), -2);
    EXPECT_EQ(sheet.of_set_row_height(65535, 20.0), 1);
    EXPECT_EQ(sheet.of_size_row(0), 17);
    EXPECT_EQ(sheet.of_size_row(4), 17);
    EXPECT_EQ(records(ROW).size(), 1);
}

TEST_F(RowTest, EveryRowOfAFullSheetKeepsItsOwnFormat)
{
    // Settings are found by key, so a journal of tens of thousands of rows gets each row's
    // own format back; every tenth row carries a format of its own.
    n_xls_format *f = newFormat();
    f->of_set_bold(true);
    for (qint32 row = 0; row < 65536; ++row) {
        sheet.of_set_row_height(row, 15.0);
        if (row % 10 == 0)
            sheet.of_set_row_format(row, f);
    }
    // Cell writes pick up their row's format. 65530 is a multiple of 10, so its NUMBER (0x0203)
    // carries XF 17, while 65531 gets the default 15. The XF sits at byte 8, after the header, row
    // and column.
    sheet.of_write(65530, 1, 1.0);
    sheet.of_write(65531, 1, 1.0);
    const QList<QByteArray> numbers = records(0x0203);
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(quint8(numbers[0][8]), 17);
    EXPECT_EQ(quint8(numbers[1][8]), 15);
    // 15 points give 20 pixels on the last row, the same as on row 1.
    EXPECT_EQ(sheet.of_size_row(65535), 20);
}
