#pragma once
// A member's birthday moved into a given year: the date stored in sell_user.changshengri,
// which the birthday reminder counts towards.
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

// A member's next birthday: the first date on or after `from` that the birthday falls on, in
// `from`'s year or the next (see changshengri_in_year). The yearly job, the reminder, the
// birthday window and the SMS birthday lists all count towards it. Invalid when none can be
// found.
QDate next_birthday(const QString &shengri, const QString &srlx, const QDate &from);
