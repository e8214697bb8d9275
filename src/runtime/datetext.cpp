/*
 * Reads date texts. readDateText trims blanks, then tries each date form and, after it, each time
 * form. The first pair that consumes the whole text decides, and its fields must name a real day
 * and time. matchForm walks one form pattern character by character, filling fields and advancing
 * the text only on a full match. The QString overload, the stored-form helpers and the script
 * functions IsDate and Date all go through readDateText.
 */
#include "runtime/datetext.h"

#include <QDate>
#include <cstdio>

namespace rt {

namespace {

// The accepted forms: one of the date parts followed by one of the time parts.
// Y four digits; M, D, h, m, s one or two digits; f one or more digits; a blank one or more
// blanks; any other character stands for itself.
constexpr const char *kDateForms[] = {"Y-M-D", "Y/M/D", "Y.M.D"};
// The empty time form comes first so that a bare date matches it. The T forms need no blank before
// the hour.
constexpr const char *kTimeForms[] = {"", " h:m", " h:m:s", " h:m:s.f", "Th:m", "Th:m:s", "Th:m:s.f"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Matches `form` at the start of `s`; on success `s` is advanced past it and the fields are set.
bool matchForm(const char *form, std::string_view &s, DateTextParts &p)
{
    std::string_view rest = s;
    for (const char *f = form; *f; ++f) {
        const char c = *f;
        // A blank in a form needs at least one blank or tab and consumes all of them.
        if (c == ' ') {
            if (rest.empty() || !isBlank(rest.front())) return false;
            while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
            continue;
        }
        const size_t minDigits = 1;
        size_t maxDigits = 0;
        int *field = nullptr;
        switch (c) {
        case 'Y': field = &p.year; maxDigits = 4; break;
        case 'M': field = &p.month; maxDigits = 2; break;
        case 'D': field = &p.day; maxDigits = 2; break;
        case 'h': field = &p.hour; maxDigits = 2; break;
        case 'm': field = &p.minute; maxDigits = 2; break;
        case 's': field = &p.second; maxDigits = 2; break;
        case 'f': field = &p.msec; maxDigits = size_t(-1); break;
        default:
            if (rest.empty() || rest.front() != c) return false;
            rest.remove_prefix(1);
            continue;
        }
        size_t n = 0;
        int value = 0, scale = 0;
        // Month, day and time fields take at most two digits, so "2024-123-1" fails to match.
        while (n < rest.size() && n < maxDigits && isDigit(rest[n])) {
            if (c != 'f') value = value * 10 + (rest[n] - '0');
            else if (scale < 3) { value = value * 10 + (rest[n] - '0'); ++scale; }
            ++n;
        }
        // The year must be exactly four digits.
        if (n < minDigits || (c == 'Y' && n != 4)) return false;
        // The fraction is scaled to milliseconds, so ".5" gives 500, ".05" gives 50 and ".1234"
        // gives 123.
        if (c == 'f') while (scale++ < 3) value *= 10;
        *field = value;
        rest.remove_prefix(n);
    }
    s = rest;
    return true;
}

} // namespace

DateShape readDateText(std::string_view text, DateTextParts *out)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // The shortest accepted form, such as "2024-1-1", is eight characters long.
    if (text.size() < 8 || !isDigit(text.front())) return DateShape::NotADate;
    for (const char *dateForm : kDateForms) {
        DateTextParts p;
        std::string_view afterDate = text;
        if (!matchForm(dateForm, afterDate, p)) continue;
        for (const char *timeForm : kTimeForms) {
            DateTextParts q = p;
            std::string_view rest = afterDate;
            // Text left after a time form rejects that form; if no form consumes the whole text,
            // it is NotADate.
            if (!matchForm(timeForm, rest, q) || !rest.empty()) continue;
            q.hasTime = *timeForm != 0;
            // Once a form matches the whole text, bad values end the search as Invalid. For
            // example, "2023-2-29" or hour 24 gives Invalid rather than NotADate.
            if (!QDate::isValid(q.year, q.month, q.day) || q.hour > 23 || q.minute > 59 || q.second > 59)
                return DateShape::Invalid;
            if (out) *out = q;
            return DateShape::Valid;
        }
    }
    return DateShape::NotADate;
}

DateShape readDateText(const QString &text, DateTextParts *out)
{
    // The text is read as UTF-8 bytes; non-ASCII characters never match a digit or a separator.
    const QByteArray utf8 = text.toUtf8();
    return readDateText(std::string_view(utf8.constData(), size_t(utf8.size())), out);
}

QString canonicalDateTime(const DateTextParts &p)
{
    char buf[40];
    // Milliseconds are left out of the stored form.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return QString::fromLatin1(buf);
}

QString storedDateTime(const QDateTime &moment) { return moment.toString(u"yyyy-MM-dd HH:mm:ss"); }

QString canonicalDateText(const QString &text)
{
    DateTextParts p;
    return readDateText(text, &p) == DateShape::Valid ? canonicalDateTime(p) : QString();
}

bool IsDate(const QString &text, TimePart time) { return Date(text, time).isValid(); }

QDate Date(const QString &text, TimePart time)
{
    DateTextParts p;
    if (readDateText(text, &p) != DateShape::Valid) return {};
    // A date with a time part, read where time is refused, gives an invalid QDate.
    if (p.hasTime && time == TimePart::Refused) return {};
    return QDate(p.year, p.month, p.day);
}

} // namespace rt
