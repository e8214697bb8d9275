/*
 * Shows the member of a card number and collects price lines in dw_1. The card number comes from
 * vg_cardno after a swipe when g_hkbz is "0", or is typed into sle_1. Leaving sle_1 runs
 * get_user_msg, which fills the member fields, records the card in looked_up_ and starts the first
 * line. Enter in the grid moves from price to quantity to the next line, and a zero price moves
 * the focus to pay or exit. Paying passes looked_up_, the member fields and every grid row to
 * pay_price_list, and every outcome closes the window.
 */
#include "storedvalue/w_post.h"

#include "core/globals.h"
#include "core/style.h"
#include "runtime/application.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "storedvalue/price_payment.h"

RT_REGISTER_WINDOW(w_post);

namespace {
const long kBack = style::window_blue, kYellow = style::caption_yellow, kWhite = style::white;
}

w_post::w_post() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::: 信息录入 ::::"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(kBack);
    setSizeUnits(2235, 1264);
    const rt::Font arial10 = style::arial(10), arial12 = style::arial(12), arial12bold = style::arial(12, 700),
                   song10 = style::song(10);
    // Every label shares x 101 and a 192 by 104 box; only its row y differs.
    const auto label = [&](rt::ControlDef &&line, int y, const char *text) {
        return std::move(line).at(101, y, 192, 104).text(QString::fromUtf8(text)).font(arial12).textColor(kYellow)
            .backColor(kBack);
    };
    const auto group = [&](rt::ControlDef &&line, const char *text) {
        return std::move(line).text(QString::fromUtf8(text)).font(song10).textColor(kWhite).backColor(kBack);
    };
    create({
        label(RT_CONTROL(st_1), 168, "卡号"),
        label(RT_CONTROL(st_2), 328, "姓名"),
        label(RT_CONTROL(st_3), 488, "单位"),
        label(RT_CONTROL(st_4), 652, "余额"),
        RT_CONTROL(sle_1).at(297, 168, 498, 100).font(arial10).tab(10),
        RT_CONTROL(sle_2).at(297, 324, 498, 100).font(arial10).backColor(kWhite),
        RT_CONTROL(sle_3).at(297, 480, 498, 100).font(arial10).backColor(kWhite),
        RT_CONTROL(sle_4).at(302, 636, 498, 104).font(arial12bold).backColor(kWhite),
        RT_CONTROL(dw_1).at(946, 116, 1179, 844).text(QStringLiteral("d_price")).tab(20),
        RT_CONTROL(p_2).at(1403, 1048, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button1.gif")).tab(30),
        RT_CONTROL(p_1).at(1806, 1048, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")).tab(40),
        group(RT_CONTROL(gb_1).at(37, 36, 818, 976), " 信息栏 "),
        group(RT_CONTROL(gb_2).at(891, 36, 1280, 976), " 付费栏 "),
    });
    // Enter on the pictures is their own key script's.
    p_2.setEnterActsAsClick(false);
    p_1.setEnterActsAsClick(false);

    bind(sle_1.onKey, &w_post::sle_1_uo_enter);
    bind(sle_1.onLoseFocus, &w_post::sle_1_losefocus);
    bind(dw_1.onEnterKey, &w_post::dw_1_enterkey);
    bind(p_2.onClicked, &w_post::p_2_clicked);
    bind(p_2.onKey, &w_post::p_2_on_keydown);
    bind(p_1.onClicked, &w_post::p_1_clicked);
    bind(p_1.onKey, &w_post::p_1_on_keydown);
}

void w_post::open()
{
    // The list starts empty. The table keeps the last payment's lines until the next payment
    // replaces them inside its own transaction, so an opened window leaves no work pending
    // while the operator types.
    rt::Transaction &sqlca = rt::sqlca();
    long lines = 0;
    // The count only proves that sell_temp can be read; the number itself is not used.
    sqlca.select_into(QStringLiteral("select count ( *) from sell_temp "), {}, {&lines});
    if (sqlca.sqlcode != 0) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("打开数据表错误!"));
        rt::Close(this);
        return;
    }
    dw_1.SetTransObject(sqlca);
    dw_1.Reset();
    // With g_hkbz "0" the card comes from vg_cardno. Exactly 6 characters are looked up at once
    // and vg_cardno is emptied once used. 4, 5 or more than 6 characters give the bad-number box,
    // and 3 or fewer the reader box; both close the window. Any other g_hkbz leaves sle_1 for
    // typing.
    if (g_hkbz == QLatin1String("0")) {
        const qsizetype n = vg_cardno.size();
        if (n == 6) {
            sle_1.setText(vg_cardno);
            vg_cardno.clear();
            get_user_msg();
        } else if (n > 3) {
            rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号有误错误!"));
            rt::Close(this);
        } else {
            rt::messagebox(QStringLiteral("错误!"), QStringLiteral("读卡器或划卡错误!"));
            rt::Close(this);
        }
    }
}

