#include "cardissue/w_sellcard.h"

#include "core/globals.h"
#include "core/journal.h"
#include "core/settings.h"
#include "core/sql_error.h"
#include "card/card_number.h"
#include "core/style.h"
#include "members/birthday_entry.h"
#include "members/member_lists.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/keyboard.h"
#include "runtime/layout.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "runtime/value.h"

RT_REGISTER_WINDOW(w_sellcard);

namespace {
enum { kEnter = 13, kLeft = 37, kRight = 39 };
}

w_sellcard::w_sellcard() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" ::: 积分卡发售 :::"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(style::window_blue);
    setSizeUnits(2162, 1640);
    const long yellow = style::caption_yellow, white = style::white, back = style::window_blue;
    const rt::Font arial10 = style::arial(10), arial12 = style::arial(12),
        arial9 = style::arial(9);
    // Rows of the group box 130 units apart, the first clear of the box's caption; captions
    // left of their fields, each as wide as its text in its font.
    const auto y = [](int row) { return 130 + row * 130; };
    const auto caption = [&](rt::ControlDef &&line, int x, int row, int w, const char *text, const rt::Font &f) {
        return std::move(line).at(x, y(row), w, 80).text(QString::fromUtf8(text)).font(f).textColor(yellow)
            .backColor(back);
    };
    const auto field = [&](rt::ControlDef &&line, int x, int row, int w) {
        return std::move(line).at(x, y(row) - 8, w, 88).font(arial10);
    };
    create({
        caption(RT_CONTROL(st_1), 60, 0, 300, "请输入卡号", arial10), field(RT_CONTROL(sle_1), 370, 0, 600).tab(10),
        caption(RT_CONTROL(st_2), 1020, 0, 300, "请输入姓名", arial10), field(RT_CONTROL(sle_2), 1330, 0, 700)
            .text(QStringLiteral("无")).moveOn(rt::MoveOn::EnterOrRight).tab(20),
        caption(RT_CONTROL(st_5), 60, 1, 300, "请输入性别", arial10), field(RT_CONTROL(ddlb_3), 370, 1, 200)
            .moveOn(rt::MoveOn::Enter).tab(30),
        caption(RT_CONTROL(st_6), 600, 1, 130, "年龄", arial10), field(RT_CONTROL(sle_4), 740, 1, 160)
            .moveOn(rt::MoveOn::EnterOrRight).tab(40),
        caption(RT_CONTROL(st_16), 920, 1, 155, "生日", arial12),
        // The month and day lists show "12" and "31" whole.
        field(RT_CONTROL(ddlb_4), 1080, 1, 200).unsorted().vScroll().moveOn(rt::MoveOn::Enter).tab(50),
        caption(RT_CONTROL(st_8), 1285, 1, 80, "月", arial12),
        field(RT_CONTROL(ddlb_5), 1370, 1, 200).unsorted().vScroll().moveOn(rt::MoveOn::Enter).tab(60),
        caption(RT_CONTROL(st_9), 1575, 1, 80, "日", arial12),
        RT_CONTROL(cbx_1).at(1680, y(1), 250, 80).text(QStringLiteral("农历")).font(arial9).textColor(white)
            .backColor(back),
        caption(RT_CONTROL(st_10), 60, 2, 300, "证件类型", arial10),
        field(RT_CONTROL(ddlb_7), 370, 2, 400).unsorted().vScroll().moveOn(rt::MoveOn::Enter).tab(70),
        caption(RT_CONTROL(st_12), 1020, 2, 300, "证件号码", arial10), field(RT_CONTROL(sle_3), 1330, 2, 700)
            .moveOn(rt::MoveOn::EnterOrRight).tab(80),
        caption(RT_CONTROL(st_3), 60, 3, 300, "请输入单位", arial10),
        field(RT_CONTROL(ddlb_1), 370, 3, 1500).allowEdit().vScroll().moveOn(rt::MoveOn::Enter).tab(90),
        RT_CONTROL(p_3).at(1890, y(3) - 8, 80, 80).picture(QStringLiteral("image\\clear.gif")),
        caption(RT_CONTROL(st_4), 60, 4, 300, "请输入住址", arial10),
        field(RT_CONTROL(ddlb_2), 370, 4, 1500).allowEdit().vScroll().border(rt::Border::None)
            .moveOn(rt::MoveOn::Enter).tab(100),
        RT_CONTROL(p_4).at(1890, y(4) - 8, 80, 80).picture(QStringLiteral("image\\clear.gif")),
        caption(RT_CONTROL(st_11), 60, 5, 300, "固定电话", arial12), field(RT_CONTROL(sle_12), 370, 5, 600)
            .moveOn(rt::MoveOn::EnterOrRight).tab(110),
        caption(RT_CONTROL(st_14), 1020, 5, 300, "手机", arial12), field(RT_CONTROL(sle_13), 1330, 5, 700)
            .moveOn(rt::MoveOn::EnterOrRight).tab(120),
        caption(RT_CONTROL(st_7), 60, 6, 600, "选择或输入导购员", arial12),
        field(RT_CONTROL(ddlb_6), 670, 6, 620).font(arial12).vScroll().moveOn(rt::MoveOn::Enter).tab(130),
        RT_CONTROL(p_5).at(1310, y(6) - 8, 80, 80).picture(QStringLiteral("image\\setup.gif")),
        caption(RT_CONTROL(st_15), 60, 7, 300, "其他信息", arial12),
        RT_CONTROL(mle_1).at(370, y(7), 1000, 330).font(arial9).vScroll().moveOn(rt::MoveOn::EnterOrRight).tab(140),
        RT_CONTROL(cbx_2).at(1420, y(7), 450, 80).text(QStringLiteral(" 选择有效期")).font(arial9).textColor(white)
            .backColor(back),
        RT_CONTROL(dp_1).at(1420, y(8), 500, 88).font(arial10).moveOn(rt::MoveOn::Enter),
        RT_CONTROL(p_2).at(1100, 1420, 297, 92).picture(QStringLiteral("image\\lt_button.gif")).tab(150),
        RT_CONTROL(p_1).at(1450, 1420, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(gb_1).at(30, 20, 2080, 1370).text(QStringLiteral(" 输入信息栏 ")).font(arial9).textColor(white)
            .backColor(back),
        // Behind the first two rows.
        RT_CONTROL(r_1).at(50, y(0) - 30, 2040, 2 * 130 + 20).lineWidth(4),
    });
    for (const char *sex : {"女", "男"}) ddlb_3.AddItem(QString::fromUtf8(sex));
    for (int m = 1; m <= 12; ++m) ddlb_4.AddItem(QString::number(m));
    for (int d = 1; d <= 31; ++d) ddlb_5.AddItem(QString::number(d));
    for (const char *kind : {"身份证", "户口簿", "驾驶证", "学生证", "军官证", "警官证", "其他证"})
        ddlb_7.AddItem(QString::fromUtf8(kind));
    // The save picture saves on Enter through its own key script, like its click.
    p_2.setEnterActsAsClick(false);
    p_1.setEnterActsAsClick(false);

    bind(sle_1.onModified, &w_sellcard::sle_1_modified);
    bind(sle_1.onKey, &w_sellcard::sle_1_uo_enterdown);
    bind(sle_2.onModified, &w_sellcard::sle_2_modified);
    bind(sle_2.onGetFocus, &w_sellcard::sle_2_getfocus);
    bind(sle_4.onGetFocus, &w_sellcard::sle_4_getfocus);
    bind(ddlb_6.onSelectionChanged, &w_sellcard::ddlb_6_modified);
    bind(cbx_2.onClicked, &w_sellcard::cbx_2_clicked);
    bind(p_3.onClicked, &w_sellcard::p_3_clicked);
    bind(p_4.onClicked, &w_sellcard::p_4_clicked);
    bind(p_5.onClicked, &w_sellcard::p_5_clicked);
    bind(p_2.onClicked, &w_sellcard::p_2_clicked);
    bind(p_2.onKey, &w_sellcard::p_2_on_keydown);
    bind(p_1.onClicked, &w_sellcard::p_1_clicked);
    bind(p_1.onKey, &w_sellcard::p_1_on_keydown);
}

