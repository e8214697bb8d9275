/*
 * Shows how many cards are in each state and in all, and opens the windows of the card-level
 * actions. show_counts() reads the five counts together at open, and again whenever the timer
 * finds "reflash" in the shared message record; timer() then overwrites that text, so one request
 * gives one recount. Each button has a click handler and most have a key script: first_key_down()
 * runs the first matching key, so arrows move focus around the grid and Enter does the button's
 * action, since the runtime's own Enter-as-click is switched off. Recycling closed card numbers
 * happens here as one change; the other actions open their own windows.
 */
#include "cardmgmt/w_manage.h"

#include "core/change.h"
#include "core/globals.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "operators/oper.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_manage);

namespace {
const long kBack = style::window_blue;
// The message text that asks timer() for a recount; pb_1_clicked sets it after recycling.
const QString kReflash = QStringLiteral("reflash");

// The card counts, in the order the fields show them: normal, frozen, lost, closed, all.
const char *const kCountSql[] = {
    "select count ( *) from sell_user where bz =0 ",
    "select count ( *) from sell_user where bz =1 ",
    "select count ( *) from sell_user where bz =2 ",
    "select count ( *) from sell_user where bz =3 ",
    "select count ( *) from sell_user ",
};
}

// The controls come from shared lambdas: red underlined action links, plain buttons in one column
// at x 110, and for each count row a yellow label, a bold count field and the unit text at the
// same height.
w_manage::w_manage() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::磁卡管理::: "));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setBackColor(kBack);
    setSizeUnits(2560, 1640);
    const rt::Font song10 = style::new_song(10), bold12 = style::arial(12, 700);
    const rt::Font link = style::underlined(song10);
    const long yellow = style::caption_yellow, white = style::white, red = style::red;
    const auto action = [&](rt::ControlDef &&line, int x, int y, const char *caption, int tab) {
        return std::move(line).at(x, y, 640, 104).text(QString::fromUtf8(caption)).font(link).textColor(red).tab(tab);
    };
    const auto button = [&](rt::ControlDef &&line, int y, const char *caption, int tab) {
        return std::move(line).at(110, y, 640, 104).text(QString::fromUtf8(caption)).font(song10).tab(tab);
    };
    const auto label = [&](rt::ControlDef &&line, int y, const char *caption) {
        return std::move(line).at(960, y, 480, 88).text(QString::fromUtf8(caption)).font(song10).textColor(yellow)
            .backColor(kBack);
    };
    // The count field sits 8 units above its row's label and shows a single space until
    // show_counts fills it.
    const auto count = [&](rt::ControlDef &&line, int y) {
        return std::move(line).at(1460, y - 8, 480, 100).text(QStringLiteral(" ")).font(bold12);
    };
    const auto unit = [&](rt::ControlDef &&line, int y) {
        return std::move(line).at(1960, y, 120, 88).text(QStringLiteral("张")).font(song10).textColor(yellow)
            .backColor(kBack);
    };
    create({
        action(RT_CONTROL(pb_4), 1640, 1060, "积分卡挂失换卡", 120),
        action(RT_CONTROL(pb_1), 1640, 860, "销户卡卡号回收", 110),
        action(RT_CONTROL(pb_3), 960, 860, "积分卡销户", 100),
        action(RT_CONTROL(pb_2), 960, 1060, "积分卡积分清零", 90),
        RT_CONTROL(p_1).at(2160, 1460, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")),
        button(RT_CONTROL(cb_9), 1060, "解除冻/挂", 80),
        unit(RT_CONTROL(st_10), 660),
        unit(RT_CONTROL(st_9), 540),
        unit(RT_CONTROL(st_8), 420),
        unit(RT_CONTROL(st_7), 300),
        unit(RT_CONTROL(st_6), 180),
        count(RT_CONTROL(sle_5), 660),
        count(RT_CONTROL(sle_4), 540),
        count(RT_CONTROL(sle_3), 420),
        count(RT_CONTROL(sle_2), 300),
        count(RT_CONTROL(sle_1), 180),
        label(RT_CONTROL(st_5), 660, "总发卡数量"),
        label(RT_CONTROL(st_4), 540, "销户卡数量"),
        label(RT_CONTROL(st_3), 420, "挂失卡数量"),
        label(RT_CONTROL(st_2), 300, "冻结卡数量"),
        label(RT_CONTROL(st_1), 180, "正常卡数量"),
        button(RT_CONTROL(cb_6), 860, "积分卡挂失", 60),
        button(RT_CONTROL(cb_5), 670, "卡有效期提醒", 50),
        button(RT_CONTROL(cb_4), 480, "改积分卡信息", 40),
        button(RT_CONTROL(cb_3), 290, "积分卡重写磁", 30),
        button(RT_CONTROL(cb_2), 100, "积分卡测试", 20),
        RT_CONTROL(gb_1).at(37, 8, 2480, 1420).text(QStringLiteral("积分卡管理 ")).font(song10).textColor(white)
            .backColor(kBack),
        // From the top left of the count block around its five rows.
        RT_CONTROL(r_1).at(930, 140, 1180, 640),
    });
    // Enter acts through the key scripts only (on "卡有效期提醒" it freezes instead of listing
    // expiring cards); the two buttons without a key script do nothing on Enter.
    for (rt::CommandButton *b : {&cb_9, &cb_6, &cb_5, &cb_4, &cb_3, &cb_2}) b->setEnterActsAsClick(false);
    for (rt::PictureButton *b : {&pb_4, &pb_1, &pb_3, &pb_2, &p_1}) b->setEnterActsAsClick(false);

    // Every action has its click bound. All of them except pb_4 and pb_1 also have a key script
    // handling Enter and the arrows.
    bind(pb_4.onClicked, &w_manage::pb_4_clicked);
    bind(pb_1.onClicked, &w_manage::pb_1_clicked);
    bind(pb_3.onClicked, &w_manage::pb_3_clicked);
    bind(pb_3.onKey, &w_manage::pb_3_uo_onkeydown);
    bind(pb_2.onClicked, &w_manage::pb_2_clicked);
    bind(pb_2.onKey, &w_manage::pb_2_uo_keydown);
    bind(cb_9.onClicked, &w_manage::cb_9_clicked);
    bind(cb_9.onKey, &w_manage::cb_9_uo_keydown);
    bind(cb_6.onClicked, &w_manage::cb_6_clicked);
    bind(cb_6.onKey, &w_manage::cb_6_uo_keydown);
    bind(cb_5.onClicked, &w_manage::cb_5_clicked);
    bind(cb_5.onKey, &w_manage::cb_5_uo_keydown);
    bind(cb_4.onClicked, &w_manage::cb_4_clicked);
    bind(cb_4.onKey, &w_manage::cb_4_uo_keydown);
    bind(cb_3.onClicked, &w_manage::cb_3_clicked);
    bind(cb_3.onKey, &w_manage::cb_3_uo_keydown);
    bind(cb_2.onClicked, &w_manage::cb_2_clicked);
    bind(cb_2.onKey, &w_manage::cb_2_uo_keydown);
    bind(p_1.onClicked, &w_manage::p_1_clicked);
    bind(p_1.onKey, &w_manage::p_1_uo_keydown);
}

