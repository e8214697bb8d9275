#pragma once
// The login: the first window of every run. Refuses a screen narrower than 1024 pixels, brings
// the schema up to date, then checks an operator code and password against `oper`. The fourth
// refused attempt closes the window and with it the program.
#include "runtime/controls.h"
#include "runtime/window.h"

class w_login : public rt::Window {
public:
    w_login();

    rt::StaticText st_1;
    rt::CommandButton cb_2;
    rt::CommandButton cb_1;
    rt::SingleLineEdit sle_2;
    rt::SingleLineEdit sle_1;
    rt::Picture p_bg;

    // The login check; returns 0 in every case.
    int function_login();

    // Refused attempts since the window opened; never reset.
    int v_try = 0;

protected:
    void open() override;
    // Key-down scripts: the fields' Enter and arrow keys, the buttons' arrow keys.
    void sle_1_on_keyenter();
    void sle_2_on_keyenter();
    void cb_1_on_keydown();
    void cb_2_on_keydown();
    void cb_1_clicked();
    void cb_2_clicked();

private:
    enum class Refusal { UnknownCode, BadState, BadPassword };
    void refuse(Refusal why);
    void fill_default_prems();
    void open_next_window();
};

// Whether the first login of this run must run the yearly job: only when today lies in a later
// calendar year than the business date. A missing business date, the same year, or a business
// date in a later year than today (a clock set back) go straight to the main window, so member
// ages are never raised twice for one year.
bool yearly_job_due(const QDateTime &business_date, const QDate &today);
