/*
 * Loads a member card by number and then either rewrites its stripe or saves edits to its member
 * record, depending on the open parameter ("rwrite" or "updcard", kept in g_stringparm). Typing a
 * number into sle_1 loads the member into the fields and records the card in loaded_cardno_; the
 * confirm picture acts only on that card. A rewrite opens w_writecard with the card number, and
 * the half-second timer picks up the result from vg_w_flag. An edit is saved through
 * save_member_edit, which closes the window. Any refused load clears the loaded card and disables
 * the confirm picture.
 */
#include "cardissue/w_rwrite.h"

#include "core/globals.h"
#include "core/journal.h"
#include "core/sql_error.h"
#include "card/card_number.h"
#include "core/style.h"
#include "members/birthday_entry.h"
#include "members/member_edit.h"
#include "members/member_lists.h"
#include "members/member_record.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "runtime/value.h"

RT_REGISTER_WINDOW(w_rwrite);

namespace {
// These are the Windows virtual-key codes for Tab, Enter, Up arrow and Down arrow, in the form
// rt::KeyDown and rt::keybd_event take them.
enum { kTab = 9, kEnter = 13, kUp = 38, kDown = 40 };
}

w_rwrite::w_rwrite() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" ::: 磁卡重写磁 :::"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(style::window_blue);
    setSizeUnits(2135, 1748);
    const long yellow = style::caption_yellow, white = style::white, back = style::window_blue,
               text = style::window_text;
    const rt::Font arial10 = style::arial(10), arial12 = style::arial(12),
        arial9 = style::arial(9), tahoma9 = style::tahoma(9);
    const rt::Font italic = style::italic(arial10);
    const auto caption = [&](rt::ControlDef &&line, int x, int y, int w, int h, const char *t) {
        return std::move(line).at(x, y, w, h).text(QString::fromUtf8(t)).font(arial10).textColor(yellow).backColor(back);
    };
    create({
        RT_CONTROL(ddlb_6).at(553, 1096, 567, 400).font(arial10).textColor(text).tab(160),
        caption(RT_CONTROL(st_10), 151, 1108, 306, 108, "导  购  员"),
        RT_CONTROL(sle_10).at(1518, 972, 517, 100).font(arial10).backColor(white).tab(140),
        caption(RT_CONTROL(st_20), 1184, 980, 329, 108, "卡有效期").font(arial12),
        RT_CONTROL(sle_16).at(558, 968, 571, 100).font(arial10).displayOnly().backColor(style::light_3d).tab(120),
        caption(RT_CONTROL(st_21), 151, 988, 306, 108, "开卡日期"),
        RT_CONTROL(cbx_1).at(1239, 856, 297, 96).text(QStringLiteral("农历生日")).font(tahoma9).textColor(white)
            .backColor(back),
        RT_CONTROL(sle_zjhm).at(1253, 372, 800, 100).font(arial12).backColor(white).tab(50),
        caption(RT_CONTROL(st_19), 951, 392, 306, 80, "证件号码"),
        RT_CONTROL(sle_zjlx).at(558, 376, 338, 436).font(arial10).textColor(text).unsorted().vScroll().tab(60),
        caption(RT_CONTROL(st_7), 151, 384, 306, 80, "证件类型"),
        caption(RT_CONTROL(st_18), 1088, 872, 87, 108, "日"),
        RT_CONTROL(ddlb_5).at(873, 852, 215, 564).font(arial10).textColor(text).unsorted().vScroll().allowEdit()
            .tab(150),
        caption(RT_CONTROL(st_17), 777, 872, 87, 108, "月"),
        RT_CONTROL(ddlb_4).at(558, 852, 215, 564).font(arial10).textColor(text).unsorted().vScroll().allowEdit()
            .tab(130),
        RT_CONTROL(mle_1).at(558, 1216, 1486, 208).font(arial10).textColor(text).vScroll().tab(110),
        caption(RT_CONTROL(st_15), 142, 1268, 306, 108, "其他信息"),
        caption(RT_CONTROL(st_16), 151, 872, 306, 108, "出生日期"),
        caption(RT_CONTROL(st_14), 1198, 740, 160, 108, "手机"),
        caption(RT_CONTROL(st_11), 151, 740, 306, 108, "固定电话"),
        RT_CONTROL(sle_13).at(1376, 724, 677, 100).font(arial10).textColor(text).tab(100),
        RT_CONTROL(sle_12).at(558, 724, 571, 100).font(arial10).textColor(text).tab(90),
        RT_CONTROL(sle_6).at(1696, 260, 357, 92).font(italic).textColor(text).tab(20),
        caption(RT_CONTROL(st_6), 1280, 268, 402, 84, "请输入年龄"),
        RT_CONTROL(sle_5).at(1696, 132, 357, 92).font(arial10).textColor(text).tab(30),
        caption(RT_CONTROL(st_5), 1280, 148, 402, 84, "请输入性别"),
        RT_CONTROL(p_2).at(745, 1524, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button1.gif")),
        RT_CONTROL(p_1).at(1125, 1524, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit1.gif")),
        RT_CONTROL(sle_4).at(558, 608, 1495, 92).font(arial10).textColor(text).tab(80),
        RT_CONTROL(sle_3).at(558, 496, 1495, 92).font(arial10).textColor(text).tab(70),
        RT_CONTROL(sle_2).at(558, 260, 654, 92).font(arial10).textColor(text).tab(40),
        RT_CONTROL(sle_1).at(558, 136, 654, 92).font(arial10).textColor(text).tab(10),
        caption(RT_CONTROL(st_4), 151, 624, 402, 84, "请输入住址"),
        caption(RT_CONTROL(st_3), 151, 508, 402, 84, "请输入单位"),
        caption(RT_CONTROL(st_2), 151, 276, 402, 84, "请输入姓名"),
        caption(RT_CONTROL(st_1), 151, 152, 402, 84, "请输入卡号"),
        RT_CONTROL(gb_1).at(55, 32, 2039, 1432).text(QStringLiteral(" 输入信息栏 ")).font(arial9).textColor(white)
            .backColor(back),
    });
    // sle_zjlx is filled as a drop-down list of document kinds.
    for (const char *kind : {"身份证", "户口簿", "驾驶证", "学生证", "军官证", "警官证", "其他证"})
        sle_zjlx.AddItem(QString::fromUtf8(kind));
    for (int m = 1; m <= 12; ++m) ddlb_4.AddItem(QString::number(m));
    // Any day from 1 to 31 can be picked for any month; whether the pair makes a real birthday is
    // left to the save.
    for (int d = 1; d <= 31; ++d) ddlb_5.AddItem(QString::number(d));
    // Both pictures keep their highlighted image once they have had the focus.
    p_2.setKeepHighlight(true);
    p_1.setKeepHighlight(true);
    // Enter on either picture is handled by its key handler below and is not also turned into a
    // click. On the confirm picture, Enter takes the Key path, which saves without the staff
    // member.
    p_2.setEnterActsAsClick(false);
    p_1.setEnterActsAsClick(false);

    bind(sle_1.onModified, &w_rwrite::sle_1_modified);
    bind(sle_2.onKey, &w_rwrite::enter_as_tab);
    bind(sle_3.onKey, &w_rwrite::enter_as_tab);
    bind(sle_4.onKey, &w_rwrite::enter_as_tab);
    bind(sle_3.onGetFocus, &w_rwrite::sle_3_getfocus);
    bind(sle_4.onGetFocus, &w_rwrite::sle_4_getfocus);
    bind(sle_6.onGetFocus, &w_rwrite::sle_6_getfocus);
    bind(p_2.onClicked, &w_rwrite::p_2_clicked);
    bind(p_2.onKey, &w_rwrite::p_2_on_keydown);
    bind(p_1.onClicked, &w_rwrite::p_1_clicked);
    bind(p_1.onKey, &w_rwrite::p_1_on_keydown);
}

// ---- Opening and the stripe write's outcome ------------------------------------------------

void w_rwrite::open()
{
    const QString mode = parm();
    if (mode == QLatin1String("rwrite")) setTitle(QStringLiteral("磁卡重新写磁"));
    else if (mode == QLatin1String("updcard")) setTitle(QStringLiteral("卡信息修改"));
    // Any other parameter leaves the title and the mode of an earlier opening as they were.
    if (mode == QLatin1String("rwrite") || mode == QLatin1String("updcard")) g_stringparm = mode;
    // Nothing is loaded yet: the confirm picture has no card to act on.
    p_2.SetEnabled(false);
    // The timer repeats every half second and polls for a write outcome.
    Timer(0.5);
}

void w_rwrite::timer()
{
    // Only the outcome of a write this window started is settled here. A rewrite changes the
    // stripe and no row, so there is nothing to commit or roll back: either would end work that
    // is none of this window's.
    if (!awaiting_write_ || vg_w_flag == 0) return;
    // A vg_w_flag of 0 means no outcome yet, and 1 means a successful write. Any other value is a
    // failure, including the cancel mark that w_writecard leaves when it is closed early.
    awaiting_write_ = false;
    if (vg_w_flag == 1) {
        vg_w_flag = 0;
        rt::messagebox(QStringLiteral("写卡信息"), QStringLiteral("磁卡重写磁成功!"));
        // Only the number, name, unit and address fields are cleared; the other fields keep the
        // old member's text until the next load replaces it.
        sle_1.setText(QString());
        sle_2.setText(QString());
        sle_3.setText(QString());
        sle_4.setText(QString());
        // The written card is done with: the next write needs the next load.
        loaded_cardno_.clear();
        p_2.SetEnabled(false);
        p_1.SetFocus();
        return;
    }
    // Cleared before the box, so that the outcome is acted on once.
    vg_w_flag = 0;
    // A failure keeps loaded_cardno_, so the confirm picture can start another write of the same
    // card.
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("磁卡重写磁失败!"), rt::Icon::StopSign);
}

