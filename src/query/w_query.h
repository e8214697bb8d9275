#pragma once
// The query window: member cards by card number, name or mobile number, one card by a swipe,
// every card, the journal of one card or of all cards in a period, and the points each card
// earned in a period (rebuilt into the work table tjcardmsg_tmp). The result grid sorts by a
// click on a heading, opens a member's record from a row, exports to a workbook for operators
// who may export member data, and the two statistics windows open from its buttons.
//
// Every run starts from the check states of the kind buttons and the texts of the fields at
// that moment; the result lives only in the grid.
#include "runtime/monthcalendar.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

#include <QDate>

class w_query : public rt::Window {
public:
    w_query();

    rt::CommandButton cb_2;
    rt::RadioButton rb_4;
    rt::Picture p_7;
    rt::CommandButton cb_1;
    rt::RadioButton cbx_1;   // a radio button in spite of its name
    rt::StaticText st_notes;
    rt::MonthCalendar mc_4;
    rt::MonthCalendar mc_3;
    rt::MonthCalendar mc_2;
    rt::Picture p_3;
    rt::Picture p_4;
    rt::MonthCalendar mc_1;
    rt::Picture p_2;
    rt::Picture p_1;
    rt::RadioButton rb_5;
    rt::RadioButton rb_3;
    rt::DataWindowControl dw_1;
    rt::SingleLineEdit sle_4;
    rt::StaticText st_1;
    rt::SingleLineEdit sle_3;
    rt::StaticText st_3;
    rt::SingleLineEdit sle_2;
    rt::SingleLineEdit sle_1;
    rt::RadioButton rb_2;
    rt::RadioButton rb_1;
    rt::GroupBox gb_1;
    rt::GroupBox gb_2;
    rt::GroupBox gb_3;
    rt::GroupBox gb_4;

    // Counts the timer's ticks while the all-cards kind is chosen: the sorting hint blinks over
    // the first four ticks after it was set to 1, then stays shown.
    short i_notes = 0;

protected:
    void open() override;
    void timer() override;
    void key(int key) override;   // on_escept

    // Query kinds.
    void rb_1_clicked();
    void rb_2_clicked();
    void rb_3_clicked();
    void rb_3_losefocus();
    void rb_4_clicked();   // also cbx_1's
    void rb_5_clicked();
    // Card number and search text.
    void sle_2_modified();
    void sle_1_on_keydown(int key);
    void sle_1_losefocus();
    // Dates.
    void p_3_clicked();
    void p_4_clicked();
    void mc_1_dateselected();
    void mc_2_dateselected();
    // Runs.
    void p_2_clicked();
    void p_2_on_keydown(int key);
    // Result grid, export, statistics, exit.
    void dw_1_mousemove(long row, const QString &dwo, const QString &type);
    void dw_1_uo_lclk(long row, const QString &dwo);
    void p_7_clicked();
    void cb_2_clicked();
    void cb_1_clicked();
    void p_1_clicked();
    void p_1_getfocus();

private:
    // The kind tests of a run, shared by the click and the Enter. False when a refusal ended
    // the run.
    bool run_kinds();
    bool card_search();
    bool journal(bool oneCard);
    // The period of sle_3 and sle_4, refused with a box and the focus on the field at fault.
    bool period(QDate *start, QDate *end);
    bool cumulative_points();
    void toggle(rt::MonthCalendar &calendar);
    void date_picked(rt::MonthCalendar &calendar, rt::SingleLineEdit &field);
};

// The filters of the result grid, with the typed texts quoted as literals of the expression.
QString card_search_filter(const QString &text);
QString journal_period_filter(const QString &cardno, const QDate &start, const QDate &end, bool oneCard);
