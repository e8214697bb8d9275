/*
 * Binds the string-keyed table's public methods to the shared chained-table template and supplies
 * its hash. The base factory yields no entry, so only n_cst_hash_long, whose entries carry a
 * 32-bit value, can insert keys.
 */
#include "export/xlsbase/n_cst_hash.h"

n_cst_hash_entry *n_cst_hash::of_create_entry() { return nullptr; }
int n_cst_hash::of_delete_key(const QString &as_key) { return delete_key(as_key); }
int n_cst_hash::of_extend_hash(qint32 al_power) { return extend(al_power); }
n_cst_hash_entry *n_cst_hash::of_find_hash_entry(const QString &as_key) { return find(as_key); }
qint32 n_cst_hash::of_get_capacity() { return capacity(); }
n_cst_hash_entry *n_cst_hash::of_get_hash_entry(const QString &as_key) { return get_or_create(as_key); }
qint32 n_cst_hash::of_get_keys(QStringList &as_keys) { return keys(as_keys); }
bool n_cst_hash::of_key_exists(const QString &as_key) { return find(as_key) != nullptr; }
int n_cst_hash::of_set_max_capacity(qint32 al_new_max_capacity) { return set_max_capacity(al_new_max_capacity); }
int n_cst_hash::of_set_capacity(qint32 al_new_capacity) { return set_capacity(al_new_capacity); }

quint32 n_cst_hash::of_hash(const QString &as_key)
{
    quint32 h = 0;
    // For "ab": h = 97, then 97 * 33 + 98 = 3299. The result is 3299 + (3299 >> 5 = 103) = 3402.
    for (const QChar c : as_key) h = h * 33u + c.unicode();
    return h + (h >> 5);
}

n_cst_hash_entry *n_cst_hash_long::of_create_entry() { return new n_cst_hash_long_entry; }

std::optional<qint32> n_cst_hash_long::of_get_value(const QString &as_key)
{
    // This is a lookup only; an absent key is never created here.
    auto *e = static_cast<n_cst_hash_long_entry *>(of_find_hash_entry(as_key));
    if (!e) return std::nullopt;
    return e->il_value;
}

int n_cst_hash_long::of_set_value(const QString &as_key, qint32 al_value)
{
    // Find-or-create, so an absent key is inserted. The cast holds because the entries come from
    // this class's factory.
    auto *e = static_cast<n_cst_hash_long_entry *>(of_get_hash_entry(as_key));
    if (!e) return -1;
    e->il_value = al_value;
    return 1;
}
