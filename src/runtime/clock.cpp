/*
 * Keeps the clock and the pause the runtime uses as function objects in function-local statics.
 * setClock and setSleeper replace them, and an empty function makes now() fall back to the system
 * clock and Sleep() to QThread::msleep.
 */
#include "runtime/clock.h"

#include <QCoreApplication>
#include <QThread>

namespace rt {

namespace {
ClockSource &source()
{
    static ClockSource s;
    return s;
}
} // namespace

QDateTime now()
{
    const QDateTime t = source() ? source()() : QDateTime::currentDateTime();
    // Scripts see whole seconds, as the journal stores them.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

QDate today() { return now().date(); }
QTime timeNow() { return now().time(); }

void setClock(ClockSource s) { source() = std::move(s); }

namespace {
Sleeper &sleeper()
{
    static Sleeper s;
    return s;
}
} // namespace

void Sleep(double seconds)
{
    // Zero or negative pauses return at once, so a test's sleeper never sees them.
    if (seconds <= 0) return;
    if (sleeper()) sleeper()(seconds);
    else QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

void setSleeper(Sleeper s) { sleeper() = std::move(s); }

void Yield() { QCoreApplication::processEvents(); }

} // namespace rt
