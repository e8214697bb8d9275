// The lunar calendar: lunar dates to solar dates and solar dates to their lunar text.
#include "calendar/lunar.h"

#include <gtest/gtest.h>

namespace {

struct ToSolar {
    int y, m, d;
    const char *solar;   // nullptr: no result
};

void expect_solar(const ToSolar &c)
{
    SCOPED_TRACE(testing::Message() << "lunar " << c.y << "-" << c.m << "-" << c.d);
    const QString got = of_day_to_solar(c.y, c.m, c.d);
    if (!c.solar) EXPECT_TRUE(got.isNull()) << got.toStdString();
    else EXPECT_EQ(got, QString::fromLatin1(c.solar));
}

TEST(LunarToSolar, DatesOfOrdinaryYearsAndTheTableEnds)
{
    const ToSolar cases[] = {
        {1900, 1, 1, "1900.01.31"},
        {2000, 1, 1, "2000.02.05"},
        {2012, 1, 1, "2012.01.23"},
        {2012, 8, 15, "2012.09.30"},
        {2050, 12, 30, "2051.02.11"},   // the last year converts to its end
        {1899, 1, 1, nullptr},
        {2051, 1, 1, nullptr},
        {2012, 0, 1, nullptr},
        {2012, 13, 1, nullptr},
        {2012, 1, 0, nullptr},
    };
    for (const ToSolar &c : cases) expect_solar(c);
}

// A month number that is also the year's leap month names the regular month, which comes
// first; the months after the leap month are moved by its length.
TEST(LunarToSolar, TheLeapMonthsNumberNamesTheRegularMonth)
{
    const ToSolar cases[] = {
        {2012, 4, 1, "2012.04.21"},   // leap fourth month begins 2012-05-21
        {2012, 4, 29, "2012.05.19"},
        {2012, 5, 1, "2012.06.19"},
        {2023, 2, 1, "2023.02.20"},   // leap second month begins 2023-03-22
        {2023, 3, 1, "2023.04.20"},
        {2033, 11, 30, "2033.12.21"}, // leap eleventh month begins 2033-12-22
        {2033, 12, 1, "2034.01.20"},
    };
    for (const ToSolar &c : cases) expect_solar(c);
}

// Days that no solar carrier date could hold are plain numbers here; a day past its month's
// end runs on into the next month.
TEST(LunarToSolar, DaysPastAMonthsEndRunOn)
{
    const ToSolar cases[] = {
        {2012, 12, 30, "2013.02.10"},   // month 12 of 2012 has 29 days: lunar 2013-01-01
        {2000, 2, 30, "2000.04.04"},    // day 30 of a second month
        {2001, 2, 29, "2001.03.23"},    // day 29 of a second month in a year without 29 February
        {2004, 2, 30, "2004.03.20"},    // 29-day month: the third month's first day
    };
    for (const ToSolar &c : cases) expect_solar(c);
}

// Six year codes are checked against the published calendar: new year of the year and of the
// next, and a day inside the months whose lengths the check corrected.
TEST(LunarToSolar, TheSixCorrectedYearsFollowThePublishedCalendar)
{
    const ToSolar cases[] = {
        {1933, 1, 1, "1933.01.26"}, {1934, 1, 1, "1934.02.14"}, {1933, 7, 1, "1933.08.21"},
        {1933, 8, 15, "1933.10.04"},
        {1954, 1, 1, "1954.02.03"}, {1955, 1, 1, "1955.01.24"}, {1954, 8, 15, "1954.09.11"},
        {1954, 12, 1, "1954.12.25"},
        {1956, 1, 1, "1956.02.12"}, {1957, 1, 1, "1957.01.31"}, {1956, 8, 15, "1956.09.19"},
        {1956, 12, 1, "1957.01.01"},
        {1978, 1, 1, "1978.02.07"}, {1979, 1, 1, "1979.01.28"}, {1978, 8, 15, "1978.09.17"},
        {1978, 9, 1, "1978.10.02"},
        {1996, 1, 1, "1996.02.19"}, {1997, 1, 1, "1997.02.07"}, {1996, 8, 11, "1996.09.23"},
        {1996, 8, 15, "1996.09.27"},
        {2033, 1, 1, "2033.01.31"}, {2034, 1, 1, "2034.02.19"}, {2033, 8, 1, "2033.08.25"},
    };
    for (const ToSolar &c : cases) expect_solar(c);
}

struct ToLunar {
    const char *solar;
    const char *text;   // with "|" for each line break; nullptr: no result
};

void expect_lunar(const ToLunar &c)
{
    SCOPED_TRACE(c.solar);
    const QString got = of_day_to_lunar(QDate::fromString(QString::fromLatin1(c.solar), Qt::ISODate));
    if (!c.text) {
        EXPECT_TRUE(got.isNull()) << got.toStdString();
        return;
    }
    EXPECT_EQ(got, QString::fromUtf8(c.text).replace(u'|', QStringLiteral("\r\n")));
}

TEST(SolarToLunar, YearNamesMonthsAndDays)
{
    const ToLunar cases[] = {
        {"1900-01-31", "农历:庚子年(鼠) |一月初一"},
        {"1984-02-02", "农历:甲子年(鼠) |一月初一"},
        {"2012-01-23", "农历:壬辰年(龙) |一月初一"},
        {"2012-02-21", "农历:壬辰年(龙) |一月三十"},
        {"2012-02-22", "农历:壬辰年(龙) |二月初一"},
        {"2013-02-09", "农历:壬辰年(龙) |十二月廿九"},
        {"2013-02-10", "农历:癸巳年(蛇) |一月初一"},
        {"2012-06-10", "农历:壬辰年(龙) |四月廿一"},
        {"2051-02-10", "农历:庚午年(马) |十二月廿九"},
        {"1900-01-30", nullptr},
        {"2051-02-11", nullptr},
    };
    for (const ToLunar &c : cases) expect_lunar(c);
    EXPECT_TRUE(of_day_to_lunar(QDate()).isNull());
}

TEST(SolarToLunar, ALeapMonthCarriesItsNumberWithoutAMark)
{
    const ToLunar cases[] = {
        {"2012-04-21", "农历:壬辰年(龙) |四月初一"},
        {"2012-05-19", "农历:壬辰年(龙) |四月廿九"},
        {"2012-05-21", "农历:壬辰年(龙) |四月初一|节气:小满"},   // the leap fourth month
        {"2033-12-21", "农历:癸丑年(牛) |十一月三十|节气:冬至"},
        {"2033-12-22", "农历:癸丑年(牛) |十一月初一|节气:冬至"},   // the leap eleventh month
        {"2034-02-19", "农历:甲寅年(虎) |一月初一|节气:雨水"},
        {"1996-09-23", "农历:丙子年(鼠) |八月十一|节气:秋分"},
    };
    for (const ToLunar &c : cases) expect_lunar(c);
}

// A term whose moment falls inside a day marks that day and the next.
TEST(SolarToLunar, ATermMarksTwoDays)
{
    const ToLunar cases[] = {
        {"2012-02-03", "农历:壬辰年(龙) |一月十二"},
        {"2012-02-04", "农历:壬辰年(龙) |一月十三|节气:立春"},
        {"2012-02-05", "农历:壬辰年(龙) |一月十四|节气:立春"},
        {"2012-02-06", "农历:壬辰年(龙) |一月十五"},
        {"2000-02-05", "农历:庚辰年(龙) |一月初一|节气:立春"},
        {"2012-05-19", "农历:壬辰年(龙) |四月廿九"},
        {"2012-05-20", "农历:壬辰年(龙) |四月三十|节气:小满"},
        {"2012-05-21", "农历:壬辰年(龙) |四月初一|节气:小满"},
        {"2012-05-22", "农历:壬辰年(龙) |四月初二"},
    };
    for (const ToLunar &c : cases) expect_lunar(c);
}

// The two conversions agree: the first day of every lunar month of every year is named
// "初一" in the month that of_day_to_solar was asked for.
TEST(LunarCalendar, BothConversionsAgreeOnEveryMonthsFirstDay)
{
    const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                               QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                               QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                               QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    for (int y = 1900; y <= 2050; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const QDate solar = QDate::fromString(of_day_to_solar(y, m, 1), QStringLiteral("yyyy.MM.dd"));
            ASSERT_TRUE(solar.isValid()) << y << "-" << m;
            const QString line = of_day_to_lunar(solar).split(QStringLiteral("\r\n")).value(1);
            ASSERT_EQ(line, names[m - 1] + QStringLiteral("月初一")) << y << "-" << m;
        }
    }
}

} // namespace
