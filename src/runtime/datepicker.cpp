#include "runtime/datepicker.h"

namespace rt {

DatePicker::DatePicker()
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(QDate(1900, 1, 1));
}

void DatePicker::pick(const QDate &d)
{
    focus();
    setDate(d);
}

} // namespace rt
