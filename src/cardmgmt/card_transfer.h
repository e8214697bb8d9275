#pragma once
// Moving a member's account from one card to a new card number, as one change: the new card's
// member row is made from the old card's row as it stands inside the change, the old card is
// closed with balance 0, and the move is journaled on both numbers (code 8 out of the old card,
// code 9 into the new one, with the same moment). All of it is committed, or none of it.
#include <QString>
#include <functional>

struct CardTransfer {
    QString old_cardno;
    QString new_cardno;
    QString when;            // "yyyy-mm-dd hh:mm:ss": the old card's last transaction and both rows' rq
    QString operator_name;   // journal beiyong1
};

// The statements of a transfer, in order; a step hook runs before each (tests end the process
// there to show that a transfer cut short leaves no trace).
enum class TransferStep { OpenNew, ReadNew, CloseOld, JournalOut, JournalIn, Commit, Done };

// What became of a transfer.
enum class TransferOutcome {
    Committed,
    // Rolled back: the old card has no member row any more (another counter closed it and
    // recycled its number since it was looked up). Nothing was shown.
    OldCardGone,
    // Rolled back: a statement or the COMMIT failed (the new number's row already there
    // included, which the database refuses). The database-error box has shown it.
    Failed,
};

// Runs the transfer on sqlca.
TransferOutcome transfer_card(const CardTransfer &t, const std::function<void(TransferStep)> &step = {});
