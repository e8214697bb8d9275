/*
 * Lays out one report band's fields on a grid of sheet rows and columns and writes each data row's
 * values as cells. of_register binds the data window, writer, sheet and options, and must come
 * first because of_init reads the data window and the rows-per-detail count. of_init reads the
 * band's height and builds its grids, and then of_add_field places each field's edges as splits.
 * The column grid may be shared with other bands, while the row grid belongs to this band. A
 * detail band gets a new row grid for every data row, reused by height when its geometry is fixed;
 * of_check_process_row decides per band type whether a data row writes anything.
 */
#include "export/report/n_dwr_band.h"

#include "export/report/dwr_text_ops.h"
#include "export/report/n_dwr_service_parm.h"
#include "export/xlsbase/n_cst_hash.h"
#include "export/xlsbase/n_xls_format.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "runtime/clock.h"
#include "runtime/datawindow/datawindow.h"

#include <QElapsedTimer>
#include <limits>

using namespace dwr;

namespace {

// A report property converted to a whole number; nullopt when it is not one.
std::optional<qint32> whole_number(const QString &text)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    if (ok) return v;
    return std::nullopt;
}

} // namespace

// Maps each format to the first format seen with the same key, so equal formats share one object:
// with A and B alike, A gives A and B gives A. The key is read once per object because of the
// by_object_ cache; null gives null.
n_xls_format *dwr_format_pool::of_canonical(n_xls_format *anvo_format)
{
    if (!anvo_format) return nullptr;
    auto known = by_object_.constFind(anvo_format);
    if (known != by_object_.constEnd()) return *known;
    // The reference inserts a null entry for a new key, which the next line fills with this
    // format.
    n_xls_format *&first = by_key_[anvo_format->of_get_format_key()];
    if (!first) first = anvo_format;
    by_object_.insert(anvo_format, first);
    return first;
}

n_dwr_band::n_dwr_band() = default;
n_dwr_band::~n_dwr_band() = default;

std::unique_ptr<n_dwr_grid> n_dwr_band::new_grid() const
{
    auto grid = std::make_unique<n_dwr_grid>();
    grid->of_scale_tolerance(id_conv);
    return grid;
}

// The row count is read once here, so rows added to the data window later are not counted by the
// band.
int n_dwr_band::of_register(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, n_xls_worksheet *anvo_sheet,
                            const n_dwr_service_parm *anvo_parm, n_dwr_colors *anvo_colors, int ai_rows_per_detail)
{
    idw_dw = adw_dw;
    invo_writer = anvo_writer;
    invo_cur_sheet = anvo_sheet;
    il_dw_row_count = qint32(idw_dw->RowCount());
    invo_parm = anvo_parm;
    invo_colors = anvo_colors;
    ii_rows_per_detail = ai_rows_per_detail;
    return 1;
}

int n_dwr_band::of_init(const QString &as_band_name, int ai_band_type, int ai_group_level, bool ab_newpage, n_dwr_grid *anvo_vgrid)
{
    is_band_name = as_band_name;
    ii_band_type = ai_band_type;
    ii_group_level = ai_group_level;
    ib_newpage = ab_newpage;
    // A detail band gets its row grid per data row in of_dynamic_horisontal_layout, which is why
    // of_init returns below before any row grid is made.
    if (ii_band_type == detail) ib_variable_band_height = true;
    // Processing 1 together with a variable height selects the grid style, where every field ends
    // at the band's bottom; a property that is not a number counts as 0.
    ii_dw_processing = whole_number(idw_dw->Describe(QStringLiteral("Datawindow.Processing"))).value_or(0);
    // A column grid passed in is shared so that the columns of several bands line up; without one
    // the band owns its own.
    if (anvo_vgrid) {
        invo_vgrid = anvo_vgrid;
    } else {
        owned_vgrid_ = new_grid();
        invo_vgrid = owned_vgrid_.get();
    }
    if (ai_band_type == detail && ii_rows_per_detail > 1) of_find_row_in_detail();
    if (ib_variable_band_height) {
        ib_enabled = true;
        return 1;
    }
    invo_hgrid = new_grid();
    const auto height = whole_number(idw_dw->Describe(QStringLiteral("datawindow.") + is_band_name + QStringLiteral(".height")));
    ii_band_height = height.value_or(0);
    // A band with zero, negative or unreadable height is disabled and gets no fields, and its row
    // count stays 0.
    if (!height || *height <= 0) {
        ib_enabled = false;
        return 1;
    }
    ib_enabled = true;
    // Splits at 0 and at the full height keep empty space above and below the fields as sheet
    // rows.
    if (invo_parm->ib_keep_band_height) {
        il_ysplit_ind_from = invo_hgrid->of_add_split(0);
        il_ysplit_ind_to = invo_hgrid->of_add_split(ii_band_height);
    }
    // Rows are the gaps between splits: splits 0, 60 and 120 give 2 rows, and no splits give 0
    // rather than -1.
    il_row_cnt = std::max<qint32>(invo_hgrid->of_get_split_count() - 1, 0);
    return 1;
}

