#pragma once
// The logged-in operator changes their own password: the old one once, the new one twice.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_chgpwd : public rt::Window {
public:
    w_chgpwd();

    rt::PictureButton p_2;
    rt::PictureButton p_1;
    rt::SingleLineEdit sle_3;
    rt::StaticText st_3;
    rt::StaticText st_2;
    rt::SingleLineEdit sle_2;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_1;
    rt::GroupBox gb_1;

private:
    void p_2_clicked();
    void p_1_clicked();
    void sle_1_modified();
};
