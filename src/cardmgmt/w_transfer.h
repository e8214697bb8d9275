#pragma once
// Loss and transfer to a new card: the operator types the lost card's number (its balance,
// name and mobile number show) and a free new number; the confirm button moves the account to
// the new card as one committed change (card_transfer.h). In swipe mode the new card's stripe
// can then be written. After a transfer nothing of it stays in the window, so a second confirm
// cannot move the same points again.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_transfer : public rt::Window {
public:
    w_transfer();

    rt::GroupBox gb_1;
    rt::StaticText st_1;
    rt::SingleLineEdit sle_1;
    rt::StaticText st_3, st_name, st_cphm, st_2;
    rt::SingleLineEdit sle_2;
    rt::StaticText st_4;
    rt::CommandButton cb_1, cb_2;

protected:
    void open() override;
    void sle_1_modified();
    void sle_2_modified();
    void cb_1_clicked();
    void cb_1_on_keydown();
    void cb_2_clicked();

private:
    void transfer();
    void forget_old_card();
    void forget();

    QString old_cardno_;   // the card of the last successful lookup; empty when none
    QString new_cardno_;   // the new number of the last check that found it free
};