int n_dwr_band::of_add_field(const QString &as_name)
{
    if (!ib_enabled) return 1;
    // Only a literal "0" hides the field here; visibility that varies by row is checked per row in
    // of_process_row.
    if (idw_dw->Describe(as_name + QStringLiteral(".visible")) == u"0") return 1;
    const QString type = idw_dw->Describe(as_name + QStringLiteral(".type"));
    int kind = 0;
    if (type == u"column") kind = n_dwr_field::column_type;
    else if (type == u"compute") kind = n_dwr_field::compute_type;
    else if (type == u"text") kind = n_dwr_field::text_type;
    else return -1;

    auto field = std::make_unique<n_dwr_field>();
    field->of_register(idw_dw, invo_writer, invo_colors);
    field->of_init(as_name, kind);
    if (!ib_variable_band_height) {
        // A field starting below the band's height plus the grid's rounding tolerance is refused
        // with -1.
        if (field->of_get_y1() > ii_band_height + invo_hgrid->ii_round_ratio) return -1;
        field->il_xsplit_ind_from = invo_vgrid->of_add_split(field->of_get_x1());
        field->il_xsplit_ind_to = invo_vgrid->of_add_split(field->of_get_x2());
        field->il_ysplit_ind_from = invo_hgrid->of_add_split(field->of_get_y1());
        field->il_ysplit_ind_to = invo_hgrid->of_add_split(field->of_get_y2());
        il_row_cnt = std::max<qint32>(invo_hgrid->of_get_split_count() - 1, 0);
    } else {
        field->il_xsplit_ind_from = invo_vgrid->of_add_split(field->of_get_x1());
        field->il_xsplit_ind_to = invo_vgrid->of_add_split(field->of_get_x2());
    }
    // A positive row_in_detail from the syntax is kept, narrowed through qint16.
    if (ii_band_type == detail && ii_rows_per_detail > 1 && invo_row_in_detail) {
        const auto row = invo_row_in_detail->of_get_value(as_name);
        if (row && *row > 0) field->ii_row_in_detail = int(qint16(*row));
    }
    invo_fields.push_back(std::move(field));
    // field_in_row_ runs parallel to invo_fields, one entry per field at the same index.
    field_in_row_.push_back(true);
    ii_fields_count += 1;
    return 1;
}

// A fixed band reads its height property each time; a detail band evaluates rowheight() for the
// row, compiling the expression once and keeping it.
std::optional<qint32> n_dwr_band::row_height(qint32 al_row)
{
    if (!ib_variable_band_height)
        return whole_number(idw_dw->Describe(QStringLiteral("datawindow.") + is_band_name + QStringLiteral(".height")));
    if (!row_height_expr_) row_height_expr_ = idw_dw->compiledExpression(QStringLiteral("rowheight()"));
    if (!row_height_expr_->isValid()) return std::nullopt;
    const rt::dw::EVal v = idw_dw->evaluateCompiled(*row_height_expr_, al_row);
    // A whole number in the range of the height, as its text reads; anything else is none.
    if (v.t == rt::dw::EVal::Num) {
        // A number is held scaled by 10000 here: 1200000 gives 120, while 1205000 is not whole and
        // gives none.
        if (v.n % 10000 != 0) return std::nullopt;
        const qint64 whole = v.n / 10000;
        if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max()) return std::nullopt;
        return qint32(whole);
    }
    if (v.t == rt::dw::EVal::Bool) return std::nullopt;
    return whole_number(v.toQString());
}

