#include "calendar/lunar.h"

#include <array>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2050;
constexpr int kYears = kLastYear - kFirstYear + 1;

// One code per lunar year from 1900, ten years a row, checked against the published calendar.
constexpr std::array<long, kYears> kLunarInfo = {
    0x04BD8, 0x04AE0, 0x0A570, 0x054D5, 0x0D260, 0x0D950, 0x16554, 0x056A0, 0x09AD0, 0x055D2,
    0x04AE0, 0x0A5B6, 0x0A4D0, 0x0D250, 0x1D255, 0x0B540, 0x0D6A0, 0x0ADA2, 0x095B0, 0x14977,
    0x04970, 0x0A4B0, 0x0B4B5, 0x06A50, 0x06D40, 0x1AB54, 0x02B60, 0x09570, 0x052F2, 0x04970,
    0x06566, 0x0D4A0, 0x0EA50, 0x16A95, 0x05AD0, 0x02B60, 0x186E3, 0x092E0, 0x1C8D7, 0x0C950,
    0x0D4A0, 0x1D8A6, 0x0B550, 0x056A0, 0x1A5B4, 0x025D0, 0x092D0, 0x0D2B2, 0x0A950, 0x0B557,
    0x06CA0, 0x0B550, 0x15355, 0x04DA0, 0x0A5B0, 0x14573, 0x052B0, 0x0A9A8, 0x0E950, 0x06AA0,
    0x0AEA6, 0x0AB50, 0x04B60, 0x0AAE4, 0x0A570, 0x05260, 0x0F263, 0x0D950, 0x05B57, 0x056A0,
    0x096D0, 0x04DD5, 0x04AD0, 0x0A4D0, 0x0D4D4, 0x0D250, 0x0D558, 0x0B540, 0x0B6A0, 0x195A6,
    0x095B0, 0x049B0, 0x0A974, 0x0A4B0, 0x0B27A, 0x06A50, 0x06D40, 0x0AF46, 0x0AB60, 0x09570,
    0x04AF5, 0x04970, 0x064B0, 0x074A3, 0x0EA50, 0x06B58, 0x05AC0, 0x0AB60, 0x096D5, 0x092E0,
    0x0C960, 0x0D954, 0x0D4A0, 0x0DA50, 0x07552, 0x056A0, 0x0ABB7, 0x025D0, 0x092D0, 0x0CAB5,
    0x0A950, 0x0B4A0, 0x0BAA4, 0x0AD50, 0x055D9, 0x04BA0, 0x0A5B0, 0x15176, 0x052B0, 0x0A930,
    0x07954, 0x06AA0, 0x0AD50, 0x05B52, 0x04B60, 0x0A6E6, 0x0A4E0, 0x0D260, 0x0EA65, 0x0D530,
    0x05AA0, 0x076A3, 0x096D0, 0x04AFB, 0x04AD0, 0x0A4D0, 0x1D0B6, 0x0D250, 0x0D520, 0x0DD45,
    0x0B5A0, 0x056D0, 0x055B2, 0x049B0, 0x0A577, 0x0A4B0, 0x0AA50, 0x1B255, 0x06D20, 0x0ADA0,
    0x14B63,
};

// The bits of a year code.
constexpr int leap_month(long code) { return int(code & 0xF); }

constexpr int leap_month_days(long code)
{
    if (leap_month(code) == 0) return 0;
    return (code & 0x10000) != 0 ? 30 : 29;
}

// Regular month i (1 to 12): bit 16 - i.
constexpr int month_days(long code, int i) { return (code & (0x10000L >> i)) != 0 ? 30 : 29; }

constexpr int year_days(long code)
{
    int days = leap_month_days(code);
    for (int i = 1; i <= 12; ++i) days += month_days(code, i);
    return days;
}

// The calendar as day numbers, made once from the year codes when the program is built: day 1
// is the first day of lunar 1900 (1900-01-31), and each lunar year holds the day before its
// first day and the day before each of its regular months.
struct LunarYear {
    long day_zero = 0;                  // the day before the year's first day
    std::array<int, 13> month_zero{};   // [m]: days from day_zero to the day before regular month m
};

constexpr std::array<LunarYear, kYears> make_table()
{
    std::array<LunarYear, kYears> table{};
    long day = 0;
    for (int y = 0; y < kYears; ++y) {
        const long code = kLunarInfo[std::size_t(y)];
        LunarYear &year = table[std::size_t(y)];
        year.day_zero = day;
        int into = 0;
        for (int m = 1; m <= 12; ++m) {
            year.month_zero[std::size_t(m)] = into;
            into += month_days(code, m);
            // The leap month follows the regular month of its number.
            if (m == leap_month(code)) into += leap_month_days(code);
        }
        day += year_days(code);
    }
    return table;
}

constexpr std::array<LunarYear, kYears> kTable = make_table();

// Day 0 of the lunar count: the day before the first day of lunar 1900 (1900-01-31).
const QDate kDayZero(1900, 1, 30);
const QDate kLastDay(2051, 2, 10);

