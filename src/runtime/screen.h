#pragma once
// The screen size in pixels as the environment reports it. Tests set it; an invalid size means
// the size is not known.
#include <QSize>
#include <optional>

namespace rt {

QSize screenSize();
// Overrides the reported size; std::nullopt returns to the real screen.
void setScreenSize(std::optional<QSize> size);

} // namespace rt
