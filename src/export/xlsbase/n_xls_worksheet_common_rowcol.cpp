// Row and column settings: ROW records at once, COLINFO records at assembly, and the
// per-row and per-column memory the cell writers and pictures consult.
#include "export/xlsbase/n_xls_worksheet_common.h"

#include "export/xlsbase/n_xls_format.h"
#include "export/xlsbase/worksheet_record.h"
#include "export/xlsbase/n_xls_workbook.h"

#include <cmath>

using xlsws::Record;

namespace {
// Widths and heights converted to a record's 16-bit field keep their low 16 bits.
quint16 low16(double value)
{
    return quint16(quint64(qint64(std::trunc(value))));
}

bool columnInSheet(qint64 col)
{
    return col >= 0 && col < qint64(n_xls_worksheet_common::il_xls_colmax);
}

// A width or height beyond what the record's 16-bit field holds is written as the largest
// it holds, never as its low bits (a wide column must not come out narrow).
quint16 clamp16(double value)
{
    return value >= 65535.0 ? quint16(65535) : low16(value);
}
} // namespace

// ---- columns ---------------------------------------------------------------------------------

int n_xls_worksheet_common::of_set_column(qint64 ai_firstcol, qint64 ai_lastcol, double ad_width,
                                       n_xls_format *anvo_format, bool ab_hidden)
{
    return of_set_column(ai_firstcol, ai_lastcol, std::optional<double>(ad_width), anvo_format,
                         std::optional<bool>(ab_hidden));
}

int n_xls_worksheet_common::of_set_column(qint64 ai_firstcol, qint64 ai_lastcol, std::optional<double> ad_width,
                                       n_xls_format *anvo_format, std::optional<bool> ab_hidden)
{
    // A range reaching beyond column 255 would be written with columns the sheet lacks, and
    // a range that ends before it begins holds no column at all.
    if (!columnInSheet(ai_firstcol) || !columnInSheet(ai_lastcol) || ai_firstcol > ai_lastcol)
        return -2;

    auto holder = std::make_unique<n_xls_colinfo>();
    holder->ii_firstcol = quint16(ai_firstcol);
    holder->ii_lastcol = quint16(ai_lastcol);
    holder->id_width = ad_width.value_or(8.43);
    if (anvo_format && invo_workbook) {
        // The holder keeps a copy registered now, so that COLINFO shows the format as it was
        // when the column was set, whatever the caller does with its object afterwards.
        if (n_xls_format *copy = invo_workbook->of_add_format()) {
            copy->of_copy(anvo_format);
            invo_workbook->of_reg_format(copy);
            holder->invo_format = copy;
        }
    }
    holder->ib_hidden = ab_hidden.value_or(false);
    invo_colinfo.push_back(std::move(holder));

    for (quint32 col = quint32(ai_firstcol); col <= quint32(ai_lastcol); ++col) {
        ColSetting &setting = m_cols.at(col, il_xls_colmax);
        setting.width = ad_width;
        if (ab_hidden)
            setting.hidden = ab_hidden;
        if (anvo_format) {
            if (!setting.format)
                ++m_colFormats;
            setting.format = anvo_format;   // the caller's object, not the copy
        }
    }
    return 1;
}

int n_xls_worksheet_common::of_set_column_width(qint32 al_col, double ad_width)
{
    if (!columnInSheet(al_col))
        return -2;
    const ColSetting *it = m_cols.find(quint32(al_col));
    n_xls_format *format = it ? it->format : nullptr;
    std::optional<bool> hidden = it ? it->hidden : std::nullopt;
    return of_set_column(quint16(al_col), quint16(al_col), std::optional<double>(ad_width), format, hidden);
}

int n_xls_worksheet_common::of_set_column_width(qint32 al_col, qint32 al_width)
{
    return of_set_column_width(al_col, double(al_width));
}