// ---- Loading a card -----------------------------------------------------------------------

void w_rwrite::clear_member_fields()
{
    // Every member field is emptied, while sle_1 keeps the typed number so the operator can
    // correct it.
    for (rt::SingleLineEdit *e : {&sle_2, &sle_5, &sle_6, &sle_3, &sle_4, &sle_12, &sle_13, &sle_zjhm, &sle_10})
        e->setText(QString());
    mle_1.setText(QString());
    sle_zjlx.setText(QString());
    ddlb_4.setText(QString());
    ddlb_5.setText(QString());
    ddlb_6.setText(QString());
    cbx_1.setChecked(false);
}

void w_rwrite::refuse_load()
{
    // Clearing loaded_cardno_ is what stops act from using a card whose load failed, even while
    // its number still stands in sle_1.
    loaded_cardno_.clear();
    clear_member_fields();
    p_2.SetEnabled(false);
}

void w_rwrite::sle_1_modified()
{
    // The typed text is passed through chg_cardno and written back, and the check below runs on
    // that result.
    sle_1.setText(chg_cardno(sle_1.Text()));
    const QString cardno = sle_1.Text();
    // With g_cardlen at 6, a number of five or seven characters is refused before any read.
    if (cardno.length() != g_cardlen) {
        refuse_load();
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号必须为%1位!").arg(g_cardlen), rt::Icon::StopSign);
        sle_1.SelectText(1, 10);
        sle_1.SetFocus();
        return;
    }
    MemberRecord m;
    const long code = read_member(cardno, m);
    if (code == 100) {
        refuse_load();
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("该卡号不存在!"), rt::Icon::StopSign);
        sle_1.SelectText(1, 10);
        sle_1.SetFocus();
        return;
    }
    // Any other nonzero code also refuses the card, without a message here.
    if (code != 0) {
        refuse_load();
        return;
    }
    if (m.closed()) {
        refuse_load();
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("该卡已销户!"), rt::Icon::StopSign);
        sle_1.SetFocus();
        return;
    }
    sle_2.setText(m.name);
    sle_5.setText(m.xb);
    sle_6.setText(m.nl);
    sle_3.setText(m.dw);
    sle_4.setText(m.zz);
    sle_12.setText(m.gddh);
    sle_13.setText(m.shouji);
    mle_1.setText(m.qtxx);
    sle_zjlx.setText(m.zjlx);
    sle_zjhm.setText(m.zjhm);
    ddlb_4.setText(m.birth_month());
    ddlb_5.setText(m.birth_day());
    sle_10.setText(m.expiry_text());
    cbx_1.setChecked(m.srlx == QStringLiteral("农历"));

    fill_staff_list(ddlb_6);
    // The member's own staff member, by the whole name; none when the list lacks it.
    ddlb_6.setText(m.dgy.trimmed());
    // The untrimmed stored name and the list position it produced are remembered, so the save can
    // tell whether the operator picked another staff member.
    loaded_staff_ = m.dgy;
    loaded_staff_item_ = ddlb_6.SelectedIndex();

    loaded_cardno_ = cardno;
    p_2.SetEnabled(true);
    // In rewrite mode the member data is only shown: those fields are disabled and focus goes to
    // the confirm picture. Only the number, expiry and staff fields stay enabled.
    if (g_stringparm == QLatin1String("rwrite")) {
        for (rt::Control *c : std::initializer_list<rt::Control *>{&sle_2, &sle_3, &sle_4, &sle_5, &sle_6, &sle_12,
                                                                    &sle_13, &mle_1, &ddlb_4, &ddlb_5, &sle_zjlx,
                                                                    &sle_zjhm, &cbx_1})
            c->SetEnabled(false);
        p_2.SetFocus();
    }
}

