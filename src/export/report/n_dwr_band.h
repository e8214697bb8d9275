#pragma once
// One band of the report being exported (page header, group header, detail, group trailer,
// summary or footer): its identity, the grids that turn report positions into sheet rows and
// columns, and the fields that become cells.
//
// Call order: the band collection sets the unit factors, calls of_register and of_init; the
// object analysis hands the band's objects to of_add_field; the row walk offers every report
// row (and one past the last) to of_check_process_row, which writes the band's sheet rows
// through of_process_row. The band owns its fields and its row grid; it borrows the report,
// the workbook, the sheet, the options, the colour mapper and the shared column grid.
//
// Positions are in the report's own units; the factors turn grid extents into row heights.
#include "export/report/n_dwr_field.h"
#include "export/report/n_dwr_grid.h"

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace rt { class DataWindow; }
namespace rt::dw { class Expression; }
class n_xls_workbook;
class n_xls_worksheet;
class n_dwr_service_parm;
class n_dwr_colors;
class n_cst_hash_long;
class n_xls_format;

// One format object for every distinct cell format of an export: fields that look alike (the
// plain text columns of a journal, say) hand out equal formats, and the workbook knows a
// cell's XF at once only from the object it registered first. Formats handed in must not
// change afterwards.
class dwr_format_pool {
public:
    n_xls_format *of_canonical(n_xls_format *anvo_format);
private:
    QHash<n_xls_format *, n_xls_format *> by_object_;
    QHash<QString, n_xls_format *> by_key_;
};

class n_dwr_band {
public:
    enum { page_header = 1, group_header = 2, detail = 3, group_trailer = 4, summary = 5, footer = 6 };

    n_dwr_band();
    ~n_dwr_band();
    n_dwr_band(const n_dwr_band &) = delete;
    n_dwr_band &operator=(const n_dwr_band &) = delete;

    // The detail band: its height is taken per report row and its row grid rebuilt each time.
    bool ib_variable_band_height = false;
    // Sheet rows the band occupies (for the detail band: for the row being written).
    qint32 il_row_cnt = 0;
    QString is_band_name;
    int ii_band_type = 0;
    int ii_group_level = 0;
    bool ib_newpage = false;
    qint32 il_ysplit_ind_from = 0;
    qint32 il_ysplit_ind_to = 0;
    // False when the band's height is missing or not positive.
    bool ib_enabled = true;
    rt::DataWindow *idw_dw = nullptr;
    int ii_fields_count = 0;
    // The report row at which the band's group changes next.
    qint32 il_groupchangerow = 1;
    qint32 il_dw_row_count = 0;
    int ii_band_height = 0;
    bool ib_yield_enable = false;
    bool ib_cancel = false;
    double id_x_coef = 0;
    double id_y_coef = 0;
    // The report's x unit factor over that of unit kind 0: scales the grids' tolerance.
    double id_conv = 0;
    std::unique_ptr<n_dwr_grid> invo_hgrid;
    n_dwr_grid *invo_vgrid = nullptr;
    // Fields in registration order (element i is field i + 1).
    std::vector<std::unique_ptr<n_dwr_field>> invo_fields;
    n_xls_workbook *invo_writer = nullptr;
    n_xls_worksheet *invo_cur_sheet = nullptr;
    const n_dwr_service_parm *invo_parm = nullptr;
    n_dwr_colors *invo_colors = nullptr;
    std::unique_ptr<n_cst_hash_long> invo_row_in_detail;
    int ii_rows_per_detail = 1;
    int ii_dw_processing = 0;
    // The sheet's row count (65,536 for BIFF8): no band row is written at or past it.
    qint64 il_max_rows = 65536;
    // Set when a report row did not fit below the sheet's last row: nothing of it was written.
    bool ib_sheet_full = false;
    // The export's shared formats (none: each field's own objects are written).
    dwr_format_pool *invo_format_pool = nullptr;

    // 1 registered, or passed over (band disabled, object hidden); -1 for an object kind that
    // is not exported or an object lying below a fixed-height band.
    int of_add_field(const QString &as_name);
    // Rebuilds the row grid and the fields' row indexes for one report row; returns 1.
    int of_dynamic_horisontal_layout(qint32 al_row);
    // Writes one report row from sheet row al_writer_row on; returns the sheet rows taken.
    qint32 of_process_row(qint32 al_row, qint64 al_writer_row);
    int of_set_row_height(qint64 al_writer_row);
    void of_find_row_in_detail();
    int of_register(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, n_xls_worksheet *anvo_sheet,
                    const n_dwr_service_parm *anvo_parm, n_dwr_colors *anvo_colors, int ai_rows_per_detail);
    int of_init(const QString &as_band_name, int ai_band_type, int ai_group_level, bool ab_newpage, n_dwr_grid *anvo_vgrid);
    // Whether the band is due for the offered report row, and if so its writing; returns the
    // sheet rows taken (0 when not due).
    qint32 of_check_process_row(qint32 al_row, qint64 al_writer_row, bool ab_newpage);

private:
    std::unique_ptr<n_dwr_grid> new_grid() const;
    std::unique_ptr<n_dwr_grid> owned_vgrid_;
    // Per field: whether it takes part in the detail row being written.
    std::vector<bool> field_in_row_;
    // The fields of the row being written, with their first cell (band row and column,
    // counted from 1) and the further rows and columns they span.
    struct Placed {
        n_dwr_field *field;
        qint32 row, col;
        int merge_row, merge_col;
    };
    std::vector<Placed> placed_;
    void share_enclosing_ranges();
    // Detail rows of one height lay out alike when no field's top or height is an expression:
    // the layout of each height is worked out once.
    struct RowLayout {
        n_dwr_grid grid;
        qint32 ysplit_from = 0, ysplit_to = 0, row_cnt = 0;
        std::vector<std::pair<qint32, qint32>> field_splits;
        std::vector<bool> in_row;
    };
    std::optional<bool> fixed_geometry_;
    std::map<int, RowLayout> layouts_;
    bool of_fixed_geometry();
    // The height of the band for a report row (the detail band's per row); nullopt when the
    // report gives no whole number.
    std::optional<qint32> row_height(qint32 al_row);
    std::shared_ptr<const rt::dw::Expression> row_height_expr_;
    void write_field(n_dwr_field &f, qint32 al_row, qint64 row, qint64 col, int merge_row, int merge_col);
    void yield();
    n_xls_format *format_of(n_dwr_field &f, qint32 al_row);
};
