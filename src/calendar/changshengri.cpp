#include "calendar/changshengri.h"

#include "calendar/lunar.h"

#include <QRegularExpression>

QDate changshengri_in_year(const QString &shengri, const QString &srlx, int year)
{
    static const QRegularExpression ymd(QStringLiteral("^\\s*(\\d{4})[-./](\\d{1,2})[-./](\\d{1,2})"));
    const auto m = ymd.match(shengri);
    if (!m.hasMatch()) return {};
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();

    if (srlx.trimmed() == QStringLiteral("农历")) {
        const auto solar = [&](int lunarYear) {
            return QDate::fromString(of_day_to_solar(lunarYear, month, day), QStringLiteral("yyyy.MM.dd"));
        };
        // A day late in the lunar year falls in the next solar January or February: the lunar
        // year before comes first, when its date lies in this solar year.
        const QDate early = solar(year - 1);
        if (early.isValid() && early.year() == year) return early;
        return solar(year);
    }

    if (month == 2 && day == 29 && !QDate::isLeapYear(year)) return QDate(year, 2, 28);
    return QDate(year, month, day);
}

QDate next_birthday(const QString &shengri, const QString &srlx, const QDate &from)
{
    const QDate thisYear = changshengri_in_year(shengri, srlx, from.year());
    if (thisYear.isValid() && thisYear >= from) return thisYear;
    const QDate nextYear = changshengri_in_year(shengri, srlx, from.year() + 1);
    return nextYear.isValid() && nextYear >= from ? nextYear : QDate();
}
