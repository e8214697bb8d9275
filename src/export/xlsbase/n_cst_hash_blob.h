#pragma once
// Byte-string-keyed twin of n_cst_hash (n_cst_hash_blob) and its value form
// (n_cst_unicode_hash_long), the shared string table's map from UTF-16 bytes to position.
#include "export/xlsbase/hash_chains.h"

#include <QByteArray>
#include <QByteArrayList>
#include <optional>

class n_cst_hash_blob_entry {
public:
    virtual ~n_cst_hash_blob_entry() = default;
    QByteArray ib_key;
    n_cst_hash_blob_entry *invo_next = nullptr;
    quint32 il_hash = 0;
};

class n_cst_unicode_hash_long_entry : public n_cst_hash_blob_entry {
public:
    qint32 il_value = 0;
};

// Keys are equal when neither is null and their bytes are identical.
class n_cst_hash_blob : public hash_chains<n_cst_hash_blob_entry, QByteArray> {
public:
    virtual n_cst_hash_blob_entry *ue_get_hash_entry(const QByteArray &ab_key);
    virtual n_cst_hash_blob_entry *ue_create_entry();
    virtual bool of_key_exists(const QByteArray &ab_key);
    virtual qint32 of_get_keys(QByteArrayList &ab_keys);
    virtual int of_delete_key(const QByteArray &ab_key);
    virtual int of_extend_hash(qint32 al_power);
    virtual n_cst_hash_blob_entry *of_find_hash_entry(const QByteArray &ab_key);
    virtual qint32 of_get_capacity();
    // h = h * 33 + byte, then h + (h >> 5), all modulo 2^32.
    virtual quint32 of_hash(const QByteArray &ab_key);
    virtual int of_set_capacity(qint32 al_new_capacity);
    virtual int of_set_max_capacity(qint32 al_new_max_capacity);

protected:
    const QByteArray &key_of(const n_cst_hash_blob_entry *e) const override { return e->ib_key; }
    void set_key(n_cst_hash_blob_entry *e, const QByteArray &k) override { e->ib_key = k; }
    quint32 hash_of(const QByteArray &k) override { return of_hash(k); }
    n_cst_hash_blob_entry *create_entry() override { return ue_create_entry(); }
};

class n_cst_unicode_hash_long : public n_cst_hash_blob {
public:
    n_cst_hash_blob_entry *ue_create_entry() override;
    virtual int of_set_value(const QByteArray &ab_key, qint32 al_value);
    // All 32 bits of the stored value, read unsigned; nullopt when the key is absent.
    virtual std::optional<quint32> of_get_value(const QByteArray &ab_key);
};