// With fixed geometry and a positive height, the grid and splits of a height seen before are
// copied back: with row heights 80, 80 and 120, the second row reuses the first row's layout.
int n_dwr_band::of_dynamic_horisontal_layout(qint32 al_row)
{
    // Until this row is laid out it occupies no sheet row and no field takes part in it.
    il_row_cnt = 0;
    std::fill(field_in_row_.begin(), field_in_row_.end(), false);
    const std::optional<qint32> height = row_height(al_row);
    ii_band_height = height.value_or(0);
    const bool fixed = height && *height > 0 && of_fixed_geometry();
    if (fixed) {
        const auto known = layouts_.find(ii_band_height);
        if (known != layouts_.end()) {
            const RowLayout &l = known->second;
            // The grid of the last row is overwritten in place: a row laid out before needs
            // no new one.
            if (!invo_hgrid) invo_hgrid = new_grid();
            *invo_hgrid = l.grid;
            il_ysplit_ind_from = l.ysplit_from;
            il_ysplit_ind_to = l.ysplit_to;
            il_row_cnt = l.row_cnt;
            field_in_row_ = l.in_row;
            for (int i = 0; i < ii_fields_count; ++i) {
                if (!l.in_row[size_t(i)]) continue;
                invo_fields[size_t(i)]->il_ysplit_ind_from = l.field_splits[size_t(i)].first;
                invo_fields[size_t(i)]->il_ysplit_ind_to = l.field_splits[size_t(i)].second;
            }
            return 1;
        }
    }
    invo_hgrid = new_grid();
    // No height leaves an empty grid and a row count of 0, so of_process_row writes nothing for
    // this row.
    if (!height || *height <= 0) return 1;

    // In the grid style the bottom split is the band's height and each field's lower edge is that
    // split.
    const bool grid_style = ii_dw_processing == 1 && ib_variable_band_height;
    if (invo_parm->ib_keep_band_height) {
        il_ysplit_ind_from = invo_hgrid->of_add_split(0);
        il_ysplit_ind_to = invo_hgrid->of_add_split(ii_band_height);
    } else if (grid_style) {
        il_ysplit_ind_to = invo_hgrid->of_add_split(ii_band_height);
    }
    for (int i = 0; i < ii_fields_count; ++i) {
        n_dwr_field &f = *invo_fields[size_t(i)];
        // A field starting below this row's height plus the tolerance takes no part in the row and
        // keeps its field_in_row_ entry false.
        if (ii_band_height + invo_hgrid->ii_round_ratio < f.of_get_y1()) continue;
        field_in_row_[size_t(i)] = true;
        f.il_ysplit_ind_from = invo_hgrid->of_add_split(f.of_get_y1(al_row));
        f.il_ysplit_ind_to = grid_style ? il_ysplit_ind_to : invo_hgrid->of_add_split(f.of_get_y2(al_row));
    }
    il_row_cnt = std::max<qint32>(invo_hgrid->of_get_split_count() - 1, 0);
    // The layout is cached only for fixed geometry; field_splits holds every field in order, but a
    // cached layout restores splits only for the fields marked in_row.
    if (fixed) {
        RowLayout &l = layouts_[ii_band_height];
        l.grid = *invo_hgrid;
        l.ysplit_from = il_ysplit_ind_from;
        l.ysplit_to = il_ysplit_ind_to;
        l.row_cnt = il_row_cnt;
        l.in_row = field_in_row_;
        for (const auto &f : invo_fields) l.field_splits.emplace_back(f->il_ysplit_ind_from, f->il_ysplit_ind_to);
    }
    return 1;
}