// ---- Opening, the counts and the timer -------------------------------------------------------

void w_manage::open()
{
    // Below admin level, the clearing, recycling and closing links are greyed; the lost-card
    // exchange link pb_4 stays usable.
    if (g_lev != oper_lev::admin) {
        pb_2.SetEnabled(false);
        pb_1.SetEnabled(false);
        pb_3.SetEnabled(false);
    }
    // check_prems must return exactly 1; any other value greys the button.
    if (check_prems(Prem::ChangeCard) != 1) cb_4.SetEnabled(false);
    if (check_prems(Prem::RewriteCard) != 1) cb_3.SetEnabled(false);
    show_counts();
    // The timer starts only after the first counts are shown; each tick calls timer().
    Timer(0.5);
}

void w_manage::show_counts()
{
    rt::Transaction &sqlca = rt::sqlca();
    // The counts are read in the order of kCountSql, which matches sle_1 through sle_5.
    long counts[5] = {};
    for (int i = 0; i < 5; ++i) {
        sqlca.select_into(QString::fromUtf8(kCountSql[i]), {}, {&counts[i]});
        // A count the database refused leaves every field as it was: a mix of new and old
        // figures would not add up.
        if (sqlca.sqlcode != 0) return;
    }
    rt::SingleLineEdit *fields[5] = {&sle_1, &sle_2, &sle_3, &sle_4, &sle_5};
    // Written only after all five reads have succeeded. The leading space matches the field's
    // initial text, so 120 normal cards show as " 120".
    for (int i = 0; i < 5; ++i) fields[i]->setText(QLatin1Char(' ') + QString::number(counts[i]));
}

