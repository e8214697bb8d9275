#include "export/xlsbase/n_cst_sst.h"

#include "export/xlsbase/xls_record.h"

#include <QHashFunctions>
#include <cstring>

namespace {

// The most buckets an EXTSST record holds within the record limit: 4 + 2 + 8 * 1027 = 8222.
constexpr quint32 MaxExtsstBuckets = 1027;
// The most characters one string entry carries.
constexpr qsizetype MaxStringUnits = 32767;

} // namespace

size_t sst_strings::hashOf(QByteArrayView bytes)
{
    return qHashBits(bytes.data(), size_t(bytes.size()), 0);
}

quint32 sst_strings::find(QByteArrayView bytes) const
{
    return find(bytes, hashOf(bytes));
}

quint32 sst_strings::find(QByteArrayView bytes, size_t hash) const
{
    if (m_index.empty())
        return 0;
    const size_t mask = m_index.size() - 1;
    // Most strings met on the way differ in their hash: their bytes are never read.
    const quint32 tag = quint32(hash);
    for (size_t slot = size_t(tag) & mask;; slot = (slot + 1) & mask) {
        const quint32 n = m_index[slot];
        if (n == 0)
            return 0;
        if (m_hash[n - 1] == tag && value(n) == bytes)
            return n;
    }
}

void sst_strings::place(quint32 n, std::vector<quint32> &index) const
{
    const size_t mask = index.size() - 1;
    size_t slot = m_hash[n - 1] & mask;
    while (index[slot] != 0)
        slot = (slot + 1) & mask;
    index[slot] = n;
}

quint32 sst_strings::add(QByteArrayView bytes)
{
    return add(bytes, hashOf(bytes));
}

quint32 sst_strings::add(QByteArrayView bytes, size_t hash)
{
    constexpr qsizetype BlockSize = 256 * 1024;
    if (m_blocks.empty() || bytes.size() > m_blockSize - m_used) {
        m_blockSize = qMax(BlockSize, bytes.size());
        m_blocks.emplace_back(new char[size_t(m_blockSize)]);
        m_used = 0;
    }
    char *at = m_blocks.back().get() + m_used;
    if (bytes.size() > 0)
        std::memcpy(at, bytes.data(), size_t(bytes.size()));
    m_used += bytes.size();
    m_bytes += bytes.size();
    m_begin.push_back(at);
    m_length.push_back(quint16(bytes.size()));
    m_hash.push_back(quint32(hash));
    const quint32 n = size();
    // At least half the index stays free, so that a search soon meets a free slot.
    if (2 * size_t(n) > m_index.size()) {
        std::vector<quint32> index(m_index.empty() ? 1024 : 2 * m_index.size(), 0);
        for (quint32 k = 1; k <= n; ++k)
            place(k, index);
        m_index.swap(index);
    } else {
        place(n, m_index);
    }
    return n;
}

n_cst_sst::n_cst_sst()
    : invo_sub(std::make_unique<n_xls_subroutines_v97>())
{
}

n_cst_sst::~n_cst_sst() = default;

quint32 n_cst_sst::of_add_string(const QString &as_value)
{
    return of_add_string(invo_unicode.of_ansi2unicode(as_value));
}

quint32 n_cst_sst::of_add_string(const QByteArray &ab_in)
{
    // The entry counts whole UTF-16 units: a last odd byte would shift every byte after it,
    // so it is dropped; a null string is the empty string.
    QByteArrayView value(ab_in.constData(), ab_in.size() & ~qsizetype(1));
    // An entry counts its characters in 16 bits and a cell shows at most 32,767 of them: a
    // longer text would garble every entry after it, so it is cut there, never between the
    // two halves of a surrogate pair.
    if (value.size() > 2 * MaxStringUnits)
        value = value.first(xls::wholeUnits(ab_in, 0, 2 * MaxStringUnits));
    ++il_total_in_doc;
    const size_t hash = sst_strings::hashOf(value);
    if (const quint32 known = ib_st.find(value, hash))
        return known - 1;
    il_total_unique = ib_st.add(value, hash);
    return il_total_unique - 1;
}

QByteArray n_cst_sst::of_get_sst(quint32 al_offest)
{
    QByteArray lb_ret;
    const qsizetype entries = ib_st.bytes() + 3 * qsizetype(il_total_unique);
    lb_ret.reserve(12 + entries + 5 * (entries / (il_limit - 5) + 2));
    of_put_sst(al_offest, [&lb_ret](const char *data, qsizetype size) { lb_ret.append(data, size); });
    return lb_ret;
}

