#pragma once
// The add-points window: finds a member (swiped, handed over, or looked up by card number,
// name, ID number or mobile number), takes the points typed or converted from an amount by a
// conversion scheme, posts them with a journal row, prints the receipt and tells the main
// window "insert_ok".
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_addvalue : public rt::Window {
public:
    w_addvalue();

    rt::Picture p_12, p_11, p_10, p_9, p_8, p_7, p_6, p_4, p_3, p_5;
    rt::DropDownListBox ddlb_3, ddlb_2, ddlb_1;
    rt::SingleLineEdit sle_17, sle_zjhm, sle_zjlx, sle_16, sle_14, sle_15, sle_13, sle_12, sle_5, sle_4, sle_3,
        sle_10, sle_7, sle_11, sle_9, sle_8, sle_6, sle_2, sle_1;
    rt::StaticText st_24, st_23, st_22, st_srlx, st_unit, st_21, st_20, st_19, st_17, st_18, st_16, st_15, st_14,
        st_11, st_13, st_12, st_4, st_10, st_9, st_8, st_7, st_6, st_5, st_3, st_2, st_1;
    rt::CheckBox cbx_2, cbx_1;
    rt::DataWindowControl dw_1;
    rt::CommandButton cb_1;
    rt::MultiLineEdit mle_1;
    rt::PictureButton p_2, p_1;
    rt::GroupBox gb_1, gb_2;

    // The card number of the member whose load succeeded last (state normal, not expired);
    // empty while no member may take points. Postings go to this card only.
    QString loadedCard() const { return loaded_; }

protected:
    void open() override;
    void key(int key) override;
    void timer() override;

    void p_2_clicked();
    void p_2_on_keydown();
    void p_1_clicked();
    void p_1_on_keydown();
    void sle_1_modified();
    void sle_2_modified();
    void sle_10_modified();
    void sle_zjhm_modified();
    void sle_13_modified();
    void ddlb_3_selectionchanged(int index);
    void cbx_2_clicked();
    void cbx_1_clicked();
    void ddlb_2_modified();
    void ddlb_1_modified();
    void p_3_clicked();
    void cb_1_clicked();
    void p_8_clicked();
    void p_5_clicked();

private:
    void fill_schemes(QString search);
    void fill_list(rt::DropDownListBox &list, const QString &cursor_sql, const QString &preferred_sql);
    // Loads the card in vg_cardno; `closing` refusals close the window (opening) or leave it
    // open (a lookup). Returns false after a refusal.
    enum class Refusal { Close, Stay };
    void load_member(Refusal refusal);
    void search_member(rt::SingleLineEdit &field, const char *column, const QString &none, const QString &several);
    void set_entry_enabled(bool on);
    void post();

    QString loaded_;
};
