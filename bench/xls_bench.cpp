// Writes a journal of 12 columns (numbers, dates, repeated and distinct Chinese texts) through
// the BIFF8 writer, as the report export does: a row height for every row, a width for every
// column, every cell with its format. Prints one figure a line. The row count (default and
// most a sheet holds: 65,536) lets growth be measured; rows beyond the sheet are refused and
// not counted. A box the writer raises is printed to the error output and answered with OK.
//
//   xls_bench <file.xls> [rows]
#include "export/biff8/n_xls_workbook_v97.h"
#include "export/xlsbase/n_xls_worksheet.h"
#include "runtime/messagebox.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>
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
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// "8800" and the number in six digits, as the journal's card numbers read.
QString cardNumber(int n)
{
    QString s = QStringLiteral("8800000000");
    for (int i = 9; n > 0; --i, n /= 10)
        s[i] = QChar(u'0' + n % 10);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: xls_bench <file.xls> [rows]\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt(&ok) : 65536;
    if (!ok || rows < 0) {
        std::fprintf(stderr, "rows must be a whole number of 0 or more: %s\n", argv[2]);
        return 2;
    }
    const int cols = 12;
    rt::setMessageBoxHandler([](const QString &title, const QString &text, rt::Icon, rt::Buttons, int) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(text));
        return 1;
    });

    const QStringList names = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王小明"),
                               QStringLiteral("赵丽"), QStringLiteral("陈晓东"), QStringLiteral("刘芳"),
                               QStringLiteral("周杰"), QStringLiteral("吴敏"), QStringLiteral("郑国强"),
                               QStringLiteral("孙悦")};
    const QStringList kinds = {QStringLiteral("积分充值"), QStringLiteral("积分消费"), QStringLiteral("积分兑换"),
                               QStringLiteral("积分清零")};
    const QStringList operators = {QStringLiteral("管理员"), QStringLiteral("收银一"), QStringLiteral("收银二")};
    const QStringList shops = {QStringLiteral("总店"), QStringLiteral("东门分店"), QStringLiteral("西湖分店")};
    const QDate firstDay(2024, 1, 1);

    const auto start = std::chrono::steady_clock::now();
    n_xls_workbook_v97 wb;
    if (wb.of_create(target) != 1) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    n_xls_format *text = wb.of_addformat();
    text->of_set_font(QStringLiteral("宋体"));
    n_xls_format *money = wb.of_addformat();
    money->of_set_num_format(QStringLiteral("0.00"));
    money->of_set_align(QStringLiteral("right"));
    n_xls_format *date = wb.of_addformat();
    date->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    n_xls_format *stamp = wb.of_addformat();
    stamp->of_set_num_format(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    n_xls_worksheet *sheet = wb.of_addworksheet(QStringLiteral("积分流水"));
    for (int c = 0; c < cols; ++c)
        sheet->of_set_column_width(c, 10.0 + c * 0.5);

    qint64 cells = 0;
    for (int r = 0; r < rows; ++r) {
        sheet->of_set_row_height(r, 15.0);
        const QDate day = firstDay.addDays(r / 200);
        const double amount = (r % 997) * 1.25;
        cells += sheet->of_write(r, 0, double(r + 1), money) == 1;
        cells += sheet->of_write(r, 1, cardNumber(r % 20000), text) == 1;
        cells += sheet->of_write(r, 2, names[r % names.size()], text) == 1;
        cells += sheet->of_write(r, 3, day, date) == 1;
        // Journal times carry no time zone; a zone-free value keeps the clock's time-zone
        // look-ups out of what is measured.
        cells += sheet->of_write(r, 4, QDateTime(day, QTime(8 + r % 12, r % 60, (r * 7) % 60), Qt::UTC), stamp) == 1;
        cells += sheet->of_write(r, 5, kinds[r % kinds.size()], text) == 1;
        cells += sheet->of_write(r, 6, amount, money) == 1;
        cells += sheet->of_write(r, 7, double(r % 500), money) == 1;
        cells += sheet->of_write(r, 8, 1000.0 + r * 0.5, money) == 1;
        cells += sheet->of_write(r, 9, operators[r % operators.size()], text) == 1;
        cells += sheet->of_write(r, 10, QStringLiteral("第") + QString::number(r + 1) + QStringLiteral("笔：兑换商品")
                                                + QString::number(r % 37) + QStringLiteral("号"), text) == 1;
        cells += sheet->of_write(r, 11, shops[r % shops.size()], text) == 1;
    }
    const int closed = wb.of_close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (closed != 1) {
        std::fprintf(stderr, "writing %s failed\n", argv[1]);
        return 1;
    }
    std::printf("cells=%lld\n", static_cast<long long>(cells));
    std::printf("cells_per_s=%.0f\n", cells / seconds);
    std::printf("bytes=%lld\n", static_cast<long long>(QFileInfo(target).size()));
    std::printf("peak_kb=%ld\n", peakKb());
    return 0;
}
