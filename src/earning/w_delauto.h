#pragma once
// The small dialog that deletes one conversion scheme by its number and tells the scheme
// editor "DEL_END" so that it shows its schemes again.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_delauto : public rt::Window {
public:
    w_delauto();

    rt::Picture p_2, p_1;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_1;
    rt::GroupBox gb_1;

protected:
    void open() override;

    void sle_1_modified();
    void p_2_clicked();
    void p_1_clicked();
};
