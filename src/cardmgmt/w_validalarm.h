#pragma once
// The expiry alarm: the member cards whose expiry date falls within the coming 30 days, the
// soonest first, with the days left. It only reads; the list is read once, when it opens.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_validalarm : public rt::Window {
public:
    w_validalarm();

    rt::StaticText st_1;
    rt::DataWindowControl dw_1;
    rt::CommandButton cb_1;

protected:
    void open() override;
    void cb_1_clicked();
};
