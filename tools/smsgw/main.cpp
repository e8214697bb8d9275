// smsgw: an SMS gateway on this machine for the program and its tests. It speaks the gateway
// protocol of src/sms/gateway_client.cpp on 127.0.0.1, keeps the messages it accepts, and
// can be told to misbehave. It also plays the HTTP proxy in front of itself: a request whose
// target is a full address ("POST http://any-host:9900/login") came through a proxy, and is
// answered as the gateway once the proxy's user and password (command "proxy") match.
//
//   smsgw [--port N] [--record FILE] [--balance N] [--account USER PASSWORD]
//         [--idle SECONDS] [--cert FILE --key FILE]
//
// With --cert and --key (PEM files) it speaks TLS only, as a gateway behind "https://" does;
// it plays no proxy for TLS (a proxy would have to tunnel it). A session that has not been
// used for --idle seconds (600 by default, 0: never) is ended.
//
// It prints "listening 127.0.0.1:PORT" (port 0, the default, takes a free one), then reads
// commands, one a line, and answers each with "ok" (or "error: ..."):
//
//   refuse-login [CODE]        every login is refused with CODE (default 1) until "answer"
//   refuse-text CODE REASON    every content check refuses with CODE and REASON
//   refuse-text-after N CODE REASON   after N more accepted checks, every check refuses
//   fail-numbers [N ...]       these numbers always fail (none: forget the list)
//   fail-send AFTER CODE       after AFTER more accepted sends, the next send answers CODE
//   slow MS [REQUEST]          every answer (or every answer to REQUEST: login, balance,
//                              check, send, logout) comes MS milliseconds late
//   drop                       every connection is closed without an answer
//   lose-answers N [MS]        the next N sends are carried out (or answered again), but their
//                              answers break off halfway, at once or after MS milliseconds
//   hostile KIND [REQUEST]     answers (to REQUEST only, when given) no client may take:
//                                endless     a body that never ends
//                                pad BYTES   the answer padded to a body of BYTES bytes
//                                foreign     a send's accepted list also names a number
//                                            the request did not hold
//                                many        a send's accepted list names every accepted
//                                            number 1000 times
//                              the send itself is carried out as usual
//   idle SECONDS               sessions unused for longer end (0: never)
//   answer                     behave again (ends refuse-*, fail-send, slow, drop,
//                              lose-answers and hostile)
//   expire                     ends every session (the next call is answered 401)
//   balance N                  messages left on the account
//   proxy [USER PASSWORD]      proxied requests need this user and password (none: need none)
//   stats                      prints logins=, proxied=, checks=, sends=, repeats=, messages=,
//                              sessions=, balance=
//   quit
//
// A send that names a request identifier ("id") it has answered before is answered with that
// first answer again and sends nothing (counted in repeats=). The numbers of a send are
// separated by CR LF; a lone LF or CR is part of a number, which then fails.
//
// Every accepted message is appended to the record file as one line: number, a tab, the send
// time (empty: at once), a tab, the text (line breaks written as \n). Requests are logged on
// standard error without their passwords. The end of standard input does not end the
// simulator; a signal does.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <cstdio>
#include <memory>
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
// How long a session may stay unused unless --idle says otherwise.
constexpr double kDefaultIdleSeconds = 600;
// An endless answer is written in pieces of this size while less than kEndlessBacklog waits
// to go out, so the simulator itself stays small however long the client reads.
constexpr int kEndlessPiece = 64 * 1024;
constexpr int kEndlessBacklog = 256 * 1024;
// The times a "many" answer names each accepted number.
constexpr int kManyTimes = 1000;

struct Request {
    QByteArray method;
    QByteArray target;
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
};

struct Reply {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QByteArray extraHeaders;
    QString request;   // "login", "send", ...: what the misbehaviour commands choose by

    QByteArray head(bool withLength) const
    {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\n";
        if (withLength) h += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return h + "Connection: close\r\n" + extraHeaders + "\r\n";
    }
    QByteArray bytes() const { return head(true) + body; }
};

