/*
 * The abstract sheet's bodies: each form that takes UTF-16 bytes converts them with invo_sub and
 * hands the result to the virtual text form of the same operation, so a concrete sheet only
 * overrides the text forms. The name goes the other way, from of_get_name through to_unicode.
 * Every other operation does nothing and returns 0 until a concrete sheet overrides it.
 */
#include "export/xlsbase/n_xls_worksheet.h"

// The converter is built here, so the converting forms below can use invo_sub from the first call
// on.
n_xls_worksheet::n_xls_worksheet() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}
n_xls_worksheet::~n_xls_worksheet() = default;

// The forms that take UTF-16 bytes convert and go through the text form of the same operation.
int n_xls_worksheet::of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str)
{
    // The converted text reaches the text overload through virtual dispatch. A sheet whose text
    // form forwarded back to this byte form would have the two call each other without end, so
    // such a sheet overrides this form itself.
    return of_write(ai_row, ai_col, invo_sub->to_ansi(ab_unicode_str));
}

int n_xls_worksheet::of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str, n_xls_format *anvo_format)
{
    // The format pointer passes through unchanged, null included.
    return of_write(ai_row, ai_col, invo_sub->to_ansi(ab_unicode_str), anvo_format);
}

// Converted as well, so that a sheet with text forms only does not drop a merged UTF-16 text.
int n_xls_worksheet::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                    qint64 ai_last_col, const QByteArray &ab_unicode_str, n_xls_format *anvo_format)
{
    // The rectangle's corners are passed on untouched; range checks belong to the concrete sheet's
    // text form.
    return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col,
                          invo_sub->to_ansi(ab_unicode_str), anvo_format);
}

QByteArray n_xls_worksheet::of_get_name_unicode()
{
    // Without an override of of_get_name this converts the base's empty name.
    return invo_sub->to_unicode(of_get_name());
}

int n_xls_worksheet::of_set_header(const QByteArray &ab_header, double ad_margin_head)
{
    // Only the text is converted; the margin reaches the text form as given.
    return of_set_header(invo_sub->to_ansi(ab_header), ad_margin_head);
}

int n_xls_worksheet::of_set_footer(const QByteArray &ab_footer, double ad_margin_foot)
{
    // Same path as the header: converted footer text, margin unchanged.
    return of_set_footer(invo_sub->to_ansi(ab_footer), ad_margin_foot);
}

