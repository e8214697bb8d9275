#pragma once
// The report export controller: carries one export of a grid (a DataWindow) into a workbook.
// of_create refuses report kinds it cannot export and sets up the workbook with its one sheet,
// the report units, the report-wide column grid and the colour mapper; of_process runs the walk
// over the report (under the modal progress window with its cancel button, or directly);
// of_close stores the workbook into its file.
//
// Results: 1 done; -1 refused, cancelled or failed (with a message where there is one);
// sheet_full when the report has more sheet rows than the sheet holds: the rows that fit were
// written and the operator has been told how many.
//
// The controller owns the report units, the column grid, the colour mapper and the bands; the
// grid, the writer (and its sheet) and the options belong to the caller.
#include "export/report/n_dwr_band.h"
#include "export/report/n_dwr_grid.h"
#include "export/report/n_dwr_service_parm.h"
#include "export/report/n_dwr_sub.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace rt { class DataWindow; }
class n_xls_workbook;
class n_xls_worksheet;
class n_dwr_colors;
class w_dwr_service_progress;

class n_dwr_service {
public:
    static constexpr int sheet_full = 2;

    n_dwr_service();
    ~n_dwr_service();
    n_dwr_service(const n_dwr_service &) = delete;
    n_dwr_service &operator=(const n_dwr_service &) = delete;

    rt::DataWindow *idw_dw = nullptr;
    int ii_band_count = 0;
    qint32 il_cur_writer_row = 0;
    bool ib_show_progress = false;
    w_dwr_service_progress *iw_progress = nullptr;
    // The object analysis weighs like this many report rows in the progress display.
    int ii_analyse_as_rowcount = 10;
    bool ib_cancel = false;
    int ii_rows_per_detail = 1;
    std::unique_ptr<n_dwr_grid> invo_global_vgrid;
    // Per group level (element i is level i + 1): the group starts a new page.
    std::vector<bool> ib_group_newpage;
    // The bands in export order (element i is band i + 1).
    std::vector<std::unique_ptr<n_dwr_band>> invo_bands;
    n_xls_workbook *invo_writer = nullptr;
    n_xls_worksheet *invo_cur_sheet = nullptr;
    const n_dwr_service_parm *invo_parm = nullptr;
    std::unique_ptr<n_dwr_sub> invo_sub;
    std::unique_ptr<n_dwr_colors> invo_colors;
    // Sheet rows written by the walk, and the report rows among them written whole.
    qint64 il_rows_written = 0;
    qint64 il_report_rows_written = 0;

    void ue_cancle();
    void ue_process_work();
    int of_create(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, const QString &as_filename,
                  const n_dwr_service_parm *anvo_parm);
    int of_create(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, const QString &as_filename);
    int of_process();
    // Stores the workbook into its file: 1, or -1 (with a message) when the file could not be
    // written; the file is then as it was before the export.
    int of_close();
    int of_cancel();
    int of_set_col_width();
    int of_set_yield(bool ab_yield_status);
    int of_show_progress(int ai_progress);
    int of_getband(const QString &as_bandname, n_dwr_band *&anvo_band);
    bool of_is_newpage(qint32 al_row);
    int of_analyse_dw(int ai_percent_of_analyse);
    int of_process_work();
    int of_addband(const QString &as_band_name, int ai_band_type, int ai_group_level);
    int of_addbands();
    int of_groupcount();

    // The sheet's row count for the export's writer: 65,536 for BIFF8, 16,384 for BIFF5.
    qint64 of_max_rows() const;

private:
    std::unique_ptr<n_dwr_service_parm> default_parm_;
    dwr_format_pool format_pool_;
    int walk_result_ = 1;
    bool walk_done_ = false;
    void close_progress();
};