void w_post::key(int)
{
    if (rt::KeyDown(rt::KeyEscape)) rt::Close(this);
}

void w_post::sle_1_uo_enter()
{
    // Only Enter acts here: it is replayed as key code 9 pressed (flag 0) and released (flag 2).
    // The lookup itself runs from sle_1_losefocus, not from this handler.
    if (!rt::KeyDown(rt::KeyEnter)) return;
    rt::keybd_event(9, 0, 0, 0);
    rt::keybd_event(9, 0, 2, 0);
}

void w_post::sle_1_losefocus() { get_user_msg(); }

void w_post::get_user_msg()
{
    rt::Transaction &sqlca = rt::sqlca();
    const QString cardno = sle_1.Text();
    QString v_name, v_dw;
    rt::Decimal v_ye;
    rt::Value v_bz;
    sqlca.select_into(QStringLiteral("select name , dw , ye , bz from sell_user where id = :id "),
                      {{QStringLiteral("id"), cardno}}, {&v_name, &v_dw, &v_ye, &v_bz});
    const auto refuse = [this](const char *text) {
        rt::messagebox(QStringLiteral("提示!"), QString::fromUtf8(text));
        rt::Close(this);
    };
    // Every failed lookup closes the window: card not found (sqlcode 100), another database error,
    // or a state other than "0". A NULL state reads as empty and falls through to the state-error
    // box.
    if (sqlca.sqlcode == 100) return refuse("该卡号不存在或该户已销户!");
    if (sqlca.sqlcode != 0) return refuse("打开数据库错误!按任意键退出!");
    const QString state = v_bz.isNull() ? QString() : v_bz.toString();
    if (state == QLatin1String("1")) return refuse("该卡已冻结!");
    if (state == QLatin1String("2")) return refuse("该卡已挂失!");
    if (state == QLatin1String("3")) return refuse("该卡已销户!");
    if (state != QLatin1String("0")) return refuse("该卡状态错!");

    sle_2.setText(v_name);
    sle_3.setText(v_dw);
    sle_4.setText(v_ye.toString() + QStringLiteral("元"));
    // Only from here can a payment charge this card; without a successful lookup looked_up_ stays
    // empty and pay_price_list fails the payment.
    looked_up_ = cardno;

    // The new line goes after the current row, or is appended when the current row is the last. On
    // an empty grid GetRow() is 0, so before is 1, which is above rowCount() 0, and becomes 0.
    long before = dw_1.GetRow() + 1;
    if (before > dw_1.rowCount()) before = 0;   // after the last row: appended
    const long row = dw_1.InsertRow(before);
    dw_1.SetFocus();
    // Numbering restarts at 1 on each lookup, and that number is written into row 1's id.
    v_number = 1;
    dw_1.SetItem(1, QStringLiteral("id"), v_number);
    dw_1.SetRow(row);
    dw_1.SetColumn(QStringLiteral("unitprice"));
}

