/*
 * Turns the month and day lists and the lunar box into the stored birthday. It checks the pair
 * against 1980, writes shengri unpadded (for example "1980-2-9") and converts it with
 * changshengri_in_year to this year's solar date.
 */
#include "members/birthday_entry.h"

#include "calendar/changshengri.h"
#include "core/journal.h"

namespace {
const QString kNoDate = QString::fromLatin1(no_date_text);
}

BirthdayEntry birthday_entry(const QString &month, const QString &day, bool lunar, const QDate &today)
{
    BirthdayEntry e;
    e.srlx = lunar ? QStringLiteral("农历") : QStringLiteral("公历");
    if (month.isEmpty() && day.isEmpty()) {
        e.valid = true;
        e.shengri = e.changshengri = kNoDate;
        return e;
    }
    bool okm = false, okd = false;
    const int m = month.toInt(&okm), d = day.toInt(&okd);
    // 1980 is a leap year, so 2 and 29 passes; lunar 1 and 31 fails on d <= 30.
    e.valid = okm && okd && QDate(1980, m, d).isValid() && (!lunar || d <= 30);
    if (!e.valid) return e;
    e.shengri = QStringLiteral("1980-%1-%2").arg(m).arg(d);
    const QDate thisYear = changshengri_in_year(e.shengri, e.srlx, today.year());
    e.changshengri = thisYear.isValid() ? thisYear.toString(QStringLiteral("yyyy-MM-dd")) : kNoDate;
    return e;
}
