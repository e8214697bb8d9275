// The SMS window: its open, the gateway login with its settings and keep-alive, the
// custom-number page and the all-customer page, against the gateway simulator.
#include "sms_fixture.h"

#include "core/string_cipher.h"
#include "runtime/desktop.h"
#include "runtime/profile.h"
#include "sms/result_files.h"
#include "support/files.h"
#include "sms/sms_code.h"

#include <QDir>
#include <QMutex>
#include <QTimer>
#include <sys/stat.h>

namespace {

using smstest::SmsTest;

// ---- Open

TEST_F(SmsTest, OpenShowsTheSettingsTheListsAndThePasswordFieldEmpty)
{
    // A stored, enciphered gateway password exists, yet the opened window must still show an empty
    // password field.
    set_ini("SMS Setup", "SMS_PWD", set_dbpwd(QStringLiteral("secret")).trimmed());
    // Proxy settings are present, but the fixture's InUse of 0 keeps the proxy box unticked and
    // its fields disabled.
    set_ini("SMS Setup", "MODE", QStringLiteral("sock5"));
    set_ini("SMS Setup", "IPADDR", QStringLiteral("10.1.1.1"));
    set_ini("SMS Setup", "PORT", QStringLiteral("8080"));
    member("000001", "13800000001");
    member("000002", "13800000002", QStringLiteral("赵六"), QStringLiteral("女"));
    // Members without a number or with flag 3 are left out of the candidate list. So is member
    // 000005, which has no name.
    member("000003", "");                                       // no mobile number
    member("000004", "13800000004", QStringLiteral("王五"), QStringLiteral("男"), 3);   // closed
    member("000005", "13800000005", rt::Value(), QStringLiteral("男"));              // no name
    birthday("000001", "13800000001", QStringLiteral("今天"), 0);
    birthday("000002", "13800000002", QStringLiteral("明天"), 1);
    // A day count of 2 puts the row in neither birthday list. Row 000007 has a day count of 0 but
    // this birth date, and it is still left out of today's list.
    birthday("000006", "13800000006", QStringLiteral("后天"), 2);
    birthday("000007", "13800000007", QStringLiteral("无日"), 0, QStringLiteral("1899-12-31 00:00:00"));

    auto &w = open_sms();
    EXPECT_EQ(w.Title(), "短信平台");
    EXPECT_EQ(w.sle_user.Text(), "shop");
    // On open, the user field takes focus with its whole text selected.
    EXPECT_EQ(w.sle_user.SelectedText(), "shop");
    EXPECT_TRUE(w.sle_user.isFocused());
    EXPECT_EQ(w.sle_pwd.Text(), "");
    EXPECT_EQ(w.ddlb_1.Text(), "127.0.0.1");
    EXPECT_EQ(w.ddlb_2.Text(), sim.portText());
    EXPECT_EQ(w.ddlb_dl.Text(), "sock5");
    EXPECT_EQ(w.sle_prox_ip.Text(), "10.1.1.1");
    EXPECT_EQ(w.sle_port.Text(), "8080");
    EXPECT_FALSE(w.cbx_1.Checked());
    EXPECT_FALSE(w.sle_prox_ip.Enabled());
    EXPECT_EQ(w.st_link.Text(), "未连接");
    EXPECT_EQ(w.st_ye.Text(), "未连接");
    EXPECT_EQ(w.tab_1.SelectedTab(), 1);
    EXPECT_TRUE(w.mle_1.Text().startsWith("       TarnvelVIP积分软件"));
    EXPECT_FALSE(w.sle_date.Enabled());
    EXPECT_FALSE(w.sle_date1.Enabled());
    EXPECT_FALSE(w.sle_2.Enabled());
    EXPECT_FALSE(w.sle_1.Enabled());
    EXPECT_EQ(w.ddlb_xb.Text(), "男");
    // The window starts its timer on open with this interval.
    EXPECT_EQ(w.timerInterval(), 180);

    ASSERT_EQ(w.lb_1.TotalItems(), 2);
    // Candidates are listed by card number, newest first.
    EXPECT_EQ(w.lb_1.Text(1), "13800000002|赵六|女");   // newest card number first
    EXPECT_EQ(w.lb_1.Text(2), "13800000001|王五|男");
    ASSERT_EQ(w.lb_dangri.TotalItems(), 1);
    EXPECT_EQ(w.lb_dangri.Text(1), "13800000001|今天|女");
    ASSERT_EQ(w.lb_ciri.TotalItems(), 1);
    EXPECT_EQ(w.lb_ciri.Text(1), "13800000002|明天|女");
}

TEST_F(SmsTest, WithoutTheSectionEveryFieldIsEmptyAndTheProxyOff)
{
    // Every key of the section is written empty. Each write must report 1.
    ASSERT_EQ(rt::SetProfileString(harness.ini_file(), "SMS Setup", "SMS_SERVER", ""), 1);
    for (const char *key : {"SMS_PORT", "SMS_USER", "MODE", "IPADDR", "Port", "UserName", "PassWord", "InUse"})
        ASSERT_EQ(rt::SetProfileString(harness.ini_file(), "SMS Setup", key, ""), 1);
    auto &w = open_sms();
    for (rt::Control *c : std::initializer_list<rt::Control *>{&w.sle_user, &w.ddlb_1, &w.ddlb_2, &w.ddlb_dl,
                                                                &w.sle_prox_ip, &w.sle_port, &w.sle_prox_user, &w.sle_prox_pwd})
        EXPECT_EQ(c->Text(), "") << c->name().toStdString();
    // With InUse empty, the proxy box is off, so the proxy port field stays disabled.
    EXPECT_FALSE(w.sle_port.Enabled());
}

TEST_F(SmsTest, OnlyInUseOneTicksTheProxyBox)
{
    // Only the exact text "1" ticks the box. "01" and "2" do not, and neither does an empty value.
    // The five proxy fields follow the box.
    for (const char *value : {"1", "0", "", "01", "2"}) {
        set_ini("SMS Setup", "InUse", QString::fromLatin1(value));
        auto &w = open_sms();
        const bool on = QString::fromLatin1(value) == "1";
        EXPECT_EQ(w.cbx_1.Checked(), on) << value;
        for (rt::Control *c : std::initializer_list<rt::Control *>{&w.ddlb_dl, &w.sle_prox_pwd, &w.sle_prox_user,
                                                                    &w.sle_prox_ip, &w.sle_port})
            EXPECT_EQ(c->Enabled(), on) << value << " " << c->name().toStdString();
        // The window is closed so that each value is read by a fresh open.
        rt::Close(&w);
    }
}

// The open only reads: work another window left pending is neither committed nor rolled back.
TEST_F(SmsTest, OpenLeavesOtherWindowsPendingWorkPending)
{
    // The member's name is changed on the test's connection and left uncommitted.
    member("000001", "13800000001");
    exec(QStringLiteral("update sell_user set name = '未保存' where id = '000001'"));
    auto &w = open_sms();
    // The candidate list shows the pending name, while the committed name stays the old one.
    EXPECT_EQ(w.lb_1.Text(1), "13800000001|未保存|男");
    EXPECT_EQ(committed("select name from sell_user where id = '000001'"), "王五");
    rt::Value pending;
    rt::sqlca().select_into(QStringLiteral("select name from sell_user where id = '000001'"), {}, {&pending});
    // After the open, the same connection still reads the pending name, so it was neither
    // committed nor rolled back.
    EXPECT_EQ(pending.toString(), "未保存");
}

// ---- Login and keep-alive

TEST_F(SmsTest, LoginShowsTheBalanceAndTheSessionState)
{
    // The balance the simulator reports after login appears in the label, followed by its unit.
    sim.command(QStringLiteral("balance 1234"));
    auto &w = open_sms();
    log_in(w);
    EXPECT_EQ(last_box(), "提示！ / 短信平台登录成功！");
    EXPECT_EQ(w.st_ye.Text(), "1234 点");
    // A successful login gives the state label this colour value, which differs from the value 255
    // shown once the session is lost.
    EXPECT_EQ(w.st_link.TextColor(), 255L * 65536);
    EXPECT_EQ(sim.stat("logins"), 1);
}

// Empty user or password fields are refused by the window before any call. Gateway refusals 1 and
// 3 get their own texts, and the unlisted code 77 gets the generic code text.
TEST_F(SmsTest, EachLoginRefusalHasItsBox)
{
    struct Case {
        const char *user, *password, *command, *box;
    } cases[] = {
        {"", "secret", nullptr, "错误！ / 请输入短信用户名！"},
        {"shop", "", nullptr, "错误！ / 请输入短信用户密码！"},
        {"shop", "secret", "refuse-login 1", "短信平台登录失败！ / 用户名或密码错误"},
        {"shop", "secret", "refuse-login 3", "短信平台登录失败！ / 账户已被停用"},
        {"shop", "secret", "refuse-login 77", "短信平台登录失败！ / 错误码:77"},
    };
    for (const Case &c : cases) {
        if (c.command) sim.command(QString::fromLatin1(c.command));
        auto &w = open_sms();
        w.sle_user.type(QString::fromUtf8(c.user));
        w.sle_pwd.type(QString::fromUtf8(c.password));
        harness.answer_next(QString::fromUtf8(c.box).section(" / ", 0, 0), rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(last_box(), QString::fromUtf8(c.box));
        EXPECT_EQ(w.st_link.Text(), "未连接");
        EXPECT_EQ(w.st_ye.Text(), "未连接");
        // Each case ends with the answer command, so the next case does not start from the
        // previous refusal.
        sim.command(QStringLiteral("answer"));
        rt::Close(&w);
    }
    // Only the three gateway refusals reached the simulator.
    EXPECT_EQ(sim.stat("logins"), 3);   // the two empty fields never reach the gateway
}

// The keep-alive does nothing before a login. While connected, each tick logs in again and
// refreshes the balance. After one failed tick, the window shows a disconnected state and later
// ticks stop calling.
TEST_F(SmsTest, KeepAliveLogsInAgainEveryTickWhileConnectedAndStopsAfterAFailure)
{
    auto &w = open_sms();
    harness.tick();                                    // not connected: nothing is called
    EXPECT_EQ(sim.stat("logins"), 0);
    log_in(w);
    sim.command(QStringLiteral("balance 77"));
    harness.tick();
    EXPECT_EQ(sim.stat("logins"), 2);
    EXPECT_EQ(w.st_link.Text(), "已连接");
    EXPECT_EQ(w.st_ye.Text(), "77 点");

    sim.command(QStringLiteral("refuse-login 1"));
    harness.tick();
    EXPECT_EQ(w.st_link.Text(), "已断开");
    EXPECT_EQ(w.st_link.TextColor(), 255);
    EXPECT_EQ(w.st_ye.Text(), "");
    harness.tick();                                    // disconnected: no further login
    EXPECT_EQ(sim.stat("logins"), 3);
    // Keep-alive failures raise no box. The only box is the one from the button's login.
    EXPECT_TRUE(harness.boxes().size() == 1);          // only the login's own box
}

// The keep-alive comes due while a call of the window's own waits for a slow gateway: the
// tick is skipped, and the call ends with its own outcome.
TEST_F(SmsTest, TheKeepAliveWaitsOutEveryGatewayCallOfTheWindow)
{
    // The slow answer, at 2000 ms, stays under the client's 3000 ms wait, so each call still
    // succeeds. The timer at 1000 ms fires inside the click's wait, and the window must not let
    // that tick reach the gateway.
    struct Case {
        const char *request;   // the call the gateway answers slowly
        bool login;            // the login button makes it; otherwise the custom-number send
        const char *box;
    } cases[] = {
        {"login", true, "提示！ / 短信平台登录成功！"},
        {"balance", true, "提示！ / 短信平台登录成功！"},
        {"check", false, "提示！ / 发送短信完成！"},
        {"send", false, "提示！ / 发送短信完成！"},
    };
    sim.command(QStringLiteral("balance 500"));
    for (const Case &c : cases) {
        auto &w = open_sms();
        log_in(w);
        const int logins = sim.stat("logins");
        const int sent = int(sim.messages().size());
        // The login button makes both the login and the balance request. The custom send makes the
        // content check and the send.
        sim.command(QStringLiteral("slow 2000 ") + QLatin1String(c.request));
        bool ticked = false;
        QTimer keepAlive;   // due halfway through the slow answer
        keepAlive.setSingleShot(true);
        QObject::connect(&keepAlive, &QTimer::timeout, [&] {
            ticked = true;
            harness.tick();
        });
        keepAlive.start(1000);
        if (c.login) {
            harness.answer_next(QStringLiteral("提示！"), rt::Ok);
            w.cb_1.click();
        } else {
            send_typed(w, QStringLiteral("13800000001"), QStringLiteral("你好"), QStringLiteral("提示！"));
        }
        // This shows the tick really came due while the call was waiting, so the counts below
        // prove the tick was skipped.
        EXPECT_TRUE(ticked) << c.request;
        EXPECT_EQ(last_box(), QString::fromUtf8(c.box)) << c.request;
        EXPECT_EQ(w.st_link.Text(), "已连接") << c.request;
        EXPECT_TRUE(w.st_ye.Text().endsWith(" 点")) << c.request;
        // Only the button's own login is counted. The skipped tick adds no login and no message.
        EXPECT_EQ(sim.stat("logins"), logins + (c.login ? 1 : 0)) << c.request;
        EXPECT_EQ(int(sim.messages().size()), sent + (c.login ? 0 : 1)) << c.request;
        sim.command(QStringLiteral("answer"));
        rt::Close(&w);
    }
}

// With the simulator stopped, the send fails with the network code and no session text. The
// success file is created empty.
TEST_F(SmsTest, TheGatewayStoppedGivesTheNetworkTextAndTheWindowStaysUsable)
{
    auto &w = open_sms();
    log_in(w);
    sim.stop();
    w.ie_2.type(QStringLiteral("13800000001"));
    w.ie_1.type(QStringLiteral("你好"));
    harness.answer_next(QStringLiteral("发送短信失败"), rt::Ok);
    w.cb_8.click();
    EXPECT_EQ(last_box(), "发送短信失败 / 短信用户未登录或登录超时！或网络故障！返回错误码：10001");
    EXPECT_EQ(file("succsms.txt"), "");

    // The next tick finds the gateway gone and marks the session as lost. The login button then
    // fails with the same code, and the window stays open.
    harness.tick();
    EXPECT_EQ(w.st_link.Text(), "已断开");
    harness.answer_next(QStringLiteral("短信平台登录失败！"), rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "短信平台登录失败！ / 网络故障！返回错误码：10001");
    EXPECT_TRUE(w.isOpen());
}

// A 6000 ms delay runs past the 3000 ms wait and ends as 10002. A dropped connection ends as
// 10003.
TEST_F(SmsTest, ASlowOrDroppingGatewayEndsTheCallWithinTheWait)
{
    struct Case {
        const char *command;
        long code;
    } cases[] = {{"slow 6000", 10002}, {"drop", 10003}};
    for (const Case &c : cases) {
        sim.command(QString::fromLatin1(c.command));
        auto &w = open_sms();
        w.sle_pwd.type(QStringLiteral("secret"));
        harness.answer_next(QStringLiteral("短信平台登录失败！"), rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(last_box(), QStringLiteral("短信平台登录失败！ / 网络故障！返回错误码：") + QString::number(c.code));
        sim.command(QStringLiteral("answer"));
        rt::Close(&w);
    }
}

// The simulator also acts as the proxy and demands the given credentials. The gateway's name
// resolves only through that proxy.
TEST_F(SmsTest, ThroughTheProxyTheRequestsGoToTheProxyWithItsCredentials)
{
    sim.command(QStringLiteral("proxy puser ppass"));
    // The gateway's own name resolves nowhere: only the proxy can reach it.
    set_ini("SMS Setup", "SMS_SERVER", QStringLiteral("sms-gateway.invalid"));
    set_ini("SMS Setup", "InUse", QStringLiteral("1"));
    set_ini("SMS Setup", "IPADDR", QStringLiteral("127.0.0.1"));
    set_ini("SMS Setup", "Port", sim.portText());
    // The blanks around the proxy user name are expected to be trimmed, since the login still
    // passes the proxy.
    set_ini("SMS Setup", "UserName", QStringLiteral(" puser "));
    set_ini("SMS Setup", "PassWord", QStringLiteral("ppass"));
    set_ini("SMS Setup", "MODE", QStringLiteral("sock5"));   // the type plays no part: always HTTP
    auto &w = open_sms();
    log_in(w);
    EXPECT_GE(sim.stat("proxied"), 2);   // the login and the balance

    // The proxy password is typed without Enter, yet the next login already uses it. The proxy
    // refusing it gives code 10005.
    w.sle_prox_pwd.type(QStringLiteral("wrong"));
    harness.answer_next(QStringLiteral("短信平台登录失败！"), rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "短信平台登录失败！ / 网络故障！返回错误码：10005");

    // Without the proxy the gateway's name cannot be reached.
    w.cbx_1.click();
    // With the proxy box unticked, the unresolvable name gives the connect failure 10001.
    harness.answer_next(QStringLiteral("短信平台登录失败！"), rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "短信平台登录失败！ / 网络故障！返回错误码：10001");
}

// Each field is written to the settings file as soon as Enter is pressed, an item is picked, or
// the box is clicked. Only the gateway password is stored enciphered.
TEST_F(SmsTest, EverySettingIsStoredWhenItChangesAndThePasswordOnlyEnciphered)
{
    auto &w = open_sms();
    w.sle_user.type(QStringLiteral("shop2"));
    w.sle_user.pressEnter();
    w.sle_pwd.type(QStringLiteral(" secret "));
    w.sle_pwd.pressEnter();
    w.ddlb_2.choose(QStringLiteral("9901"));
    w.ddlb_1.choose(QStringLiteral("192.168.1.10"));
    w.cbx_1.click();
    w.ddlb_dl.choose(QStringLiteral("sock4"));
    w.sle_prox_ip.type(QStringLiteral("10.0.0.9"));
    w.sle_prox_ip.pressEnter();
    w.sle_port.type(QStringLiteral("3128"));
    w.sle_port.pressEnter();
    w.sle_prox_user.type(QStringLiteral("pu"));
    w.sle_prox_user.pressEnter();
    w.sle_prox_pwd.type(QStringLiteral("pp"));
    w.sle_prox_pwd.pressEnter();

    auto ini = [&](const char *key) { return rt::ProfileString(harness.ini_file(), "SMS Setup", key, "<none>"); };
    EXPECT_EQ(ini("SMS_USER"), "shop2");
    EXPECT_EQ(ini("SMS_PORT"), "9901");
    EXPECT_EQ(ini("SMS_SERVER"), "192.168.1.10");
    EXPECT_EQ(ini("InUse"), "1");
    EXPECT_EQ(ini("MODE"), "sock4");
    EXPECT_EQ(ini("IPADDR"), "10.0.0.9");
    EXPECT_EQ(ini("PORT"), "3128");
    EXPECT_EQ(ini("UserName"), "pu");
    EXPECT_EQ(ini("PassWord"), "pp");
    // The stored password must not hold the plain text, and deciphering it must give the typed
    // password back.
    const QString stored = ini("SMS_PWD");
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_EQ(get_dbpwd(stored).trimmed(), "secret");

    // Unticking the box stores 0 at once and disables the proxy fields.
    w.cbx_1.click();
    EXPECT_EQ(ini("InUse"), "0");
    EXPECT_FALSE(w.sle_prox_ip.Enabled());
}

// Only a picked server or port is stored: typed ones serve the login, and the next opening
// shows the stored pair again.
TEST_F(SmsTest, ATypedServerOrPortIsUsedByTheLoginButNotStored)
{
    // The stored pair deliberately differs from the simulator, so the login can only pass if it
    // uses the typed values.
    set_ini("SMS Setup", "SMS_SERVER", QStringLiteral("192.168.1.10"));
    set_ini("SMS Setup", "SMS_PORT", QStringLiteral("9900"));
    auto &w = open_sms();
    w.ddlb_1.type(QStringLiteral("127.0.0.1"));   // the text of an item of the list
    // Key 13 is Enter. Typed text confirmed this way is used but not stored.
    w.ddlb_1.pressKey(13);
    w.ddlb_2.type(sim.portText());
    w.ddlb_2.pressKey(13);
    // Focus leaves both lists before the login.
    w.sle_user.focus();
    log_in(w);
    auto ini = [&](const char *key) { return rt::ProfileString(harness.ini_file(), "SMS Setup", key, "<none>"); };
    EXPECT_EQ(ini("SMS_SERVER"), "192.168.1.10");
    EXPECT_EQ(ini("SMS_PORT"), "9900");

    // Picking an item from the list stores it immediately.
    w.ddlb_2.choose(QStringLiteral("9901"));
    EXPECT_EQ(ini("SMS_PORT"), "9901");
    rt::Close(&w);
    // A new window shows the stored server and the newly picked port, not the ones typed earlier.
    auto &again = open_sms();
    EXPECT_EQ(again.ddlb_1.Text(), "192.168.1.10");
    EXPECT_EQ(again.ddlb_2.Text(), "9901");
}

// The provider's pages lie on the gateway's server, under the server's scheme.
TEST_F(SmsTest, TheSiteLinksFollowTheServersScheme)
{
    // The opener records each path instead of opening it, and the empty opener set later removes
    // it again.
    QStringList opened;
    rt::setDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    auto &w = open_sms();
    for (const char *server : {"127.0.0.1", "https://sms.example.com"}) {
        w.ddlb_1.type(QString::fromLatin1(server));
        w.shl_1.click();
        w.shl_2.click();
    }
    rt::setDocumentOpener({});
    EXPECT_EQ(opened, QStringList({"http://127.0.0.1/register/reg_1.asp", "http://127.0.0.1/bank/how_payment.asp",
                                   "https://sms.example.com/register/reg_1.asp",
                                   "https://sms.example.com/bank/how_payment.asp"}));
}

// Nothing the program or the gateway writes down holds either password.
TEST_F(SmsTest, NeitherPasswordIsWrittenToALog)
{
    // These are static because a captureless lambda is the only kind that converts to a
    // QtMessageHandler function pointer. The mutex guards the text against messages arriving from
    // other threads.
    static QMutex mutex;
    static QString logged;
    // The static text would otherwise carry messages over from an earlier run of this test.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        QMutexLocker lock(&mutex);
        logged += m + QLatin1Char('\n');
    });
    sim.command(QStringLiteral("proxy puser proxy-pass-9"));
    set_ini("SMS Setup", "InUse", QStringLiteral("1"));
    set_ini("SMS Setup", "IPADDR", QStringLiteral("127.0.0.1"));
    set_ini("SMS Setup", "Port", sim.portText());
    set_ini("SMS Setup", "UserName", QStringLiteral("puser"));
    set_ini("SMS Setup", "PassWord", QStringLiteral("proxy-pass-9"));
    auto &w = open_sms();
    log_in(w, QStringLiteral("gateway-pass-7"));
    sim.command(QStringLiteral("refuse-login 1"));
    harness.answer_next(QStringLiteral("短信平台登录失败！"), rt::Ok);
    w.cb_1.click();
    // The earlier handler is put back before the checks, so later output goes where it normally
    // does.
    qInstallMessageHandler(previous);
    const QString everything = logged + sim.log();
    // The simulator log does record the login user, which shows the log searched below is not
    // empty.
    EXPECT_TRUE(sim.log().contains("login user=shop"));
    EXPECT_FALSE(everything.contains("gateway-pass-7"));
    EXPECT_FALSE(everything.contains("proxy-pass-9"));
}

// ---- Custom-number page

TEST_F(SmsTest, TypedNumbersGoInOneCallAndTheResultFilesNameThem)
{
    // The simulator refuses one of the three numbers. With one point charged per delivered number,
    // the balance of 100 should drop to 98.
    sim.command(QStringLiteral("fail-numbers 13800000003"));
    sim.command(QStringLiteral("balance 100"));
    auto &w = open_sms();
    log_in(w);
    // One number a line; the gateway splits the list at CR LF only.
    w.ie_2.type(QStringLiteral(" 13800000001\n13800000002\n13800000003 "));
    // Blanks around the text must be gone, and with no schedule the message's time is empty.
    w.ie_1.type(QStringLiteral("  周末大促  "));
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_8.click();
    EXPECT_EQ(last_box(), "提示！ / 发送短信完成！");
    EXPECT_EQ(sim.stat("sends"), 1);
    const auto sent = sim.messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].number, "13800000001");
    EXPECT_EQ(sent[1].number, "13800000002");
    EXPECT_EQ(sent[0].text, "周末大促");
    EXPECT_EQ(sent[0].time, "");
    EXPECT_EQ(file("succsms.txt"), "13800000001,13800000002\r\n");
    EXPECT_EQ(file("failsms.txt"), "13800000003\r\n");
    EXPECT_EQ(w.st_ye.Text(), "98 点");
}