// The hidden and format setters carry the column's remembered width along as a whole number of
// characters (its low 16 bits): a fractional width set earlier comes back as its whole part.
int n_xls_worksheet_common::of_set_column_hidden(qint32 al_col, bool ab_hidden)
{
    if (!columnInSheet(al_col))
        return -2;
    const ColSetting *it = m_cols.find(quint32(al_col));
    std::optional<double> width;
    n_xls_format *format = nullptr;
    if (it) {
        if (it->width)
            width = double(low16(*it->width));
        format = it->format;
    }
    return of_set_column(quint16(al_col), quint16(al_col), width, format, std::optional<bool>(ab_hidden));
}

int n_xls_worksheet_common::of_set_column_format(qint32 al_col, n_xls_format *anvo_format)
{
    if (!columnInSheet(al_col))
        return -2;
    const ColSetting *it = m_cols.find(quint32(al_col));
    std::optional<double> width;
    std::optional<bool> hidden;
    if (it) {
        if (it->width)
            width = double(low16(*it->width));
        hidden = it->hidden;
    }
    return of_set_column(quint16(al_col), quint16(al_col), width, anvo_format, hidden);
}

quint16 n_xls_worksheet_common::of_get_excel_width(double ad_value) const
{
    const quint16 whole = low16(ad_value);
    const double fraction = ad_value - whole;
    double result;
    if (whole > 0) {
        // whole + 0.72 taken exactly, then as the nearest double
        const double padded = double(quint32(whole) * 100 + 72) / 100.0;
        result = padded * 256 + fraction * 256;
    } else {
        result = fraction * 256 * 1.8;
    }
    return clamp16(result);
}

int n_xls_worksheet_common::of_size_col(quint16 ai_col) const
{
    const ColSetting *it = m_cols.find(ai_col);
    // An untouched column, or one whose width was left unsaid, has the default width.
    if (!it || !it->width)
        return 64;
    const double width = *it->width;
    if (width == 0)
        return 0;
    return int(qint64(std::trunc(width * 7 + 5)));
}

// One COLINFO per run of neighbouring columns whose settings agree, each column with every
// setting its calls left it: readers take one record per column, and a column set twice
// would be read visible by some and hidden by others. The columns of the latest call come
// first, those of the call before next, and so on.
std::vector<n_xls_colinfo> n_xls_worksheet_common::columnSettings() const
{
    struct Column {
        n_xls_format *format = nullptr;   // the copy of the latest call that gave one
        bool written = false;
    };
    std::vector<Column> columns(il_xls_colmax);
    for (const auto &holder : invo_colinfo)
        if (holder->invo_format)
            for (quint32 col = holder->ii_firstcol; col <= holder->ii_lastcol; ++col)
                columns[col].format = holder->invo_format;

    std::vector<n_xls_colinfo> out;
    const n_xls_colinfo *runOwner = nullptr;   // the call whose columns the last record holds
    for (auto it = invo_colinfo.rbegin(); it != invo_colinfo.rend(); ++it) {
        for (quint32 col = (*it)->ii_firstcol; col <= (*it)->ii_lastcol; ++col) {
            if (columns[col].written)
                continue;
            columns[col].written = true;
            const ColSetting *setting = m_cols.find(col);
            n_xls_colinfo info;
            info.ii_firstcol = info.ii_lastcol = quint16(col);
            info.id_width = setting && setting->width ? *setting->width : 8.43;
            info.ib_hidden = setting && setting->hidden.value_or(false);
            info.invo_format = columns[col].format;
            n_xls_colinfo *last = out.empty() ? nullptr : &out.back();
            if (last && quint32(last->ii_lastcol) + 1 == col && last->id_width == info.id_width
                && last->ib_hidden == info.ib_hidden && last->invo_format == info.invo_format
                && it->get() == runOwner)
                last->ii_lastcol = quint16(col);
            else {
                out.push_back(info);
                runOwner = it->get();
            }
        }
    }
    return out;
}

int n_xls_worksheet_common::of_store_defcol()
{
    of_append_header(Record(0x0055, 2).v(8));
    return 1;
}

