#pragma once
// String-keyed chained hash table (n_cst_hash) and its long-valued form (n_cst_hash_long),
// the format registry's map from format key to XF index.
#include "export/xlsbase/hash_chains.h"

#include <QString>
#include <QStringList>
#include <optional>

class n_cst_hash_entry {
public:
    virtual ~n_cst_hash_entry() = default;
    n_cst_hash_entry *invo_next = nullptr;
    QString is_key;
    quint32 il_hash = 0;
};

class n_cst_hash_long_entry : public n_cst_hash_entry {
public:
    qint32 il_value = 0;
};

// Keys are equal when neither is null and their UTF-16 units are identical; a null key
// (QString()) hashes to 0 and is never found again.
class n_cst_hash : public hash_chains<n_cst_hash_entry, QString> {
public:
    // Factory for new entries; the base table yields none.
    virtual n_cst_hash_entry *of_create_entry();
    virtual int of_delete_key(const QString &as_key);
    virtual int of_extend_hash(qint32 al_power);
    virtual n_cst_hash_entry *of_find_hash_entry(const QString &as_key);
    virtual qint32 of_get_capacity();
    // Find or create; may double the slots first. Null when the factory yields no entry.
    virtual n_cst_hash_entry *of_get_hash_entry(const QString &as_key);
    // Replaces as_keys with the keys, slot by slot, each chain from its head.
    virtual qint32 of_get_keys(QStringList &as_keys);
    // h = h * 33 + unit over the UTF-16 units, then h + (h >> 5), all modulo 2^32.
    virtual quint32 of_hash(const QString &as_key);
    virtual bool of_key_exists(const QString &as_key);
    virtual int of_set_max_capacity(qint32 al_new_max_capacity);
    virtual int of_set_capacity(qint32 al_new_capacity);

protected:
    const QString &key_of(const n_cst_hash_entry *e) const override { return e->is_key; }
    void set_key(n_cst_hash_entry *e, const QString &k) override { e->is_key = k; }
    quint32 hash_of(const QString &k) override { return of_hash(k); }
    n_cst_hash_entry *create_entry() override { return of_create_entry(); }
};

class n_cst_hash_long : public n_cst_hash {
public:
    n_cst_hash_entry *of_create_entry() override;
    // The value under the key; nullopt (null) when the key is absent.
    virtual std::optional<qint32> of_get_value(const QString &as_key);
    // Inserts or overwrites; 1, or -1 when no entry could be obtained.
    virtual int of_set_value(const QString &as_key, qint32 al_value);
};
