/*
 * Card-state window driven by the word it was opened with. mode() matches parm() against a fixed
 * table that gives the title, the state value to write and the box texts. sle_1_modified looks the
 * card up, fills the display fields and keeps the card in card_ and its state in card_bz_;
 * refuse_lookup clears both. p_2_clicked writes the mode's state through a Change. For the closing
 * mode (state 3), card_xh adds the balance write-off and a journal row to the same change before
 * it is committed.
 */
#include "cardmgmt/w_updcard.h"

#include "card/card_number.h"
#include "core/change.h"
#include "core/globals.h"
#include "core/journal.h"
#include "core/style.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_updcard);

namespace {
const long kBack = style::window_blue;

// Texts shared by the loss, freeze and undo modes; the closing mode has its own.
const char *const kQuestionLock = "对该卡进行挂失/冻结处理,是否确定?";
const char *const kChanged = "修改卡状态成功!";
const char *const kNotChanged = "修改卡状态错误!";
}

// Searches the table in order for parm(). An unknown word gives null: open then sets no title and
// p_2_clicked does nothing.
const w_updcard::Mode *w_updcard::mode() const
{
    static const Mode modes[] = {
        {"card_gs", "挂失处理", 2, kQuestionLock, kChanged, kNotChanged},
        {"card_dj", "冻结处理", 1, kQuestionLock, kChanged, kNotChanged},
        {"card_xh", "销户处理", 3, "对该卡进行销户处理,是否确定?", "销户处理成功!", "销户处理错误!"},
        {"card_jdg", "解除冻/挂处理", 0, "对该卡进行解除冻/挂处理,是否确定?", kChanged, kNotChanged},
    };
    for (const Mode &m : modes)
        if (parm() == QLatin1String(m.word)) return &m;
    return nullptr;
}

