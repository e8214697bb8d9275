#pragma once
// The export's progress window: a modal window with a bar, the percentage done and a cancel
// button. Opening it starts the walk: once open it posts the controller's processing step, so
// the walk runs inside the window's modal loop and the opener goes on only after the window
// has closed again (at the walk's end, or by the cancel button).
#include "runtime/controls.h"
#include "runtime/progressbar.h"
#include "runtime/window.h"

class n_dwr_service;

class w_dwr_service_progress : public rt::Window {
public:
    w_dwr_service_progress();

    rt::ProgressBar uo_bar;
    rt::StaticText st_remain;
    rt::CommandButton cb_cancel;

    // The controller that opened the window.
    n_dwr_service *parm = nullptr;

    // Opens the window for a controller; returns once it has closed.
    static void open_for(n_dwr_service &controller);
    void ue_show_progress(int ai_progress);
    // The controller's walk has ended: the window closes.
    void close_after_walk();

protected:
    void open() override;
    void key(int key) override;

private:
    void cb_cancel_clicked();
};
