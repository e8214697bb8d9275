#pragma once
// A date picker: a date with a drop-down calendar that shows and circles today. Scripts set and
// read its date; the user picks one.
#include "runtime/control.h"

#include <QDateEdit>

namespace rt {

class DatePicker : public ScriptControlOf<QDateEdit> {
public:
    DatePicker();
    ControlKind kind() const override { return ControlKind::DatePicker; }
    QDate Value() const { return date(); }
    void SetValue(const QDate &d) { setDate(d); }
    QString Text() const override { return date().toString(QStringLiteral("yyyy-MM-dd")); }
    // Test driving: the user picks `d` in the calendar.
    void pick(const QDate &d);
};

} // namespace rt
