// Lists on paper: a list wider than the paper loses no column.
#include "dwtestutil.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/dwprint.h"
#include "support/harness.h"
#include "support/waits.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rt::DataWindow;
using rt::Value;

namespace {

// A birthday list of `columns` columns 500 units wide each, the last one the countdown.
QString wideList(int columns, const QString &orientation)
{
    // The orientation goes into the datawindow line only when one is given; with an empty
    // orientation the paper is left as printing chooses, which the 16-column case expects to come
    // out portrait.
    QString syntax = QStringLiteral("datawindow(processing=1 %1)\nheader(height=72)\ndetail(height=80)\ntable(")
                         .arg(orientation.isEmpty() ? QString() : QStringLiteral("print.orientation=") + orientation);
    QString objects;
    for (int c = 1; c <= columns; ++c) {
        // The rightmost column is always named syts with the caption 倒计时, so the checks can tell
        // whether the last column reached the paper; with 8 columns the names run c1 to c7, then
        // syts.
        const QString name = c == columns ? QStringLiteral("syts") : QStringLiteral("c%1").arg(c);
        const QString caption = c == columns ? QStringLiteral("倒计时") : QStringLiteral("列%1").arg(c);
        syntax += QStringLiteral("column=(type=char(10) name=%1 dbname=\"shengri_tmp.%1\")\n").arg(name);
        // Each column starts 500 units right of the one before, from x=9: column 8 starts at 3509
        // and column 24 at 11509, so the list's width grows with the count.
        const int x = 9 + (c - 1) * 500;
        objects += QStringLiteral("text(band=header name=%1_t text=\"%2\" x=%3 y=4 width=490 height=64)\n").arg(name, caption).arg(x);
        // The column's id is its place among the column=() entries appended to the table above,
        // counted from 1.
        objects += QStringLiteral("column(band=detail id=%1 name=%2 x=%3 y=4 width=490 height=68)\n").arg(c).arg(name).arg(x);
    }
    // The retrieve clause closes the table's parenthesis, and the header and detail objects follow
    // it.
    return syntax + QStringLiteral("retrieve=\"SELECT * FROM shengri_tmp\")\n") + objects;
}

// Runs pdfinfo on the file and calls the page landscape when its width exceeds its height; with no
// "Page size:" line in the output it returns an empty string, which fails the comparison in the
// test.
QString pdfPageSize(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(support::wait_ms(30000));
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    if (!m.hasMatch()) return {};
    // For example, "842 x 595" gives landscape and "595 x 842" gives portrait.
    return m.captured(1).toDouble() > m.captured(2).toDouble() ? QStringLiteral("landscape") : QStringLiteral("portrait");
}

} // namespace

TEST(WideList, EveryColumnReachesThePaper)
{
    support::app();
    struct Case { int columns; const char *orientation; const char *paper; };
    const Case cases[] = {
        {8, "1", "landscape"},    // fits landscape paper as it stands
        {16, "", "portrait"},     // wider than the paper: drawn smaller
        {24, "1", "landscape"},   // wider than landscape paper too
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.columns);
        DataWindow dw;
        QString error;
        ASSERT_TRUE(dw.Create(wideList(c.columns, QString::fromLatin1(c.orientation)), &error)) << error.toStdString();
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("c1"), Value("张三"));
        dw.SetItem(row, QStringLiteral("syts"), Value("12天"));
        const QString pdf = dir.filePath(QStringLiteral("list%1.pdf").arg(c.columns));
        // The target is set only around Print and cleared right after, so the next case starts
        // with no PDF target.
        rt::setPrintTarget(pdf);
        ASSERT_EQ(dw.Print(), 1);
        rt::setPrintTarget(QString());
        const QString text = dwtest::pdfText(pdf);
        // The checks take texts from the first and last columns, in both header and detail, so a
        // column dropped at either edge of the list shows up.
        for (const char *expected : {"列1", "张三", "倒计时", "12天"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        EXPECT_EQ(pdfPageSize(pdf), QString::fromLatin1(c.paper));
    }
}
