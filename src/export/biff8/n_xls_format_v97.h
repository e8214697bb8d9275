#pragma once
// One cell format of a BIFF8 workbook: the shared properties, written as BIFF8 FONT and XF
// records (UTF-16 font name, 20-byte XF).
#include "export/xlsbase/n_xls_format_cell.h"

class n_xls_format_v97 : public n_xls_format_cell {
public:
    QByteArray of_get_font() const override;
    QByteArray of_get_xf(const QString &as_style) override;
};
