#pragma once
// Record buffer: the bytes of a run of records, kept in chunks of 4048 bytes until the
// workbook stream is written. Chunks bear no relation to record boundaries.
#include "runtime/compoundfile.h"
#include "export/xlsbase/xls_array.h"

#include <QByteArray>

class n_xls_data {
public:
    const quint16 ii_max_current_size = 4048;
    xls_array<QByteArray> ib_arr;      // the chunks, from 1
    quint32 il_count = 0;              // chunks opened; the number of the current chunk
    quint16 ii_current_size = 4048;    // bytes in the current chunk (full before the first)

    // Opens the next, empty chunk. Returns 1.
    int of_add_item();
    // Appends all bytes of ab_data (the argument is left intact). Returns 1.
    int of_append(const QByteArray &ab_data);
    // Writes every chunk to the stream, in order, one write each, then releases them.
    // Returns 1, or -1 when any write failed: a stream the bytes did not reach is never
    // reported as written. The chunks are released either way.
    int of_write(rt::OleStream &ai_stream);
};
