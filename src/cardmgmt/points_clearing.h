#pragma once
// Clearing points in bulk: the balances (each cleared member gets a code-7 journal row with
// the balance written off) or the cumulative points of every member a selection chooses, by
// opening date, by card-number range or by the date of the last transaction. A run is one
// change: every chosen member is cleared and journaled, or nobody is.
#include <QDate>
#include <QString>
#include <functional>

enum class ClearKind { Balance, Cumulative };

enum class ClearMode {
    OpeningDate = 1,       // khrq from the first day to the last, both whole
    CardRange = 2,         // all-digit card numbers of g_cardlen characters from first to last
    LastTransaction = 3,   // scfsrq on the last day or earlier
};

struct ClearSelection {
    ClearMode mode = ClearMode::OpeningDate;
    QDate first, last;                // modes 1 (both) and 3 (last)
    QString first_card, last_card;    // mode 2: all digits, g_cardlen characters each
};

struct ClearRun {
    ClearKind kind = ClearKind::Balance;
    ClearSelection selection;
    QString when;             // "yyyy-mm-dd hh:mm:ss": every journal rq and every cleared scfsrq
    QString operator_name;    // journal beiyong1
};

// The statements of a run, in order; a step hook runs before each (tests end the process
// there to show that a run cut short clears nobody).
enum class ClearStep { Journal, Clear, Commit, Done };

// Runs the clearing on sqlca and commits it. Returns the number of members cleared (0 when the
// selection chose nobody: nothing was written), or -1 after a rollback, when a statement or the
// COMMIT failed (the database-error box has been shown).
long clear_points(const ClearRun &run, const std::function<void(ClearStep)> &step = {});

