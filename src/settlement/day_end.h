#pragma once
// The day-end cycle over the work state in xtcs.jdbz (mirrored in g_srtx):
//   '0' ready -> 'p' in business -> 'o' settled (settling again allowed) -> 'j' posting
//   -> 'f' posted, backup due -> '0' backed up.
// The same column holds the birthday reminder days 1 to 9 elsewhere: the settlement and the
// posting refuse every letter but their own.
//
// Accounts: '101' takes the points used (codes 1 and 3), '102' the balance of the cards
// (-used + added - closed), '200' the points given out (codes 2 and 4, less code 5); only
// journal rows of status 0 count.
#include <QDateTime>
#include <QString>
#include <functional>

// The work-state letters.
namespace jdbz {
inline constexpr const char *Ready = "0";
inline constexpr const char *InBusiness = "p";
inline constexpr const char *Settled = "o";
inline constexpr const char *Posting = "j";
inline constexpr const char *Posted = "f";
} // namespace jdbz

// Reads xtcs.jdbz into g_srtx; done after every COMMIT and ROLLBACK of the day-end work, so
// the window tests the state the database holds.
void reread_srtx();

// The settlement's steps in order; the hook runs before each while every step before it has
// succeeded, so a window's progress stands where the run got to.
enum class SettleStep { Clear, Copy, Reset, UsedPoints, AddedPoints, ClosedCards, State, Commit, Done };

enum class DayEndOutcome {
    Done,        // committed and the state read back
    Refused,     // the work state does not allow it: nothing ran
    Failed,      // rolled back
};

// How a day-end run ended: where it stopped (Done after a success) and, when the database
// failed, the driver's text, which the window shows after its own box.
template <class Step>
struct DayEndResult {
    DayEndOutcome outcome = DayEndOutcome::Failed;
    Step step = Step::Done;
    QString database_error;
};

// Rebuilds sell_js from the posted balances in sell_kmye and the whole journal, dates the rows
// `business_date`, sets the state 'o' and commits; or rolls everything back. Every account row
// of sell_kmye is settled; '101', '102' and '200' take the journal's movements.
DayEndResult<SettleStep> settle_day(const QDateTime &business_date, const std::function<void(SettleStep)> &step = {});

// The posting's steps in order; the hook runs before each while every step before it has
// succeeded.
enum class PostDayStep { Lock, Check, ClearBalances, CopyBalances, History, State, Journal, Commit, Done };

// Makes sell_js the posted balances (sell_kmye), appends them to sell_kmmxz, copies the
// journal into his_lsz and moves the state from 'o' through 'j' to 'f', in one transaction.
// Every row the settlement produced is posted; sell_js must still hold the accounts of
// sell_kmye it was made from, each once.
DayEndResult<PostDayStep> post_day(const std::function<void(PostDayStep)> &step = {});