const char16_t *const kGan[] = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t *const kZhi[] = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳",
                                u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t *const kAnimals[] = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇",
                                    u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t *const kNstr1[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u""};
const char16_t *const kNstr2[] = {u"初", u"十", u"廿", u"卅", u"\u3000"};

struct SolarTerm {
    const char16_t *name;
    long minutes;   // after the start of the term year
};
constexpr SolarTerm kTerms[] = {
    {u"小寒", 0},      {u"大寒", 21208},  {u"立春", 42467},  {u"雨水", 63836},
    {u"惊蛰", 85337},  {u"春分", 107014}, {u"清明", 128867}, {u"谷雨", 150921},
    {u"立夏", 173149}, {u"小满", 195551}, {u"芒种", 218072}, {u"夏至", 240693},
    {u"小暑", 263343}, {u"大暑", 285989}, {u"立秋", 308563}, {u"处暑", 331033},
    {u"白露", 353350}, {u"秋分", 375494}, {u"寒露", 397447}, {u"霜降", 419210},
    {u"立冬", 440795}, {u"小雪", 462224}, {u"大雪", 483532}, {u"冬至", 504758},
};
// The term year is 525948.76 minutes long; counted in hundredths of a minute it is whole, so
// the two-day window of a term is decided without rounding.
constexpr long long kTermYearHundredths = 52594876;
constexpr long long kDayHundredths = 1440 * 100;
const QDate kTermBase(1900, 1, 6);

QString month_name(int m)
{
    if (m == 11) return QStringLiteral("十一");
    if (m == 12) return QStringLiteral("十二");
    return QString::fromUtf16(kNstr1[m - 1]);
}

QString day_name(int d)
{
    if (d == 10) return QStringLiteral("初十");
    if (d == 20) return QStringLiteral("二十");
    if (d == 30) return QStringLiteral("三十");
    QString s;
    const int tens = d / 10 + 1;
    const int units = d % 10;
    if (tens >= 1 && tens <= 5) s += QString::fromUtf16(kNstr2[tens - 1]);
    if (units >= 1 && units <= 11) s += QString::fromUtf16(kNstr1[units - 1]);
    return s;
}

QString term_of(const QDate &date)
{
    const long long g = kTermBase.daysTo(date);
    const long long yearStart = (date.year() - 1900) * kTermYearHundredths;
    for (const SolarTerm &t : kTerms) {
        const long long diff = yearStart + t.minutes * 100LL - g * kDayHundredths;
        if (diff > -kDayHundredths && diff < kDayHundredths) return QString::fromUtf16(t.name);
    }
    return {};
}

} // namespace

long lunarinfo(int year)
{
    if (year < kFirstYear || year > kLastYear) return -1;
    return kLunarInfo[std::size_t(year - kFirstYear)];
}

QDate lunar_to_solar(int lunar_year, int lunar_month, int lunar_day)
{
    if (lunar_year < kFirstYear || lunar_year > kLastYear) return {};
    if (lunar_month < 1 || lunar_month > 12 || lunar_day < 1 || lunar_day > 31) return {};
    const LunarYear &year = kTable[std::size_t(lunar_year - kFirstYear)];
    return kDayZero.addDays(year.day_zero + year.month_zero[std::size_t(lunar_month)] + lunar_day);
}

QString of_day_to_solar(int lunar_year, int lunar_month, int lunar_day)
{
    const QDate solar = lunar_to_solar(lunar_year, lunar_month, lunar_day);
    if (!solar.isValid()) return {};
    return solar.toString(QStringLiteral("yyyy.MM.dd"));
}

QString of_day_to_lunar(const QDate &ad_date)
{
    if (!ad_date.isValid() || ad_date <= kDayZero || ad_date > kLastDay) return {};
    const long n = kDayZero.daysTo(ad_date);   // 1 on the first day of lunar 1900

    int y = 0;
    while (y + 1 < kYears && kTable[std::size_t(y + 1)].day_zero < n) ++y;
    const int year = kFirstYear + y;
    long into = n - kTable[std::size_t(y)].day_zero;

    // Months in their order of the year: each regular month, and the leap month right after
    // the regular month of its number, under that same number.
    const long code = kLunarInfo[std::size_t(y)];
    const int leap = leap_month(code);
    int month = 1;
    for (;; ++month) {
        const int len = month_days(code, month);
        if (into <= len) break;
        into -= len;
        if (leap == month) {
            const int leapLen = leap_month_days(code);
            if (into <= leapLen) break;
            into -= leapLen;
        }
    }
    const int day = int(into);

    const int cycle = (year - 1864) % 60;
    QString text = QStringLiteral("农历:") + QString::fromUtf16(kGan[cycle % 10])
                   + QString::fromUtf16(kZhi[cycle % 12]) + QStringLiteral("年(")
                   + QString::fromUtf16(kAnimals[(year - 1900) % 12]) + QStringLiteral(") \r\n")
                   + month_name(month) + QStringLiteral("月") + day_name(day);
    const QString term = term_of(ad_date);
    if (!term.isEmpty()) text += QStringLiteral("\r\n节气:") + term;
    return text;
}
