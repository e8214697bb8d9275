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

bool is_lunar(QStringView srlx) { return srlx.trimmed() == u"农历"; }

// The same month and day of a solar year, 29 February on 28 February in a year without it.
QDate solar_in_year(const MonthDay &md, int year)
{
    if (md.month == 2 && md.day == 29 && !QDate::isLeapYear(year)) return QDate(year, 2, 28);
    return QDate(year, md.month, md.day);
}

} // namespace

QDate changshengri_in_year(const QString &shengri, const QString &srlx, int year)
{
    const std::optional<MonthDay> md = month_day(shengri);
    if (!md) return {};

    if (is_lunar(srlx)) {
        // A day late in the lunar year falls in the next solar January or February: the lunar
        // year before comes first, when its date lies in this solar year.
        const QDate early = lunar_to_solar(year - 1, md->month, md->day);
        if (early.isValid() && early.year() == year) return early;
        return lunar_to_solar(year, md->month, md->day);
    }
    return solar_in_year(*md, year);
}

QDate next_birthday(int month, int day, QStringView srlx, const QDate &from)
{
    if (is_lunar(srlx)) {
        // The lunar year running on `from` began in its solar year or the one before, and a
        // lunar day late in the year may fall twice in one solar year (lunar 11-20 was both
        // 2026-01-08 and 2026-12-28): the first date of the three lunar years on or after
        // `from` is the one.
        for (int lunarYear = from.year() - 1; lunarYear <= from.year() + 1; ++lunarYear) {
            const QDate solar = lunar_to_solar(lunarYear, month, day);
            if (solar.isValid() && solar >= from) return solar;
        }
        return {};
    }
    const MonthDay md{month, day};
    const QDate thisYear = solar_in_year(md, from.year());
    if (thisYear.isValid() && thisYear >= from) return thisYear;
    const QDate nextYear = solar_in_year(md, from.year() + 1);
    return nextYear.isValid() && nextYear >= from ? nextYear : QDate();
}

QDate next_birthday(const QString &shengri, const QString &srlx, const QDate &from)
{
    const std::optional<MonthDay> md = month_day(shengri);
    if (!md) return {};
    return next_birthday(md->month, md->day, srlx, from);
}
