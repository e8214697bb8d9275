#pragma once
// Stands in for the main window `main` until it is built: it does at open what the login and
// the yearly job rely on of `main` (today's date into xtcs.current_data, xtcs read into the
// session globals, the first COMMIT of the run) and shows who is logged in; an administrator
// opens the operator management from it. Closing it ends the run. It is registered under the name "main"; the real main window replaces this file.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_main_placeholder : public rt::Window {
public:
    w_main_placeholder();

    rt::StaticText st_shop;
    rt::StaticText st_oper;
    rt::StaticText st_date;
    rt::StaticText st_list;
    rt::ListBox lb_oper;
    rt::CommandButton cb_oper;
    rt::CommandButton cb_exit;

protected:
    void open() override;
    void cb_exit_clicked();
    void cb_oper_clicked();
};
