#pragma once
// Maps report colours to palette indexes of the export's workbook. System colours resolve to
// plain colours; black, white, red, green and blue keep the palette's fixed entries 8 to 12;
// every further colour becomes a custom palette entry, numbered downwards from 63 and never
// below 13, so a custom colour can never repaint the cells that use a fixed entry. One mapper
// serves one export and one workbook; the workbook is not owned.
//
// A plain colour is blue * 65536 + green * 256 + red. 536870912 is the transparent colour
// (palette index 65); 67108864 stands for the button face, 268435456 for the application
// workspace, and other values from 16777216 up for the system colour of index value - 134217728.
#include "export/xlsbase/n_associated_ulong_srv.h"

#include <QtGlobal>

class n_xls_workbook;

class n_dwr_colors : public n_associated_ulong_srv {
public:
    static constexpr qint32 transparent_color = 536870912;
    static constexpr int transparent_index = 65;
    // Custom entries run from the top of the palette down to the one above the fixed entries.
    static constexpr int first_custom_index = 63;
    static constexpr int last_custom_index = 13;

    n_xls_workbook *invo_writer = nullptr;

    // The current colour of a system colour index. Off Windows these are the standard desktop's
    // colours; an index that names no system colour answers 0.
    static quint32 getsyscolor(quint32 nindex);

    // The colour itself below 16777216 (negative values included) and for the transparent
    // colour; otherwise the system colour it stands for.
    qint32 of_get_color(qint32 al_color);
    // Palette index of a colour: 65 transparent, 8 to 12 the fixed colours, 63 downwards for
    // custom colours (defined in the workbook the first time they are met). -1 for a negative
    // value, which is no colour, and for a new colour once the custom entries are all taken.
    int of_get_custom_color_index(qint32 al_color);
};
