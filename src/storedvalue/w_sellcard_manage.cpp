/*
 * Looks up a member card when sle_1 is modified. For a card in state "0" it shows the card's
 * details, stores the number in vg_cardno and sets cardno_flag to "1". "确定" then opens w_addvalue
 * and shows success only when the reply in the message record is "insert_ok"; the fields are
 * cleared after every press. Enter in the card field lets the lookup run first and the press after
 * it, through a deferred call. Opening is refused unless the level is empty or "9".
 */
#include "storedvalue/w_sellcard_manage.h"

#include "core/globals.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <QTimer>

RT_REGISTER_WINDOW(w_sellcard_manage);

namespace {
const long kBack = style::window_blue, kYellow = style::caption_yellow, kWhite = style::white,
           kWindowText = style::window_text;
// The operating system's colour number 0 (the scroll-bar colour) of the member fields.
const long kScrollBar = style::scroll_bar;
}

w_sellcard_manage::w_sellcard_manage() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("磁卡充值1"));
    setBackColor(kBack);
    setSizeUnits(2094, 1248);
    const rt::Font arial9 = style::arial(9), arial10 = style::arial(10), arial12 = style::arial(12);
    const auto label = [&](rt::ControlDef &&line, int x, int y, const char *text) {
        return std::move(line).at(x, y, 320, 96).text(QString::fromUtf8(text)).font(arial12).textColor(kYellow)
            .backColor(kBack);
    };
    const auto field = [&](rt::ControlDef &&line, int x, int y, int w) {
        return std::move(line).at(x, y, w, 96).font(arial12).textColor(kWindowText).backColor(kScrollBar);
    };
    create({
        label(RT_CONTROL(st_1), 91, 152, "卡号"),
        label(RT_CONTROL(st_2), 91, 348, "姓名"),
        label(RT_CONTROL(st_3), 91, 544, "单位"),
        label(RT_CONTROL(st_4), 91, 740, "部门"),
        label(RT_CONTROL(st_5), 1120, 152, "上笔余额"),
        label(RT_CONTROL(st_6), 1120, 348, "余        额"),
        label(RT_CONTROL(st_7), 1120, 544, "上笔日期"),
        label(RT_CONTROL(st_8), 1120, 740, "标       志"),
        RT_CONTROL(sle_1).at(361, 144, 585, 96).font(arial10).backColor(kWhite).tab(10),
        field(RT_CONTROL(sle_2), 361, 340, 585),
        field(RT_CONTROL(sle_3), 361, 536, 740),
        field(RT_CONTROL(sle_4), 361, 732, 740),
        field(RT_CONTROL(sle_5), 1449, 144, 512),
        field(RT_CONTROL(sle_7), 1449, 340, 512),
        field(RT_CONTROL(sle_8), 1449, 536, 512),
        field(RT_CONTROL(sle_9), 1449, 732, 512),
        RT_CONTROL(cb_1).at(1275, 1008, 311, 108).text(QStringLiteral("确定")).font(arial10).tab(20),
        RT_CONTROL(cb_2).at(1650, 1008, 311, 108).text(QStringLiteral("退出")).font(arial10).tab(40),
        RT_CONTROL(gb_1).at(46, 40, 1984, 904).text(QStringLiteral(" 客户信息 ")).font(arial9).textColor(kWhite)
            .backColor(kBack),
    });
    // Enter on "退出" is its key script's own.
    cb_2.setEnterActsAsClick(false);

    bind(sle_1.onModified, &w_sellcard_manage::sle_1_modified);
    bind(cb_1.onClicked, &w_sellcard_manage::cb_1_clicked);
    bind(cb_2.onClicked, &w_sellcard_manage::cb_2_clicked);
    bind(cb_2.onKey, &w_sellcard_manage::cb_2_uo_keydown);
}

void w_sellcard_manage::open()
{
    // Only an administrator recharges directly.
    if (!g_lev.isEmpty() && g_lev != QLatin1String("9")) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("非主管不能直接充值!"));
        rt::Close(this);
        return;
    }
    rt::Open(QStringLiteral("w_addvalue"), this);
    sle_1.SetFocus();
}

