#pragma once
// The validity dialog of card issue: the default validity period in years and months, written
// to [SHOW] Valid_Year and Valid_Month as soon as one is chosen.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_setvalid : public rt::Window {
public:
    w_setvalid();

    rt::StaticText st_2;
    rt::DropDownListBox ddlb_2;
    rt::StaticText st_3;
    rt::DropDownListBox ddlb_1;
    rt::StaticText st_1;
    rt::PictureButton p_2;
    rt::GroupBox gb_1;

protected:
    void open() override;
    void ddlb_1_selectionchanged();
    void ddlb_2_selectionchanged();
    void p_2_clicked();
};
