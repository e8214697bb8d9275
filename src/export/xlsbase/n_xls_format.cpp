/*
 * Supplies the base behaviour of the format interface. The packing object is made at construction
 * and lives as long as the format. The byte-string overloads use it to turn UTF-16 bytes into text
 * and then hand off through a virtual call. So a derived class that overrides only the text setter
 * also accepts byte input, converted by to_ansi, with whatever that conversion drops for the ANSI
 * code page.
 */
#include "export/xlsbase/n_xls_format.h"

// The packing object is created before any setter can run, so the byte-string forms always have
// one to call.
n_xls_format::n_xls_format() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}
n_xls_format::~n_xls_format() = default;

int n_xls_format::of_set_font(const QString &) { return 0; }
// Converts first, then dispatches virtually. With a derived text override, the name it receives is
// the ANSI rendering of the bytes, not the bytes themselves.
int n_xls_format::of_set_font(const QByteArray &ab_fontname) { return of_set_font(invo_sub->to_ansi(ab_fontname)); }
int n_xls_format::of_set_size(int) { return 0; }
int n_xls_format::of_set_color(qint32) { return 0; }
int n_xls_format::of_set_color(const QString &) { return 0; }
int n_xls_format::of_set_bold(bool) { return 0; }
int n_xls_format::of_set_italic(bool) { return 0; }
int n_xls_format::of_set_num_format(int) { return 0; }
int n_xls_format::of_set_num_format(const QString &) { return 0; }
// Same hand-off as the font form: a derived text override of of_set_num_format gets the converted
// text, and the bytes themselves are not kept here.
int n_xls_format::of_set_num_format(const QByteArray &ab_num_format) { return of_set_num_format(invo_sub->to_ansi(ab_num_format)); }
int n_xls_format::of_set_align(const QString &) { return 0; }
int n_xls_format::of_set_text_wrap(bool) { return 0; }
int n_xls_format::of_set_bg_color(const QString &) { return 0; }
int n_xls_format::of_set_bg_color(qint32) { return 0; }
int n_xls_format::of_set_border(int) { return 0; }
int n_xls_format::of_set_border_color(qint32) { return 0; }
int n_xls_format::of_set_border_color(const QString &) { return 0; }
int n_xls_format::of_set_bottom(int) { return 0; }
int n_xls_format::of_set_right(int) { return 0; }
int n_xls_format::of_set_left(int) { return 0; }
int n_xls_format::of_set_top(int) { return 0; }
int n_xls_format::of_set_bottom_color(qint32) { return 0; }
int n_xls_format::of_set_bottom_color(const QString &) { return 0; }
int n_xls_format::of_set_left_color(qint32) { return 0; }
int n_xls_format::of_set_left_color(const QString &) { return 0; }
int n_xls_format::of_set_right_color(qint32) { return 0; }
int n_xls_format::of_set_right_color(const QString &) { return 0; }
int n_xls_format::of_set_top_color(qint32) { return 0; }
int n_xls_format::of_set_top_color(const QString &) { return 0; }
int n_xls_format::of_set_underline(int) { return 0; }
int n_xls_format::of_set_rotation(int) { return 0; }
int n_xls_format::of_set_script(int) { return 0; }
int n_xls_format::of_set_outline(bool) { return 0; }
int n_xls_format::of_set_hidden(bool) { return 0; }
int n_xls_format::of_set_locked(bool) { return 0; }
int n_xls_format::of_set_strikeout(bool) { return 0; }
int n_xls_format::of_set_text_justlast() { return 0; }
int n_xls_format::of_set_pattern(int) { return 0; }
int n_xls_format::of_set_fg_color(const QString &) { return 0; }
int n_xls_format::of_set_fg_color(qint32) { return 0; }
int n_xls_format::of_set_merge() { return 0; }
// Returns 0 for any argument, a null pointer included, and copies nothing.
int n_xls_format::of_copy(n_xls_format *) { return 0; }
// QStringLiteral gives a non-null empty text, so comparing two base keys finds them equal rather
// than both null.
QString n_xls_format::of_get_format_key() { return QStringLiteral(""); }
