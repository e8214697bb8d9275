#pragma once
// Record buffer: the bytes of a run of records, kept in chunks of 4048 bytes until the
// workbook stream is written (the older ones in a temporary file, when of_spool_after asks
// for it). Chunks bear no relation to record boundaries.
#include "runtime/compoundfile.h"
#include "export/xlsbase/xls_array.h"

#include <QByteArray>
#include <memory>

class QTemporaryFile;

class n_xls_data {
public:
    n_xls_data();
    ~n_xls_data();
    n_xls_data(const n_xls_data &) = delete;
    n_xls_data &operator=(const n_xls_data &) = delete;

    const quint16 ii_max_current_size = 4048;
    xls_array<QByteArray> ib_arr;      // the chunks, from 1
    quint32 il_count = 0;              // chunks opened; the number of the current chunk
    quint16 ii_current_size = 4048;    // bytes in the current chunk (full before the first)

    // Opens the next, empty chunk (its buffer may hold bytes of an earlier one past
    // ii_current_size, which are not part of it). Returns 1.
    int of_add_item();
    // Appends all bytes of ab_data (the argument is left intact). Returns 1.
    int of_append(const QByteArray &ab_data);
    int of_append(const char *data, qsizetype size);
    // Writes every chunk to the stream, in order, one write each, releasing each once written.
    // Returns 1, or -1 when any write failed: a stream the bytes did not reach is never
    // reported as written. The chunks are released either way.
    int of_write(rt::OleStream &ai_stream);

    // From now on at most `chunks` full chunks stay in memory: older ones wait in a temporary
    // file until of_write, so a sheet of any size holds little memory while it is written.
    // Chunks the temporary file cannot take (none can be made, the medium is full) simply
    // stay in memory.
    void of_spool_after(quint32 chunks);

private:
    quint32 spoolAfter_ = 0;                 // 0: every chunk stays in memory
    std::unique_ptr<QTemporaryFile> spool_;
    quint32 spooled_ = 0;                    // chunks 1..spooled_ wait in the file
    bool spoolFailed_ = false;
    QByteArray spare_;                       // the buffer of the chunk spooled last, for reuse
    void spoolFullChunks();
};
