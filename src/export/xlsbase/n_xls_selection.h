#pragma once
// The sheet's selected range, written as its SELECTION record. Rows unsigned, columns signed.
#include <QtGlobal>

class n_xls_selection {
public:
    quint16 ii_first_row = 0;
    qint16 ii_first_col = 0;
    quint16 ii_last_row = 0;
    qint16 ii_last_col = 0;
};
