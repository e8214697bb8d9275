#pragma once
// The yearly job's window: shown on the first start in a new calendar year, it makes every
// member a year older, moves every birthday into this year and then opens the main window.
// The job runs from the first timer tick, so that the window is drawn first.
#include "runtime/progressbar.h"
#include "runtime/controls.h"
#include "runtime/window.h"

class w_start : public rt::Window {
public:
    w_start();

    rt::StaticText st_1;
    rt::ProgressBar hpb_1;
    rt::Picture p_1;

protected:
    void open() override;
    void timer() override;
};
