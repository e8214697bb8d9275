#pragma once
// Posting added points to one member card: the member row changes, its new balance is read
// back and checked, one journal row is written and the whole is committed, or nothing is.
#include "runtime/decimal.h"

#include <QString>
#include <functional>

struct AddPoints {
    QString cardno;              // the card of the member loaded in the window
    rt::Decimal points;          // zero or more adds, less than zero reverses an addition
    rt::Decimal shown_balance;   // the balance the operator saw
    QString name;                // journal user_name
    QString unit;                // journal user_dw: the member's work unit
    QString goods;               // journal jfsp
    QString staff;               // journal dgy
    QString operator_name;       // journal beiyong1
    QString when;                // "yyyy-mm-dd hh:mm:ss": journal rq and, for an addition, scfsrq
};

// The statements of a posting, in order; a step hook runs before each (tests stop the work
// there to show that a posting cut short leaves no trace).
enum class PostStep { Update, ReadBack, Journal, Commit, Done };

// Runs the posting on sqlca. true when it has committed. false after a rollback when the card
// is not one normal card, the balance read back is not the shown balance plus the points, a
// statement fails or the commit fails.
bool post_added_points(const AddPoints &p, const std::function<void(PostStep)> &step = {});
