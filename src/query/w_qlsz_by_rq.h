#pragma once
// The period picker: the first and last day of the journal period that the main window shows,
// picked from two month calendars, checked, and handed back through g_start_date and
// g_end_date with the result word "select_date_ok".
#include "runtime/monthcalendar.h"
#include "runtime/controls.h"
#include "runtime/window.h"

class w_qlsz_by_rq : public rt::Window {
public:
    w_qlsz_by_rq();

    rt::MonthCalendar mc_4;
    rt::MonthCalendar mc_3;
    rt::CommandButton cb_2;
    rt::CommandButton cb_1;
    rt::SingleLineEdit sle_8;
    rt::Picture p_6;
    rt::SingleLineEdit sle_7;
    rt::Picture p_5;
    rt::StaticText st_1;
    rt::GroupBox gb_1;
    rt::StaticText st_2;

protected:
    void p_5_clicked();
    void p_6_clicked();
    void mc_3_dateselected();
    void mc_4_dateselected();
    void cb_1_clicked();
    void cb_2_clicked();
};
