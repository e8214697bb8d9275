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
        {"1980-08-15 00:00:00", "农历", 2051, QDate()},               // beyond the calendar
        {"", "公历", 2026, QDate()},
        {"no date", "农历", 2026, QDate()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shengri) + " " + c.srlx);
        EXPECT_EQ(changshengri_in_year(QString::fromUtf8(c.shengri), QString::fromUtf8(c.srlx), c.year), c.want);
    }
}

} // namespace
