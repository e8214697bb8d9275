#pragma once
// The operator management hub: five buttons, each opening one operator window, and the exit
// picture. It reads and writes nothing itself.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_magopr : public rt::Window {
public:
    w_magopr();

    rt::CommandButton cb_5;
    rt::CommandButton cb_4;
    rt::PictureButton p_2;
    rt::CommandButton cb_3;
    rt::Picture p_1;
    rt::CommandButton cb_2;
    rt::CommandButton cb_1;
    rt::GroupBox gb_1;

private:
    void cb_3_clicked();
    void cb_1_clicked();
    void cb_4_clicked();
    void cb_2_clicked();
    void cb_5_clicked();
    void p_2_clicked();
};
