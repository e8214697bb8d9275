#pragma once
// The card recharge window: an administrator looks a member card up and hands it to the
// add-points window, which posts the recharge and answers "insert_ok". The window itself
// writes nothing to the database.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_sellcard_manage : public rt::Window {
public:
    w_sellcard_manage();

    rt::GroupBox gb_1;
    rt::StaticText st_1, st_2, st_3, st_4, st_5, st_6, st_7, st_8;
    rt::SingleLineEdit sle_1, sle_2, sle_3, sle_4, sle_5, sle_7, sle_8, sle_9;
    rt::CommandButton cb_1, cb_2;

protected:
    void open() override;
    void key(int key) override;   // on_escept, and Enter for the default button

    void sle_1_modified();
    void cb_1_clicked();
    void cb_2_clicked();
    void cb_2_uo_keydown();

private:
    void clear_fields();
    // "1" once a lookup found the card in the normal state; "0" after every other lookup.
    QString cardno_flag;
};
