#include "app/w_login.h"

#include "app/check_table.h"
#include "core/change.h"
#include "app/focus_keys.h"
#include "core/sql_error.h"
#include "core/globals.h"
#include "core/style.h"
#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/screen.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_login);

namespace {

const rt::Font tahoma9 = style::tahoma(9);
const rt::Font tahoma10 = style::tahoma(10);

} // namespace

w_login::w_login() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("登录积分系统V3.0(短信版)"));
    setIconPicture(QStringLiteral("image\\logo.ico"));
    setCentered(true);
    setSizeUnits(1495, 876);
    // The colour of the background picture's lower edge and of the hint, so that the part of
    // the window the picture does not cover shows no seam.
    setBackColor(style::login_blue);

    create({
        RT_CONTROL(st_1).at(297, 724, 960, 56).text(QStringLiteral("缺省用户名：9999     口令：407362"))
            .font(tahoma9).textColor(style::magenta).backColor(style::login_blue),
        RT_CONTROL(cb_2).at(887, 516, 256, 92).text(QStringLiteral("退  出")).font(tahoma9).tab(40),
        RT_CONTROL(cb_1).at(489, 516, 256, 92).text(QStringLiteral("确  定")).font(tahoma9).tab(30),
        RT_CONTROL(sle_2).at(736, 380, 416, 88).font(tahoma10).password().tab(20),
        RT_CONTROL(sle_1).at(731, 244, 416, 88).font(tahoma10).tab(10),
        RT_CONTROL(p_bg).at(0, 0, 1486, 800).picture(QStringLiteral("image\\login.jpg")).naturalSize(),
    });
    bind(sle_1.onKey, &w_login::sle_1_on_keyenter);
    bind(sle_2.onKey, &w_login::sle_2_on_keyenter);
    // The OK button's key script logs in on Enter: the key must not also click it.
    cb_1.setEnterActsAsClick(false);
    bind(cb_1.onKey, &w_login::cb_1_on_keydown);
    bind(cb_2.onKey, &w_login::cb_2_on_keydown);
    bind(cb_1.onClicked, &w_login::cb_1_clicked);
    bind(cb_2.onClicked, &w_login::cb_2_clicked);
}

void w_login::sle_1_on_keyenter()
{
    if (rt::KeyDown(rt::KeyEnter)) sle_2.SetFocus();
}

void w_login::sle_2_on_keyenter()
{
    if (rt::KeyDown(rt::KeyEnter)) cb_1.SetFocus();
    else if (rt::KeyDown(rt::KeyUpArrow)) sle_1.SetFocus();
}

void w_login::cb_1_on_keydown()
{
    on_rleftarrow();
    on_udownarrow();
    if (rt::KeyDown(rt::KeyEnter)) function_login();
}

void w_login::cb_2_on_keydown()
{
    on_rleftarrow();
    on_udownarrow();
    if (rt::KeyDown(rt::KeyLeftArrow)) cb_1.SetFocus();
}

void w_login::cb_1_clicked() { function_login(); }

void w_login::cb_2_clicked() { rt::Close(this); }

void w_login::open()
{
    const QSize screen = rt::screenSize();
    if (screen.isValid() && screen.width() < 1024) {
        rt::messagebox(QStringLiteral("注意"), QStringLiteral("屏幕分辨率必须等于或大于1024X768"),
                       rt::Icon::Information, rt::Buttons::Ok);
        rt::Close(this);
    }
    // An older database is brought up to date and saved at once, so that no write waits while
    // the login waits for the operator (another counter may be saving meanwhile).
    // What each statement of it did is kept, whatever another one did.
    const auto upgrade = [] {
        check_table();
        return true;
    };
    if (!rt::sqlca().runApart(upgrade)) sql_error();
}