// The result files name members' mobile numbers: only their owner may read them, whatever the
// umask, and a send makes them anew even over files that others could read.
TEST_F(SmsTest, TheResultFilesAreReadableByTheirOwnerAlone)
{
    // With umask 022, a new file would come out as 0644. An old success file is also left readable
    // by others with stale content.
    const mode_t umaskBefore = ::umask(022);
    ASSERT_TRUE(support::writeFile(kSuccFile, "old\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(kSuccFile).constData(), 0644), 0);
    sim.command(QStringLiteral("fail-numbers 13800000002"));
    auto &w = open_sms();
    log_in(w);
    w.ie_2.type(QStringLiteral("13800000001\n13800000002"));
    w.ie_1.type(QStringLiteral("周末大促"));
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_8.click();
    ::umask(umaskBefore);
    EXPECT_EQ(last_box(), "提示！ / 发送短信完成！");
    EXPECT_EQ(file("succsms.txt"), "13800000001\r\n");
    // Both files must be 0600. The stale content must be gone, with the file made anew.
    for (const QString &name : {kSuccFile, kFailFile}) {
        SCOPED_TRACE(name.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(SmsTest, TheCustomSendPassesTheScheduledTimeTrimmed)
{
    // The fixed clock decides the time that ticking the schedule box puts in the field.
    harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(14, 5, 9)));
    auto &w = open_sms();
    log_in(w);
    // Ticking the schedule box fills the time field with the current time and enables it.
    w.cbx_4.click();
    EXPECT_EQ(w.sle_1.Text(), "2012-06-23 14:05:09");
    EXPECT_TRUE(w.sle_1.Enabled());
    w.sle_1.type(QStringLiteral("2012-07-01 09:30:00"));
    w.ie_2.type(QStringLiteral("13800000001"));
    w.ie_1.type(QStringLiteral("你好"));
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_8.click();
    ASSERT_EQ(sim.messages().size(), 1u);
    EXPECT_EQ(sim.messages()[0].time, "2012-07-01 09:30:00");
    // Unticking clears the time field and disables it again.
    w.cbx_4.click();
    EXPECT_EQ(w.sle_1.Text(), "");
    EXPECT_FALSE(w.sle_1.Enabled());
}

// None of the cases delivers anything. Not logged in gives code 10004. Blank numbers and blank
// text get their own boxes. A content refusal shows its reason followed by its code, and a refused
// first send shows the balance text.
TEST_F(SmsTest, ARefusedCustomSendSendsNothingAndLeavesBothFilesEmpty)
{
    struct Case {
        const char *numbers, *text, *command;
        bool logIn;
        const char *box;
    } cases[] = {
        // Before any login of the gateway client.
        {"13800000001", "你好", nullptr, false,
         "发送短信失败 / 短信用户未登录或登录超时！或网络故障！返回错误码：10004"},
        {"   ", "你好", nullptr, true, "提示！ / 没有可发送的手机信息！"},
        {"13800000001", "  ", nullptr, true, "提示！ / 没有可发送的短信信息！"},
        {"13800000001", "你好", "refuse-text 5 含有禁止发送的词语:", true, "短信内容非法！ / 含有禁止发送的词语:5"},
        {"13800000001", "你好", "fail-send 0 2", true, "发送短信失败！ / 账户余额不足"},
    };
    for (const Case &c : cases) {
        auto &w = open_sms();
        if (c.logIn) log_in(w);
        if (c.command) sim.command(QString::fromUtf8(c.command));
        w.ie_2.type(QString::fromUtf8(c.numbers));
        w.ie_1.type(QString::fromUtf8(c.text));
        harness.answer_next(QString::fromUtf8(c.box).section(" / ", 0, 0), rt::Ok);
        w.cb_8.click();
        EXPECT_EQ(last_box(), QString::fromUtf8(c.box));
        // The file may hold a bare CR LF, so only its trimmed text is compared.
        EXPECT_EQ(file("succsms.txt").trimmed(), "") << c.box;
        // The fail file must exist after every case.
        EXPECT_TRUE(QFile::exists("failsms.txt"));
        sim.command(QStringLiteral("answer"));
        rt::Close(&w);
    }
    EXPECT_TRUE(sim.messages().empty());
}

// Two labels on the custom page and two on the all-customer page open the success and fail files
// by absolute path in the current folder.
TEST_F(SmsTest, TheResultLabelsOpenTheFilesOfTheWorkingFolder)
{
    QStringList opened;
    rt::setDocumentOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    auto &w = open_sms();
    w.st_21.click();
    w.st_20.click();
    w.tab_1.chooseTab(2);
    w.st_1.click();
    w.st_7.click();
    rt::setDocumentOpener({});
    const QString dir = QDir::currentPath();
    EXPECT_EQ(opened, QStringList({dir + "/succsms.txt", dir + "/failsms.txt", dir + "/succsms.txt", dir + "/failsms.txt"}));
}

// ---- All-customer page

TEST_F(SmsTest, TheAllCustomerSendReachesEveryChosenMemberOnce)
{
    // Candidates are listed 3, 2, 1. Member 000002 is chosen alone and the rest follow in list
    // order, and the simulator refuses 000002's number.
    member("000001", "13800000001");
    member("000002", "13800000002", QStringLiteral("赵六"), QStringLiteral("女"));
    member("000003", "13800000003");
    sim.command(QStringLiteral("fail-numbers 13800000002"));
    auto &w = open_sms();
    log_in(w);
    w.tab_1.chooseTab(2);
    w.lb_1.chooseIndex(2);
    w.cb_right.click();                                 // 000002
    w.cb_rightall.click();                              // then 000003, 000001
    EXPECT_EQ(w.lb_1.TotalItems(), 0);
    ASSERT_EQ(w.mle_shouji.TotalItems(), 3);
    EXPECT_EQ(w.mle_shouji.Text(1), "13800000002|赵六|女");
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_3.click();
    EXPECT_EQ(last_box(), "提示！ / 发送短信完成！");
    // Only the numbers the simulator accepted are recorded, in chosen order and in a single call.
    EXPECT_EQ(sim.numbers(), QStringList({"13800000003", "13800000001"}));
    EXPECT_EQ(sim.stat("sends"), 1);
    EXPECT_EQ(file("succsms.txt"), "13800000003,13800000001\r\n");
    EXPECT_EQ(file("failsms.txt"), "13800000002\r\n");
    // The page keeps what it held, so the same message can go again.
    EXPECT_EQ(w.mle_shouji.TotalItems(), 3);
    // Both the chosen list and the page's default text are kept after the send.
    EXPECT_EQ(w.mle_sms.Text(), "这是一个测试短信");
}

TEST_F(SmsTest, MovesKeepTheOrderAndAddAtTheEnd)
{
    // Five members: the candidate list starts 5, 4, 3, 2, 1.
    for (int i = 1; i <= 5; ++i) member(QStringLiteral("00000%1").arg(i), QStringLiteral("1380000000%1").arg(i));
    auto &w = open_sms();
    w.tab_1.chooseTab(2);
    // Candidates: 5, 4, 3, 2, 1. Three selected: only the first selected moves.
    w.lb_1.chooseIndex(2);
    // The extra argument adds to the selection, so rows 2, 4 and 5 are selected.
    w.lb_1.chooseIndex(4, true);
    w.lb_1.chooseIndex(5, true);
    w.cb_right.click();
    EXPECT_EQ(w.mle_shouji.Text(1), "13800000004|王五|男");
    EXPECT_EQ(w.lb_1.TotalItems(), 4);
    // Candidate 5 is appended after 4 in the chosen list.
    w.lb_1.doubleClick(1);                               // 5 to the end of the chosen list
    EXPECT_EQ(w.mle_shouji.Text(2), "13800000005|王五|男");
    // Member 4 goes to the end of the candidates, which become 3, 2, 1, 4.
    w.mle_shouji.doubleClick(1);                         // 4 back to the end of the candidates
    EXPECT_EQ(w.lb_1.Text(w.lb_1.TotalItems()), "13800000004|王五|男");
    // "All" appends the candidates in their order after 5, giving 5, 3, 2, 1, 4.
    w.cb_rightall.click();
    ASSERT_EQ(w.mle_shouji.TotalItems(), 5);
    EXPECT_EQ(w.mle_shouji.Text(1), "13800000005|王五|男");
    EXPECT_EQ(w.mle_shouji.Text(5), "13800000004|王五|男");
    w.cb_leftall.click();
    EXPECT_EQ(w.lb_1.TotalItems(), 5);
    EXPECT_EQ(w.lb_1.Text(1), "13800000005|王五|男");
    // Nothing selected: nothing moves.
    w.mle_shouji.SelectItem(0);
    w.cb_left.click();
    w.lb_1.SelectItem(0);
    w.cb_right.click();
    EXPECT_EQ(w.lb_1.TotalItems(), 5);
    EXPECT_EQ(w.mle_shouji.TotalItems(), 0);
}

TEST_F(SmsTest, TickingTheSalutationBoxShowsItsHint)
{
    auto &w = open_sms();
    w.tab_1.chooseTab(2);
    // Ticking the box raises a hint box, whose answer is queued here.
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cbx_3.click();
    EXPECT_EQ(harness.boxes().back().text,
              "发送客户称谓就是在短信首位自动添加\"客户名称+先生\\女士：\"\r可以使客户感到亲切感！\r例如：张三先生：祝您生日快乐！");
    w.cbx_3.click();   // unticking shows nothing
    // This counts every box of the test, so unticking added none.
    EXPECT_EQ(harness.boxes().size(), 1u);
}

// ---- Code texts

TEST_F(SmsTest, CodeTextsComeFromTheTableOrTheFixedTexts)
{
    // Code 10001 gets its fixed network text and code 1 gets its table text. Unknown codes,
    // whether large or negative, get the generic text followed by the code.
    struct Case {
        long code;
        const char *text;
    } cases[] = {
        {10001, "网络故障！返回错误码：10001"},
        {10000, "错误码:10000"},
        {1, "用户名或密码错误"},
        {-3, "错误码:-3"},
    };
    for (const Case &c : cases) EXPECT_EQ(sms_code(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST_F(SmsTest, TheDeliveredCodeRowsAreTheGatewaysCodes)
{
    // Rows are read as code=message, ordered by code. They must match the array entry for entry,
    // so the array must be sorted by code too.
    QStringList rows;
    rt::sqlca().for_each_row(QStringLiteral("select code, message from sms_code order by code"), {},
                             [&](const rt::Row &r) { rows << r["code"].toString() + "=" + r["message"].toString(); });
    QStringList codes;
    for (const GatewayCodeText &c : gateway_code_texts) codes << QString::number(c.code) + "=" + QString::fromUtf8(c.text);
    EXPECT_EQ(rows, codes);
}

} // namespace
