#pragma once
// The points-clearing window: one of three ways of choosing members (opening dates, a
// card-number range, the date of the last transaction) with its fields, and two buttons that
// clear the balances or the cumulative points of the members chosen, as one committed run
// (points_clearing.h). The fields of the modes not chosen are greyed and show their names.
#include "cardmgmt/points_clearing.h"
#include "runtime/controls.h"
#include "runtime/window.h"

class w_jfql : public rt::Window {
public:
    w_jfql();

    rt::CommandButton cb_3, cb_2, cb_1;
    rt::StaticText st_2, st_1;
    rt::SingleLineEdit sle_5;
    rt::RadioButton rb_3;
    rt::SingleLineEdit sle_4, sle_3, sle_2;
    rt::RadioButton rb_2, rb_1;
    rt::SingleLineEdit sle_1;
    rt::GroupBox gb_1;
    rt::Line ln_1;

protected:
    void open() override;
    void rb_1_clicked();
    void rb_2_clicked();
    void rb_3_clicked();
    void sle_2_getfocus();
    void sle_4_getfocus();
    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();

private:
    // Greys a field of a mode not chosen and shows its name.
    void disable(rt::SingleLineEdit &field);
    static void select_all(rt::SingleLineEdit &field);
    // The checks of the chosen mode; false after a refusal (its box shown, the field named
    // by it focused and selected).
    bool choose(ClearSelection &s);
    bool refuse(rt::SingleLineEdit &field, const QString &text);
    void clear(ClearKind kind);
};
