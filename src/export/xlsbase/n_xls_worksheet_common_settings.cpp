// Sheet-level settings and their records: window, panes and selection; page setup and print
// options; margins, header and footer; page breaks; protection.
#include "export/xlsbase/n_xls_worksheet_common.h"

#include "export/xlsbase/worksheet_record.h"
#include "export/xlsbase/n_associated_ulong_srv.h"
#include "export/xlsbase/n_xls_workbook.h"
#include "export/xlsbase/uf_bit.h"

#include <cmath>

using xlsws::Record;
using xlsws::refuse;

namespace {
// Rows and columns are taken wide and refused (-2) beyond the sheet, as the cells are: cut to
// 16 bits at the call they would land on a row or column near the top of the sheet.
bool isColumn(qint64 col)
{
    // The bound is exclusive, so il_xls_colmax itself is already outside the sheet; negative
    // columns are refused as well.
    return col >= 0 && col < qint64(n_xls_worksheet_common::il_xls_colmax);
}

// A value of one of the records' 16-bit fields (paper size, pages to fit).
bool is16(qint64 value)
{
    // Negative values and values above 0xFFFF are refused, so the later cast to quint16 keeps the
    // value the caller gave.
    return value >= 0 && value <= 0xFFFF;
}
} // namespace

// ---- window, panes and selection -------------------------------------------------------------

int n_xls_worksheet_common::of_hide_gridlines(qint64 ai_option)
{
    // 0 shows every grid line, 1 hides the printed ones, any other value hides both.
    if (ai_option == 0) {
        ib_print_gridlines = true;
        ib_screen_gridlines = true;
    } else if (ai_option == 1) {
        ib_print_gridlines = false;
        ib_screen_gridlines = true;
    } else {
        ib_print_gridlines = false;
        ib_screen_gridlines = false;
    }
    return 1;
}

int n_xls_worksheet_common::of_set_zoom(qint64 ai_scale)
{
    // Same 10 to 400 range as the print scale. A refused zoom returns -1, not the -2 used for
    // out-of-sheet rows and columns, and leaves ii_zoom unchanged.
    if (ai_scale < 10 || ai_scale > 400) {
        refuse(is_texts.zoom);
        return -1;
    }
    ii_zoom = qint16(ai_scale);
    return 1;
}

int n_xls_worksheet_common::of_select()
{
    // The flag only matters when WINDOW2 is written: of_window2_flags adds 0x0200 for it.
    ib_selected = true;
    return 1;
}

// The workbook counts its sheets from 1 (0 meaning none) and converts when it writes WINDOW1,
// so the sheet hands over its own position unchanged.
int n_xls_worksheet_common::of_activate()
{
    // Activation goes through of_select, so an active sheet is always a selected one. The position
    // reaches the workbook only when the selection returned 1 and a workbook is attached.
    const int result = of_select();
    if (result == 1 && invo_workbook)
        invo_workbook->ii_activesheet = qint16(ii_index);
    return result;
}

int n_xls_worksheet_common::of_set_first_sheet()
{
    // Without a workbook the call still returns 1 and changes nothing.
    if (invo_workbook)
        invo_workbook->ii_firstsheet = qint16(ii_index);
    return 1;
}

int n_xls_worksheet_common::of_set_selection(qint64 ai_row, qint64 ai_col)
{
    // A single cell becomes a one-cell range; for example (3, 2) is rows 3 to 3 and columns 2 to
    // 2.
    return of_set_selection(ai_row, ai_col, ai_row, ai_col);
}

int n_xls_worksheet_common::of_set_selection(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                          qint64 ai_last_col)
{
    // Every corner is checked before any field changes, so a refused call leaves the earlier
    // selection intact. The corners need not be in order, because of_store_selection sorts them
    // when it writes the range.
    if (!of_is_row(ai_first_row) || !of_is_row(ai_last_row) || !isColumn(ai_first_col) || !isColumn(ai_last_col))
        return -2;
    invo_selection->ii_first_row = ai_first_row;
    invo_selection->ii_first_col = qint16(ai_first_col);
    invo_selection->ii_last_row = ai_last_row;
    invo_selection->ii_last_col = qint16(ai_last_col);
    return 1;
}