int w_login::function_login()
{
    // An empty field only sends the operator back to the code field; it is no attempt.
    if (sle_1.Text().isEmpty() || sle_2.Text().isEmpty()) {
        sle_1.SetFocus();
        return 0;
    }

    rt::Transaction &sqlca = rt::sqlca();
    const QString code = oper_code(sle_1.Text());
    QString state;
    bool passwd_null = false, state_null = false;
    sqlca.select_into(
        QStringLiteral("SELECT oper.name , oper.passwd , oper.lev , oper.flag FROM oper WHERE ")
            + QString::fromUtf8(oper_id_match),
        {{QStringLiteral("id"), code}},
        {&g_name, rt::HostVar(&g_passwd, &passwd_null), &g_lev, rt::HostVar(&state, &state_null)});
    if (sqlca.sqlcode == 100) {
        refuse(Refusal::UnknownCode);
        return 0;
    }
    // A failed lookup leaves the state empty, which is no active state either.
    if (sqlca.sqlcode != 0 || (!state_null && state != oper_flag::active)) {
        refuse(Refusal::BadState);
        return 0;
    }
    // A NULL stored password lets the operator in with any password.
    if (!passwd_null && g_passwd != sle_2.Text()) {
        refuse(Refusal::BadPassword);
        return 0;
    }

    g_oprid = code;
    fill_default_prems();
    sqlca.select_into(QStringLiteral("select current_data from xtcs"), {}, {&g_xtrq});
    open_next_window();
    return 0;
}

void w_login::fill_default_prems()
{
    // Only a NULL string gets the level's default; an empty one stays as it is. The default is
    // a change of the login's own, committed here, so that no write of it waits for the next
    // window's COMMIT.
    rt::Transaction &sqlca = rt::sqlca();
    QString prems;
    bool prems_null = false;
    const QString where = QString::fromUtf8(oper_id_match);
    sqlca.select_into(QStringLiteral("select prems from oper where ") + where,
                      {{QStringLiteral("id"), g_oprid}}, {rt::HostVar(&prems, &prems_null)});
    if (sqlca.sqlcode != 0 || !prems_null) return;
    Change defaults;
    for (const QString &lev : {oper_lev::admin, oper_lev::query, oper_lev::supervisor, oper_lev::clerk}) {
        defaults.exec(QStringLiteral("update oper set prems ='%1' where %2 and lev ='%3'")
                          .arg(oper_default_prems(lev), where, lev),
                      {{QStringLiteral("id"), g_oprid}});
    }
    // A default that cannot be stored has been told in the database-error box; the login goes
    // on, and the next login stores it.
    static_cast<void>(defaults.commit());
}

void w_login::open_next_window()
{
    if (yearly_job_due(g_xtrq, rt::today())) {
        // The yearly job opens main once it has run.
        rt::Close(this);
        rt::Open(QStringLiteral("w_start"));
    } else {
        rt::Open(QStringLiteral("main"));
        rt::Close(this);
    }
}

void w_login::refuse(Refusal why)
{
    const QString title = QStringLiteral("提示");
    switch (why) {
    case Refusal::UnknownCode:
        rt::messagebox(title, QStringLiteral("用户号不存在!"), rt::Icon::Information, rt::Buttons::Ok);
        sle_1.SetFocus();
        sle_1.setText(QString());
        sle_2.setText(QString());
        break;
    case Refusal::BadState:
        rt::messagebox(title, QStringLiteral("用户状态错!"), rt::Icon::Information, rt::Buttons::Ok);
        sle_1.setText(QString());
        sle_2.setText(QString());
        sle_1.SetFocus();
        break;
    case Refusal::BadPassword:
        rt::messagebox(title, QStringLiteral("用户密码错!"), rt::Icon::Information, rt::Buttons::Ok);
        sle_2.setText(QString());
        sle_2.SetFocus();
        break;
    }
    ++v_try;
    if (v_try > 3) {
        rt::Sleep(1);
        rt::Close(this);
    }
}

bool yearly_job_due(const QDateTime &business_date, const QDate &today)
{
    if (!business_date.isValid() || !today.isValid()) return false;
    return today.year() > business_date.date().year();
}
