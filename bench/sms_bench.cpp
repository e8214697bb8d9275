// Sending to many members through the gateway simulator (smsgw, beside this program) on the
// loopback address: the send procedure in batches of 50 with its result files, and the bare
// gateway calls of the same batches for comparison.
//
//   sms_bench [members]     prints members=, calls=, ms=, bare_ms=
#include "runtime/messagebox.h"
#include "sms/gateway_client.h"
#include "sms/sms_send.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QProcess gw;
    gw.start(QCoreApplication::applicationDirPath() + QStringLiteral("/smsgw"),
             {QStringLiteral("--balance"), QString::number(members * 2)});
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
    QString balance;
    int calls = 0;
    QElapsedTimer t;
    t.start();
    const bool done = sms_send(job, balance, [&](int, int) { ++calls; });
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
    gw.kill();
    gw.waitForFinished(5000);
    return done ? 0 : 1;
}
