#pragma once
// The day-end window: settles the day into the three accounts, posts the settled accounts into
// the balances, their history and the history journal, and backs the database up to a chosen
// file or over FTP (w_ezftp), driven by the work state in xtcs.jdbz.
#include "runtime/progressbar.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_js : public rt::Window {
public:
    w_js();

    rt::CommandButton cb_5, cb_3, cb_2, cb_1;
    rt::PictureButton p_1;
    rt::StaticText st_3, st_2, st_1;
    rt::ProgressBar hpb_1;
    rt::DataWindowControl dw_1;
    rt::GroupBox gb_1, gb_2;

protected:
    void open() override;
    void key(int key) override;   // on_escept

    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();
    void cb_5_clicked();
    void p_1_clicked();

private:
    // Moves the progress bar and, where the step is one the operator watches, pauses a second.
    void show_progress(int position, bool pause);
};