int n_xls_worksheet_common::of_freeze_panes(qint64 ai_row, qint64 ai_col, qint64 ai_rowtop, qint64 ai_colleft)
{
    // This overload always supplies a top row and a left column, so both ib_rowtop_set and
    // ib_colleft_set end up true. of_store_panes then writes these values instead of deriving them
    // from the split.
    return of_freeze_panes(ai_row, ai_col, std::optional<quint16>(ai_rowtop), std::optional<quint16>(ai_colleft));
}

int n_xls_worksheet_common::of_thaw_panes(double ad_y, double ad_x, qint64 ai_rowtop, qint64 ai_colleft)
{
    // Likewise always supplies both, so the split panes do not fall back to row 0 and column 0
    // when stored.
    return of_thaw_panes(ad_y, ad_x, std::optional<quint16>(ai_rowtop), std::optional<quint16>(ai_colleft));
}

int n_xls_worksheet_common::of_freeze_panes(qint64 ai_row, qint64 ai_col, std::optional<qint64> ai_rowtop,
                                         std::optional<qint64> ai_colleft)
{
    // All positions are checked before the panes object is created or touched, so a refused call
    // keeps the earlier pane settings.
    if (!of_is_row(ai_row) || !isColumn(ai_col) || (ai_rowtop && !of_is_row(*ai_rowtop))
        || (ai_colleft && !isColumn(*ai_colleft)))
        return -2;
    // Created on first use and then reused, so a later freeze or thaw overwrites an earlier one
    // and only the latest call counts.
    if (!invo_panes)
        invo_panes = std::make_unique<n_xls_panes>();
    // A frozen split keeps whole row and column numbers in the same double fields that thawed
    // panes use for positions; of_store_panes truncates them back.
    invo_panes->id_y = double(ai_row);
    invo_panes->id_x = double(ai_col);
    invo_panes->ii_rowtop = quint16(ai_rowtop.value_or(0));
    invo_panes->ii_colleft = quint16(ai_colleft.value_or(0));
    // Without a given top row or left column, of_store_panes uses the split row and column when
    // frozen, and 0 when thawed.
    ib_rowtop_set = ai_rowtop.has_value();
    ib_colleft_set = ai_colleft.has_value();
    ib_frozen = true;
    return 1;
}

int n_xls_worksheet_common::of_thaw_panes(double ad_y, double ad_x, std::optional<qint64> ai_rowtop,
                                       std::optional<qint64> ai_colleft)
{
    // The split positions themselves are doubles and are not checked; only the optional top row
    // and left column must lie in the sheet.
    if ((ai_rowtop && !of_is_row(*ai_rowtop)) || (ai_colleft && !isColumn(*ai_colleft)))
        return -2;
    if (!invo_panes)
        invo_panes = std::make_unique<n_xls_panes>();
    invo_panes->id_y = ad_y;
    invo_panes->id_x = ad_x;
    invo_panes->ii_rowtop = quint16(ai_rowtop.value_or(0));
    invo_panes->ii_colleft = quint16(ai_colleft.value_or(0));
    ib_rowtop_set = ai_rowtop.has_value();
    ib_colleft_set = ai_colleft.has_value();
    ib_frozen = false;
    return 1;
}


int n_xls_worksheet_common::of_store_zoom()
{
    // The default 100 writes no record at all; any other zoom is written as a numerator over a
    // denominator of 100.
    if (ii_zoom == 100)
        return 1;
    of_append_data(Record(0x00A0, 4).v(quint32(ii_zoom)).v(100));
    return 1;
}

int n_xls_worksheet_common::of_store_panes(const n_xls_panes &anvo_panes)
{
    quint32 x, y, rowtop, colleft;
    if (ib_frozen) {
        // Frozen panes count rows and columns: freezing at row 2, column 1 writes y = 2 and x = 1,
        // and without an explicit top row and left column the scrolled part starts right at the
        // split.
        y = quint32(qint64(std::trunc(anvo_panes.id_y)));
        x = quint32(qint64(std::trunc(anvo_panes.id_x)));
        rowtop = ib_rowtop_set ? anvo_panes.ii_rowtop : y;
        colleft = ib_colleft_set ? anvo_panes.ii_colleft : x;
    } else {
        rowtop = ib_rowtop_set ? anvo_panes.ii_rowtop : 0;
        colleft = ib_colleft_set ? anvo_panes.ii_colleft : 0;
        // Split positions in twips, as the format expects for split panes.
        y = quint32(qint64(std::trunc(20 * anvo_panes.id_y + 255)));
        x = quint32(qint64(std::trunc(113.879 * anvo_panes.id_x + 390)));
    }
    // Only the low 16 bits are tested, since the record holds five two-byte fields. Both splits
    // give pane 0, x alone 1, y alone 2 and neither 3. ii_active_pane is read by
    // of_store_selection, so the panes must be stored before the selection for both records to
    // name the same pane.
    const bool hasX = (x & 0xFFFF) != 0, hasY = (y & 0xFFFF) != 0;
    if (hasX && hasY)
        ii_active_pane = 0;
    else if (hasX)
        ii_active_pane = 1;
    else if (hasY)
        ii_active_pane = 2;
    else
        ii_active_pane = 3;
    Record r(0x0041, 10);
    r.v(x).v(y).v(rowtop).v(colleft).v(quint32(ii_active_pane));
    of_append_data(r);
    return 1;
}

