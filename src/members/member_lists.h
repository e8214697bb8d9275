#pragma once
// The remembered address and unit lists (sell_zz, sell_dw) and the sales-staff list (dgy):
// clearing them after a confirmation, remembering a typed text once, and filling a window's
// pick list from them (see core/pick_list.h). Every statement runs on sqlca; only the clears
// commit.
#include "core/pick_list.h"

#include <QString>

namespace rt {
class DropDownListBox;
}

// Empty sell_zz / sell_dw / dgy after the operator confirms, leaving the placeholder "无" (in
// dgy marked as pre-selected), committed (clear_pick_list). The outcome tells a window showing
// the list whether the table still holds its entries.
Clearing clear_zz();
Clearing clear_dw();
Clearing clear_dgy();

// Remembers `text` in a one-column list (sell_dw.dw or sell_zz.jtzz): looks it up and inserts
// it only when the look-up finds no row. The look-up's failure shows the database-error box.
// Returns false when the insert was refused (the caller decides whether that ends its save).
bool remember_unit(const QString &text);
bool remember_address(const QString &text);

// Fills `list` with every row of the remembered units / addresses as stored.
void fill_unit_list(rt::DropDownListBox &list);
void fill_address_list(rt::DropDownListBox &list);
// Fills `list` with the staff names, trimmed, highest number first.
void fill_staff_list(rt::DropDownListBox &list);
