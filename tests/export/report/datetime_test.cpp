// The date service: validity, day numbers, calendar tests, intervals, relative dates, waiting.
#include "export/report/n_dwr_datetime.h"
#include "runtime/clock.h"

#include <gtest/gtest.h>

namespace {

// d() builds a date from its parts; dt() adds hours, minutes and seconds with 0 milliseconds.
dwr_date d(int y, int m, int day) { return dwr_make_date(y, m, day); }
dwr_datetime dt(int y, int m, int day, int h, int mi, int s) { return {d(y, m, day), {h, mi, s, 0}}; }
// noDate and noMoment are default-constructed and hold no value. Most services answer them with an
// empty optional.
const dwr_odate noDate;
const dwr_odatetime noMoment;

TEST(DateService, Validity)
{
    n_dwr_datetime s;
    // 1904-12-31 counts as no valid date, while the day before it is valid. Later tests show what
    // each service does with that day: of_julian and of_dayofweek return -1, relative dates return
    // it unchanged, and the optional-valued tests return nothing.
    EXPECT_FALSE(s.of_isvalid(d(1904, 12, 31)));
    EXPECT_TRUE(s.of_isvalid(d(1904, 12, 30)));
    EXPECT_TRUE(s.of_isvalid(d(1905, 1, 1)));
    EXPECT_FALSE(s.of_isvalid(noDate));
    // Parts that name no calendar day, such as 29 February in a common year, day 0 or year 0, are
    // invalid.
    EXPECT_FALSE(s.of_isvalid(d(2001, 2, 29))) << "impossible parts make no valid date";
    EXPECT_FALSE(s.of_isvalid(d(2000, 4, 31)));
    EXPECT_FALSE(s.of_isvalid(d(2000, 1, 0)));
    EXPECT_FALSE(s.of_isvalid(d(0, 1, 1)));
    EXPECT_FALSE(s.of_isvalid(dt(1904, 12, 31, 10, 0, 0)));
    EXPECT_TRUE(s.of_isvalid(dt(1904, 12, 30, 10, 0, 0)));
    EXPECT_FALSE(s.of_isvalid(noMoment));
    EXPECT_TRUE(s.of_isvalid(dwr_otime(dwr_time{0, 0, 0, 0})));
    EXPECT_FALSE(s.of_isvalid(dwr_otime()));
}

TEST(DateService, LeapYearsAndWeeks)
{
    n_dwr_datetime s;
    // The century rule applies: 1900 is not a leap year and 2000 is.
    EXPECT_EQ(s.of_isleapyear(d(1900, 6, 1)), false);
    EXPECT_EQ(s.of_isleapyear(d(2000, 6, 1)), true);
    EXPECT_EQ(s.of_isleapyear(d(2004, 1, 1)), true);
    EXPECT_EQ(s.of_isleapyear(d(2001, 1, 1)), false);
    EXPECT_EQ(s.of_isleapyear(d(1904, 6, 1)), true);
    // For an invalid date the answer is an empty optional, not false.
    EXPECT_FALSE(s.of_isleapyear(d(1904, 12, 31)).has_value());
    EXPECT_FALSE(s.of_isleapyear(noDate).has_value());
    // Only whole weeks count: 7 days gives 1, 13 days also gives 1, and the reverse order gives
    // -1.
    EXPECT_EQ(s.of_weeksafter(d(2000, 1, 1), d(2000, 1, 8)), 1);
    EXPECT_EQ(s.of_weeksafter(d(2000, 1, 1), d(2000, 1, 14)), 1);
    EXPECT_EQ(s.of_weeksafter(d(2000, 1, 14), d(2000, 1, 1)), -1);
    EXPECT_FALSE(s.of_weeksafter(d(1904, 12, 31), d(2000, 1, 1)).has_value());
}

TEST(DateService, DayNumbers)
{
    n_dwr_datetime s;
    // Day numbers run from 0000-01-01 as day 0. For example, 2000-02-29 is 59 days after
    // 2000-01-01, so 730485 + 59 = 730544.
    EXPECT_EQ(s.of_julian(d(2000, 1, 1)), 730485);
    EXPECT_EQ(s.of_julian(d(1900, 1, 1)), 693961);
    EXPECT_EQ(s.of_julian(d(2000, 2, 29)), 730544);
    EXPECT_EQ(s.of_julian(d(1904, 12, 31)), -1);
    EXPECT_FALSE(s.of_julian(noDate).has_value());
    const struct {
        qint32 number;
        dwr_date date;
    } cases[] = {
        {730485, {2000, 1, 1}}, {730484, {1999, 12, 31}}, {730544, {2000, 2, 29}}, {694019, {1900, 2, 28}},
        {694020, {1900, 3, 1}}, {36524, {99, 12, 31}}, {36525, {100, 1, 1}}, {36584, {100, 3, 1}},
        {0, {0, 1, 1}}, {59, {0, 3, 1}}, {365, {1, 1, 1}}, {1460, {4, 1, 1}}, {1461, {4, 1, 1}}, {-1, {0, 1, 0}},
    };
    for (const auto &c : cases) EXPECT_EQ(s.of_gregorian(c.number), c.date) << c.number;
    // Each listed number survives conversion to a date and back.
    for (qint32 n : {1461, 36525, 693961, 730544, 800000, 11968265}) EXPECT_EQ(s.of_julian(s.of_gregorian(n)), n) << n;
    EXPECT_FALSE(s.of_gregorian(dwr_long()).has_value());
    // Day 100 falls in year 0, and dates in year 0 fail of_isvalid.
    EXPECT_FALSE(s.of_isvalid(s.of_gregorian(100)));
    // of_juliandaynumber is the day of the year. For example, 2000-03-01 is 31 + 29 + 1 = 61, and
    // the last day is 366 in 2000 and 365 in 2001.
    EXPECT_EQ(s.of_juliandaynumber(d(2000, 1, 1)), 1);
    EXPECT_EQ(s.of_juliandaynumber(d(2000, 3, 1)), 61);
    EXPECT_EQ(s.of_juliandaynumber(d(2000, 12, 31)), 366);
    EXPECT_EQ(s.of_juliandaynumber(d(2001, 12, 31)), 365);
}

TEST(DateService, CalendarTests)
{
    n_dwr_datetime s;
    EXPECT_EQ(s.of_firstdayofmonth(d(2000, 2, 29)), d(2000, 2, 1));
    EXPECT_EQ(s.of_firstdayofmonth(d(1904, 12, 31)), d(1904, 12, 31));
    // Sunday counts as 1, so Saturday 2000-01-01 gives 7 and Monday 2001-01-01 gives 2.
    EXPECT_EQ(s.of_dayofweek(d(2000, 1, 1)), 7);
    EXPECT_EQ(s.of_dayofweek(d(2001, 1, 1)), 2);
    EXPECT_EQ(s.of_dayofweek(d(1904, 12, 31)), -1);
    EXPECT_EQ(s.of_isweekend(d(2000, 1, 1)), true);
    EXPECT_EQ(s.of_isweekday(d(2000, 1, 3)), true);
    EXPECT_FALSE(s.of_isweekday(d(1904, 12, 31)).has_value());
    EXPECT_FALSE(s.of_isweekend(d(1904, 12, 31)).has_value());
    const struct {
        dwr_date date;
        qint32 week;
    } weeks[] = {{{2000, 1, 1}, 1}, {{2000, 1, 2}, 2}, {{2000, 12, 31}, 54}, {{2001, 1, 1}, 1},
                 {{2001, 1, 6}, 1}, {{2001, 1, 7}, 2}, {{2001, 12, 31}, 53}};
    for (const auto &w : weeks) EXPECT_EQ(s.of_weeknumber(w.date), w.week) << w.date.year << "-" << w.date.month << "-" << w.date.day;
    // A month outside 1 to 12, a null month, a null date and the invalid 1904-12-31 all give "!".
    for (int m : {0, 13, -1}) EXPECT_EQ(s.of_monthname(dwr_int(qint16(m))), "!");
    EXPECT_EQ(s.of_monthname(dwr_int()), "!");
    EXPECT_EQ(s.of_monthname(dwr_int(qint16(5))), "");
    EXPECT_EQ(s.of_monthname(d(1904, 12, 31)), "!");
    EXPECT_EQ(s.of_monthname(noDate), "!");
    EXPECT_EQ(s.of_monthname(d(2000, 5, 5)), "");
}

TEST(DateService, Intervals)
{
    n_dwr_datetime s;
    EXPECT_EQ(s.of_days(86399), 0);
    EXPECT_EQ(s.of_days(86400), 1);
    EXPECT_EQ(s.of_days(172799), 1);
    EXPECT_EQ(s.of_days(-1), -1);
    EXPECT_FALSE(s.of_days(dwr_long()).has_value());
    // of_hours counts whole hours: 3599 gives 0 and 7199 gives 1.
    EXPECT_EQ(s.of_hours(3599), 0);
    EXPECT_EQ(s.of_hours(3600), 1);
    EXPECT_EQ(s.of_hours(7199), 1);
    // A year counts only once the anniversary is reached. From 2000-02-29, the date 2001-02-28
    // gives 0 and 2001-03-01 gives 1, and a change of calendar year alone gives 0.
    EXPECT_EQ(s.of_yearafter(d(2000, 2, 29), d(2001, 2, 28)), 0);
    EXPECT_EQ(s.of_yearafter(d(2000, 2, 29), d(2001, 3, 1)), 1);
    EXPECT_EQ(s.of_yearafter(d(2001, 3, 1), d(2000, 2, 29)), -1);
    EXPECT_EQ(s.of_yearafter(d(2000, 12, 31), d(2001, 1, 1)), 0);
    EXPECT_EQ(s.of_yearafter(d(2000, 5, 5), d(2000, 5, 5)), 0);
    // A month counts only when the day of month is reached. From 2000-01-31, the date 2000-02-29
    // gives 0. Going backwards from 3-15 to 1-20 is one whole month, so the result is -1.
    EXPECT_EQ(s.of_monthsafter(d(2000, 1, 31), d(2000, 2, 29)), 0);
    EXPECT_EQ(s.of_monthsafter(d(2000, 1, 31), d(2000, 3, 1)), 1);
    EXPECT_EQ(s.of_monthsafter(d(2000, 3, 15), d(2000, 1, 20)), -1);
    EXPECT_FALSE(s.of_monthsafter(d(1904, 12, 31), d(2000, 1, 20)).has_value());
    // The count crosses midnight: 22:00 to 02:00 the next day is 4 h = 14400 s, and one more day
    // adds 86400 to give 100800.
    EXPECT_EQ(s.of_secondsafter(dt(2000, 1, 1, 22, 0, 0), dt(2000, 1, 2, 2, 0, 0)), 14400);
    EXPECT_EQ(s.of_secondsafter(dt(2000, 1, 2, 2, 0, 0), dt(2000, 1, 1, 22, 0, 0)), -14400);
    EXPECT_EQ(s.of_secondsafter(dt(2000, 1, 1, 22, 0, 0), dt(2000, 1, 3, 2, 0, 0)), 100800);
    EXPECT_EQ(s.of_secondsafter(dt(2000, 1, 1, 22, 0, 0), dt(2000, 1, 1, 22, 0, 0)), 0);
    EXPECT_FALSE(s.of_secondsafter(noMoment, dt(2000, 1, 1, 22, 0, 0)).has_value());
    EXPECT_EQ(s.of_millisecsafter(dwr_time{10, 0, 0, 0}, dwr_time{10, 0, 1, 0}), 1000);
    // Times are compared within one day with no wrap, so 23:59:59 to 00:00:00 is -86399000 ms.
    EXPECT_EQ(s.of_millisecsafter(dwr_time{23, 59, 59, 0}, dwr_time{0, 0, 0, 0}), -86399000);
    EXPECT_EQ(s.of_millisecsafter(dwr_time{0, 0, 0, 250}, dwr_time{0, 0, 0, 750}), 500);
}

TEST(DateService, RelativeDates)
{
    n_dwr_datetime s;
    const struct {
        dwr_datetime start;
        qint32 offset;
        dwr_datetime result;
    } moments[] = {
        {dt(2000, 1, 1, 23, 0, 0), 7200, dt(2000, 1, 2, 1, 0, 0)},
        {dt(2000, 1, 1, 23, 0, 0), 3600, dt(2000, 1, 2, 0, 0, 0)},
        {dt(2000, 1, 1, 23, 0, 0), 3599, dt(2000, 1, 1, 23, 59, 59)},
        {dt(2000, 1, 1, 1, 0, 0), -7200, dt(1999, 12, 31, 23, 0, 0)},
        {dt(2000, 1, 2, 0, 30, 0), -90000, dt(1999, 12, 31, 23, 30, 0)},
        {dt(2000, 1, 2, 0, 30, 0), 0, dt(2000, 1, 2, 0, 30, 0)},
    };
    for (const auto &m : moments) EXPECT_EQ(s.of_relativedatetime(m.start, m.offset), m.result) << m.offset;
    EXPECT_EQ(s.of_relativedatetime(dt(1904, 12, 31, 1, 0, 0), 60), dt(1904, 12, 31, 1, 0, 0));
    EXPECT_FALSE(s.of_relativedatetime(noMoment, 1).has_value());
    const struct {
        dwr_date start;
        qint32 months;
        dwr_date result;
    } months[] = {
        {{2000, 1, 31}, 1, {2000, 2, 29}}, {{2001, 1, 31}, 1, {2001, 2, 28}}, {{2000, 12, 15}, 1, {2001, 1, 15}},
        {{2000, 1, 15}, 13, {2001, 2, 15}}, {{2000, 1, 15}, -13, {1998, 12, 15}}, {{2000, 3, 31}, -1, {2000, 2, 29}},
    };
    for (const auto &m : months) EXPECT_EQ(s.of_relativemonth(m.start, m.months), m.result) << m.months;
    EXPECT_EQ(s.of_relativemonth(d(1904, 12, 31), 1), d(1904, 12, 31));
    // The same clamping applies to years: 29 February plus 1 year is 2001-02-28, plus 4 years
    // stays 29 February, and a null offset gives no value.
    EXPECT_EQ(s.of_relativeyear(d(2000, 2, 29), 1), d(2001, 2, 28));
    EXPECT_EQ(s.of_relativeyear(d(2000, 2, 29), 4), d(2004, 2, 29));
    EXPECT_FALSE(s.of_relativeyear(d(2000, 2, 29), dwr_long()).has_value());
}

TEST(DateService, Waiting)
{
    n_dwr_datetime s;
    // rt::setClock fixes the time of_wait reads at 10:00:00.
    rt::setClock([] { return QDateTime(QDate(2012, 6, 23), QTime(10, 0, 0)); });
    // A wait of zero seconds gives -1, and so does the invalid 1904-12-31 moment. A moment at or
    // before the clock gives 1 at once, and null arguments give no value.
    EXPECT_EQ(s.of_wait(dwr_ulong(0u)), -1);
    EXPECT_EQ(s.of_wait(dwr_odatetime(dt(2012, 6, 23, 9, 59, 59))), 1);
    EXPECT_EQ(s.of_wait(dwr_odatetime(dt(2012, 6, 23, 10, 0, 0))), 1);
    EXPECT_EQ(s.of_wait(dwr_odatetime(dt(1904, 12, 31, 10, 0, 0))), -1);
    EXPECT_FALSE(s.of_wait(noMoment).has_value());
    EXPECT_FALSE(s.of_wait(dwr_ulong()).has_value());
    EXPECT_EQ(s.of_wait(dwr_ulong(2147483648u)), 1) << "a negative offset has passed already";
    // A wait ends when the clock reaches the moment.
    int ticks = 0;
    // Each clock read moves the time on one second. ticks reaching at least 5 shows that a
    // 5-second wait keeps reading the clock until 10:00:05.
    rt::setClock([&ticks] { return QDateTime(QDate(2012, 6, 23), QTime(10, 0, 0)).addSecs(ticks++); });
    EXPECT_EQ(s.of_wait(dwr_ulong(5u)), 1);
    EXPECT_GE(ticks, 5);
    // An empty function restores the default clock so later tests see the real time.
    rt::setClock({});
}

} // namespace