quint32 n_xls_worksheet_common::of_window2_flags() const
{
    quint32 flags = 0x04B4;   // headings, zeros, automatic grid colour, outline symbols, paged
    // For example, a selected sheet with screen gridlines and no freeze gives 0x04B4 | 0x0002 |
    // 0x0200 = 0x06B6.
    if (ib_screen_gridlines)
        flags |= 0x0002;
    if (ib_frozen)
        flags |= 0x0008;
    if (ib_selected)
        flags |= 0x0200;
    return flags;
}

int n_xls_worksheet_common::of_store_selection(const n_xls_selection &anvo_selection)
{
    // The range is put in order, but the active cell keeps the first corner as the caller gave it.
    // A selection from (5, 3) to (2, 1) writes active cell (5, 3) and rows 2 to 5, columns 1 to 3.
    quint16 rowFirst = anvo_selection.ii_first_row, rowLast = anvo_selection.ii_last_row;
    qint16 colFirst = anvo_selection.ii_first_col, colLast = anvo_selection.ii_last_col;
    if (rowFirst > rowLast)
        std::swap(rowFirst, rowLast);
    if (colFirst > colLast)
        std::swap(colFirst, colLast);
    // The 15 bytes are: the pane in one byte, the active cell, a 0 and a range count of 1, then
    // the range with two-byte rows and one-byte columns.
    Record r(0x001D, 15);
    r.C(quint32(ii_active_pane)).v(anvo_selection.ii_first_row).v(quint32(quint16(anvo_selection.ii_first_col)));
    r.v(0).v(1).v(rowFirst).v(rowLast).C(quint32(quint16(colFirst))).C(quint32(quint16(colLast)));
    of_append_data(r);
    return 1;
}

// ---- page setup and print options ------------------------------------------------------------

int n_xls_worksheet_common::of_set_portrait()
{
    // of_store_setup writes this doubled, so portrait gives option bits 2 and landscape gives 0.
    ii_orientation = 1;
    return 1;
}

int n_xls_worksheet_common::of_set_landscape()
{
    ii_orientation = 0;
    return 1;
}

int n_xls_worksheet_common::of_set_paper(qint64 ai_paper_size)
{
    // A paper size of 0 is accepted too, and the argument-less of_set_paper sets exactly that.
    if (!is16(ai_paper_size))
        return -2;
    ii_paper_size = quint16(ai_paper_size);
    return 1;
}

int n_xls_worksheet_common::of_set_paper()
{
    return of_set_paper(qint64(0));
}

int n_xls_worksheet_common::of_fit_to_pages(qint64 ai_width, qint64 ai_height)
{
    if (!is16(ai_width) || !is16(ai_height))
        return -2;
    // This turns on the fit flag that of_store_wsbool writes, and a later of_set_print_scale turns
    // it off again, so the last of the two calls decides.
    ib_fit_page = true;
    ii_fit_width = quint16(ai_width);
    ii_fit_height = quint16(ai_height);
    return 1;
}

int n_xls_worksheet_common::of_set_print_scale(qint64 ai_scale)
{
    // A refused scale leaves both the scale and the fit flag as they were.
    if (ai_scale < 10 || ai_scale > 400) {
        refuse(is_texts.print_scale);
        return -1;
    }
    ib_fit_page = false;
    ii_print_scale = qint16(ai_scale);
    return 1;
}

int n_xls_worksheet_common::of_center_horizontally(bool ab_option)
{
    // Kept as 0 or 1 because of_store_hcenter writes the field itself into its two-byte record.
    ii_hcenter = ab_option ? 1 : 0;
    return 1;
}

int n_xls_worksheet_common::of_center_horizontally()
{
    return of_center_horizontally(true);
}