void w_rwrite::enter_as_tab()
{
    if (!rt::KeyDown(kEnter)) return;
    // An Enter becomes a Tab press and release (flag 2 marks the release), so Enter moves to the
    // next field.
    rt::keybd_event(kTab, 0, 0, 0);
    rt::keybd_event(kTab, 0, 2, 0);
}

void w_rwrite::sle_3_getfocus()
{
    // Entering the unit field with an empty name sends focus back to the name; the address field
    // likewise needs a unit first.
    if (!sle_2.Text().isEmpty()) return;
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("必须输入姓名!"), rt::Icon::StopSign);
    sle_2.SetFocus();
}

void w_rwrite::sle_4_getfocus()
{
    if (!sle_3.Text().isEmpty()) return;
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("必须输入单位名!"), rt::Icon::StopSign);
    sle_3.SetFocus();
}

// Selects the whole age when the field is entered, counting from position 1, so typing replaces
// it.
void w_rwrite::sle_6_getfocus() { sle_6.SelectText(1, sle_6.Text().length()); }

// ---- The confirm and exit pictures --------------------------------------------------------

void w_rwrite::p_2_clicked() { act(Path::Click); }

void w_rwrite::p_2_on_keydown()
{
    // Up and Down both move to the exit picture, since there are only two pictures; Enter runs the
    // Key path of act.
    if (rt::KeyDown(kDown)) p_1.SetFocus();
    if (rt::KeyDown(kUp)) p_1.SetFocus();
    if (rt::KeyDown(kEnter)) act(Path::Key);
}

