#pragma once
// One cell format of a BIFF5 workbook: the shared properties, written as BIFF5 FONT (font name
// in the workbook's code page) and 16-byte XF records.
#include "export/xlsbase/n_xls_format_cell.h"

class n_xls_format_v5 : public n_xls_format_cell {
public:
    // The FONT record with the name in iui_codepage, which the workbook sets to its own code
    // page before it stores the fonts; see of_get_font(int).
    QByteArray of_get_font() const override;
    quint16 iui_codepage = 1252;
    // The FONT record with the name in `ai_codepage`, counted in bytes: a name beyond 255
    // bytes is cut before the character that would not fit whole.
    QByteArray of_get_font(int ai_codepage) const;
    QByteArray of_get_xf(const QString &as_style) override;
};
