#pragma once
// Posting points to one member card: the member row changes, its new balance is read back and
// checked, one journal row is written and the whole is committed, or nothing is. Adding points
// and using points (spending) both post through post_points.
#include "core/journal.h"
#include "runtime/decimal.h"
#include "runtime/transaction.h"

#include <QString>
#include <functional>
#include <optional>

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

// One posting: `update_sql` changes the member row (it names the card as :id and must keep
// "bz = 0" in its condition so that only a normal card changes); the balance read back must
// equal `expected_balance`; the journal row takes code `code` and the fields of `row`.
struct PointsPosting {
    QString update_sql;
    rt::Params update_params;    // without :id, which is added from row.cardno
    rt::Decimal expected_balance;
    Tsncode code = Tsncode::AddPoints;
    AddPoints row;
};

// Runs the posting on sqlca as one Change. true when it has committed. false after a
// rollback when not exactly one normal card changed, the balance read back differs, a
// statement fails or the commit fails; a failure of the database itself has then shown the
// database-error box.
bool post_points(const PointsPosting &p, const std::function<void(PostStep)> &step = {});

// `balance` changed by `change`; none when the result lies beyond the money range, a balance
// no member can have.
std::optional<rt::Decimal> balance_after(const rt::Decimal &balance, const rt::Decimal &change);

// Adding points (codes 2 and 4). Same outcome as post_points; a balance that would leave the
// money range is refused before any statement.
bool post_added_points(const AddPoints &p, const std::function<void(PostStep)> &step = {});

// Whether the number has at most four significant decimals, as the balance column keeps:
// an entry with more could never be stored as typed.
bool keeps_four_decimals(const QString &number);
