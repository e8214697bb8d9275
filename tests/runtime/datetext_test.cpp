/*
 * These tests check that the runtime's date-text readers agree on one table of inputs.
 * readDateText sorts each text into Valid, Invalid or NotADate. For a valid text,
 * canonicalDateTime, canonicalDateText, Value::toDateTime, accesssql::normaliseDateText and the
 * grid's dw::parseDateText must all give the same "yyyy-MM-dd HH:mm:ss" text. For any other text
 * they must give an empty text, an invalid moment or a false parse. A second test runs Date and
 * IsDate over day texts, where TimePart::Refused turns any text that carries a time into no date.
 */
#include "runtime/accesssql.h"
#include "runtime/datawindow/dwexpression.h"
#include "runtime/datetext.h"
#include "runtime/value.h"

#include <gtest/gtest.h>

using rt::DateShape;

// One table of texts, and every reader of the runtime (script values, the binder's and the
// statement texts' normaliser, the grid) answers the same for each.
TEST(DateText, EveryReaderAgreesOnTheAcceptedForms)
{
    // stored is the canonical text; it is empty in every case that is not Valid, and
    // canonicalDateText must return that empty text too.
    struct Case { const char *in; DateShape shape; const char *stored; };
    // Fractions of a second are read and dropped: "2024-01-05  08:03:07.250", with two spaces, is
    // stored as 08:03:07.
    const Case cases[] = {
        {"1980-2-29", DateShape::Valid, "1980-02-29 00:00:00"},
        {"1980-02-29", DateShape::Valid, "1980-02-29 00:00:00"},
        {" 2024/1/5 ", DateShape::Valid, "2024-01-05 00:00:00"},
        {"2024.1.5", DateShape::Valid, "2024-01-05 00:00:00"},
        {"2024/1/5 8:03", DateShape::Valid, "2024-01-05 08:03:00"},
        {"2024-1-5 8:03:07", DateShape::Valid, "2024-01-05 08:03:07"},
        {"2024-01-05  08:03:07.250", DateShape::Valid, "2024-01-05 08:03:07"},
        {"2024-01-05T08:03", DateShape::Valid, "2024-01-05 08:03:00"},
        {"2024-1-5 23:59:59", DateShape::Valid, "2024-01-05 23:59:59"},
        // Shaped like a date, but naming no real moment.
        {"2023-2-29", DateShape::Invalid, ""},
        {"2024-4-31", DateShape::Invalid, ""},
        {"2024-13-1", DateShape::Invalid, ""},
        {"2024-1-5 24:00:00", DateShape::Invalid, ""},
        {"2024-1-5 24:00", DateShape::Invalid, ""},
        {"2024-1-5 12:60", DateShape::Invalid, ""},
        {"2024-1-5 12:00:60", DateShape::Invalid, ""},
        // Not dates at all.
        {"2024-01-05xyz", DateShape::NotADate, ""},
        {"2024-1-5 8", DateShape::NotADate, ""},
        {"2024-1/5", DateShape::NotADate, ""},
        {"24-1-5", DateShape::NotADate, ""},
        {"2024-1", DateShape::NotADate, ""},
        {"000001", DateShape::NotADate, ""},
        {"13912345678", DateShape::NotADate, ""},
        {"", DateShape::NotADate, ""},
        {"身份证", DateShape::NotADate, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const QString text = QString::fromUtf8(c.in);
        rt::DateTextParts parts;
        // parts is filled by readDateText and read only for Valid texts.
        EXPECT_EQ(rt::readDateText(text, &parts), c.shape);
        const bool valid = c.shape == DateShape::Valid;
        if (valid) { EXPECT_EQ(rt::canonicalDateTime(parts), QString::fromLatin1(c.stored)); }
        // This check runs for every case, so Invalid and NotADate texts must both give "".
        EXPECT_EQ(rt::canonicalDateText(text), QString::fromLatin1(c.stored));

        // Script values.
        const QDateTime fromValue = rt::Value(text).toDateTime();
        EXPECT_EQ(fromValue.isValid(), valid);
        if (valid) { EXPECT_EQ(fromValue.toString(u"yyyy-MM-dd HH:mm:ss"), QString::fromLatin1(c.stored)); }

        // Bound texts and statement literals.
        QString normalised;
        const auto kind = rt::accesssql::normaliseDateText(text, &normalised);
        // Each of the three shapes maps onto the binder's own three kinds, so Invalid and NotADate
        // must stay apart here too.
        EXPECT_EQ(kind, c.shape == DateShape::Valid     ? rt::accesssql::DateText::Normalised
                        : c.shape == DateShape::Invalid ? rt::accesssql::DateText::Invalid
                                                        : rt::accesssql::DateText::NotADate);
        if (valid) { EXPECT_EQ(normalised, QString::fromLatin1(c.stored)); }

        // The grid.
        const QByteArray utf8 = text.toUtf8();
        std::int64_t jd = 0, ms = 0;
        bool hasTime = false;
        // The grid's parser takes UTF-8 bytes and returns the day number in jd and the time within
        // that day in ms.
        EXPECT_EQ(rt::dw::parseDateText(std::string_view(utf8.constData(), size_t(utf8.size())), jd, ms, hasTime), valid);
        // Day and time are joined into one millisecond count; for 08:03:07, ms is 28800000 +
        // 180000 + 7000 = 28987000.
        if (valid) { EXPECT_EQ(rt::dw::toQDateTime(jd * rt::dw::kMsPerDay + ms).toString(u"yyyy-MM-dd HH:mm:ss"), QString::fromLatin1(c.stored)); }
    }
}

// The scripts' Date and IsDate read through the same table; a typed day field refuses a time.
TEST(DateText, DateGivesTheDayOfAValidTextAndRefusesATimeWhereAskedTo)
{
    // day is empty where Date gives no date; dayWithoutTime is also empty where the text carries a
    // time.
    struct Case { const char *in; const char *day; const char *dayWithoutTime; };
    const Case cases[] = {
        {"2012-6-1", "2012-06-01", "2012-06-01"},
        {" 2012/06/01 ", "2012-06-01", "2012-06-01"},
        {"2012.6.1", "2012-06-01", "2012-06-01"},
        {"2012-06-01 10:00:00", "2012-06-01", ""},
        {"2013-02-30", "", ""},
        {"abc", "", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        const QString text = QString::fromUtf8(c.in);
        // An invalid date prints as an empty string, which matches the empty expectations.
        EXPECT_EQ(rt::Date(text).toString(u"yyyy-MM-dd"), QString::fromLatin1(c.day));
        // IsDate must be true exactly when a day is expected; *c.day != 0 tests whether that text
        // is non-empty.
        EXPECT_EQ(rt::IsDate(text), *c.day != 0);
        // With the time refused, "2012-06-01 10:00:00" gives no date although it names a valid
        // day.
        EXPECT_EQ(rt::Date(text, rt::TimePart::Refused).toString(u"yyyy-MM-dd"), QString::fromLatin1(c.dayWithoutTime));
        EXPECT_EQ(rt::IsDate(text, rt::TimePart::Refused), *c.dayWithoutTime != 0);
    }
}
