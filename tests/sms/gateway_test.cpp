// The gateway client against a gateway that misbehaves: calls made while another waits,
// answers lost after the gateway sent, answers no client may take, ended sessions, and the
// gateway behind TLS.
#include "peak_memory.h"
#include "sms_fixture.h"
#include "support/waits.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

using smstest::SmsTest;

// ---- One call at a time

// A call made inside another call's wait (a timer of any window) is refused before it
// touches anything; the waiting call ends with its own outcome and the gateway saw it alone.
TEST_F(SmsTest, ACallMadeWhileAnotherWaitsIsRefusedAndTheWaitingCallGoesOn)
{
    const QString host = sim.host();
    auto login = [&] { return skinit(host, "shop", "secret", 0, {}, 0, {}, {}); };
    ASSERT_EQ(login(), 0);
    auto balance = [] {
        long fee = 0;
        return skqueryaccu(fee);
    };
    auto check = [] {
        QString reason;
        return skcheckcontent(QStringLiteral("你好"), reason);
    };
    QString succ, fail;
    auto send = [&](const QString &numbers) {
        long s = 1024, f = 1024;
        return skmultisend(101, {}, {}, numbers, QStringLiteral("你好"), succ, fail, s, f);
    };
    struct Case {
        const char *request;
        std::function<long()> call;
    } cases[] = {
        {"login", login},
        {"balance", balance},
        {"check", check},
        {"send", [&] { return send(QStringLiteral("13800000001")); }},
    };
    for (const Case &outer : cases) {
        sim.command(QStringLiteral("slow 1500 ") + QLatin1String(outer.request));
        std::vector<long> inner;
        QString innerSucc = QStringLiteral("?"), innerFail;
        QTimer during;
        during.setSingleShot(true);
        QObject::connect(&during, &QTimer::timeout, [&] {
            for (const Case &c : cases) {
                if (QLatin1String(c.request) == QLatin1String("send")) {
                    inner.push_back(send(QStringLiteral("13800000009")));
                    innerSucc = succ;
                    innerFail = fail;
                } else {
                    inner.push_back(c.call());
                }
            }
        });
        during.start(500);
        const int logins = sim.stat("logins");
        EXPECT_EQ(outer.call(), 0) << outer.request;
        EXPECT_EQ(inner, std::vector<long>(4, gateway_code::busy)) << outer.request;
        EXPECT_EQ(innerSucc, "") << outer.request;
        EXPECT_EQ(innerFail, "13800000009") << outer.request;
        sim.command(QStringLiteral("answer"));
        // The session of the waiting call still stands, and nothing of the refused calls came.
        EXPECT_EQ(balance(), 0) << outer.request;
        EXPECT_EQ(sim.stat("logins"), logins + (QLatin1String(outer.request) == QLatin1String("login") ? 1 : 0));
    }
    EXPECT_EQ(sim.numbers(), QStringList({"13800000001"}));
}

// ---- Sends whose answer is lost

// The gateway sent, but its answer did not come back: the client asks once more under the
// same identifier and learns the first outcome without a second delivery. When even that
// fails, the numbers are listed as of unknown outcome, never as failed or delivered.
TEST_F(SmsTest, ASendWhoseAnswerIsLostIsAskedAgainAndNeverCalledFailed)
{
    struct Case {
        const char *command;
        const char *box;
        bool learned;
    } cases[] = {
        {"lose-answers 1", "提示！ / 发送短信完成！", true},
        {"lose-answers 2", "发送短信失败！ / 网络故障！返回错误码：10003", false},
        // Held past the client's wait, both times.
        {"lose-answers 2 5000", "发送短信失败！ / 网络故障！返回错误码：10002", false},
    };
    int sent = 0;
    for (const Case &c : cases) {
        auto &w = open_sms();
        log_in(w);
        const int repeats = sim.stat("repeats");
        sim.command(QString::fromLatin1(c.command));
        const QString box = send_typed(w, QStringLiteral("13800000001\n13800000002"), QStringLiteral("你好"),
                                       QString::fromUtf8(c.box).section(" / ", 0, 0));
        EXPECT_EQ(box, QString::fromUtf8(c.box)) << c.command;
        sent += 2;
        // Each number reached the gateway once; the second ask was answered from the first.
        EXPECT_EQ(sim.numbers().size(), sent) << c.command;
        EXPECT_EQ(sim.stat("repeats"), repeats + 1) << c.command;
        if (c.learned) {
            EXPECT_EQ(file("succsms.txt"), "13800000001,13800000002\r\n");
            EXPECT_EQ(file("failsms.txt"), "\r\n");
        } else {
            EXPECT_EQ(file("succsms.txt"), "\r\n") << c.command;
            EXPECT_EQ(file("failsms.txt"), kOutcomeUnknown + QStringLiteral("13800000001,13800000002\r\n")) << c.command;
        }
        sim.command(QStringLiteral("answer"));
        rt::Close(&w);
    }
}

// ---- Answers no client may take

