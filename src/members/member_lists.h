#pragma once
// The remembered address and unit lists (sell_zz, sell_dw) and the sales-staff list (dgy):
// clearing them after a confirmation, remembering a typed text once, and filling a window's
// pick list from them. Every statement runs on sqlca. A clear and a choice are saved at once,
// each on its own; the pick-list fills end the work they read in, as the windows expect.
#include <QString>

namespace rt {
class DropDownListBox;
}

// Empty sell_zz / sell_dw / dgy after the operator confirms, leaving the placeholder "无" (in
// dgy marked as pre-selected). Cancel sends no statement. The clear is saved at once on its own
// (rt::Transaction::runApart), never with other work. Returns whether the list was cleared, so
// that a window showing the list knows whether it still holds its entries: false after Cancel
// and after a failure (shown with the database-error box, the table unchanged).
bool clear_zz();
// The shape of every such clearer: asks `question` ("提示", OK/Cancel), then deletes the rows
// and inserts the placeholder. The placeholder goes in only after a successful delete; a
// failure of either shows the database-error box and rolls both back.
bool clear_pick_list(const QString &question, const QString &deleteSql, const QString &insertSql);
bool clear_dw();
bool clear_dgy();

// Remembers `text` in a one-column list (sell_dw.dw or sell_zz.jtzz): looks it up and inserts
// it only when the look-up finds no row. The look-up's failure shows the database-error box.
// Returns false when the insert was refused (the caller decides whether that ends its save).
bool remember_unit(const QString &text);
bool remember_address(const QString &text);

// Fills `list` with every row of the remembered units / addresses as stored, then commits.
void fill_unit_list(rt::DropDownListBox &list);
void fill_address_list(rt::DropDownListBox &list);
// Fills `list` with the staff names, trimmed, highest number first, then commits.
void fill_staff_list(rt::DropDownListBox &list);
// The name marked as pre-selected in dgy, as stored; empty when no single row is marked.
QString marked_staff();

// Makes `name` the pre-selected entry (frist = 1) of the pick-list table `table` (jfsp, jfdhsp
// or dgy, whose name column is named like the table): every other row loses the mark; a name
// the table lacks is added marked when `add_missing`. The choice is saved at once on its own
// (rt::Transaction::runApart), so no write waits while the operator goes on; a failure is shown
// with the database-error box and changes nothing.
void choose_pick(const char *table, const QString &name, bool add_missing);
