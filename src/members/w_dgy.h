#pragma once
// The sales-staff window: a grid over d_dgy in which staff are listed, added, renumbered or
// renamed and saved in one step; deletion goes through w_delyuangong. Leaves "SET_OK" for the
// opener, which re-reads its own staff list.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_dgy : public rt::Window {
public:
    w_dgy();

    rt::DataWindowControl dw_1;
    rt::CommandButton cb_2, cb_4, cb_1, cb_3;
    rt::GroupBox gb_1;

    // A staff number of `i_cishu` additions ahead: the row count plus i_cishu plus one, five
    // digits with leading zeros.
    QString creat_ygid(int i_cishu);

protected:
    void open() override;
    void timer() override;
    void cb_2_clicked();
    void cb_4_clicked();
    void cb_1_clicked();
    void cb_3_clicked();
};

class w_delyuangong : public rt::Window {
public:
    w_delyuangong();

    rt::StaticText st_1;
    rt::SingleLineEdit sle_1;
    rt::Picture p_2, p_1;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void p_2_clicked();
    void p_1_clicked();
};
