/*
 * Shared set-up for the DataWindow tests: addFolders registers the two folders searched for
 * definitions, fill appends JournalRow values to a grid and then resets its update state,
 * fillSampleJournal passes sample rows to fill one at a time, and pdfText runs pdftotext to read a
 * printed PDF back as text.
 */
#include "dwtestutil.h"

#include "support/waits.h"

#include <QProcess>
#include <iterator>

namespace dwtest {

void addFolders()
{
    rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/resources/dw"));
    rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/tests/runtime/datawindow"));
}

void fill(rt::DataWindow &dw, std::initializer_list<JournalRow> rows)
{
    for (const auto &r : rows) {
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("lsh"), rt::Value(r.lsh));
        dw.SetItem(row, QStringLiteral("user_id"), rt::Value(r.user_id));
        dw.SetItem(row, QStringLiteral("user_name"), rt::Value(r.user_name));
        dw.SetItem(row, QStringLiteral("tsncode"), rt::Value(r.tsncode));
        dw.SetItem(row, QStringLiteral("rq"), rt::Value(r.rq));
        // A null pointer in fse, ye or czy becomes an empty Value rather than a text, so that cell
        // starts out NULL.
        dw.SetItem(row, QStringLiteral("fse"), r.fse ? rt::Value(r.fse) : rt::Value());
        dw.SetItem(row, QStringLiteral("ye"), r.ye ? rt::Value(r.ye) : rt::Value());
        dw.SetItem(row, QStringLiteral("bz"), rt::Value(r.bz));
        dw.SetItem(row, QStringLiteral("czy"), r.czy ? rt::Value(r.czy) : rt::Value());
    }
    // ResetUpdate runs once after all the rows, so the rows set here do not stand as pending
    // inserts.
    dw.ResetUpdate();
}

void fillSampleJournal(rt::DataWindow &dw, int count)
{
    static const JournalRow sample[] = {
        {1, "000001", "张三", 1, "2012-06-23 10:00:00", "12.5", "100", 0, "管理员"},
        {2, "000002", "李四", 3, "2012-06-01 00:00:00", "-5", "95", 1, "O'Brien"},
        {3, "000003", "王五", 7, "2012-05-31 23:59:59", nullptr, nullptr, 0, nullptr},
        {4, "000001", "张三", 2, "2012-06-24 00:00:00", "3.333", "103.333", 0, "管理员"},
        {5, "000004", "赵六", 6, "2012-06-10 08:00:00", "0", "0", 0, "管理员"},
    };
    // count is clamped to the five sample rows, and zero or a negative count adds none; fill is
    // called once per row, so the reset runs after each row.
    for (int i = 0; i < count && i < int(std::size(sample)); ++i) fill(dw, {sample[i]});
}

QString pdfText(const QString &path)
{
    QProcess p;
    // The "-" sends the text to standard output, which is read below, and -layout keeps each
    // printed line's columns together.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(support::wait_ms(30000));
    // If pdftotext cannot start or gives no output, the result is empty, and every contains check
    // on it then fails.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace dwtest
