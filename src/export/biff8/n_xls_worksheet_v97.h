#pragma once
// The BIFF8 worksheet: 65,536 rows, records up to 8,224 bytes, text cells in the workbook's
// shared string table, header and footer texts in UTF-16.
#include "export/xlsbase/n_xls_worksheet_common.h"

class n_xls_worksheet_v97 : public n_xls_worksheet_common {
public:
    n_xls_worksheet_v97();

    int of_store_bof(quint16 ai_type) override;
    int of_store_dimensions() override;
    int of_store_window2() override;
    int of_store_header() override;
    int of_store_footer() override;
    int of_write_text(qint64 ai_row, qint64 ai_col, const QByteArray &ab_text,
                      n_xls_format *anvo_format) override;

private:
    int storeHeaderOrFooter(quint16 id, const QByteArray &text);
};
