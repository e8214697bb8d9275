/*
 * Wraps Qt's calendar widget as a script control: a click and an activation both fire the
 * dateselected event, toggle and putAway show or hide it together with its enabled state, and each
 * font change or resize grows it to its size hint.
 */
#include "runtime/monthcalendar.h"

#include "runtime/clock.h"

#include <QEvent>

namespace rt {

MonthCalendar::MonthCalendar()
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setSelectedDate(today());
    QObject::connect(this, &QCalendarWidget::clicked, this, [this](const QDate &) { fire("dateselected", onDateSelected); });
    QObject::connect(this, &QCalendarWidget::activated, this, [this](const QDate &) { fire("dateselected", onDateSelected); });
}

QString MonthCalendar::SelectedDateText() const
{
    const QDate day = selectedDate();
    // Pads one digit with a zero: month 3 becomes "03", while 12 stays "12".
    const auto two = [](int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); };
    return QString::number(day.year()) + u'-' + two(day.month()) + u'-' + two(day.day());
}

void MonthCalendar::toggle()
{
    const bool show = isHidden();
    setVisible(show);
    setEnabled(show);
    if (show) raise();
}

void MonthCalendar::putAway()
{
    setVisible(false);
    setEnabled(false);
}

void MonthCalendar::pick(const QDate &day)
{
    setSelectedDate(day);
    // Emitting clicked runs the same lambda a real click runs, so onDateSelected fires.
    emit clicked(day);
}

void MonthCalendar::changeEvent(QEvent *e)
{
    QCalendarWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) fitMonth();
}

void MonthCalendar::resizeEvent(QResizeEvent *e)
{
    QCalendarWidget::resizeEvent(e);
    fitMonth();
}

void MonthCalendar::fitMonth()
{
    const int need = sizeHint().height();
    // Only ever grows: a place taller than the size hint is kept, never shrunk.
    if (need > height()) resize(width(), need);
}

} // namespace rt
