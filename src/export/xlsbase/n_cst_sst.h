#pragma once
// The shared string table of a BIFF8 workbook: each distinct UTF-16 string once, numbered from
// 0 in order of first addition, written as SST with its CONTINUE records and EXTSST.
#include "export/xlsbase/n_cst_hash_blob.h"
#include "export/xlsbase/n_cst_unicode.h"
#include "export/xlsbase/n_xls_subroutines_v97.h"
#include "export/xlsbase/xls_array.h"

#include <QByteArray>
#include <QString>
#include <memory>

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

    std::unique_ptr<n_cst_unicode_hash_long> invo_hash;
    n_cst_unicode invo_unicode;
    std::unique_ptr<n_xls_subroutines_v97> invo_sub;
    quint32 il_total_in_doc = 0;
    quint32 il_total_unique = 0;
    quint32 il_limit = 8224;            // largest SST/CONTINUE record, header included
    xls_array<QByteArray> ib_st;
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
    // EXTSST from the buckets of the last of_get_sst.
    virtual QByteArray of_get_extsst();
};
