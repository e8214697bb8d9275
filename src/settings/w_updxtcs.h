#pragma once
// The system parameters: the one row of xtcs (shop name, business date, birthday reminder
// days, reader mode, card-number length) in a form, saved and taken into the session at once;
// and the system initialisation, which empties the journal and the member cards.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_updxtcs : public rt::Window {
public:
    w_updxtcs();

    rt::GroupBox gb_1;
    rt::DataWindowControl dw_1;
    rt::CommandButton cb_1;
    rt::PictureButton p_1, p_2;

    // The initialisation. Its button stays disabled: the shop asks its dealer to run it.
    void cb_1_clicked();

protected:
    void open() override;

private:
    void p_1_clicked();
    void p_2_clicked();
};
