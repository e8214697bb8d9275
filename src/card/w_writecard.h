#pragma once
// The card-write window: asks the operator to swipe the card through the writer, writes the
// track image of the card number it was opened with, leaves the outcome in vg_w_flag and
// closes with "sell_ok". Opened with the card number as its parameter.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_writecard : public rt::Window {
public:
    w_writecard();

    rt::StaticText st_1;

protected:
    void open() override;
    void timer() override;
    void close_event() override;

private:
    QString cardno_;        // taken from the parameter when the window opens
    bool written_ = false;  // the write has run (whatever its outcome)
};
