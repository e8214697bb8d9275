#pragma once
// The operator list: every operator with code, name, creation date, level and state, read once
// when the window opens. It shows no password and no permission string, and changes nothing.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_viewczy : public rt::Window {
public:
    w_viewczy();

    rt::PictureButton p_1;
    rt::DataWindowControl dw_1;
    rt::GroupBox gb_1;

protected:
    void open() override;

private:
    void p_1_clicked();
};
