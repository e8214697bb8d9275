#pragma once
// The card-issue window: a new card number, the member's data, the remembered unit and
// address, the sales staff and an optional expiry date. Its save writes the member row and the
// card's opening journal row together; they are committed at once without a stripe write, and
// after the card-write window's outcome with one (the window's timer). Opened by main with
// Open and no parameter.
#include "core/change.h"
#include "members/birthday_entry.h"
#include "runtime/datepicker.h"
#include "runtime/controls.h"
#include "runtime/window.h"

class w_sellcard : public rt::Window {
public:
    w_sellcard();

    rt::StaticText st_1, st_2, st_5, st_6, st_16, st_8, st_9, st_10, st_12, st_3, st_4, st_11, st_14, st_7, st_15;
    rt::SingleLineEdit sle_1, sle_2, sle_4, sle_3, sle_12, sle_13;
    rt::DropDownListBox ddlb_3, ddlb_4, ddlb_5, ddlb_7, ddlb_1, ddlb_2, ddlb_6;
    rt::CheckBox cbx_1, cbx_2;
    rt::MultiLineEdit mle_1;
    rt::DatePicker dp_1;
    rt::Picture p_3, p_4, p_5;
    rt::PictureButton p_2, p_1;
    rt::GroupBox gb_1;
    rt::Rectangle r_1;

    // The journal row of the card being issued (code 6) as a step of `issue`; false when it
    // could not be written.
    bool card_sell(Change &issue);

protected:
    void open() override;
    void timer() override;

    void sle_1_modified();
    void sle_1_uo_enterdown();
    void sle_2_modified();
    void sle_2_getfocus();
    void sle_4_getfocus();
    void ddlb_6_modified();
    void cbx_2_clicked();
    void p_3_clicked();
    void p_4_clicked();
    void p_5_clicked();
    void p_2_clicked();
    void p_2_on_keydown();
    void p_1_clicked();
    void p_1_on_keydown();

private:
    void save();
    // Today plus the validity period of [SHOW] Valid_Year and Valid_Month.
    void set_default_expiry();
    void reload_staff();
    // Ends a save whose rows were taken back: its box, and the focus to the exit.
    void refuse_save(const QString &text);
    // Writes the rows of the issue as steps of `issue`, uncommitted: the remembered unit and
    // address, the member and its opening journal row. Returns the refusal to show, empty when
    // every row was written: "输入信息不全或格式有误!" for a member row refused for what it
    // carries, else "磁卡发售错误!" (a database that cannot be written is a database failure of
    // `issue`, which its commit() shows).
    QString write_issue(Change &issue, const QString &cardno, const BirthdayEntry &bday, const QString &v_xt_date);

    // The issue whose card is being written: its rows are written once the card holds it.
    struct IssueRows {
        QString cardno;
        BirthdayEntry bday;
        QString time;
    };

    int flag_cardno = 0;
    bool awaiting_write_ = false;   // the card-write window was opened for this window's issue
    IssueRows written_issue_;
};
