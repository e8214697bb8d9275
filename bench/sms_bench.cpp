// Sending to many members through the gateway simulator (smsgw, beside this program) on the
// loopback address: the send procedure in batches of 50 with its result files, and the bare
// gateway calls of the same batches for comparison. Then one send of three numbers against
// each answer no client may take (an endless body, a body of 2 MB, lists naming a foreign
// number, lists naming every number 1000 times): how long the call took and how far the
// process's resident memory rose above where it stood (the kernel counts lazily: a few
// hundred kB are noise).
//
//   sms_bench [members]     prints members=, calls=, ms=, bare_ms=, sent=, and
//                           hostile_<answer>_ms=, hostile_<answer>_code=, hostile_<answer>_peak_kb=
#include "peak_memory.h"
#include "runtime/messagebox.h"
#include "sms/gateway_client.h"
#include "sms/sms_send.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// One command to the simulator; false when it does not answer "ok".
bool command(QProcess &gw, const QByteArray &c)
{
    gw.write(c + '\n');
    while (gw.waitForReadyRead(5000))
        while (gw.canReadLine())
            if (gw.readLine().trimmed() == "ok") return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QProcess gw;
    gw.start(QCoreApplication::applicationDirPath() + QStringLiteral("/smsgw"),
             {QStringLiteral("--balance"), QString::number(members * 2 + 100)});
    if (!gw.waitForStarted(5000) || !gw.waitForReadyRead(5000)) {
        std::fprintf(stderr, "smsgw did not start\n");
        return 1;
    }
    const QString port = QRegularExpression(QStringLiteral(":(\\d+)")).match(QString::fromUtf8(gw.readLine())).captured(1);
    rt::setMessageBoxHandler([](const QString &, const QString &text, rt::Icon, rt::Buttons, int) {
        if (text != QStringLiteral("发送短信完成！")) std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
        return 1;
    });
    provide_msdp([] { return make_gateway_client(); });
    if (skinit(QStringLiteral("127.0.0.1:") + port, QStringLiteral("shop"), QStringLiteral("secret"), 0, {}, 0, {}, {}) != 0) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }

    SendJob job;
    for (int i = 0; i < members; ++i)
        job.items << QStringLiteral("139%1|会员%2|%3").arg(i, 8, 10, QLatin1Char('0')).arg(i).arg(i % 2 ? "男" : "女");
    job.text = QStringLiteral("本周末会员日，积分双倍！");
    int calls = 0;
    QElapsedTimer t;
    t.start();
    const bool done = sms_send(job, [](const QString &) {}, [&](int, int) { ++calls; });
    const qint64 ms = t.elapsed();

    // The bare calls: the same batches, no files, no items to take apart.
    QString succ, fail;
    long s = 1024, f = 1024;
    t.restart();
    for (int i = 0; i < members; i += kBatchSize) {
        QString batch;
        for (int j = i; j < std::min(members, i + kBatchSize); ++j) batch += QStringLiteral("138%1\r\n").arg(j, 8, 10, QLatin1Char('0'));
        skmultisend(101, {}, {}, batch, job.text, succ, fail, s, f);
    }
    const qint64 bare = t.elapsed();

    std::printf("members=%d\ncalls=%d\nms=%lld\nbare_ms=%lld\nsent=%s\n", members, calls, (long long)ms, (long long)bare,
                done ? "all" : "not all");

    const struct {
        const char *name, *command;
    } hostile[] = {{"endless", "hostile endless send"},
                   {"oversize", "hostile pad 2097152 send"},
                   {"foreign", "hostile foreign send"},
                   {"many", "hostile many send"}};
    for (const auto &h : hostile) {
        if (!command(gw, h.command)) {
            std::fprintf(stderr, "smsgw did not take %s\n", h.command);
            return 1;
        }
        long code = 0;
        qint64 call_ms = 0;
        const std::optional<long> peak = peak_memory::growth_kb([&] {
            t.restart();
            code = skmultisend(101, {}, {}, QStringLiteral("13900000001\r\n13900000002\r\n13900000003\r\n"), job.text,
                               succ, fail, s, f);
            call_ms = t.elapsed();
        });
        std::printf("hostile_%s_ms=%lld\nhostile_%s_code=%ld\nhostile_%s_peak_kb=%ld\n", h.name, (long long)call_ms,
                    h.name, code, h.name, std::max(0L, peak.value_or(0)));
        command(gw, "answer");
    }
    gw.kill();
    gw.waitForFinished(5000);
    return done ? 0 : 1;
}
