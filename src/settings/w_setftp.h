#pragma once
// The FTP server the day's backup is uploaded to: host, logon name, password and folder, kept
// in [FTP Setup] of daru.ini exactly as typed.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class w_setftp : public rt::Window {
public:
    w_setftp();

    rt::GroupBox gb_1;
    rt::StaticText st_1, st_2, st_3, st_4;
    rt::SingleLineEdit sle_1, sle_2, sle_3, sle_4;
    rt::PictureButton p_2, p_1;

protected:
    void open() override;

private:
    void p_2_clicked();
    void p_1_clicked();
};
