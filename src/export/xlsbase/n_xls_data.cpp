#include "export/xlsbase/n_xls_data.h"

int n_xls_data::of_add_item()
{
    ++il_count;
    ib_arr.at(il_count) = QByteArray();
    ii_current_size = 0;
    return 1;
}

int n_xls_data::of_append(const QByteArray &ab_data)
{
    qsizetype offset = 0;
    qsizetype remaining = ab_data.size();
    while (remaining > 0) {
        if (ii_current_size == ii_max_current_size) {
            of_add_item();
            ib_arr.at(il_count).reserve(ii_max_current_size);
        }
        const qsizetype room = ii_max_current_size - ii_current_size;
        const qsizetype take = qMin(room, remaining);
        ib_arr.at(il_count).append(ab_data.constData() + offset, take);
        ii_current_size = quint16(ii_current_size + take);
        offset += take;
        remaining -= take;
    }
    return 1;
}

int n_xls_data::of_write(rt::OleStream &ai_stream)
{
    bool ok = true;
    for (quint32 i = 1; i <= il_count; ++i) {
        const qsizetype size = i == il_count ? ii_current_size : ii_max_current_size;
        const QByteArray chunk = ib_arr.value(i).left(size);
        if (ai_stream.write(chunk) != chunk.size()) ok = false;
    }
    ib_arr.clear();
    return ok ? 1 : -1;
}