// ---- Opening ------------------------------------------------------------------------------

void w_sellcard::open()
{
    rt::Transaction &t = rt::sqlca();
    ddlb_3.setText(QStringLiteral("女"));
    // The placeholder "无" stands in both remembered lists; one put back is committed at once.
    Change placeholders;
    bool put_back = false;
    const auto ensure = [&](const char *select, const char *insert) {
        QString found;
        t.select_into(QString::fromUtf8(select), {}, {&found});
        sql_error();
        if (t.sqlcode != 100) return;
        placeholders.exec(QString::fromUtf8(insert));
        put_back = true;
    };
    ensure("select dw from sell_dw where dw ='无' ", "INSERT INTO sell_dw ( dw ) VALUES ( '无' ) ");
    ensure("select jtzz from sell_zz where jtzz ='无' ", "INSERT INTO sell_zz ( jtzz ) VALUES ( '无' ) ");
    // A placeholder that cannot be put back has been told in the database-error box; the
    // window opens all the same.
    if (put_back) static_cast<void>(placeholders.commit());

    fill_unit_list(ddlb_1);
    ddlb_1.setText(QStringLiteral("无"));
    fill_address_list(ddlb_2);
    ddlb_2.setText(QStringLiteral("无"));
    reload_staff();

    const bool valid = read_setting(ini::Valid) == QLatin1String("1");
    cbx_2.setChecked(valid);
    dp_1.SetEnabled(valid);
    set_default_expiry();
    Timer(0.5);
}

