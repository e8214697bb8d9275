// smsgw: an SMS gateway on this machine for the program and its tests. It speaks the gateway
// protocol of src/sms/gateway_client.cpp on 127.0.0.1, keeps the messages it accepts, and
// can be told to misbehave. It also plays the HTTP proxy in front of itself: a request whose
// target is a full address ("POST http://any-host:9900/login") came through a proxy, and is
// answered as the gateway once the proxy's user and password (command "proxy") match.
//
//   smsgw [--port N] [--record FILE] [--balance N] [--account USER PASSWORD]
//
// It prints "listening 127.0.0.1:PORT" (port 0, the default, takes a free one), then reads
// commands, one a line, and answers each with "ok" (or "error: ..."):
//
//   refuse-login [CODE]        every login is refused with CODE (default 1) until "answer"
//   refuse-text CODE REASON    every content check refuses with CODE and REASON
//   refuse-text-after N CODE REASON   after N more accepted checks, every check refuses
//   fail-numbers [N ...]       these numbers always fail (none: forget the list)
//   fail-send AFTER CODE       after AFTER more accepted sends, the next send answers CODE
//   slow MS                    every answer comes MS milliseconds late
//   drop                       every connection is closed without an answer
//   answer                     behave again (ends refuse-*, fail-send, slow and drop)
//   expire                     ends every session (the next call is answered 401)
//   balance N                  messages left on the account
//   proxy [USER PASSWORD]      proxied requests need this user and password (none: need none)
//   stats                      prints logins=, proxied=, checks=, sends=, messages=, balance=
//   quit
//
// Every accepted message is appended to the record file as one line: number, a tab, the send
// time (empty: at once), a tab, the text (line breaks written as \n). Requests are logged on
// standard error without their passwords. The end of standard input does not end the
// simulator; a signal does.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <cstdio>
#include <unistd.h>

namespace {

void out(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}
void log(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// A text send may take: longer ones are refused as "empty or too long".
constexpr int kMaxText = 500;
// Numbers one send may name.
constexpr int kMaxNumbers = 1000;

struct Request {
    QByteArray method;
    QByteArray target;
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
};

class Gateway : public QObject {
public:
    QString record;
    long balance = 100000;
    QString accountUser, accountPassword;

    bool listen(quint16 port)
    {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) accept(s);
        });
        return server_.listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const { return server_.serverPort(); }

    void command(const QString &line)
    {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.isEmpty()) return;
        const QString c = w[0];
        auto number = [&](int i, long def) {
            bool ok = false;
            const long v = i < w.size() ? w[i].toLong(&ok) : def;
            return i < w.size() && !ok ? def : v;
        };
        if (c == QLatin1String("refuse-login")) refuseLogin_ = number(1, 1);
        else if (c == QLatin1String("refuse-text") && w.size() >= 3) {
            refuseText_ = number(1, 5);
            refuseReason_ = QStringList(w.mid(2)).join(QLatin1Char(' '));
        } else if (c == QLatin1String("refuse-text-after") && w.size() >= 4) {
            textAfter_ = number(1, 0);
            refuseText_ = number(2, 5);
            refuseReason_ = QStringList(w.mid(3)).join(QLatin1Char(' '));
        } else if (c == QLatin1String("fail-numbers")) failNumbers_ = QSet<QString>(w.begin() + 1, w.end());
        else if (c == QLatin1String("fail-send") && w.size() == 3) {
            failAfter_ = number(1, 0);
            failCode_ = number(2, 10);
        } else if (c == QLatin1String("slow")) slowMs_ = int(number(1, 0));
        else if (c == QLatin1String("drop")) drop_ = true;
        else if (c == QLatin1String("answer")) {
            refuseLogin_ = refuseText_ = failCode_ = textAfter_ = 0;
            failAfter_ = -1;
            slowMs_ = 0;
            drop_ = false;
        } else if (c == QLatin1String("expire")) sessions_.clear();
        else if (c == QLatin1String("balance")) balance = number(1, balance);
        else if (c == QLatin1String("proxy")) {
            proxyUser_ = w.value(1);
            proxyPassword_ = w.value(2);
        } else if (c == QLatin1String("stats")) {
            out(QStringLiteral("logins=%1 proxied=%2 checks=%3 sends=%4 messages=%5 balance=%6")
                    .arg(logins_).arg(proxied_).arg(checks_).arg(sends_).arg(messages_).arg(balance));
        } else if (c == QLatin1String("quit")) {
            out(QStringLiteral("ok"));
            QCoreApplication::quit();
            return;
        } else {
            out(QStringLiteral("error: unknown command ") + c);
            return;
        }
        out(QStringLiteral("ok"));
    }

