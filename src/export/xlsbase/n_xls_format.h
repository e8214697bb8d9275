#pragma once
// The abstract cell format. The BIFF8 (n_xls_format_v97) and BIFF5 (n_xls_format_v5) formats
// derive from it and hold the property values; this type fixes the operations, caches the XF
// index the workbook's registry gave the object, and owns the packing/conversion object.
//
// Every setter of the base is a stub that returns 0 and changes nothing. The two byte-string
// setters convert the UTF-16 bytes with to_ansi and call the text setter of the same name.
// A derived class that overrides one overload of a name hides the others: add
// `using n_xls_format::of_set_font;` (and so on) to keep them callable.
#include "export/xlsbase/n_xls_subroutines_v97.h"

#include <QByteArray>
#include <QString>
#include <memory>

class n_xls_format {
public:
    n_xls_format();
    virtual ~n_xls_format();
    n_xls_format(const n_xls_format &) = delete;
    n_xls_format &operator=(const n_xls_format &) = delete;

    std::unique_ptr<n_xls_subroutines_v97> invo_sub;
    // The XF index the registry gave this object; 0 while it has none. Only the registry
    // writes it; no setter and no of_copy touches it.
    qint16 ii_xf_index = 0;

    virtual int of_set_font(const QString &as_fontname);
    virtual int of_set_font(const QByteArray &ab_fontname);
    virtual int of_set_size(int ai_size);
    virtual int of_set_color(qint32 al_colorindex);
    virtual int of_set_color(const QString &as_color);
    virtual int of_set_bold(bool ab_bold);
    virtual int of_set_italic(bool ab_italic);
    virtual int of_set_num_format(int ai_builtin_format);
    virtual int of_set_num_format(const QString &as_num_format);
    virtual int of_set_num_format(const QByteArray &ab_num_format);
    virtual int of_set_align(const QString &as_align);
    virtual int of_set_text_wrap(bool ab_text_wrap);
    virtual int of_set_bg_color(const QString &as_color);
    virtual int of_set_bg_color(qint32 al_colorindex);
    virtual int of_set_border(int ai_border_style);
    virtual int of_set_border_color(qint32 al_color_index);
    virtual int of_set_border_color(const QString &as_color);
    virtual int of_set_bottom(int ai_border_style);
    virtual int of_set_right(int ai_border_style);
    virtual int of_set_left(int ai_border_style);
    virtual int of_set_top(int ai_border_style);
    virtual int of_set_bottom_color(qint32 al_color_index);
    virtual int of_set_bottom_color(const QString &as_color);
    virtual int of_set_left_color(qint32 al_color_index);
    virtual int of_set_left_color(const QString &as_color);
    virtual int of_set_right_color(qint32 al_color_index);
    virtual int of_set_right_color(const QString &as_color);
    virtual int of_set_top_color(qint32 al_color_index);
    virtual int of_set_top_color(const QString &as_color);
    virtual int of_set_underline(int ai_style);
    virtual int of_set_rotation(int ai_rotation);
    virtual int of_set_script(int ai_script);
    virtual int of_set_outline(bool ab_option);
    virtual int of_set_hidden(bool ab_option);
    virtual int of_set_locked(bool ab_option);
    virtual int of_set_strikeout(bool ab_option);
    virtual int of_set_text_justlast();
    virtual int of_set_pattern(int ai_pattern);
    virtual int of_set_fg_color(const QString &as_color);
    virtual int of_set_fg_color(qint32 al_colorindex);
    virtual int of_set_merge();
    // Copies every property of anvo_format into this object, never the XF index or invo_sub.
    virtual int of_copy(n_xls_format *anvo_format);
    // Equal keys exactly when two formats would be written as the same XF record. Every
    // derived format must override it: the base key is the empty text for all formats.
    virtual QString of_get_format_key();

    // Text literals go to the text forms (a plain "Arial" would fit both overloads).
    int of_set_font(const char *as_fontname) { return of_set_font(QString::fromUtf8(as_fontname)); }
    int of_set_num_format(const char *as_num_format) { return of_set_num_format(QString::fromUtf8(as_num_format)); }
};
