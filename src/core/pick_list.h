#pragma once
// The pick lists of the member and points windows: drop-down lists filled from a table of
// names (sales staff, goods, redemption goods, remembered units and addresses, operators),
// the placeholder "无" that stands in an emptied list, and the one entry marked (frist = 1)
// as the one pre-selected next time.
//
// Filling a list only reads: it neither commits nor rolls back, so work another window has
// pending stays as it is.
#include <QString>

namespace rt {
class DropDownListBox;
}

// How a name goes into a list: as stored, or with the blanks around it removed (the staff
// names, typed with blanks around them in the staff window, are shown trimmed where the
// member's own staff member is looked up by name).
enum class PickText { AsStored, Trimmed };

// Empties `list` and fills it with the first column of every row `sql` reads, in the order
// read, so each name shows once however often the list is filled. A failed read shows the
// database-error box; the rows read before it stay in the list.
void fill_pick_list(rt::DropDownListBox &list, const QString &sql, PickText text = PickText::AsStored);

// The name marked as pre-selected in `table` (dgy, jfsp or jfdhsp, whose name column is named
// like the table), as stored; empty when no single row is marked.
QString preselected_pick(const char *table);

// Fills `list` from the names of `table` (dgy, jfsp or jfdhsp), highest number first, and
// selects the first entry after the first that begins with the pre-selected name, wrapping
// round; nothing is selected when no single row is marked.
void fill_marked_pick_list(rt::DropDownListBox &list, const char *table, PickText text = PickText::AsStored);

// Makes `name` the pre-selected entry of `table`: every other row loses the mark; a name the
// table lacks is added marked when `add_missing`. The choice is saved at once on its own
// (rt::Transaction::runApart), so no write waits while the operator goes on; a failure is shown
// with the database-error box and changes nothing.
void choose_pick(const char *table, const QString &name, bool add_missing);

// What became of a clearing of a pick-list table.
enum class Clearing {
    Cleared,     // the table holds the placeholder alone, committed
    Cancelled,   // the operator answered Cancel: nothing was sent, the table is as it was
    Refused,     // the database refused a statement or the commit: rolled back and shown, the
                 // table is as it was
};

// Empties a pick-list table after the operator confirms, leaving the placeholder "无": asks
// `question` ("提示", OK/Cancel), then deletes the rows and inserts the placeholder, and
// commits both. Cancel sends no statement. The placeholder goes in only after a successful
// delete; when either statement or the commit fails, both are rolled back and the
// database-error box is shown.
Clearing clear_pick_list(const QString &question, const QString &deleteSql, const QString &insertSql);

// The list after its table was emptied: the placeholder "无" alone, selected.
void show_placeholder_only(rt::DropDownListBox &list);
