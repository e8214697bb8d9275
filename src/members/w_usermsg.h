#pragma once
// The member detail window: one member's record, read-only, with buttons on to the member
// editor, adding points and using points as the operator's permissions allow. Opened with the
// card number as its parameter.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_usermsg : public rt::Window {
public:
    w_usermsg();

    rt::StaticText st_1, st_5, st_2, st_6, st_4, st_12, st_7, st_3, st_8, st_9, st_19, st_13, st_11, st_14, st_16,
        st_17, st_18, st_srlx, st_21, st_22, st_15, st_20, st_10;
    rt::SingleLineEdit sle_1, sle_8, sle_2, sle_9, sle_3, sle_4, sle_11, sle_6, sle_7, sle_zjlx, sle_zjhm, sle_5,
        sle_12, sle_13, sle_15, sle_14, sle_16, sle_17, sle_10;
    rt::MultiLineEdit mle_1;
    rt::Picture p_4, p_6;
    rt::CommandButton cb_3, cb_1, cb_2;
    rt::PictureButton p_1;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void key(int key) override;
    void cb_3_clicked();
    void cb_2_clicked();
    void cb_1_clicked();
    void p_1_clicked();

private:
    // Closes this window, then opens `target` with the card number shown.
    void hand_on(const QString &target);
};
