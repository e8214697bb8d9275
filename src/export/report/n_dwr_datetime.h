#pragma once
// The date service of the report export: validity tests, day numbers, calendar tests, intervals,
// relative dates and waiting. Its only state is a month-name table that holds no names.
//
// Dates count in the proleptic Gregorian calendar with a year 0 (a leap year) before year 1;
// day number 0 is 0000-01-01. A date is held as the parts it was built from: a date built from
// parts that make no calendar day of a year from 1 on is the invalid-date marker 1904-12-31,
// and dates of year 0 and below keep their parts. of_isvalid rejects the marker and every date
// with a part below 1, so each such date is rejected. Null arguments are std::nullopt; a null
// argument gives a null result unless an operation says otherwise.
#include "export/report/n_dwr_string.h"

#include <QDateTime>
#include <QtGlobal>
#include <array>
#include <optional>

struct dwr_date {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const dwr_date &, const dwr_date &) = default;
};
struct dwr_time {
    int hour = 0, minute = 0, second = 0, msec = 0;
    friend bool operator==(const dwr_time &, const dwr_time &) = default;
};
struct dwr_datetime {
    dwr_date date;
    dwr_time time;
    friend bool operator==(const dwr_datetime &, const dwr_datetime &) = default;
};
using dwr_odate = std::optional<dwr_date>;
using dwr_otime = std::optional<dwr_time>;
using dwr_odatetime = std::optional<dwr_datetime>;
using dwr_int = std::optional<qint16>;
using dwr_ulong = std::optional<quint32>;

// The date of year, month and day as the service builds it (the marker for impossible parts).
dwr_date dwr_make_date(int year, int month, int day);

class n_dwr_datetime {
public:
    std::array<QString, 12> is_month{};

    dwr_odate of_gregorian(dwr_long al_julian);
    dwr_bool of_isleapyear(const dwr_odate &ad_source);
    dwr_long of_days(const dwr_long &al_seconds);
    dwr_long of_hours(const dwr_long &al_seconds);
    dwr_long of_yearafter(const dwr_odate &ad_start, const dwr_odate &ad_end);
    dwr_long of_weeksafter(const dwr_odate &ad_start, const dwr_odate &ad_end);
    dwr_long of_millisecsafter(const dwr_otime &atm_start, const dwr_otime &atm_end);
    // 1 once the moment has come (at once for one already past), yielding to the event loop
    // while it waits; -1 for a target whose date is not valid.
    dwr_int of_wait(const dwr_odatetime &adtm_target);
    // -1 for 0 seconds; values from 2^31 up are negative offsets and end at once.
    dwr_int of_wait(const dwr_ulong &al_seconds);
    bool of_isvalid(const dwr_odatetime &adtm_source);
    dwr_odate of_firstdayofmonth(const dwr_odate &ad_source);
    dwr_bool of_isweekday(const dwr_odate &ad_source);
    dwr_bool of_isweekend(const dwr_odate &ad_source);
    dwr_long of_julian(const dwr_odate &ad_source);
    dwr_long of_juliandaynumber(const dwr_odate &ad_source);
    // A start that is not valid comes back unchanged.
    dwr_odatetime of_relativedatetime(const dwr_odatetime &adtm_start, const dwr_long &al_offset);
    dwr_long of_secondsafter(const dwr_odatetime &adtm_start, const dwr_odatetime &adtm_end);
    dwr_odate of_relativemonth(const dwr_odate &ad_source, const dwr_long &al_month);
    dwr_odate of_relativeyear(const dwr_odate &ad_source, const dwr_long &al_years);
    dwr_long of_weeknumber(const dwr_odate &ad_source);
    dwr_int of_dayofweek(const dwr_odate &ad_source);
    dwr_long of_monthsafter(const dwr_odate &ad_start, const dwr_odate &ad_end);
    QString of_monthname(const dwr_int &ai_monthnumber);
    QString of_monthname(const dwr_odate &ad_source);
    bool of_isvalid(const dwr_otime &atm_source);
    bool of_isvalid(const dwr_odate &ad_source);
};
