/*
 * Lays out the member panel for spending points and takes one posting from load to close. open()
 * applies the print setting and the use-points permission, then either loads a card at once (one
 * handed over in the window's parm, or whenever g_hkbz is "0") or leaves the lookup fields ready.
 * load_member refuses expired cards and cards whose state is not normal, fills the two pick lists,
 * shows the member and records the card in loaded_. post checks the typed points against the shown
 * total and asks for confirmation. It then posts an AddPoints for loaded_, prints if asked, and
 * closes with "insert_ok".
 */
#include "spending/w_usepoint.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "shared/member_lookup.h"
#include "shared/receipt.h"
#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "members/member_lists.h"
#include "spending/clear_jfdhsp.h"
#include "spending/use_points.h"

RT_REGISTER_WINDOW(w_usepoint);

namespace {
// These colours are used both by the layout and by open(), which whitens the lookup fields on the
// lookup path.
const long kBack = style::window_blue, kWhite = style::white, kLight3d = style::light_3d, kWindowText = style::window_text;
}

// The picture settings and the bindings come after create(), once the controls exist.
w_usepoint::w_usepoint() : MemberPanelWindow(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("VIP客户使用、兑换积分"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(rt::colorFromLong(kBack));
    setSizeUnits(2267, 2044);
    const rt::Font arial9 = style::arial(9), arial10 = style::arial(10), arial12bold = style::arial(12, 700),
                   tahoma9 = style::tahoma(9);
    const QString writer = QStringLiteral("image\\writer.jpg"), brush = QStringLiteral("image\\clear.gif");
    // The member panel's lines; Enter in any field of this window moves on as Tab does.
    using style::caption;
    // Both helpers take the definition as an rvalue, move it into a style helper, then add
    // Enter-moves-on. Lookup fields differ from plain fields only in which style helper they use.
    const auto field = [](rt::ControlDef &&line, int x, int y, int w, int h) {
        return style::member_field(std::move(line), x, y, w, h).moveOn(rt::MoveOn::Enter);
    };
    const auto lookup = [](rt::ControlDef &&line, int x, int y, int w, int h) {
        return style::lookup_field(std::move(line), x, y, w, h).moveOn(rt::MoveOn::Enter);
    };
    // The tab numbers give the entry order sle_10 (10), ddlb_2 (20), ddlb_1 (30), p_2 (40), p_1
    // (50), then dw_1 (60).
    create({
        RT_CONTROL(p_12).at(2107, 908, 82, 72).picture(writer).naturalSize(),
        RT_CONTROL(p_11).at(2107, 652, 82, 72).picture(writer).naturalSize(),
        RT_CONTROL(p_10).at(1141, 268, 82, 72).picture(writer).naturalSize(),
        RT_CONTROL(p_9).at(1141, 140, 82, 72).picture(writer).naturalSize(),
        field(RT_CONTROL(sle_17), 1691, 1264, 407, 100).font(arial10),
        caption(RT_CONTROL(st_24), 1733, 1376, 352, 92, "(卡有效期)").font(arial10).textColor(kWhite),
        caption(RT_CONTROL(st_srlx), 1083, 1036, 480, 60, "（农历生日）").font(arial10).textColor(kWhite).hidden(),
        // Wide enough for an eighteen-character ID number.
        lookup(RT_CONTROL(sle_zjhm), 1298, 640, 800, 100),
        caption(RT_CONTROL(st_23), 982, 656, 306, 100, "证件号码"),
        field(RT_CONTROL(sle_zjlx), 521, 640, 347, 100),
        caption(RT_CONTROL(st_22), 128, 652, 306, 108, "证件类型"),
        RT_CONTROL(dw_1).at(1746, 1040, 160, 68).text(QStringLiteral("d_printlsz")).hidden().tab(60),
        RT_CONTROL(cb_1).at(1861, 1800, 343, 88).text(QStringLiteral("重打上笔")).font(tahoma9),
        RT_CONTROL(cbx_1).at(110, 1804, 535, 96).text(QStringLiteral("打印交易结果")).font(tahoma9).textColor(kWhite)
            .backColor(kBack),
        field(RT_CONTROL(sle_16), 512, 1136, 571, 100),
        caption(RT_CONTROL(st_21), 123, 1152, 306, 108, "开卡日期"),
        RT_CONTROL(p_6).at(1330, 1116, 686, 136).picture(QStringLiteral("image\\flashbr.gif")),
        RT_CONTROL(p_4).at(1179, 1112, 155, 136).picture(QStringLiteral("image\\lcake.gif")),
        RT_CONTROL(p_3).at(2075, 1604, 96, 80).picture(brush),
        RT_CONTROL(p_5).at(1106, 1860, 96, 80).picture(brush).hidden(),
        caption(RT_CONTROL(st_20), 910, 1608, 311, 100, "兑换商品"),
        RT_CONTROL(ddlb_1).at(1239, 1596, 805, 452).font(arial10).textColor(kWindowText).allowEdit().vScroll()
            .unsorted().moveOn(rt::MoveOn::Enter).tab(30),
        caption(RT_CONTROL(st_18), 1024, 1028, 101, 108, "日"),
        field(RT_CONTROL(sle_14), 832, 1020, 178, 100),
        caption(RT_CONTROL(st_17), 713, 1032, 101, 108, "月"),
        caption(RT_CONTROL(st_14), 1285, 912, 197, 108, " 手机"),
        RT_CONTROL(mle_1).at(512, 1264, 1125, 196).font(arial9).backColor(kLight3d).displayOnly()
            .border(rt::Border::None).vScroll(),
        caption(RT_CONTROL(st_15), 123, 1308, 306, 108, "其他信息"),
        field(RT_CONTROL(sle_15), 512, 1016, 178, 100),
        caption(RT_CONTROL(st_16), 123, 1028, 306, 108, "出生日期"),
        lookup(RT_CONTROL(sle_13), 1499, 896, 599, 100),
        field(RT_CONTROL(sle_12), 512, 896, 571, 100),
        caption(RT_CONTROL(st_11), 123, 908, 306, 108, "固定电话"),
        field(RT_CONTROL(sle_5), 517, 772, 1582, 100),
        caption(RT_CONTROL(st_13), 123, 780, 306, 108, "家庭住址"),
        field(RT_CONTROL(sle_4), 882, 384, 174, 100),
        caption(RT_CONTROL(st_12), 667, 392, 165, 108, "年龄"),
        field(RT_CONTROL(sle_3), 357, 384, 174, 100),
        caption(RT_CONTROL(st_4), 123, 392, 165, 108, "性别"),
        RT_CONTROL(p_2).at(763, 1804, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button1.gif")).tab(40),
        RT_CONTROL(p_1).at(1184, 1804, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")).tab(50),
        caption(RT_CONTROL(st_10), 1061, 980, 155, 12, "none").textColor(kWindowText),
        RT_CONTROL(sle_10).at(489, 1596, 329, 100).font(arial12bold).textColor(kWindowText).moveOn(rt::MoveOn::Enter).tab(10),
        field(RT_CONTROL(sle_7), 1641, 512, 457, 100),
        field(RT_CONTROL(sle_11), 1641, 384, 457, 100),
        field(RT_CONTROL(sle_9), 1641, 256, 457, 100),
        field(RT_CONTROL(sle_8), 1641, 128, 457, 100),
        field(RT_CONTROL(sle_6), 357, 512, 709, 100),
        // The name and card-number lookups show a name of ten characters whole; their pens
        // stand after them.
        lookup(RT_CONTROL(sle_2), 357, 256, 780, 100),
        lookup(RT_CONTROL(sle_1), 357, 128, 780, 100),
        caption(RT_CONTROL(st_9), 96, 1608, 389, 100, "使用积分额"),
        caption(RT_CONTROL(st_8), 1294, 520, 329, 108, "积分次数"),
        caption(RT_CONTROL(st_7), 1294, 392, 329, 108, "上次日期"),
        caption(RT_CONTROL(st_6), 1294, 260, 329, 108, "总  积  分"),
        caption(RT_CONTROL(st_5), 1294, 148, 329, 108, "累计积分"),
        caption(RT_CONTROL(st_3), 123, 524, 256, 108, "单位"),
        caption(RT_CONTROL(st_2), 123, 264, 256, 108, "姓名"),
        caption(RT_CONTROL(st_1), 123, 132, 256, 108, "卡号"),
        RT_CONTROL(gb_1).at(50, 20, 2171, 1472).text(QStringLiteral(" 客户信息 ")).font(arial9).textColor(kWhite)
            .backColor(kBack),
        RT_CONTROL(gb_2).at(46, 1512, 2171, 224).text(QStringLiteral(" 数据录入 ")).font(arial9).textColor(kWhite)
            .backColor(kBack),
        RT_CONTROL(ddlb_2).at(9, 1860, 759, 376).font(arial9).textColor(kWindowText).allowEdit().vScroll()
            .hidden().moveOn(rt::MoveOn::Enter).tab(20),
        caption(RT_CONTROL(st_19), 795, 1860, 233, 100, "导购员").hidden(),
    });
    // The confirm and exit pictures handle Enter in their own key scripts.
    p_2.setEnterActsAsClick(false);
    p_1.setEnterActsAsClick(false);

    bind_member_panel();
    // A click and Enter on p_2 both end in post(). Only the click passes true, so only a click
    // returns the focus to the points entry after a refusal.
    bind(p_2.onClicked, &w_usepoint::p_2_clicked);
    bind(p_2.onKey, &w_usepoint::p_2_on_keydown);
    bind(p_1.onKey, &w_usepoint::p_1_on_keydown);
    // A choice from a list changes its text at once; a typed name when the list is left.
    bind(ddlb_1.onModified, &w_usepoint::ddlb_1_modified);
    bind(ddlb_1.onSelectionChanged, &w_usepoint::ddlb_1_modified);
    bind(ddlb_2.onModified, &w_usepoint::ddlb_2_modified);
    bind(ddlb_2.onSelectionChanged, &w_usepoint::ddlb_2_modified);
    // p_3 serves the goods list and p_5 the staff list; p_5 is created hidden.
    bind(p_3.onClicked, &w_usepoint::p_3_clicked);
    bind(p_5.onClicked, &w_usepoint::p_5_clicked);
}

// ---- Opening and keys ------------------------------------------------------------------------

void w_usepoint::open()
{
    // Only the exact text "1" turns printing on. Any other value leaves the box unticked and the
    // reprint button hidden.
    const bool print = read_setting(ini::PrintFlag) == QLatin1String("1");
    cbx_1.setChecked(print);
    cb_1.SetVisible(print);
    // The pens are hidden on every path and shown again only when the lookup path is taken below.
    for (rt::Picture *pen : {&p_9, &p_10, &p_11, &p_12}) pen->SetVisible(false);
    // The permission check runs before the parm is read, so a refused operator never changes
    // vg_cardno.
    if (check_prems(Prem::UsePoints) != 1) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("该用户没有使用积分卡的权限！"));
        rt::Close(this);
        return;
    }
    // Only a window opened with a card number takes one: a result word left in the message
    // record by an earlier window is never a card number.
    const QString parm = this->parm();
    // With a g_cardlen of 8, a parm of "12345678" is taken and replaces vg_cardno, while the
    // nine-character word "insert_ok" is not.
    const bool handedOver = parm.size() == g_cardlen;
    if (handedOver) vg_cardno = parm;
    p_4.SetVisible(false);
    p_6.SetVisible(false);
    // No member may use points before a load has succeeded.
    set_entry_enabled(false);
    // Here the load runs in Close mode and the method returns at once. On the other path, entry is
    // enabled before any load, and post() still refuses while loaded_ is empty.
    if (g_hkbz == QLatin1String("0") || handedOver) {
        load_member(Refusal::Close);
        return;
    }
    set_entry_enabled(true);
    for (rt::Picture *pen : {&p_9, &p_10, &p_11, &p_12}) pen->SetVisible(true);
    // White marks the four fields a member can be looked up by: card number, mobile, name and ID
    // number.
    for (rt::SingleLineEdit *f : {&sle_1, &sle_13, &sle_2, &sle_zjhm}) f->SetBackColor(kWhite);
    sle_1.SetFocus();
}

void w_usepoint::key(int)
{
    // Escape closes the window without posting.
    if (rt::KeyDown(rt::KeyEscape)) rt::Close(this);
}

void w_usepoint::set_entry_enabled(bool on)
{
    // This covers the points entry, the goods list and the confirm picture; the staff list and the
    // exit picture keep their state.
    for (rt::Control *c : std::initializer_list<rt::Control *>{&sle_10, &ddlb_1, &p_2}) c->SetEnabled(on);
}

void w_usepoint::load_member(Refusal refusal)
{
    MemberRecord m;
    // On a false return nothing here changes: loaded_, the lists and the focus stay as they were.
    if (!read_card(refusal, m)) return;
    // Expiry is tested before state and before the lists are filled, so an expired card is refused
    // as expired whatever its state.
    if (m.expired()) {
        refuse("错误!", "该VIP卡已过期!", rt::Icon::StopSign, false);
        return;
    }
    // The lists are filled before the state test, so a card refused for its state still leaves
    // them filled.
    fill_marked_pick_list(ddlb_2, "dgy");
    fill_marked_pick_list(ddlb_1, "jfdhsp");
    if (!m.normal()) {
        // The expiry refusal always passes false as its last argument; this one passes whether the
        // mode is Close.
        refuse("提示", "卡状态错!", rt::Icon::Information, refusal == Refusal::Close);
        if (refusal == Refusal::Stay) p_1.SetFocus();
        return;
    }
    // The number is copied before vg_cardno may be cleared below, so loaded_ and the panel keep
    // it.
    const QString cardno = vg_cardno;
    show_member(*this, cardno, m);
    loaded_ = cardno;
    set_entry_enabled(true);
    sle_10.SetFocus();
    // The opening hands the card on no further; a lookup leaves its number for the swipe window.
    if (refusal == Refusal::Close) vg_cardno.clear();
}

// ---- Posting ---------------------------------------------------------------------------------

void w_usepoint::post(bool by_click)
{
    // The stamp is taken before the confirmation box, so it records when posting began, not when
    // OK was pressed.
    const QString v_xt_date = rt::storedDateTime(rt::now());
    const QString entry = sle_10.Text();
    // The typed points are judged against the total-points field sle_9. Empty, Zero and Excess
    // each refuse with their own box, and nothing is posted.
    const UseEntryCheck check = check_use_entry(entry, sle_9.Text());
    // On the key path the focus stays on the confirm picture.
    const auto refused = [&](const QString &title, const QString &text, rt::Icon icon) {
        rt::messagebox(title, text, icon);
        if (by_click) sle_10.SetFocus();
    };
    switch (check.outcome) {
    case UseEntryCheck::Empty:
        refused(QStringLiteral("错误"), QStringLiteral("输入必须是数字!"), rt::Icon::StopSign);
        return;
    case UseEntryCheck::Zero:
        refused(QStringLiteral("错误！"), QStringLiteral("要使用的积分不能为零！"), rt::Icon::Information);
        return;
    case UseEntryCheck::Excess:
        refused(QStringLiteral("错误！"), QStringLiteral("要使用的积分不能大于原有的积分！") + check.excess.toString(),
                rt::Icon::Information);
        return;
    case UseEntryCheck::Ok:
        break;
    }
    // Anything but Ok returns with the entry kept and nothing posted.
    if (rt::messagebox(QStringLiteral("提示"), QStringLiteral("请再次确认使用积分额:[") + entry + QStringLiteral("]分?"),
                       rt::Icon::Exclamation, rt::Buttons::OkCancel, 1)
        != rt::Ok)
        return;
    // The card comes from loaded_, not from sle_1, so editing the card field after a load does not
    // redirect the posting. The balance is sle_9's text read again.
    AddPoints p;
    p.cardno = loaded_;
    p.points = check.points;
    p.shown_balance = rt::Decimal::fromString(sle_9.Text());
    p.name = sle_2.Text();
    p.unit = sle_6.Text();
    p.goods = ddlb_1.Text();
    p.staff = ddlb_2.Text();
    p.operator_name = g_name;
    p.when = v_xt_date;
    // Only the member of the last successful load uses points, and points with more decimals
    // than the balance keeps could never be stored as typed.
    if (loaded_.isEmpty() || !keeps_four_decimals(entry) || !post_used_points(p)) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("使用积分失败!"), rt::Icon::StopSign);
        return;
    }
    // Printing follows a successful post only and goes through the hidden dw_1.
    if (cbx_1.Checked()) print_receipt(dw_1);
    // Only this path closes with "insert_ok"; every other close in this file uses rt::Close.
    rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
}

