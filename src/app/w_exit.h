#pragma once
// The backup reminder on leaving: a copy of the database file into a folder of the operator's
// choice, leaving without a backup, and a box that silences the reminder for a week.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_exit : public rt::Window {
public:
    w_exit();

    rt::CheckBox cbx_1;
    rt::StaticText st_3;
    rt::CommandButton cb_2;
    rt::CommandButton cb_1;
    rt::StaticText st_1;
    rt::StaticText st_2;
    rt::GroupBox gb_1;

private:
    void cbx_1_clicked();
    void cb_2_clicked();
    void cb_1_clicked();
};
