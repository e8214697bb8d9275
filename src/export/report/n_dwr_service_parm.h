#pragma once
// The options of one report export. Every caller in the system uses the defaults: a BIFF8
// workbook written under the progress window, into one sheet named "Sheet1".
#include <QString>
#include <optional>

class n_dwr_service_parm {
public:
    bool ib_header = true;
    // Objects of the foreground and background layers go with the page header band.
    bool ib_foreground = true;
    bool ib_background = false;
    bool ib_detail = true;
    bool ib_summary = true;
    bool ib_footer = true;
    bool ib_group_header = true;
    bool ib_group_trailer = true;
    // A fixed-height band's sheet rows span the band's whole height.
    bool ib_keep_band_height = true;
    // An object spanning several grid cells is written as one merged cell.
    bool ib_enable_merge_cells = true;
    bool ib_show_progress = true;
    bool ib_hide_grid = false;
    // "97" exactly selects the BIFF8 workbook; any other value, none included, the BIFF5 one.
    std::optional<QString> is_version = QStringLiteral("97");
    QString is_sheet_name = QStringLiteral("Sheet1");
};