int n_xls_worksheet_common::of_center_vertically(bool ab_option)
{
    ii_vcenter = ab_option ? 1 : 0;
    return 1;
}

int n_xls_worksheet_common::of_center_vertically()
{
    return of_center_vertically(true);
}

int n_xls_worksheet_common::of_print_row_col_headers(bool ab_print_headers)
{
    ib_print_headers = ab_print_headers;
    return 1;
}

int n_xls_worksheet_common::of_repeat_rows(qint64 ai_first_row, qint64 ai_last_row)
{
    // The two rows are not compared with each other; a refused call leaves the earlier title rows
    // unchanged.
    if (!of_is_row(ai_first_row) || !of_is_row(ai_last_row))
        return -2;
    ii_title_rowmin = quint16(ai_first_row);
    ii_title_rowmax = quint16(ai_last_row);
    return 1;
}

int n_xls_worksheet_common::of_repeat_columns(qint64 ai_first_col, qint64 ai_last_col)
{
    if (!isColumn(ai_first_col) || !isColumn(ai_last_col))
        return -2;
    ii_title_colmin = qint16(ai_first_col);
    ii_title_colmax = qint16(ai_last_col);
    return 1;
}

int n_xls_worksheet_common::of_print_area(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                       qint64 ai_last_col)
{
    // All four bounds are checked before any of them is stored, so a refused area keeps the
    // earlier one whole.
    if (!of_is_row(ai_first_row) || !of_is_row(ai_last_row) || !isColumn(ai_first_col) || !isColumn(ai_last_col))
        return -2;
    ii_print_rowmin = quint16(ai_first_row);
    ii_print_colmin = qint16(ai_first_col);
    ii_print_rowmax = quint16(ai_last_row);
    ii_print_colmax = qint16(ai_last_col);
    return 1;
}

// Shared writer for the two-byte records. toHeader chooses between of_append_header and
// of_append_data, which decides where the record lands among the sheet's records.
int n_xls_worksheet_common::storeShort(quint16 id, quint16 value, bool toHeader)
{
    Record record(id, 2);
    record.v(value);
    if (toHeader)
        of_append_header(record);
    else
        of_append_data(record);
    return 1;
}

int n_xls_worksheet_common::of_store_print_headers()
{
    return storeShort(0x002A, ib_print_headers ? 1 : 0, true);
}

int n_xls_worksheet_common::of_store_print_gridlines()
{
    return storeShort(0x002B, ib_print_gridlines ? 1 : 0, true);
}

int n_xls_worksheet_common::of_store_gridset()
{
    // This record carries the inverse of the flag: printed gridlines give 0 here and 1 in
    // of_store_print_gridlines.
    return storeShort(0x0082, ib_print_gridlines ? 0 : 1, true);
}

int n_xls_worksheet_common::of_store_wsbool()
{
    // The two values differ only in bit 0x0100, which is set when fitting to pages.
    return storeShort(0x0081, ib_fit_page ? 0x05C1 : 0x04C1, true);
}

int n_xls_worksheet_common::of_store_hcenter()
{
    return storeShort(0x0083, ii_hcenter, false);
}

int n_xls_worksheet_common::of_store_vcenter()
{
    return storeShort(0x0084, ii_vcenter, false);
}

int n_xls_worksheet_common::of_store_setup()
{
    // The 34 bytes hold the paper size, the print scale, a 1, the pages wide and tall, the
    // orientation bits, two 600s, and the header and footer margins as doubles, followed by a
    // final 1.
    Record r(0x00A1, 34);
    r.v(ii_paper_size).v(quint32(quint16(ii_print_scale))).v(1).v(ii_fit_width).v(ii_fit_height);
    r.v(quint32(2 * quint16(ii_orientation))).v(600).v(600).d(id_margin_head).d(id_margin_foot).v(1);
    of_append_header(r);
    return 1;
}

// ---- margins, header and footer --------------------------------------------------------------

int n_xls_worksheet_common::of_set_margin_left(double ad_margin)
{
    id_margin_left = ad_margin;
    return 1;
}

int n_xls_worksheet_common::of_set_margin_right(double ad_margin)
{
    id_margin_right = ad_margin;
    return 1;
}

int n_xls_worksheet_common::of_set_margin_top(double ad_margin)
{
    id_margin_top = ad_margin;
    return 1;
}

int n_xls_worksheet_common::of_set_margin_bottom(double ad_margin)
{
    id_margin_bottom = ad_margin;
    return 1;
}