// Each field sits 4 units above its label's y, e.g. sle_2 at 296 beside st_2 at 300. Only sle_1
// gets a tab order and a white background.
w_updcard::w_updcard() : rt::Window(rt::WindowKind::Response)
{
    setBackColor(kBack);
    setSizeUnits(2240, 1060);
    const rt::Font arial12 = style::arial(12), arial9 = style::arial(9);
    const long yellow = style::caption_yellow, white = style::white, face = style::button_face;
    const auto label = [&](rt::ControlDef &&line, int x, int y, int w, const char *t) {
        return std::move(line).at(x, y, w, 100).text(QString::fromUtf8(t)).font(arial12).textColor(yellow)
            .backColor(kBack);
    };
    const auto field = [&](rt::ControlDef &&line, int x, int y) {
        return std::move(line).at(x, y - 4, 660, 104).font(arial12).backColor(face);
    };
    create({
        label(RT_CONTROL(st_1), 110, 140, 260, "卡号"),
        label(RT_CONTROL(st_2), 110, 300, 260, "姓名"),
        label(RT_CONTROL(st_3), 110, 460, 260, "单位"),
        label(RT_CONTROL(st_4), 110, 620, 260, "住址"),
        label(RT_CONTROL(st_5), 1110, 140, 360, "上期积分"),
        label(RT_CONTROL(st_6), 1110, 300, 360, "余        额"),
        label(RT_CONTROL(st_7), 1110, 460, 360, "上次日期"),
        label(RT_CONTROL(st_8), 1110, 620, 360, "标       志"),
        RT_CONTROL(sle_1).at(380, 136, 660, 104).font(arial12).backColor(white).tab(10),
        field(RT_CONTROL(sle_2), 380, 300),
        field(RT_CONTROL(sle_3), 380, 460),
        field(RT_CONTROL(sle_4), 380, 620),
        field(RT_CONTROL(sle_5), 1480, 140),
        field(RT_CONTROL(sle_7), 1480, 300),
        field(RT_CONTROL(sle_8), 1480, 460),
        field(RT_CONTROL(sle_9), 1480, 620),
        RT_CONTROL(p_2).at(1340, 860, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button1.gif")),
        RT_CONTROL(p_1).at(1720, 860, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")),
        // Last, so that it lies under the fields it frames.
        RT_CONTROL(gb_1).at(40, 16, 2140, 780).text(QStringLiteral(" 客户信息 ")).font(arial9).textColor(white)
            .backColor(kBack),
    });
    // The change needs a click (or the space bar): Enter on the confirm picture does nothing.
    p_2.setEnterActsAsClick(false);
    // The exit picture likewise ignores Enter.
    p_1.setEnterActsAsClick(false);
    bind(sle_1.onModified, &w_updcard::sle_1_modified);
    bind(p_2.onClicked, &w_updcard::p_2_clicked);
    bind(p_1.onClicked, &w_updcard::p_1_clicked);
}

void w_updcard::open()
{
    if (const Mode *m = mode()) setTitle(QString::fromUtf8(m->title));
    // No card looked up yet: nothing to confirm.
    p_2.SetEnabled(false);
}

// ---- The lookup -------------------------------------------------------------------------------

void w_updcard::refuse_lookup(const QString &box)
{
    // The kept card, its state and the confirm picture are cleared together, so p_2 is never
    // enabled without a card. An empty text refuses without a box; otherwise the box shows and the
    // start of sle_1 is selected for retyping.
    card_.clear();
    card_bz_.clear();
    p_2.SetEnabled(false);
    if (box.isEmpty()) return;
    rt::messagebox(QStringLiteral("错误!"), box, rt::Icon::StopSign);
    sle_1.SelectText(1, 10);
    sle_1.SetFocus();
}

void w_updcard::sle_1_modified()
{
    sle_1.setText(chg_cardno(sle_1.Text()));
    const QString cardno = sle_1.Text();
    // The length is checked against g_cardlen before any query, e.g. with g_cardlen 8 a
    // 7-character number is refused and the box names 8.
    if (cardno.length() != g_cardlen) {
        refuse_lookup(QStringLiteral("卡号必须为%1位!").arg(g_cardlen));
        return;
    }
    rt::Transaction &sqlca = rt::sqlca();
    const rt::Params id{{QStringLiteral("id"), cardno}};
    rt::Row row;
    sqlca.select_row(QStringLiteral("SELECT sell_user.name , sell_user.dw , sell_user.zz , sell_user.scye , "
                                    "sell_user.ye , sell_user.scfsrq , sell_user.bz FROM sell_user WHERE "
                                    "sell_user.id = :id"),
                     id, &row);
    if (sqlca.sqlcode == 100) {
        refuse_lookup(QStringLiteral("该卡号不存在!"));
        return;
    }
    // Any other non-zero sqlcode refuses without a box of its own.
    if (sqlca.sqlcode != 0) {
        refuse_lookup(QString());
        return;
    }
    // Null money columns show empty rather than 0.
    const auto money = [](const rt::Value &v) { return v.isNull() ? QString() : v.toDecimal().toString(); };
    sle_2.setText(row[QStringLiteral("name")].toString());
    sle_3.setText(row[QStringLiteral("dw")].toString());
    sle_4.setText(row[QStringLiteral("zz")].toString());
    sle_5.setText(money(row[QStringLiteral("scye")]));
    sle_7.setText(money(row[QStringLiteral("ye")]));
    const rt::Value scfsrq = row[QStringLiteral("scfsrq")];
    sle_8.setText(scfsrq.isNull() ? QString() : scfsrq.toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    const rt::Value bz = row[QStringLiteral("bz")];
    // The state is kept as its integer text, e.g. 2 becomes "2". It feeds get_cardbz here and the
    // closed-card check in p_2_clicked.
    card_bz_ = bz.isNull() ? QString() : QString::number(bz.toInt());
    sle_9.setText(get_cardbz(card_bz_));
    // The card is kept only once every field is filled; then the confirm picture is enabled and
    // focused.
    card_ = cardno;
    p_2.SetEnabled(true);
    p_2.SetFocus();
}

// ---- The change -------------------------------------------------------------------------------

void w_updcard::p_2_clicked()
{
    const Mode *m = mode();
    if (!m) return;
    // Only the card looked up last, whose number still stands in the field, is changed.
    if (card_.isEmpty() || sle_1.Text() != card_) return;
    // A card whose stored state get_cardbz names as closed is refused in every mode, and the
    // window closes.
    if (get_cardbz(card_bz_) == QStringLiteral("销户")) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("销户卡不能办理此项业务!"));
        rt::Close(this);
        return;
    }
    if (rt::messagebox(QStringLiteral("注意"), QString::fromUtf8(m->question), rt::Icon::Question,
                       rt::Buttons::OkCancel, 1) != rt::Ok)
        return;
    // The state update is the change's first step and must hit exactly one row. Its value comes
    // from the mode table and is put into the text; the id is bound.
    Change c;
    c.exec(QStringLiteral("update sell_user set bz =%1 where id = :id").arg(m->state), {{QStringLiteral("id"), card_}},
           Rows::One);
    // In the closing mode the write-off joins the same change, so the state, balance and journal
    // row are committed together or not at all. If the update already failed, card_xh is skipped
    // and commit rolls back.
    const bool closing = m->state == 3;
    if (closing && c.ok()) {
        card_xh(c);
        // A failed commit in the closing mode shows its own box before the mode's failure text.
        // Both failure paths close the window without a return value.
        if (!c.commit()) {
            rt::messagebox(QStringLiteral("错误"), QStringLiteral("销户失败!"), rt::Icon::StopSign);
            rt::messagebox(QStringLiteral("错误!"), QString::fromUtf8(m->failure), rt::Icon::StopSign);
            rt::Close(this);
            return;
        }
    } else if (!c.commit()) {
        rt::messagebox(QStringLiteral("错误!"), QString::fromUtf8(m->failure), rt::Icon::StopSign);
        rt::Close(this);
        return;
    }
    rt::messagebox(QStringLiteral("提示"), QString::fromUtf8(m->success));
    // The window returns "reflash" only after a committed change.
    rt::CloseWithReturn(this, QStringLiteral("reflash"));
}

void w_updcard::card_xh(Change &c)
{
    // Each step returns early once c has failed; the caller's commit then rolls back.
    const QString v_xt_date = rt::storedDateTime(rt::now());
    // The amount written off is the balance shown; the balance read back proves it was all.
    const std::optional<rt::Decimal> shown = rt::Decimal::parse(sle_7.Text().trimmed());
    if (!c.require(shown.has_value())) return;
    const rt::Decimal v_cz_ye = *shown;
    const rt::Params id{{QStringLiteral("id"), card_}};
    // One statement copies the old balance into scye and subtracts the shown amount from ye, e.g.
    // ye 150 with 150 shown leaves scye 150 and ye 0.
    c.exec(QStringLiteral("update sell_user SET scye =ye , ye =ye - :amount WHERE sell_user.id = :id"),
           {{QStringLiteral("amount"), v_cz_ye}, {QStringLiteral("id"), card_}}, Rows::One);
    if (!c.ok()) return;
    rt::Decimal v_cz_ye1;
    bool ye_null = false;
    if (!c.select_into(QStringLiteral("select ye from sell_user where id = :id"), id, {{&v_cz_ye1, &ye_null}})) return;
    // If the balance moved since the lookup, e.g. 150 shown but 160 now, ye reads 10 and the
    // change is refused. A null ye is refused too.
    if (!c.require(!ye_null && v_cz_ye1.isZero())) return;
    // The row records the amount written off as fse and the balance left (0) as ye, with the name
    // and unit taken from the fields.
    JournalRow row;
    row.rq = v_xt_date;
    row.user_id = card_;
    row.tsncode = Tsncode::CloseCard;
    row.user_name = sle_2.Text();
    row.user_dw = sle_3.Text();
    row.fse = v_cz_ye;
    row.ye = v_cz_ye1;
    c.journal(row);
}

void w_updcard::p_1_clicked() { rt::Close(this); }