// Each ends the send within the wait as an answer not understood (a wait run out would be
// 10002), with the process's memory bounded; the gateway did send, so the numbers are of
// unknown outcome. An answer of exactly the size limit is still read.
TEST_F(SmsTest, AnAnswerTooLargeEndlessOrNamingOtherNumbersIsNotUnderstood)
{
    struct Case {
        const char *answer;
        const char *box;
    } cases[] = {
        {"endless", "发送短信失败！ / 网络故障！返回错误码：10003"},
        {"pad 2097152", "发送短信失败！ / 网络故障！返回错误码：10003"},
        {"pad 1048577", "发送短信失败！ / 网络故障！返回错误码：10003"},
        {"pad 1048576", "提示！ / 发送短信完成！"},
        {"foreign", "发送短信失败！ / 网络故障！返回错误码：10003"},
        {"many", "发送短信失败！ / 网络故障！返回错误码：10003"},
    };
    // Far below what the endless answer grew the program to (hundreds of MB within the wait).
    constexpr long kBoundKb = 64 * 1024;
    for (const Case &c : cases) {
        auto &w = open_sms();
        log_in(w);
        sim.command(QStringLiteral("hostile ") + QLatin1String(c.answer) + QStringLiteral(" send"));
        QString box;
        const std::optional<long> growth = peak_memory::growth_kb([&] {
            box = send_typed(w, QStringLiteral("13800000001\n13800000002\n13800000003"), QStringLiteral("你好"),
                             QString::fromUtf8(c.box).section(" / ", 0, 0));
        });
        EXPECT_EQ(box, QString::fromUtf8(c.box)) << c.answer;
        ASSERT_TRUE(growth.has_value()) << "the process's peak memory cannot be read";
        EXPECT_LT(*growth, kBoundKb) << c.answer;
        if (box.startsWith(QStringLiteral("发送短信失败"))) {
            EXPECT_EQ(file("succsms.txt"), "\r\n") << c.answer;
            EXPECT_EQ(file("failsms.txt"), kOutcomeUnknown + QStringLiteral("13800000001,13800000002,13800000003\r\n")) << c.answer;
        } else {
            EXPECT_EQ(file("succsms.txt"), "13800000001,13800000002,13800000003\r\n") << c.answer;
        }
        sim.command(QStringLiteral("answer"));
        rt::Close(&w);
    }
}

// ---- Sessions

// The gateway ends a session left unused; the call that meets the ended session says so, and
// the keep-alive's next login carries on with a session of its own.
TEST_F(SmsTest, ASessionLeftUnusedIsEndedByTheGatewayAndTheKeepAliveOpensANewOne)
{
    auto &w = open_sms();
    log_in(w);
    sim.command(QStringLiteral("idle 0.3"));
    QThread::msleep(600);
    EXPECT_EQ(send_typed(w, QStringLiteral("13800000001"), QStringLiteral("你好"), QStringLiteral("发送短信失败")),
              "发送短信失败 / 短信用户未登录或登录超时！或网络故障！返回错误码：10004");
    EXPECT_EQ(sim.stat("sessions"), 0);
    harness.tick();
    EXPECT_EQ(w.st_link.Text(), "已连接");
    EXPECT_EQ(send_typed(w, QStringLiteral("13800000001"), QStringLiteral("你好"), QStringLiteral("提示！")),
              "提示！ / 发送短信完成！");
    EXPECT_EQ(sim.stat("sessions"), 1);
}

// ---- TLS

// A throw-away certificate for 127.0.0.1, made with openssl, and the process trusting it for
// as long as the test lasts.
class TlsTest : public SmsTest {
protected:
    void SetUp() override
    {
        SmsTest::SetUp();
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        ASSERT_FALSE(openssl.isEmpty()) << "openssl is missing (scripts/install-deps installs it)";
        cert_ = dir_.filePath(QStringLiteral("cert.pem"));
        key_ = dir_.filePath(QStringLiteral("key.pem"));
        QProcess p;
        p.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-keyout", key_, "-out", cert_, "-days", "1", "-subj", "/CN=127.0.0.1",
                          "-addext", "subjectAltName=IP:127.0.0.1"});
        ASSERT_TRUE(p.waitForFinished(support::wait_ms(20000))) << "openssl did not finish";
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        ASSERT_TRUE(tls.start_tls(cert_, key_));
        saved_ = QSslConfiguration::defaultConfiguration();
    }
    void TearDown() override
    {
        QSslConfiguration::setDefaultConfiguration(saved_);
        SmsTest::TearDown();
    }
    void trust_the_certificate()
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.addCaCertificates(QSslCertificate::fromPath(cert_));
        QSslConfiguration::setDefaultConfiguration(c);
    }

    smstest::GatewaySim tls;
    QSslConfiguration saved_;

private:
    QTemporaryDir dir_;
    QString cert_, key_;
};

// "https://" speaks TLS and verifies the gateway's certificate; a plain server name speaks
// HTTP, which a TLS gateway does not answer.
TEST_F(TlsTest, AnHttpsServerIsReachedOverTlsOnlyWithACertificateTheSystemTrusts)
{
    struct Case {
        const char *server;
        bool trusted;
        const char *box;
    } cases[] = {
        {"https://127.0.0.1", true, "提示！ / 短信平台登录成功！"},
        {"https://127.0.0.1", false, "短信平台登录失败！ / 网络故障！返回错误码：10001"},
        {"127.0.0.1", true, "短信平台登录失败！ / 网络故障！返回错误码：10003"},
    };
    set_ini("SMS Setup", "SMS_PORT", tls.portText());
    for (const Case &c : cases) {
        QSslConfiguration::setDefaultConfiguration(saved_);
        if (c.trusted) trust_the_certificate();
        set_ini("SMS Setup", "SMS_SERVER", QString::fromLatin1(c.server));
        auto &w = open_sms();
        w.sle_pwd.type(QStringLiteral("secret"));
        harness.answer_next(QString::fromUtf8(c.box).section(" / ", 0, 0), rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(last_box(), QString::fromUtf8(c.box)) << c.server << " " << c.trusted;
        rt::Close(&w);
    }
    EXPECT_EQ(tls.stat("logins"), 1);
}

} // namespace
