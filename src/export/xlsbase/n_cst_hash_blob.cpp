/*
 * Binds the byte-keyed table's public methods to the shared chained-table template with a byte
 * hash. n_cst_unicode_hash_long supplies entries holding a 32-bit value, which of_get_value
 * returns read as unsigned.
 */
#include "export/xlsbase/n_cst_hash_blob.h"

n_cst_hash_blob_entry *n_cst_hash_blob::ue_get_hash_entry(const QByteArray &ab_key) { return get_or_create(ab_key); }
n_cst_hash_blob_entry *n_cst_hash_blob::ue_create_entry() { return nullptr; }
bool n_cst_hash_blob::of_key_exists(const QByteArray &ab_key) { return find(ab_key) != nullptr; }
qint32 n_cst_hash_blob::of_get_keys(QByteArrayList &ab_keys) { return keys(ab_keys); }
int n_cst_hash_blob::of_delete_key(const QByteArray &ab_key) { return delete_key(ab_key); }
int n_cst_hash_blob::of_extend_hash(qint32 al_power) { return extend(al_power); }
n_cst_hash_blob_entry *n_cst_hash_blob::of_find_hash_entry(const QByteArray &ab_key) { return find(ab_key); }
qint32 n_cst_hash_blob::of_get_capacity() { return capacity(); }
int n_cst_hash_blob::of_set_capacity(qint32 al_new_capacity) { return set_capacity(al_new_capacity); }
int n_cst_hash_blob::of_set_max_capacity(qint32 al_new_max_capacity) { return set_max_capacity(al_new_max_capacity); }

quint32 n_cst_hash_blob::of_hash(const QByteArray &ab_key)
{
    quint32 h = 0;
    // The uchar cast makes bytes from 0x80 up add 128 to 255 rather than a negative amount. For
    // bytes 41 00: h = 65, then 65 * 33 = 2145, and the result is 2145 + 67 = 2212.
    for (const char c : ab_key) h = h * 33u + uchar(c);
    return h + (h >> 5);
}

n_cst_hash_blob_entry *n_cst_unicode_hash_long::ue_create_entry()
{
    n_cst_hash_blob::ue_create_entry();
    return new n_cst_unicode_hash_long_entry;
}

int n_cst_unicode_hash_long::of_set_value(const QByteArray &ab_key, qint32 al_value)
{
    // Find-or-create: an absent key is inserted with this value.
    auto *e = static_cast<n_cst_unicode_hash_long_entry *>(ue_get_hash_entry(ab_key));
    if (!e) return -1;
    e->il_value = al_value;
    return 1;
}

std::optional<quint32> n_cst_unicode_hash_long::of_get_value(const QByteArray &ab_key)
{
    auto *e = static_cast<n_cst_unicode_hash_long_entry *>(of_find_hash_entry(ab_key));
    if (!e) return std::nullopt;
    // For example, a stored -1 reads back as 4294967295.
    return quint32(e->il_value);
}
