#pragma once
// Reader settings: the port, line speed, track and family of the card reader, kept in section
// "CARD" of ini_file (SERIAL, BAUDRATE, TRACK, TYPE).
#include "runtime/controls.h"
#include "runtime/window.h"

class w_sethkq : public rt::Window {
public:
    w_sethkq();

    rt::StaticText st_1, st_2, st_3, st_4;
    rt::DropDownListBox ddlb_1, ddlb_2, ddlb_3, ddlb_4;
    rt::GroupBox gb_1;
    rt::PictureButton p_2, p_1;

protected:
    void open() override;
    void p_2_clicked();
    void p_1_clicked();
};

// Selects the item whose text is exactly `text`; nothing when no item has it.
void select_exact(rt::DropDownListBox &list, const QString &text);
