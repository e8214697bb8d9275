// Cell writers (NUMBER, LABELSST, BLANK) and merged ranges (MERGEDCELLS).
#include "export/xlsbase/n_xls_worksheet_common.h"

#include "export/xlsbase/n_xls_format_cell.h"
#include "export/xlsbase/worksheet_record.h"
#include "export/xlsbase/n_xls_workbook.h"

using xlsws::Record;

namespace {
const QDate kDayZero(1899, 12, 30);

double serialDate(const QDate &date)
{
    return double(kDayZero.daysTo(date));
}

// Divided by 24 and then by 3600, in that order: the other order can differ in the last bit,
// and the exports already kept hold this one, so files of the same data compare equal.
double serialTime(const QTime &time)
{
    const qint32 seconds = time.hour() * 3600 + time.minute() * 60 + time.second();
    return double(seconds) / 24 / 3600;
}
} // namespace

// ---- choosing the XF -------------------------------------------------------------------------

int n_xls_worksheet_common::of_xf(quint16 ai_row, quint16 ai_col, n_xls_format *anvo_format)
{
    n_xls_format *format = anvo_format;
    if (!format && m_rowFormats > 0) {
        if (const RowSetting *row = m_rows.find(ai_row))
            format = row->format;
    }
    if (!format && m_colFormats > 0) {
        if (const ColSetting *col = m_cols.find(ai_col))
            format = col->format;
    }
    if (!format || !invo_workbook)
        return 15;
    // A format that already holds its XF index needs no look-up.
    if (format->ii_xf_index > 0)
        return format->ii_xf_index;
    return int(invo_workbook->of_reg_format(format));
}

// ---- record writers --------------------------------------------------------------------------

bool n_xls_worksheet_common::inSheet(qint64 row, qint64 col) const
{
    return row >= 0 && row < qint64(il_xls_rowmax) && col >= 0 && col < qint64(il_xls_colmax);
}

// A refused cell still registers a format seen for the first time, as a written one would.
void n_xls_worksheet_common::registerOnly(n_xls_format *format)
{
    if (format && invo_workbook && format->ii_xf_index <= 0)
        invo_workbook->of_reg_format(format);
}

// The XF index of a cell at (row, col), after the cell has been placed in the sheet's used
// range: 1, or -2 for a position outside the sheet. A new format is registered even for a
// refused cell. Positions are refused, never wrapped.
int n_xls_worksheet_common::placeCell(qint64 row, qint64 col, n_xls_format *format, quint32 &xf)
{
    if (!inSheet(row, col)) {
        registerOnly(format);
        return -2;
    }
    xf = quint32(of_xf(quint16(row), quint16(col), format));
    of_check_dimensions(row, col);
    return 1;
}

// A cell record never reaches the record limit: it goes to the data buffer as it stands.
void n_xls_worksheet_common::appendCell(const Record &rec)
{
    il_datasize += quint32(rec.size());
    invo_data->of_append(rec.constData(), rec.size());
}

int n_xls_worksheet_common::writeNumber(qint64 row, qint64 col, double value, n_xls_format *format)
{
    quint32 xf;
    if (placeCell(row, col, format, xf) != 1)
        return -2;
    appendCell(Record(0x0203, 14).v(quint32(row)).v(quint32(col)).v(xf).d(value));
    return 1;
}

int n_xls_worksheet_common::writeBlank(qint64 row, qint64 col, n_xls_format *format)
{
    quint32 xf;
    if (placeCell(row, col, format, xf) != 1)
        return -2;
    appendCell(Record(0x0201, 6).v(quint32(row)).v(quint32(col)).v(xf));
    return 1;
}


// Line breaks become single line feeds; most texts have none and pass as they are.
QString n_xls_worksheet_common::lineFeeds(const QString &text) const
{
    return text.contains(QLatin1Char('\r')) ? invo_sub->of_str2xls(text) : text;
}

// ---- of_write --------------------------------------------------------------------------------

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, double adb_num)
{
    return of_write(ai_row, ai_col, adb_num, nullptr);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QString &as_str)
{
    return of_write(ai_row, ai_col, as_str, nullptr);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str)
{
    return of_write(ai_row, ai_col, ab_unicode_str, nullptr);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QTime &at_time)
{
    return of_write(ai_row, ai_col, at_time, nullptr);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QDateTime &adt_datetime)
{
    return of_write(ai_row, ai_col, adt_datetime, nullptr);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QDate &ad_date)
{
    return of_write(ai_row, ai_col, ad_date, nullptr);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col)
{
    return of_write(ai_row, ai_col, static_cast<n_xls_format *>(nullptr));
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, double adb_num, n_xls_format *anvo_format)
{
    return writeNumber(ai_row, ai_col, adb_num, anvo_format);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QString &as_str, n_xls_format *anvo_format)
{
    // The lossless UTF-16 copy, into a buffer kept for the next text cell.
    if (as_str.contains(QLatin1Char('\r')))
        n_cst_unicode::to_utf16le(lineFeeds(as_str), m_text);
    else
        n_cst_unicode::to_utf16le(as_str, m_text);
    return of_write_text(ai_row, ai_col, m_text, anvo_format);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QByteArray &ab_unicode_str,
                                  n_xls_format *anvo_format)
{
    return of_write_text(ai_row, ai_col, ab_unicode_str, anvo_format);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QTime &at_time, n_xls_format *anvo_format)
{
    if (!at_time.isValid())
        return writeBlank(ai_row, ai_col, anvo_format);
    return writeNumber(ai_row, ai_col, serialTime(at_time), anvo_format);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QDateTime &adt_datetime,
                                  n_xls_format *anvo_format)
{
    if (!adt_datetime.isValid())
        return writeBlank(ai_row, ai_col, anvo_format);
    return writeNumber(ai_row, ai_col, serialDate(adt_datetime.date()) + serialTime(adt_datetime.time()),
                       anvo_format);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, const QDate &ad_date, n_xls_format *anvo_format)
{
    if (!ad_date.isValid())
        return writeBlank(ai_row, ai_col, anvo_format);
    return writeNumber(ai_row, ai_col, serialDate(ad_date), anvo_format);
}

