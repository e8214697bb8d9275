#pragma once
// The price-list payment window: looks a member card up (handed over after a swipe or typed),
// takes lines of unit price and quantity and pays their total from the card's balance with one
// journal row, then tells its opener "insert_ok".
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/window.h"

class w_post : public rt::Window {
public:
    w_post();

    rt::GroupBox gb_1, gb_2;
    rt::StaticText st_1, st_2, st_3, st_4;
    rt::SingleLineEdit sle_1, sle_2, sle_3, sle_4;
    rt::DataWindowControl dw_1;
    rt::PictureButton p_2, p_1;

    // The payment: 0 after a committed payment (the window has closed with "insert_ok"), -1
    // after a refusal or failure (rolled back, the window has closed).
    int insert_sell_temp();
    // Loads the member of the card number in sle_1 and starts the list, or refuses and closes.
    void get_user_msg();

protected:
    void open() override;
    void key(int key) override;   // on_escept

    void sle_1_uo_enter();
    void sle_1_losefocus();
    int dw_1_enterkey();
    void p_2_clicked();
    void p_2_on_keydown();
    void p_1_clicked();
    void p_1_on_keydown();

private:
    // Closes this window after a failed or refused payment, and the swipe window with it.
    void close_after_payment();

    int v_number = 0;
    // The card of the last successful lookup: the only card a payment may charge.
    QString looked_up_;
};
