#include "stats/stats_common.h"

#include "app/globals.h"
#include "app/outside.h"
#include "app/sql_error.h"
#include "operators/oper.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/functions.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

namespace {

const QString kExportPicture = QStringLiteral("image\\toexcel1.gif");
const QString kExportPictureFocused = QStringLiteral("image\\toexcel1_1.gif");

} // namespace

void stats_export_grid(rt::DataWindow &grid)
{
    if (check_prems(Prem::ExportMembers) != 1) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("该柜员没有导出客户信息的权限！"), rt::Icon::StopSign,
                       rt::Buttons::Ok);
        return;
    }
    if (auto export_grid = rt::function<int(rt::DataWindow &)>(QStringLiteral("f_dw2excel"))) export_grid(grid);
    QString dir = current_dir;
    setcurrentdirectorya(dir);
}

void stats_export_picture_setup(rt::Picture &picture)
{
    picture.widget()->setFocusPolicy(Qt::ClickFocus);
    picture.widget()->setCursor(Qt::PointingHandCursor);
}

void stats_export_picture_focus(rt::Picture &picture, bool focused)
{
    picture.setPictureName(focused ? kExportPictureFocused : kExportPicture);
}

bool stats_statement_ok()
{
    rt::Transaction &sqlca = rt::sqlca();
    if (sqlca.sqlcode >= 0) return true;
    sql_error();
    sqlca.rollback();
    return false;
}
