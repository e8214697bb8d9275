#pragma once
// The abstract sheet. The BIFF8 (n_xls_worksheet_v97) and BIFF5 (n_xls_worksheet_v5) sheets
// derive from it. Positions count from 0 (rows 0..65535 in BIFF8, 0..16383 in BIFF5, columns
// 0..255); a null format pointer means the cell gets no format of its own. Cell, merge and
// picture positions are wide integers, so that a row or column beyond the sheet reaches the
// sheet whole and is refused there instead of wrapping round onto the top of the sheet.
//
// The base does real work only where a text comes as UTF-16LE bytes: those forms convert with
// to_ansi and call the text form of the same operation (the merged write included), and
// of_get_name_unicode converts of_get_name with to_unicode. A sheet whose text forms forward
// to its byte-string forms (the BIFF8 sheet) must override those byte-string forms itself.
// Every other operation is a stub returning 0 that the concrete sheets override.
// A derived class that overrides one overload of a name hides the others: add
// `using n_xls_worksheet::of_write;` (and so on) to keep them callable.
#include "export/xlsbase/n_xls_subroutines_v97.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>
#include <optional>

class n_xls_format;

class n_xls_worksheet {
public:
    n_xls_worksheet();
    virtual ~n_xls_worksheet();
    n_xls_worksheet(const n_xls_worksheet &) = delete;
    n_xls_worksheet &operator=(const n_xls_worksheet &) = delete;

    // The sheet's name as text; the workbook that adds the sheet stores it.
    QString is_worksheetname;
    std::unique_ptr<n_xls_subroutines_v97> invo_sub;

