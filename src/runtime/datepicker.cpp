/*
 * Sets the picker's style, calendar popup, yyyy-MM-dd display and earliest date 1900-01-01; pick
 * focuses before setting.
 */
#include "runtime/datepicker.h"

#include "runtime/controlstyle.h"

namespace rt {

DatePicker::DatePicker()
{
    setStyle(controlStyle());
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
