#pragma once
// A horizontal progress bar: a position between 0 and its maximum (100 unless set) that a
// script moves forward by steps or sets.
#include "runtime/control.h"

#include <QProgressBar>

namespace rt {

class ProgressBar : public ScriptControlOf<QProgressBar> {
public:
    ProgressBar();
    ControlKind kind() const override { return ControlKind::ProgressBar; }

    void setMaxPosition(int max) { setRange(0, max); }
    int MaxPosition() const { return maximum(); }
    void setPosition(int position) { setValue(position); }
    int Position() const { return value(); }
    void setStep(int step) { step_ = step; }
    // Moves the position on by one step, stopping at the maximum.
    void StepIt() { setValue(std::min(maximum(), value() + step_)); }

private:
    int step_ = 10;
};

} // namespace rt
