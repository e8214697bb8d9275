#pragma once
// Opens a new business period: the operator confirms or types the business date, which is
// stored with the work state 'p' (营业中) while the journal is emptied and created anew, all in
// one unit of work.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_startwork : public rt::Window {
public:
    w_startwork();

    rt::PictureButton p_2;
    rt::PictureButton p_1;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_1;
    rt::GroupBox gb_1;

protected:
    void open() override;

private:
    void sle_1_modified();
    void p_2_clicked();
    void p_1_clicked();
};
