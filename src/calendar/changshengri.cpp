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

    if (srlx.trimmed() == QStringLiteral("农历"))
        return QDate::fromString(of_day_to_solar(year, month, day), QStringLiteral("yyyy.MM.dd"));

    if (month == 2 && day == 29 && !QDate::isLeapYear(year)) return QDate(year, 2, 28);
    return QDate(year, month, day);
}
