#pragma once
// Adds one operator with the level typed as its code. Its row gets no permission string: the
// login gives it the default of its level.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_addczy : public rt::Window {
public:
    w_addczy();

    rt::GroupBox gb_1;
    rt::StaticText st_1;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_2;
    rt::SingleLineEdit sle_2;
    rt::StaticText st_3;
    rt::SingleLineEdit sle_3;
    rt::StaticText st_4;
    rt::SingleLineEdit sle_4;
    rt::StaticText st_5;
    rt::SingleLineEdit sle_5;
    rt::PictureButton p_2;
    rt::PictureButton p_1;

protected:
    void open() override;

private:
    void sle_1_modified();
    void sle_3_getfocus();
    void sle_3_modified();
    void p_2_clicked();
    void p_1_clicked();
    // The level help comes up when the operator moves into the level field, not again when the
    // focus comes back to it from the help box itself.
    void show_level_help();
    void left_level_field() { levelHelpShown_ = false; }
    bool levelHelpShown_ = false;
};
