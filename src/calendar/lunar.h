#pragma once
// The Chinese lunar calendar for the lunar years 1900 to 2050: the year table, lunar date to
// solar date (this year's solar date of a lunar birthday) and solar date to its lunar display
// text. Pure functions: no table, window or global is touched.
#include <QDate>
#include <QString>

// The year code of lunar year `year` (1900 to 2050), or -1 outside the table. Bits 15 down to
// 4: months 1 to 12, set for 30 days; bits 3 to 0: the leap month (0 for none); bit 16: the
// leap month has 30 days. A leap month L follows the regular month L.
long lunarinfo(int year);

// The solar date of lunar day `lunar_day` of the regular month `lunar_month` of `lunar_year`.
// The month is always the regular one, also in a year whose leap month bears the same number.
// A day past its month's end runs on into the next month (day 30 of a 29-day month is the
// next month's first). An invalid date for a year outside 1900 to 2050, a month outside 1 to
// 12 or a day outside 1 to 31. Read from day tables made once from the year codes, so a
// birthday countdown may call it for every member.
QDate lunar_to_solar(int lunar_year, int lunar_month, int lunar_day);

// The same date as text "yyyy.mm.dd"; a null text where lunar_to_solar gives no date.
QString of_day_to_solar(int lunar_year, int lunar_month, int lunar_day);

// The lunar display text of a solar date: "农历:" + stem and branch + "年(" + animal + ")
// \r\n" + month + "月" + day, followed by "\r\n节气:" + the term's name on the days of the 24
// solar terms. A leap month carries its regular month's number without a mark. A null text
// outside 1900-01-31 to 2051-02-10 and for an invalid date.
QString of_day_to_lunar(const QDate &ad_date);