void w_sellcard_manage::key(int)
{
    if (rt::KeyDown(rt::KeyEscape)) {
        rt::Close(this);
        return;
    }
    // "确定" is the window's default button: Enter in the card field presses it, once the
    // field's own Enter (the lookup of a changed number) has run.
    if (rt::KeyDown(rt::KeyEnter) && focusedControl() == &sle_1)
        QTimer::singleShot(0, this, [this] {
            if (isOpen()) cb_1_clicked();
        });
}

void w_sellcard_manage::clear_fields()
{
    // All eight edits are emptied, the card field included.
    for (rt::SingleLineEdit *f : {&sle_1, &sle_2, &sle_3, &sle_4, &sle_5, &sle_7, &sle_8, &sle_9}) f->setText({});
}

void w_sellcard_manage::sle_1_modified()
{
    // The flag drops to "0" first, so a number that fails any check below leaves no card ready for
    // "确定".
    cardno_flag = QStringLiteral("0");
    const QString cardno = sle_1.Text();
    // A number whose length differs from g_cardlen is refused before the database is read. The
    // text is selected from its first character, up to 10 characters, so that typing replaces it.
    if (cardno.size() != g_cardlen) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号必须为") + QString::number(g_cardlen) + QStringLiteral("位!"),
                       rt::Icon::StopSign);
        sle_1.SelectText(1, 10);
        sle_1.SetFocus();
        return;
    }
    rt::Transaction &sqlca = rt::sqlca();
    QString name, dw, bm, scye, ye, bz;
    rt::Value scfsrq;
    sqlca.select_into(QStringLiteral("SELECT sell_user.name , sell_user.dw , sell_user.bm , sell_user.scye , sell_user.ye , "
                                     "sell_user.scfsrq , sell_user.bz FROM sell_user WHERE sell_user.id = :id "),
                      {{QStringLiteral("id"), cardno}}, {&name, &dw, &bm, &scye, &ye, &scfsrq, &bz});
    sql_error();
    // A card not found clears every field and returns the focus to the card field. Another
    // database error, or a state other than "0" (NULL included), only shows a box and leaves the
    // fields as they were.
    if (sqlca.sqlcode == 100) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号不存在! 请重新输入!"), rt::Icon::StopSign);
        clear_fields();
        sle_1.SetFocus();
        return;
    }
    if (sqlca.sqlcode != 0) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("数据库操作错!"));
        return;
    }
    if (bz.isNull() || bz != QLatin1String("0")) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡状态错!"));
        return;
    }
    sle_2.setText(name);
    sle_3.setText(dw);
    sle_4.setText(bm);
    sle_5.setText(scye);
    sle_7.setText(ye);
    // scfsrq shows as its yyyy-MM-dd date, or stays empty when NULL.
    sle_8.setText(scfsrq.isNull() ? QString() : scfsrq.toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    sle_9.setText(bz);
    // vg_cardno is set only for a card that passed every check, just before the flag turns "1".
    vg_cardno = cardno;
    cardno_flag = QStringLiteral("1");
}

void w_sellcard_manage::cb_1_clicked()
{
    if (cardno_flag == QLatin1String("1")) {
        // Only the word the add-points window leaves now counts: a word an earlier window left
        // in the message record is no recharge.
        rt::message().StringParm.clear();
        rt::Open(QStringLiteral("w_addvalue"), this);
        // The reply is read once Open returns. Any other word, or none, shows nothing, and the
        // fields are cleared in either case.
        if (rt::message().StringParm == QLatin1String("insert_ok"))
            rt::messagebox(QStringLiteral("提示"), QStringLiteral("充值成功! 按回车继续!"));
    }
    clear_fields();
    sle_1.SetFocus();
}

// The button closes with "insert_ok" as the reply, while Escape, and Enter on the button, close
// with no reply set here.
void w_sellcard_manage::cb_2_clicked() { rt::CloseWithReturn(this, QStringLiteral("insert_ok")); }

void w_sellcard_manage::cb_2_uo_keydown()
{
    // Enter closes the window, and up or down moves the focus to "确定".
    if (rt::KeyDown(rt::KeyEnter)) rt::Close(this);
    else if (rt::KeyDown(rt::KeyUpArrow) || rt::KeyDown(rt::KeyDownArrow)) cb_1.SetFocus();
}
