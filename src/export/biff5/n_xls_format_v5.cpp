/*
 * Builds the BIFF5 FONT and XF record bytes for one format from the properties it inherits from
 * n_xls_format_cell. The workbook sets iui_codepage before it stores the fonts, so the font name
 * comes out in the code page the workbook settled on.
 */
#include "export/biff5/n_xls_format_v5.h"

#include "export/xlsbase/xls_codepage_text.h"
#include "export/xlsbase/xls_record.h"

QByteArray n_xls_format_v5::of_get_font() const
{
    return of_get_font(iui_codepage);
}

QByteArray n_xls_format_v5::of_get_font(int ai_codepage) const
{
    const QByteArray name = xls::codePageBytes(is_font, ai_codepage, 255);
    // Flag bits are italic 2, strikeout 8, outline 16 and shadow 32, so an italic font with a
    // shadow gives 34.
    const quint32 grbit = quint32(ii_italic) * 2 + quint32(ii_font_strikeout) * 8
        + quint32(ii_font_outline) * 16 + quint32(ii_font_shadow) * 32;
    // The body is 15 fixed bytes (five 16-bit values, four single bytes and the count byte) plus
    // the name. ii_size is stored times 20, so a size of 10 is written as 200.
    xls::Record r(0x0031, quint16(15 + name.size()));
    r.v(quint32(ii_size) * 20).v(grbit).v(ii_color).v(ii_bold).v(quint32(ii_font_script));
    r.C(quint32(ii_underline)).C(quint32(ii_font_family)).C(quint32(ii_font_charset)).C(0);
    r.C(quint32(name.size())).bytes(name);
    return r.data();
}

QByteArray n_xls_format_v5::of_get_xf(const QString &as_style)
{
    const bool style = as_style == QLatin1String("style");
    // A style XF takes the fixed value. A cell XF puts locked in bit 0 and hidden in bit 1, so a
    // cell that is both locked and hidden gives 3.
    const quint32 type_prot = style ? 0xFFF5 : quint32(ii_locked & 1) + 2 * quint32(ii_hidden & 1);
    const xf_used u = of_prepare_xf();

    // Each value is kept to its own bits, so that an out-of-range value cannot spill into the
    // neighbouring field; values within range give the same bytes either way.
    const auto bits = [](qint32 v, int width) { return quint32(v) & ((1u << width) - 1); };
    // Horizontal alignment sits in bits 0-2, wrap in bit 3, vertical alignment in bits 4-6,
    // justify-last in bit 7, rotation in bits 8-9 and the six used flags in bits 10-15. For
    // example, horizontal 2 with wrap gives 2 + 8 = 10.
    const quint32 align = bits(ii_text_h_align, 3) + (bits(ii_text_wrap, 1) << 3)
        + (bits(ii_text_v_align, 3) << 4) + (bits(ii_text_justlast, 1) << 7)
        + (bits(ii_rotation, 2) << 8) + (u.num << 10) + (u.fnt << 11) + (u.alc << 12)
        + (u.bdr << 13) + (u.pat << 14) + (u.prot << 15);
    const quint32 icv = bits(ii_fg_color, 7) + (bits(ii_bg_color, 7) << 7);
    const quint32 fill = bits(ii_pattern, 6) + (bits(ii_bottom, 3) << 6) + (bits(ii_bottom_color, 7) << 9);
    const quint32 border1 = bits(ii_top, 3) + (bits(ii_left, 3) << 3) + (bits(ii_right, 3) << 6)
        + (bits(ii_top_color, 7) << 9);
    const quint32 border2 = bits(ii_left_color, 7) + (bits(ii_right_color, 7) << 7);

    // Eight 16-bit values make up the 16-byte body.
    xls::Record r(0x00E0, 16);
    r.v(ii_font_index).v(quint32(quint16(ii_num_format))).v(type_prot).v(align).v(icv).v(fill)
        .v(border1).v(border2);
    return r.data();
}
