#pragma once
// The door into the report export: a window hands its grid to f_dw2excel, which asks for the
// file, writes the grid's report into it as a workbook and offers to open it.
//
// The program defines f_dw2excel in the runtime's registry of global functions (points_main
// calls register_export_functions); the application library reaches it by name:
//   if (auto f = rt::function<int(rt::DataWindow &)>("f_dw2excel")) f(dw_1);
// and then restores the working folder to current_dir. The result (the export's, 0 when the
// operator stopped before it) is for tests; no window reads it.
#include "export/report/n_dwr_service_parm.h"

#include <QString>

namespace rt { class DataWindow; }

int f_dw2excel(rt::DataWindow &adw_data);
// The export with the default options.
qint16 uf_dw_as_excel(rt::DataWindow &adw_dw, const QString &as_filename);
// The export with the given options (none: the defaults). 1 when the file holds the whole
// report; n_dwr_service::sheet_full when it holds the rows that fit into the sheet; -1 when
// the report or the file was refused, the operator cancelled or the export failed: the file
// is then as it was before.
qint16 uf_dw_as_excel_parm(rt::DataWindow &adw_dw, const QString &as_filename, const n_dwr_service_parm *anvo_parm);

// Defines f_dw2excel in the runtime's registry of global functions.
void register_export_functions();
