#pragma once
// The clock every script reads (today, now). Tests freeze or move it; the program reads the
// system clock.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>

namespace rt {

QDateTime now();
QDate today();
QTime timeNow();

// Replaces the clock; an empty function restores the system clock.
using ClockSource = std::function<QDateTime()>;
void setClock(ClockSource source);

} // namespace rt