void w_usepoint::p_2_clicked() { post(true); }

void w_usepoint::p_2_on_keydown()
{
    // Left and Down move to the exit picture, whose key handler moves them back, so the arrows
    // switch between the two pictures.
    if (rt::KeyDown(rt::KeyEnter)) post(false);
    else if (rt::KeyDown(rt::KeyLeftArrow) || rt::KeyDown(rt::KeyDownArrow)) p_1.SetFocus();
}

void w_usepoint::p_1_on_keydown()
{
    if (rt::KeyDown(rt::KeyEnter)) rt::Close(this);
    else if (rt::KeyDown(rt::KeyLeftArrow) || rt::KeyDown(rt::KeyDownArrow)) p_2.SetFocus();
}

// ---- Receipt setting and reprint ---------------------------------------------------------------

// ---- Pick lists ------------------------------------------------------------------------------

void w_usepoint::ddlb_1_modified() { choose_pick("jfdhsp", ddlb_1.Text(), true); }

// Both staff-list events reach choose_pick with the list's current text under "dgy"; the goods
// list does the same under "jfdhsp".
void w_usepoint::ddlb_2_modified() { choose_pick("dgy", ddlb_2.Text(), true); }

// A clear, and a Cancel too, start the list afresh with "无" alone; after a refused clear the
// table kept its rows, and so does the list.
void w_usepoint::p_3_clicked()
{
    if (clear_jfdhsp() != Clearing::Refused) show_placeholder_only(ddlb_1);
}

void w_usepoint::p_5_clicked()
{
    if (clear_dgy() != Clearing::Refused) show_placeholder_only(ddlb_2);
}
