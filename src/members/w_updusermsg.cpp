/*
 * The member editor. Opened with a card number as its parameter, it loads that member at once;
 * otherwise the operator types the number into sle_1. load reads the row, refuses an unknown or
 * non-normal card, fills the fields, commits the member's unit and address into the remembered
 * lists and fills the pick lists. p_2 hands the fields to save_member_edit, which remembers unit
 * and address again inside that change. Whether saved or failed, the window closes with sell_ok.
 */
#include "members/w_updusermsg.h"

#include "core/change.h"
#include "core/globals.h"
#include "core/journal.h"
#include "core/sql_error.h"
#include "card/card_number.h"
#include "core/style.h"
#include "members/birthday_entry.h"
#include "members/member_edit.h"
#include "members/member_columns.h"
#include "members/member_lists.h"
#include "members/member_record.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_updusermsg);

namespace {
enum { kEnter = 13, kEscape = 27, kLeft = 37, kDown = 40 };
using namespace member_columns;
}

w_updusermsg::w_updusermsg() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("修改客户信息"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(style::window_blue);
    setSizeUnits(2094, 1916);
    const long yellow = style::caption_yellow, white = style::white, back = style::window_blue;
    const rt::Font arial12 = style::arial(12), arial9 = style::arial(9);
    // Rows lie 140 units apart, starting at 100: row 7 sits at 100 + 7 * 140 = 1080.
    const auto y = [](int row) { return 100 + row * 140; };
    const auto caption = [&](rt::ControlDef &&line, int x, int row, int w, const char *text) {
        return std::move(line).at(x, y(row), w, 88).text(QString::fromUtf8(text)).font(arial12).textColor(yellow)
            .backColor(back);
    };
    const auto field = [&](rt::ControlDef &&line, int x, int row, int w) {
        return std::move(line).at(x, y(row) - 6, w, 92).font(arial12).backColor(white).moveOn(rt::MoveOn::Enter);
    };
    const auto shown = [&](rt::ControlDef &&line, int x, int row, int w) {
        return std::move(line).at(x, y(row) - 6, w, 92).font(arial12).displayOnly().moveOn(rt::MoveOn::Enter);
    };
    // The age field ends at 770 + (kWidth1 - 420) = 1130, where the other first-column fields (350
    // + 780) end.
    create({
        caption(RT_CONTROL(st_1), 50, 0, 300, "卡号"), shown(RT_CONTROL(sle_1), 350, 0, kWidth1),
        caption(RT_CONTROL(st_5), kCaption2, 0, 300, "累计积分"), shown(RT_CONTROL(sle_8), kField2, 0, kWidth2),
        caption(RT_CONTROL(st_2), 50, 1, 300, "姓名"), field(RT_CONTROL(sle_2), 350, 1, kWidth1),
        caption(RT_CONTROL(st_6), kCaption2, 1, 300, "总  积  分"), shown(RT_CONTROL(sle_9), kField2, 1, kWidth2),
        caption(RT_CONTROL(st_4), 50, 2, 300, "性别"), field(RT_CONTROL(sle_3), 350, 2, 220).tab(10),
        caption(RT_CONTROL(st_12), 600, 2, 160, "年龄"), field(RT_CONTROL(sle_4), 770, 2, kWidth1 - 420).tab(20),
        caption(RT_CONTROL(st_7), kCaption2, 2, 300, "上次日期"), shown(RT_CONTROL(sle_11), kField2, 2, kWidth2),
        caption(RT_CONTROL(st_3), 50, 3, 300, "单位"), field(RT_CONTROL(sle_6), 350, 3, kWidth1).allowEdit().vScroll().tab(30),
        caption(RT_CONTROL(st_8), kCaption2, 3, 300, "积分次数"), shown(RT_CONTROL(sle_7), kField2, 3, kWidth2),
        caption(RT_CONTROL(st_9), 50, 4, 300, "证件类型"),
        // The ID number's row gives the number the room of eighteen characters.
        field(RT_CONTROL(sle_zjlx), 350, 4, 500).unsorted().vScroll().tab(40),
        caption(RT_CONTROL(st_19), 900, 4, 300, "证件号码"), field(RT_CONTROL(sle_zjhm), 1210, 4, 800).tab(50),
        caption(RT_CONTROL(st_13), 50, 5, 300, "家庭住址"), field(RT_CONTROL(sle_5), 350, 5, 1660).allowEdit().vScroll().tab(60),
        caption(RT_CONTROL(st_11), 50, 6, 300, "固定电话"), field(RT_CONTROL(sle_12), 350, 6, kWidth1).tab(70),
        caption(RT_CONTROL(st_14), kCaption2, 6, 300, " 手机"), field(RT_CONTROL(sle_13), kField2, 6, kWidth2).tab(80),
        caption(RT_CONTROL(st_16), 50, 7, 300, "出生日期"), field(RT_CONTROL(sle_15), 350, 7, 200).unsorted().vScroll().tab(90),
        caption(RT_CONTROL(st_17), 555, 7, 80, "月"), field(RT_CONTROL(sle_14), 640, 7, 200).unsorted().vScroll().tab(100),
        caption(RT_CONTROL(st_18), 850, 7, 80, "日"),
        RT_CONTROL(cbx_1).at(kCaption2, y(7), 400, 88).text(QStringLiteral("农历生日")).font(arial9).textColor(white)
            .backColor(back),
        caption(RT_CONTROL(st_21), 50, 8, 300, "开卡日期"), shown(RT_CONTROL(sle_16), 350, 8, kWidth1),
        caption(RT_CONTROL(st_20), kCaption2, 8, 300, "卡有效期"), field(RT_CONTROL(sle_10), kField2, 8, kWidth2).tab(110),
        caption(RT_CONTROL(st_22), 50, 9, 300, "导  购  员"), field(RT_CONTROL(ddlb_6), 350, 9, kWidth1).vScroll().tab(120),
        caption(RT_CONTROL(st_15), 50, 10, 300, "其他信息"),
        RT_CONTROL(mle_1).at(350, y(10), 1660, 160).font(arial9).vScroll().border(rt::Border::None).backColor(white),
        RT_CONTROL(p_2).at(700, 1720, 297, 92).picture(QStringLiteral("image\\lt_button.gif")).tab(130),
        RT_CONTROL(p_1).at(1100, 1720, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")).tab(140),
        RT_CONTROL(gb_1).at(30, 20, 2030, 1660).text(QStringLiteral(" 客户信息 ")).font(arial9).textColor(white)
            .backColor(back),
    });
    for (const char *sex : {"男", "女"}) sle_3.AddItem(QString::fromUtf8(sex));
    for (const char *kind : {"身份证", "户口簿", "驾驶证", "学生证", "军官证", "警官证", "其他证"})
        sle_zjlx.AddItem(QString::fromUtf8(kind));
    // The month list holds 1 to 12 and the day list 1 to 31 as text; birthday_entry refuses a day
    // the month lacks.
    for (int m = 1; m <= 12; ++m) sle_15.AddItem(QString::number(m));
    for (int d = 1; d <= 31; ++d) sle_14.AddItem(QString::number(d));
    // Enter on the pictures does not click them; p_1's key handler closes the window on Enter
    // instead.
    p_2.setEnterActsAsClick(false);
    p_1.setEnterActsAsClick(false);
    // Nothing to save before a member has been loaded.
    p_2.SetEnabled(false);

    bind(sle_1.onModified, &w_updusermsg::sle_1_modified);
    bind(sle_4.onGetFocus, &w_updusermsg::sle_4_getfocus);
    bind(p_2.onClicked, &w_updusermsg::p_2_clicked);
    bind(p_1.onKey, &w_updusermsg::p_1_on_keydown);
    bind(p_1.onClicked, &w_updusermsg::p_1_clicked);
}

// ---- Loading ------------------------------------------------------------------------------

void w_updusermsg::open()
{
    const QString cardno = parm();
    // A parameter of any other length, an empty one included, leaves the card number for the
    // operator to type.
    if (cardno.length() != g_cardlen) {
        // The operator names the member by typing the number.
        sle_1.setDisplayOnly(false);
        sle_1.SetBackColor(style::white);
        return;
    }
    load(cardno);
}

void w_updusermsg::sle_1_modified()
{
    // Once a member is loaded, editing sle_1 loads nothing more, so the card cannot be switched in
    // this window.
    if (!loaded_.isEmpty()) return;
    // chg_cardno's result is written back before the length check, so both the message and the
    // load use its form.
    sle_1.setText(chg_cardno(sle_1.Text()));
    if (sle_1.Text().length() != g_cardlen) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号必须为%1位!").arg(g_cardlen), rt::Icon::StopSign);
        sle_1.SetFocus();
        return;
    }
    // The number becomes read-only only after a successful load; a failed load leaves it open for
    // another try.
    if (load(sle_1.Text())) sle_1.setDisplayOnly(true);
}

