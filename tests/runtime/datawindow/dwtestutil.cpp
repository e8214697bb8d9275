#include "dwtestutil.h"

#include <QProcess>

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
        dw.SetItem(row, QStringLiteral("fse"), r.fse ? rt::Value(r.fse) : rt::Value());
        dw.SetItem(row, QStringLiteral("ye"), r.ye ? rt::Value(r.ye) : rt::Value());
        dw.SetItem(row, QStringLiteral("bz"), rt::Value(r.bz));
        dw.SetItem(row, QStringLiteral("czy"), r.czy ? rt::Value(r.czy) : rt::Value());
    }
    dw.ResetUpdate();
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace dwtest
