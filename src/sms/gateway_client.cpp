// The SMS gateway protocol, as this client speaks it (a provider puts its gateway behind it):
//
//   Every request is an HTTP/1.1 POST to http://SERVER:PORT/<request> with a body of
//   application/x-www-form-urlencoded fields in UTF-8. Every answer the gateway gives is
//   "200 OK" with a text/plain UTF-8 body of "key=value" lines (the value runs to the end of
//   its line); the key "code" is always there: 0 for done, 1 to 10000 for a refusal whose text
//   stands in table `sms_code`. A request with a session the gateway does not know (never
//   opened, or ended) is answered "401 Unauthorized".
//
//   POST /login    user, password                       -> code, session
//   POST /balance  session                              -> code, balance (messages left)
//   POST /check    session, text                        -> code, reason (why a text is refused)
//   POST /send     session, type (101), time (empty: at once; else "yyyy-mm-dd hh:mm:ss"),
//                  exno, numbers (separated by CR LF), text
//                                                       -> code, accepted, failed
//   POST /logout   session                              -> code
//
//   `accepted` and `failed` list mobile numbers separated by ","; every number of the request
//   stands in one of them. A send answered with a code other than 0 has sent nothing.
//
// With the proxy on (mode 2) every request goes to the HTTP proxy at the proxy's address and
// port, with its user name and password when they are given; the gateway's host name is then
// resolved by the proxy.
//
// The codes of the calls: the gateway's own code, or one of gateway_code (above 10000) when
// the request did not get an answer of the protocol. A send that did not get one reports every
// number of its list as failed, so the result files never name a number as delivered that the
// gateway did not confirm. Passwords go into the requests only; nothing here writes a log.
#include "sms/gateway_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <map>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

struct Answer {
    long code = gateway_code::broken;
    std::map<QString, QString> values;
    QString value(const char *key) const
    {
        const auto it = values.find(QString::fromLatin1(key));
        return it == values.end() ? QString() : it->second;
    }
};