// Serves TLS with the given certificate and key, or plain TCP without them.
class Server : public QTcpServer {
public:
    QSslCertificate certificate;
    QSslKey key;

protected:
    void incomingConnection(qintptr fd) override
    {
        if (certificate.isNull()) {
            QTcpServer::incomingConnection(fd);
            return;
        }
        auto *s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        s->setLocalCertificate(certificate);
        s->setPrivateKey(key);
        QObject::connect(s, &QSslSocket::sslErrors, s, [](const QList<QSslError> &errors) {
            for (const QSslError &e : errors) log(QStringLiteral("tls: ") + e.errorString());
        });
        s->startServerEncryption();
        addPendingConnection(s);
    }
};

class Gateway : public QObject {
public:
    QString record;
    long balance = 100000;
    QString accountUser, accountPassword;
    qint64 idleMs = qint64(kDefaultIdleSeconds * 1000);

    bool useTls(const QString &certFile, const QString &keyFile)
    {
        QFile c(certFile), k(keyFile);
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) return false;
        server_.certificate = QSslCertificate(&c, QSsl::Pem);
        server_.key = QSslKey(&k, QSsl::Rsa, QSsl::Pem);
        if (server_.key.isNull()) {
            k.seek(0);
            server_.key = QSslKey(&k, QSsl::Ec, QSsl::Pem);
        }
        return !server_.certificate.isNull() && !server_.key.isNull() && QSslSocket::supportsSsl();
    }

    bool listen(quint16 port)
    {
        clock_.start();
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
        } else if (c == QLatin1String("slow") && w.size() >= 2) {
            slowMs_ = int(number(1, 0));
            slowRequest_ = w.value(2);
        } else if (c == QLatin1String("drop")) drop_ = true;
        else if (c == QLatin1String("lose-answers") && w.size() >= 2) {
            lose_ = int(number(1, 0));
            loseMs_ = int(number(2, 0));
        } else if (c == QLatin1String("hostile") && w.size() >= 2) {
            hostile_ = w[1];
            const bool sized = hostile_ == QLatin1String("pad");
            padBytes_ = sized ? number(2, 0) : 0;
            hostileRequest_ = w.value(sized ? 3 : 2);
            if (hostile_ != QLatin1String("endless") && hostile_ != QLatin1String("pad") &&
                hostile_ != QLatin1String("foreign") && hostile_ != QLatin1String("many")) {
                hostile_.clear();
                out(QStringLiteral("error: unknown answer ") + w[1]);
                return;
            }
        } else if (c == QLatin1String("idle") && w.size() == 2) idleMs = qint64(w[1].toDouble() * 1000);
        else if (c == QLatin1String("answer")) {
            refuseLogin_ = refuseText_ = failCode_ = textAfter_ = 0;
            failAfter_ = -1;
            slowMs_ = 0;
            slowRequest_.clear();
            drop_ = false;
            lose_ = loseMs_ = 0;
            hostile_.clear();
            hostileRequest_.clear();
        } else if (c == QLatin1String("expire")) sessions_.clear();
        else if (c == QLatin1String("balance")) balance = number(1, balance);
        else if (c == QLatin1String("proxy")) {
            proxyUser_ = w.value(1);
            proxyPassword_ = w.value(2);
        } else if (c == QLatin1String("stats")) {
            endIdleSessions();
            out(QStringLiteral("logins=%1 proxied=%2 checks=%3 sends=%4 repeats=%5 messages=%6 sessions=%7 balance=%8")
                    .arg(logins_).arg(proxied_).arg(checks_).arg(sends_).arg(repeats_).arg(messages_)
                    .arg(sessions_.size()).arg(balance));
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
            bool lost = false;
            Reply reply = handle(r, &lost);
            QPointer<QTcpSocket> p(s);
            if (lost) {
                // The answer breaks off halfway.
                log(QStringLiteral("send answer lost"));
                const QByteArray part = reply.head(true) + reply.body.left(reply.body.size() / 2);
                auto breakOff = [p, part] {
                    if (!p) return;
                    p->write(part);
                    p->disconnectFromHost();
                };
                if (loseMs_ > 0) QTimer::singleShot(loseMs_, this, breakOff);
                else breakOff();
                return;
            }
            const bool hostile = !hostile_.isEmpty() && (hostileRequest_.isEmpty() || hostileRequest_ == reply.request);
            if (hostile && hostile_ == QLatin1String("pad")) pad(reply, padBytes_);
            const bool endless = hostile && hostile_ == QLatin1String("endless");
            auto send = [this, p, reply, endless] {
                if (!p) return;
                if (endless) {
                    stream(p, reply);
                    return;
                }
                p->write(reply.bytes());
                p->disconnectFromHost();
            };
            if (slowMs_ > 0 && (slowRequest_.isEmpty() || slowRequest_ == reply.request))
                QTimer::singleShot(slowMs_, this, send);
            else send();
        });
    }

    // The answer, then lines of padding for as long as the client reads.
    void stream(QPointer<QTcpSocket> p, const Reply &reply)
    {
        static const QByteArray piece = QByteArray("x=") + QByteArray(kEndlessPiece - 3, 'x') + '\n';
        p->write(reply.head(false) + reply.body);
        auto more = [p] {
            auto backlog = [&] {
                const auto *tls = qobject_cast<QSslSocket *>(p.data());
                return p->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
            };
            while (p && p->state() == QAbstractSocket::ConnectedState && backlog() < kEndlessBacklog)
                p->write(piece);
        };
        QObject::connect(p.data(), &QTcpSocket::bytesWritten, p.data(), more);
        if (auto *tls = qobject_cast<QSslSocket *>(p.data()))
            QObject::connect(tls, &QSslSocket::encryptedBytesWritten, tls, more);
        more();
    }

    // The body grows by a line "pad=xxx..." to exactly `bytes` bytes (when it is shorter).
    static void pad(Reply &reply, long bytes)
    {
        const qsizetype fill = bytes - reply.body.size() - qsizetype(sizeof "pad=\n" - 1);
        if (fill >= 0) reply.body += "pad=" + QByteArray(fill, 'x') + '\n';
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

    static Reply bare(int code, const char *reason, const QByteArray &extraHeaders = {})
    {
        Reply r;
        r.status = code;
        r.reason = reason;
        r.extraHeaders = extraHeaders;
        return r;
    }
    static Reply answer(const QList<QPair<QString, QString>> &values)
    {
        Reply r;
        for (const auto &[k, v] : values) r.body += (k + QLatin1Char('=') + v + QLatin1Char('\n')).toUtf8();
        return r;
    }

    // Sessions unused for longer than the idle time are gone.
    void endIdleSessions()
    {
        if (idleMs <= 0) return;
        const qint64 now = clock_.elapsed();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (now - it.value() > idleMs) {
                log(QStringLiteral("session ended after %1 ms unused").arg(now - it.value()));
                it = sessions_.erase(it);
            } else ++it;
        }
    }

    Reply handle(const Request &r, bool *lost)
    {
        QByteArray path = r.target;
        if (path.startsWith("http://")) {
            // Through the proxy: check its credentials, then serve as the gateway.
            const QByteArray expected =
                "Basic " + (proxyUser_ + QLatin1Char(':') + proxyPassword_).toUtf8().toBase64();
            if (!proxyUser_.isEmpty() && r.headers.value("proxy-authorization") != expected) {
                log(QStringLiteral("proxy: refused ") + QString::fromUtf8(path));
                return bare(407, "Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"smsgw\"\r\n");
            }
            ++proxied_;
            path = QUrl(QString::fromUtf8(path)).path().toUtf8();
        }
        Reply reply = serve(r, path, lost);
        reply.request = QString::fromUtf8(path.mid(1));
        return reply;
    }

    Reply serve(const Request &r, const QByteArray &path, bool *lost)
    {
        if (r.method != "POST") return bare(405, "Method Not Allowed");
        const QUrlQuery q(QString::fromUtf8(r.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
        auto field = [&](const char *k) {
            return q.queryItemValue(QString::fromLatin1(k), QUrl::FullyDecoded);
        };
        if (path == "/login") return login(field("user"), field("password"));
        endIdleSessions();
        const QString session = field("session");
        if (!sessions_.contains(session)) {
            log(QStringLiteral("%1: no session").arg(QString::fromUtf8(path)));
            return bare(401, "Unauthorized");
        }
        sessions_[session] = clock_.elapsed();
        if (path == "/balance") return answer({{"code", "0"}, {"balance", QString::number(balance)}});
        if (path == "/logout") {
            sessions_.remove(session);
            return answer({{"code", "0"}});
        }
        if (path == "/check") return check(field("text"));
        if (path == "/send") {
            const QString id = field("id");
            Reply reply;
            if (!id.isEmpty() && answered_.contains(id)) {
                ++repeats_;
                log(QStringLiteral("send %1 asked again: first answer repeated").arg(id));
                reply = answered_.value(id);
            } else {
                reply = send(field("numbers"), field("time"), field("text"));
                if (!id.isEmpty()) answered_.insert(id, reply);
            }
            if (lose_ > 0) {
                --lose_;
                *lost = true;
            }
            return reply;
        }
        return bare(404, "Not Found");
    }

    Reply login(const QString &user, const QString &password)
    {
        ++logins_;
        long code = 0;
        if (refuseLogin_) code = refuseLogin_;
        else if (user.isEmpty() || password.isEmpty()) code = 1;
        else if (!accountUser.isEmpty() && (user != accountUser || password != accountPassword)) code = 1;
        log(QStringLiteral("login user=%1 code=%2").arg(user).arg(code));
        if (code) return answer({{"code", QString::number(code)}});
        const QString session = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sessions_.insert(session, clock_.elapsed());
        return answer({{"code", "0"}, {"session", session}});
    }

    Reply check(const QString &text)
    {
        ++checks_;
        if (refuseText_ && textAfter_ == 0)
            return answer({{"code", QString::number(refuseText_)}, {"reason", refuseReason_}});
        if (textAfter_ > 0) --textAfter_;
        if (text.trimmed().isEmpty() || text.size() > kMaxText)
            return answer({{"code", "4"}, {"reason", QStringLiteral("短信内容为空或过长")}});
        return answer({{"code", "0"}});
    }

    Reply send(const QString &list, const QString &time, const QString &text)
    {
        ++sends_;
        // One number a line, lines ended by CR LF.
        QStringList numbers;
        for (const QString &n : list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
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
        QStringList told = accepted;
        if (hostile_ == QLatin1String("foreign")) told << QStringLiteral("13999999999");
        if (hostile_ == QLatin1String("many")) {
            told.clear();
            for (int i = 0; i < kManyTimes; ++i) told << accepted;
        }
        return answer({{"code", "0"}, {"accepted", told.join(QLatin1Char(','))}, {"failed", failed.join(QLatin1Char(','))}});
    }

    Server server_;
    QElapsedTimer clock_;
    QHash<QString, qint64> sessions_;   // session -> when it was last used (ms of clock_)
    QHash<QString, Reply> answered_;     // request identifier of a send -> its first answer
    long refuseLogin_ = 0, refuseText_ = 0, failCode_ = 0;
    long failAfter_ = -1;
    long textAfter_ = 0;
    QString refuseReason_;
    QSet<QString> failNumbers_;
    int slowMs_ = 0;
    QString slowRequest_;
    bool drop_ = false;
    int lose_ = 0, loseMs_ = 0;
    QString hostile_, hostileRequest_;
    long padBytes_ = 0;
    QString proxyUser_, proxyPassword_;
    long logins_ = 0, proxied_ = 0, checks_ = 0, sends_ = 0, repeats_ = 0, messages_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Gateway gw;
    quint16 port = 0;
    QString cert, key;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--port") && i + 1 < args.size()) port = quint16(args[++i].toUInt());
        else if (a == QLatin1String("--record") && i + 1 < args.size()) gw.record = args[++i];
        else if (a == QLatin1String("--balance") && i + 1 < args.size()) gw.balance = args[++i].toLong();
        else if (a == QLatin1String("--account") && i + 2 < args.size()) {
            gw.accountUser = args[++i];
            gw.accountPassword = args[++i];
        } else if (a == QLatin1String("--idle") && i + 1 < args.size()) gw.idleMs = qint64(args[++i].toDouble() * 1000);
        else if (a == QLatin1String("--cert") && i + 1 < args.size()) cert = args[++i];
        else if (a == QLatin1String("--key") && i + 1 < args.size()) key = args[++i];
        else {
            log(QStringLiteral("usage: smsgw [--port N] [--record FILE] [--balance N] [--account USER PASSWORD] "
                               "[--idle SECONDS] [--cert FILE --key FILE]"));
            return 2;
        }
    }
    if (cert.isEmpty() != key.isEmpty()) {
        log(QStringLiteral("smsgw: --cert and --key go together"));
        return 2;
    }
    if (!cert.isEmpty() && !gw.useTls(cert, key)) {
        log(QStringLiteral("smsgw: cannot serve TLS with %1 and %2").arg(cert, key));
        return 1;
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
