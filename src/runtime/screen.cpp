/*
 * Reports the size set by setScreenSize if there is one, otherwise the primary screen's size, or
 * an invalid size when there is no GUI application or screen.
 */
#include "runtime/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace rt {

namespace {
std::optional<QSize> &override_()
{
    static std::optional<QSize> s;
    return s;
}
} // namespace

QSize screenSize()
{
    if (override_()) return *override_();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *s = app->primaryScreen()) return s->size();
    return {};
}

void setScreenSize(std::optional<QSize> size) { override_() = size; }

} // namespace rt
