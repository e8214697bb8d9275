/*
 * Runs the SMS window. The constructor lays out the login panel and four tab pages and binds each
 * event to a handler; open fills the panel from the settings and the lists from the database, then
 * starts the keep-alive timer. Login and the timer both go through login_request and report the
 * link state and balance. Each handler that calls the gateway holds OwnCall on in_call_, which the
 * timer checks so that a tick never runs inside such a call. Page 1 sends its typed numbers here
 * in one call; pages 2 to 4 hand their chosen list to sms_send through send_page.
 */
#include "sms/w_sms.h"

#include "core/outside.h"
#include "core/settings.h"
#include "core/sql_error.h"
#include "core/string_cipher.h"
#include "core/style.h"
#include "runtime/clock.h"
#include "runtime/desktop.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "sms/result_files.h"
#include "sms/sms_code.h"
#include "sms/sms_send.h"

#include <QApplication>
#include <memory>

RT_REGISTER_WINDOW(w_sms);

namespace {

// Fonts built once; the underlined ones mark the labels that open a provider page or a result file
// when clicked.
const rt::Font tahoma9 = style::tahoma(9);
const rt::Font tahoma8 = style::tahoma(8);
const rt::Font tahoma10 = style::tahoma(10);
const rt::Font tahoma11 = style::tahoma(11);
const rt::Font link9 = style::underlined(style::tahoma(9));
const rt::Font link8 = style::underlined(style::tahoma(8));

// Colours from the style module; set_link switches st_link between kBlueText and kRedText.
constexpr long kButtonFace = style::button_face;
constexpr long kWindowText = style::window_text;
constexpr long kWhite = style::white;
constexpr long kBlueText = style::blue;
constexpr long kRedText = style::red;

// st_link's text doubles as the session state. The timer renews the session only while the text
// equals kConnected, so set_link must be given exactly these strings.
const QString kConnected = QStringLiteral("已连接");
const QString kDisconnected = QStringLiteral("已断开");
const QString kNotConnected = QStringLiteral("未连接");

// The session is renewed this often while it stands.
constexpr double kKeepAliveSeconds = 180;

// The gateway provider's pages (sign-up, top-up) lie on its server.
const QString kSignUpPage = QStringLiteral("/register/reg_1.asp");
const QString kTopUpPage = QStringLiteral("/bank/how_payment.asp");

// The hourglass for a call to the gateway; the arrow comes back however the call ends.
class Hourglass {
public:
    // Qt keeps override cursors on a stack: each Hourglass pushes one and its destructor pops that
    // one, so nested hourglasses and early returns leave the cursor balanced.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

// Marks the window as waiting for a gateway call of its own (a login, a balance, a check, a
// send) until the handler that made it has ended; the keep-alive skips its tick meanwhile.
class OwnCall {
public:
    // The earlier value is saved and restored, so an inner OwnCall inside a handler that already
    // holds one leaves the flag true until the outermost one ends.
    explicit OwnCall(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~OwnCall() { flag_ = was_; }
    OwnCall(const OwnCall &) = delete;
    OwnCall &operator=(const OwnCall &) = delete;

private:
    bool &flag_;
    bool was_;
};

// The text a gateway's list of numbers is sent as: one number a line, every line break of the
// entry (CR LF, LF or CR) as CR LF.
QString crlf_lines(const QString &text)
{
    QString t = text;
    // CR LF is folded to LF first so it is not doubled: "a\r\nb\rc\nd" becomes "a\nb\nc\nd", then
    // every LF becomes CR LF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// The provider's site lies on the gateway's server, under the gateway's scheme (plain http
// when the server names none).
QString site_page(const QString &server, const QString &page)
{
    const bool scheme = server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                        server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    return (scheme ? server : QStringLiteral("http://") + server) + page;
}

QString recipient_item(const QString &shouji, const QString &name, const QString &xb)
{
    // Builds the "number|name|sex" item that split_item takes apart; a name holding bars survives
    // because split_item cuts at the first and last bar only.
    return shouji + QLatin1Char('|') + name + QLatin1Char('|') + xb;
}

// Shown by open in page 1's display-only text box.
const QString kIntroduction = QStringLiteral(
    "       TarnvelVIP积分软件是借助《商讯·中国》短信平台为VIP积分系统提供一个短信发送的环境。 \r\n ")
    + QStringLiteral("       使用时首先需要在商讯中国的网站上注册一个短信账户。短信平台充值最低费用为300元，"
                     "与资费、短信收发有关的事项请大家及时同商讯的客服联系！ ");

// The starting message of pages 2 and 4.
const QString kDefaultText = QStringLiteral("这是一个测试短信");

} // namespace

void set_schedule_time(rt::CheckBox &box, rt::SingleLineEdit &time)
{
    // Checking fills the box with the current date and time as "yyyy-MM-dd HH:mm:ss", exactly the
    // 19 characters the time fields allow. Unchecking empties and disables the box; the sends
    // ignore it while its check box is off.
    if (box.Checked()) {
        time.SetEnabled(true);
        time.setText(rt::today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                     rt::timeNow().toString(QStringLiteral("HH:mm:ss")));
    } else {
        time.SetEnabled(false);
        time.setText(QString());
    }
}

void salutation_hint(rt::CheckBox &box)
{
    // The hint shows only when the box becomes checked; unchecking is silent.
    if (!box.Checked()) return;
    rt::messagebox(QStringLiteral("提示！"),
                   QStringLiteral("发送客户称谓就是在短信首位自动添加\"客户名称+先生\\女士：\"\r"
                                  "可以使客户感到亲切感！\r例如：张三先生：祝您生日快乐！"));
}

void move_selected(rt::ListBox &from, rt::ListBox &to)
{
    // List positions start at 1, as in every loop here, so an index below 1 means nothing is
    // selected; one item moves per click.
    const int at = from.SelectedIndex();
    // With nothing selected nothing moves: no empty item ever reaches a chosen list.
    if (at < 1 || from.SelectedItem().trimmed().isEmpty()) return;
    // The item is appended to the target before it leaves the source. The lists are unsorted, so
    // moved items keep the order in which they arrive.
    to.AddItem(from.Text(at));
    from.DeleteItem(at);
}

void move_all(rt::ListBox &from, rt::ListBox &to)
{
    const int n = from.TotalItems();
    // Redraw is off on the target while every item is copied in order, so a long list is painted
    // once; the source is then emptied by a single Reset.
    to.SetRedraw(false);
    for (int i = 1; i <= n; ++i) to.AddItem(from.Text(i));
    from.Reset();
    to.SetRedraw(true);
}

// Lays out, fills and wires the window. Nothing here touches the settings or the database; open
// does that.
w_sms::w_sms() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("短信平台"));
    setIconPicture(QStringLiteral("image\\sms.ico"));
    setSizeUnits(3314, 1608);
    setCentered(true);
    setBackColor(kButtonFace);
    setDefaultFont(tahoma9);