bool w_updusermsg::load(const QString &cardno)
{
    MemberRecord m;
    const long code = read_member(cardno, m);
    // sql_error reports a failed read here; a code other than 0 or 100 then also closes the
    // window.
    sql_error();
    if (code == 100) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号不存在!"));
        sle_1.SetFocus();
        return false;
    }
    if (code != 0) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("数据库操作错!"));
        rt::Close(this);
        return false;
    }
    // Only a card in state 0 can be edited. Any other state loads nothing, and p_2 stays disabled.
    if (!m.normal()) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡状态错!"));
        p_1.SetFocus();
        return false;
    }
    show_member_fields(*this, cardno, m);
    if (m.srlx.trimmed() == QStringLiteral("农历")) cbx_1.setChecked(true);

    // The member's unit and address stand in the lists from now on, committed at once: the
    // editor keeps nothing pending while the operator types. When they cannot be remembered
    // the database-error box has said so and neither is kept; the member is loaded all the same.
    Change remembered;
    remember_unit(remembered, m.dw);
    remember_address(remembered, m.zz);
    // The commit's result is ignored: the load goes on whether or not the two entries were kept.
    static_cast<void>(remembered.commit());
    // The lists are filled after the commit, so the member's own unit and address appear in them.
    fill_unit_list(sle_6);
    sle_6.setText(m.dw);
    fill_address_list(sle_5);
    sle_5.setText(m.zz);
    fill_staff_list(ddlb_6);
    // The member's own staff member, by the whole name; none when the list lacks it.
    ddlb_6.SelectItem(0);
    // Compared with the trimmed name, because fill_staff_list trims each entry.
    for (int i = 1; i <= ddlb_6.TotalItems(); ++i)
        if (ddlb_6.Text(i) == m.dgy.trimmed()) {
            ddlb_6.SelectItem(i);
            break;
        }
    loaded_staff_ = m.dgy;
    // Recorded so that the save can tell whether the operator picked another staff item.
    loaded_staff_item_ = ddlb_6.SelectedIndex();

    loaded_ = cardno;
    p_2.SetEnabled(true);
    return true;
}

