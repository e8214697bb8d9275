#pragma once
// The properties of one cell format that the BIFF8 and BIFF5 formats share: font, colours,
// alignment, borders, fill, number format, protection and the merged-range mark. The setters
// store each value in the unit the FONT and XF records carry it in; the identity keys read the
// fields as they stand. The FONT and XF records themselves differ between the two versions
// and are built by n_xls_format_v97 and n_xls_format_v5.
#include "export/xlsbase/n_xls_format.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class n_xls_format_cell : public n_xls_format {
public:
    n_xls_format_cell();

    // Keep the text-literal forms of the base callable beside the overrides.
    using n_xls_format::of_set_font;
    using n_xls_format::of_set_num_format;

    // Setters: 1 when stored, -1 when the value is refused (nothing changes then).
    int of_set_font(const QString &as_fontname) override;
    int of_set_font(const QByteArray &ab_fontname) override;
    int of_set_size(int ai_size) override;
    int of_set_color(qint32 al_colorindex) override;
    int of_set_color(const QString &as_color) override;
    int of_set_bold(bool ab_bold) override;
    int of_set_italic(bool ab_italic) override;
    int of_set_num_format(int ai_builtin_format) override;
    int of_set_num_format(const QString &as_num_format) override;
    int of_set_num_format(const QByteArray &ab_num_format) override;
    int of_set_align(const QString &as_align) override;
    int of_set_text_wrap(bool ab_text_wrap) override;
    int of_set_bg_color(const QString &as_color) override;
    int of_set_bg_color(qint32 al_colorindex) override;
    int of_set_border(int ai_border_style) override;
    int of_set_border_color(qint32 al_color_index) override;
    int of_set_border_color(const QString &as_color) override;
    int of_set_bottom(int ai_border_style) override;
    int of_set_right(int ai_border_style) override;
    int of_set_left(int ai_border_style) override;
    int of_set_top(int ai_border_style) override;
    int of_set_bottom_color(qint32 al_color_index) override;
    int of_set_bottom_color(const QString &as_color) override;
    int of_set_left_color(qint32 al_color_index) override;
    int of_set_left_color(const QString &as_color) override;
    int of_set_right_color(qint32 al_color_index) override;
    int of_set_right_color(const QString &as_color) override;
    int of_set_top_color(qint32 al_color_index) override;
    int of_set_top_color(const QString &as_color) override;
    int of_set_underline(int ai_style) override;
    int of_set_rotation(int ai_rotation) override;
    int of_set_script(int ai_script) override;
    int of_set_outline(bool ab_option) override;
    int of_set_hidden(bool ab_option) override;
    int of_set_locked(bool ab_option) override;
    int of_set_strikeout(bool ab_option) override;
    int of_set_text_justlast() override;
    int of_set_pattern(int ai_pattern) override;
    int of_set_fg_color(const QString &as_color) override;
    int of_set_fg_color(qint32 al_colorindex) override;
    int of_set_merge() override;

    // Makes this format a copy of `anvo_format` (all properties, not the XF index and not the
    // packing object). -1 and no change when the source is no cell format.
    int of_copy(n_xls_format *anvo_format) override;
    QString of_get_format_key() override;

    int of_set_text_v_align(quint16 ai_align);
    int of_set_text_h_align(quint16 ai_align);

    // The complete FONT record (header included), in the workbook's version.
    virtual QByteArray of_get_font() const = 0;
    QString of_get_font_key() const;
    int of_set_merge_range();
    quint16 of_get_xf_index() const;
    // Palette index of a colour name, -1 for a name the table lacks.
    static qint16 of_get_color(const QString &as_color);
    // The complete XF record, in the workbook's version: a style XF for "style", a cell XF for
    // any other text. Writes its colour and fill corrections back into the format.
    virtual QByteArray of_get_xf(const QString &as_style) = 0;

    // Which attribute groups of an XF differ from the defaults (judged before the colour
    // corrections), then the corrections both versions write back: default colours for the
    // ones left at -1, no colour on a side without a line, a plain background as a solid fill.
    struct xf_used {
        quint32 num, fnt, alc, bdr, pat, prot;
    };
    xf_used of_prepare_xf();

    // Properties, in the units of the records.
    quint16 ii_font_index = 0;
    qint16 ii_num_format = 0;
    QByteArray ib_num_format;
    QString is_num_format;
    QString is_font = QStringLiteral("Arial");
    QByteArray ib_font;
    qint16 ii_size = 10;
    quint16 ii_bold = 400;
    qint16 ii_italic = 0;
    quint16 ii_color = 0x7FFF;
    qint16 ii_underline = 0;
    qint16 ii_font_strikeout = 0;
    qint16 ii_font_outline = 0;
    qint16 ii_font_shadow = 0;
    qint16 ii_font_script = 0;
    qint16 ii_font_family = 0;
    qint16 ii_font_charset = 0;
    qint16 ii_hidden = 0;
    qint16 ii_locked = 1;
    qint16 ii_text_h_align = 0;
    qint16 ii_text_wrap = 0;
    qint16 ii_text_v_align = 2;
    qint16 ii_text_justlast = 0;
    qint16 ii_rotation = 0;
    qint16 ii_fg_color = 64;
    qint16 ii_bg_color = 65;
    qint16 ii_pattern = 0;
    qint16 ii_bottom = 0;
    qint16 ii_top = 0;
    qint16 ii_left = 0;
    qint16 ii_right = 0;
    qint16 ii_bottom_color = 64;
    qint16 ii_top_color = 64;
    qint16 ii_left_color = 64;
    qint16 ii_right_color = 64;
    qint16 ii_merge_range = 0;

    // The automatic font colour.
    static constexpr quint16 automatic_color = 0x7FFF;

private:
    // Palette index after the setters' rule: 0-7 become 8-15, above 63 the default (-1).
    // False for an index that no record can carry (below -8).
    static bool adjust_color(qint32 index, qint16 &result);
};
