#pragma once
// The one reader of date texts. Script values, the transaction's binder, statement texts and the
// DataWindow all decide through it what a text is as a date, from one table of accepted forms:
//
//   date part   "yyyy-m-d", "yyyy/m/d", "yyyy.m.d"       (month and day of one or two digits)
//   time part   none, " h:m", " h:m:s", " h:m:s.f"        (after blanks, or after a "T")
//
// Blanks around the whole text are allowed; anything else before or after makes it no date.
// A text of an accepted form that names no real moment (2023-2-29, 24:00, 12:60) is date-shaped
// but invalid. Stored datetimes take one form, "yyyy-mm-dd hh:mm:ss".
#include <QDate>
#include <QDateTime>
#include <QString>
#include <string_view>

namespace rt {

struct DateTextParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasTime = false;
};

enum class DateShape { NotADate, Valid, Invalid };

// Reads a UTF-8 text; `out` is filled only for a valid text.
DateShape readDateText(std::string_view text, DateTextParts *out = nullptr);
DateShape readDateText(const QString &text, DateTextParts *out = nullptr);

// The stored form of a moment: "yyyy-mm-dd hh:mm:ss" (milliseconds are not stored). The
// journal's time of a row written now is storedDateTime(now()).
QString canonicalDateTime(const DateTextParts &p);
QString storedDateTime(const QDateTime &moment);
// A valid date text in the stored form; an empty text for any other text.
QString canonicalDateText(const QString &text);

// The scripts' date functions over the reader. IsDate(text): the text is a valid date text;
// Date(text): the day it names, its time part left aside (an invalid QDate for any other
// text). A field where the operator types a day refuses a time part (TimePart::Refused); a
// stored value may carry one.
enum class TimePart { Allowed, Refused };
bool IsDate(const QString &text, TimePart time = TimePart::Allowed);
QDate Date(const QString &text, TimePart time = TimePart::Allowed);

} // namespace rt
