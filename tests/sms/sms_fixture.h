#pragma once
// A logged-in session with the gateway simulator running, the SMS settings pointing at it and
// the birthday table made as the main window makes it.
#include "calendar/birthday.h"
#include "core/globals.h"
#include "runtime/transaction.h"
#include "sms/gateway_client.h"
#include "sms/w_sms.h"
#include "support/session.h"
#include "gateway_sim.h"

#include <QFile>

namespace smstest {

// How long the tests' client waits for an answer: long enough for a loaded machine, short
// enough that the slow-gateway case stays quick.
inline constexpr int kTestWaitMs = 3000;

class SmsTest : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as(QStringLiteral("9999"));
        rebuild_shengritmp();
        rt::sqlca().commit();
        ASSERT_TRUE(sim.start());
        provide_msdp([] { return make_gateway_client(kTestWaitMs); });
        set_ini("SMS Setup", "SMS_SERVER", QStringLiteral("127.0.0.1"));
        set_ini("SMS Setup", "SMS_PORT", sim.portText());
        set_ini("SMS Setup", "SMS_USER", QStringLiteral("shop"));
        set_ini("SMS Setup", "InUse", QStringLiteral("0"));
    }

    // Runs a statement of the test's own on sqlca (left pending) and fails on an error.
    static void exec(const QString &sql, const rt::Params &params = {})
    {
        rt::sqlca().execute(sql, params);
        ASSERT_EQ(rt::sqlca().sqlcode, 0) << sql.toStdString() << ": " << rt::sqlca().sqlerrtext.toStdString();
    }
    // A member with a mobile number, committed.
    void member(const QString &id, const QString &shouji, const rt::Value &name = QStringLiteral("王五"),
                const rt::Value &xb = QStringLiteral("男"), int bz = 0, const char *ye = "0")
    {
        support::member(id).set("shouji", shouji).set("name", name).set("xb", xb).set("bz", bz)
            .set("ye", rt::Decimal::fromString(QString::fromLatin1(ye))).insert();
    }
    // A row of the birthday table, committed.
    void birthday(const QString &id, const QString &shouji, const QString &name, int syts,
                  const QString &shengri = QStringLiteral("1980-06-23 00:00:00"))
    {
        exec(QStringLiteral("insert into shengri_tmp (id, name, xb, shouji, shengri, syts) values (:id, :n, '女', :s, :sr, :d)"),
             {{"id", id}, {"n", name}, {"s", shouji}, {"sr", shengri}, {"d", syts}});
        rt::sqlca().commit();
    }

    w_sms &open_sms() { return harness.open<w_sms>(); }
    // Logs in with the panel as the settings left it and a typed password.
    void log_in(w_sms &w, const QString &password = QStringLiteral("secret"))
    {
        w.sle_pwd.type(password);
        harness.answer_next(QStringLiteral("提示！"), rt::Ok);
        w.cb_1.click();
        ASSERT_EQ(w.st_link.Text(), QStringLiteral("已连接")) << last_box().toStdString();
    }
    static QString file(const QString &name)
    {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
        return QString::fromUtf8(f.readAll());
    }
    // The custom-number page of a logged-in window sends `text` to the typed `numbers`; the
    // box the send ends with, answered, is returned.
    QString send_typed(w_sms &w, const QString &numbers, const QString &text, const QString &title)
    {
        w.ie_2.type(numbers);
        w.ie_1.type(text);
        harness.answer_next(title, rt::Ok);
        w.cb_8.click();
        return last_box();
    }
    // The numbers a result file names, in order.
    static QStringList file_numbers(const QString &name)
    {
        return file(name).split(QRegularExpression(QStringLiteral("[,\r\n]+")), Qt::SkipEmptyParts);
    }

    GatewaySim sim;
};

} // namespace smstest
