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

// A pause of the running script (the login waits a second before it closes). The program
// blocks, so nothing else the operator does runs in between; tests record the pause and move
// their clock on instead.
void Sleep(double seconds);
using Sleeper = std::function<void(double seconds)>;
void setSleeper(Sleeper sleeper);

// Lets the event loop deliver what is waiting (painting, posted keys, timers) and returns.
void Yield();

} // namespace rt
