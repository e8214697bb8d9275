#pragma once
// The swipe window: asks for a swipe with its animation, reads one track on its first timer
// tick, closes, checks the track and hands the card number (vg_cardno) to the window that
// vg_open_flag names.
#include "card/swipe_animation.h"
#include "runtime/window.h"

class w_readcard : public rt::Window {
public:
    w_readcard();

    SwipeAnimation ole_1;

protected:
    void open() override;
    void timer() override;
};

// The window a swipe leads to for the after-swipe code: "w_addvalue" -> "w_addvalue",
// "w_post" -> "w_usepoint", "w_testcard" -> "w_testcard"; "" for any other code.
QString after_swipe_window(const QString &open_flag);
