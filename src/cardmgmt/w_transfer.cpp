/*
 * Loss-and-transfer window. sle_1_modified looks up the lost card in sell_user and keeps it in
 * old_cardno_. sle_2_modified accepts a new number only when no sell_user row has it, and keeps it
 * in new_cardno_. Both the confirm button's click and its Enter key call transfer(). transfer()
 * acts only while both kept numbers still match their fields, asks once more, passes both to
 * transfer_card and, on commit, clears everything through forget(). Both lookups must succeed
 * first: until then the confirm does nothing.
 */
#include "cardmgmt/w_transfer.h"

#include "card/card_number.h"
#include "cardmgmt/card_transfer.h"
#include "core/globals.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_transfer);

namespace {
const long kBack = style::window_blue;
// The bare balance caption that st_3 and st_4 start with, and that forget_old_card puts back on
// st_3 in place of an empty text.
const QString kBalanceCaption = QStringLiteral("积分余额");
}

// Lays out the window in its own size units and binds the handlers. The info and prompt lambdas
// give each caption the same height, font, yellow text and background, so each line varies only in
// position and text.
w_transfer::w_transfer() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("积分卡转卡"));
    setBackColor(kBack);
    setSizeUnits(2240, 900);
    const rt::Font tahoma9 = style::tahoma(9), tahoma10 = style::tahoma(10),
        tahoma11 = style::tahoma(11), tahoma12 = style::tahoma(12);
    const long yellow = style::caption_yellow, text = style::window_text;
    const auto info = [&](rt::ControlDef &&line, int x, int y, int w, const QString &t) {
        return std::move(line).at(x, y, w, 96).text(t).font(tahoma10).textColor(yellow).backColor(kBack);
    };
    const auto prompt = [&](rt::ControlDef &&line, int y, const char *t) {
        return std::move(line).at(90, y, 600, 100).text(QString::fromUtf8(t)).font(tahoma11).textColor(yellow)
            .backColor(kBack);
    };
    create({
        prompt(RT_CONTROL(st_1), 96, "请输入挂失卡号"),
        RT_CONTROL(sle_1).at(720, 84, 640, 108).font(tahoma12).textColor(text).tab(10),
        info(RT_CONTROL(st_3), 1420, 100, 700, kBalanceCaption),
        info(RT_CONTROL(st_name), 90, 270, 1000, QStringLiteral("name")),
        info(RT_CONTROL(st_cphm), 1140, 270, 980, QStringLiteral("cphm")),
        prompt(RT_CONTROL(st_2), 436, "请输入换卡卡号"),
        RT_CONTROL(sle_2).at(720, 424, 640, 108).font(tahoma12).textColor(text).tab(20),
        info(RT_CONTROL(st_4), 1420, 440, 700, kBalanceCaption),
        RT_CONTROL(cb_1).at(1120, 716, 440, 112).text(QStringLiteral("确定")).font(tahoma9).tab(40),
        RT_CONTROL(cb_2).at(1640, 716, 440, 112).text(QStringLiteral("退出")).font(tahoma9).tab(50),
        // Last, so that it lies under the fields it frames.
        RT_CONTROL(gb_1).at(40, 16, 2140, 640).backColor(kBack),
    });
    // Enter on the confirm button runs its key script, which transfers as the click does.
    cb_1.setEnterActsAsClick(false);
    bind(sle_1.onModified, &w_transfer::sle_1_modified);
    bind(sle_2.onModified, &w_transfer::sle_2_modified);
    bind(cb_1.onClicked, &w_transfer::cb_1_clicked);
    bind(cb_1.onKey, &w_transfer::cb_1_on_keydown);
    bind(cb_2.onClicked, &w_transfer::cb_2_clicked);
}

// Empties the name and mobile captions, which otherwise show their layout placeholders until the
// first lookup.
void w_transfer::open()
{
    st_name.setText(QString());
    st_cphm.setText(QString());
}

// ---- The old card and the new number ----------------------------------------------------------

void w_transfer::sle_1_modified()
{
    // The typed text goes through chg_cardno and is written back, so the field, the query and
    // old_cardno_ hold the same text that transfer() later compares.
    sle_1.setText(chg_cardno(sle_1.Text()));
    const QString cardno = sle_1.Text();
    rt::Transaction &sqlca = rt::sqlca();
    rt::Row row;
    sqlca.select_row(QStringLiteral("SELECT name , shouji , ye FROM sell_user WHERE sell_user.id = :id"),
                     {{QStringLiteral("id"), cardno}}, &row);
    // sql_error runs before the sqlcode tests, so the error branch below only forgets the card and
    // shows nothing more.
    sql_error();
    // 100 means no row: the number is refused and the field emptied. old_cardno_ is cleared so
    // that a confirm cannot act on a card looked up earlier.
    if (sqlca.sqlcode == 100) {
        old_cardno_.clear();
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号不存在!"));
        sle_1.setText(QString());
        return;
    }
    if (sqlca.sqlcode != 0) {
        old_cardno_.clear();
        return;
    }
    // A null balance shows the caption alone; otherwise the decimal follows it, e.g. ye 120.5
    // gives the caption and 120.5.
    const rt::Value ye = row[QStringLiteral("ye")];
    st_3.setText(QStringLiteral("积分余额:") + (ye.isNull() ? QString() : ye.toDecimal().toString()));
    st_name.setText(QStringLiteral("姓名：") + row[QStringLiteral("name")].toString().trimmed());
    st_cphm.setText(QStringLiteral("手机：") + row[QStringLiteral("shouji")].toString().trimmed());
    // The card is kept only after every caption is filled; focus then moves on to the new number.
    old_cardno_ = cardno;
    sle_2.SetFocus();
}

