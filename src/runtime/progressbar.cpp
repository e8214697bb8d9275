/*
 * Sets a range of 0 to 100 and hides the percentage text.
 */
#include "runtime/progressbar.h"

namespace rt {

ProgressBar::ProgressBar()
{
    setRange(0, 100);
    setTextVisible(false);
}

} // namespace rt