// Decided once and remembered: fixed only when band heights are kept and no field's y or height
// property contains a tab character.
bool n_dwr_band::of_fixed_geometry()
{
    if (!fixed_geometry_) {
        bool fixed = true;
        // The band's edge indexes carry over from row to row when only the bottom is a split.
        if (!invo_parm->ib_keep_band_height) fixed = false;
        for (const auto &f : invo_fields)
            for (const char *property : {".y", ".height"})
                if (idw_dw->Describe(f->is_dwo_name + QString::fromLatin1(property)).contains(u'\t')) fixed = false;
        fixed_geometry_ = fixed;
    }
    return *fixed_geometry_;
}

// The counters are static and shared by all bands. The first call starts the clock and yields;
// after that only every 32nd cell reads the clock, and it yields when 15 ms have passed. For
// example, at cell 32 after 10 ms it returns, and at cell 64 after 20 ms it yields and restarts
// the clock.
void n_dwr_band::yield()
{
    // The progress window paints and its cancel button is heard at screen pace; yielding after
    // every cell would cost more than the cells, and so would reading the clock after every
    // cell: it is read every 32 cells, a few microseconds of work.
    static QElapsedTimer since;
    static unsigned cells = 0;
    if (++cells % 32 != 0 && since.isValid()) return;
    if (since.isValid() && since.elapsed() < 15) return;
    since.start();
    rt::Yield();
}

// Each field keeps its last raw format and that format's pooled match, so a run of cells in the
// same format skips the pool lookup; without a pool the raw format is used.
n_xls_format *n_dwr_band::format_of(n_dwr_field &f, qint32 al_row)
{
    n_xls_format *format = f.of_get_format(al_row);
    if (!invo_format_pool) return format;
    // A field's cells mostly keep the format of the cell above.
    if (format && format == f.last_format_) return f.last_shared_format_;
    n_xls_format *shared = invo_format_pool->of_canonical(format);
    f.last_format_ = format;
    f.last_shared_format_ = shared;
    return shared;
}

// A range is merged only when the options allow it: row 10 with merge_row 2 covers rows 10 to 12.
// The kind of the value picks the sheet's write overload.
void n_dwr_band::write_field(n_dwr_field &f, qint32 al_row, qint64 row, qint64 col, int merge_row, int merge_col)
{
    const rt::Value value = f.of_getvalue(al_row);
    const bool merged = (merge_row > 0 || merge_col > 0) && invo_parm->ib_enable_merge_cells;
    const qint64 last_row = row + merge_row, last_col = col + merge_col;
    n_xls_worksheet &sheet = *invo_cur_sheet;
    switch (value.type()) {
    case rt::Value::Type::Int:
    case rt::Value::Type::Double:
    case rt::Value::Type::Decimal: {
        const double number = value.toDouble();
        n_xls_format *format = format_of(f, al_row);
        if (merged) sheet.of_merge_write(row, col, last_row, last_col, number, format);
        else sheet.of_write(row, col, number, format);
        return;
    }
    case rt::Value::Type::String: {
        const QString text = value.toString();
        n_xls_format *format = format_of(f, al_row);
        if (merged) sheet.of_merge_write(row, col, last_row, last_col, text, format);
        else sheet.of_write(row, col, text, format);
        return;
    }
    case rt::Value::Type::Date: {
        const QDate date = value.toDate();
        n_xls_format *format = format_of(f, al_row);
        if (merged) sheet.of_merge_write(row, col, last_row, last_col, date, format);
        else sheet.of_write(row, col, date, format);
        return;
    }
    case rt::Value::Type::DateTime: {
        const QDateTime datetime = value.toDateTime();
        n_xls_format *format = format_of(f, al_row);
        if (merged) sheet.of_merge_write(row, col, last_row, last_col, datetime, format);
        else sheet.of_write(row, col, datetime, format);
        return;
    }
    case rt::Value::Type::Time: {
        const QTime time = value.toTime();
        n_xls_format *format = format_of(f, al_row);
        if (merged) sheet.of_merge_write(row, col, last_row, last_col, time, format);
        else sheet.of_write(row, col, time, format);
        return;
    }
    default: {
        // No value, or a kind no cell holds: a blank cell that still carries the format.
        n_xls_format *format = format_of(f, al_row);
        if (merged) sheet.of_merge_write(row, col, last_row, last_col, format);
        else sheet.of_write(row, col, format);
        return;
    }
    }
}

