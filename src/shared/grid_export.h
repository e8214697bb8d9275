#pragma once
// The export pictures' click, the same in the main, query and statistics windows: an operator
// holding the export permission gets the grid written to a workbook through the program's
// export, reached by name; any other operator gets the refusal box and no file dialog. The
// working folder is put back afterwards, since the export's file dialog may move it.
#include "operators/oper.h"

#include <QString>

namespace rt { class DataWindow; }

void export_grid(rt::DataWindow &grid, Prem permission, const QString &refusal);