int n_xls_worksheet_common::of_set_margins(double ad_margin)
{
    // Goes through the single setters. No value is checked, so zero and negative margins are
    // stored as given.
    of_set_margin_left(ad_margin);
    of_set_margin_right(ad_margin);
    of_set_margin_top(ad_margin);
    of_set_margin_bottom(ad_margin);
    return 1;
}

int n_xls_worksheet_common::of_set_margins_lr(double ad_margin)
{
    of_set_margin_left(ad_margin);
    of_set_margin_right(ad_margin);
    return 1;
}

int n_xls_worksheet_common::of_set_margins_tb(double ad_margin)
{
    of_set_margin_top(ad_margin);
    of_set_margin_bottom(ad_margin);
    return 1;
}

// A header or footer is whole UTF-16 units, fewer than 255 of them. Bytes of odd length would
// leave the record's count one byte short of the text behind it, so they are refused too.
int n_xls_worksheet_common::setHeaderOrFooter(const QByteArray &text, std::optional<double> margin,
                                           QByteArray &textField, double &marginField, const QString &refusal)
{
    // For example, 508 bytes are 254 units and pass, 510 bytes are 255 units and are refused, and
    // 7 bytes are refused as odd. On refusal both the text and the margin keep their earlier
    // values.
    if (text.size() % 2 != 0 || text.size() / 2.0 >= 255) {
        refuse(refusal);
        return -1;
    }
    textField = text;
    // The overloads without a margin reset it to 0.5 instead of keeping the earlier one.
    marginField = margin.value_or(0.5);
    return 1;
}

int n_xls_worksheet_common::of_set_header(const QByteArray &ab_header, double ad_margin_head)
{
    return setHeaderOrFooter(ab_header, ad_margin_head, ib_header, id_margin_head,
                             is_texts.header);
}

int n_xls_worksheet_common::of_set_footer(const QByteArray &ab_footer, double ad_margin_foot)
{
    return setHeaderOrFooter(ab_footer, ad_margin_foot, ib_footer, id_margin_foot,
                             is_texts.footer);
}

int n_xls_worksheet_common::of_set_header(const QByteArray &ab_header)
{
    return setHeaderOrFooter(ab_header, std::nullopt, ib_header, id_margin_head,
                             is_texts.header);
}

int n_xls_worksheet_common::of_set_footer(const QByteArray &ab_footer)
{
    return setHeaderOrFooter(ab_footer, std::nullopt, ib_footer, id_margin_foot,
                             is_texts.footer);
}

int n_xls_worksheet_common::of_set_header(const QString &as_header, double ad_margin_head)
{
    // The QString overloads convert through to_unicode of invo_sub, so the length checks apply to
    // the converted bytes, not to the characters.
    return of_set_header(invo_sub->to_unicode(as_header), ad_margin_head);
}

int n_xls_worksheet_common::of_set_footer(const QString &as_footer, double ad_margin_foot)
{
    return of_set_footer(invo_sub->to_unicode(as_footer), ad_margin_foot);
}

int n_xls_worksheet_common::of_set_header(const QString &as_header)
{
    return of_set_header(invo_sub->to_unicode(as_header));
}

int n_xls_worksheet_common::of_set_footer(const QString &as_footer)
{
    return of_set_footer(invo_sub->to_unicode(as_footer));
}

int n_xls_worksheet_common::storeMargin(quint16 id, double margin)
{
    // Each margin record is just the double, eight bytes long.
    of_append_data(Record(id, 8).d(margin));
    return 1;
}

int n_xls_worksheet_common::of_store_margin_left()
{
    return storeMargin(0x0026, id_margin_left);
}

int n_xls_worksheet_common::of_store_margin_right()
{
    return storeMargin(0x0027, id_margin_right);
}

int n_xls_worksheet_common::of_store_margin_top()
{
    return storeMargin(0x0028, id_margin_top);
}

int n_xls_worksheet_common::of_store_margin_bottom()
{
    return storeMargin(0x0029, id_margin_bottom);
}




// ---- page breaks -----------------------------------------------------------------------------

int n_xls_worksheet_common::of_add_h_pagebreak(qint64 ai_hbreak)
{
    if (!of_is_row(ai_hbreak))
        return -2;
    // Breaks are kept in call order, duplicates included; sorting and removing duplicates happen
    // on a copy at store time.
    ii_hbreaks.push_back(quint16(ai_hbreak));
    return 1;
}

