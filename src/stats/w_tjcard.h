#pragma once
// The points-balance distribution: how the balances of the cards that are not closed spread
// over sections of one width, or how many of them meet one typed comparison. Each result row
// (label, number of cards, share of all such cards) goes into the work table `tjcardmsg_tmp1`,
// which the window re-creates at every opening, and is shown and exported from `dw_1`.
#include "runtime/monthcalendar.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/decimal.h"
#include "runtime/window.h"

class w_tjcard : public rt::Window {
public:
    w_tjcard();

    rt::DataWindowControl dw_1;
    rt::GroupBox gb_1;
    rt::CheckBox cbx_tjqj;
    rt::DropDownListBox ddlb_1;
    rt::StaticText st_3;
    rt::CheckBox cbx_zdy;
    rt::DropDownListBox ddlb_2;
    rt::StaticText st_2;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_1;
    rt::CommandButton cb_1;
    rt::Picture p_1;
    rt::CommandButton cb_2;
    rt::MonthCalendar mc_3;
    rt::MonthCalendar mc_4;

    // Re-creates the work table; -1 (after the box, the rollback and the window's closing)
    // when that fails, 1 otherwise.
    int creat_tjcardtab();

    // Read once at opening: the number of cards that are not closed, and their highest balance
    // (none when no such card has a balance).
    long v_zhongshu = 0;
    rt::Decimal v_maxjf;
    bool v_maxjf_null = true;

protected:
    void open() override;
    void cbx_tjqj_clicked();
    void cbx_zdy_clicked();
    void cb_1_clicked();
    void p_1_getfocus();
    void p_1_losefocus();
    void p_1_clicked();
    void cb_2_clicked();

private:
    void sections_mode();
    // The width item preselected for the highest balance.
    QString preselected_width() const;
    bool write_sections(long long width);
    bool write_custom(const QString &op, const rt::Decimal &value);
    bool insert_row(const QString &label, long long count);
};
