/*
 * Runs the program's grid export for an operator who holds the given permission, then restores the
 * saved working folder.
 */
#include "shared/grid_export.h"

#include "core/globals.h"
#include "core/outside.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/functions.h"
#include "runtime/messagebox.h"

void export_grid(rt::DataWindow &grid, Prem permission, const QString &refusal)
{
    if (check_prems(permission) != 1) {
        rt::messagebox(QStringLiteral("提示！"), refusal, rt::Icon::StopSign, rt::Buttons::Ok);
        return;
    }
    // If no function of that name is found, nothing is exported, yet the folder is still restored.
    if (auto f_dw2excel = rt::function<int(rt::DataWindow &)>(QStringLiteral("f_dw2excel"))) f_dw2excel(grid);
    QString dir = current_dir;
    setcurrentdirectorya(dir);
}
