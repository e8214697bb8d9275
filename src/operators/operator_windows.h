#pragma once
// Steps the operator windows share.
#include "core/change.h"
#include "runtime/controls.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"

#include <QString>
#include <array>

// Puts the focus back into `field` with its whole text selected, as after a refused entry.
void refocus_selected(rt::SingleLineEdit &field);

// The code-field rule of the windows that take a new or an existing operator code: exactly 4
// characters as typed, blanks included. Otherwise the box "错误!" / "操作员号码必须为4位!", the
// field refocused with its text selected, and false.
bool oper_code_length_ok(rt::SingleLineEdit &field);

// The level code of a level name of the editor's drop-down ("管理员" 9, "主管" 0, "操作员" 8,
// "查询员" 1); a null text for any other name.
QString oper_lev_of_name(const QString &name);

// The permission string the editor stores: "11111111" for the administrator, "00000000" for
// the query clerk, otherwise one "1" or "0" for each box, position 1 first.
QString oper_prems_string(const QString &lev, const std::array<bool, 8> &boxes);

// A notice of the operator windows: title "提示：", the information icon unless another is
// given, OK.
void oper_notice(const QString &text, rt::Icon icon = rt::Icon::Information);

// A new active operator, opened today. The code is looked up as it will be stored: a code
// already taken says "操作员<code>已存在，重新增加!" and puts the focus back into `code_field`.
// Otherwise the row is inserted and committed as one Change and "已成功添加操作员" with the name
// follows, true; a failed insert or commit is rolled back (a database failure shows its box)
// and followed by "增加操作员不成功，重新增加", false. A null `prems` leaves the permissions empty.
bool add_operator(rt::SingleLineEdit &code_field, const QString &code, const QString &name, const QString &password,
                  const QString &lev, const rt::Value &prems);

// The box of a refused entry: title "错误！", the stop icon, OK.
void oper_refusal(const QString &text);
