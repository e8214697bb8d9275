#pragma once
// The birthday list: the rows of `shengri_tmp` as the main window's last refill left them,
// today's birthdays first, with a line naming the reminder days. It changes nothing.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_birthdaybook : public rt::Window {
public:
    w_birthdaybook();

    rt::StaticText st_1;
    rt::CommandButton cb_1;
    rt::DataWindowControl dw_1;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void cb_1_clicked();
};