QByteArray form(const Fields &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The numbers of a send's list, without the blank lines.
QStringList numbers_of(const QString &list)
{
    QStringList out;
    for (const QString &n : list.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

class GatewayClient final : public MsdpLibrary {
public:
    explicit GatewayClient(int wait_ms) : wait_ms_(wait_ms) {}

    long SkInit(const QString &ahost, const QString &auser, const QString &apass, long aproxymode,
                const QString &aproxyhost, long aproxyport, const QString &aproxyuser,
                const QString &aproxypass) override
    {
        session_.clear();
        base_ = QStringLiteral("http://") + ahost;
        // A new connection manager for every login: nothing of an earlier proxy, its
        // credentials or its connections carries over.
        nam_ = std::make_unique<QNetworkAccessManager>();
        if (aproxymode == 2) {
            if (aproxyhost.trimmed().isEmpty() || aproxyport <= 0 || aproxyport > 65535)
                return gateway_code::unreachable;
            nam_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, aproxyhost.trimmed(), quint16(aproxyport),
                                         aproxyuser, aproxypass));
        } else {
            nam_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        }
        const Answer a = post("login", {{"user", auser}, {"password", apass}});
        if (a.code == 0) {
            session_ = a.value("session");
            if (session_.isEmpty()) return gateway_code::broken;
        }
        return a.code;
    }

    long SkLogout() override
    {
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Answer a = post("logout", {{"session", session_}});
        session_.clear();
        return a.code;
    }

    long SkQueryAccu(long &afreepointsr) override
    {
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Answer a = post("balance", {{"session", session_}});
        if (a.code != 0) return a.code;
        bool ok = false;
        const long balance = a.value("balance").toLong(&ok);
        if (!ok) return gateway_code::broken;
        afreepointsr = balance;
        return 0;
    }

    long SkCheckContent(const QString &amsg, QString &aerrortext) override
    {
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Answer a = post("check", {{"session", session_}, {"text", amsg}});
        if (a.code != 0 && a.code <= 10000) aerrortext = a.value("reason");
        return a.code;
    }

    long SkMultiSend(long acontenttype, const QString &atime, const QString &aexno, const QString &amobilelist,
                     const QString &amsg, QString &asuccesslist, QString &afailurelist, long &, long &) override
    {
        // Both lists always describe this call: nothing of an earlier call's lists is left in
        // them to be written out again as if it were this call's.
        asuccesslist.clear();
        afailurelist = numbers_of(amobilelist).join(QLatin1Char(','));
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Answer a = post("send", {{"session", session_},
                                       {"type", QString::number(acontenttype)},
                                       {"time", atime},
                                       {"exno", aexno},
                                       {"numbers", amobilelist},
                                       {"text", amsg}});
        if (a.code != 0) return a.code;
        asuccesslist = a.value("accepted");
        afailurelist = a.value("failed");
        return 0;
    }

private:
    Answer post(const char *request, const Fields &fields)
    {
        Answer a;
        // A call made while another waits (a timer during a send) is not sent: the one
        // connection serves one request at a time.
        if (busy_ || !nam_) {
            a.code = nam_ ? gateway_code::broken : gateway_code::not_logged_in;
            return a;
        }
        const QUrl url(base_ + QLatin1Char('/') + QLatin1String(request));
        // Without the application's event loop no answer could ever be waited for.
        if (!url.isValid() || url.host().isEmpty() || !QCoreApplication::instance()) {
            a.code = gateway_code::unreachable;
            return a;
        }
        busy_ = true;
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = nam_->post(req, form(fields));
        if (!reply) {
            busy_ = false;
            a.code = gateway_code::unreachable;
            return a;
        }

        // The whole exchange, connecting included, within the wait; user input waits too.
        bool timed_out = false;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            timed_out = true;
            reply->abort();
        });
        guard.start(wait_ms_);
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        guard.stop();
        busy_ = false;

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        reply->deleteLater();

        if (timed_out) a.code = gateway_code::no_answer;
        else if (status == 401) {
            session_.clear();
            a.code = gateway_code::not_logged_in;
        } else if (error == QNetworkReply::ProxyAuthenticationRequiredError || status == 407)
            a.code = gateway_code::proxy_refused;
        else if (error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
                 error == QNetworkReply::ProxyConnectionRefusedError || error == QNetworkReply::ProxyNotFoundError ||
                 error == QNetworkReply::NetworkSessionFailedError || error == QNetworkReply::TemporaryNetworkFailureError)
            a.code = gateway_code::unreachable;
        else if (error == QNetworkReply::TimeoutError || error == QNetworkReply::ProxyTimeoutError)
            a.code = gateway_code::no_answer;
        else if (error != QNetworkReply::NoError || status != 200)
            a.code = gateway_code::broken;
        else
            a = parse(body);
        return a;
    }

    static Answer parse(const QByteArray &body)
    {
        Answer a;
        for (const QString &line : QString::fromUtf8(body).split(QLatin1Char('\n'))) {
            const QString l = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            if (eq > 0) a.values[l.left(eq).trimmed()] = l.mid(eq + 1);
        }
        bool ok = false;
        const long code = a.value("code").trimmed().toLong(&ok);
        // A code of the client's own range cannot come from a gateway of this protocol.
        a.code = ok && code >= 0 && code <= 10000 ? code : gateway_code::broken;
        return a;
    }

    int wait_ms_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    QString base_;
    QString session_;
    bool busy_ = false;
};

} // namespace

std::unique_ptr<MsdpLibrary> make_gateway_client(int wait_ms)
{
    return std::make_unique<GatewayClient>(wait_ms);
}

namespace {
// The program's gateway is this client unless a test provides another.
const bool kDefaultGateway = (set_default_msdp([] { return make_gateway_client(); }), true);
} // namespace