void w_sellcard::set_default_expiry()
{
    const int years = read_setting(ini::ValidYear).toInt();
    const int months = read_setting(ini::ValidMonth).toInt();
    dp_1.SetValue(rt::today().addDays(years * 365 + months * 30));
}

void w_sellcard::reload_staff()
{
    fill_staff_list(ddlb_6);
    const QString marked = preselected_pick("dgy");
    if (!marked.isEmpty()) ddlb_6.setText(marked);
}

// ---- Field entry --------------------------------------------------------------------------

void w_sellcard::sle_1_modified()
{
    flag_cardno = 0;
    sle_1.setText(chg_cardno(sle_1.Text()));
    const QString cardno = sle_1.Text();
    if (cardno.length() != g_cardlen) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号必须为%1位!").arg(g_cardlen), rt::Icon::StopSign);
        sle_1.SelectText(1, 10);
        p_1.SetFocus();
        return;
    }
    QString id;
    rt::sqlca().select_into(QStringLiteral("select id from sell_user where id = :id"), {{QStringLiteral("id"), cardno}},
                            {&id});
    if (rt::sqlca().sqlcode == 0) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("该卡号已使用!"), rt::Icon::StopSign);
        sle_1.SelectText(1, 10);
        sle_1.SetFocus();
        return;
    }
    flag_cardno = 1;
    // The Enter that confirmed the number moves on to the name, now that it has passed.
    if (rt::KeyDown(kEnter)) sle_2.SetFocus();
}

// The card number is left by Enter or the Right arrow only once it has passed the check.
void w_sellcard::sle_1_uo_enterdown()
{
    if ((rt::KeyDown(kEnter) || rt::KeyDown(kRight)) && flag_cardno == 1) sle_2.SetFocus();
    else sle_1.SetFocus();
}

void w_sellcard::sle_2_modified()
{
    if (sle_2.Text().isEmpty()) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("必须输入姓名!"), rt::Icon::StopSign);
        sle_2.SetFocus();
    }
}

void w_sellcard::sle_2_getfocus() { sle_2.SelectText(1, sle_2.Text().length()); }
void w_sellcard::sle_4_getfocus() { sle_4.SelectText(1, sle_4.Text().length()); }

// The chosen staff member is the one pre-selected next time.
void w_sellcard::ddlb_6_modified() { choose_pick("dgy", ddlb_6.Text(), false); }

void w_sellcard::cbx_2_clicked()
{
    if (cbx_2.Checked()) {
        write_setting(ini::Valid, QStringLiteral("1"));
        rt::Open(QStringLiteral("w_setvalid"), this);
        dp_1.SetEnabled(true);
    } else {
        write_setting(ini::Valid, QStringLiteral("0"));
        dp_1.SetEnabled(false);
    }
}

// After a clear the list holds only "无", as the table does; after Cancel it keeps its entries.
void w_sellcard::p_3_clicked()
{
    if (clear_dw() != Clearing::Cleared) return;
    show_placeholder_only(ddlb_1);
}

