#pragma once
// Record buffer: the bytes of a run of records, kept in chunks of 4048 bytes until the
// workbook stream is written (the older ones in a temporary file, when of_spool_after asks
// for it). Chunks bear no relation to record boundaries.
#include "runtime/compoundfile.h"
#include "export/xlsbase/xls_array.h"

#include <QByteArray>
#include <memory>
#include <vector>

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

    // The number of bytes appended so far.
    quint64 of_size() const;
    // The `length` bytes appended at `offset` go to the stream as `bytes` instead, which may be
    // of another length: a record rewritten once something it depends on is settled after it
    // was appended. Ranges come in rising order of their offsets and do not overlap.
    void of_replace(quint64 offset, qsizetype length, const QByteArray &bytes);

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
    struct Replacement {
        quint64 offset;
        qsizetype length;
        QByteArray bytes;
    };
    std::vector<Replacement> replacements_;
    void spoolFullChunks();
    // Writes one chunk, which begins at `at` of the whole run, with the replaced ranges swapped
    // in; false when the stream did not take it all.
    bool writeChunk(rt::OleStream &stream, const QByteArray &chunk, quint64 at, size_t &next, qsizetype &skip);
};
