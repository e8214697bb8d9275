#pragma once
// The gateway simulator (tools/smsgw) as a test's fixture: started on a free port of
// 127.0.0.1, told how to behave through its commands, and read back through its record of
// accepted messages. Every wait on it is bounded (sim_wait_ms).
#include "support/waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace smstest {

// How long the simulator is waited for (to start, to take a command, to answer it): far longer
// than it takes, stretched as every bounded wait is.
inline int sim_wait_ms() { return support::wait_ms(5000); }

struct Message {
    QString number, time, text;
};

class GatewaySim {
public:
    GatewaySim() = default;
    ~GatewaySim() { stop(); }
    GatewaySim(const GatewaySim &) = delete;
    GatewaySim &operator=(const GatewaySim &) = delete;

    // Starts the simulator; false (and the reason printed) when it does not come up.
    bool start(const QStringList &extra = {})
    {
        record_ = dir_.filePath(QStringLiteral("record.txt"));
        proc_.setProgram(QStringLiteral(POINTS_BINARY_DIR "/bin/smsgw"));
        proc_.setArguments(QStringList{QStringLiteral("--record"), record_} + extra);
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start();
        if (!proc_.waitForStarted(sim_wait_ms())) return false;
        const QString first = line(sim_wait_ms());
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^listening 127\\.0\\.0\\.1:(\\d+)$")).match(first);
        if (!m.hasMatch()) {
            ADD_FAILURE() << "smsgw did not start: " << first.toStdString();
            return false;
        }
        port_ = m.captured(1).toInt();
        return true;
    }
    // Starts the simulator speaking TLS only, with the certificate and key of these PEM files.
    bool start_tls(const QString &certificate, const QString &key)
    {
        return start({QStringLiteral("--cert"), certificate, QStringLiteral("--key"), key});
    }
    void stop()
    {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.kill();
        proc_.waitForFinished(sim_wait_ms());
    }
    int port() const { return port_; }
    QString portText() const { return QString::number(port_); }
    QString host() const { return QStringLiteral("127.0.0.1:") + portText(); }

    // One command; its output lines before "ok" are returned.
    QStringList command(const QString &c)
    {
        proc_.write((c + QLatin1Char('\n')).toUtf8());
        proc_.waitForBytesWritten(sim_wait_ms());
        QStringList out;
        for (int i = 0; i < 20; ++i) {
            const QString l = line(sim_wait_ms());
            if (l == QLatin1String("ok")) return out;
            if (l.isNull()) break;
            out << l;
        }
        ADD_FAILURE() << "smsgw did not answer " << c.toStdString() << ": " << out.join(" | ").toStdString();
        return out;
    }
    // A figure of the "stats" line ("logins", "proxied", "checks", "sends", "repeats",
    // "messages", "sessions").
    int stat(const QString &name)
    {
        const QStringList out = command(QStringLiteral("stats"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\b") + name + QStringLiteral("=(-?\\d+)")).match(out.value(0));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The accepted messages, in order.
    std::vector<Message> messages() const
    {
        std::vector<Message> out;
        QFile f(record_);
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList p = l.split(QLatin1Char('\t'));
            out.push_back({p.value(0), p.value(1), p.value(2)});
        }
        return out;
    }
    QStringList numbers() const
    {
        QStringList out;
        for (const Message &m : messages()) out << m.number;
        return out;
    }
    // What the simulator wrote on its standard error (its request log).
    QString log()
    {
        err_ += QString::fromUtf8(proc_.readAllStandardError());
        return err_;
    }

private:
    QString line(int ms)
    {
        while (!proc_.canReadLine()) {
            if (!proc_.waitForReadyRead(ms)) return QString();
        }
        return QString::fromUtf8(proc_.readLine()).trimmed();
    }

    QTemporaryDir dir_;
    QProcess proc_;
    QString record_;
    QString err_;
    int port_ = 0;
};

} // namespace smstest
