#include "export/biff8/n_xls_format_v97.h"

#include "export/xlsbase/xls_record.h"

QByteArray n_xls_format_v97::of_get_font() const
{
    // The name's length is one byte: a longer name is cut to 255 units, never inside a
    // character, and a stray odd byte (only raw bytes can bring one) is left out so the
    // length fields match what follows.
    const QByteArray name = ib_font.left(xls::wholeUnits(ib_font, 0, 2 * 255));
    const quint32 cch = quint32(name.size() / 2);
    const quint32 grbit = quint32(ii_italic) * 2 + quint32(ii_font_strikeout) * 8
        + quint32(ii_font_outline) * 16 + quint32(ii_font_shadow) * 32;
    xls::Record r(0x0031, quint16(16 + 2 * cch));
    r.v(quint32(ii_size) * 20).v(grbit).v(ii_color).v(ii_bold).v(quint32(ii_font_script));
    r.C(quint32(ii_underline)).C(quint32(ii_font_family)).C(quint32(ii_font_charset)).C(0);
    r.C(cch).C(1).bytes(name);
    return r.data();
}

QByteArray n_xls_format_v97::of_get_xf(const QString &as_style)
{
    const bool style = as_style == QLatin1String("style");
    const quint32 type_prot = style ? 0xFFFF : quint32(ii_locked & 1) + 2 * quint32(ii_hidden & 1);
    const xf_used u = of_prepare_xf();

    quint32 rotation = 0;
    switch (ii_rotation) {
    case 1: rotation = 255; break;
    case 2: rotation = 90; break;
    case 3: rotation = 180; break;
    default: rotation = 0; break;
    }

    // Each value is kept to its own bits, so that an out-of-range value cannot spill into the
    // neighbouring field; values within range give the same bytes either way.
    const auto bits = [](qint32 v, int width) { return quint32(v) & ((1u << width) - 1); };
    const quint32 align = bits(ii_text_h_align, 3) + (bits(ii_text_wrap, 1) << 3)
        + (bits(ii_text_v_align, 3) << 4) + (bits(ii_text_justlast, 1) << 7);
    const quint32 used = (u.num << 2) + (u.fnt << 3) + (u.alc << 4) + (u.bdr << 5)
        + (u.pat << 6) + (u.prot << 7);
    const quint32 border1 = bits(ii_left, 4) + (bits(ii_right, 4) << 4) + (bits(ii_top, 4) << 8)
        + (bits(ii_bottom, 4) << 12) + (bits(ii_left_color, 7) << 16)
        + (bits(ii_right_color, 7) << 23);
    const quint32 border2 = bits(ii_top_color, 7) + (bits(ii_bottom_color, 7) << 7)
        + (bits(ii_pattern, 6) << 26);
    const quint32 pcolor = bits(ii_fg_color, 7) + (bits(ii_bg_color, 7) << 7);

    xls::Record r(0x00E0, 20);
    r.v(ii_font_index).v(quint32(quint16(ii_num_format))).v(type_prot);
    r.C(align).C(rotation).C(0).C(used).V(border1).V(border2).v(pcolor);
    return r.data();
}
