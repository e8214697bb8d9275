#pragma once
// What the two statistics windows share: their export picture and the shape of a run over
// the shared transaction.
#include "runtime/controls.h"

namespace rt { class DataWindow; }

// The export picture's click: the grid is exported for an operator holding the permission to
// export customer information.
void stats_export_grid(rt::DataWindow &grid);

// The export picture takes the focus from a click only (its table line says so; it has no key
// script, so Enter on it does nothing) and shows its highlighted image while it has the focus.
void stats_export_picture_focus(rt::Picture &picture, bool focused);

// True when the last statement on sqlca succeeded (a SELECT that found no row included). After
// a failure the error box is shown and false comes back. A run refills its work table through
// rebuild_work_table, which then takes back the run's own statements (and only those), so that
// no half-made result is ever committed or shown.
bool stats_statement_ok();