qsizetype n_cst_sst::of_put_sst(quint32 al_offest, const std::function<void(const char *, qsizetype)> &out)
{
    // Eight strings per bucket, more when there are so many strings that 8 per bucket would
    // need more buckets than one EXTSST record can hold.
    const quint32 perBucket = qMax<quint32>(8, (il_total_unique + MaxExtsstBuckets - 1) / MaxExtsstBuckets);
    ii_string_per_extsst = qint16(qMin<quint32>(perBucket, 0x7FFF));

    i_extsst_items.clear();
    ii_extsst_count = 0;
    // Each record goes out as soon as it is complete: the table is never held twice.
    qsizetype written = 0;
    QByteArray lb_cur_portion;
    lb_cur_portion.reserve(il_limit);
    bool lb_first_portion = true;
    quint32 ll_absolute_pos = al_offest + 12;
    quint32 li_relative_pos = 12;

    auto close_record = [&] {
        if (lb_first_portion) {
            xls::Record r(0x00FC, quint16(lb_cur_portion.size() + 8));
            r.V(il_total_in_doc).V(il_total_unique);
            out(r.constData(), r.size());
            written += r.size();
        } else {
            const xls::Record r(0x003C, quint16(lb_cur_portion.size()));
            out(r.constData(), r.size());
            written += r.size();
        }
        out(lb_cur_portion.constData(), lb_cur_portion.size());
        written += lb_cur_portion.size();
        lb_first_portion = false;
        lb_cur_portion.clear();
        li_relative_pos = 4;
        ll_absolute_pos += 4;
    };
    auto note_bucket = [&](quint32 n) {
        if ((n - 1) % quint32(ii_string_per_extsst) != 0) return;
        ++ii_extsst_count;
        st_extsst_item &item = i_extsst_items.at(ii_extsst_count);
        item.il_absolute_pos = ll_absolute_pos;
        item.ii_relative_pos = quint16(li_relative_pos);
    };
    // An entry opens with its length in characters and the flags 0x01 (two bytes a character).
    auto entry_header = [&](quint32 length) {
        char head[3];
        xls::put16(head, length / 2);
        head[2] = 0x01;
        lb_cur_portion.append(head, 3);
    };

    // The whole entry in the current record, when it fits there.
    auto append_whole = [&](quint32 n, const QByteArray &s) {
        const quint32 L = quint32(s.size());
        if (li_relative_pos + L + 3 > il_limit) return false;
        entry_header(L);
        lb_cur_portion += s;
        note_bucket(n);
        ll_absolute_pos += L + 3;
        li_relative_pos += L + 3;
        return true;
    };

    for (quint32 n = 1; n <= il_total_unique; ++n) {
        const QByteArray s = QByteArray::fromRawData(ib_st.value(n).data(), ib_st.value(n).size());
        const quint32 L = quint32(s.size());
        if (append_whole(n, s)) continue;
        // Split between two characters: the entry header and as many characters as fit, then
        // the rest over as many CONTINUE records as it needs, each opening with the flags 0x01.
        // A character of two units (beyond the basic plane) is never cut: a reader decodes
        // each record's piece on its own. When not even one character fits after the entry
        // header (4 bytes or fewer left), the whole entry starts the next record.
        quint32 split = 0;
        if (il_limit - li_relative_pos > 4)
            split = quint32(xls::wholeUnits(s, 0, il_limit - li_relative_pos - 3));
        if (split == 0) {
            close_record();
            if (append_whole(n, s)) continue;
            split = quint32(xls::wholeUnits(s, 0, il_limit - li_relative_pos - 3));
        }
        entry_header(L);
        lb_cur_portion += s.left(split);
        note_bucket(n);
        ll_absolute_pos += split + 3;
        li_relative_pos += split + 3;
        quint32 done = split;
        while (done < L) {
            close_record();
            const quint32 take = quint32(xls::wholeUnits(s, done, il_limit - li_relative_pos - 1));
            lb_cur_portion += char(0x01);
            lb_cur_portion += s.mid(done, take);
            ll_absolute_pos += take + 1;
            li_relative_pos += take + 1;
            done += take;
        }
    }
    if (!lb_cur_portion.isEmpty() || lb_first_portion) close_record();
    return written;
}

QByteArray n_cst_sst::of_get_extsst()
{
    const quint32 buckets = quint32(i_extsst_items.upperBound());
    xls::Record r(0x00FF, quint16(2 + 8 * buckets));
    r.v(quint32(ii_string_per_extsst));
    for (const st_extsst_item &item : i_extsst_items)
        r.V(item.il_absolute_pos).v(quint32(item.ii_relative_pos)).v(0);
    return r.data();
}