void w_transfer::sle_2_modified()
{
    sle_2.setText(chg_cardno(sle_2.Text()));
    const QString cardno = sle_2.Text();
    // Cleared before the lookup, so every outcome except a free, non-empty number leaves
    // transfer() with nothing to act on.
    new_cardno_.clear();
    rt::Transaction &sqlca = rt::sqlca();
    rt::Row row;
    sqlca.select_row(QStringLiteral("SELECT sell_user.name , sell_user.shouji FROM sell_user WHERE sell_user.id = :id"),
                     {{QStringLiteral("id"), cardno}}, &row);
    sql_error();
    // For the new card, no row is the wanted result: the number is free. An empty field also finds
    // no row and is not accepted.
    if (sqlca.sqlcode == 100) {
        if (cardno.isEmpty()) return;
        new_cardno_ = cardno;
        cb_1.SetFocus();
    } else if (sqlca.sqlcode == 0) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号已经存在!"));
        sle_2.setText(QString());
    }
}

// ---- The transfer -----------------------------------------------------------------------------

void w_transfer::cb_1_clicked() { transfer(); }

void w_transfer::cb_1_on_keydown()
{
    // Only Enter triggers the transfer; other keys on the button do nothing here.
    if (rt::KeyDown(rt::KeyEnter)) transfer();
}

// Returns the old-card half of the window to its state before a lookup.
void w_transfer::forget_old_card()
{
    old_cardno_.clear();
    sle_1.setText(QString());
    st_3.setText(kBalanceCaption);
    st_name.setText(QString());
    st_cphm.setText(QString());
}

// Clears both halves. A second confirm then finds both kept numbers empty and returns at once.
void w_transfer::forget()
{
    forget_old_card();
    new_cardno_.clear();
    sle_2.setText(QString());
}

void w_transfer::transfer()
{
    // Only the card looked up last and the number checked last, both still in their fields.
    if (old_cardno_.isEmpty() || new_cardno_.isEmpty() || sle_1.Text() != old_cardno_ ||
        sle_2.Text() != new_cardno_)
        return;
    // The time is taken before the confirmation box, so it records when the confirm was pressed,
    // not when the operator answered.
    const QString v_xt_date = rt::storedDateTime(rt::now());
    // Any answer but OK keeps both numbers, so the operator can confirm again.
    if (rt::messagebox(QStringLiteral("提示"), QStringLiteral("请再次确认挂失换卡?"), rt::Icon::Exclamation,
                       rt::Buttons::OkCancel, 1) != rt::Ok)
        return;
    // A copy is kept because forget() clears new_cardno_ before the card write is opened with this
    // number.
    const QString new_cardno = new_cardno_;
    switch (transfer_card({old_cardno_, new_cardno, v_xt_date, g_name})) {
    case TransferOutcome::Committed:
        break;
    case TransferOutcome::OldCardGone:
        // Another counter closed the card and recycled its number since the lookup: it is
        // refused as the lookup refuses a number without a member, and no longer shown.
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号不存在!"));
        forget_old_card();
        sle_1.SetFocus();
        return;
    case TransferOutcome::Failed:
        return;   // the database-error box has told it
    }
    // Reached only on commit. The window is cleared before any further box, so the same transfer
    // cannot be confirmed twice.
    forget();
    // With g_hkbz "0" the operator may write the new card: Yes opens w_writecard with the new
    // number and leaves this window open; No reports success and keeps the window for the next
    // transfer. Any other g_hkbz reports success and closes.
    if (g_hkbz == QLatin1String("0")) {
        if (rt::messagebox(QStringLiteral("提示！"), QStringLiteral("是否写卡信息？"), rt::Icon::Exclamation,
                           rt::Buttons::YesNo, 1) == rt::Yes) {
            // The transfer is committed; the card write only puts the new number on the stripe.
            rt::OpenWithParm(QStringLiteral("w_writecard"), new_cardno, this);
            return;
        }
        rt::messagebox(QStringLiteral("提示!"), QStringLiteral("磁卡换卡成功!"));
        sle_1.SetFocus();
        g_message = QStringLiteral("sell_ok");
        return;
    }
    rt::messagebox(QStringLiteral("提示!"), QStringLiteral("磁卡换卡成功!"));
    g_message = QStringLiteral("sell_ok");
    rt::Close(this);
}

// Closing drops any kept numbers with the window; nothing is written.
void w_transfer::cb_2_clicked() { rt::Close(this); }
