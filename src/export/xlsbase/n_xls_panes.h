#pragma once
// The sheet's frozen or split panes, written as its PANE record.
#include <QtGlobal>

class n_xls_panes {
public:
    double id_x = 0;          // position of the vertical split
    double id_y = 0;          // position of the horizontal split
    quint16 ii_rowtop = 0;    // top row shown in the lower pane
    quint16 ii_colleft = 0;   // leftmost column shown in the right pane
};
