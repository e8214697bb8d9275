/*
 * Adds an operator from five typed fields: code, name, level code, password and the password
 * repeated. As soon as the code field changes, it checks the length and that the code is free. The
 * level field shows a help box on entry and clears any number other than 0, 1, 8 and 9. The add
 * button checks the fields in order, then add_operator inserts and commits the row. The window
 * closes only when that succeeds.
 */
#include "operators/w_addczy.h"

#include "core/style.h"
#include "operators/oper.h"
#include "operators/operator_windows.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_addczy);

namespace {

const rt::Font xinsong10 = style::new_song(10);
const rt::Font arial10 = style::arial(10);

} // namespace

w_addczy::w_addczy() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral(" :::增加操作员::: "));
    setSizeUnits(1262, 1020);
    const long back = style::window_blue;
    setBackColor(back);
    const long yellow = style::caption_yellow;
    auto label = [&](rt::StaticText &c, const char *name, const char *text) {
        return rt::ControlDef(c, name).text(QString::fromUtf8(text)).font(xinsong10).textColor(yellow).backColor(back);
    };
    create({
        label(st_1, "st_1", "操作员编号").at(151, 128, 416, 72),
        RT_CONTROL(sle_1).at(599, 108, 407, 88).font(arial10).tab(10),
        label(st_2, "st_2", "操作员姓名").at(151, 244, 416, 72),
        RT_CONTROL(sle_2).at(599, 228, 407, 88).font(arial10).tab(11),
        label(st_3, "st_3", "操作员级别").at(151, 376, 416, 72),
        RT_CONTROL(sle_3).at(599, 348, 407, 88).font(arial10).tab(20),
        label(st_4, "st_4", "请输入密码").at(151, 492, 416, 72),
        RT_CONTROL(sle_4).at(599, 468, 407, 88).font(arial10).password().tab(21),
        label(st_5, "st_5", "再次输入密码").at(151, 612, 416, 72),
        RT_CONTROL(sle_5).at(599, 588, 407, 88).font(arial10).password().tab(30),
        RT_CONTROL(p_2).at(229, 784, 297, 92).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(704, 780, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(gb_1).at(27, 12, 1175, 728).backColor(back),
    });
    bind(sle_1.onModified, &w_addczy::sle_1_modified);
    bind(sle_3.onGetFocus, &w_addczy::sle_3_getfocus);
    bind(sle_3.onModified, &w_addczy::sle_3_modified);
    bind(p_2.onClicked, &w_addczy::p_2_clicked);
    bind(p_1.onClicked, &w_addczy::p_1_clicked);
    // Every other control clears the help flag when it gets the focus, so the next move into the
    // level field shows the help again.
    for (rt::Control *c : std::initializer_list<rt::Control *>{&sle_1, &sle_2, &sle_4, &sle_5, &p_2, &p_1})
        bind(c->onGetFocus, &w_addczy::left_level_field);
}

void w_addczy::open() { sle_1.SetFocus(); }

void w_addczy::sle_1_modified()
{
    if (!oper_code_length_ok(sle_1)) return;
    // Once past the length check, a taken code gets its box and keeps the focus in the code field.
    // A free code moves the focus on to the name, with that field's text selected.
    if (oper_id_taken(sle_1.Text())) {
        oper_notice(QStringLiteral("操作员已存在，重新增加"));
        refocus_selected(sle_1);
        return;
    }
    refocus_selected(sle_2);
}

void w_addczy::sle_3_getfocus()
{
    // The flag keeps the help from reopening when the focus comes back to the level field from the
    // help box.
    if (levelHelpShown_) return;
    show_level_help();
}

void w_addczy::show_level_help()
{
    levelHelpShown_ = true;
    oper_notice(QStringLiteral("请选择 \r0.高级操作员(无使用积分功能；有添加积分、有积分卡发放功能) \r"
                          "1.查询(只有查询功能)\r8.一般操作员(无使用积分、无添加积分功能；有积分卡发放功能)\r"
                          "9.主管(系统所有功能)"));
}

void w_addczy::sle_3_modified()
{
    // The trimmed text is read as a number. "8" passes and "7" gets the box; an empty field reads
    // as 0 and passes here, leaving the add button to refuse it.
    const QString o_lev = sle_3.Text().trimmed();
    bool number = false;
    int o_lev1 = o_lev.toInt(&number);
    if (!number) o_lev1 = 0;
    if (o_lev1 == 0 || o_lev1 == 9 || o_lev1 == 1 || o_lev1 == 8) return;
    oper_notice(QStringLiteral("请选择 \r0.高级操作员(有添加积分功能) \r1.查询(只有查询功能)\r"
                          "8.一般操作员(无添加积分功能)\r9.主管(系统所有功能)，重新输入!"));
    // The refused text is cleared before the focus goes back to the field.
    sle_3.setText(QString());
    // Back in the level field, the help comes up again.
    levelHelpShown_ = false;
    sle_3.SetFocus();
    // If moving the focus already ran the get-focus handler, the flag is now set and the help is
    // not shown twice; otherwise it is shown here.
    if (!levelHelpShown_) show_level_help();
}

void w_addczy::p_2_clicked()
{
    const QString o_operno = oper_code(sle_1.Text());
    const QString o_opername = sle_2.Text().trimmed();
    const QString o_lev = sle_3.Text().trimmed();
    const QString o_passwd = sle_4.Text().trimmed();
    // The checks run in this order, and the first one that fails shows its box and stops the add.
    if (o_operno.isEmpty()) return oper_refusal(QStringLiteral("请填写操作员代码！"));
    if (o_opername.isEmpty()) return oper_refusal(QStringLiteral("请填写操作员姓名！"));
    if (o_lev.isEmpty()) return oper_refusal(QStringLiteral("请填写操作员级别！"));
    // An empty password can never log in: it would lock the new operator out.
    if (o_passwd.isEmpty()) return oper_refusal(QStringLiteral("请设置操作员密码！"));
    // Both passwords are compared trimmed, so "ab " and "ab" match and "ab" is stored.
    if (o_passwd != sle_5.Text().trimmed()) return oper_refusal(QStringLiteral("两次密码不一致，请重新填写！"));

    // No permissions yet: the operator editor sets them.
    if (add_operator(sle_1, o_operno, o_opername, o_passwd, o_lev, rt::Value())) rt::Close(this);
}

void w_addczy::p_1_clicked() { rt::Close(this); }
