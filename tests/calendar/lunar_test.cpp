// The lunar calendar: lunar dates to solar dates and solar dates to their lunar text.
#include "calendar/lunar.h"

#include "calendar/bits.h"

#include <gtest/gtest.h>

namespace {

// The year codes read digit by digit through the text-bit helpers, as the conversion read them
// before it had its day tables: the reference the tables are held to.
namespace by_digits {

int leap_month(long code) { return int(of_bitand(code, 15)); }

int leap_month_days(long code)
{
    if (leap_month(code) == 0) return 0;
    return of_bitand(code, 65536) == 0 ? 29 : 30;
}

// Regular month i (1 to 12): the bit 65536 shifted right by i places.
int month_days(long code, int i)
{
    const QString one = of_dectobin(65536);
    const long mask = of_bintodec(one.left(one.size() - i));
    return of_bitand(code, mask) > 0 ? 30 : 29;
}

int year_days(long code)
{
    const QString bits = of_dectobin_fixlen(code, 16);
    int days = 348;
    for (int k = 1; k <= 12; ++k) days += bits.mid(bits.size() - (k + 4), 1).toInt();
    return days + leap_month_days(code);
}

// The conversion in its two halves: the lunar years before `lunar_year`, walked from 1900, and
// the days into that year (run together they are the whole conversion; the test walks the
// years once a year rather than once a day).
long days_before(int lunar_year)
{
    long days = 0;
    for (int y = 1900; y < lunar_year; ++y) days += year_days(lunarinfo(y));
    return days;
}

long days_into(int lunar_year, int lunar_month, int lunar_day)
{
    const long code = lunarinfo(lunar_year);
    long days = 0;
    for (int i = 1; i < lunar_month; ++i) days += month_days(code, i);
    const int leap = leap_month(code);
    if (leap > 0 && lunar_month > leap) days += leap_month_days(code);
    return days + lunar_day;
}

} // namespace by_digits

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

// Every lunar day of every year of the table (days 29 to 31 of a short month run on) converts
// to the date the digit texts of the year codes give.
TEST(LunarToSolar, EveryLunarDayGivesTheDateTheDigitTextsGive)
{
    const QDate dayZero(1900, 1, 30);
    QStringList wrong;
    long days = 0;
    for (int y = 1900; y <= 2050; ++y) {
        const long before = by_digits::days_before(y);
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 31; ++d) {
                const QString expected = dayZero.addDays(before + by_digits::days_into(y, m, d)).toString(QStringLiteral("yyyy.MM.dd"));
                const QString got = of_day_to_solar(y, m, d);
                if (got != expected && wrong.size() < 10)
                    wrong << QStringLiteral("%1-%2-%3: %4, not %5").arg(y).arg(m).arg(d).arg(got, expected);
                if (lunar_to_solar(y, m, d) != QDate::fromString(expected, QStringLiteral("yyyy.MM.dd")) && wrong.size() < 10)
                    wrong << QStringLiteral("%1-%2-%3 as a date").arg(y).arg(m).arg(d);
                ++days;
            }
        }
    }
    EXPECT_EQ(days, 151L * 12 * 31);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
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

// Day by day from the first day of the table to its last, the lunar date moves on by the months
// the digit texts of the year codes give, the leap month after the regular month of its
// number and under the same number, and every day of a lunar year names that year.
TEST(SolarToLunar, EveryDayOfTheTableMovesOnByTheDigitTextsMonths)
{
    const QStringList months = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                QStringLiteral("七"), QStringLiteral("八"), QStringLiteral("九"),
                                QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    const QStringList days = QStringLiteral("初一 初二 初三 初四 初五 初六 初七 初八 初九 初十 "
                                            "十一 十二 十三 十四 十五 十六 十七 十八 十九 二十 "
                                            "廿一 廿二 廿三 廿四 廿五 廿六 廿七 廿八 廿九 三十")
                                 .split(u' ');
    QDate solar(1900, 1, 31);
    QStringList wrong;
    for (int y = 1900; y <= 2050; ++y) {
        const long code = lunarinfo(y);
        const QString yearLine = of_day_to_lunar(solar).section(QStringLiteral("\r\n"), 0, 0);
        for (int m = 1; m <= 12; ++m) {
            for (const bool leap : {false, true}) {
                if (leap && m != by_digits::leap_month(code)) continue;
                const int length = leap ? by_digits::leap_month_days(code) : by_digits::month_days(code, m);
                for (int d = 1; d <= length; ++d, solar = solar.addDays(1)) {
                    const QStringList lines = of_day_to_lunar(solar).split(QStringLiteral("\r\n"));
                    const QString expected = months[m - 1] + QStringLiteral("月") + days[d - 1];
                    if ((lines.value(0) != yearLine || lines.value(1) != expected) && wrong.size() < 10)
                        wrong << solar.toString(Qt::ISODate) + QStringLiteral(": ") + lines.join(u'|') + QStringLiteral(", not ") + expected;
                }
            }
        }
    }
    EXPECT_EQ(solar, QDate(2051, 2, 11)) << "the day after the table's last";
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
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
