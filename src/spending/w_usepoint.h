#pragma once
// The use-points window: finds a member (swiped, handed over, or looked up by card number,
// name, ID number or mobile number), takes the points used or reversed and the redemption
// goods, posts them with a journal row, prints the receipt and tells the main window
// "insert_ok".
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_usepoint : public rt::Window {
public:
    w_usepoint();

    rt::Picture p_12, p_11, p_10, p_9;
    rt::SingleLineEdit sle_17;
    rt::StaticText st_24, st_srlx;
    rt::SingleLineEdit sle_zjhm;
    rt::StaticText st_23;
    rt::SingleLineEdit sle_zjlx;
    rt::StaticText st_22;
    rt::DataWindowControl dw_1;
    rt::CommandButton cb_1;
    rt::CheckBox cbx_1;
    rt::SingleLineEdit sle_16;
    rt::StaticText st_21;
    rt::Picture p_6, p_4, p_3, p_5;
    rt::StaticText st_20;
    rt::DropDownListBox ddlb_1;
    rt::StaticText st_18;
    rt::SingleLineEdit sle_14;
    rt::StaticText st_17, st_14;
    rt::MultiLineEdit mle_1;
    rt::StaticText st_15;
    rt::SingleLineEdit sle_15;
    rt::StaticText st_16;
    rt::SingleLineEdit sle_13, sle_12;
    rt::StaticText st_11;
    rt::SingleLineEdit sle_5;
    rt::StaticText st_13;
    rt::SingleLineEdit sle_4;
    rt::StaticText st_12;
    rt::SingleLineEdit sle_3;
    rt::StaticText st_4;
    rt::PictureButton p_2, p_1;
    rt::StaticText st_10;
    rt::SingleLineEdit sle_10, sle_7, sle_11, sle_9, sle_8, sle_6, sle_2, sle_1;
    rt::StaticText st_9, st_8, st_7, st_6, st_5, st_3, st_2, st_1;
    rt::GroupBox gb_1, gb_2;
    rt::DropDownListBox ddlb_2;
    rt::StaticText st_19;

    // The card number of the member whose load succeeded last (state normal, not expired);
    // empty while no member may use points. Postings go to this card only.
    QString loadedCard() const { return loaded_; }

protected:
    void open() override;
    void key(int key) override;

    void p_2_clicked();
    void p_2_on_keydown();
    void p_1_clicked();
    void p_1_on_keydown();
    void sle_1_modified();
    void sle_2_modified();
    void sle_zjhm_modified();
    void sle_13_modified();
    void ddlb_1_modified();
    void ddlb_2_modified();
    void p_3_clicked();
    void p_5_clicked();
    void cbx_1_clicked();
    void cb_1_clicked();

private:
    enum class Refusal { Close, Stay };
    void load_member(Refusal refusal);
    void fill_list(rt::DropDownListBox &list, const QString &cursor_sql, const QString &preferred_sql);
    void search_member(rt::SingleLineEdit &field, const char *column, const QString &none, const QString &several);
    void set_entry_enabled(bool on);
    // `by_click` moves the focus back to the entry after a refused entry.
    void post(bool by_click);

    QString loaded_;
};
