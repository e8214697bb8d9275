#pragma once
// The shared string table of a BIFF8 workbook: each distinct UTF-16 string once, numbered from
// 0 in order of first addition, written as SST with its CONTINUE records and EXTSST.
#include "export/xlsbase/n_cst_unicode.h"
#include "export/xlsbase/n_xls_subroutines_v97.h"
#include "export/xlsbase/xls_array.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The distinct strings of the table, numbered from 1 in order of first addition, held one
// after another in one buffer and found again through an index of their numbers. A journal
// holds tens of thousands of distinct texts; kept this way they cost a few bytes each
// beyond their characters, not an object and a table entry of their own.
class sst_strings {
public:
    quint32 size() const { return quint32(m_begin.size()); }
    // String n (1 to size()); it stays where it is while strings are added.
    QByteArrayView value(quint32 n) const { return QByteArrayView(m_begin[n - 1], m_length[n - 1]); }
    // The bytes of all strings together.
    qsizetype bytes() const { return m_bytes; }
    // The number of the string with these bytes, or 0.
    quint32 find(QByteArrayView bytes) const;
    // Appends a string not yet held, of at most 65,535 bytes; its number.
    quint32 add(QByteArrayView bytes);
    // The same with the hash of the bytes already worked out (hashOf), as a string looked
    // for and then added needs it twice.
    quint32 find(QByteArrayView bytes, size_t hash) const;
    quint32 add(QByteArrayView bytes, size_t hash);
    static size_t hashOf(QByteArrayView bytes);

private:
    // The bytes live in blocks that never move, so adding a string never copies the others.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    qsizetype m_blockSize = 0;         // of the last block
    qsizetype m_used = 0;              // bytes taken in the last block
    qsizetype m_bytes = 0;
    std::vector<const char *> m_begin;
    std::vector<quint16> m_length;
    std::vector<quint32> m_hash;       // the low 32 bits of each string's hash
    std::vector<quint32> m_index;      // open addressing: a string's number, 0 for a free slot
    void place(quint32 n, std::vector<quint32> &index) const;
};

struct st_extsst_item {
    quint16 ii_relative_pos = 0;   // from the first header byte of the record holding it
    quint32 il_absolute_pos = 0;   // position in the workbook stream
};

class n_cst_sst {
public:
    n_cst_sst();
    virtual ~n_cst_sst();
    n_cst_sst(const n_cst_sst &) = delete;
    n_cst_sst &operator=(const n_cst_sst &) = delete;

    n_cst_unicode invo_unicode;
    std::unique_ptr<n_xls_subroutines_v97> invo_sub;
    quint32 il_total_in_doc = 0;
    quint32 il_total_unique = 0;
    quint32 il_limit = 8224;            // largest SST/CONTINUE record, header included
    sst_strings ib_st;                  // the distinct strings, UTF-16LE, numbered from 1
    // Strings per EXTSST bucket: 8, raised by of_get_sst for very many strings so that the
    // EXTSST record keeps within the record limit (at most 1,027 buckets).
    qint16 ii_string_per_extsst = 8;
    xls_array<st_extsst_item> i_extsst_items;
    qint16 ii_extsst_count = 0;

    // Text form: converts the text losslessly to UTF-16 and adds it.
    virtual quint32 of_add_string(const QString &as_value);
    // Counts one addition; returns the 0-based index of the byte-equal string. A null string
    // counts as the empty string, a last odd byte is dropped and a text of more than 32,767
    // UTF-16 units is cut to that many (one fewer when the cut would split a surrogate pair).
    virtual quint32 of_add_string(const QByteArray &ab_value);
    // SST and its CONTINUE records for a stream position al_offest of the SST header; rebuilds
    // the EXTSST buckets. Strings longer than one record continue over as many CONTINUE
    // records as they need, each opening with the option-flags byte 0x01.
    virtual QByteArray of_get_sst(quint32 al_offest);
    // The same records handed to `out` one run of bytes after another, as they are made, so that
    // a workbook can take them without the whole table being held a second time; returns
    // the bytes handed out.
    qsizetype of_put_sst(quint32 al_offest, const std::function<void(const char *, qsizetype)> &out);
    // EXTSST from the buckets of the last of_get_sst.
    virtual QByteArray of_get_extsst();
};
