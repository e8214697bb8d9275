#pragma once
// The card test: shows the member record behind a swiped card (vg_cardno) and the name of its
// card state. Reads only.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_testcard : public rt::Window {
public:
    w_testcard();

    rt::GroupBox gb_1;
    rt::StaticText st_1, st_2, st_3, st_4, st_5, st_6, st_7, st_8, st_9, st_10, st_11, st_12,
        st_13, st_14, st_15, st_16, st_17, st_18;
    rt::SingleLineEdit sle_1, sle_2, sle_3, sle_4, sle_5, sle_6, sle_7, sle_8, sle_9, sle_10,
        sle_11, sle_12, sle_13, sle_14, sle_15;
    rt::MultiLineEdit mle_1;
    rt::PictureButton p_1;

protected:
    void open() override;
    void p_1_clicked();
};
