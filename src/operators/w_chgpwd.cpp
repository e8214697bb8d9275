/*
 * Changes the logged-in operator's password. The old password must match the stored one, and the
 * new one must be typed twice the same and must not be blank. The stored password is read afresh
 * before the check and kept in g_passwd. The update and commit run as one Change, and the window
 * closes after either outcome.
 */
#include "operators/w_chgpwd.h"

#include "core/change.h"
#include "core/globals.h"
#include "core/style.h"
#include "operators/oper.h"
#include "operators/operator_windows.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_chgpwd);

namespace {
const rt::Font arial11 = style::arial(11);
const rt::Font xinsong11 = style::new_song(11);
constexpr long kWindowText = style::window_text;
}

w_chgpwd::w_chgpwd() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::修改操作员密码::: "));
    setSizeUnits(1435, 880);
    setBackColor(style::window_blue);
    const long yellow = style::caption_yellow;
    create({
        RT_CONTROL(p_2).at(347, 572, 297, 92).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(768, 572, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(sle_3).at(713, 108, 503, 88).font(arial11).textColor(kWindowText).password().tab(10),
        RT_CONTROL(st_3).at(187, 124, 471, 68).text(QStringLiteral("请输入原密码")).font(xinsong11)
            .textColor(yellow).backColor(style::window_blue),
        RT_CONTROL(st_2).at(187, 392, 471, 80).text(QStringLiteral("再次输入密码")).font(xinsong11)
            .textColor(yellow).backColor(style::window_blue),
        RT_CONTROL(sle_2).at(713, 372, 503, 88).font(arial11).textColor(kWindowText).password().tab(40),
        RT_CONTROL(sle_1).at(713, 236, 503, 88).font(arial11).textColor(kWindowText).password().tab(20),
        RT_CONTROL(st_1).at(187, 256, 471, 68).text(QStringLiteral("请输入新密码")).font(xinsong11)
            .textColor(yellow).backColor(style::window_blue),
        RT_CONTROL(gb_1).at(32, 4, 1367, 772).backColor(style::window_blue),
    });
    bind(p_2.onClicked, &w_chgpwd::p_2_clicked);
    bind(p_1.onClicked, &w_chgpwd::p_1_clicked);
    bind(sle_1.onModified, &w_chgpwd::sle_1_modified);
}

// Entering a new password moves the focus straight to the repeat field.
void w_chgpwd::sle_1_modified() { sle_2.SetFocus(); }

void w_chgpwd::p_1_clicked() { rt::Close(this); }

void w_chgpwd::p_2_clicked()
{
    rt::Transaction &sqlca = rt::sqlca();
    const QString newPassword = sle_1.Text().trimmed();
    const rt::Params id = {{QStringLiteral("id"), oper_code(g_oprid)}};
    const QString where = QString::fromUtf8(oper_id_match);

    bool storedNull = false;
    QString stored = g_passwd;
    // If this read fails, g_passwd keeps its earlier value and the check below uses that. A NULL
    // column becomes a null QString.
    sqlca.select_into(QStringLiteral("select passwd from oper where ") + where, id, {rt::HostVar(&stored, &storedNull)});
    if (sqlca.sqlcode == 0) g_passwd = storedNull ? QString() : stored;

    // A stored password that is NULL lets any old password through.
    if (!g_passwd.isNull() && g_passwd != sle_3.Text()) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("原密码错误!"), rt::Icon::StopSign, rt::Buttons::Ok);
        refocus_selected(sle_3);
        return;
    }
    // The two new entries are compared as typed, but the value stored is trimmed: " ab" typed in
    // both fields stores "ab".
    if (sle_2.Text() != sle_1.Text()) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("两次密码输入不一致!"), rt::Icon::StopSign, rt::Buttons::Ok);
        refocus_selected(sle_2);
        return;
    }
    // An empty password can never log in: it would lock the operator out.
    if (newPassword.isEmpty()) {
        // This check comes after the match test, so blanks typed in both fields get this box
        // rather than the mismatch one.
        oper_refusal(QStringLiteral("请设置操作员密码！"));
        refocus_selected(sle_1);
        return;
    }

    // id.front() reuses the select's :id binding, so the update finds the row by the same trimmed
    // code.
    Change change;
    // An operator whose row is gone has no password to change.
    change.exec(QStringLiteral("update oper set passwd =:p where ") + where, {{QStringLiteral("p"), newPassword}, id.front()},
                Rows::Some);
    if (change.commit()) {
        rt::messagebox(QStringLiteral("提示："), QStringLiteral("修改操作员密码 成功!"));
    } else {
        rt::messagebox(QStringLiteral("提示："), QStringLiteral("修改操作员密码失败!"));
    }
    rt::Close(this);
}
