/*
 * Drives the export of one DataWindow report into one workbook sheet. of_create checks the
 * report's processing kind and row count, then sets up the writer, sheet, unit converter, shared
 * column grid and colours. of_process then runs of_process_work, either directly or under a
 * progress window whose walk hands its result back through walk_result_ and walk_done_.
 * of_process_work makes per-band field lists from the report's objects, sets the column widths
 * from the grid, and walks the report's rows, handing each row to every band in the order
 * of_addbands made them. A cancel or a full sheet stops the walk, and of_close finishes the file.
 */
#include "export/report/n_dwr_service.h"

#include "export/report/n_dwr_colors.h"
#include "export/report/n_dwr_string.h"
#include "export/report/w_dwr_service_progress.h"
#include "export/xlsbase/n_xls_workbook.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/messagebox.h"

#include <cmath>

namespace {

// Any answer that is not a whole number reads as 0, so an unreadable Processing answer takes case
// 0 and unreadable units become 0.
int whole(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The text is parsed as a double, so "12.5" also counts. of_groupcount stops counting at the first
// answer that does not parse.
bool is_whole_number(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

void refuse(const QString &text)
{
    rt::messagebox(QStringLiteral("错误"), text, rt::Icon::StopSign);
}

} // namespace

n_dwr_service::n_dwr_service() = default;
n_dwr_service::~n_dwr_service() = default;

qint64 n_dwr_service::of_max_rows() const
{
    // No writer, or a BIFF version below 0x0600, gives the smaller limit of 16384 rows.
    return invo_writer && invo_writer->ii_biff_version >= 0x0600 ? 65536 : 16384;
}

// ---------------------------------------------------------------------------------------------
// Set-up, processing, closing

int n_dwr_service::of_create(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, const QString &as_filename)
{
    // The service owns the default parameters, so the pointer handed on stays valid as long as the
    // service does.
    default_parm_ = std::make_unique<n_dwr_service_parm>();
    return of_create(adw_dw, anvo_writer, as_filename, default_parm_.get());
}

int n_dwr_service::of_create(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, const QString &as_filename,
                             const n_dwr_service_parm *anvo_parm)
{
    // A grid without a loaded definition has nothing to export either. (A definition with any
    // item has a text: it is not written out just to be looked at.)
    if (!adw_dw || adw_dw->syntax().items.empty()) {
        refuse(QStringLiteral("报表为空"));
        return -1;
    }
    // Kinds 0 and 1 are exported as they stand. Kind 4 is first switched into static mode on the
    // caller's DataWindow. Kinds 2, 3 and 5, and every other value, are refused with a message.
    switch (whole(adw_dw->Describe(QStringLiteral("Datawindow.Processing")))) {
    case 0:
    case 1:
        break;
    case 2:
        refuse(QStringLiteral("标签风格没有提供!"));
        return -1;
    case 3:
        refuse(QStringLiteral("图像风格没有提供!"));
        return -1;
    case 4:
        adw_dw->Modify(QStringLiteral("DataWindow.Crosstab.StaticMode=Yes"));
        break;
    case 5:
        refuse(QStringLiteral("交叉报表没有提供!"));
        return -1;
    default:
        refuse(QStringLiteral("当前报表没有提供"));
        return -1;
    }
    if (adw_dw->RowCount() < 1) {
        refuse(QStringLiteral("列没有发现"));
        return -1;
    }

    // The service's state is set only after every check has passed, so a refused report leaves
    // these fields as they were.
    idw_dw = adw_dw;
    invo_writer = anvo_writer;
    invo_sub = std::make_unique<n_dwr_sub>();
    invo_sub->of_set_cur_units(qint16(whole(idw_dw->Describe(QStringLiteral("Datawindow.Units")))));
    const QString temp = invo_sub->of_gettemppath();
    if (!temp.isEmpty()) invo_writer->of_set_temp_dir(temp);
    invo_global_vgrid = std::make_unique<n_dwr_grid>();
    // The tolerance is scaled before any split is added, since of_add_split measures edges against
    // it. A conversion of 0.5 turns 20 into 10.
    invo_global_vgrid->of_scale_tolerance(invo_sub->of_get_conv_x());
    const int created = invo_writer->of_create(as_filename);
    // The writer's own failure code is passed up unchanged. At that point invo_parm and the sheet
    // are not yet set.
    if (created != 1) return created;
    invo_parm = anvo_parm;
    invo_cur_sheet = invo_writer->of_addworksheet(invo_parm->is_sheet_name);
    // The writer has told the operator why it refused the name; without a sheet there is
    // nothing to export into.
    if (!invo_cur_sheet) return -1;
    invo_colors = std::make_unique<n_dwr_colors>();
    invo_colors->invo_writer = invo_writer;
    return 1;
}

int n_dwr_service::of_process()
{
    int result = 1;
    if (invo_parm->ib_show_progress) {
        ib_show_progress = true;
        walk_done_ = false;
        // The flag is set before the window opens because of_process_work reads it to decide
        // whether to report progress. walk_done_ is reset so that a window closed before the walk
        // ends counts as a failure.
        w_dwr_service_progress::open_for(*this);
        // The window is closed again: by the walk at its end or by the cancel button.
        if (ib_cancel || !walk_done_) result = -1;
        else result = walk_result_;
    } else {
        result = of_process_work();
    }
    // A cancel returns -1 without a message. A full sheet is still returned to the caller after
    // the notice, with the count of report rows that made it into the file.
    if (result == -1 && !ib_cancel) refuse(QStringLiteral("报表导出失败!"));
    if (result == sheet_full)
        rt::messagebox(QStringLiteral("提示"),
                       QStringLiteral("报表超出工作表的最大行数(%1行),只导出了前%2行!").arg(of_max_rows()).arg(il_report_rows_written),
                       rt::Icon::Information);
    return result;
}

void n_dwr_service::ue_cancle() { of_cancel(); }

void n_dwr_service::ue_process_work()
{
    // The result is kept for of_process, which reads it once open_for returns.
    walk_result_ = of_process_work();
    walk_done_ = true;
    // Whatever ended the walk, the window goes: it has no other way of closing.
    close_progress();
}

void n_dwr_service::close_progress()
{
    // Without a window only the flag is cleared. This is what happens when of_process_work has
    // already closed the window and ue_process_work calls again.
    if (!iw_progress) {
        ib_show_progress = false;
        return;
    }
    w_dwr_service_progress *w = iw_progress;
    // The pointer is dropped before the window is told to close, so no progress call made during
    // closing reaches it.
    iw_progress = nullptr;
    ib_show_progress = false;
    w->close_after_walk();
}

int n_dwr_service::of_close()
{
    if (invo_writer->of_close() < 0) {
        refuse(QStringLiteral("文件写入失败,报表没有导出!"));
        return -1;
    }
    return 1;
}

int n_dwr_service::of_cancel()
{
    // The bands get the flag too, so a band that is in the middle of a row can stop. The window is
    // only forgotten here, not closed, because the cancel button closes it.
    ib_cancel = true;
    ib_show_progress = false;
    iw_progress = nullptr;
    of_set_yield(false);
    for (auto &band : invo_bands) band->ib_cancel = true;
    return 1;
}

int n_dwr_service::of_set_col_width()
{
    // n splits make n - 1 grid cells. Sheet column i - 1 gets the width of cell i in the layout's
    // x units divided by the x coefficient, so a width of 100 with a coefficient of 2 gives 50.
    // Fewer than two splits set no widths.
    const int columns = invo_global_vgrid->of_get_split_count() - 1;
    for (int i = 1; i <= columns; ++i)
        invo_cur_sheet->of_set_column_width(i - 1, double(invo_global_vgrid->of_get_col_width(i)) / invo_sub->of_get_cur_coef_x());
    return 1;
}

int n_dwr_service::of_set_yield(bool ab_yield_status)
{
    for (auto &band : invo_bands) band->ib_yield_enable = ab_yield_status;
    return 1;
}

int n_dwr_service::of_show_progress(int ai_progress)
{
    if (ib_show_progress && iw_progress) iw_progress->ue_show_progress(ai_progress);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Bands

int n_dwr_service::of_groupcount()
{
    int count = 0;
    while (is_whole_number(idw_dw->Describe(QStringLiteral("datawindow.header.%1.Height").arg(count + 1)))) ++count;
    if (count == 0) return 0;
    const QString syntax = idw_dw->Describe(QStringLiteral("DataWindow.Syntax"));
    ib_group_newpage.assign(size_t(count), false);
    for (int i = 1; i <= count; ++i) {
        // The search finds the group definition, then the ")" that closes its by list, then the
        // next ")", which it takes as the end of the definition. "newpage=y" is matched in that
        // text regardless of case. A level whose parts are not found keeps false.
        const qsizetype start = syntax.indexOf(QStringLiteral("group(level=") + QString::number(i));
        if (start < 0) continue;
        const qsizetype by = syntax.indexOf(QStringLiteral("by=("), start);
        if (by < 0) continue;
        const qsizetype columns_end = syntax.indexOf(u')', by + 3);
        if (columns_end < 0) continue;
        const qsizetype end = syntax.indexOf(u')', columns_end + 1);
        if (end < 0) continue;
        ib_group_newpage[size_t(i - 1)] = syntax.mid(start, end - start + 1).toLower().contains(QStringLiteral("newpage=y"));
    }
    return count;
}

int n_dwr_service::of_addbands()
{
    const int groups = of_groupcount();
    std::vector<QString> names;
    n_dwr_string strings;
    strings.of_stringtoarray(idw_dw->Describe(QStringLiteral("datawindow.bands")), QStringLiteral("\t"), names);
    // The walk gives each row to the bands in the order made here: group trailers from the deepest
    // level up, the footer, the page header, group headers from level 1 down, detail, then
    // summary. Only the bands whose parameter flag is on are made.
    if (invo_parm->ib_group_trailer)
        for (int level = groups; level >= 1; --level)
            of_addband(QStringLiteral("trailer.") + QString::number(level), n_dwr_band::group_trailer, level);
    if (invo_parm->ib_footer) of_addband(QStringLiteral("footer"), n_dwr_band::footer, 0);
    // Only bands named header without a dot, that is page headers and not group headers, are taken
    // from the list.
    for (const QString &name : names)
        if (name.startsWith(QStringLiteral("header")) && !name.startsWith(QStringLiteral("header.")) && invo_parm->ib_header)
            of_addband(name, n_dwr_band::page_header, 0);
    if (invo_parm->ib_group_header)
        for (int level = 1; level <= groups; ++level)
            of_addband(QStringLiteral("header.") + QString::number(level), n_dwr_band::group_header, level);
    if (invo_parm->ib_detail) of_addband(QStringLiteral("detail"), n_dwr_band::detail, 0);
    if (invo_parm->ib_summary) of_addband(QStringLiteral("summary"), n_dwr_band::summary, 0);
    // of_addband's results are not checked, so a band that fails to register or initialise is
    // simply left out, and this function still returns 1.
    if (ib_show_progress) of_set_yield(true);
    return 1;
}

int n_dwr_service::of_addband(const QString &as_band_name, int ai_band_type, int ai_group_level)
{
    auto band = std::make_unique<n_dwr_band>();
    // Each band gets the unit coefficients, the sheet's row limit, the shared format pool and the
    // rows per detail. of_analyse_dw sets ii_rows_per_detail before it adds the bands.
    band->id_x_coef = invo_sub->of_get_cur_coef_x();
    band->id_y_coef = invo_sub->of_get_cur_coef_y();
    band->id_conv = invo_sub->of_get_conv_x();
    band->il_max_rows = of_max_rows();
    band->invo_format_pool = &format_pool_;
    int result = band->of_register(idw_dw, invo_writer, invo_cur_sheet, invo_parm, invo_colors.get(), ii_rows_per_detail);
    if (result == 1) {
        bool newpage = false;
        // A group band takes its level's new-page setting only when of_groupcount recorded that
        // level; every other band gets false.
        if (ai_group_level > 0 && size_t(ai_group_level) <= ib_group_newpage.size())
            newpage = ib_group_newpage[size_t(ai_group_level - 1)];
        result = band->of_init(as_band_name, ai_band_type, ai_group_level, newpage, invo_global_vgrid.get());
    }
    // A band that fails here is destroyed with its unique_ptr, and nothing is counted.
    if (result == 1) {
        invo_bands.push_back(std::move(band));
        ii_band_count += 1;
    }
    return result;
}

int n_dwr_service::of_getband(const QString &as_bandname, n_dwr_band *&anvo_band)
{
    QString name = as_bandname;
    // Foreground and background objects go into the page header band, but only when their
    // parameter flag is on. Otherwise -1 makes the caller skip the object.
    if (name == u"foreground") {
        if (!invo_parm->ib_foreground) return -1;
        name = QStringLiteral("header");
    }
    if (name == u"background") {
        if (!invo_parm->ib_background) return -1;
        name = QStringLiteral("header");
    }
    for (auto &band : invo_bands) {
        if (band->is_band_name == name) {
            anvo_band = band.get();
            return 1;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Object analysis and row walk

int n_dwr_service::of_analyse_dw(int ai_percent_of_analyse)
{
    int result = 1;
    if (ib_show_progress) of_show_progress(0);
    // A missing or zero rows_per_detail answer becomes 1.
    ii_rows_per_detail = std::max(whole(idw_dw->Describe(QStringLiteral("DataWindow.rows_per_detail"))), 1);
    const int added = of_addbands();
    if (added != 1) return added;
    std::vector<QString> objects;
    n_dwr_string strings;
    const qint32 count = strings.of_parsetoarray(idw_dw->Describe(QStringLiteral("DataWindow.Objects")), QStringLiteral("\t"), objects).value_or(0);
    // A report with no objects fails the analysis.
    if (count <= 0) return -1;
    qint32 step = 0, accepted = 0;
    if (ib_show_progress)
        step = ai_percent_of_analyse > 0 ? qint32(std::lround(double(count) / ai_percent_of_analyse)) : count;
    for (qint32 i = 1; i <= count; ++i) {
        const QString &name = objects[size_t(i - 1)];
        n_dwr_band *band = nullptr;
        // Objects whose band is not exported, and objects the band refuses, are skipped before the
        // cancel check.
        if (of_getband(idw_dw->Describe(name + QStringLiteral(".band")), band) != 1) continue;
        if (band->of_add_field(name) != 1) continue;
        if (ib_show_progress) {
            accepted += 1;
            if (accepted >= step) {
                of_show_progress(int(std::lround(double(i) / count * ai_percent_of_analyse)));
                accepted = 0;
            }
        }
        if (ib_cancel) {
            result = -1;
            break;
        }
    }
    if (ib_show_progress) of_show_progress(ai_percent_of_analyse);
    return result;
}

bool n_dwr_service::of_is_newpage(qint32 al_row)
{
    bool newpage = false;
    for (auto &band : invo_bands)
        if (band->ii_band_type == n_dwr_band::group_header && band->il_groupchangerow == al_row && al_row > 1 && band->ib_newpage)
            newpage = true;
    return newpage;
}

int n_dwr_service::of_process_work()
{
    qint64 writer_row = 0;
    qint32 dw_row = 1;
    // The walk goes one row past the report's last row. With 10 rows it visits rows 1 to 11, and
    // il_report_rows_written becomes 10.
    const qint32 dw_row_cnt = qint32(idw_dw->RowCount()) + 1;
    int li_ret = 1;
    int percent_of_analyse = 0, percent_of_process = 0;
    qint32 change_progress_each = 0, cur_change_progress = 0;
    if (ib_show_progress) {
        // Analysis is weighed as ii_analyse_as_rowcount rows. With 100 of those and dw_row_cnt at
        // 300, analysis gets 25 percent and the walk 75 percent, with progress updated every 4
        // rows.
        percent_of_analyse = int(std::lround(ii_analyse_as_rowcount * 100.0 / (dw_row_cnt + ii_analyse_as_rowcount)));
        percent_of_process = 100 - percent_of_analyse;
        change_progress_each = percent_of_process > 0 ? qint32(std::lround(double(dw_row_cnt) / percent_of_process)) : dw_row_cnt;
    }
    const int analysed = of_analyse_dw(percent_of_analyse);
    if (analysed != 1) return analysed;
    // Widths are set from the grid after analysis and before any row is written.
    const int widths = of_set_col_width();
    if (widths != 1) return widths;

    while (dw_row <= dw_row_cnt) {
        const bool newpage = of_is_newpage(dw_row);
        for (auto &band : invo_bands) {
            // Each band returns the sheet rows it wrote, so writer_row is where the next band
            // starts. The first band that fills the sheet or meets a cancel ends the row, and the
            // bands after it are not called for that row.
            writer_row += band->of_check_process_row(dw_row, writer_row, newpage);
            if (band->ib_sheet_full) {
                li_ret = sheet_full;
                break;
            }
            if (ib_cancel) {
                li_ret = -1;
                break;
            }
        }
        if (ib_show_progress) {
            cur_change_progress += 1;
            if (cur_change_progress >= change_progress_each) {
                const int progress = int(std::lround(double(dw_row) / dw_row_cnt * percent_of_process));
                of_show_progress(percent_of_analyse + progress);
                cur_change_progress = 0;
            }
        }
        if (li_ret != 1) break;
        const qint32 next = dw_row + ii_rows_per_detail;
        // With 10 rows, 3 per detail and a closing row of 11, the walk visits 1, 4, 7 and 10. The
        // step from 10 to 13 would pass 11, so it lands on 11 and the closing row is still
        // visited. Then 14 ends the loop.
        if (ii_rows_per_detail > 1 && dw_row < dw_row_cnt && next > dw_row_cnt) dw_row = dw_row_cnt;
        else dw_row = next;
    }
    il_rows_written = writer_row;
    // The operator counts the report's rows, not the sheet's: a row is in the file when every
    // band of the rows before the one that did not fit was written.
    il_report_rows_written = li_ret == sheet_full ? std::min<qint64>(dw_row - 1, dw_row_cnt - 1) : dw_row_cnt - 1;
    // Gridlines are hidden whatever ended the walk, including a cancel.
    if (invo_parm->ib_hide_grid) invo_cur_sheet->of_hide_gridlines(3);
    if (ib_show_progress) {
        of_show_progress(100);
        // ue_process_work calls close_progress again afterwards, and that second call finds no
        // window and only clears the flag.
        close_progress();
    }
    return li_ret;
}
