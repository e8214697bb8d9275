#pragma once
// The upcoming-birthday work table `shengri_tmp`, the main window's reminder line, and the
// birthday rule they share with the member windows' cake.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The statements that make the work table, in order: the table, then its unique index. Main's
// open runs them after dropping the old table (rebuild_shengritmp); the schema upgrade runs
// them on a file that lacks the table (check_table), so that a counter that goes on without a
// restart after a restore finds the table its refresh fills.
QStringList shengritmp_create_statements();

// The statements that make the work table anew when the main window opens: the old table is
// dropped (unreported: it may not exist yet), then the table and its unique index are created.
// The rebuild stands apart from other windows' pending work (rt::Transaction::runApart): a
// failure is shown and leaves the old table.
void rebuild_shengritmp();

// The one rule of a member's birthday, shared by main's reminder line (and so by the SMS
// window's lists of today's and tomorrow's birthdays, which read its table) and by the cake of
// the member windows: the days from `today` to the member's next birthday, 0 when it is today.
// - A lunar birthday (`srlx` "农历"; `shengri` holds the lunar month and day) falls on the solar
//   date of that lunar day, in the lunar year running on `today` or in the next one.
// - Any other falls on the same month and day of the solar year, 29 February on 28 February in
//   a year without it.
// It is counted from the recorded birth date alone: sell_user.changshengri, moved only by the
// yearly job at a year's first login and empty in a database upgraded from an older schema,
// plays no part. Nothing when there is no birth date (none, or the no-date year 1899) or the
// lunar day lies beyond the calendar's table.
std::optional<int> birthday_countdown(const QDate &today, const QDate &shengri, const QString &srlx);

// Whether `today` is the member's birthday by the rule above.
bool birthday_is_today(const QDate &shengri, const QString &srlx, const QDate &today);

// Refills `shengri_tmp` with the members (birth date set, card not closed) whose birthday
// comes within `bt_day` days, the days left in `syts`: one statement reads each member once,
// the countdown of each kind and day of birth counted beforehand. The refill stands apart from
// other windows' pending work: with none pending it is committed at once; a failed statement
// is shown once and takes back the refill only.
void ins_shengritmp(int bt_day);

// The reminder line: "<days>日内无人过生日", "<n>人 今日 <m>人" or "<n>人 今日无".
QString birthdaycount(int bt_day);
