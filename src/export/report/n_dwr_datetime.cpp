/*
 * Calendar and interval arithmetic for report dates, times and datetimes, each passed as an
 * optional so that a null input can be told apart from an invalid one. Public methods generally
 * answer nullopt for a null argument and -1, the input unchanged or "!" for an invalid one. Dates
 * are turned into day numbers by day_number and back by date_of_number, and times into seconds of
 * the day, so differences and offsets are plain integer sums. dwr_make_date checks the parts of a
 * date, handing back marker when they are impossible, and of_isvalid rejects marker. The of_wait
 * overloads poll the runtime clock and yield until the target moment has passed.
 */
#include "export/report/n_dwr_datetime.h"

#include "runtime/clock.h"

#include <cmath>

namespace {

// The date dwr_make_date returns for an impossible month or day; of_isvalid treats any date equal
// to it as invalid.
constexpr dwr_date marker{1904, 12, 31};

bool leap(qint64 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(qint64 y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Day number from 0000-01-01; parts outside their ranges count on from the month's start.
qint64 day_number(const dwr_date &d)
{
    qint64 y = d.year;
    const qint64 m = d.month;
    // Counts years from March, so February's leap day falls at the end of the counted year and the
    // month formula below needs no leap test.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d.day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 719528;
}

dwr_date date_of_number(qint64 n)
{
    // Undoes the final shift of day_number, so that date_of_number(day_number(d)) gives d back for
    // any date whose parts are in range.
    const qint64 z = n - 719528 + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return {int(yoe + era * 400 + (month <= 2)), month, day};
}

qint64 days_after(const dwr_date &a, const dwr_date &b) { return day_number(b) - day_number(a); }

// 1 Sunday to 7 Saturday.
int day_of_week(const dwr_date &d) { return int(((day_number(d) + 6) % 7 + 7) % 7) + 1; }

qint64 seconds_of(const dwr_time &t) { return qint64(t.hour) * 3600 + t.minute * 60 + t.second; }

dwr_time time_of_seconds(qint64 s)
{
    // Wraps into one day before splitting, even for negative input: -1 becomes 86399, that is
    // 23:59:59.
    s = ((s % 86400) + 86400) % 86400;
    return {int(s / 3600), int(s / 60 % 60), int(s % 60), 0};
}

dwr_datetime current_moment()
{
    const QDateTime n = rt::now();
    const QDate d = n.date();
    const QTime t = n.time();
    return {{d.year(), d.month(), d.day()}, {t.hour(), t.minute(), t.second(), t.msec()}};
}

bool earlier(const dwr_datetime &a, const dwr_datetime &b)
{
    // Compares by day first, then by milliseconds within the day.
    const qint64 da = day_number(a.date), db = day_number(b.date);
    if (da != db) return da < db;
    return seconds_of(a.time) * 1000 + a.time.msec < seconds_of(b.time) * 1000 + b.time.msec;
}

} // namespace

dwr_date dwr_make_date(int year, int month, int day)
{
    // Years below 1 come back with their parts unchecked; of_isvalid still rejects them because it
    // requires a year of at least 1.
    if (year < 1) return {year, month, day};
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return marker;
    return {year, month, day};
}

// ---------------------------------------------------------------------------------------------
// Validity

bool n_dwr_datetime::of_isvalid(const dwr_odate &ad_source)
{
    if (!ad_source) return false;
    if (*ad_source == marker) return false;
    // A non-null date is valid when it is not marker and its year, month and day are all at least
    // 1.
    return ad_source->year >= 1 && ad_source->month >= 1 && ad_source->day >= 1;
}

bool n_dwr_datetime::of_isvalid(const dwr_otime &atm_source)
{
    if (!atm_source) return false;
    return atm_source->hour >= 0 && atm_source->minute >= 0 && atm_source->second >= 0;
}

bool n_dwr_datetime::of_isvalid(const dwr_odatetime &adtm_source)
{
    if (!adtm_source) return false;
    return of_isvalid(dwr_odate(adtm_source->date));
}

// ---------------------------------------------------------------------------------------------
// Day numbers and calendar tests

dwr_bool n_dwr_datetime::of_isleapyear(const dwr_odate &ad_source)
{
    if (!of_isvalid(ad_source)) return std::nullopt;
    return leap(ad_source->year);
}

dwr_long n_dwr_datetime::of_weeksafter(const dwr_odate &ad_start, const dwr_odate &ad_end)
{
    if (!of_isvalid(ad_start) || !of_isvalid(ad_end)) return std::nullopt;
    // Truncates toward zero: 10 days gives 1 week, and -10 days gives -1.
    return qint32(std::trunc(double(days_after(*ad_start, *ad_end)) / 7.0));
}

dwr_long n_dwr_datetime::of_julian(const dwr_odate &ad_source)
{
    if (!ad_source) return std::nullopt;
    if (!of_isvalid(ad_source)) return -1;
    // 0000-01-01 is built unchecked because its year is below 1, so the result counts days from
    // it: 0000-01-01 itself gives 0.
    return qint32(days_after(dwr_make_date(0, 1, 1), *ad_source));
}

dwr_long n_dwr_datetime::of_juliandaynumber(const dwr_odate &ad_source)
{
    if (!ad_source) return std::nullopt;
    if (!of_isvalid(ad_source)) return -1;
    // Days after the previous 31 December, that is the day of the year: 1 January gives 1.
    return qint32(days_after(dwr_make_date(ad_source->year - 1, 12, 31), *ad_source));
}

dwr_odate n_dwr_datetime::of_gregorian(dwr_long al_julian)
{
    if (!al_julian) return std::nullopt;
    static const int li_daysinmonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const qint32 ll_cent = 36524, ll_quad = 1461;
    // Works on the by-value argument's own storage, and peels off whole 400-year cycles, then
    // centuries, then 4-year blocks, then single years and finally months.
    qint32 &days = *al_julian;
    // The year is a 16-bit number, as the service holds it.
    qint16 li_year = 0;
    const qint32 ll_numqc = qint32(std::trunc(double(days) / 146097.0));
    li_year = qint16(ll_numqc * 400);
    days -= ll_numqc * 146097;
    qint32 ll_numc = 0;
    if (days > ll_cent + 1) {
        days -= 36525;
        li_year = qint16(li_year + 100);
        ll_numc = qint32(std::trunc(double(days) / double(ll_cent)));
        li_year = qint16(li_year + ll_numc * 100);
        days -= ll_numc * ll_cent;
        ++ll_numc;
    }
    if (ll_numc > 0 && days > ll_quad - 1) {
        days -= 1460;
        li_year = qint16(li_year + 4);
    }
    const qint32 ll_numq = qint32(std::trunc(double(days) / double(ll_quad)));
    li_year = qint16(li_year + ll_numq * 4);
    days -= ll_numq * ll_quad;
    if (of_isleapyear(dwr_make_date(li_year, 1, 1)).value_or(false)) {
        if (days >= 366) {
            days -= 366;
            li_year = qint16(li_year + 1);
        } else if (days == 59) {
            return dwr_make_date(li_year, 2, 29);
        } else if (days > 59) {
            --days;
        }
    }
    while (days >= 365) {
        days -= 365;
        li_year = qint16(li_year + 1);
    }
    int li_month = 0;
    while (li_month < 12 && li_daysinmonth[li_month] <= days) {
        days -= li_daysinmonth[li_month];
        ++li_month;
    }
    ++li_month;
    return dwr_make_date(li_year, li_month, days + 1);
}

dwr_odate n_dwr_datetime::of_firstdayofmonth(const dwr_odate &ad_source)
{
    if (!ad_source) return std::nullopt;
    // An invalid date is handed back as it is, not as nullopt.
    if (!of_isvalid(ad_source)) return ad_source;
    return dwr_make_date(ad_source->year, ad_source->month, 1);
}

dwr_int n_dwr_datetime::of_dayofweek(const dwr_odate &ad_source)
{
    if (!ad_source) return std::nullopt;
    if (!of_isvalid(ad_source)) return qint16(-1);
    return qint16(day_of_week(*ad_source));
}

dwr_bool n_dwr_datetime::of_isweekday(const dwr_odate &ad_source)
{
    if (!of_isvalid(ad_source)) return std::nullopt;
    const int d = day_of_week(*ad_source);
    // With day_of_week counting 1 Sunday to 7 Saturday, 2 to 6 are Monday to Friday.
    return d >= 2 && d <= 6;
}

dwr_bool n_dwr_datetime::of_isweekend(const dwr_odate &ad_source)
{
    if (!of_isvalid(ad_source)) return std::nullopt;
    return !*of_isweekday(ad_source);
}

dwr_long n_dwr_datetime::of_weeknumber(const dwr_odate &ad_source)
{
    if (!ad_source) return std::nullopt;
    if (!of_isvalid(ad_source)) return -1;
    const dwr_date first = dwr_make_date(ad_source->year, 1, 1);
    // Whole weeks since 1 January, plus one more when the leftover days reach past a Saturday. For
    // example, if 1 January is a Saturday (7), then 2 January has 1 leftover day, 1 + 7 = 8, and
    // so it is in week 2.
    qint32 week = *of_weeksafter(first, ad_source) + 1;
    const qint64 leftover = days_after(first, *ad_source) % 7;
    if (leftover + *of_dayofweek(first) >= 8) ++week;
    return week;
}

QString n_dwr_datetime::of_monthname(const dwr_int &ai_monthnumber)
{
    if (!ai_monthnumber || *ai_monthnumber < 1 || *ai_monthnumber > 12) return QStringLiteral("!");
    // Looks up is_month by month number minus 1.
    return is_month[size_t(*ai_monthnumber - 1)];
}

QString n_dwr_datetime::of_monthname(const dwr_odate &ad_source)
{
    if (!of_isvalid(ad_source)) return QStringLiteral("!");
    return of_monthname(dwr_int(qint16(ad_source->month)));
}

// ---------------------------------------------------------------------------------------------
// Intervals

namespace {

dwr_long whole_units(const dwr_long &seconds, double divisor)
{
    if (!seconds) return std::nullopt;
    // A negative count gives -1. Otherwise whole units are truncated: 90000 seconds gives 1 day.
    if (*seconds < 0) return -1;
    return qint32(std::trunc(double(*seconds) / divisor));
}

} // namespace

dwr_long n_dwr_datetime::of_days(const dwr_long &al_seconds) { return whole_units(al_seconds, 86400.0); }

dwr_long n_dwr_datetime::of_hours(const dwr_long &al_seconds) { return whole_units(al_seconds, 3600.0); }

dwr_long n_dwr_datetime::of_yearafter(const dwr_odate &ad_start, const dwr_odate &ad_end)
{
    if (!of_isvalid(ad_start) || !of_isvalid(ad_end)) return std::nullopt;
    dwr_date start = *ad_start, end = *ad_end;
    int mult = 1;
    // Orders the dates so the count below is worked out forwards; mult restores the sign when the
    // end date came first.
    if (day_number(start) > day_number(end)) {
        std::swap(start, end);
        mult = -1;
    }
    qint16 years = qint16(end.year - start.year);
    // Month plus day / 100 orders dates within a year: 15 March becomes 3.15. From 2020-03-15 to
    // 2021-03-14 the count is 1 - 1 = 0 years.
    const double keyStart = start.month + start.day / 100.0;
    const double keyEnd = end.month + end.day / 100.0;
    if (keyStart > keyEnd) --years;
    return years * mult;
}

dwr_long n_dwr_datetime::of_monthsafter(const dwr_odate &ad_start, const dwr_odate &ad_end)
{
    if (!of_isvalid(ad_start) || !of_isvalid(ad_end)) return std::nullopt;
    dwr_date start = *ad_start, end = *ad_end;
    int mult = 1;
    if (day_number(start) > day_number(end)) {
        std::swap(start, end);
        mult = -1;
    }
    qint16 months = qint16(12 * (end.year - start.year) + end.month - start.month);
    // A month only counts once its day is reached: from 31 January to 28 February the count is 1 -
    // 1 = 0.
    if (end.day < start.day) --months;
    return months * mult;
}

dwr_long n_dwr_datetime::of_secondsafter(const dwr_odatetime &adtm_start, const dwr_odatetime &adtm_end)
{
    if (!of_isvalid(adtm_start) || !of_isvalid(adtm_end)) return std::nullopt;
    const qint64 days = days_after(adtm_start->date, adtm_end->date);
    // Milliseconds are not counted.
    const qint64 seconds = days * 86400 + seconds_of(adtm_end->time) - seconds_of(adtm_start->time);
    return qint32(seconds);
}

dwr_long n_dwr_datetime::of_millisecsafter(const dwr_otime &atm_start, const dwr_otime &atm_end)
{
    if (!atm_start || !atm_end) return std::nullopt;
    // Only null is checked here; the result is negative when the end time comes before the start
    // time.
    auto count = [](const dwr_time &t) { return qint32(t.msec + t.second * 1000 + t.minute * 60000 + t.hour * 3600000); };
    return count(*atm_end) - count(*atm_start);
}

// ---------------------------------------------------------------------------------------------
// Relative dates

dwr_odatetime n_dwr_datetime::of_relativedatetime(const dwr_odatetime &adtm_start, const dwr_long &al_offset)
{
    if (!adtm_start || !al_offset) return std::nullopt;
    if (!of_isvalid(adtm_start)) return adtm_start;
    // Whole days move the date; the rest moves the time, crossing midnight at most once.
    const qint64 total = day_number(adtm_start->date) * 86400 + seconds_of(adtm_start->time) + *al_offset;
    // Floor division, so that a negative total still leaves a time of day from 0 to 86399: a total
    // of -1 gives day -1 and the time 23:59:59.
    const qint64 days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    dwr_datetime moved{date_of_number(days), time_of_seconds(total - days * 86400)};
    // The milliseconds of the start time are carried over unchanged.
    moved.time.msec = adtm_start->time.msec;
    return moved;
}

namespace {

dwr_date month_end_adjusted(n_dwr_datetime &service, int year, int month, int day)
{
    while (!service.of_isvalid(dwr_odate(dwr_make_date(year, month, day))) && day > 0) --day;
    return dwr_make_date(year, month, day);
}

} // namespace

dwr_odate n_dwr_datetime::of_relativemonth(const dwr_odate &ad_source, const dwr_long &al_month)
{
    if (!ad_source || !al_month) return std::nullopt;
    if (!of_isvalid(ad_source)) return ad_source;
    qint16 adjustYears = qint16(*al_month / 12);
    // Division and remainder truncate toward zero. An offset of -1 from January gives tempMonth 0,
    // so the result is December of the year before. An offset of 14 from November gives 1 year and
    // 2 months, so tempMonth is 13 and the result is January two years on.
    const qint16 adjustMonths = qint16(*al_month % 12);
    const int tempMonth = ad_source->month + adjustMonths;
    int month;
    if (tempMonth > 12) {
        month = tempMonth - 12;
        ++adjustYears;
    } else if (tempMonth <= 0) {
        month = tempMonth + 12;
        --adjustYears;
    } else {
        month = tempMonth;
    }
    const qint16 year = qint16(ad_source->year + adjustYears);
    return month_end_adjusted(*this, year, month, ad_source->day);
}

dwr_odate n_dwr_datetime::of_relativeyear(const dwr_odate &ad_source, const dwr_long &al_years)
{
    if (!ad_source || !al_years) return std::nullopt;
    if (!of_isvalid(ad_source)) return ad_source;
    const qint16 year = qint16(ad_source->year + *al_years);
    return month_end_adjusted(*this, year, ad_source->month, ad_source->day);
}

// ---------------------------------------------------------------------------------------------
// Waiting

dwr_int n_dwr_datetime::of_wait(const dwr_odatetime &adtm_target)
{
    if (!adtm_target) return std::nullopt;
    if (!of_isvalid(dwr_odate(adtm_target->date))) return qint16(-1);
    while (earlier(current_moment(), *adtm_target)) rt::Yield();
    return qint16(1);
}

dwr_int n_dwr_datetime::of_wait(const dwr_ulong &al_seconds)
{
    if (!al_seconds) return std::nullopt;
    // A wait of zero seconds is refused with -1, just as an invalid target date is.
    if (*al_seconds == 0) return qint16(-1);
    const dwr_odatetime target = of_relativedatetime(current_moment(), qint32(*al_seconds));
    return of_wait(target);
}
