// The journal grid exported through the whole chain, as the main window's export picture
// does it: 65,536 rows of d_lsz (every colour expression, code table and number format of the
// definition), the field renderer, the bands, the BIFF8 writer, under the progress window.
// Prints one figure a line.
//
//   export_bench <file.xls>
#include "export/report/f_dw2excel.h"
#include "export/report/n_dwr_service.h"
#include "export/report/w_dwr_service_progress.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/window.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The percentages the progress bar showed, and the longest stretch without the event loop
// getting a turn (the window cannot paint or hear its cancel button in between).
int progress_updates = 0;
double longest_gap_ms = 0;

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: export_bench <file.xls>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString target = QString::fromLocal8Bit(argv[1]);
    rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/resources/dw"));

    rt::DataWindow dw;
    if (!dw.setDataObject(QStringLiteral("d_lsz"))) {
        std::fprintf(stderr, "d_lsz not found\n");
        return 1;
    }
    const int rows = 65535;   // with the heading row, the sheet's 65,536 rows
    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小明"),
                               QStringLiteral("赵丽"), QStringLiteral("陈晓东")};
    const QStringList goods = {QStringLiteral("毛巾"), QStringLiteral("雨伞"), QStringLiteral("保温杯"), QString()};
    const QStringList operators = {QStringLiteral("管理员"), QStringLiteral("收银一"), QStringLiteral("收银二")};
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    for (int r = 1; r <= rows; ++r) {
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("lsh"), r);
        dw.SetItem(row, QStringLiteral("user_id"), QStringLiteral("%1").arg(r % 5000, 6, 10, QLatin1Char('0')));
        dw.SetItem(row, QStringLiteral("user_name"), names[r % names.size()]);
        dw.SetItem(row, QStringLiteral("tsncode"), 1 + r % 9);
        dw.SetItem(row, QStringLiteral("rq"), first.addSecs(qint64(r) * 97).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        dw.SetItem(row, QStringLiteral("fse"), rt::Decimal::fromString(QString::number((r % 400) - 100) + QStringLiteral(".5")));
        dw.SetItem(row, QStringLiteral("ye"), rt::Decimal::fromString(QString::number(r % 10000)));
        dw.SetItem(row, QStringLiteral("bz"), r % 50 == 0 ? 1 : 0);
        dw.SetItem(row, QStringLiteral("jfsp"), goods[r % goods.size()]);
        dw.SetItem(row, QStringLiteral("dgy"), names[(r / 7) % names.size()]);
        dw.SetItem(row, QStringLiteral("czy"), operators[r % operators.size()]);
        dw.SetItem(row, QStringLiteral("sell_user_shouji"), QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')));
    }
    dw.ResetUpdate();

    rt::setWindowOpenedHook([](rt::Window &w) {
        if (auto *progress = dynamic_cast<w_dwr_service_progress *>(&w))
            QObject::connect(qobject_cast<QProgressBar *>(progress->uo_bar.widget()), &QProgressBar::valueChanged,
                             [](int) { ++progress_updates; });
        return false;
    });
    // A timer that fires whenever the event loop runs measures the gaps between its turns.
    auto last_turn = std::chrono::steady_clock::now();
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&last_turn] {
        const auto now = std::chrono::steady_clock::now();
        longest_gap_ms = std::max(longest_gap_ms, std::chrono::duration<double, std::milli>(now - last_turn).count());
        last_turn = now;
    });
    turns.start(0);

    const auto start = std::chrono::steady_clock::now();
    last_turn = start;
    const qint16 result = uf_dw_as_excel(dw, target);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != 1) {
        std::fprintf(stderr, "export of %s failed: %d\n", argv[1], result);
        return 1;
    }
    const long long cells = (rows + 1) * 12LL;
    std::printf("rows=%d\n", rows + 1);
    std::printf("cells=%lld\n", cells);
    std::printf("seconds=%.3f\n", seconds);
    std::printf("cells_per_s=%.0f\n", cells / seconds);
    std::printf("bytes=%lld\n", static_cast<long long>(QFileInfo(target).size()));
    std::printf("peak_kb=%ld\n", peakKb());
    std::printf("progress_updates=%d\n", progress_updates);
    std::printf("longest_ui_gap_ms=%.0f\n", longest_gap_ms);
    return 0;
}
