#include "export/xlsbase/n_xls_data.h"

#include <QTemporaryFile>
#include <cstring>
#include <utility>

n_xls_data::n_xls_data() = default;
n_xls_data::~n_xls_data() = default;   // the temporary file goes with the buffer

void n_xls_data::of_spool_after(quint32 chunks)
{
    spoolAfter_ = chunks;
}

// Called when every chunk is full: moves the oldest beyond the ones kept in memory to the
// temporary file. Only whole chunks count as moved: a chunk the file did not take stays
// where it was.
void n_xls_data::spoolFullChunks()
{
    if (spoolAfter_ == 0 || spoolFailed_)
        return;
    while (il_count - spooled_ > spoolAfter_) {
        if (!spool_) {
            spool_ = std::make_unique<QTemporaryFile>();
            if (!spool_->open()) {
                spoolFailed_ = true;
                spool_.reset();
                return;
            }
        }
        QByteArray &chunk = ib_arr.at(spooled_ + 1);
        if (spool_->write(chunk) != chunk.size()) {
            spoolFailed_ = true;
            return;
        }
        // Its buffer serves the next chunk: a long sheet opens thousands of them.
        spare_ = std::move(chunk);
        chunk = QByteArray();
        ++spooled_;
    }
}

int n_xls_data::of_add_item()
{
    spoolFullChunks();
    ++il_count;
    ib_arr.at(il_count) = std::exchange(spare_, QByteArray());
    ii_current_size = 0;
    return 1;
}

int n_xls_data::of_append(const QByteArray &ab_data)
{
    return of_append(ab_data.constData(), ab_data.size());
}

int n_xls_data::of_append(const char *data, qsizetype size)
{
    qsizetype offset = 0;
    qsizetype remaining = size;
    while (remaining > 0) {
        if (ii_current_size == ii_max_current_size)
            of_add_item();
        // A chunk is made full size at once and filled by copying; the bytes past
        // ii_current_size are not part of it (of_write cuts the last chunk there).
        QByteArray &chunk = ib_arr.at(il_count);
        if (chunk.size() != ii_max_current_size)
            chunk.resize(ii_max_current_size);
        const qsizetype room = ii_max_current_size - ii_current_size;
        const qsizetype take = qMin(room, remaining);
        std::memcpy(chunk.data() + ii_current_size, data + offset, size_t(take));
        ii_current_size = quint16(ii_current_size + take);
        offset += take;
        remaining -= take;
    }
    return 1;
}

quint64 n_xls_data::of_size() const
{
    return il_count == 0 ? 0 : quint64(il_count - 1) * ii_max_current_size + ii_current_size;
}

void n_xls_data::of_replace(quint64 offset, qsizetype length, const QByteArray &bytes)
{
    replacements_.push_back({offset, length, bytes});
}

bool n_xls_data::writeChunk(rt::OleStream &stream, const QByteArray &chunk, quint64 at, size_t &next, qsizetype &skip)
{
    const qsizetype size = chunk.size();
    if (skip == 0 && (next == replacements_.size() || replacements_[next].offset >= at + quint64(size)))
        return stream.write(chunk) == size;
    // The chunk's bytes with the replaced ranges swapped in, still written at once.
    QByteArray out;
    qsizetype i = 0;
    while (i < size) {
        if (skip > 0) {
            // The rest of a replaced range.
            const qsizetype n = qMin(skip, size - i);
            i += n;
            skip -= n;
            continue;
        }
        if (next < replacements_.size() && replacements_[next].offset == at + quint64(i)) {
            out += replacements_[next].bytes;
            skip = replacements_[next].length;
            ++next;
            continue;
        }
        qsizetype end = size;
        if (next < replacements_.size()) end = qsizetype(qMin<quint64>(quint64(size), replacements_[next].offset - at));
        out.append(chunk.constData() + i, end - i);
        i = end;
    }
    return out.isEmpty() || stream.write(out) == out.size();
}

int n_xls_data::of_write(rt::OleStream &ai_stream)
{
    bool ok = true;
    quint64 at = 0;          // where the chunk being written begins in the whole run
    size_t next = 0;         // the first replacement not yet reached
    qsizetype skip = 0;      // bytes of a replaced range still to leave out
    if (spooled_ > 0) {
        // A short read would leave a hole in the stream: reported like a failed write.
        ok = spool_->flush() && spool_->seek(0);
        QByteArray chunk(ii_max_current_size, Qt::Uninitialized);
        for (quint32 i = 1; i <= spooled_ && ok; ++i) {
            ok = spool_->read(chunk.data(), chunk.size()) == chunk.size()
                && writeChunk(ai_stream, chunk, at, next, skip);
            at += quint64(chunk.size());
        }
    }
    for (quint32 i = spooled_ + 1; i <= il_count; ++i) {
        const qsizetype size = i == il_count ? ii_current_size : ii_max_current_size;
        QByteArray &chunk = ib_arr.at(i);
        chunk.truncate(size);
        if (!writeChunk(ai_stream, chunk, at, next, skip)) ok = false;
        at += quint64(size);
        // Each chunk is let go once it is in the stream, so the file's bytes are never held
        // twice while it is written.
        chunk = QByteArray();
    }
    ib_arr.clear();
    replacements_.clear();
    spare_ = QByteArray();
    spool_.reset();
    spooled_ = 0;
    return ok ? 1 : -1;
}
