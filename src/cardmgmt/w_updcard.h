#pragma once
// Card state changes: report a card lost, freeze it, close it with the write-off of its
// balance, or undo a freeze or a loss report. Opened by the hub with the mode word
// ("card_gs", "card_dj", "card_xh", "card_jdg"). The confirm picture acts on the card of the
// last successful lookup only; every change is committed before it is called a success, and
// the window then closes returning "reflash" so that the hub counts again.
#include "runtime/controls.h"
#include "runtime/picturebutton.h"
#include "runtime/window.h"

class Change;

class w_updcard : public rt::Window {
public:
    w_updcard();

    rt::GroupBox gb_1;
    rt::StaticText st_1, st_2, st_3, st_4, st_5, st_6, st_7, st_8;
    rt::SingleLineEdit sle_1, sle_2, sle_3, sle_4, sle_5, sle_7, sle_8, sle_9;
    rt::PictureButton p_2, p_1;

protected:
    void open() override;
    void sle_1_modified();
    void p_2_clicked();
    void p_1_clicked();

private:
    struct Mode {
        const char *word;       // the parameter word
        const char *title;
        int state;              // the card state written
        const char *question;
        const char *success;
        const char *failure;
    };
    const Mode *mode() const;
    // A refused lookup: no card is held, so the confirm picture has nothing to act on.
    void refuse_lookup(const QString &box);
    // The write-off of a card being closed, as part of the change that closes it: the balance
    // shown becomes cumulative points, the balance must then read 0, and a code-5 journal row
    // records the amount written off.
    void card_xh(Change &c);

    QString card_;      // the card of the last successful lookup; empty when none
    QString card_bz_;   // its state as the lookup read it
};