// Returns 0 only when a zero price ends the entry, and 1 in every other case.
int w_post::dw_1_enterkey()
{
    if (dw_1.AcceptText() != 1) return 1;
    if (dw_1.GetColumn() != dw_1.columnCount()) {
        // Enter moves on like the grid's Tab: from the unit price to the quantity's cell.
        dw_1.pressTab();
        return 1;
    }
    const long row = dw_1.GetRow();
    const rt::Value price = dw_1.GetItem(row, QStringLiteral("unitprice"));
    // A NULL price is not a zero price: that line carries on like any other.
    if (!price.isNull() && price.toDecimal() == rt::Decimal()) {
        // A line priced 0 ends the entry.
        if (dw_1.ModifiedCount() <= 1) p_1.SetFocus();
        else p_2.SetFocus();
        return 0;
    }
    if (row != dw_1.rowCount()) {
        // Like Tab from the last column: the next line's unit price.
        dw_1.ScrollToRow(row + 1);
        dw_1.SetColumn(2);
        return 1;
    }
    // On the last row a new line is appended, numbered one above the previous line, and its unit
    // price becomes the current cell.
    dw_1.InsertRow(0);
    dw_1.ScrollToRow(row + 1);
    dw_1.SetColumn(2);
    ++v_number;
    dw_1.SetItem(dw_1.GetRow(), QStringLiteral("id"), v_number);
    return 1;
}

int w_post::insert_sell_temp()
{
    PricePayment p;
    // The card is the one from the last successful lookup, whatever sle_1 shows now; name and unit
    // come from the fields as displayed.
    p.cardno = looked_up_;
    p.name = sle_2.Text();
    p.unit = sle_3.Text();
    p.when = rt::storedDateTime(rt::now());
    PayOutcome r;
    // If the grid rejects its pending text, nothing is posted and r keeps its default Failed, so
    // the save-failure box shows.
    if (dw_1.AcceptText() == 1) {
        // Every row is passed, the closing zero-priced line included; pay_price_list totals only
        // lines whose price and quantity are both non-zero.
        for (long row = 1; row <= dw_1.rowCount(); ++row)
            p.lines.push_back({dw_1.GetItem(row, QStringLiteral("id")), dw_1.GetItem(row, QStringLiteral("unitprice")),
                               dw_1.GetItem(row, QStringLiteral("sell_num"))});
        r = pay_price_list(p);
    }
    // A paid list closes only this window, with "insert_ok". A short balance or a failure shows
    // its box and then closes this window and the swipe window through close_after_payment.
    switch (r.kind) {
    case PayOutcome::Paid:
        rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
        return 0;
    case PayOutcome::Short:
        rt::messagebox(QStringLiteral("提示信息"),
                       QStringLiteral("余额不足!帐户余额为") + r.balance.toString() + QStringLiteral("元"));
        break;
    case PayOutcome::Failed:
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("数据保存失败!"));
        break;
    }
    close_after_payment();
    return -1;
}

void w_post::close_after_payment()
{
    // The swipe window is found by name and closed only if it is open.
    if (rt::Window *swipe = rt::Application::instance().findOpen(QStringLiteral("w_readcard"))) rt::Close(swipe);
    rt::Close(this);
}

void w_post::p_2_clicked() { insert_sell_temp(); }

void w_post::p_2_on_keydown()
{
    // The arrows switch between the two pictures, and Enter pays.
    if (rt::KeyDown(rt::KeyLeftArrow) || rt::KeyDown(rt::KeyRightArrow)) p_1.SetFocus();
    else if (rt::KeyDown(rt::KeyEnter)) insert_sell_temp();
}

void w_post::p_1_clicked() { rt::Close(this); }

void w_post::p_1_on_keydown()
{
    if (rt::KeyDown(rt::KeyEnter)) rt::Close(this);
    else if (rt::KeyDown(rt::KeyLeftArrow) || rt::KeyDown(rt::KeyRightArrow)) p_2.SetFocus();
}
