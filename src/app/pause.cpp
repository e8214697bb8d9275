/*
 * Sends each pause through one swappable handler, a function-local static that starts as a real
 * thread sleep.
 */
#include "app/pause.h"

#include <QThread>

namespace {

void real_pause(int seconds)
{
    if (seconds > 0) QThread::sleep(unsigned(seconds));
}

std::function<void(int)> &handler()
{
    static std::function<void(int)> h = real_pause;
    return h;
}

} // namespace

void pause_seconds(int seconds) { handler()(seconds); }

std::function<void(int)> set_pause_handler(std::function<void(int)> h)
{
    auto old = std::move(handler());
    // An empty argument restores the sleep, so pause_seconds never calls an empty function.
    handler() = h ? std::move(h) : std::function<void(int)>(real_pause);
    return old;
}
