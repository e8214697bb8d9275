#pragma once
// What the workbook tests of both versions share: the globals bytes a workbook has appended so
// far (before its stream is written), and the bytes one call appends to them.
#include "export/xlsbase/n_xls_workbook_file.h"

#include <QByteArray>

namespace xlstest {

inline QByteArray globals(const n_xls_workbook_file &wb)
{
    QByteArray out;
    for (quint32 i = 1; i <= wb.invo_data.il_count; ++i) {
        const qsizetype size = i == wb.invo_data.il_count ? wb.invo_data.ii_current_size
                                                           : wb.invo_data.ii_max_current_size;
        out += wb.invo_data.ib_arr.value(i).left(size);
    }
    return out;
}

template <class F>
QByteArray appended_by(n_xls_workbook_file &wb, F &&call)
{
    const qsizetype before = globals(wb).size();
    call();
    return globals(wb).mid(before);
}

} // namespace xlstest
