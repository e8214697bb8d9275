// The SMS gateway protocol, as this client speaks it (a provider puts its gateway behind it):
//
//   Every request is an HTTP/1.1 POST to http://SERVER:PORT/<request> (https://SERVER:PORT/...
//   when the server is given as "https://SERVER") with a body of
//   application/x-www-form-urlencoded fields in UTF-8. Every answer the gateway gives is
//   "200 OK" with a text/plain UTF-8 body of "key=value" lines (the value runs to the end of
//   its line) of at most kMaxAnswerBytes; the key "code" is always there: 0 for done, 1 to
//   10000 for a refusal whose text stands in table `sms_code`. A request with a session the
//   gateway does not know (never opened, or ended) is answered "401 Unauthorized".
//
//   POST /login    user, password                       -> code, session
//   POST /balance  session                              -> code, balance (messages left)
//   POST /check    session, text                        -> code, reason (why a text is refused)
//   POST /send     session, id, type (101), time (empty: at once; else "yyyy-mm-dd hh:mm:ss"),
//                  exno, numbers (one a line, lines separated by CR LF), text
//                                                       -> code, accepted, failed
//   POST /logout   session                              -> code
//
//   `accepted` and `failed` list mobile numbers separated by ","; together they name exactly
//   the numbers of the request, each as often as the request holds it. A send answered with a
//   code other than 0 has sent nothing.
//
//   `id` identifies one send: a text no other send carries. A gateway that meets an id it has
//   answered before answers with that first answer again and sends nothing. When the answer
//   to a send is lost (none within the wait, or the connection broke), the client asks once
//   more with the same id. Qt's HTTP transport may also repeat a request whose connection
//   closed before any answer came; the id makes every repeat harmless.
//
//   Sessions: every login opens a new one; the client never ends one (the window logs in anew
//   every 180 seconds while connected, leaving the earlier session unused). The gateway ends
//   a session that has not been used for a time of its choosing.
//
// With the proxy on (mode 2) every request goes to the HTTP proxy at the proxy's address and
// port, with its user name and password when they are given; the gateway's host name is then
// resolved by the proxy (an https:// gateway is reached through the proxy's tunnel).
//
// Over https:// the gateway's certificate is verified against the system's trust store; a
// certificate that does not verify is a gateway that cannot be reached.
//
// The codes of the calls: the gateway's own code, or one of gateway_code (above 10000) when
// the request did not get an answer of the protocol. The lists of a send name a number as
// accepted only when the gateway said so, and as failed only when nothing was sent (the
// gateway refused the send, or the request never reached it); a send whose outcome stays
// unknown lists its numbers after kOutcomeUnknown. Passwords go into the requests only;
// nothing here writes a log.
#include "sms/gateway_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// What became of one request.
enum class Outcome {
    Answered,        // an answer of the protocol
    NotSent,         // it never reached the gateway, or the gateway took nothing (401)
    Lost,            // it may have reached the gateway, but no answer came back
    NotUnderstood,   // the gateway answered something that is not an answer of the protocol
};

struct Answer {
    long code = gateway_code::broken;
    Outcome outcome = Outcome::NotUnderstood;
    std::map<QString, QString> values;
    QString value(const char *key) const
    {
        const auto it = values.find(QString::fromLatin1(key));
        return it == values.end() ? QString() : it->second;
    }
};

Answer failure(long code, Outcome outcome)
{
    Answer a;
    a.code = code;
    a.outcome = outcome;
    return a;
}

// Qt keeps no more than this of an answer waiting to be read; the rest waits in the socket.
constexpr qint64 kReadBuffer = 64 * 1024;

