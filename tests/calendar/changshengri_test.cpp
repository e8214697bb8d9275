// A birthday moved into a year, as the yearly job, card issue and the member editor store it.
#include "calendar/changshengri.h"

#include <gtest/gtest.h>

namespace {

TEST(Changshengri, BirthdaysMovedIntoAYear)
{
    const struct { const char *shengri; const char *srlx; int year; QDate want; } cases[] = {
        {"1980-05-12 00:00:00", "公历", 2026, QDate(2026, 5, 12)},
        {"1980-05-12", "", 2026, QDate(2026, 5, 12)},                 // any kind but lunar is solar
        {"2000-02-29 00:00:00", "公历", 2026, QDate(2026, 2, 28)},    // no 29 February this year
        {"2000-02-29 00:00:00", "公历", 2028, QDate(2028, 2, 29)},
        {"1980-08-15 00:00:00", "农历", 2012, QDate(2012, 9, 30)},
        {"1980-04-01 00:00:00", "农历", 2012, QDate(2012, 4, 21)},    // the regular fourth month
        {"1980-02-29 00:00:00", "农历", 2001, QDate(2001, 3, 23)},    // lunar day 29 in any year
        {"1980-08-15 00:00:00", "农历  ", 2012, QDate(2012, 9, 30)},  // the kind padded with blanks
        {"1980-12-01 00:00:00", "农历", 2013, QDate(2013, 1, 12)},    // lunar 2012's day, in January
        {"1980-01-01 00:00:00", "农历", 2013, QDate(2013, 2, 10)},    // lunar 2012's was in 2012
        {"1980-08-15 00:00:00", "农历", 2051, QDate()},               // beyond the calendar
        {"", "公历", 2026, QDate()},
        {"no date", "农历", 2026, QDate()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shengri) + " " + c.srlx);
        EXPECT_EQ(changshengri_in_year(QString::fromUtf8(c.shengri), QString::fromUtf8(c.srlx), c.year), c.want);
    }
}

// The next birthday is the first date on or after the day it is counted from, in that year or
// the next; a lunar day between 1 January and the lunar New Year is found in January, and a
// lunar day that falls twice in one solar year is found in December too.
TEST(Changshengri, NextBirthdayOnOrAfterADay)
{
    const struct { const char *shengri; const char *srlx; QDate from; QDate want; } cases[] = {
        {"1980-12-01", "农历", QDate(2013, 1, 8), QDate(2013, 1, 12)},
        {"1980-12-01", "农历", QDate(2013, 1, 12), QDate(2013, 1, 12)},
        {"1980-12-01", "农历", QDate(2013, 1, 13), QDate(2014, 1, 1)},
        {"1980-01-01", "农历", QDate(2012, 12, 30), QDate(2013, 2, 10)},
        {"1980-01-12", "公历", QDate(2013, 1, 8), QDate(2013, 1, 12)},
        {"1980-01-02", "公历", QDate(2012, 12, 30), QDate(2013, 1, 2)},
        {"1980-08-15", "农历", QDate(2050, 12, 1), QDate()},   // next year beyond the calendar
        // Lunar 11-20 falls twice in 2026: lunar 2025's on 2026-01-08, lunar 2026's on 2026-12-28.
        {"1980-11-20", "农历", QDate(2026, 1, 8), QDate(2026, 1, 8)},
        {"1980-11-20", "农历", QDate(2026, 1, 9), QDate(2026, 12, 28)},
        {"1980-11-20", "农历", QDate(2026, 12, 29), QDate(2027, 12, 17)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shengri) + " " + c.srlx + " " + c.from.toString().toStdString());
        EXPECT_EQ(next_birthday(QString::fromUtf8(c.shengri), QString::fromUtf8(c.srlx), c.from), c.want);
    }
}

} // namespace
