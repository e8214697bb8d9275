#pragma once
// A month calendar control: the operator picks one day; the dateselected event follows.
#include "runtime/control.h"

#include <QCalendarWidget>
#include <QDate>
#include <functional>

class MonthCalendar : public rt::ControlOf<QCalendarWidget> {
public:
    MonthCalendar();
    rt::ControlKind kind() const override { return rt::ControlKind::Other; }
    // The one selected day.
    QDate GetSelectedDate() const { return selectedDate(); }

    std::function<void()> onDateSelected;
    // Test driving: the operator clicks `day` in the calendar.
    void pick(const QDate &day);
};
