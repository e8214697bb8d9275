#pragma once
// The save of the two windows that edit a loaded member's data: the member editor
// (w_updusermsg) and the card-data window (w_rwrite, "updcard"). Each window gathers its
// fields; the birthday, the expiry text, the UPDATE and its commit are decided here, so both
// store a member the same way.
#include "runtime/transaction.h"

#include <QString>
#include <functional>

class Change;

struct MemberEdit {
    QString cardno;            // the loaded member's card
    rt::Params columns;        // sell_user columns the window sets, by name, with their values
    QString birth_month;       // the birthday lists as the window reads them (both empty: none)
    QString birth_day;
    bool lunar = false;
    QString expiry;            // the expiry field's text
};

enum class MemberEditOutcome {
    BadBirthday,   // "错误!" / "出生日期输入有误!" shown; nothing written
    BadExpiry,     // "错误!" / "输入卡有效期有误或格式错误!..." shown; nothing written
    Failed,        // the member row did not change or the commit failed: rolled back, a
                   // database failure shown in the database-error box
    Saved,         // committed
};

// Saves `e` as one Change:
// - the birthday as birthday_entry stores it (shengri, srlx, changshengri);
// - the expiry: a date text sets valid to that day at 00:00:00, except the two no-date texts
//   "1899-12-31" and "1900-01-01"; those, an empty field and blanks keep the stored expiry
//   (the field cannot remove one); any other text is refused;
// - one UPDATE of the card's row, which must change exactly that row.
// `before_update` runs after both checks have passed and before the UPDATE, and adds its steps
// to the change (the member editor remembers the unit and address there): a step of it that
// fails fails the save. The window shows its own boxes of success and failure.
MemberEditOutcome save_member_edit(const MemberEdit &e, const std::function<void(Change &)> &before_update = {});
