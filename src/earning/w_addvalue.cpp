/*
 * Builds the add-points window on the shared member panel, loads the member when the window opens,
 * and posts the points typed into sle_10. Opening checks the operator's right, reads the print and
 * auto-conversion switches from the settings, and fills the scheme list. A swiped or handed-over
 * card loads at once; otherwise the lookup fields wait for input. loaded_ holds the card of the
 * last successful load and is the only card post() credits, and the entry controls stay disabled
 * until it is set. The timer refills the staff or scheme list when the editors leave SET_OK or
 * CHG_AUTOPOINTS in the shared message parm.
 */
#include "earning/w_addvalue.h"

#include "core/globals.h"
#include "core/pick_list.h"
#include "core/settings.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "earning/add_points.h"
#include "earning/autopoints.h"
#include "earning/clear_jfsp.h"
#include "shared/member_lookup.h"
#include "shared/receipt.h"
#include "members/member_lists.h"
#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_addvalue);

namespace {

const long kBack = style::window_blue, kWhite = style::white, kLight3d = style::light_3d, kWindowText = style::window_text;

} // namespace

w_addvalue::w_addvalue() : MemberPanelWindow(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("为VIP客户添加积分"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(rt::colorFromLong(kBack));
    setSizeUnits(2235, 2232);
    const rt::Font arial9 = style::arial(9), arial10 = style::arial(10), arial11 = style::arial(11),
                   arial12bold = style::arial(12, 700), tahoma9 = style::tahoma(9);
    const QString writer = QStringLiteral("image\\writer.jpg"), setup = QStringLiteral("image\\setup.gif");
    // The member panel's lines.
    using style::caption;
    const auto field = style::member_field;
    const auto lookup = style::lookup_field;
    // Each control gets its position, size and look here; the tab numbers 10 to 70 run sle_10,
    // ddlb_3, ddlb_2, ddlb_1, p_2, dw_1, p_1.
    create({
        RT_CONTROL(p_12).at(2075, 920, 82, 72).picture(writer).naturalSize(),
        RT_CONTROL(p_11).at(2075, 796, 82, 72).picture(writer).naturalSize(),
        RT_CONTROL(p_10).at(1150, 264, 82, 72).picture(writer).naturalSize(),
        RT_CONTROL(p_9).at(1150, 132, 82, 72).picture(writer).naturalSize(),
        // The scheme list takes the room up to the tools picture at the panel's edge, so that a
        // scheme's text shows whole; the staff list and its tools picture below end at the same edge.
        RT_CONTROL(p_8).at(2066, 1656, 96, 80).picture(setup),
        RT_CONTROL(ddlb_3).at(1345, 1648, 717, 428).font(tahoma9).textColor(kWindowText).vScroll().moveOn(rt::MoveOn::Enter).tab(20),
        field(RT_CONTROL(sle_17), 1669, 1304, 402, 92).font(arial10),
        caption(RT_CONTROL(st_24), 1701, 1416, 366, 76, "(卡有效期)").font(arial11).textColor(kWhite),
        // Wide enough for an eighteen-character ID number.
        lookup(RT_CONTROL(sle_zjhm), 1266, 780, 800, 100),
        field(RT_CONTROL(sle_zjlx), 521, 776, 343, 100),
        caption(RT_CONTROL(st_23), 951, 792, 306, 100, "证件号码"),
        caption(RT_CONTROL(st_22), 128, 788, 306, 108, "证件类型"),
        caption(RT_CONTROL(st_srlx), 1184, 1060, 480, 60, "（农历生日）").font(arial10).textColor(kWhite).hidden(),
        RT_CONTROL(p_7).at(1879, 1648, 96, 80).picture(setup).hidden(),
        caption(RT_CONTROL(st_unit), 969, 1648, 75, 108, "分"),
        RT_CONTROL(cbx_2).at(1048, 1644, 293, 84).text(QStringLiteral("自动换算")).font(tahoma9).textColor(kWhite)
            .backColor(kBack),
        RT_CONTROL(dw_1).at(1719, 1032, 210, 88).text(QStringLiteral("d_printlsz")).hidden().tab(60),
        RT_CONTROL(cb_1).at(1801, 1980, 343, 88).text(QStringLiteral("重打上笔")).font(tahoma9),
        RT_CONTROL(cbx_1).at(96, 1972, 457, 96).text(QStringLiteral("打印交易结果")).font(tahoma9).textColor(kWhite)
            .backColor(kBack),
        field(RT_CONTROL(sle_16), 521, 1164, 571, 100),
        caption(RT_CONTROL(st_21), 123, 1172, 306, 108, "开卡日期"),
        RT_CONTROL(p_6).at(1330, 1152, 686, 136).picture(QStringLiteral("image\\flashbr.gif")),
        RT_CONTROL(p_4).at(1179, 1140, 155, 136).picture(QStringLiteral("image\\lcake.gif")),
        RT_CONTROL(p_3).at(974, 1776, 96, 80).picture(QStringLiteral("image\\clear.gif")),
        RT_CONTROL(p_5).at(2066, 1772, 96, 80).picture(setup),
        RT_CONTROL(ddlb_2).at(439, 1768, 512, 380).font(arial9).textColor(kWindowText).allowEdit().vScroll()
            .moveOn(rt::MoveOn::Enter).tab(30),
        RT_CONTROL(ddlb_1).at(1417, 1768, 645, 452).font(arial9).textColor(kWindowText).vScroll().moveOn(rt::MoveOn::Enter).tab(40),
        caption(RT_CONTROL(st_20), 114, 1776, 306, 100, "积分商品"),
        caption(RT_CONTROL(st_19), 1179, 1776, 233, 100, "导购员"),
        caption(RT_CONTROL(st_17), 727, 1052, 119, 108, "月"),
        caption(RT_CONTROL(st_18), 1070, 1048, 119, 108, "日"),
        field(RT_CONTROL(sle_14), 855, 1036, 174, 100),
        RT_CONTROL(mle_1).at(526, 1304, 1088, 188).font(arial9).backColor(kLight3d).displayOnly()
            .border(rt::Border::None).vScroll(),
        field(RT_CONTROL(sle_15), 521, 1036, 174, 100),
        caption(RT_CONTROL(st_16), 123, 1044, 306, 108, "出生日期"),
        caption(RT_CONTROL(st_15), 123, 1340, 306, 108, "其他信息"),
        lookup(RT_CONTROL(sle_13), 1330, 904, 736, 100),
        caption(RT_CONTROL(st_14), 1143, 920, 160, 108, "手机"),
        field(RT_CONTROL(sle_12), 521, 904, 571, 100),
        caption(RT_CONTROL(st_11), 123, 916, 306, 108, "固定电话"),
        field(RT_CONTROL(sle_5), 521, 648, 1545, 100),
        caption(RT_CONTROL(st_13), 123, 656, 306, 108, "家庭住址"),
        field(RT_CONTROL(sle_4), 891, 376, 174, 100),
        caption(RT_CONTROL(st_12), 677, 388, 165, 108, "年龄"),
        field(RT_CONTROL(sle_3), 361, 380, 174, 100),
        caption(RT_CONTROL(st_4), 123, 384, 165, 108, "性别"),
        RT_CONTROL(p_2).at(786, 1984, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button1.gif")).tab(50),
        RT_CONTROL(p_1).at(1170, 1984, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")).tab(70),
        caption(RT_CONTROL(st_10), 1061, 980, 155, 12, "none").textColor(kWindowText),
        RT_CONTROL(sle_10).at(439, 1640, 512, 100).font(arial12bold).textColor(kWindowText).tab(10),
        field(RT_CONTROL(sle_7), 1609, 512, 457, 100),
        field(RT_CONTROL(sle_11), 1609, 372, 457, 100),
        field(RT_CONTROL(sle_9), 1609, 248, 457, 100),
        field(RT_CONTROL(sle_8), 1609, 116, 457, 100),
        field(RT_CONTROL(sle_6), 361, 512, 709, 100),
        // The name and card-number lookups show a name of ten characters whole; their pens
        // stand after them.
        lookup(RT_CONTROL(sle_2), 366, 248, 780, 100),
        lookup(RT_CONTROL(sle_1), 361, 116, 780, 100),
        caption(RT_CONTROL(st_9), 114, 1648, 306, 100, "本次积分"),
        caption(RT_CONTROL(st_8), 1262, 520, 329, 108, "积分次数"),
        caption(RT_CONTROL(st_7), 1262, 388, 329, 108, "上次日期"),
        caption(RT_CONTROL(st_6), 1262, 252, 329, 108, "总  积  分"),
        caption(RT_CONTROL(st_5), 1262, 136, 329, 108, "累计积分"),
        caption(RT_CONTROL(st_3), 123, 524, 256, 108, "单位"),
        caption(RT_CONTROL(st_2), 123, 256, 256, 108, "姓名"),
        caption(RT_CONTROL(st_1), 123, 120, 256, 108, "卡号"),
        RT_CONTROL(gb_1).at(50, 20, 2130, 1512).text(QStringLiteral(" 客户信息 ")).font(arial9).textColor(kWhite)
            .backColor(kBack),
        RT_CONTROL(gb_2).at(50, 1548, 2121, 360).text(QStringLiteral(" 数据录入 ")).font(arial9).textColor(kWhite)
            .backColor(kBack),
    });
    // The confirm and exit pictures handle Enter in their own key scripts.
    p_2.setEnterActsAsClick(false);
    p_1.setEnterActsAsClick(false);

    bind_member_panel();
    bind(p_2.onClicked, &w_addvalue::p_2_clicked);
    // Because Enter does not act as a click on p_2, this key handler is the path by which Enter
    // posts, and it calls post() just as a click does.
    bind(p_2.onKey, &w_addvalue::p_2_on_keydown);
    bind(p_1.onKey, &w_addvalue::p_1_on_keydown);
    bind(sle_10.onModified, &w_addvalue::sle_10_modified);
    bind(ddlb_3.onSelectionChanged, &w_addvalue::ddlb_3_selectionchanged);
    // The scheme list only stores the chosen id; the conversion itself happens when the amount in
    // sle_10 is modified.
    bind(cbx_2.onClicked, &w_addvalue::cbx_2_clicked);
    // A choice from a list changes its text at once; a typed goods name when the list is left.
    bind(ddlb_2.onModified, &w_addvalue::ddlb_2_modified);
    bind(ddlb_2.onSelectionChanged, &w_addvalue::ddlb_2_modified);
    bind(ddlb_1.onModified, &w_addvalue::ddlb_1_modified);
    bind(ddlb_1.onSelectionChanged, &w_addvalue::ddlb_1_modified);
    bind(p_3.onClicked, &w_addvalue::p_3_clicked);
    bind(p_8.onClicked, &w_addvalue::p_8_clicked);
    bind(p_5.onClicked, &w_addvalue::p_5_clicked);
}

// ---- Opening, keys and timer -----------------------------------------------------------------

void w_addvalue::open()
{
    // Any result other than 1 refuses, and the window closes before any setting is read or any
    // control is filled.
    if (check_prems(Prem::AddPoints) != 1) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("该用户没有添加积分卡的权限！"));
        rt::Close(this);
        return;
    }
    // No member may take points before a load has succeeded.
    set_entry_enabled(false);
    // The lookup pens stay hidden when a card is loaded at opening; only the lookup path below
    // shows them.
    for (rt::Picture *pen : {&p_9, &p_10, &p_11, &p_12}) pen->SetVisible(false);

    // The print switch both ticks cbx_1 and shows the reprint button cb_1, so the reprint button
    // is hidden while printing is off.
    const bool print = read_setting(ini::PrintFlag) == QLatin1String("1");
    cbx_1.setChecked(print);
    cb_1.SetVisible(print);
    // With conversion on, sle_10 takes an amount in 元 instead of points in 分, and a scheme can be
    // chosen from ddlb_3.
    const bool convert = read_setting(ini::AutoPoints) == QLatin1String("1");
    cbx_2.setChecked(convert);
    ddlb_3.SetEnabled(convert);
    if (convert) {
        st_9.setText(QStringLiteral("交易金额"));
        st_unit.setText(QStringLiteral("元"));
    }
    // The stored scheme id is handed over so that fill_schemes can select the matching item once
    // the list is filled.
    fill_schemes(read_setting(ini::AutoPointsID));

    const QString parm = this->parm();
    // A parm whose length equals g_cardlen is taken as a card number handed over by the opener,
    // and it becomes vg_cardno for the load.
    const bool handedOver = parm.size() == g_cardlen;
    if (handedOver) vg_cardno = parm;
    p_4.SetVisible(false);
    p_6.SetVisible(false);
    // When g_hkbz is "0" or a card was handed over, the member loads now and a refusal closes the
    // window. Otherwise the four lookup fields turn white, their pens show, and the operator
    // starts at the card number.
    if (g_hkbz == QLatin1String("0") || handedOver) {
        load_member(Refusal::Close);
        // load_member may have closed the window, and then the timer must not be started on it.
        if (!isOpen()) return;
    } else {
        for (rt::Picture *pen : {&p_9, &p_10, &p_11, &p_12}) pen->SetVisible(true);
        for (rt::SingleLineEdit *f : {&sle_1, &sle_13, &sle_2, &sle_zjhm}) f->SetBackColor(kWhite);
        sle_1.SetFocus();
    }
    // The timer is what drives timer() below, which watches the shared message parm.
    Timer(0.5);
}

void w_addvalue::key(int)
{
    // Escape closes the window whatever key code arrives; all other keys are left to the controls.
    if (rt::KeyDown(rt::KeyEscape)) rt::Close(this);
}

void w_addvalue::timer()
{
    rt::Message &message = rt::message();
    // SET_OK refills the staff list with trimmed texts. The parm is cleared so that each message
    // is acted on once.
    if (message.StringParm == QLatin1String("SET_OK")) {
        fill_marked_pick_list(ddlb_1, "dgy", PickText::Trimmed);
        message.StringParm.clear();
    }
    // CHG_AUTOPOINTS empties the scheme list before refilling it, so no old scheme text stays
    // beside the new ones, and the stored scheme is selected again.
    if (message.StringParm == QLatin1String("CHG_AUTOPOINTS")) {
        ddlb_3.Reset();
        fill_schemes(read_setting(ini::AutoPointsID));
        message.StringParm.clear();
    }
}

void w_addvalue::fill_schemes(QString search)
{
    rt::Transaction &sqlca = rt::sqlca();
    sql_error();
    auto cur = sqlca.declare(QStringLiteral("SELECT id , class , org , chang FROM autopoints order by id"));
    cur->open();
    sql_error();
    QString id;
    long cls = 0;
    rt::Decimal org, chang;
    bool clsNull = false, orgNull = false, changNull = false;
    // A first fetch comes before the loop, and the loop runs while sqlca.sqlcode is 0, so both the
    // end of the rows and a failed fetch end it.
    cur->fetch({&id, {&cls, &clsNull}, {&org, &orgNull}, {&chang, &changNull}});
    sql_error();
    // search comes in as the stored scheme id. When it parses as a number, the item whose id is
    // numerically equal replaces it, so a stored "5" selects the row with id "05". When no id
    // matches, the id text itself goes to SelectItem.
    const std::optional<rt::Decimal> wanted = rt::Decimal::parse(search);
    while (sqlca.sqlcode == 0) {
        // A null class or org reads as 0, and a null chang reads as an empty Decimal, so every row
        // still gets an item.
        const QString item = scheme_item(id, clsNull ? 0 : cls, orgNull ? 0 : whole(org), changNull ? rt::Decimal() : chang);
        if (wanted && rt::Decimal::parse(id) == wanted) search = item;
        ddlb_3.AddItem(item);
        // The null flags are cleared before each fetch, so each row starts from not-null.
        clsNull = orgNull = changNull = false;
        cur->fetch({&id, {&cls, &clsNull}, {&org, &orgNull}, {&chang, &changNull}});
    }
    cur->close();
    ddlb_3.SelectItem(search, 1);
}

// ---- Loading the member ----------------------------------------------------------------------

void w_addvalue::set_entry_enabled(bool on)
{
    // These four are the controls a load enables; the scheme list and the switches keep the state
    // that opening gave them.
    for (rt::Control *c : std::initializer_list<rt::Control *>{&sle_10, &ddlb_1, &ddlb_2, &p_2}) c->SetEnabled(on);
}

void w_addvalue::load_member(Refusal refusal)
{
    MemberRecord m;
    // When read_card gives false, nothing on the panel changes and the entry stays as it was.
    if (!read_card(refusal, m)) return;
    const bool expired = m.expired();
    // An expired card is refused without closing the window. At opening (Refusal::Close) the load
    // goes on so the card still shows, but loaded_ stays unset and the entry stays disabled, so no
    // points can be posted to it.
    if (expired) {
        refuse("错误!", "该VIP卡已过期!", rt::Icon::StopSign, false);
        // A refused lookup leaves nothing of the member on show; at opening the card stays shown.
        if (refusal == Refusal::Stay) return;
    }

    // The pick lists are filled before the state check, so they are filled even for a card that is
    // refused just below.
    fill_marked_pick_list(ddlb_1, "dgy");
    fill_marked_pick_list(ddlb_2, "jfsp");

    // A card not in the normal state is refused. At opening this closes the window; after a
    // lookup, focus moves to the exit picture and the panel keeps what it showed.
    if (!m.normal()) {
        refuse("提示", "卡状态错!", rt::Icon::Information, refusal == Refusal::Close);
        if (refusal == Refusal::Stay) p_1.SetFocus();
        return;
    }
    // vg_cardno is copied before it is cleared, because the same number is both shown and kept in
    // loaded_.
    const QString cardno = vg_cardno;
    show_member(*this, cardno, m);
    vg_cardno.clear();
    if (!expired) {
        loaded_ = cardno;
        set_entry_enabled(true);
    }
    sle_10.SetFocus();
}

// ---- Amount conversion -----------------------------------------------------------------------

void w_addvalue::sle_10_modified()
{
    // Conversion runs only while the setting is on, and cbx_2 is re-ticked to match that setting.
    if (read_setting(ini::AutoPoints) != QLatin1String("1")) return;
    cbx_2.setChecked(true);
    const QString v_autopointsid = read_setting(ini::AutoPointsID);
    // With no scheme chosen, the typed amount stays in place unconverted.
    if (v_autopointsid.isEmpty()) {
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("请选择换算方案"));
        return;
    }
    const long v_id = long(rt::Decimal::fromString(v_autopointsid).toInt64());
    Scheme s;
    s.id = v_id;
    long cls = 0;
    rt::Decimal org, chang;
    QString weishu;
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.select_into(QStringLiteral("select class , org , chang , weishu from autopoints where id = :id"),
                      {{QStringLiteral("id"), v_id}}, {&cls, &org, &chang, &weishu});
    sql_error();
    if (v_id <= 0) return;
    // A select that returned -1 ends here without a box of its own.
    if (sqlca.sqlcode == -1) return;
    if (sqlca.sqlcode == 100) {
        // The chosen scheme has been deleted since: the amount stays for another choice.
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("请选择换算方案"));
        return;
    }
    s.cls = cls;
    s.org = whole(org);
    s.chang = chang;
    // weishu is read as text and made a whole number before it goes into the scheme.
    s.weishu = long(rt::Decimal::fromString(weishu).toInt64());
    // convert_amount works on the typed text with the scheme's class, org, chang and weishu. It
    // gives nothing when the scheme cannot divide the amount.
    const std::optional<QString> points = convert_amount(sle_10.Text(), s);
    if (!points) {
        // A unit amount of 0 cannot divide: the amount stays for the operator to see.
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("换算方案的交易金额为0，无法换算"));
        return;
    }
    // Once converted, sle_10 holds points and the captions say so, so post() reads it as points.
    sle_10.setText(*points);
    st_9.setText(QStringLiteral("本次积分"));
    st_unit.setText(QStringLiteral("分"));
}

