#pragma once
// The upcoming-birthday work table `shengri_tmp` and the main window's reminder line.
#include <QDate>
#include <QString>
#include <optional>

// The statements that make the work table anew when the main window opens: the old table is
// dropped (unreported: it may not exist yet), then the table and its unique index are created.
// The rebuild stands apart from other windows' pending work (rt::Transaction::runApart): a
// failure is shown and leaves the old table.
void rebuild_shengritmp();

// When a member's next birthday comes, counted from `today`:
// - a lunar birthday (`birth` holds the lunar month and day) comes on next_birthday's date;
// - a solar one on `this_year`, the solar date of the birthday in the current year as member
//   records keep it (sell_user.changshengri; without it nothing is counted), and once that has
//   passed on next year's date: the same month and day, 29 February on 28 February in a year
//   without it; the days are counted in full, 366 in a leap year.
// Returns the days left (0 = today), or nothing when no date can be found.
std::optional<int> birthday_countdown(const QDate &today, const QDate &this_year, const QDate &birth,
                                      bool lunar);

// The current year with the month and day of a birth date, 29 February becoming 28 February
// in a year without it.
QDate birthday_in_year(const QDate &birth, int year);

// Refills `shengri_tmp` with the members (birth date set, card not closed) whose birthday
// comes within `bt_day` days, the days left in `syts`. The refill stands apart from other
// windows' pending work: with none pending it is committed at once; a failed statement is shown
// once and takes back the refill only.
void ins_shengritmp(int bt_day);

// The reminder line: "<days>日内无人过生日", "<n>人 今日 <m>人" or "<n>人 今日无".
QString birthdaycount(int bt_day);
