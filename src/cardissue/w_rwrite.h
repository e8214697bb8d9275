#pragma once
// The card data window of card management. Opened with the mode word "rwrite" (write a member
// card's stripe again) or "updcard" (change a member's data). A card number typed into sle_1
// loads the member; the confirm picture then acts on that card only: it hands it to the
// card-write window (the timer settles the write) or saves the edited data, committed.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_rwrite : public rt::Window {
public:
    w_rwrite();

    rt::DropDownListBox ddlb_6;
    rt::StaticText st_10;
    rt::SingleLineEdit sle_10;
    rt::StaticText st_20;
    rt::SingleLineEdit sle_16;
    rt::StaticText st_21;
    rt::CheckBox cbx_1;
    rt::SingleLineEdit sle_zjhm;
    rt::StaticText st_19;
    rt::DropDownListBox sle_zjlx;
    rt::StaticText st_7, st_18, st_17;
    rt::DropDownListBox ddlb_5, ddlb_4;
    rt::MultiLineEdit mle_1;
    rt::StaticText st_15, st_16, st_14, st_11;
    rt::SingleLineEdit sle_13, sle_12, sle_6;
    rt::StaticText st_6;
    rt::SingleLineEdit sle_5;
    rt::StaticText st_5;
    rt::PictureButton p_2, p_1;
    rt::SingleLineEdit sle_4, sle_3, sle_2, sle_1;
    rt::StaticText st_4, st_3, st_2, st_1;
    rt::GroupBox gb_1;

    QString g_stringparm;

protected:
    void open() override;
    void timer() override;

    void sle_1_modified();
    void enter_as_tab();
    void sle_3_getfocus();
    void sle_4_getfocus();
    void sle_6_getfocus();
    void p_2_clicked();
    void p_2_on_keydown();
    void p_1_clicked();
    void p_1_on_keydown();

private:
    enum class Path { Key, Click };
    // A refused or failed load: nothing of an earlier card stays to be saved or written.
    void refuse_load();
    void clear_member_fields();
    void act(Path path);
    void save(Path path);

    QString loaded_cardno_;   // the card of the last successful load; empty when none
    // The loaded member's stored staff name and the list item shown for it (0: none); a save
    // keeps the stored name unless the operator chose another item.
    QString loaded_staff_;
    int loaded_staff_item_ = 0;
    bool awaiting_write_ = false;   // a card write started here has not been settled yet
};