    // Cell writes.
    virtual int of_write(qint64 ai_row, qint64 ai_col, double adb_num);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QString &as_str);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QTime &at_time);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QDateTime &adt_datetime);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QDate &ad_date);
    virtual int of_write(qint64 ai_row, qint64 ai_col);
    virtual int of_write(qint64 ai_row, qint64 ai_col, double adb_num, n_xls_format *anvo_format);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QString &as_str, n_xls_format *anvo_format);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str, n_xls_format *anvo_format);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QTime &at_time, n_xls_format *anvo_format);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QDateTime &adt_datetime, n_xls_format *anvo_format);
    virtual int of_write(qint64 ai_row, qint64 ai_col, const QDate &ad_date, n_xls_format *anvo_format);
    virtual int of_write(qint64 ai_row, qint64 ai_col, n_xls_format *anvo_format);

    // Row and column settings.
    virtual int of_set_row_height(qint32 al_row, qint32 al_height);
    virtual int of_set_row_format(qint32 al_row, n_xls_format *anvo_format);
    virtual int of_set_row_hidden(qint32 al_row, bool ab_hidden);
    virtual int of_set_column_width(qint32 al_col, qint32 al_width);
    virtual int of_set_column_format(qint32 al_col, n_xls_format *anvo_format);
    virtual int of_set_column_hidden(qint32 al_col, bool ab_hidden);

    // Merged writes: the rectangle becomes one merged cell showing the value.
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, double adb_num, n_xls_format *anvo_format);
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, const QByteArray &ab_unicode_str, n_xls_format *anvo_format);
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, const QString &as_str, n_xls_format *anvo_format);
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, const QTime &at_time, n_xls_format *anvo_format);
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, const QDateTime &adt_datetime, n_xls_format *anvo_format);
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, const QDate &ad_date, n_xls_format *anvo_format);
    virtual int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                               qint64 ai_last_col, n_xls_format *anvo_format);

    // The sheet's name.
    virtual QString of_get_name();
    virtual QByteArray of_get_name_unicode();

    // The sheet within the workbook.
    virtual int of_select();
    virtual int of_activate();
    virtual int of_set_first_sheet();
    virtual int of_protect(const QString &as_password);

    // Column range.
    virtual int of_set_column(qint64 ai_firstcol, qint64 ai_lastcol, double ad_width,
                              n_xls_format *anvo_format, bool ab_hidden);

    // Selection and panes.
    virtual int of_set_selection(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col);
    virtual int of_set_selection(qint64 ai_row, qint64 ai_col);
    virtual int of_thaw_panes(double ad_y, double ad_x, qint64 ai_rowtop, qint64 ai_colleft);
    virtual int of_freeze_panes(qint64 ai_row, qint64 ai_col, qint64 ai_rowtop, qint64 ai_colleft);

    // Page set-up and printing.
    virtual int of_set_portrait();
    virtual int of_set_landscape();
    virtual int of_set_paper(qint64 ai_paper_size);
    virtual int of_set_paper();
    virtual int of_set_header(const QString &as_header, double ad_margin_head);
    virtual int of_set_footer(const QString &as_footer, double ad_margin_foot);
    virtual int of_set_header(const QByteArray &ab_header, double ad_margin_head);
    virtual int of_set_footer(const QByteArray &ab_footer, double ad_margin_foot);
    virtual int of_center_horizontally();
    virtual int of_center_horizontally(bool ab_option);
    virtual int of_center_vertically();
    virtual int of_center_vertically(bool ab_option);
    virtual int of_set_margins(double ad_margin);
    virtual int of_set_margins_lr(double ad_margin);
    virtual int of_set_margins_tb(double ad_margin);
    virtual int of_set_margin_left(double ad_margin);
    virtual int of_set_margin_right(double ad_margin);
    virtual int of_set_margin_top(double ad_margin);
    virtual int of_set_margin_bottom(double ad_margin);
    virtual int of_repeat_rows(qint64 ai_first_row, qint64 ai_last_row);
    virtual int of_repeat_columns(qint64 ai_first_col, qint64 ai_last_col);
    virtual int of_print_area(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col);
    virtual int of_hide_gridlines(qint64 ai_option);
    virtual int of_print_row_col_headers(bool ab_print_headers);
    virtual int of_fit_to_pages(qint64 ai_width, qint64 ai_height);
    virtual int of_add_h_pagebreak(qint64 ai_hbreak);
    virtual int of_add_v_pagebreak(qint64 ai_vbreak);
    virtual int of_set_zoom(qint64 ai_scale);
    virtual int of_set_print_scale(qint64 ai_scale);

    // Row height and column width with fractions.
    virtual int of_set_row_height(qint32 al_row, double ad_height);
    virtual int of_set_column_width(qint32 al_col, double ad_width);

    // Pictures.
    virtual int of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename,
                                 quint16 ai_x, quint16 ai_y, double ad_scale_width, double ad_scale_height);
    virtual int of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename);
    virtual int of_insert_bitmap(qint64 ai_row, qint64 ai_col, const QString &as_bitmap_filename,
                                 quint16 ai_x, quint16 ai_y);

    // A number that may hold no value (a null field of a report): without one the cell is a
    // blank cell that keeps the format, as null dates and times (invalid QDate, QTime,
    // QDateTime) are in the concrete sheets.
    int of_write(qint64 ai_row, qint64 ai_col, std::optional<double> adb_num, n_xls_format *anvo_format)
    { return adb_num ? of_write(ai_row, ai_col, *adb_num, anvo_format) : of_write(ai_row, ai_col, anvo_format); }

    // Text literals go to the text forms (a plain "abc" would fit both text overloads).
    int of_write(qint64 ai_row, qint64 ai_col, const char *as_str)
    { return of_write(ai_row, ai_col, QString::fromUtf8(as_str)); }
    int of_write(qint64 ai_row, qint64 ai_col, const char *as_str, n_xls_format *anvo_format)
    { return of_write(ai_row, ai_col, QString::fromUtf8(as_str), anvo_format); }
    int of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row, qint64 ai_last_col,
                       const char *as_str, n_xls_format *anvo_format)
    { return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, QString::fromUtf8(as_str), anvo_format); }
    int of_set_header(const char *as_header, double ad_margin_head)
    { return of_set_header(QString::fromUtf8(as_header), ad_margin_head); }
    int of_set_footer(const char *as_footer, double ad_margin_foot)
    { return of_set_footer(QString::fromUtf8(as_footer), ad_margin_foot); }
};
