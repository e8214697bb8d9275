#pragma once
// A member's birthday moved into a given year, the date the yearly job, card issue and the
// member editor store in sell_user.changshengri, and the member's next birthday, which every
// window that shows a birthday counts towards (the stored date is not read back for that).
#include <QDate>
#include <QString>

// The birthday of the birth date `shengri` (a text that begins "yyyy-m-d", as a date column
// reads back) in `year`. For a lunar birthday (`srlx` "农历") the month and day of the text are
// the lunar month and day, and the result is the solar date in solar year `year` that lunar
// day falls on: in lunar year `year` - 1 when that one falls in January or February of `year`
// (lunar 12-01 of lunar 2012 is 2013-01-12), else in lunar year `year`; for any other kind the
// result is the same month and day of `year`, where 29 February falls on 28 February in a year
// without it. An invalid date when the text holds no month and day, or when the lunar year
// lies outside the calendar's table.
QDate changshengri_in_year(const QString &shengri, const QString &srlx, int year);

// A member's next birthday: the first date on or after `from` that the birthday falls on. A
// solar one falls on its month and day in `from`'s year or the next (see changshengri_in_year);
// a lunar one on the solar date of its lunar day in the lunar year running on `from` or the
// next, which may be a second date in the same solar year (lunar 11-20: 2026-01-08 and
// 2026-12-28). The reminder, the birthday window, the SMS birthday lists and the member
// windows' cake all count towards it (birthday_countdown). Invalid when none can be found.
QDate next_birthday(const QString &shengri, const QString &srlx, const QDate &from);

// The same from the birth date's month and day (for a lunar birthday the lunar month and day).
QDate next_birthday(int month, int day, QStringView srlx, const QDate &from);
