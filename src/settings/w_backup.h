#pragma once
// Backup and restore of the database file: a dated backup into a folder of the operator's
// choice, and a chosen backup put back in the database file's place.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_backup : public rt::Window {
public:
    w_backup();

    rt::GroupBox gb_1;
    rt::CommandButton cb_1, cb_2;
    rt::StaticText st_1, st_2;
    rt::PictureButton p_1;

private:
    void cb_1_clicked();
    void cb_2_clicked();
    void p_1_clicked();
};