void w_rwrite::p_1_clicked() { rt::Close(this); }

void w_rwrite::p_1_on_keydown()
{
    if (rt::KeyDown(kDown)) p_2.SetFocus();
    if (rt::KeyDown(kUp)) p_2.SetFocus();
    // Enter on the exit picture closes the window, as a click does.
    if (rt::KeyDown(kEnter)) rt::Close(this);
}

// Acts only on the card of the last successful load, whose number still stands in sle_1.
void w_rwrite::act(Path path)
{
    const QString cardno = sle_1.Text();
    // Besides having the right length, sle_1 must still hold the loaded number. After loading
    // "123456" and typing "123457" without a completed load, a press does nothing.
    if (cardno.length() != g_cardlen || loaded_cardno_.isEmpty() || cardno != loaded_cardno_) return;
    if (g_stringparm == QLatin1String("rwrite")) {
        // The timer acts on this write's outcome, not on one left by an earlier write.
        vg_w_flag = 0;
        awaiting_write_ = true;
        // The write window gets the card number as its parameter; its outcome arrives only through
        // vg_w_flag, which timer reads.
        rt::OpenWithParm(QStringLiteral("w_writecard"), cardno, this);
    } else if (g_stringparm == QLatin1String("updcard")) {
        save(path);
    }
}

void w_rwrite::save(Path path)
{
    // Either list left blank means no birthday; otherwise the birthday must be a real one.
    QString month = ddlb_4.Text(), day = ddlb_5.Text();
    // A month without a day, or a day without a month, is saved as no birthday.
    if (month.trimmed().isEmpty() || day.trimmed().isEmpty()) month = day = QString();
    MemberEdit e;
    e.cardno = loaded_cardno_;
    e.columns = {{QStringLiteral("name"), sle_2.Text()},     {QStringLiteral("xb"), sle_5.Text()},
                 {QStringLiteral("nl"), sle_6.Text()},       {QStringLiteral("dw"), sle_3.Text()},
                 {QStringLiteral("gddh"), sle_12.Text()},    {QStringLiteral("shouji"), sle_13.Text()},
                 {QStringLiteral("qtxx"), mle_1.Text()},     {QStringLiteral("zz"), sle_4.Text()},
                 {QStringLiteral("zjlx"), sle_zjlx.Text()},  {QStringLiteral("zjhm"), sle_zjhm.Text()}};
    // Only a click stores the staff member.
    // The stored staff name stays unless the operator chose another, also when that staff
    // member has left the list.
    if (path == Path::Click)
        e.columns.emplace_back(QStringLiteral("dgy"),
                               ddlb_6.SelectedIndex() != loaded_staff_item_ ? ddlb_6.Text() : loaded_staff_);
    // The birthday parts are passed trimmed; the lunar flag comes from the checkbox and the expiry
    // from sle_10 as typed.
    e.birth_month = month.trimmed();
    e.birth_day = day.trimmed();
    e.lunar = cbx_1.Checked();
    e.expiry = sle_10.Text();
    switch (save_member_edit(e)) {
    // A bad birthday leaves the window open with focus on the month list; a bad expiry leaves it
    // open with focus where it was.
    case MemberEditOutcome::BadBirthday:
        ddlb_4.SetFocus();
        return;
    case MemberEditOutcome::BadExpiry:
        return;
    // Of the error outcomes, only a failed save closes the window.
    case MemberEditOutcome::Failed:
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("改写卡信息资料失败!"), rt::Icon::StopSign);
        rt::Close(this);
        return;
    case MemberEditOutcome::Saved:
        break;
    }
    rt::messagebox(path == Path::Key ? QStringLiteral("改卡信息") : QStringLiteral("改写卡信息"),
                   QStringLiteral("改写卡信息资料成功!"));
    // Only the Click path sets g_message to "sell_ok" for the opener; both paths then close the
    // window.
    if (path == Path::Click) g_message = QStringLiteral("sell_ok");
    rt::Close(this);
}