private:
    void accept(QTcpSocket *s)
    {
        auto *buffer = new QByteArray;
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
            *buffer += s->readAll();
            Request r;
            if (!complete(*buffer, &r)) return;
            buffer->clear();
            if (drop_) {
                s->abort();
                return;
            }
            const QByteArray answer = handle(r);
            QPointer<QTcpSocket> p(s);
            auto send = [p, answer] {
                if (!p) return;
                p->write(answer);
                p->disconnectFromHost();
            };
            if (slowMs_ > 0) QTimer::singleShot(slowMs_, this, send);
            else send();
        });
    }

    static bool complete(const QByteArray &buf, Request *r)
    {
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r->method = first.value(0);
        r->target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0) r->headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = r->headers.value("content-length", "0").toLongLong();
        if (buf.size() - (end + 4) < length) return false;
        r->body = buf.mid(end + 4, length);
        return true;
    }

    static QByteArray reply(int status, const char *reason, const QByteArray &body,
                            const QByteArray &extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
               "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }
    static QByteArray answer(const QList<QPair<QString, QString>> &values)
    {
        QByteArray body;
        for (const auto &[k, v] : values) body += (k + QLatin1Char('=') + v + QLatin1Char('\n')).toUtf8();
        return reply(200, "OK", body);
    }

    QByteArray handle(const Request &r)
    {
        QByteArray path = r.target;
        if (path.startsWith("http://")) {
            // Through the proxy: check its credentials, then serve as the gateway.
            const QByteArray expected =
                "Basic " + (proxyUser_ + QLatin1Char(':') + proxyPassword_).toUtf8().toBase64();
            if (!proxyUser_.isEmpty() && r.headers.value("proxy-authorization") != expected) {
                log(QStringLiteral("proxy: refused ") + QString::fromUtf8(path));
                return reply(407, "Proxy Authentication Required", {},
                             "Proxy-Authenticate: Basic realm=\"smsgw\"\r\n");
            }
            ++proxied_;
            path = QUrl(QString::fromUtf8(path)).path().toUtf8();
        }
        if (r.method != "POST") return reply(405, "Method Not Allowed", {});
        const QUrlQuery q(QString::fromUtf8(r.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
        auto field = [&](const char *k) {
            return q.queryItemValue(QString::fromLatin1(k), QUrl::FullyDecoded);
        };
        if (path == "/login") return login(field("user"), field("password"));
        const QString session = field("session");
        if (!sessions_.contains(session)) {
            log(QStringLiteral("%1: no session").arg(QString::fromUtf8(path)));
            return reply(401, "Unauthorized", {});
        }
        if (path == "/balance") return answer({{"code", "0"}, {"balance", QString::number(balance)}});
        if (path == "/logout") {
            sessions_.remove(session);
            return answer({{"code", "0"}});
        }
        if (path == "/check") return check(field("text"));
        if (path == "/send") return send(field("numbers"), field("time"), field("text"));
        return reply(404, "Not Found", {});
    }

    QByteArray login(const QString &user, const QString &password)
    {
        ++logins_;
        long code = 0;
        if (refuseLogin_) code = refuseLogin_;
        else if (user.isEmpty() || password.isEmpty()) code = 1;
        else if (!accountUser.isEmpty() && (user != accountUser || password != accountPassword)) code = 1;
        log(QStringLiteral("login user=%1 code=%2").arg(user).arg(code));
        if (code) return answer({{"code", QString::number(code)}});
        const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sessions_.insert(session);
        return answer({{"code", "0"}, {"session", session}});
    }

    QByteArray check(const QString &text)
    {
        ++checks_;
        if (refuseText_ && textAfter_ == 0)
            return answer({{"code", QString::number(refuseText_)}, {"reason", refuseReason_}});
        if (textAfter_ > 0) --textAfter_;
        if (text.trimmed().isEmpty() || text.size() > kMaxText)
            return answer({{"code", "4"}, {"reason", QStringLiteral("短信内容为空或过长")}});
        return answer({{"code", "0"}});
    }

    QByteArray send(const QString &list, const QString &time, const QString &text)
    {
        ++sends_;
        QStringList numbers;
        for (const QString &n : list.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (!n.trimmed().isEmpty()) numbers << n.trimmed();
        auto refuse = [&](long code) {
            log(QStringLiteral("send of %1 numbers refused: %2").arg(numbers.size()).arg(code));
            return answer({{"code", QString::number(code)}});
        };
        if (failAfter_ == 0) {
            failAfter_ = -1;
            return refuse(failCode_);
        }
        if (text.trimmed().isEmpty() || text.size() > kMaxText) return refuse(4);
        if (numbers.isEmpty()) return refuse(6);
        if (numbers.size() > kMaxNumbers) return refuse(7);
        static const QRegularExpression when(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        if (!time.isEmpty() && !when.match(time).hasMatch()) return refuse(8);
        static const QRegularExpression mobile(QStringLiteral("^\\d{5,20}$"));
        QStringList accepted, failed;
        for (const QString &n : numbers) (failNumbers_.contains(n) || !mobile.match(n).hasMatch() ? failed : accepted) << n;
        if (accepted.size() > balance) return refuse(2);
        if (failAfter_ > 0) --failAfter_;
        QFile f(record);
        if (!record.isEmpty() && f.open(QIODevice::Append | QIODevice::Text)) {
            QString t = text;
            t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1String("\r\n"), QLatin1String("\\n"));
            t.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
            for (const QString &n : accepted) f.write((n + QLatin1Char('\t') + time + QLatin1Char('\t') + t + QLatin1Char('\n')).toUtf8());
        }
        balance -= accepted.size();
        messages_ += accepted.size();
        log(QStringLiteral("send of %1 numbers: %2 accepted, %3 failed").arg(numbers.size()).arg(accepted.size()).arg(failed.size()));
        return answer({{"code", "0"}, {"accepted", accepted.join(QLatin1Char(','))}, {"failed", failed.join(QLatin1Char(','))}});
    }

    QTcpServer server_;
    QSet<QString> sessions_;
    long refuseLogin_ = 0, refuseText_ = 0, failCode_ = 0;
    long failAfter_ = -1;
    long textAfter_ = 0;
    QString refuseReason_;
    QSet<QString> failNumbers_;
    int slowMs_ = 0;
    bool drop_ = false;
    QString proxyUser_, proxyPassword_;
    long logins_ = 0, proxied_ = 0, checks_ = 0, sends_ = 0, messages_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Gateway gw;
    quint16 port = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--port") && i + 1 < args.size()) port = quint16(args[++i].toUInt());
        else if (a == QLatin1String("--record") && i + 1 < args.size()) gw.record = args[++i];
        else if (a == QLatin1String("--balance") && i + 1 < args.size()) gw.balance = args[++i].toLong();
        else if (a == QLatin1String("--account") && i + 2 < args.size()) {
            gw.accountUser = args[++i];
            gw.accountPassword = args[++i];
        } else {
            log(QStringLiteral("usage: smsgw [--port N] [--record FILE] [--balance N] [--account USER PASSWORD]"));
            return 2;
        }
    }
    if (!gw.listen(port)) {
        log(QStringLiteral("smsgw: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    out(QStringLiteral("listening 127.0.0.1:%1").arg(gw.port()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[4096];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);   // no more commands; the gateway goes on
            return;
        }
        pending.append(buf, n);
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            gw.command(line);
        }
    });
    return app.exec();
}
