#pragma once
// The remembered address and unit lists (sell_zz, sell_dw) and the sales-staff list (dgy):
// clearing them after a confirmation, remembering a typed text once, and filling a window's
// pick list from them (see core/pick_list.h). Every statement runs on sqlca; only the clears
// commit, and remembering is a step of the caller's change.
#include "core/pick_list.h"

#include <QString>

class Change;

namespace rt {
class DropDownListBox;
}

// Empty sell_zz / sell_dw / dgy after the operator confirms, leaving the placeholder "无" (in
// dgy marked as pre-selected), committed (clear_pick_list). The outcome tells a window showing
// the list whether the table still holds its entries.
Clearing clear_zz();
Clearing clear_dw();
Clearing clear_dgy();

// Remembers `text` in a one-column list (sell_dw.dw or sell_zz.jtzz) as steps of `c`: looks it
// up and inserts it only when the look-up finds no row. A look-up or insert that fails fails
// `c` as any failed statement does, so the save it belongs to is taken back and told. Returns
// whether `c` is still good.
bool remember_unit(Change &c, const QString &text);
bool remember_address(Change &c, const QString &text);

// Fills `list` with every row of the remembered units / addresses as stored.
void fill_unit_list(rt::DropDownListBox &list);
void fill_address_list(rt::DropDownListBox &list);
// Fills `list` with the staff names, trimmed, highest number first.
void fill_staff_list(rt::DropDownListBox &list);
