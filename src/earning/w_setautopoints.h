#pragma once
// The conversion scheme editor: lists the schemes of autopoints in a grid, adds and changes
// rows, saves them all at once ("CHG_AUTOPOINTS" to the add-points window) and deletes one
// scheme through w_delauto.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_setautopoints : public rt::Window {
public:
    w_setautopoints();

    rt::CommandButton cb_4, cb_3, cb_2, cb_1;
    rt::DataWindowControl dw_1;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void timer() override;
    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();
    void cb_4_clicked();
    int dw_1_itemchanged(long row, const QString &column, const QString &data);
};