void w_manage::timer()
{
    rt::Message &message = rt::message();
    // Any other text, including the "onflash" left by an earlier tick, leaves the counts alone.
    if (message.StringParm != kReflash) return;
    show_counts();
    // One "reflash", one recount, whatever its outcome.
    message.StringParm = QStringLiteral("onflash");
}

void w_manage::key(int)
{
    // Escape closes the window without a return value, unlike the exit picture.
    if (rt::KeyDown(rt::KeyEscape)) rt::Close(this);
}

// The list order decides which action wins when several of the listed keys are down together; only
// one action runs per event.
void w_manage::first_key_down(std::initializer_list<KeyAction> keys)
{
    for (const KeyAction &k : keys)
        if (rt::KeyDown(k.first)) {
            k.second();
            return;
        }
}

// w_updcard receives the mode text as its parameter, with this window as parent; this file uses
// card_xh, card_jdg, card_gs and card_dj.
void w_manage::open_updcard(const QString &mode) { rt::OpenWithParm(QStringLiteral("w_updcard"), mode, this); }

// ---- The action buttons -----------------------------------------------------------------------

void w_manage::pb_4_clicked() { rt::Open(QStringLiteral("w_transfer"), this); }

// Recycling the numbers of closed cards: their member rows go, their journal rows stay.
void w_manage::pb_1_clicked()
{
    // Two Yes answers are needed before anything is read or deleted.
    if (rt::messagebox(QStringLiteral("提示！"),
                       QStringLiteral("销户积分卡【卡号回收】将彻底删除销户积分卡信息，\r 使您可以重新启用该卡号，是否继续？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 2) != rt::Yes)
        return;
    if (rt::messagebox(QStringLiteral("再次提示！"), QStringLiteral("该操作将不可恢复，是否继续？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 2) != rt::Yes)
        return;
    rt::Transaction &sqlca = rt::sqlca();
    long closed = 0;
    // The closed cards are counted first, so that having none gets its own message instead of a
    // change that deletes nothing.
    sqlca.select_into(QStringLiteral("select count ( *) from sell_user where bz =3 "), {}, {&closed});
    if (sqlca.sqlcode != 0) {
        // A count that failed says nothing about closed cards: no "nothing to recycle".
        sql_error();
        return;
    }
    if (closed <= 0) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("系统中没有销户的积分卡！无需回收！"));
        return;
    }
    // If the delete or the commit fails, commit() returns false, and the method returns without
    // the success box or the recount request.
    Change c;
    c.exec(QStringLiteral("delete from sell_user where bz =3 "), {}, Rows::Some);
    if (!c.commit()) return;
    rt::messagebox(QStringLiteral("提示"), QStringLiteral("操作成功！您可以重新使用已销户的积分卡号了！"));
    // The counts on screen stay as they were until the next tick of timer() sees this text.
    rt::message().StringParm = kReflash;
}

void w_manage::pb_3_clicked() { open_updcard(QStringLiteral("card_xh")); }

void w_manage::pb_3_uo_onkeydown()
{
    // From the closing link, Left goes to cb_6 in the button column and Down goes to pb_2 below
    // it.
    first_key_down({{rt::KeyEnter, [this] { pb_3_clicked(); }},
                    {rt::KeyRightArrow, [this] { pb_1.SetFocus(); }},
                    {rt::KeyLeftArrow, [this] { cb_6.SetFocus(); }},
                    {rt::KeyDownArrow, [this] { pb_2.SetFocus(); }}});
}

void w_manage::pb_2_clicked() { rt::Open(QStringLiteral("w_jfql"), this); }

void w_manage::pb_2_uo_keydown()
{
    // Enter is listed last here, so when an arrow and Enter are both down, the arrow wins.
    first_key_down({{rt::KeyRightArrow, [this] { pb_1.SetFocus(); }},
                    {rt::KeyLeftArrow, [this] { cb_9.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { pb_3.SetFocus(); }},
                    {rt::KeyEnter, [this] { pb_2_clicked(); }}});
}

void w_manage::cb_9_clicked() { open_updcard(QStringLiteral("card_jdg")); }

void w_manage::cb_9_uo_keydown()
{
    first_key_down({{rt::KeyEnter, [this] { cb_9_clicked(); }},
                    {rt::KeyUpArrow, [this] { cb_6.SetFocus(); }},
                    {rt::KeyRightArrow, [this] { pb_2.SetFocus(); }}});
}

void w_manage::cb_6_clicked() { open_updcard(QStringLiteral("card_gs")); }

void w_manage::cb_6_uo_keydown()
{
    first_key_down({{rt::KeyEnter, [this] { cb_6_clicked(); }},
                    {rt::KeyRightArrow, [this] { pb_3.SetFocus(); }},
                    {rt::KeyDownArrow, [this] { cb_9.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { cb_5.SetFocus(); }}});
}

// A click lists the cards about to expire; Enter on the same button freezes a card.
void w_manage::cb_5_clicked() { rt::Open(QStringLiteral("w_validalarm")); }

// Enter opens w_updcard in card_dj mode, not the expiry list that a click opens. Down and Up move
// to cb_6 and cb_4.
void w_manage::cb_5_uo_keydown()
{
    first_key_down({{rt::KeyEnter, [this] { open_updcard(QStringLiteral("card_dj")); }},
                    {rt::KeyDownArrow, [this] { cb_6.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { cb_4.SetFocus(); }}});
}

// cb_4 and cb_3 open the same w_rwrite window, told apart by the parameter "updcard" or "rwrite".
void w_manage::cb_4_clicked() { rt::OpenWithParm(QStringLiteral("w_rwrite"), QStringLiteral("updcard"), this); }

void w_manage::cb_4_uo_keydown()
{
    first_key_down({{rt::KeyEnter, [this] { cb_4_clicked(); }},
                    {rt::KeyDownArrow, [this] { cb_5.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { cb_3.SetFocus(); }}});
}

void w_manage::cb_3_clicked() { rt::OpenWithParm(QStringLiteral("w_rwrite"), QStringLiteral("rwrite"), this); }

void w_manage::cb_3_uo_keydown()
{
    first_key_down({{rt::KeyEnter, [this] { cb_3_clicked(); }},
                    {rt::KeyDownArrow, [this] { cb_4.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { cb_2.SetFocus(); }}});
}

// The card test reads a card in typed-entry mode as well.
void w_manage::cb_2_clicked()
{
    // Set before the open, so the flag is already in place when w_readcard starts.
    vg_open_flag = QStringLiteral("w_testcard");
    rt::Open(QStringLiteral("w_readcard"), this);
}

void w_manage::cb_2_uo_keydown()
{
    first_key_down({{rt::KeyEnter, [this] { cb_2_clicked(); }},
                    {rt::KeyDownArrow, [this] { cb_3.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { cb_2.SetFocus(); }}});
}

// ---- The exit picture -------------------------------------------------------------------------

void w_manage::p_1_clicked() { rt::CloseWithReturn(this, QStringLiteral("sell_ok")); }

void w_manage::p_1_uo_keydown()
{
    // Enter closes with "insert_ok", while a click on the same picture returns "sell_ok". Down and
    // Up wrap to cb_2 at the top and cb_9 at the bottom of the button column.
    first_key_down({{rt::KeyDownArrow, [this] { cb_2.SetFocus(); }},
                    {rt::KeyUpArrow, [this] { cb_9.SetFocus(); }},
                    {rt::KeyEnter, [this] { rt::CloseWithReturn(this, QStringLiteral("insert_ok")); }}});
}
