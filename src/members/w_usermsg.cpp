/*
 * Shows one member's record, read-only, for the card number passed in as the window parameter. The
 * constructor lays out a grid of captions and fields and binds the buttons. open() enables each
 * action button by the operator's permission and reads the member. After a refusal it shows a box
 * and closes; otherwise it fills the fields and shows the birthday pictures when today counts as
 * the birthday. Each action button closes this window and opens the next one with the number from
 * the card field.
 */
#include "members/w_usermsg.h"

#include "calendar/birthday.h"
#include "core/globals.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "members/member_columns.h"
#include "members/member_record.h"
#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/keyboard.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"

RT_REGISTER_WINDOW(w_usermsg);

namespace {
// ASCII code 27 is Escape, the key that key() tests.
enum { kEscape = 27 };
using namespace member_columns;
} // namespace

w_usermsg::w_usermsg() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("客户详细资料"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(style::window_blue);
    setSizeUnits(2094, 1972);
    const long yellow = style::caption_yellow, white = style::white, back = style::window_blue;
    const rt::Font arial12 = style::arial(12), arial10 = style::arial(10),
        arial9 = style::arial(9), tahoma10 = style::tahoma(10);
    // Row r sits at 100 + 140·r layout units: row 0 at 100, row 4 (the ID row) at 660, row 10
    // (other information) at 1500.
    const auto y = [](int row) { return 100 + row * 140; };
    const auto caption = [&](rt::ControlDef &&line, int x, int row, int w, const char *text) {
        return std::move(line).at(x, y(row), w, 88).text(QString::fromUtf8(text)).font(arial12).textColor(yellow)
            .backColor(back);
    };
    // Each value field starts 6 units above its caption and is 92 units high against the caption's
    // 88. So a row-2 caption at 380 pairs with a field at 374. Every field is display-only, and
    // Enter moves on to the next one.
    const auto shown = [&](rt::ControlDef &&line, int x, int row, int w) {
        return std::move(line).at(x, y(row) - 6, w, 92).font(arial12).displayOnly().moveOn(rt::MoveOn::Enter);
    };
    // The two birthday pictures and the lunar-birthday caption are created here but stay hidden
    // until open() decides to show them.
    create({
        caption(RT_CONTROL(st_1), 50, 0, 300, "卡号"), shown(RT_CONTROL(sle_1), 350, 0, kWidth1),
        caption(RT_CONTROL(st_5), kCaption2, 0, 300, "累计积分"), shown(RT_CONTROL(sle_8), kField2, 0, kWidth2),
        caption(RT_CONTROL(st_2), 50, 1, 300, "姓名"), shown(RT_CONTROL(sle_2), 350, 1, kWidth1),
        caption(RT_CONTROL(st_6), kCaption2, 1, 300, "总  积  分"), shown(RT_CONTROL(sle_9), kField2, 1, kWidth2),
        caption(RT_CONTROL(st_4), 50, 2, 300, "性别"), shown(RT_CONTROL(sle_3), 350, 2, 220),
        caption(RT_CONTROL(st_12), 600, 2, 160, "年龄"), shown(RT_CONTROL(sle_4), 770, 2, kWidth1 - 420),
        caption(RT_CONTROL(st_7), kCaption2, 2, 300, "上次日期"), shown(RT_CONTROL(sle_11), kField2, 2, kWidth2),
        caption(RT_CONTROL(st_3), 50, 3, 300, "单位"), shown(RT_CONTROL(sle_6), 350, 3, kWidth1),
        caption(RT_CONTROL(st_8), kCaption2, 3, 300, "积分次数"), shown(RT_CONTROL(sle_7), kField2, 3, kWidth2),
        // The ID number's row gives the number the room of eighteen characters.
        caption(RT_CONTROL(st_9), 50, 4, 300, "证件类型"), shown(RT_CONTROL(sle_zjlx), 350, 4, 500).tab(20),
        caption(RT_CONTROL(st_19), 900, 4, 300, "证件号码"), shown(RT_CONTROL(sle_zjhm), 1210, 4, 800).tab(10),
        caption(RT_CONTROL(st_13), 50, 5, 300, "家庭住址"), shown(RT_CONTROL(sle_5), 350, 5, 1660),
        caption(RT_CONTROL(st_11), 50, 6, 300, "固定电话"), shown(RT_CONTROL(sle_12), 350, 6, kWidth1),
        caption(RT_CONTROL(st_14), kCaption2, 6, 300, " 手机"), shown(RT_CONTROL(sle_13), kField2, 6, kWidth2),
        caption(RT_CONTROL(st_16), 50, 7, 300, "出生日期"), shown(RT_CONTROL(sle_15), 350, 7, 200),
        caption(RT_CONTROL(st_17), 555, 7, 80, "月"), shown(RT_CONTROL(sle_14), 640, 7, 200),
        caption(RT_CONTROL(st_18), 850, 7, 80, "日"),
        RT_CONTROL(st_srlx).at(kCaption2, y(7), 500, 88).text(QStringLiteral("（农历生日）")).font(arial12)
            .textColor(white).backColor(back).hidden(),
        caption(RT_CONTROL(st_21), 50, 8, 300, "开卡日期"), shown(RT_CONTROL(sle_16), 350, 8, kWidth1),
        RT_CONTROL(p_4).at(kCaption2, y(8) - 20, 150, 130).picture(QStringLiteral("image\\lcake.gif")),
        RT_CONTROL(p_6).at(kCaption2 + 160, y(8) - 20, 700, 130).picture(QStringLiteral("image\\flashbr.gif")),
        caption(RT_CONTROL(st_22), 50, 9, 300, "导  购  员"), shown(RT_CONTROL(sle_17), 350, 9, kWidth1).tab(30),
        caption(RT_CONTROL(st_15), 50, 10, 300, "其他信息"),
        RT_CONTROL(mle_1).at(350, y(10), 1000, 220).font(arial9).vScroll().border(rt::Border::None).displayOnly(),
        RT_CONTROL(sle_10).at(1400, y(10), 600, 88).font(arial10).displayOnly().moveOn(rt::MoveOn::Enter).tab(30),
        RT_CONTROL(st_20).at(1400, y(11), 600, 80).text(QStringLiteral("(卡有效期)")).font(arial12).textColor(white)
            .backColor(back),
        RT_CONTROL(cb_3).at(300, 1780, 330, 110).text(QStringLiteral("修改信息")).font(tahoma10).tab(60),
        RT_CONTROL(cb_1).at(700, 1780, 330, 110).text(QStringLiteral("使用积分")).font(tahoma10).tab(50),
        RT_CONTROL(cb_2).at(1100, 1780, 330, 110).text(QStringLiteral("添加积分")).font(tahoma10).tab(60),
        RT_CONTROL(p_1).at(1500, 1780, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")).tab(50),
        RT_CONTROL(st_10).at(40, 1950, 100, 12).text(QStringLiteral("none")).backColor(back),
        RT_CONTROL(gb_1).at(30, 20, 2030, 1720).text(QStringLiteral(" 客户信息 ")).font(arial9).textColor(white)
            .backColor(back),
    });
    bind(cb_3.onClicked, &w_usermsg::cb_3_clicked);
    bind(cb_2.onClicked, &w_usermsg::cb_2_clicked);
    bind(cb_1.onClicked, &w_usermsg::cb_1_clicked);
    bind(p_1.onClicked, &w_usermsg::p_1_clicked);
}

void w_usermsg::open()
{
    // A button is enabled only when check_prems returns exactly 1. A refusal (0) and a NULL
    // permission string (-1) both leave it disabled. With a NULL string, each of these three calls
    // shows its own error box.
    cb_3.SetEnabled(check_prems(Prem::ChangeCard) == 1);
    cb_2.SetEnabled(check_prems(Prem::AddPoints) == 1);
    cb_1.SetEnabled(check_prems(Prem::UsePoints) == 1);
    // The pictures are hidden first, so only a birthday match below shows them.
    p_4.SetVisible(false);
    p_6.SetVisible(false);
    const QString v_userid = parm();
    MemberRecord m;
    // The code is 0 when the member is found, 100 when the card does not exist (per its box), and
    // anything else means a database failure.
    const long code = read_member(v_userid, m);
    sql_error();
    // Each refusal shows its box, closes the window and returns before any field is filled.
    if (code == 100) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡号不存在!"));
        rt::Close(this);
        return;
    }
    if (code != 0) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("数据库操作错!"));
        rt::Close(this);
        return;
    }
    // A member that is found but not in the normal state is refused as well, with the card-state
    // box.
    if (!m.normal()) {
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("卡状态错!"));
        rt::Close(this);
        return;
    }
    // Fills the shared fields from the record; the sales-staff name in sle_17 is set separately on
    // the next line.
    show_member_fields(*this, v_userid, m);
    sle_17.setText(m.dgy);
    // The lunar marker is shown only when the stored birthday type, blanks trimmed, is exactly 农历.
    if (m.srlx.trimmed() == QStringLiteral("农历")) st_srlx.SetVisible(true);
    // The birthday the reminder counts: a lunar one on its solar day this lunar year.
    if (!m.birth_month().isEmpty() && birthday_is_today(m.shengri.date(), m.srlx, rt::today())) {
        p_4.SetVisible(true);
        p_6.SetVisible(true);
    }
    vg_cardno = QString();
}

void w_usermsg::key(int)
{
    // The key code passed in is ignored. The window asks the runtime whether Escape is down, so
    // any key event while Escape is held closes it.
    if (rt::KeyDown(kEscape)) rt::Close(this);
}

void w_usermsg::hand_on(const QString &target)
{
    // The card number is read from this window's card field before the window closes. The next
    // window receives it as its parameter, the same way open() here receives its own.
    const QString v_parm = sle_1.Text();
    rt::Close(this);
    rt::OpenWithParm(target, v_parm);
}

// The three buttons differ only in the window they open: the member editor, adding points or using
// points.
void w_usermsg::cb_3_clicked() { hand_on(QStringLiteral("w_updusermsg")); }
void w_usermsg::cb_2_clicked() { hand_on(QStringLiteral("w_addvalue")); }
void w_usermsg::cb_1_clicked() { hand_on(QStringLiteral("w_usepoint")); }
void w_usermsg::p_1_clicked() { rt::Close(this); }
