/*
 * Sets the wait cursor on construction and restores it on destruction.
 */
#include "runtime/hourglass.h"

#include <QApplication>

namespace rt {

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace rt
