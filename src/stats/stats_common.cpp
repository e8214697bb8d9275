/*
 * Holds the export picture's two images and the helpers the statistics windows share: grid export
 * under the export-members permission, the picture's focus swap, and an sqlca status check.
 */
#include "stats/stats_common.h"

#include "core/sql_error.h"
#include "shared/grid_export.h"
#include "runtime/transaction.h"

namespace {

const QString kExportPicture = QStringLiteral("image\\toexcel1.gif");
const QString kExportPictureFocused = QStringLiteral("image\\toexcel1_1.gif");

} // namespace

void stats_export_grid(rt::DataWindow &grid)
{
    export_grid(grid, Prem::ExportMembers, QStringLiteral("该柜员没有导出客户信息的权限！"));
}

void stats_export_picture_focus(rt::Picture &picture, bool focused)
{
    picture.setPictureName(focused ? kExportPictureFocused : kExportPicture);
}

bool stats_statement_ok()
{
    rt::Transaction &sqlca = rt::sqlca();
    // Any non-negative code passes, a not-found result included.
    if (sqlca.sqlcode >= 0) return true;
    sql_error();
    return false;
}
