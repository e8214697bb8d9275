/*
 * Wraps a calendar widget as a runtime control: clicking or activating a day runs the
 * onDateSelected script, and pick drives the same path from code.
 */
#include "query/month_calendar.h"

#include "runtime/application.h"
#include "runtime/clock.h"

MonthCalendar::MonthCalendar()
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectedDate(rt::today());
    QObject::connect(this, &QCalendarWidget::clicked, this, [this](const QDate &) { rt::runScript(onDateSelected); });
    QObject::connect(this, &QCalendarWidget::activated, this, [this](const QDate &) { rt::runScript(onDateSelected); });
}

void MonthCalendar::pick(const QDate &day)
{
    setSelectedDate(day);
    emit clicked(day);
}
