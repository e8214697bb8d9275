#pragma once
// A list of unsigned long keys at positions 1, 2, 3 ...; users index parallel arrays with the
// positions. Keeps insertion order and duplicates until of_sort_keys.
#include <QtGlobal>
#include <optional>
#include <vector>

class n_associated_ulong_srv {
public:
    virtual ~n_associated_ulong_srv() = default;

    std::vector<quint32> il_keys;
    quint32 il_key_count = 0;

    // Appends the key (duplicates too); returns its position. A null key adds nothing, 0.
    virtual quint32 of_add_key(std::optional<quint32> al_val);
    virtual quint32 of_find_key(std::optional<quint32> al_val);
    // The key at a 1-based position; null past the end; position 0 is the runtime's
    // array-bounds error (rt::RuntimeError).
    virtual std::optional<quint32> of_get_key(quint32 al_index);
    // Lowest position holding the key, 0 when none.
    virtual quint32 of_get_key_index(std::optional<quint32> al_val);
    virtual quint32 of_get_keys_count();
    // Ascending, each key once. Returns 1.
    virtual int of_sort_keys();
    // Position of the smallest key >= the bound (the last of equal ones), 0 when none.
    virtual quint32 of_get_index_min_key(std::optional<quint32> al_from_key);
};