void n_dwr_band::share_enclosing_ranges()
{
    // A merged range shows only its first cell, so an object drawn around others would hide
    // them. An empty frame around one object (a heading in its box) gives that object its
    // range; any other enclosing object is written into its first cell alone.
    for (Placed &p : placed_) {
        if (!p.field || (p.merge_row == 0 && p.merge_col == 0)) continue;
        Placed *enclosed = nullptr;
        int count = 0;
        for (Placed &q : placed_) {
            if (&q == &p || !q.field || (q.row == p.row && q.col == p.col)) continue;
            // The other object's first cell lies inside this object's range, edges included.
            if (q.row >= p.row && q.row <= p.row + p.merge_row && q.col >= p.col && q.col <= p.col + p.merge_col) {
                enclosed = &q;
                ++count;
            }
        }
        if (count == 0) continue;
        const bool empty_frame = p.field->ii_dwo_type == n_dwr_field::text_type && p.field->is_text.isEmpty();
        // An empty text frame around exactly one object that fits wholly inside it hands that
        // object its range, and the frame itself is dropped by nulling its field.
        if (count == 1 && empty_frame && enclosed->row + enclosed->merge_row <= p.row + p.merge_row
            && enclosed->col + enclosed->merge_col <= p.col + p.merge_col) {
            enclosed->row = p.row;
            enclosed->col = p.col;
            enclosed->merge_row = p.merge_row;
            enclosed->merge_col = p.merge_col;
            p.field = nullptr;
        } else {
            p.merge_row = p.merge_col = 0;
        }
    }
}

// Returns the number of sheet rows the band takes, or 0 when the sheet is full or the row has no
// height. A cancel stops writing but still returns the row count, and it skips the row heights.
qint32 n_dwr_band::of_process_row(qint32 al_row, qint64 al_writer_row)
{
    int li_ret = 1;
    if (ib_variable_band_height) li_ret = of_dynamic_horisontal_layout(al_row);
    // A report row that would reach past the sheet's last row is not written at all: rows
    // never wrap round onto the top of the sheet.
    if (al_writer_row + il_row_cnt > il_max_rows) {
        ib_sheet_full = true;
        return 0;
    }
    // A detail row without height has no sheet row to write into.
    if (il_row_cnt == 0) return 0;
    // Where each field of the row goes: its first cell and the rows and columns it spans.
    // Both edges on one split: the object covers its first cell only.
    placed_.clear();
    bool any_merge = false;
    for (int i = 0; i < ii_fields_count; ++i) {
        if (!field_in_row_[size_t(i)]) continue;
        n_dwr_field &f = *invo_fields[size_t(i)];
        if (f.of_get_visible(al_row) != 1) continue;
        qint32 band_col = 0, band_row = 0;
        qint16 merge_col = 0, merge_row = 0;
        // A field whose edges give no cell position in either grid is skipped.
        if (invo_vgrid->of_get_pos(f.il_xsplit_ind_from, f.il_xsplit_ind_to, band_col, merge_col) != 1) continue;
        if (invo_hgrid->of_get_pos(f.il_ysplit_ind_from, f.il_ysplit_ind_to, band_row, merge_row) != 1) continue;
        // Negative spans are clamped to 0, so a merge is never set up backwards.
        placed_.push_back({&f, band_row, band_col, std::max<int>(merge_row, 0), std::max<int>(merge_col, 0)});
        any_merge = any_merge || merge_row > 0 || merge_col > 0;
    }
    if (any_merge) share_enclosing_ranges();
    for (const Placed &p : placed_) {
        if (!p.field) continue;
        // Grid positions count from 1, while sheet rows and columns count from 0.
        write_field(*p.field, al_row, al_writer_row + p.row - 1, p.col - 1, p.merge_row, p.merge_col);
        if (ib_yield_enable) yield();
        if (ib_cancel) {
            li_ret = -1;
            break;
        }
    }
    if (li_ret == 1) of_set_row_height(al_writer_row);
    return il_row_cnt;
}

