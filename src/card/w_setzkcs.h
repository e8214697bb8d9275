#pragma once
// Card-making parameters: the shop code, card batch number and validity month that every
// track image carries, kept in section "CARD" of ini_file (SHOP_CODE, BATCH_NO, VAL_DATE).
// The validity lists are hidden: a save writes back the validity the open found.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_setzkcs : public rt::Window {
public:
    w_setzkcs();

    rt::StaticText st_1, st_6, st_9, st_2, st_7, st_4, st_3, st_5, st_8;
    rt::SingleLineEdit sle_1, sle_2;
    rt::DropDownListBox ddlb_1, ddlb_2;
    rt::GroupBox gb_1;
    rt::PictureButton p_2, p_1;

protected:
    void open() override;
    void p_2_clicked();
    void p_1_clicked();

private:
    // What the open found in the file and what it showed of it: a field still showing what it
    // was given keeps the stored value, even one longer than the field.
    QString stored_shop_, stored_batch_, stored_valid_, shown_shop_, shown_batch_, shown_valid_;
};
