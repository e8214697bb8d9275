#include "runtime/clock.h"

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

} // namespace rt