// ---- Posting ---------------------------------------------------------------------------------

void w_addvalue::post()
{
    // The posting time is taken once, before the confirmation box, and it is the time the journal
    // row gets.
    const QString v_xt_date = rt::storedDateTime(rt::now());
    const QString entry = sle_10.Text();
    const std::optional<rt::Decimal> v_cz_ye = rt::Decimal::parse(entry);
    // An empty or non-numeric entry is refused before the operator is asked to confirm.
    if (entry.isEmpty() || !v_cz_ye) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("输入必须是数字!"), rt::Icon::StopSign);
        return;
    }
    // Only Ok goes on; Cancel or closing the box leaves the entry as typed.
    if (rt::messagebox(QStringLiteral("提示"), QStringLiteral("请再次确认积分充值额:[") + entry + QStringLiteral("]分?"),
                       rt::Icon::Exclamation, rt::Buttons::OkCancel, 1)
        != rt::Ok)
        return;
    AddPoints p;
    p.cardno = loaded_;
    p.points = *v_cz_ye;
    // The balance shown in sle_9 goes along with the points as shown_balance.
    p.shown_balance = rt::Decimal::fromString(sle_9.Text());
    p.name = sle_2.Text();
    p.unit = sle_6.Text();
    p.goods = ddlb_2.Text();
    p.staff = ddlb_1.Text();
    p.operator_name = g_name;
    p.when = v_xt_date;
    // Points with more decimals than the balance keeps could never be stored as entered, and
    // only the member of the last successful load takes points.
    if (loaded_.isEmpty() || !keeps_four_decimals(entry) || !post_added_points(p)) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("积分充值失败!"), rt::Icon::StopSign);
        return;
    }
    // The receipt prints through dw_1 only after a successful posting and only when cbx_1 is
    // ticked.
    if (cbx_1.Checked()) print_receipt(dw_1);
    // The opener gets insert_ok only on this path; every refusal above leaves the window open.
    rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
}

