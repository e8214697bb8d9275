#pragma once
// The SMS window: the login panel of the SMS gateway (account, server, optional proxy), the
// status strip with the session state and the message balance, and four recipient pages:
// typed numbers, all members, today's and tomorrow's birthdays, and members filtered by points
// and sex. The session state is the text of st_link ("未连接", "已连接", "已断开"); while it
// reads "已连接" the 180-second timer logs in again, except while a gateway call of the
// window's own waits.
//
// The panel's settings live in section [SMS Setup] of daru.ini: server and port (a picked
// item only; a typed one is used for the login but not stored), user, the gateway password
// obscured (not encrypted: the key is in the program) and the proxy settings, its password in
// plain text. daru.ini must be readable by its owner alone.
//
// Every list keeps its items in the order they were added; an item is a recipient list item,
// mobile number "|" name "|" sex. The window only reads the database and never commits or
// rolls back: work another window has pending stays pending.
#include "runtime/progressbar.h"
#include "runtime/controls.h"
#include "runtime/tabcontrol.h"
#include "runtime/window.h"

class w_sms : public rt::Window {
public:
    w_sms();

    // The window.
    rt::StaticText st_18;
    rt::StaticText shl_2;
    rt::DropDownListBox ddlb_2, ddlb_1;
    rt::StaticText st_ye, st_10, st_link, st_8;
    rt::StaticText shl_1;
    rt::StaticText st_prox_pwd, st_prox_user, st_prox_ip;
    rt::SingleLineEdit sle_port;
    rt::StaticText st_port;
    rt::DropDownListBox ddlb_dl;
    rt::StaticText st_6;
    rt::SingleLineEdit sle_prox_pwd, sle_prox_user, sle_prox_ip;
    rt::CheckBox cbx_1;
    rt::SingleLineEdit sle_pwd;
    rt::StaticText st_3, st_2;
    rt::SingleLineEdit sle_user;
    rt::CommandButton cb_1;
    rt::GroupBox gb_1, gb_2;
    rt::Rectangle r_1;
    rt::Tab tab_1;
    rt::GroupBox gb_3;
    // How far a send has come (shown while one runs).
    rt::ProgressBar hpb_send;

    // Page 1 "自定义客户": typed numbers.
    rt::TabPage tabpage_3;
    rt::MultiLineEdit mle_1;
    rt::StaticText st_21, st_20;
    rt::MultiLineEdit ie_2;
    rt::StaticText st_17, st_16;
    rt::CommandButton cb_8;
    rt::StaticText st_15;
    rt::SingleLineEdit sle_1;
    rt::CheckBox cbx_4;
    rt::MultiLineEdit ie_1;

    // Page 2 "所有客户": all members.
    rt::TabPage tabpage_1;
    rt::CheckBox cbx_3;
    rt::StaticText st_date;
    rt::SingleLineEdit sle_date;
    rt::CheckBox cbx_date;
    rt::MultiLineEdit mle_sms;
    rt::StaticText st_1;
    rt::CommandButton cb_leftall, cb_left, cb_rightall, cb_right;
    rt::StaticText st_12, st_11;
    rt::ListBox mle_shouji, lb_1;
    rt::StaticText st_7;
    rt::CommandButton cb_3;

    // Page 3 "生日客户": birthday greetings.
    rt::TabPage tabpage_2;
    rt::StaticText st_14, st_19;
    rt::CheckBox cbx_2;
    rt::CommandButton cb_7;
    rt::StaticText st_13;
    rt::SingleLineEdit sle_date1;
    rt::CheckBox cbx_date1;
    rt::MultiLineEdit ie_shengrisms;
    rt::StaticText st_9;
    rt::CommandButton cb_6, cb_4;
    rt::ListBox lb_ciri;
    rt::StaticText st_5, st_4;
    rt::CommandButton cb_5, cb_2;
    rt::ListBox lb_shouji, lb_dangri;

