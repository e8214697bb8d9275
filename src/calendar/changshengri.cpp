#include "calendar/changshengri.h"

#include "calendar/lunar.h"

#include <QRegularExpression>
#include <optional>

namespace {

struct MonthDay {
    int month, day;
};

// The month and day of a birth-date text that begins "yyyy-m-d".
std::optional<MonthDay> month_day(const QString &shengri)
{
    static const QRegularExpression ymd(QStringLiteral("^\\s*(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})"));
    const auto m = ymd.match(shengri);
    if (!m.hasMatch()) return std::nullopt;
    return MonthDay{m.captured(2).toInt(), m.captured(3).toInt()};
}

bool is_lunar(const QString &srlx) { return srlx.trimmed() == QStringLiteral("农历"); }

// The solar date of a lunar month and day in `lunarYear`; invalid outside the calendar's table.
QDate solar_of(int lunarYear, const MonthDay &md)
{
    return QDate::fromString(of_day_to_solar(lunarYear, md.month, md.day), QStringLiteral("yyyy.MM.dd"));
}

} // namespace

QDate changshengri_in_year(const QString &shengri, const QString &srlx, int year)
{
    const std::optional<MonthDay> md = month_day(shengri);
    if (!md) return {};

    if (is_lunar(srlx)) {
        // A day late in the lunar year falls in the next solar January or February: the lunar
        // year before comes first, when its date lies in this solar year.
        const QDate early = solar_of(year - 1, *md);
        if (early.isValid() && early.year() == year) return early;
        return solar_of(year, *md);
    }

    if (md->month == 2 && md->day == 29 && !QDate::isLeapYear(year)) return QDate(year, 2, 28);
    return QDate(year, md->month, md->day);
}

QDate next_birthday(const QString &shengri, const QString &srlx, const QDate &from)
{
    if (is_lunar(srlx)) {
        // The lunar year running on `from` began in its solar year or the one before, and a
        // lunar day late in the year may fall twice in one solar year (lunar 11-20 was both
        // 2026-01-08 and 2026-12-28): the first date of the three lunar years on or after
        // `from` is the one.
        const std::optional<MonthDay> md = month_day(shengri);
        if (!md) return {};
        for (int lunarYear = from.year() - 1; lunarYear <= from.year() + 1; ++lunarYear) {
            const QDate solar = solar_of(lunarYear, *md);
            if (solar.isValid() && solar >= from) return solar;
        }
        return {};
    }
    const QDate thisYear = changshengri_in_year(shengri, srlx, from.year());
    if (thisYear.isValid() && thisYear >= from) return thisYear;
    const QDate nextYear = changshengri_in_year(shengri, srlx, from.year() + 1);
    return nextYear.isValid() && nextYear >= from ? nextYear : QDate();
}
