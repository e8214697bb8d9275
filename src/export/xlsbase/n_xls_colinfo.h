#pragma once
// Width, format and visibility of one range of columns, from one of_set_column call to the
// sheet's COLINFO record.
#include <QtGlobal>

class n_xls_format;

class n_xls_colinfo {
public:
    quint16 ii_firstcol = 0;
    quint16 ii_lastcol = 0;
    double id_width = 8.43;
    n_xls_format *invo_format = nullptr;   // not owned; null when the range has no format
    bool ib_hidden = false;
};
