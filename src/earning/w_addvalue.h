#pragma once
// The add-points window: finds a member (swiped, handed over, or looked up by card number,
// name, ID number or mobile number), takes the points typed or converted from an amount by a
// conversion scheme, posts them with a journal row, prints the receipt and tells the main
// window "insert_ok".
#include "shared/member_panel_window.h"

class w_addvalue : public MemberPanelWindow {
public:
    w_addvalue();

    rt::Picture p_8, p_7, p_3, p_5;
    rt::DropDownListBox ddlb_3, ddlb_2, ddlb_1;
    rt::StaticText st_24, st_23, st_22, st_unit, st_21, st_20, st_19, st_17, st_18, st_16, st_15, st_14,
        st_11, st_13, st_12, st_4, st_10, st_9, st_8, st_7, st_6, st_5, st_3, st_2, st_1;
    rt::CheckBox cbx_2;
    rt::GroupBox gb_1, gb_2;

protected:
    void open() override;
    void key(int key) override;
    void timer() override;

    void p_2_clicked();
    void p_2_on_keydown();
    void p_1_on_keydown();
    void sle_10_modified();
    void ddlb_3_selectionchanged(int index);
    void cbx_2_clicked();
    void ddlb_2_modified();
    void ddlb_1_modified();
    void p_3_clicked();
    void p_8_clicked();
    void p_5_clicked();

private:
    void fill_schemes(QString search);
    void load_member(Refusal refusal) override;
    void set_entry_enabled(bool on) override;
    void post();
};