int n_xls_worksheet_common::of_store_colinfo(const n_xls_colinfo &anvo_colinfo)
{
    quint32 xf = 15;
    if (anvo_colinfo.invo_format && invo_workbook)
        xf = quint32(invo_workbook->of_get_xf(anvo_colinfo.invo_format));
    Record r(0x007D, 11);
    r.v(anvo_colinfo.ii_firstcol).v(anvo_colinfo.ii_lastcol).v(of_get_excel_width(anvo_colinfo.id_width));
    r.v(xf).v(anvo_colinfo.ib_hidden ? 1 : 0).C(0);
    of_append_header(r);
    return 1;
}

// ---- rows ------------------------------------------------------------------------------------

quint16 n_xls_worksheet_common::of_get_excel_height(double ad_value) const
{
    const quint16 whole = low16(ad_value);
    const double fraction = ad_value - whole;
    // Quarter points, halves rounded up as decimal arithmetic rounds them: the product is
    // first cut to nine decimals so that 0.125 * 4 counts as the half it stands for.
    const double quarters = std::floor(std::round(fraction * 4 * 1e9) / 1e9 + 0.5);
    return clamp16((whole + quarters / 4) * 20);
}

int n_xls_worksheet_common::of_size_row(quint16 ai_row) const
{
    const RowSetting *it = m_rows.find(ai_row);
    if (!it || !it->height)
        return 17;
    const double height = *it->height;
    if (height == 0)
        return 0;
    return int(qint64(std::trunc(height * 4 / 3)));
}

int n_xls_worksheet_common::of_set_row(qint64 ai_row, std::optional<double> ad_height, n_xls_format *anvo_format,
                                    std::optional<bool> ab_hidden)
{
    // A row beyond the sheet is refused; it would otherwise land on a row near the top.
    if (!of_is_row(ai_row))
        return -2;
    const quint32 row = quint32(ai_row);
    const RowSetting *remembered = m_rows.find(row);

    quint32 xf = 15, flags = 0x0140, height = 0x00FF;
    n_xls_format *format = anvo_format ? anvo_format : (remembered ? remembered->format : nullptr);
    if (format) {
        if (invo_workbook)
            xf = quint32(invo_workbook->of_reg_format(format));
        flags += 0x0080;
    }
    if (ad_height)
        height = of_get_excel_height(*ad_height);
    else if (remembered && remembered->height)
        height = clamp16(*remembered->height * 20);
    const std::optional<bool> hidden = ab_hidden ? ab_hidden : (remembered ? remembered->hidden : std::nullopt);
    if (hidden && *hidden)
        flags += 0x0020;

    // ROW: the row, no cell bounds (0, 0), the height, two reserved fields, the option flags
    // and the XF index.
    of_append_data(Record(0x0208, 16).v(row).v(0).v(0).v(height).v(0).v(0).v(flags).v(xf));

    RowSetting &setting = m_rows.at(row, il_xls_rowmax);
    if (ab_hidden)
        setting.hidden = ab_hidden;
    if (ad_height)
        setting.height = ad_height;
    if (anvo_format) {
        if (!setting.format)
            ++m_rowFormats;
        setting.format = anvo_format;
    }
    return 1;
}

int n_xls_worksheet_common::of_set_row_height(qint32 al_row, double ad_height)
{
    return of_set_row(al_row, ad_height, nullptr, std::nullopt);
}

int n_xls_worksheet_common::of_set_row_height(qint32 al_row, qint32 al_height)
{
    return of_set_row(al_row, double(al_height), nullptr, std::nullopt);
}

int n_xls_worksheet_common::of_set_row_format(qint32 al_row, n_xls_format *anvo_format)
{
    return of_set_row(al_row, std::nullopt, anvo_format, std::nullopt);
}

int n_xls_worksheet_common::of_set_row_hidden(qint32 al_row, bool ab_hidden)
{
    return of_set_row(al_row, std::nullopt, nullptr, ab_hidden);
}
