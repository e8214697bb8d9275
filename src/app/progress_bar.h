#pragma once
// A horizontal progress bar: a position between 0 and its maximum that a script moves forward
// by steps.
#include "runtime/control.h"

#include <QProgressBar>

class HProgressBar : public rt::ScriptControlOf<QProgressBar> {
public:
    HProgressBar() { setTextVisible(false); }
    rt::ControlKind kind() const override { return rt::ControlKind::Other; }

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
