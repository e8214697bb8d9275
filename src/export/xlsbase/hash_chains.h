#pragma once
// The chained hash table shared by the string-keyed (n_cst_hash) and the byte-string-keyed
// (n_cst_hash_blob) tables: 1-based slots, keys spread over slots 1..il_field_max_value
// (so the last slot stays empty), doubling whenever a find-or-create finds the table full,
// and relinking by the stored hashes.
#include <QStringList>
#include <cmath>
#include <vector>

template <class Entry, class Key>
class hash_chains {
public:
    // Fields as the writers name them; invo_fields[0] is unused so that slot i is element i.
    std::vector<Entry *> invo_fields = std::vector<Entry *>(9, nullptr);
    qint32 il_field_max_value = 7;
    qint32 il_field_count = 0;
    qint32 il_max_capacity = -1;

    hash_chains() = default;
    hash_chains(const hash_chains &) = delete;
    hash_chains &operator=(const hash_chains &) = delete;
    virtual ~hash_chains()
    {
        for (size_t i = 1; i < invo_fields.size(); ++i) {
            while (Entry *head = invo_fields[i]) {
                invo_fields[i] = static_cast<Entry *>(head->invo_next);
                delete head;
            }
        }
    }

protected:
    static bool keys_equal(const Key &a, const Key &b) { return !a.isNull() && !b.isNull() && a == b; }
    // The key of an entry, as the concrete table stores it.
    virtual const Key &key_of(const Entry *e) const = 0;
    virtual void set_key(Entry *e, const Key &k) = 0;
    virtual quint32 hash_of(const Key &k) = 0;
    virtual Entry *create_entry() = 0;

    quint32 slot_of(quint32 h) const { return h % quint32(il_field_max_value) + 1; }

    Entry *find(const Key &k)
    {
        const quint32 h = hash_of(k);
        for (Entry *e = invo_fields[slot_of(h)]; e; e = static_cast<Entry *>(e->invo_next))
            if (e->il_hash == h && keys_equal(key_of(e), k)) return e;
        return nullptr;
    }

    Entry *get_or_create(const Key &k)
    {
        if (il_field_count > il_field_max_value) extend(1);   // a refused growth only lengthens chains
        if (Entry *e = find(k)) return e;
        Entry *e = create_entry();
        if (!e) return nullptr;
        const quint32 h = hash_of(k);
        const quint32 slot = slot_of(h);
        ++il_field_count;
        e->invo_next = invo_fields[slot];
        e->il_hash = h;
        set_key(e, k);
        invo_fields[slot] = e;
        return e;
    }

    int extend(qint32 al_power)
    {
        const qint32 old_size = il_field_max_value + 1;
        // Negative powers would shrink the table, and sizes beyond a long cannot be held:
        // both are refused like a growth past the maximum.
        if (al_power < 0 || al_power > 30) return -1;
        const qint64 wide = qint64(old_size) * (qint64(1) << al_power);
        if (wide > 0x40000000) return -1;
        const qint32 new_size = qint32(wide);
        if (il_max_capacity != -1 && new_size > il_max_capacity) return -1;
        il_field_max_value = new_size - 1;
        invo_fields.resize(size_t(new_size) + 1, nullptr);
        for (qint32 i = 1; i <= old_size; ++i) {
            Entry *prev = nullptr;
            Entry *e = invo_fields[size_t(i)];
            while (e) {
                Entry *next = static_cast<Entry *>(e->invo_next);
                const quint32 p = slot_of(e->il_hash);
                if (p == quint32(i)) {
                    prev = e;
                } else {
                    if (invo_fields[size_t(i)] == e) invo_fields[size_t(i)] = next;
                    else prev->invo_next = next;
                    e->invo_next = invo_fields[p];
                    invo_fields[p] = e;
                }
                e = next;
            }
        }
        return 1;
    }

    int delete_key(const Key &k)
    {
        const quint32 h = hash_of(k);
        const quint32 slot = slot_of(h);
        Entry *prev = nullptr;
        Entry *e = invo_fields[slot];
        while (e) {
            Entry *next = static_cast<Entry *>(e->invo_next);
            if (e->il_hash == h && keys_equal(key_of(e), k)) {
                if (invo_fields[slot] == e) invo_fields[slot] = next;
                else prev->invo_next = next;
                --il_field_count;
                delete e;
            } else {
                prev = e;
            }
            e = next;
        }
        return 1;
    }

    qint32 capacity() const { return il_field_max_value + 1; }

    int set_capacity(qint32 al_new_capacity)
    {
        const qint32 n = capacity();
        if (al_new_capacity <= n) return 1;
        const double p = 1.0 + std::trunc(std::log(double(al_new_capacity) - 1.0) / std::log(2.0)
                                          - std::log(double(n)) / std::log(2.0) + 0.00001);
        return p > 0 ? extend(qint32(p)) : 1;
    }

    int set_max_capacity(qint32 al_new_max_capacity)
    {
        if (al_new_max_capacity < 0) il_max_capacity = -1;
        else il_max_capacity = qMax(al_new_max_capacity, capacity());
        return 1;
    }

    template <class List>
    qint32 keys(List &out) const
    {
        List fresh;
        for (size_t i = 1; i < invo_fields.size(); ++i)
            for (const Entry *e = invo_fields[i]; e; e = static_cast<const Entry *>(e->invo_next))
                fresh.push_back(key_of(e));
        out = fresh;
        return qint32(out.size());
    }
};