    // Page 4 "筛选客户": members filtered by points and sex.
    rt::TabPage tabpage_4;
    rt::CheckBox cbx_jf, cbx_xb;
    rt::DropDownListBox ddlb_xb;
    rt::CommandButton cb_14;
    rt::SingleLineEdit sle_3;
    rt::CommandButton cb_13, cb_12, cb_11, cb_10;
    rt::StaticText st_26, st_25, st_24, st_23;
    rt::CommandButton cb_9;
    rt::StaticText st_22;
    rt::SingleLineEdit sle_2;
    rt::CheckBox cbx_6;
    rt::MultiLineEdit ie_3;
    rt::CheckBox cbx_5;
    rt::ListBox lb_3, lb_2;

protected:
    void open() override;
    void timer() override;

    // Login panel and its settings.
    void cb_1_clicked();
    void cbx_1_clicked();
    void ddlb_1_selectionchanged();
    void ddlb_2_selectionchanged();
    void ddlb_dl_selectionchanged();
    void sle_user_modified();
    void sle_pwd_modified();
    void sle_prox_ip_modified();
    void sle_port_modified();
    void sle_prox_user_modified();
    void sle_prox_pwd_modified();
    void shl_1_clicked();
    void shl_2_clicked();

    // Page 1.
    void cb_8_clicked();
    void cbx_4_clicked();
    void st_21_clicked();
    void st_20_clicked();

    // Page 2.
    void cb_3_clicked();
    void cbx_3_clicked();
    void cbx_date_clicked();
    void cb_right_clicked();
    void cb_rightall_clicked();
    void cb_left_clicked();
    void cb_leftall_clicked();
    void lb_1_doubleclicked();
    void mle_shouji_doubleclicked();
    void st_1_clicked();
    void st_7_clicked();

    // Page 3.
    void cb_7_clicked();
    void cbx_2_clicked();
    void cbx_date1_clicked();
    void cb_2_clicked();
    void cb_5_clicked();
    void cb_4_clicked();
    void cb_6_clicked();
    void lb_dangri_doubleclicked();
    void lb_ciri_doubleclicked();
    void st_14_clicked();
    void st_19_clicked();

    // Page 4.
    void cb_14_clicked();
    void cb_9_clicked();
    void cbx_5_clicked();
    void cbx_6_clicked();
    void cb_10_clicked();
    void cb_11_clicked();
    void cb_12_clicked();
    void cb_13_clicked();
    void lb_2_doubleclicked();
    void lb_3_doubleclicked();
    void st_23_clicked();
    void st_24_clicked();

private:
    // The login request from the panel as it stands (login button and keep-alive alike).
    long login_request();
    // After a successful login: the balance into st_ye.
    void show_balance();
    void set_link(const QString &state, long color);
    // Proxy fields enabled with the proxy box.
    void enable_proxy_fields(bool on);
    // Sends a recipient page's chosen list with the progress bar shown; no keep-alive runs
    // in between.
    void send_page(rt::ListBox &chosen, rt::MultiLineEdit &text, rt::CheckBox &salutation,
                   rt::CheckBox &scheduled, rt::SingleLineEdit &time, bool birthday);
    void fill_member_list();
    void fill_birthday_lists();

    // A gateway call of the window's own is waiting (login, balance, content check, send).
    bool in_call_ = false;
};

// The schedule box of a page: ticked fills the time field with now and enables it, unticked
// empties and disables it.
void set_schedule_time(rt::CheckBox &box, rt::SingleLineEdit &time);
// The salutation hint, shown when the box has just been ticked.
void salutation_hint(rt::CheckBox &box);
// Moves of recipient list items; every item is added at the end of its target.
// The first selected item of `from` (nothing when none is selected).
void move_selected(rt::ListBox &from, rt::ListBox &to);
// Every item of `from`, in its order.
void move_all(rt::ListBox &from, rt::ListBox &to);