int n_xls_worksheet_common::of_add_v_pagebreak(qint64 ai_vbreak)
{
    if (!isColumn(ai_vbreak))
        return -2;
    ii_vbreaks.push_back(quint16(ai_vbreak));
    return 1;
}

int n_xls_worksheet_common::of_sort_pagebreaks(std::vector<quint16> &ai_page_breaks)
{
    // Breaks at 0 are dropped, and a break is added only when of_get_key_index returns 0 for it,
    // so repeats are skipped. The keys are read back from index 1 after sorting; for example, 10,
    // 0, 4, 10 become the two keys 4 and 10 in sorted order.
    n_associated_ulong_srv keys;
    for (quint16 brk : ai_page_breaks) {
        if (brk == 0)
            continue;
        if (keys.of_get_key_index(quint32(brk)) == 0)
            keys.of_add_key(quint32(brk));
    }
    keys.of_sort_keys();
    std::vector<quint16> sorted;
    const quint32 n = keys.of_get_keys_count();
    for (quint32 i = 1; i <= n; ++i)
        sorted.push_back(quint16(keys.of_get_key(i).value_or(0)));
    ai_page_breaks = sorted;
    return 1;
}

int n_xls_worksheet_common::of_store_hbreak()
{
    std::vector<quint16> breaks = ii_hbreaks;
    of_sort_pagebreaks(breaks);
    // With no breaks, or only breaks at 0, no record is written.
    return breaks.empty() ? 1 : of_store_breaks(0x001B, breaks, 0x00FF);
}

int n_xls_worksheet_common::of_store_vbreak()
{
    std::vector<quint16> breaks = ii_vbreaks;
    of_sort_pagebreaks(breaks);
    // Horizontal breaks span columns up to 0x00FF, and vertical breaks span rows up to 0xFFFF.
    return breaks.empty() ? 1 : of_store_breaks(0x001A, breaks, 0xFFFF);
}

// Each break with the span it cuts across: from the first row or column to `span_end`.
int n_xls_worksheet_common::of_store_breaks(quint16 ai_id, const std::vector<quint16> &ai_breaks,
                                            quint16 ai_span_end)
{
    const quint16 n = quint16(ai_breaks.size());
    // The length is 2 bytes plus 6 per break; for example, three breaks give 20 bytes, each break
    // being three 16-bit fields: position, 0 and span end.
    Record r(ai_id, quint16(2 + 6 * n));
    r.v(n);
    for (quint16 at : ai_breaks)
        r.v(at).v(0).v(ai_span_end);
    of_append_header(r);
    return 1;
}

// ---- protection ------------------------------------------------------------------------------

int n_xls_worksheet_common::of_protect(const QString &as_password)
{
    // The password is kept as given and only encoded when of_store_password runs; calling again
    // replaces it.
    ib_protect = true;
    is_password = as_password;
    return 1;
}

quint32 n_xls_worksheet_common::of_encode_password(const QString &as_password) const
{
    const int n = int(as_password.size());
    if (n == 0)
        return 0;
    quint32 r = 0;
    // For each character, the low 15 bits of its shifted code are combined with bits 15 to 29
    // moved down to the bottom, then XORed into r. For example, "A" (0x41) at position 1 gives
    // 0x82, then XOR with length 1 gives 0x83 and XOR with 0xCE4B gives 0xCEC8.
    for (int i = 1; i <= n; ++i) {
        const quint32 c = as_password.at(i - 1).unicode();
        const quint32 v = uf_bitshl(c, i);   // positions of 32 and above shift everything out
        const quint32 low = uf_bitand(v, 0x7FFF);
        const quint32 high = uf_bitshr(uf_bitand(v, uf_bitshl(0x7FFF, 15)), 15);
        r = uf_bitxor(r, uf_bitor(low, high));
    }
    r = uf_bitxor(r, quint32(n));
    r = uf_bitxor(r, 0xCE4B);
    return r;
}

int n_xls_worksheet_common::of_store_protect()
{
    if (!ib_protect)
        return 1;
    // The record is written only after of_protect has been called.
    of_append_header(Record(0x0012, 2).v(1));
    return 1;
}

int n_xls_worksheet_common::of_store_password()
{
    if (!ib_protect)
        return 1;
    // Only the low 16 bits of the encoded value fit the two-byte record.
    of_append_header(Record(0x0013, 2).v(of_encode_password(is_password) & 0xFFFF));
    return 1;
}
