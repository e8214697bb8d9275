#pragma once
// The birthday as the member windows take it: a month list and a day list, and a lunar box.
// Card issue and the member editor store it the same way: the month and day in the year 1980
// (shengri), the kind (srlx) and this year's solar date of it (changshengri).
#include <QDate>
#include <QString>

struct BirthdayEntry {
    bool valid = false;        // false: "出生日期输入有误!"
    QString shengri;           // "1980-m-d", or the no-date value "1899-12-31"
    QString srlx;              // "农历" or "公历"
    QString changshengri;      // "yyyy-mm-dd", or "1899-12-31"
};

// Both lists empty: no birthday. A solar birthday must be a day of 1980 (29 February passes);
// a lunar one must also lie in months 1 to 12 and days 1 to 30, as lunar months do. This
// year's date of a 29 February solar birthday is 28 February in a year without that day; a
// lunar birthday is converted from this year's lunar month and day directly.
BirthdayEntry birthday_entry(const QString &month, const QString &day, bool lunar, const QDate &today);
