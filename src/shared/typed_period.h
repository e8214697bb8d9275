#pragma once
// The days an operator types (or picks) into the day fields of the query, statistics and
// points-clearing windows: one day, or a period of two fields, the first and the last day,
// both counted.
#include "runtime/controls.h"

#include <QDate>
#include <optional>

struct TypedPeriod {
    QDate start, end;
};

// A day field must hold a day in a date form without a time. A refusal shows the box
// "错误!" / "输入日期错误!请输入 yyyy-mm-dd 格式!" (stop icon, OK) and puts the focus on the
// field with its text selected.
std::optional<QDate> typed_day(rt::SingleLineEdit &field);

// Both fields must hold a day in a date form without a time, the last not before the first.
// A refusal shows its box and puts the focus on the field at fault with its text selected:
//   a field that holds no day          "输入日期错误!请输入 yyyy-mm-dd 格式!" (the first field first)
//   the last day before the first      "输入日期错误!终止日期应该 >= 起始日期!" (on the last field)
std::optional<TypedPeriod> typed_period(rt::SingleLineEdit &start, rt::SingleLineEdit &end);
