#pragma once
// The settings hub: one button for each settings window, enabled as the operator's level and
// [SETUP] FLAG allow, and the exit picture, which tells main to refresh ("insert_ok").
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_setup : public rt::Window {
public:
    w_setup();

    rt::GroupBox gb_1;
    rt::CommandButton cb_2, cb_3, cb_1, cb_7, cb_4, cb_6, cb_8;
    rt::PictureButton p_2;

protected:
    void open() override;

private:
    void cb_2_clicked();
    void cb_3_clicked();
    void cb_1_clicked();
    void cb_7_clicked();
    void cb_4_clicked();
    void cb_6_clicked();
    void cb_8_clicked();
    void p_2_clicked();
};
