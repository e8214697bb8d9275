#pragma once
// The period statistics viewer: shows the one row that the main window's statistics link has
// just put into `tongji_tmp`, read once at opening through the shared transaction, with the
// report's own print button. It computes and writes nothing.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_jytongji : public rt::Window {
public:
    w_jytongji();

    rt::CommandButton cb_1;
    rt::DataWindowControl dw_1;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void cb_1_clicked();
};