// Everything below is carried out by the concrete sheets.
int n_xls_worksheet::of_write(qint64, qint64, double) { return 0; }
// The UTF-16 forms above end here when a sheet does not override the text form, so such a write
// also returns 0 and stores nothing.
int n_xls_worksheet::of_write(qint64, qint64, const QString &) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QTime &) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QDateTime &) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QDate &) { return 0; }
// The form with neither value nor format; the optional-number helper in the header does not call
// it, since it calls the format-taking blank form.
int n_xls_worksheet::of_write(qint64, qint64) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, double, n_xls_format *) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QString &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QTime &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QDateTime &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_write(qint64, qint64, const QDate &, n_xls_format *) { return 0; }
// The blank-with-format form, which the header's optional-number write uses when the number holds
// no value.
int n_xls_worksheet::of_write(qint64, qint64, n_xls_format *) { return 0; }
int n_xls_worksheet::of_set_row_height(qint32, qint32) { return 0; }
int n_xls_worksheet::of_set_row_format(qint32, n_xls_format *) { return 0; }
int n_xls_worksheet::of_set_row_hidden(qint32, bool) { return 0; }
int n_xls_worksheet::of_set_column_width(qint32, qint32) { return 0; }
int n_xls_worksheet::of_set_column_format(qint32, n_xls_format *) { return 0; }
int n_xls_worksheet::of_set_column_hidden(qint32, bool) { return 0; }
int n_xls_worksheet::of_merge_write(qint64, qint64, qint64, qint64, double, n_xls_format *) { return 0; }
// The merged text form that the UTF-16 merged write and the char-pointer helper both reach.
int n_xls_worksheet::of_merge_write(qint64, qint64, qint64, qint64, const QString &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_merge_write(qint64, qint64, qint64, qint64, const QTime &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_merge_write(qint64, qint64, qint64, qint64, const QDateTime &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_merge_write(qint64, qint64, qint64, qint64, const QDate &, n_xls_format *) { return 0; }
int n_xls_worksheet::of_merge_write(qint64, qint64, qint64, qint64, n_xls_format *) { return 0; }
// The empty name stands until a concrete sheet returns its own.
QString n_xls_worksheet::of_get_name() { return QStringLiteral(""); }
int n_xls_worksheet::of_select() { return 0; }
int n_xls_worksheet::of_activate() { return 0; }
int n_xls_worksheet::of_set_first_sheet() { return 0; }
int n_xls_worksheet::of_protect(const QString &) { return 0; }
int n_xls_worksheet::of_set_column(qint64, qint64, double, n_xls_format *, bool) { return 0; }
int n_xls_worksheet::of_set_selection(qint64, qint64, qint64, qint64) { return 0; }
// The single-cell selection, kept apart from the four-position rectangle form.
int n_xls_worksheet::of_set_selection(qint64, qint64) { return 0; }
int n_xls_worksheet::of_thaw_panes(double, double, qint64, qint64) { return 0; }
int n_xls_worksheet::of_freeze_panes(qint64, qint64, qint64, qint64) { return 0; }
int n_xls_worksheet::of_set_portrait() { return 0; }
int n_xls_worksheet::of_set_landscape() { return 0; }
int n_xls_worksheet::of_set_paper(qint64) { return 0; }
int n_xls_worksheet::of_set_paper() { return 0; }
// The target of the byte-string header form and of the char-pointer helper.
int n_xls_worksheet::of_set_header(const QString &, double) { return 0; }
int n_xls_worksheet::of_set_footer(const QString &, double) { return 0; }
int n_xls_worksheet::of_center_horizontally() { return 0; }
int n_xls_worksheet::of_center_horizontally(bool) { return 0; }
int n_xls_worksheet::of_center_vertically() { return 0; }
int n_xls_worksheet::of_center_vertically(bool) { return 0; }
int n_xls_worksheet::of_set_margins(double) { return 0; }
int n_xls_worksheet::of_set_margins_lr(double) { return 0; }
int n_xls_worksheet::of_set_margins_tb(double) { return 0; }
int n_xls_worksheet::of_set_margin_left(double) { return 0; }
int n_xls_worksheet::of_set_margin_right(double) { return 0; }
int n_xls_worksheet::of_set_margin_top(double) { return 0; }
int n_xls_worksheet::of_set_margin_bottom(double) { return 0; }
int n_xls_worksheet::of_repeat_rows(qint64, qint64) { return 0; }
int n_xls_worksheet::of_repeat_columns(qint64, qint64) { return 0; }
int n_xls_worksheet::of_print_area(qint64, qint64, qint64, qint64) { return 0; }
int n_xls_worksheet::of_hide_gridlines(qint64) { return 0; }
int n_xls_worksheet::of_print_row_col_headers(bool) { return 0; }
int n_xls_worksheet::of_fit_to_pages(qint64, qint64) { return 0; }
int n_xls_worksheet::of_add_h_pagebreak(qint64) { return 0; }
int n_xls_worksheet::of_add_v_pagebreak(qint64) { return 0; }
int n_xls_worksheet::of_set_zoom(qint64) { return 0; }
int n_xls_worksheet::of_set_print_scale(qint64) { return 0; }
// Overload choice follows the argument types: of_set_row_height(5, 20) takes the qint32 form
// above, of_set_row_height(5, 20.5) takes this one.
int n_xls_worksheet::of_set_row_height(qint32, double) { return 0; }
int n_xls_worksheet::of_set_column_width(qint32, double) { return 0; }
// Three picture forms: position only, position with offsets, and offsets with scale factors; all
// do nothing here.
int n_xls_worksheet::of_insert_bitmap(qint64, qint64, const QString &, quint16, quint16, double, double) { return 0; }
int n_xls_worksheet::of_insert_bitmap(qint64, qint64, const QString &) { return 0; }
int n_xls_worksheet::of_insert_bitmap(qint64, qint64, const QString &, quint16, quint16) { return 0; }
