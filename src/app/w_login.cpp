#include "app/w_login.h"

#include "app/check_table.h"
#include "app/focus_keys.h"
#include "app/globals.h"
#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/screen.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_login);

namespace {

const rt::Font tahoma9{QStringLiteral("Tahoma"), 9, 400};
const rt::Font tahoma10{QStringLiteral("Tahoma"), 10, 400};

} // namespace

w_login::w_login() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("登录积分系统V3.0(短信版)"));
    setIconPicture(QStringLiteral("image\\logo.ico"));
    setCentered(true);
    setSizeUnits(1495, 876);
    // The colour of the background picture's lower edge and of the hint, so that the part of
    // the window the picture does not cover shows no seam.
    setBackColor(rt::rgb(166, 202, 240));

    using K = rt::ControlKind;
    create({
        {K::StaticText, &st_1, QStringLiteral("st_1"), 297, 724, 960, 56,
         QStringLiteral("缺省用户名：9999     口令：407362"), tahoma9, rt::rgb(255, 0, 255),
         rt::rgb(166, 202, 240)},
        {K::CommandButton, &cb_2, QStringLiteral("cb_2"), 887, 516, 256, 92,
         QStringLiteral("退  出"), tahoma9, {}, {}, {}, 40},
        {K::CommandButton, &cb_1, QStringLiteral("cb_1"), 489, 516, 256, 92,
         QStringLiteral("确  定"), tahoma9, {}, {}, {}, 30},
        {K::SingleLineEdit, &sle_2, QStringLiteral("sle_2"), 736, 380, 416, 88, {}, tahoma10,
         {}, {}, {}, 20},
        {K::SingleLineEdit, &sle_1, QStringLiteral("sle_1"), 731, 244, 416, 88, {}, tahoma10,
         {}, {}, {}, 10},
        {K::Picture, &p_bg, QStringLiteral("p_bg"), 0, 0, 1486, 800, {}, {}, {}, {},
         QStringLiteral("image\\login.jpg")},
    });
    sle_2.setPassword(true);
    p_bg.setOriginalSize(true);
    p_bg.setFocusPolicy(Qt::NoFocus);

    sle_1.onKey = [this](int) {
        if (rt::KeyDown(rt::KeyEnter)) sle_2.SetFocus();
    };
    sle_2.onKey = [this](int) {
        if (rt::KeyDown(rt::KeyEnter)) cb_1.SetFocus();
        else if (rt::KeyDown(rt::KeyUpArrow)) sle_1.SetFocus();
    };
    cb_1.onKey = [this](int) {
        on_rleftarrow();
        on_udownarrow();
        if (rt::KeyDown(rt::KeyEnter)) function_login();
    };
    cb_2.onKey = [this](int) {
        on_rleftarrow();
        on_udownarrow();
        if (rt::KeyDown(rt::KeyLeftArrow)) cb_1.SetFocus();
    };
    cb_1.onClicked = [this] { function_login(); };
    cb_2.onClicked = [this] { rt::Close(this); };
}

void w_login::open()
{
    const QSize screen = rt::screenSize();
    if (screen.isValid() && screen.width() < 1024) {
        rt::messagebox(QStringLiteral("注意"), QStringLiteral("屏幕分辨率必须等于或大于1024X768"),
                       rt::Icon::Information, rt::Buttons::Ok);
        rt::Close(this);
    }
    check_table();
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
    // Only a NULL string gets the level's default; an empty one stays as it is. Nothing is
    // committed here: main's open (or the yearly job) commits it.
    rt::Transaction &sqlca = rt::sqlca();
    QString prems;
    bool prems_null = false;
    const QString where = QString::fromUtf8(oper_id_match);
    sqlca.select_into(QStringLiteral("select prems from oper where ") + where,
                      {{QStringLiteral("id"), g_oprid}}, {rt::HostVar(&prems, &prems_null)});
    if (sqlca.sqlcode != 0 || !prems_null) return;
    for (const QString &lev : {oper_lev::admin, oper_lev::query, oper_lev::supervisor, oper_lev::clerk}) {
        sqlca.execute(QStringLiteral("update oper set prems ='%1' where %2 and lev ='%3'")
                          .arg(oper_default_prems(lev), where, lev),
                      {{QStringLiteral("id"), g_oprid}});
    }
}

void w_login::open_next_window()
{
    if (yearly_job_due(g_xtrq, rt::today())) {
        rt::Close(this);
        // Until the yearly job exists, the main window stands in for it.
        if (rt::windowRegistered(QStringLiteral("w_start"))) rt::Open(QStringLiteral("w_start"));
        else rt::Open(QStringLiteral("main"));
        rt::Close(this);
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
