#pragma once
// A month calendar: the operator picks one day; the dateselected event follows. A calendar
// stands hidden beside its date field and opens over the controls around it when its picture
// is clicked (toggle); a pick closes it again and the field takes the day as "yyyy-mm-dd".
// A calendar always shows its whole month: one whose font needs more room than its place
// grows downwards.
#include "runtime/control.h"

#include <QCalendarWidget>
#include <QDate>
#include <functional>

namespace rt {

class MonthCalendar : public ScriptControlOf<QCalendarWidget> {
public:
    MonthCalendar();
    ControlKind kind() const override { return ControlKind::MonthCalendar; }
    // The one selected day, and the same as "yyyy-mm-dd" (the month and the day in two digits).
    QDate GetSelectedDate() const { return selectedDate(); }
    QString SelectedDateText() const;

    // Opens a closed calendar (shown, enabled and above every other control) or closes an open
    // one (hidden and disabled).
    void toggle();
    // Closes the calendar (hidden and disabled), as a pick does before its field takes the day.
    void putAway();

    std::function<void()> onDateSelected;
    // Test driving: the operator clicks `day` in the calendar.
    void pick(const QDate &day);

protected:
    // The whole month shows, whatever the font the control table gives.
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitMonth();
};

} // namespace rt