int n_xls_worksheet_common::of_write(qint64 ai_row, qint64 ai_col, n_xls_format *anvo_format)
{
    return writeBlank(ai_row, ai_col, anvo_format);
}

// ---- merged ranges ---------------------------------------------------------------------------

int n_xls_worksheet_common::of_merge_cells(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col)
{
    if (ai_first_row == ai_last_row && ai_first_col == ai_last_col)
        return -1;
    if (ai_first_row > ai_last_row)
        std::swap(ai_first_row, ai_last_row);
    if (ai_first_col > ai_last_col)
        std::swap(ai_first_col, ai_last_col);
    // A range beyond the sheet cannot be written without wrapping its corners.
    if (ai_first_row < 0 || ai_last_row >= qint64(il_xls_rowmax) || ai_first_col < 0
        || ai_last_col >= qint64(il_xls_colmax))
        return -2;
    Record r(0x00E5, 10);
    r.v(1).v(quint32(ai_first_row)).v(quint32(ai_last_row)).v(quint32(ai_first_col)).v(quint32(ai_last_col));
    of_append_data(r);
    return 1;
}

int n_xls_worksheet_common::mergeWith(qint64 r1, qint64 c1, qint64 r2, qint64 c2, n_xls_format *format,
                                   const std::function<void(quint16, quint16)> &writeFirst)
{
    if (r1 == r2 && c1 == c2) {
        xlsws::refuse(QStringLiteral("不能合并单元格!"));
        return -1;
    }
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 > c2)
        std::swap(c1, c2);
    // A range that reaches beyond the sheet is refused whole: nothing is written and the
    // format is not marked, rather than a merge whose corners wrap onto other cells.
    if (r1 < 0 || r2 >= qint64(il_xls_rowmax) || c1 < 0 || c2 >= qint64(il_xls_colmax))
        return -2;
    if (format) {
        if (auto *cell = dynamic_cast<n_xls_format_cell *>(format))
            cell->of_set_merge_range();
    }
    writeFirst(quint16(r1), quint16(c1));
    for (qint64 row = r1; row <= r2; ++row) {
        for (qint64 col = c1; col <= c2; ++col) {
            if (row == r1 && col == c1)
                continue;
            writeBlank(row, col, format);
        }
    }
    of_merge_cells(r1, c1, r2, c2);
    return 1;
}

int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, double adb_num, n_xls_format *anvo_format)
{
    return mergeWith(ai_first_row, ai_first_col, ai_last_row, ai_last_col, anvo_format,
                     [&](quint16 row, quint16 col) { writeNumber(row, col, adb_num, anvo_format); });
}

int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, const QByteArray &ab_unicode_str,
                                        n_xls_format *anvo_format)
{
    return mergeWith(ai_first_row, ai_first_col, ai_last_row, ai_last_col, anvo_format,
                     [&](quint16 row, quint16 col) { of_write_text(row, col, ab_unicode_str, anvo_format); });
}

int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, n_xls_format *anvo_format)
{
    return mergeWith(ai_first_row, ai_first_col, ai_last_row, ai_last_col, anvo_format,
                     [&](quint16 row, quint16 col) { writeBlank(row, col, anvo_format); });
}

int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, const QString &as_str, n_xls_format *anvo_format)
{
    return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col,
                          invo_sub->to_unicode(lineFeeds(as_str)), anvo_format);
}

// Null dates and times merge as blank cells with the format, like the single cells.
int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, const QTime &at_time, n_xls_format *anvo_format)
{
    if (!at_time.isValid())
        return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, anvo_format);
    return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, serialTime(at_time), anvo_format);
}

int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, const QDateTime &adt_datetime,
                                        n_xls_format *anvo_format)
{
    if (!adt_datetime.isValid())
        return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, anvo_format);
    return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col,
                          serialDate(adt_datetime.date()) + serialTime(adt_datetime.time()), anvo_format);
}

int n_xls_worksheet_common::of_merge_write(qint64 ai_first_row, qint64 ai_first_col, qint64 ai_last_row,
                                        qint64 ai_last_col, const QDate &ad_date, n_xls_format *anvo_format)
{
    if (!ad_date.isValid())
        return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, anvo_format);
    return of_merge_write(ai_first_row, ai_first_col, ai_last_row, ai_last_col, serialDate(ad_date), anvo_format);
}
