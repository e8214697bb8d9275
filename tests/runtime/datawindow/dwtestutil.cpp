#include "dwtestutil.h"

namespace dwtest {

void addFolders()
{
    rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/resources/dw"));
    rt::DataWindow::addDefinitionFolder(QStringLiteral(POINTS_SOURCE_DIR "/tests/runtime/datawindow"));
}

void fill(rt::DataWindow &dw, std::initializer_list<JournalRow> rows)
{
    for (const auto &r : rows) {
        const long row = dw.insertRow(0);
        dw.setItem(row, QStringLiteral("lsh"), rt::Value(r.lsh));
        dw.setItem(row, QStringLiteral("user_id"), rt::Value(r.user_id));
        dw.setItem(row, QStringLiteral("user_name"), rt::Value(r.user_name));
        dw.setItem(row, QStringLiteral("tsncode"), rt::Value(r.tsncode));
        dw.setItem(row, QStringLiteral("rq"), rt::Value(r.rq));
        dw.setItem(row, QStringLiteral("fse"), r.fse ? rt::Value(r.fse) : rt::Value());
        dw.setItem(row, QStringLiteral("ye"), r.ye ? rt::Value(r.ye) : rt::Value());
        dw.setItem(row, QStringLiteral("bz"), rt::Value(r.bz));
        dw.setItem(row, QStringLiteral("czy"), r.czy ? rt::Value(r.czy) : rt::Value());
    }
    dw.resetUpdate();
}

} // namespace dwtest