void w_addvalue::p_2_clicked() { post(); }

void w_addvalue::p_2_on_keydown()
{
    // The arrow keys move focus between the two pictures.
    if (rt::KeyDown(rt::KeyEnter)) post();
    else if (rt::KeyDown(rt::KeyRightArrow) || rt::KeyDown(rt::KeyUpArrow)) p_1.SetFocus();
}

void w_addvalue::p_1_on_keydown()
{
    if (rt::KeyDown(rt::KeyEnter)) rt::Close(this);
    else if (rt::KeyDown(rt::KeyUpArrow) || rt::KeyDown(rt::KeyDownArrow) || rt::KeyDown(rt::KeyRightArrow)
             || rt::KeyDown(rt::KeyLeftArrow))
        p_2.SetFocus();
}

// ---- Scheme choice, switches, pick lists, reprint ----------------------------------------------

void w_addvalue::ddlb_3_selectionchanged(int index)
{
    // The chosen item's scheme id is stored at once, so the next conversion in sle_10_modified
    // reads it from the settings.
    write_setting(ini::AutoPointsID, scheme_id_of_item(ddlb_3.Text(index)));
}

void w_addvalue::cbx_2_clicked()
{
    const bool on = cbx_2.Checked();
    // Switching conversion stores the choice and empties the entry, since the same text would
    // otherwise change meaning between an amount and points.
    write_setting(ini::AutoPoints, on ? QStringLiteral("1") : QStringLiteral("0"));
    st_9.setText(on ? QStringLiteral("交易金额") : QStringLiteral("本次积分"));
    st_unit.setText(on ? QStringLiteral("元") : QStringLiteral("分"));
    ddlb_3.SetEnabled(on);
    sle_10.setText(QString());
    sle_10.SetFocus();
}

// Both lists pass their table name and current text to choose_pick; only the goods list passes
// true.
void w_addvalue::ddlb_2_modified() { choose_pick("jfsp", ddlb_2.Text(), true); }

void w_addvalue::ddlb_1_modified() { choose_pick("dgy", ddlb_1.Text(), false); }

// A clear, and a Cancel too, start the list afresh with "无" alone; after a refused clear the
// table kept its rows, and so does the list.
void w_addvalue::p_3_clicked()
{
    // Only a result of Refused keeps the list's rows.
    if (clear_jfsp() != Clearing::Refused) show_placeholder_only(ddlb_2);
}

// After a save, the scheme editor closes with CHG_AUTOPOINTS, which timer() looks for to refill
// ddlb_3.
void w_addvalue::p_8_clicked() { rt::Open(QStringLiteral("w_setautopoints")); }

void w_addvalue::p_5_clicked() { rt::Open(QStringLiteral("w_dgy")); }
