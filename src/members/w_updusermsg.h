#pragma once
// The member editor: loads the member whose card number it was handed (or, after a number of
// the wrong length, the number typed into the card field), and saves that member's personal
// data back. The save is enabled only once a member has been loaded, and writes only that
// member's row; a save that reports success has committed.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_updusermsg : public rt::Window {
public:
    w_updusermsg();

    rt::StaticText st_1, st_5, st_2, st_6, st_4, st_12, st_7, st_3, st_8, st_9, st_19, st_13, st_11, st_14, st_16,
        st_17, st_18, st_21, st_20, st_22, st_15;
    rt::SingleLineEdit sle_1, sle_8, sle_2, sle_9, sle_4, sle_11, sle_7, sle_zjhm, sle_12, sle_13, sle_16, sle_10;
    rt::DropDownListBox sle_3, sle_6, sle_zjlx, sle_5, sle_15, sle_14, ddlb_6;
    rt::CheckBox cbx_1;
    rt::MultiLineEdit mle_1;
    rt::PictureButton p_2, p_1;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void key(int key) override;
    void sle_1_modified();
    void sle_4_getfocus();
    void p_2_clicked();
    void p_1_on_keydown();
    void p_1_clicked();

private:
    // Loads member `cardno` into the boxes and lists; false after a refusal (the window may
    // then be closed).
    bool load(const QString &cardno);

    QString loaded_;   // the card number of the member loaded; empty before a load
    // The loaded member's stored staff name and the list item shown for it (0: none); a save
    // keeps the stored name unless the operator chose another item.
    QString loaded_staff_;
    int loaded_staff_item_ = 0;
};