void w_sellcard::p_4_clicked()
{
    if (clear_zz() != Clearing::Cleared) return;
    show_placeholder_only(ddlb_2);
}

void w_sellcard::p_5_clicked() { rt::Open(QStringLiteral("w_dgy"), this); }

void w_sellcard::p_2_clicked() { save(); }

void w_sellcard::p_2_on_keydown()
{
    if (rt::KeyDown(kEnter)) save();
    else if (rt::KeyDown(kLeft) || rt::KeyDown(kRight)) p_1.SetFocus();
}

void w_sellcard::p_1_clicked() { rt::Close(this); }

void w_sellcard::p_1_on_keydown()
{
    if (rt::KeyDown(kEnter)) rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
    else if (rt::KeyDown(kLeft) || rt::KeyDown(kRight)) p_2.SetFocus();
}

// ---- Posting ------------------------------------------------------------------------------

void w_sellcard::refuse_save(const QString &text)
{
    rt::messagebox(QStringLiteral("错误!"), text, rt::Icon::StopSign);
    p_1.SetFocus();
}

void w_sellcard::save()
{
    const QString cardno = sle_1.Text();
    if (cardno.length() != g_cardlen) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("卡号必须为%1位!").arg(g_cardlen), rt::Icon::StopSign);
        return;
    }
    const QString v_xt_date = rt::storedDateTime(rt::now());
    if (sle_4.Text().isEmpty()) sle_4.setText(QStringLiteral("0"));
    const BirthdayEntry bday = birthday_entry(ddlb_4.Text(), ddlb_5.Text(), cbx_1.Checked(), rt::today());
    if (!bday.valid) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("出生日期输入有误!"), rt::Icon::StopSign);
        ddlb_4.SetFocus();
        return;
    }
    if (g_hkbz == QLatin1String("0")) {
        // In swipe mode no row waits in the window while the card is swiped: the rows are tried
        // and taken back at once, so that a refusal still comes before the card is touched, and
        // they are written and committed once the card holds the number (the timer).
        QString refusal;
        QString failure;
        bool tried = false;
        rt::sqlca().runApart([&] {
            tried = true;
            Change trial;
            refusal = write_issue(trial, cardno, bday, v_xt_date);
            if (trial.database_failed() && !refused_for_its_values(trial.error_code())) failure = trial.error_text();
            return false;
        });
        if (!tried) {
            sql_error();   // the file could not be had for writing
            return;
        }
        if (!failure.isEmpty()) show_database_error(failure);
        if (!refusal.isEmpty()) {
            refuse_save(refusal);
            return;
        }
        const int write_flag = rt::messagebox(QStringLiteral("提示！"), QStringLiteral("是否写卡信息？"),
                                              rt::Icon::Exclamation, rt::Buttons::YesNo, 1);
        if (write_flag == rt::Yes) {
            // The timer settles this issue on the outcome of this write and of no other.
            vg_w_flag = 0;
            awaiting_write_ = true;
            written_issue_ = {cardno, bday, v_xt_date};
            rt::OpenWithParm(QStringLiteral("w_writecard"), cardno, this);
            return;
        }
    }
    // From here every row of the issue stands or falls together, and the issue is called a
    // success only once it is committed. A failure is rolled back; a database that cannot be
    // written is told in the database-error box first.
    Change issue;
    const QString refusal = write_issue(issue, cardno, bday, v_xt_date);
    if (!refusal.isEmpty()) {
        // A database that cannot be written is told in its own box; a row refused for what it
        // carries only in the window's words.
        if (issue.database_failed() && !refused_for_its_values(issue.error_code())) issue.roll_back_and_tell();
        else issue.roll_back();
        refuse_save(refusal);
        return;
    }
    if (!issue.commit()) {
        refuse_save(QStringLiteral("磁卡发售错误!"));
        return;
    }
    rt::messagebox(QStringLiteral("提示!"), QStringLiteral("磁卡发售成功!"));
    if (g_hkbz != QLatin1String("0")) {
        sle_1.setText(QString());
        sle_2.setText(QStringLiteral("无"));
        ddlb_4.SelectItem(0);
        ddlb_5.SelectItem(0);
        flag_cardno = 0;
    }
    g_message = QStringLiteral("sell_ok");
    sle_1.SetFocus();
}

