#include "export/report/n_dwr_colors.h"

#include "export/xlsbase/n_xls_workbook.h"

#include <array>

namespace {

constexpr quint32 rgb(quint32 r, quint32 g, quint32 b) { return b * 65536 + g * 256 + r; }

// The system colours of the standard desktop, by index.
constexpr std::array<quint32, 31> system_colors = {
    rgb(200, 200, 200), // 0 scroll bar
    rgb(0, 0, 0),       // 1 desktop
    rgb(153, 180, 209), // 2 active caption
    rgb(191, 205, 219), // 3 inactive caption
    rgb(240, 240, 240), // 4 menu
    rgb(255, 255, 255), // 5 window background
    rgb(100, 100, 100), // 6 window frame
    rgb(0, 0, 0),       // 7 menu text
    rgb(0, 0, 0),       // 8 window text
    rgb(0, 0, 0),       // 9 caption text
    rgb(180, 180, 180), // 10 active border
    rgb(244, 247, 252), // 11 inactive border
    rgb(171, 171, 171), // 12 application workspace
    rgb(0, 120, 215),   // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(240, 240, 240), // 15 button face
    rgb(160, 160, 160), // 16 button shadow
    rgb(109, 109, 109), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(0, 0, 0),       // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(105, 105, 105), // 21 3-D dark shadow
    rgb(227, 227, 227), // 22 3-D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip background
    rgb(0, 0, 0),       // 25 (unused)
    rgb(0, 102, 204),   // 26 hot-tracked item
    rgb(185, 209, 234), // 27 active caption gradient
    rgb(215, 228, 242), // 28 inactive caption gradient
    rgb(51, 153, 255),  // 29 menu highlight
    rgb(240, 240, 240), // 30 menu bar
};

} // namespace

quint32 n_dwr_colors::getsyscolor(quint32 nindex)
{
    return nindex < system_colors.size() ? system_colors[nindex] : 0;
}

qint32 n_dwr_colors::of_get_color(qint32 al_color)
{
    if (al_color < 16777216 || al_color == transparent_color) return al_color;
    quint32 index;
    if (al_color == 67108864) index = 15;
    else if (al_color == 268435456) index = 12;
    else index = quint32(al_color - 134217728);
    const qint32 c = qint32(getsyscolor(index));
    return c < 0 ? 0 : c;
}

int n_dwr_colors::of_get_custom_color_index(qint32 al_color)
{
    switch (al_color) {
    case transparent_color: return transparent_index;
    case 0: return 8;
    case 16777215: return 9;
    case 255: return 10;
    case 16711680: return 12;
    case 65280: return 11;
    default: break;
    }
    // A negative value names no colour: it must not reach the palette.
    if (al_color < 0) return -1;
    const quint32 p = of_find_key(quint32(al_color));
    if (p > 0) return first_custom_index + 1 - int(p);
    if (il_key_count >= quint32(first_custom_index - last_custom_index + 1)) return -1;
    const int index = first_custom_index + 1 - int(of_add_key(quint32(al_color)));
    const int red = al_color % 256;
    const int green = (al_color / 256) % 256;
    const int blue = (al_color / 65536) % 256;
    if (invo_writer) invo_writer->of_set_custom_color(index, red, green, blue);
    return index;
}