    // Each at() gives position and size in the window's units. hpb_send takes st_18's place and
    // width at the bottom and stays hidden until send_page shows it.
    create({
        // The window.
        RT_CONTROL(st_18).at(1934, 1412, 1271, 56).text("短信平台客服  QQ:800123，电话：96123").backColor(kWhite),
        RT_CONTROL(shl_2).at(535, 432, 242, 56).text("短信充值").font(link9).textColor(kBlueText),
        // The port list shows any port whole, five digits typed in; the server list beside it
        // gives it the room.
        RT_CONTROL(ddlb_2).at(558, 632, 295, 352).allowEdit().unsorted().tab(140),
        RT_CONTROL(ddlb_1).at(37, 628, 515, 352).allowEdit().unsorted().tab(100),
        RT_CONTROL(st_ye).at(1458, 1412, 462, 56).text("未连接").textColor(kRedText).backColor(kWhite),
        RT_CONTROL(st_10).at(1070, 1412, 398, 56).text("短信账户余额：").backColor(kWhite),
        RT_CONTROL(st_link).at(567, 1412, 343, 56).text("未连接").backColor(kWhite),
        RT_CONTROL(st_8).at(59, 1412, 503, 56).text("短信平台连接状态：").backColor(kWhite),
        RT_CONTROL(shl_1).at(128, 432, 343, 56).text("注册短信用户").font(link9).textColor(kBlueText),
        RT_CONTROL(st_prox_pwd).at(64, 1268, 229, 56).text("代理密码"),
        RT_CONTROL(st_prox_user).at(64, 1172, 229, 56).text("代理用户"),
        RT_CONTROL(st_prox_ip).at(64, 1064, 229, 56).text("代理地址"),
        RT_CONTROL(sle_port).at(670, 952, 192, 68).text("80").tab(120),
        RT_CONTROL(st_port).at(556, 956, 114, 56).text("端口"),
        // The proxy type shows "sock5" whole; the port moves right to make room.
        RT_CONTROL(ddlb_dl).at(302, 944, 250, 272).font(tahoma8).unsorted().tab(60),
        RT_CONTROL(st_6).at(64, 960, 229, 56).text("代理类型"),
        RT_CONTROL(sle_prox_pwd).at(302, 1260, 535, 68).password().tab(130),
        RT_CONTROL(sle_prox_user).at(302, 1164, 535, 68).tab(110),
        RT_CONTROL(sle_prox_ip).at(302, 1060, 535, 68).text("192.168.0.1").tab(90),
        RT_CONTROL(cbx_1).at(87, 840, 549, 72).text("使用代理服务器"),
        RT_CONTROL(sle_pwd).at(352, 220, 411, 80).password().tab(20),
        RT_CONTROL(st_3).at(105, 216, 210, 72).text("密  码"),
        RT_CONTROL(st_2).at(105, 116, 210, 72).text("用户名"),
        RT_CONTROL(sle_user).at(352, 112, 416, 80).tab(10),
        RT_CONTROL(cb_1).at(416, 324, 261, 84).text("登  录").tab(30),
        RT_CONTROL(gb_1).at(32, 788, 841, 600).text("").tab(70),
        RT_CONTROL(gb_2).at(32, 28, 841, 500).text("登录").tab(40),
        RT_CONTROL(r_1).at(18, 1404, 3218, 76).lineWidth(4).textColor(kWindowText),
        RT_CONTROL(tab_1).at(919, 32, 2327, 1356).tab(50),
        RT_CONTROL(gb_3).at(23, 552, 841, 228).text("短信服务器").tab(80),
        RT_CONTROL(hpb_send).at(1934, 1420, 1271, 40).hidden(),

        // Page 1 "自定义客户".
        RT_CONTROL(mle_1).at(1431, 60, 805, 928).font(tahoma10).displayOnly().vScroll(),
        RT_CONTROL(st_21).at(1531, 1088, 274, 68).text("成功号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(st_20).at(1847, 1088, 274, 68).text("失败号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(ie_2).at(59, 64, 603, 928).font(tahoma11).vScroll().tab(1010),
        RT_CONTROL(st_17).at(105, 1120, 549, 68).text("(多个号码请回车换行)").textColor(kBlueText),
        RT_CONTROL(st_16).at(96, 1044, 549, 68).text("请输入手机号码"),
        RT_CONTROL(cb_8).at(905, 1080, 293, 84).text("发送短信").tab(1050),
        RT_CONTROL(st_15).at(795, 928, 494, 68).text("请严格时间格式填写").font(tahoma8).textColor(kRedText),
        RT_CONTROL(sle_1).at(731, 840, 635, 80).font(tahoma8).limit(19).disabled().tab(1040),
        RT_CONTROL(cbx_4).at(731, 760, 343, 72).text("定时发送").tab(1030),
        RT_CONTROL(ie_1).at(731, 60, 635, 648).tab(1020),

        // Page 2 "所有客户".
        RT_CONTROL(cbx_3).at(1705, 28, 471, 72).text("发送客户称谓").tab(1080),
        RT_CONTROL(st_date).at(1701, 936, 494, 68).text("请严格时间格式填写").font(tahoma8).textColor(kRedText),
        RT_CONTROL(sle_date).at(1691, 848, 549, 80).font(tahoma8).limit(19).tab(1110),
        RT_CONTROL(cbx_date).at(1696, 768, 343, 72).text("定时发送").textColor(kBlueText).tab(1100),
        RT_CONTROL(mle_sms).at(1691, 124, 558, 612).text(kDefaultText).tab(1090),
        RT_CONTROL(st_1).at(1682, 1132, 274, 68).text("成功号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(cb_leftall).at(777, 680, 96, 80).text("<<").font(tahoma8).tab(1060),
        RT_CONTROL(cb_left).at(777, 552, 96, 80).text("<").tab(1050),
        RT_CONTROL(cb_rightall).at(777, 412, 96, 80).text(">>").font(tahoma8).tab(1040),
        RT_CONTROL(cb_right).at(777, 288, 96, 80).text(">").tab(1030),
        RT_CONTROL(st_12).at(1083, 1128, 343, 76).text("已选手机号码").textColor(kBlueText),
        RT_CONTROL(st_11).at(165, 1132, 343, 76).text("备选手机号码").textColor(kBlueText),
        RT_CONTROL(mle_shouji).at(919, 32, 722, 1080).unsorted().multiSelect().vScroll().tab(1070),
        RT_CONTROL(lb_1).at(41, 32, 722, 1084).unsorted().multiSelect().vScroll().tab(1020),
        RT_CONTROL(st_7).at(1979, 1132, 274, 68).text("失败号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(cb_3).at(1815, 1016, 293, 84).text("发送短信").tab(1120),

        // Page 3 "生日客户".
        RT_CONTROL(st_14).at(1682, 1128, 265, 72).text("成功号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(st_19).at(1989, 1128, 265, 72).text("失败号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(cbx_2).at(1682, 32, 672, 72).text("发送客户称谓").tab(1080),
        RT_CONTROL(cb_7).at(1815, 1020, 293, 84).text("发送短信").tab(1120),
        RT_CONTROL(st_13).at(1701, 944, 494, 68).text("请严格时间格式填写").font(tahoma8).textColor(kRedText),
        RT_CONTROL(sle_date1).at(1673, 856, 567, 80).font(tahoma8).limit(19).tab(1110),
        RT_CONTROL(cbx_date1).at(1682, 776, 343, 72).text("定时发送").tab(1100),
        RT_CONTROL(ie_shengrisms).at(1673, 124, 567, 612)
            .text("生日歌为你欢乐奏响，快乐幸福伴你成长。愿你的生活像蛋糕一样甜蜜芬芳。蜡烛点亮，请记得许下美好的愿望，XXXX祝你生日快乐！")
            .tab(1090),
        RT_CONTROL(st_9).at(210, 1132, 343, 76).text("次日生日客户").textColor(kBlueText),
        RT_CONTROL(cb_6).at(786, 844, 91, 84).text("<").tab(1060),
        RT_CONTROL(cb_4).at(786, 712, 91, 84).text(">").tab(1050),
        RT_CONTROL(lb_ciri).at(37, 576, 722, 532).unsorted().multiSelect().vScroll().tab(1040),
        RT_CONTROL(st_5).at(1097, 1136, 343, 76).text("已选手机号码").textColor(kBlueText),
        RT_CONTROL(st_4).at(210, 492, 343, 76).text("当日生日客户").textColor(kBlueText),
        RT_CONTROL(cb_5).at(777, 264, 91, 84).text("<").tab(1030),
        RT_CONTROL(cb_2).at(777, 132, 91, 84).text(">").tab(1020),
        RT_CONTROL(lb_shouji).at(887, 32, 731, 1076).unsorted().multiSelect().vScroll().tab(1070),
        RT_CONTROL(lb_dangri).at(37, 32, 722, 436).unsorted().multiSelect().vScroll().tab(1010),

        // Page 4 "筛选客户".
        RT_CONTROL(cbx_jf).at(599, 20, 300, 72).text("积分大于").textColor(kBlueText).tab(1030),
        RT_CONTROL(cbx_xb).at(32, 20, 201, 72).text("性别").textColor(kBlueText).tab(1010),
        RT_CONTROL(ddlb_xb).at(256, 16, 192, 236).font(tahoma8).unsorted().tab(1020),
        RT_CONTROL(cb_14).at(1381, 20, 233, 80).text("筛选").tab(1050),
        RT_CONTROL(sle_3).at(905, 24, 421, 72).text("0.00").tab(1040),
        RT_CONTROL(cb_13).at(768, 664, 96, 80).text("<<").font(tahoma8).tab(1100),
        RT_CONTROL(cb_12).at(768, 536, 96, 80).text("<").tab(1090),
        RT_CONTROL(cb_11).at(768, 396, 96, 80).text(">>").font(tahoma8).tab(1080),
        RT_CONTROL(cb_10).at(768, 272, 96, 80).text(">").tab(1070),
        RT_CONTROL(st_26).at(192, 1136, 343, 76).text("备选手机号码").textColor(kBlueText),
        RT_CONTROL(st_25).at(1115, 1136, 343, 76).text("已选手机号码").textColor(kBlueText),
        RT_CONTROL(st_24).at(1979, 1128, 256, 72).text("失败号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(st_23).at(1641, 1128, 302, 72).text("成功号码").font(link8).textColor(kBlueText).border(rt::Border::Box),
        RT_CONTROL(cb_9).at(1815, 1020, 293, 84).text("发送短信").tab(1160),
        RT_CONTROL(st_22).at(1682, 944, 494, 68).text("请严格时间格式填写").font(tahoma8).textColor(kRedText),
        RT_CONTROL(sle_2).at(1659, 856, 576, 80).font(tahoma8).limit(19).tab(1150),
        RT_CONTROL(cbx_6).at(1669, 776, 343, 72).text("定时发送").textColor(kBlueText).tab(1140),
        RT_CONTROL(ie_3).at(1669, 116, 581, 612).text(kDefaultText).tab(1130),
        RT_CONTROL(cbx_5).at(1733, 24, 434, 72).text("发送客户称谓").tab(1120),
        RT_CONTROL(lb_3).at(901, 116, 722, 980).unsorted().multiSelect().vScroll().tab(1110),
        RT_CONTROL(lb_2).at(18, 116, 722, 980).unsorted().multiSelect().vScroll().tab(1060),
    });

    // The server and port lists are editable, so these entries are only suggestions; open puts the
    // stored values in as text.
    for (const char *s : {"9900", "9901", "80"}) ddlb_2.AddItem(QString::fromLatin1(s));
    for (const char *s : {"127.0.0.1", "192.168.1.10", "192.168.1.11"}) ddlb_1.AddItem(QString::fromLatin1(s));
    for (const char *s : {"http", "sock4", "sock5"}) ddlb_dl.AddItem(QString::fromLatin1(s));
    // These texts are what the filter compares with column xb and what with_salutation turns into
    // a title.
    ddlb_xb.AddItem(QStringLiteral("男"));
    ddlb_xb.AddItem(QStringLiteral("女"));

    // The pages appear in this order: typed numbers, all members, birthdays, filtered. The tabpage
    // names do not follow that order.
    tab_1.addPage(tabpage_3, QStringLiteral("自定义客户"));
    tab_1.addPage(tabpage_1, QStringLiteral("所有客户"));
    tab_1.addPage(tabpage_2, QStringLiteral("生日客户"));
    tab_1.addPage(tabpage_4, QStringLiteral("筛选客户"));
    tabpage_3.holds({&mle_1, &st_21, &st_20, &ie_2, &st_17, &st_16, &cb_8, &st_15, &sle_1, &cbx_4, &ie_1});
    tabpage_1.holds({&cbx_3, &st_date, &sle_date, &cbx_date, &mle_sms, &st_1, &cb_leftall, &cb_left, &cb_rightall,
                     &cb_right, &st_12, &st_11, &mle_shouji, &lb_1, &st_7, &cb_3});
    tabpage_2.holds({&st_14, &st_19, &cbx_2, &cb_7, &st_13, &sle_date1, &cbx_date1, &ie_shengrisms, &st_9, &cb_6,
                     &cb_4, &lb_ciri, &st_5, &st_4, &cb_5, &cb_2, &lb_shouji, &lb_dangri});
    tabpage_4.holds({&cbx_jf, &cbx_xb, &ddlb_xb, &cb_14, &sle_3, &cb_13, &cb_12, &cb_11, &cb_10, &st_26, &st_25,
                     &st_24, &st_23, &cb_9, &st_22, &sle_2, &cbx_6, &ie_3, &cbx_5, &lb_3, &lb_2});

    bind(cb_1.onClicked, &w_sms::cb_1_clicked);
    bind(cbx_1.onClicked, &w_sms::cbx_1_clicked);
    bind(ddlb_1.onSelectionChanged, &w_sms::ddlb_1_selectionchanged);
    bind(ddlb_2.onSelectionChanged, &w_sms::ddlb_2_selectionchanged);
    bind(ddlb_dl.onSelectionChanged, &w_sms::ddlb_dl_selectionchanged);
    bind(sle_user.onModified, &w_sms::sle_user_modified);
    bind(sle_pwd.onModified, &w_sms::sle_pwd_modified);
    bind(sle_prox_ip.onModified, &w_sms::sle_prox_ip_modified);
    bind(sle_port.onModified, &w_sms::sle_port_modified);
    bind(sle_prox_user.onModified, &w_sms::sle_prox_user_modified);
    bind(sle_prox_pwd.onModified, &w_sms::sle_prox_pwd_modified);
    bind(shl_1.onClicked, &w_sms::shl_1_clicked);
    bind(shl_2.onClicked, &w_sms::shl_2_clicked);

    bind(cb_8.onClicked, &w_sms::cb_8_clicked);
    bind(cbx_4.onClicked, &w_sms::cbx_4_clicked);
    bind(st_21.onClicked, &w_sms::st_21_clicked);
    bind(st_20.onClicked, &w_sms::st_20_clicked);

    bind(cb_3.onClicked, &w_sms::cb_3_clicked);
    bind(cbx_3.onClicked, &w_sms::cbx_3_clicked);
    bind(cbx_date.onClicked, &w_sms::cbx_date_clicked);
    bind(cb_right.onClicked, &w_sms::cb_right_clicked);
    bind(cb_rightall.onClicked, &w_sms::cb_rightall_clicked);
    bind(cb_left.onClicked, &w_sms::cb_left_clicked);
    bind(cb_leftall.onClicked, &w_sms::cb_leftall_clicked);
    // A double click moves one item, as the single-arrow buttons do.
    bind(lb_1.onDoubleClicked, &w_sms::lb_1_doubleclicked);
    bind(mle_shouji.onDoubleClicked, &w_sms::mle_shouji_doubleclicked);
    bind(st_1.onClicked, &w_sms::st_1_clicked);
    bind(st_7.onClicked, &w_sms::st_7_clicked);

    bind(cb_7.onClicked, &w_sms::cb_7_clicked);
    bind(cbx_2.onClicked, &w_sms::cbx_2_clicked);
    bind(cbx_date1.onClicked, &w_sms::cbx_date1_clicked);
    bind(cb_2.onClicked, &w_sms::cb_2_clicked);
    bind(cb_5.onClicked, &w_sms::cb_5_clicked);
    bind(cb_4.onClicked, &w_sms::cb_4_clicked);
    bind(cb_6.onClicked, &w_sms::cb_6_clicked);
    bind(lb_dangri.onDoubleClicked, &w_sms::lb_dangri_doubleclicked);
    bind(lb_ciri.onDoubleClicked, &w_sms::lb_ciri_doubleclicked);
    bind(st_14.onClicked, &w_sms::st_14_clicked);
    bind(st_19.onClicked, &w_sms::st_19_clicked);

    bind(cb_14.onClicked, &w_sms::cb_14_clicked);
    bind(cb_9.onClicked, &w_sms::cb_9_clicked);
    bind(cbx_5.onClicked, &w_sms::cbx_5_clicked);
    bind(cbx_6.onClicked, &w_sms::cbx_6_clicked);
    bind(cb_10.onClicked, &w_sms::cb_10_clicked);
    bind(cb_11.onClicked, &w_sms::cb_11_clicked);
    bind(cb_12.onClicked, &w_sms::cb_12_clicked);
    bind(cb_13.onClicked, &w_sms::cb_13_clicked);
    bind(lb_2.onDoubleClicked, &w_sms::lb_2_doubleclicked);
    bind(lb_3.onDoubleClicked, &w_sms::lb_3_doubleclicked);
    bind(st_23.onClicked, &w_sms::st_23_clicked);
    bind(st_24.onClicked, &w_sms::st_24_clicked);
}

// ---- Open and the session.

void w_sms::open()
{
    const QString mode = read_setting(ini::SmsMode);
    const QString proxy_ip = read_setting(ini::SmsProxyAddr);
    const QString proxy_user = read_setting(ini::SmsProxyUser);
    const QString proxy_pwd = read_setting(ini::SmsProxyPassword);
    const QString proxy_port = read_setting(ini::SmsProxyPort);
    const QString in_use = read_setting(ini::SmsInUse);
    sle_user.setText(read_setting(ini::SmsUser));
    const QString server = read_setting(ini::SmsServer);
    const QString port = read_setting(ini::SmsPort);
    ddlb_1.setText(server);
    ddlb_2.setText(port);
    ddlb_dl.setText(mode);
    sle_prox_pwd.setText(proxy_pwd);
    sle_prox_user.setText(proxy_user);
    sle_prox_ip.setText(proxy_ip);
    sle_port.setText(proxy_port);
    // Only the stored value "1", which cbx_1_clicked writes, turns the proxy on; any other or
    // missing value leaves the proxy fields disabled.
    cbx_1.setChecked(in_use == QLatin1String("1"));
    enable_proxy_fields(cbx_1.Checked());

    fill_member_list();
    // The schedule time boxes of pages 2 to 4 start disabled until their check box is ticked; page
    // 1's sle_1 is already disabled in the layout.
    sle_date.SetEnabled(false);
    sle_date1.SetEnabled(false);
    sle_2.SetEnabled(false);
    mle_1.setText(kIntroduction);
    fill_birthday_lists();
    // Selects the whole stored user name, from position 1, so typing replaces it.
    sle_user.SelectText(1, int(sle_user.Text().size()));
    // Preselects the first sex entry for the filter.
    ddlb_xb.SelectItem(1);
    // Starts the keep-alive. Its ticks do nothing until a login has set the link to kConnected.
    Timer(kKeepAliveSeconds);
}

// Members with a mobile number whose card is not closed, newest card number first. The read
// ends without COMMIT: it wrote nothing, and work of other windows stays pending.
void w_sms::fill_member_list()
{
    rt::Transaction &sqlca = rt::sqlca();
    // Redraw stays off while rows are added, so a long member list is painted once at the end.
    lb_1.SetRedraw(false);
    sql_error();
    std::unique_ptr<rt::Cursor> org_cur = sqlca.declare(
        QStringLiteral("SELECT shouji , name , xb FROM sell_user where shouji <> '' and bz <> 3 order by id DESC "));
    org_cur->open();
    sql_error();
    QString shouji, name, xb;
    bool nameNull = false, xbNull = false;
    // shouji needs no null indicator: shouji <> '' is not true for a NULL number, so such rows
    // never come.
    const std::vector<rt::HostVar> into = {&shouji, {&name, &nameNull}, {&xb, &xbNull}};
    org_cur->fetch(into);
    sql_error();
    // Rows are taken while fetch leaves sqlcode at 0; any other value stops the loop, whether the
    // rows have run out or the read failed.
    while (sqlca.sqlcode == 0) {
        // A member without a name or sex has no item to show.
        if (!nameNull && !xbNull) lb_1.AddItem(recipient_item(shouji, name, xb));
        org_cur->fetch(into);
    }
    org_cur->close();
    lb_1.SetRedraw(true);
}

// Today's and tomorrow's birthdays from the birthday table, read without COMMIT as above.
void w_sms::fill_birthday_lists()
{
    rt::Transaction &sqlca = rt::sqlca();
    lb_ciri.SetRedraw(false);
    lb_dangri.SetRedraw(false);
    sql_error();
    std::unique_ptr<rt::Cursor> find_cur = sqlca.declare(QStringLiteral(
        "SELECT shouji , name , xb , shengri , syts FROM shengri_tmp where shouji <> '' and YEAR ( shengri ) <> '1899' "
        "and shengri is not null order by syts "));
    find_cur->open();
    sql_error();
    QString shouji, name, xb, shengri;
    bool nameNull = false, xbNull = false, sytsNull = false;
    int syts = 0;
    const std::vector<rt::HostVar> into = {&shouji, {&name, &nameNull}, {&xb, &xbNull}, &shengri, {&syts, &sytsNull}};
    find_cur->fetch(into);
    sql_error();
    while (sqlca.sqlcode == 0) {
        if (!nameNull && !xbNull && !sytsNull) {
            // Rows with syts 1 go to lb_ciri and rows with syts 0 go to lb_dangri; rows with any
            // other value, or with a null syts, name or sex, are skipped.
            if (syts == 1) lb_ciri.AddItem(recipient_item(shouji, name, xb));
            else if (syts == 0) lb_dangri.AddItem(recipient_item(shouji, name, xb));
        }
        find_cur->fetch(into);
    }
    find_cur->close();
    lb_ciri.SetRedraw(true);
    lb_dangri.SetRedraw(true);
}

long w_sms::login_request()
{
    // The gateway address is server and port joined by a colon: "HOST" and "9900" give
    // "HOST:9900". The gateway user and password go as typed.
    const QString ahost = ddlb_1.Text() + QLatin1Char(':') + ddlb_2.Text();
    if (cbx_1.Checked()) {
        bool ok = false;
        // A proxy port that is not a number goes as 0. The proxy user and password are trimmed,
        // unlike the gateway's own.
        long port = sle_port.Text().trimmed().toLong(&ok);
        if (!ok) port = 0;
        return skinit(ahost, sle_user.Text(), sle_pwd.Text(), 2, sle_prox_ip.Text(), port,
                      sle_prox_user.Text().trimmed(), sle_prox_pwd.Text().trimmed());
    }
    // Without the proxy, every proxy argument goes empty or zero.
    return skinit(ahost, sle_user.Text(), sle_pwd.Text(), 0, QString(), 0, QString(), QString());
}

void w_sms::show_balance()
{
    long fee = 0;
    // A balance of 350 shows as "350 点"; a failed read empties the label rather than keeping an
    // old figure.
    st_ye.setText(skqueryaccu(fee) == 0 ? QString::number(fee) + QStringLiteral(" 点") : QString());
}

void w_sms::set_link(const QString &state, long color)
{
    // Every change of the link state goes through here, so its text and colour change together.
    st_link.setText(state);
    st_link.SetTextColor(color);
}

void w_sms::cb_1_clicked()
{
    // OwnCall comes first and lasts through the boxes below. Boxes let timers run, so without it
    // the keep-alive could log in again while the operator reads the result.
    const OwnCall call(in_call_);
    const Hourglass hourglass;
    // Only an empty field is refused; a field of blanks goes to the gateway as it is.
    if (sle_user.Text().isEmpty()) {
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("请输入短信用户名！"));
        return;
    }
    if (sle_pwd.Text().isEmpty()) {
        rt::messagebox(QStringLiteral("错误！"), QStringLiteral("请输入短信用户密码！"));
        return;
    }
    const long ret = login_request();
    // A failed login leaves the link label and the balance as they were.
    if (ret != 0) {
        rt::messagebox(QStringLiteral("短信平台登录失败！"), sms_code(ret));
        return;
    }
    rt::messagebox(QStringLiteral("提示！"), QStringLiteral("短信平台登录成功！"));
    set_link(kConnected, kBlueText);
    show_balance();
}

// The keep-alive: while the session stands it is opened anew with the panel as it stands.
// It never runs inside a gateway call of the window's own (the client serves one call at a
// time): such a tick is skipped, and the next one comes 180 seconds later.
void w_sms::timer()
{
    if (st_link.Text() != kConnected || in_call_) return;
    const Hourglass hourglass;
    // After a failed renewal the link shows kDisconnected, so later ticks return at once until the
    // operator logs in again.
    if (login_request() == 0) {
        set_link(kConnected, kBlueText);
        show_balance();
    } else {
        set_link(kDisconnected, kRedText);
        st_ye.setText(QString());
    }
}

// ---- Settings of the login panel, each stored as soon as it changes.

void w_sms::enable_proxy_fields(bool on)
{
    // Only the proxy fields are switched; cbx_1 itself stays enabled so the proxy can be turned
    // back on.
    for (rt::Control *c : std::initializer_list<rt::Control *>{&ddlb_dl, &sle_prox_pwd, &sle_prox_user, &sle_prox_ip, &sle_port})
        c->SetEnabled(on);
}

void w_sms::cbx_1_clicked()
{
    enable_proxy_fields(cbx_1.Checked());
    // Stored as "1" or "0", the values open reads back.
    write_setting(ini::SmsInUse, cbx_1.Checked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// The two editable lists store on selection changes only; the edit fields below store on every
// modification.
void w_sms::ddlb_1_selectionchanged() { write_setting(ini::SmsServer, ddlb_1.Text()); }
void w_sms::ddlb_2_selectionchanged() { write_setting(ini::SmsPort, ddlb_2.Text()); }
void w_sms::ddlb_dl_selectionchanged() { write_setting(ini::SmsMode, ddlb_dl.Text()); }
void w_sms::sle_user_modified() { write_setting(ini::SmsUser, sle_user.Text()); }
// The gateway password is stored only obscured by the program's cipher under a key the
// program itself holds: anyone with the program (or this source) reads it back from
// daru.ini, which must therefore be readable by its owner alone. The window never reads it
// back; the proxy password beside it is stored in plain text.
void w_sms::sle_pwd_modified() { write_setting(ini::SmsPwd, set_dbpwd(sle_pwd.Text().trimmed()).trimmed()); }
void w_sms::sle_prox_ip_modified() { write_setting(ini::SmsProxyAddr, sle_prox_ip.Text()); }
void w_sms::sle_port_modified() { write_setting(ini::SmsProxyPort, sle_port.Text()); }
void w_sms::sle_prox_user_modified() { write_setting(ini::SmsProxyUser, sle_prox_user.Text()); }
void w_sms::sle_prox_pwd_modified() { write_setting(ini::SmsProxyPassword, sle_prox_pwd.Text()); }

void w_sms::shl_1_clicked() { rt::openWithDefaultApplication(site_page(ddlb_1.Text(), kSignUpPage)); }
void w_sms::shl_2_clicked() { rt::openWithDefaultApplication(site_page(ddlb_1.Text(), kTopUpPage)); }

// ---- Page 1: typed numbers, one gateway call for all of them.

void w_sms::cbx_4_clicked() { set_schedule_time(cbx_4, sle_1); }
// Every page shares the same two result files, so each page's labels show the files of the latest
// send from any page.
void w_sms::st_21_clicked() { open_result_file(kSuccFile); }
void w_sms::st_20_clicked() { open_result_file(kFailFile); }

// Page 1 sends every typed number in a single skmultisend call, without batches, salutation or a
// progress bar.
void w_sms::cb_8_clicked()
{
    const OwnCall call(in_call_);
    // Creating ResultFiles empties both files at once, so even a refused send leaves them empty.
    ResultFiles files;
    QString succ_buf(1024, QLatin1Char(' ')), fail_buf(1024, QLatin1Char(' ')), aerrortext(1024, QLatin1Char(' '));
    long succ_buf_size = 1024, fail_buf_size = 1024;
    // Both fields are tested trimmed, while the content check below gets the text as typed.
    if (ie_2.Text().trimmed().isEmpty()) {
        files.close();
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("没有可发送的手机信息！"));
        return;
    }
    if (ie_1.Text().trimmed().isEmpty()) {
        files.close();
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("没有可发送的短信信息！"));
        return;
    }
    long ret = skcheckcontent(ie_1.Text(), aerrortext);
    // Codes above 10000 come from the client, so the gateway's reason buffer means nothing here.
    if (ret > 10000) {
        files.close();
        rt::messagebox(QStringLiteral("发送短信失败"),
                       QStringLiteral("短信用户未登录或登录超时！或网络故障！返回错误码：") + QString::number(ret));
        return;
    }
    if (ret != 0) {
        files.close();
        rt::messagebox(QStringLiteral("短信内容非法！"), aerrortext + QString::number(ret));
        return;
    }
    const QString v_attime = cbx_4.Checked() ? sle_1.Text().trimmed() : QString();
    // The numbers go one per CR LF line whatever breaks the entry used, trimmed so that no empty
    // line starts or ends the list. 101 is the plain-text content type, the same as sms_send's
    // kContentType.
    ret = skmultisend(101, v_attime, QString(), crlf_lines(ie_2.Text().trimmed()), ie_1.Text().trimmed(), succ_buf,
                      fail_buf, succ_buf_size, fail_buf_size);
    // Written before the code is checked, so a failed send still leaves the lists the client put
    // in the buffers.
    files.write(succ_buf, fail_buf);
    files.close();
    if (ret != 0) {
        rt::messagebox(QStringLiteral("发送短信失败！"), sms_code(ret));
        return;
    }
    // The balance is refreshed before the closing box, as sms_send does, so the operator sees it
    // while the box is up.
    show_balance();
    rt::messagebox(QStringLiteral("提示！"), QStringLiteral("发送短信完成！"));
}

// ---- Page 2: all members.

void w_sms::cbx_3_clicked() { salutation_hint(cbx_3); }
void w_sms::cbx_date_clicked() { set_schedule_time(cbx_date, sle_date); }
void w_sms::cb_right_clicked() { move_selected(lb_1, mle_shouji); }
void w_sms::cb_rightall_clicked() { move_all(lb_1, mle_shouji); }
void w_sms::cb_left_clicked() { move_selected(mle_shouji, lb_1); }
void w_sms::cb_leftall_clicked() { move_all(mle_shouji, lb_1); }
void w_sms::lb_1_doubleclicked() { move_selected(lb_1, mle_shouji); }
void w_sms::mle_shouji_doubleclicked() { move_selected(mle_shouji, lb_1); }
void w_sms::st_1_clicked() { open_result_file(kSuccFile); }
void w_sms::st_7_clicked() { open_result_file(kFailFile); }
void w_sms::cb_3_clicked() { send_page(mle_shouji, mle_sms, cbx_3, cbx_date, sle_date, false); }

// Shared by pages 2 to 4: copies the chosen list, the text and the options into a SendJob, then
// runs sms_send with callbacks that set st_ye and move the progress bar.
void w_sms::send_page(rt::ListBox &chosen, rt::MultiLineEdit &text, rt::CheckBox &salutation,
                      rt::CheckBox &scheduled, rt::SingleLineEdit &time, bool birthday)
{
    SendJob job;
    // Items are taken in list order from 1 to TotalItems. The chosen list itself is left unchanged
    // whatever the send's outcome.
    for (int i = 1; i <= chosen.TotalItems(); ++i) job.items << chosen.Text(i);
    job.text = text.Text();
    job.salutation = salutation.Checked();
    job.scheduled = scheduled.Checked();
    job.time = time.Text();
    job.style = birthday ? SendStyle::Birthday : SendStyle::Batches;

    // Taken once the job is built and held through every gateway call and box of the run, so the
    // keep-alive stays out of the whole send.
    const OwnCall call(in_call_);
    hpb_send.setMaxPosition(int(job.items.size()));
    hpb_send.setPosition(0);
    // The bar shows only for more than 50 items, more than one batch. With 120 items in batches it
    // jumps to 50, 100 and 120; per member it moves by one each call.
    hpb_send.SetVisible(job.items.size() > kBatchSize);
    sms_send(job, [this](const QString &label) { st_ye.setText(label); },
             [this](int done, int) { hpb_send.setPosition(done); });
    // sms_send returns on every path, so the bar is hidden again however the send ended.
    hpb_send.SetVisible(false);
}

// ---- Page 3: birthday greetings, one call per member.

void w_sms::cbx_2_clicked() { salutation_hint(cbx_2); }
void w_sms::cbx_date1_clicked() { set_schedule_time(cbx_date1, sle_date1); }
void w_sms::st_14_clicked() { open_result_file(kSuccFile); }
void w_sms::st_19_clicked() { open_result_file(kFailFile); }
void w_sms::cb_2_clicked() { move_selected(lb_dangri, lb_shouji); }
void w_sms::cb_5_clicked() { move_selected(lb_shouji, lb_dangri); }
void w_sms::cb_4_clicked() { move_selected(lb_ciri, lb_shouji); }
void w_sms::cb_6_clicked() { move_selected(lb_shouji, lb_ciri); }
void w_sms::lb_dangri_doubleclicked() { move_selected(lb_dangri, lb_shouji); }
void w_sms::lb_ciri_doubleclicked() { move_selected(lb_ciri, lb_shouji); }
void w_sms::cb_7_clicked() { send_page(lb_shouji, ie_shengrisms, cbx_2, cbx_date1, sle_date1, true); }

// ---- Page 4: members filtered by points and sex.

void w_sms::cbx_5_clicked() { salutation_hint(cbx_5); }
void w_sms::cbx_6_clicked() { set_schedule_time(cbx_6, sle_2); }
void w_sms::st_23_clicked() { open_result_file(kSuccFile); }
void w_sms::st_24_clicked() { open_result_file(kFailFile); }
void w_sms::cb_10_clicked() { move_selected(lb_2, lb_3); }
void w_sms::cb_11_clicked() { move_all(lb_2, lb_3); }
void w_sms::cb_12_clicked() { move_selected(lb_3, lb_2); }
void w_sms::cb_13_clicked() { move_all(lb_3, lb_2); }
void w_sms::lb_2_doubleclicked() { move_selected(lb_2, lb_3); }
void w_sms::lb_3_doubleclicked() { move_selected(lb_3, lb_2); }
void w_sms::cb_9_clicked() { send_page(lb_3, ie_3, cbx_5, cbx_6, sle_2, false); }

// The filter: members with a mobile number, a card that is not closed and a balance of at
// least the threshold (and the sex, when asked), in the order the database gives them. It
// only reads, so it ends without COMMIT: work another window has pending stays pending.
void w_sms::cb_14_clicked()
{
    // A blank threshold or an unchecked box resets the field to "0.00". The ye condition is
    // therefore always part of the query, at least ye >= 0.
    if (sle_3.Text().trimmed().isEmpty() || !cbx_jf.Checked()) sle_3.setText(QStringLiteral("0.00"));
    const rt::Decimal threshold = rt::Decimal::fromString(sle_3.Text());
    // Both lists are emptied before the count, so a filter that finds nothing also clears the
    // earlier choices.
    lb_2.Reset();
    lb_3.Reset();
    rt::Params params{{QStringLiteral("ye"), threshold}};
    // One condition string serves both the count and the row query, so both see the same rows; the
    // sex condition and its parameter are added together.
    QString where = QStringLiteral(" FROM sell_user where shouji <> '' and bz <> 3 and ye >= :ye");
    if (cbx_xb.Checked()) {
        where += QStringLiteral(" and xb = :xb");
        params.push_back({QStringLiteral("xb"), ddlb_xb.Text()});
    }
    rt::Transaction &sqlca = rt::sqlca();
    long count = 0;
    sqlca.select_into(QStringLiteral("select count ( *)") + where, params, {&count});
    if (count == 0) {
        rt::messagebox(QStringLiteral("提示！"), QStringLiteral("系统中没有找到满足条件的记录！"));
        return;
    }
    lb_2.SetRedraw(false);
    sql_error();
    // The cursor binds the same parameters as the count, including xb only when its condition is
    // present.
    std::unique_ptr<rt::Cursor> cur = sqlca.declare(QStringLiteral("SELECT shouji , name , xb") + where, params);
    cur->open();
    sql_error();
    QString shouji, name, xb;
    // No null indicators here, unlike fill_member_list; the name is trimmed before it enters the
    // item, while the sex is used as read.
    const std::vector<rt::HostVar> into = {&shouji, &name, &xb};
    cur->fetch(into);
    sql_error();
    while (sqlca.sqlcode == 0) {
        // A member without a name or sex is listed all the same, the missing part empty.
        lb_2.AddItem(recipient_item(shouji, name.trimmed(), xb));
        cur->fetch(into);
    }
    cur->close();
    lb_2.SetRedraw(true);
}