QString w_sellcard::write_issue(Change &issue, const QString &cardno, const BirthdayEntry &bday, const QString &v_xt_date)
{
    remember_unit(issue, ddlb_1.Text());
    remember_address(issue, ddlb_2.Text());
    rt::Value dt;
    if (read_setting(ini::Valid) == QLatin1String("1"))
        dt = rt::Value(QDateTime(dp_1.Value(), QTime(0, 0)));
    issue.exec(QStringLiteral("INSERT INTO sell_user ( id , name , xb , nl , zz , dw , gddh , shouji , shengri , qtxx , "
                              "jfcs , scye , ye , khrq , scfsrq , valid , bz , zjlx , zjhm , srlx , changshengri , dgy ) "
                              "VALUES ( :id , :name , :xb , :nl , :zz , :dw , :gddh , :shouji , :shengri , :qtxx , "
                              "0.00 , 0.00 , 0.00 , :khrq , :scfsrq , :valid , 0 , :zjlx , :zjhm , :srlx , "
                              ":changshengri , :dgy )"),
               {{QStringLiteral("id"), cardno}, {QStringLiteral("name"), sle_2.Text()},
                {QStringLiteral("xb"), ddlb_3.Text()}, {QStringLiteral("nl"), sle_4.Text()},
                {QStringLiteral("zz"), ddlb_2.Text()}, {QStringLiteral("dw"), ddlb_1.Text()},
                {QStringLiteral("gddh"), sle_12.Text()}, {QStringLiteral("shouji"), sle_13.Text()},
                {QStringLiteral("shengri"), bday.shengri}, {QStringLiteral("qtxx"), mle_1.Text()},
                {QStringLiteral("khrq"), v_xt_date}, {QStringLiteral("scfsrq"), v_xt_date},
                {QStringLiteral("valid"), dt}, {QStringLiteral("zjlx"), ddlb_7.Text()},
                {QStringLiteral("zjhm"), sle_3.Text()}, {QStringLiteral("srlx"), bday.srlx},
                {QStringLiteral("changshengri"), bday.changshengri}, {QStringLiteral("dgy"), ddlb_6.Text()}});
    if (!issue.ok())
        return issue.database_failed() && !refused_for_its_values(issue.error_code()) ? QStringLiteral("磁卡发售错误!")
                                                                                      : QStringLiteral("输入信息不全或格式有误!");
    if (!card_sell(issue)) return QStringLiteral("磁卡发售错误!");
    return {};
}

bool w_sellcard::card_sell(Change &issue)
{
    JournalRow row;
    row.rq = rt::storedDateTime(rt::now());
    row.user_id = sle_1.Text();
    row.tsncode = Tsncode::OpenCard;
    row.user_name = sle_2.Text();
    row.user_dw = ddlb_1.Text();
    row.dgy = ddlb_6.Text();
    row.beiyong1 = g_name;
    return issue.journal(row);
}

// ---- Completion ---------------------------------------------------------------------------

void w_sellcard::timer()
{
    rt::Message &msg = rt::message();
    if (awaiting_write_ && vg_w_flag != 0) {
        awaiting_write_ = false;
        // Cleared before any box, so that the outcome is acted on once.
        const bool written = vg_w_flag == 1;
        vg_w_flag = 0;
        if (written) {
            // The card holds the number: the issue's rows are written now and called a success
            // only once they are committed. A failure is rolled back and shown.
            const IssueRows &r = written_issue_;
            Change issue;
            write_issue(issue, r.cardno, r.bday, r.time);
            if (issue.commit()) {
                rt::messagebox(QStringLiteral("写卡信息"), QStringLiteral("磁卡发售成功!"));
                rt::CloseWithReturn(this, QStringLiteral("reflash"));
                return;
            }
        }
        // A failed issue is rolled back already; a failed write wrote no row.
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("磁卡发售失败!"), rt::Icon::StopSign);
    }
    if (msg.StringParm == QLatin1String("setvalid_ok")) {
        set_default_expiry();
        msg.StringParm.clear();
    }
    if (msg.StringParm == QLatin1String("SET_OK")) {
        reload_staff();
        msg.StringParm.clear();
    }
}