int n_dwr_band::of_set_row_height(qint64 al_writer_row)
{
    // The height of sheet row i is the i-th span of the row grid divided by id_y_coef.
    for (qint32 i = 1; i <= il_row_cnt; ++i)
        invo_cur_sheet->of_set_row_height(qint32(al_writer_row + i - 1), double(invo_hgrid->of_get_col_width(i)) / id_y_coef);
    return 1;
}

// Disabled bands return 0, except group headers and detail bands. A group header must still
// advance its group-change row, and a detail band is always enabled.
qint32 n_dwr_band::of_check_process_row(qint32 al_row, qint64 al_writer_row, bool ab_newpage)
{
    if (!ib_enabled && ii_band_type != group_header && ii_band_type != detail) return 0;
    qint32 processed = 0;
    switch (ii_band_type) {
    case page_header:
        if (al_row == 1 || ab_newpage) processed = of_process_row(al_row, al_writer_row);
        break;
    case group_header: {
        // A group header starts at each group-change row, and the next change is searched from the
        // following row.
        const bool change = al_row == il_groupchangerow && il_dw_row_count > 0;
        if ((change || ab_newpage) && ib_enabled) processed = of_process_row(al_row, al_writer_row);
        if (change) il_groupchangerow = qint32(idw_dw->FindGroupChange(il_groupchangerow + 1, ii_group_level));
        break;
    }
    case detail:
        if (il_dw_row_count >= al_row) processed = of_process_row(al_row, al_writer_row);
        break;
    case group_trailer: {
        const bool change = al_row == il_groupchangerow;
        // A trailer closes the group that ended on the row before, so it writes with al_row - 1.
        if ((change || ab_newpage) && al_row > 1 && ib_enabled) processed = of_process_row(al_row - 1, al_writer_row);
        if (change) {
            il_groupchangerow = qint32(idw_dw->FindGroupChange(il_groupchangerow + 1, ii_group_level));
            // When no further change is found, the change row is set to row count + 1, so the
            // trailer also fires on the final pass after the last row.
            if (il_groupchangerow <= 0) il_groupchangerow = il_dw_row_count + 1;
        }
        break;
    }
    case summary:
        // Summary and footer are written on the pass with al_row = row count + 1, using the last
        // data row.
        if (al_row == il_dw_row_count + 1) processed = of_process_row(al_row - 1, al_writer_row);
        break;
    case footer:
        if (al_row == il_dw_row_count + 1 || ab_newpage) processed = of_process_row(al_row - 1, al_writer_row);
        break;
    default:
        break;
    }
    return processed;
}

// Scans the data window syntax line by line for lines starting "column(" and maps each name= value
// to its row_in_detail= value. Each value ends at the next blank, so a value with no blank after
// it is skipped. For example, "name=qty row_in_detail=2 " maps qty to 2.
void n_dwr_band::of_find_row_in_detail()
{
    const QString syntax = idw_dw->Describe(QStringLiteral("datawindow.syntax"));
    invo_row_in_detail = std::make_unique<n_cst_hash_long>();
    qint32 start = 1;
    while (start >= 0) {
        qint32 p = pos(syntax, QStringLiteral("\r\ncolumn("), start);
        if (p == 0) break;
        qint32 end = pos(syntax, QStringLiteral("\r\n"), p + 7);
        if (end > 0) {
            // The next search starts at this line's closing CRLF, so the following "\r\ncolumn("
            // is found.
            start = end - 2;
        } else {
            // The last line has no CRLF: it runs to the end of the syntax and the loop stops after
            // it.
            start = -1;
            end = qint32(syntax.size()) + 1;
        }
        const QString line = mid(syntax, p, end - p);
        p = pos(line, QStringLiteral("name="));
        if (p == 0) continue;
        qint32 blank = pos(line, QStringLiteral(" "), p + 5);
        if (blank == 0) continue;
        const QString name = mid(line, p + 5, blank - p - 5);
        p = pos(line, QStringLiteral("row_in_detail="));
        if (p == 0) continue;
        blank = pos(line, QStringLiteral(" "), p + 14);
        if (blank == 0) continue;
        const QString row = mid(line, p + 14, blank - p - 14);
        // A value that is not a number is stored as 0.
        invo_row_in_detail->of_set_value(name, qint32(to_int16(row)));
    }
}
