#pragma once
// The date picker of the card-issue window: a date with a drop-down calendar that shows and
// circles today. Scripts set and read its date; the user picks one.
#include "runtime/control.h"

#include <QDateEdit>

class DatePicker : public rt::ScriptControlOf<QDateEdit> {
public:
    DatePicker();
    rt::ControlKind kind() const override { return rt::ControlKind::Other; }
    QDate Value() const { return date(); }
    void SetValue(const QDate &d) { setDate(d); }
    QString Text() const override { return date().toString(QStringLiteral("yyyy-MM-dd")); }
    // Test driving: the user picks `d` in the calendar.
    void pick(const QDate &d);
};
