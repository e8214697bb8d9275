#pragma once
// The card-management hub: how many cards exist in all and in each card state, and the
// buttons of every card-level action. It counts again when an action leaves "reflash" in the
// message record, and it recycles the numbers of closed cards itself. Operators below level 9
// find closing, clearing and recycling greyed; the card-data edit and the stripe rewrite
// follow the permission string.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

#include <functional>
#include <initializer_list>
#include <utility>

class w_manage : public rt::Window {
public:
    w_manage();

    rt::PictureButton pb_4, pb_1, pb_3, pb_2;
    rt::PictureButton p_1;
    rt::CommandButton cb_9;
    rt::StaticText st_10, st_9, st_8, st_7, st_6;
    rt::SingleLineEdit sle_5, sle_4, sle_3, sle_2, sle_1;
    rt::StaticText st_5, st_4, st_3, st_2, st_1;
    rt::CommandButton cb_6, cb_5, cb_4, cb_3, cb_2;
    rt::GroupBox gb_1;
    rt::Rectangle r_1;

protected:
    void open() override;
    void timer() override;
    void key(int key) override;   // on_escept

    void pb_4_clicked();
    void pb_1_clicked();
    void pb_3_clicked();
    void pb_3_uo_onkeydown();
    void pb_2_clicked();
    void pb_2_uo_keydown();
    void cb_9_clicked();
    void cb_9_uo_keydown();
    void cb_6_clicked();
    void cb_6_uo_keydown();
    void cb_5_clicked();
    void cb_5_uo_keydown();
    void cb_4_clicked();
    void cb_4_uo_keydown();
    void cb_3_clicked();
    void cb_3_uo_keydown();
    void cb_2_clicked();
    void cb_2_uo_keydown();
    void p_1_clicked();
    void p_1_uo_keydown();

private:
    // The five counts, shown only when every one of them could be read.
    void show_counts();
    // Acts on the first of the keys that is down; the keys are asked in the order given.
    using KeyAction = std::pair<int, std::function<void()>>;
    static void first_key_down(std::initializer_list<KeyAction> keys);
    void open_updcard(const QString &mode);
};