// ---- Keys ---------------------------------------------------------------------------------

void w_updusermsg::key(int)
{
    if (rt::KeyDown(kEscape)) rt::Close(this);
}

// Selects the age text when the field gets focus, so typing replaces it.
void w_updusermsg::sle_4_getfocus() { sle_4.SelectText(1, sle_4.Text().length()); }

void w_updusermsg::p_1_on_keydown()
{
    if (rt::KeyDown(kEnter)) rt::Close(this);
    else if (rt::KeyDown(kLeft) || rt::KeyDown(kDown)) p_2.SetFocus();
}

void w_updusermsg::p_1_clicked() { rt::Close(this); }

// ---- Saving -------------------------------------------------------------------------------

void w_updusermsg::p_2_clicked()
{
    if (loaded_.isEmpty()) return;
    // The 0 is also written into the field, so it shows if the save is refused.
    if (sle_4.Text().isEmpty()) sle_4.setText(QStringLiteral("0"));
    MemberEdit e;
    e.cardno = loaded_;
    // dgy keeps the stored, untrimmed text unless the selection moved. For example, a member whose
    // staff name is missing from the list keeps that name while the cleared selection stays.
    e.columns = {{QStringLiteral("name"), sle_2.Text()},    {QStringLiteral("xb"), sle_3.Text()},
                 {QStringLiteral("nl"), sle_4.Text()},      {QStringLiteral("zz"), sle_5.Text()},
                 {QStringLiteral("dw"), sle_6.Text()},      {QStringLiteral("gddh"), sle_12.Text()},
                 {QStringLiteral("shouji"), sle_13.Text()}, {QStringLiteral("qtxx"), mle_1.Text()},
                 {QStringLiteral("zjlx"), sle_zjlx.Text()}, {QStringLiteral("zjhm"), sle_zjhm.Text()},
                 {QStringLiteral("dgy"), ddlb_6.SelectedIndex() != loaded_staff_item_ ? ddlb_6.Text() : loaded_staff_}};
    e.birth_month = sle_15.Text();
    e.birth_day = sle_14.Text();
    e.lunar = cbx_1.Checked();
    e.expiry = sle_10.Text();
    // Unit and address are remembered inside the save's change, so a text typed into either list
    // joins it only if the member's row is updated too.
    const MemberEditOutcome outcome = save_member_edit(e, [&](Change &save) {
        remember_unit(save, sle_6.Text());
        remember_address(save, sle_5.Text());
    });
    // A bad birthday puts focus on the month list; a bad expiry keeps the window open without
    // moving focus.
    if (outcome == MemberEditOutcome::BadBirthday) sle_15.SetFocus();
    if (outcome == MemberEditOutcome::BadBirthday || outcome == MemberEditOutcome::BadExpiry) return;
    if (outcome == MemberEditOutcome::Saved) {
        rt::messagebox(QStringLiteral("提示!"), QStringLiteral("客户信息修改成功!"));
        // g_message is set only on success, while the window returns sell_ok either way, so the
        // return value alone does not tell success.
        g_message = QStringLiteral("sell_ok");
    } else {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("客户信息修改失败!"), rt::Icon::StopSign);
    }
    rt::CloseWithReturn(this, QStringLiteral("sell_ok"));
}
