// The BIFF8 sheet's own records: BOF, DIMENSIONS, WINDOW2, HEADER and FOOTER in UTF-16, and
// text cells through the workbook's shared string table.
#include "export/biff8/n_xls_worksheet_v97.h"

#include "export/xlsbase/n_xls_workbook.h"
#include "export/xlsbase/worksheet_record.h"

using xlsws::Record;

n_xls_worksheet_v97::n_xls_worksheet_v97() : n_xls_worksheet_common(65536, 8224) {}

int n_xls_worksheet_v97::of_store_bof(quint16 ai_type)
{
    of_append_header(xlsws::bof(invo_workbook ? invo_workbook->ii_biff_version : 0x0600, ai_type));
    return 1;
}

int n_xls_worksheet_v97::of_store_dimensions()
{
    Record r(0x0200, 14);
    if (ib_dim_changed)
        r.V(il_dim_rowmin).V(il_dim_rowmax + 1).v(il_dim_colmin).v(il_dim_colmax + 1);
    else
        r.V(0).V(0).v(0).v(256);
    r.v(0);
    of_append_header(r);
    return 1;
}

int n_xls_worksheet_v97::of_store_window2()
{
    const quint32 flags = of_window2_flags();
    Record r(0x023E, 18);
    r.v(flags).v(0).v(0).v(0x0040).v(0).v(0).v(0).V(0);
    of_append_data(r);
    return 1;
}

// HEADER and FOOTER: the count of UTF-16 units, the flags byte 0x01, the units.
int n_xls_worksheet_v97::storeHeaderOrFooter(quint16 id, const QByteArray &text)
{
    const quint16 count = quint16(text.size() / 2);
    Record r(id, quint16(3 + 2 * count));
    r.v(count).C(0x01).bytes(text.left(2 * count));
    of_append_data(r);
    return 1;
}

int n_xls_worksheet_v97::of_store_header()
{
    return storeHeaderOrFooter(0x0014, ib_header);
}

int n_xls_worksheet_v97::of_store_footer()
{
    return storeHeaderOrFooter(0x0015, ib_footer);
}

int n_xls_worksheet_v97::of_write_text(qint64 row, qint64 col, const QByteArray &text, n_xls_format *format)
{
    quint32 xf;
    if (placeCell(row, col, format, xf) != 1)
        return -2;
    // A null text is the empty text.
    const quint32 sst = invo_workbook ? invo_workbook->ue_add_unicode(text.isNull() ? QByteArray("") : text) : 0;
    appendCell(Record(0x00FD, 10).v(quint32(row)).v(quint32(col)).v(xf).V(sst));
    return 1;
}
