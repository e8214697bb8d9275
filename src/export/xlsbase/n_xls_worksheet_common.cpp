// The worksheet object, its two record buffers and the assembly of the sheet's substream.
#include "export/xlsbase/n_xls_worksheet_common.h"

#include "export/xlsbase/worksheet_record.h"

using xlsws::Record;

#include "export/xlsbase/n_xls_format.h"
#include "export/xlsbase/n_xls_workbook.h"

n_xls_worksheet_common::n_xls_worksheet_common(quint32 rowmax, quint16 limit)
    : il_xls_rowmax(rowmax), ii_limit(limit), invo_selection(std::make_unique<n_xls_selection>()), // cell A1
      invo_header(std::make_unique<n_xls_data>()), invo_data(std::make_unique<n_xls_data>())
{
    // The cells of a sheet are most of the file: beyond the last 64 KB they wait on disk
    // rather than in memory until the workbook writes them into its stream.
    invo_data->of_spool_after(16);
}

n_xls_worksheet_common::~n_xls_worksheet_common() = default;

// ---- buffers --------------------------------------------------------------------------------

QByteArray n_xls_worksheet_common::of_add_continue(const QByteArray &ab_data) const
{
    return xlsws::withContinues(ab_data, ii_limit);
}

// A record over the limit continues in CONTINUE records; the rest go to the buffer as built.
static int appendTo(n_xls_data &buffer, quint32 &size, const char *data, qsizetype length, quint16 limit)
{
    if (quint32(length) > limit) {
        const QByteArray record = xls::withContinues(QByteArray(data, length), limit);
        size += quint32(record.size());
        buffer.of_append(record.constData(), record.size());
        return 1;
    }
    size += quint32(length);
    buffer.of_append(data, length);
    return 1;
}

int n_xls_worksheet_common::of_append_data(const QByteArray &ab_data)
{
    return appendTo(*invo_data, il_datasize, ab_data.constData(), ab_data.size(), ii_limit);
}

int n_xls_worksheet_common::of_append_header(const QByteArray &ab_data)
{
    return appendTo(*invo_header, il_datasize, ab_data.constData(), ab_data.size(), ii_limit);
}

int n_xls_worksheet_common::of_append_data(const Record &record)
{
    return appendTo(*invo_data, il_datasize, record.constData(), record.size(), ii_limit);
}

int n_xls_worksheet_common::of_append_header(const Record &record)
{
    return appendTo(*invo_header, il_datasize, record.constData(), record.size(), ii_limit);
}

// ---- assembly -------------------------------------------------------------------------------

int n_xls_worksheet_common::of_close()
{
    of_store_bof(0x0010);
    if (!invo_colinfo.empty()) {
        of_store_defcol();
        for (const n_xls_colinfo &columns : columnSettings())
            of_store_colinfo(columns);
    }
    of_store_externs();
    of_store_print_headers();
    of_store_print_gridlines();
    of_store_gridset();
    of_store_wsbool();
    of_store_hbreak();
    of_store_vbreak();
    of_store_setup();
    of_store_protect();
    of_store_password();
    of_store_dimensions();

    of_store_margin_bottom();
    of_store_margin_top();
    of_store_margin_right();
    of_store_margin_left();
    of_store_vcenter();
    of_store_hcenter();
    of_store_footer();
    of_store_header();
    of_store_window2();
    of_store_zoom();
    if (invo_panes)
        of_store_panes(*invo_panes);
    of_store_selection(*invo_selection);
    of_store_eof();
    return 1;
}

int n_xls_worksheet_common::of_write_data(rt::OleStream &astr_book)
{
    // A sheet the stream did not take whole is reported, so the workbook never calls a
    // truncated file written.
    const int header = invo_header->of_write(astr_book);
    const int data = invo_data->of_write(astr_book);
    return header == 1 && data == 1 ? 1 : -1;
}

QString n_xls_worksheet_common::of_get_name()
{
    return is_worksheetname;
}

QByteArray n_xls_worksheet_common::of_get_name_unicode()
{
    return ib_worksheetname;
}

QByteArray n_xls_worksheet_common::of_get_data()
{
    // Handed out once: the first call gets the bytes, every later one nothing.
    if (ib_data_taken)
        return QByteArray();
    ib_data_taken = true;
    QByteArray out = ib_data;
    ib_data = QByteArray();
    return out.isNull() ? QByteArray("") : out;
}

// ---- frame records --------------------------------------------------------------------------

int n_xls_worksheet_common::of_check_dimensions(qint64 al_row, qint64 al_col)
{
    if (al_row < 0 || al_row >= qint64(il_xls_rowmax))
        return -2;
    if (al_col < 0 || al_col >= qint64(il_xls_colmax))
        return -2;
    const quint32 r = quint32(al_row), c = quint32(al_col);
    ib_dim_changed = true;
    if (r < il_dim_rowmin)
        il_dim_rowmin = r;
    if (r > il_dim_rowmax)
        il_dim_rowmax = r;
    if (c < il_dim_colmin)
        il_dim_colmin = c;
    if (c > il_dim_colmax)
        il_dim_colmax = c;
    return 1;
}



int n_xls_worksheet_common::of_store_eof()
{
    of_append_data(Record(0x000A, 0));
    return 1;
}

int n_xls_worksheet_common::of_store_externcount(quint16 ai_count)
{
    of_append_header(Record(0x0016, 2).v(ai_count));
    return 1;
}

int n_xls_worksheet_common::of_store_externsheet(const QString &as_sheetname)
{
    // A reference to the sheet itself carries no name. Other names are written as 8-bit
    // characters when they have no character beyond Latin-1, else as the low bytes: the
    // record has no caller and its length fields count characters.
    if (as_sheetname == is_worksheetname) {
        of_append_header(Record(0x0017, 2).C(1).C(2));
        return 1;
    }
    const QByteArray name = as_sheetname.toLatin1();
    Record r(0x0017, quint16(2 + name.size()));
    r.C(quint32(name.size())).C(3).bytes(name);
    of_append_header(r);
    return 1;
}