QByteArray form(const Fields &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The numbers of a send's list: one a line, lines separated by CR LF, blanks around a number
// and empty lines not counted (as the gateway reads them).
QStringList numbers_of(const QString &list)
{
    QStringList out;
    for (const QString &n : list.split(QStringLiteral("\r\n")))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

// Whether the two lists of a send's answer name exactly the numbers of its request.
bool names_the_request(const QStringList &request, const QString &accepted, const QString &failed)
{
    QHash<QString, int> left;
    for (const QString &n : request) ++left[n];
    for (const QString *list : {&accepted, &failed}) {
        for (const QString &entry : list->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString n = entry.trimmed();
            if (n.isEmpty()) continue;
            const auto it = left.find(n);
            if (it == left.end() || it.value() == 0) return false;
            --it.value();
        }
    }
    return std::all_of(left.cbegin(), left.cend(), [](int n) { return n == 0; });
}

// Marks the client busy for the length of one call.
class Busy {
public:
    explicit Busy(bool &flag) : flag_(flag) { flag_ = true; }
    ~Busy() { flag_ = false; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    bool &flag_;
};

class GatewayClient final : public MsdpLibrary {
public:
    explicit GatewayClient(int wait_ms) : wait_ms_(wait_ms) {}

    // Every call first looks whether another one is waiting: the waiting call's connection,
    // session and answer stay exactly as they are.

    long SkInit(const QString &ahost, const QString &auser, const QString &apass, long aproxymode,
                const QString &aproxyhost, long aproxyport, const QString &aproxyuser,
                const QString &aproxypass) override
    {
        if (busy_) return gateway_code::busy;
        const Busy busy(busy_);
        session_.clear();
        base_ = with_scheme(ahost);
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
        if (busy_) return gateway_code::busy;
        const Busy busy(busy_);
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Answer a = post("logout", {{"session", session_}});
        session_.clear();
        return a.code;
    }

    long SkQueryAccu(long &afreepointsr) override
    {
        if (busy_) return gateway_code::busy;
        const Busy busy(busy_);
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
        if (busy_) return gateway_code::busy;
        const Busy busy(busy_);
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Answer a = post("check", {{"session", session_}, {"text", amsg}});
        if (a.code != 0 && a.code <= 10000) aerrortext = a.value("reason");
        return a.code;
    }

    long SkMultiSend(long acontenttype, const QString &atime, const QString &aexno, const QString &amobilelist,
                     const QString &amsg, QString &asuccesslist, QString &afailurelist, long &, long &) override
    {
        // Both lists always describe this call, a refused one too: nothing of an earlier
        // call's lists is left in them to be written out again as if it were this call's.
        // Until the gateway has told otherwise, nothing was sent.
        const QStringList numbers = numbers_of(amobilelist);
        asuccesslist.clear();
        afailurelist = numbers.join(QLatin1Char(','));
        if (busy_) return gateway_code::busy;
        const Busy busy(busy_);
        if (session_.isEmpty()) return gateway_code::not_logged_in;
        const Fields fields{{"session", session_},
                            {"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                            {"type", QString::number(acontenttype)},
                            {"time", atime},
                            {"exno", aexno},
                            {"numbers", amobilelist},
                            {"text", amsg}};
        Answer a = post("send", fields);
        if (a.outcome == Outcome::Lost) {
            // The gateway may have sent: ask once more under the same id, which a gateway
            // answers with the first outcome without sending again.
            Answer again = post("send", fields);
            if (again.outcome == Outcome::Answered) a = again;
        }
        if (a.outcome == Outcome::Answered && a.code == 0 &&
            !names_the_request(numbers, a.value("accepted"), a.value("failed")))
            a = failure(gateway_code::broken, Outcome::NotUnderstood);
        if (a.outcome == Outcome::Answered && a.code == 0) {
            asuccesslist = a.value("accepted");
            afailurelist = a.value("failed");
        } else if (a.outcome == Outcome::Lost || a.outcome == Outcome::NotUnderstood) {
            afailurelist = kOutcomeUnknown + afailurelist;
        }
        return a.code;
    }

private:
    // "http://" before a server given without a scheme; "https://" and "http://" stay.
    static QString with_scheme(const QString &ahost)
    {
        for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")})
            if (ahost.startsWith(scheme, Qt::CaseInsensitive)) return scheme + ahost.mid(scheme.size());
        return QStringLiteral("http://") + ahost;
    }

    // One request and its answer, connecting and reading included, within the wait; an
    // answer is read only up to the protocol's size limit.
    Answer post(const char *request, const Fields &fields)
    {
        if (!nam_) return failure(gateway_code::not_logged_in, Outcome::NotSent);
        const QUrl url(base_ + QLatin1Char('/') + QLatin1String(request));
        // Without the application's event loop no answer could ever be waited for.
        if (!url.isValid() || url.host().isEmpty() || !QCoreApplication::instance())
            return failure(gateway_code::unreachable, Outcome::NotSent);
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        req.setSslConfiguration(tls);
        QNetworkReply *reply = nam_->post(req, form(fields));
        if (!reply) return failure(gateway_code::unreachable, Outcome::NotSent);
        reply->setReadBufferSize(kReadBuffer);

        bool timed_out = false, too_large = false;
        QByteArray body;
        auto take = [&] {
            if (timed_out || too_large) return;
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            bool over = announced.isValid() && announced.toLongLong() > kMaxAnswerBytes;
            while (!over && reply->bytesAvailable() > 0) {
                const QByteArray piece =
                    reply->read(std::min<qint64>(reply->bytesAvailable(), kMaxAnswerBytes + 1 - body.size()));
                if (piece.isEmpty()) break;
                body += piece;
                over = body.size() > kMaxAnswerBytes;
            }
            if (over) {
                too_large = true;
                reply->abort();
            }
        };
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, take);
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
            timed_out = true;
            reply->abort();
        });
        guard.start(wait_ms_);
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        guard.stop();
        take();

        const QVariant status_attr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = status_attr.toInt();
        const QNetworkReply::NetworkError error = reply->error();
        reply->disconnect(&loop);
        reply->deleteLater();

        using E = QNetworkReply::NetworkError;
        if (timed_out) return failure(gateway_code::no_answer, Outcome::Lost);
        if (too_large) return failure(gateway_code::broken, Outcome::NotUnderstood);
        if (status == 401) {
            session_.clear();
            return failure(gateway_code::not_logged_in, Outcome::NotSent);
        }
        if (error == E::ProxyAuthenticationRequiredError || status == 407)
            return failure(gateway_code::proxy_refused, Outcome::NotSent);
        // Nobody there, or nobody the system trusts: nothing went out.
        if (error == E::ConnectionRefusedError || error == E::HostNotFoundError ||
            error == E::ProxyConnectionRefusedError || error == E::ProxyNotFoundError ||
            error == E::NetworkSessionFailedError || error == E::TemporaryNetworkFailureError ||
            error == E::SslHandshakeFailedError || error == E::ProtocolUnknownError)
            return failure(gateway_code::unreachable, Outcome::NotSent);
        if (error == E::TimeoutError || error == E::ProxyTimeoutError)
            return failure(gateway_code::no_answer, Outcome::Lost);
        // The connection broke on the way (network and proxy errors are below 200).
        if (error != E::NoError && int(error) < 200) return failure(gateway_code::broken, Outcome::Lost);
        if (error != E::NoError || status != 200) return failure(gateway_code::broken, Outcome::NotUnderstood);
        return parse(body);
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
        if (ok && code >= 0 && code <= 10000) {
            a.code = code;
            a.outcome = Outcome::Answered;
        }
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
