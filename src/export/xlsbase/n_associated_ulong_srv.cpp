/*
 * Keeps a 1-based list of unsigned keys in a vector, with il_key_count kept equal to its size
 * after adds and sorts. Lookups scan the list linearly. Sorting repeatedly picks the smallest key
 * at or above a rising bound, which also drops duplicates.
 */
#include "export/xlsbase/n_associated_ulong_srv.h"

#include "runtime/runtimeerror.h"

#include <QString>
#include <limits>

quint32 n_associated_ulong_srv::of_add_key(std::optional<quint32> al_val)
{
    if (!al_val) return 0;
    il_keys.push_back(*al_val);
    // Searches loop up to il_key_count, so it must follow the vector's size.
    il_key_count = quint32(il_keys.size());
    return il_key_count;
}

quint32 n_associated_ulong_srv::of_find_key(std::optional<quint32> al_val)
{
    return of_get_key_index(al_val);
}

std::optional<quint32> n_associated_ulong_srv::of_get_key(quint32 al_index)
{
    if (al_index == 0)
        throw rt::RuntimeError(rt::RuntimeError::ArrayBounds,
                               QStringLiteral("Array boundary exceeded: position 0"));
    // For example, with 3 keys, position 4 yields nullopt.
    if (al_index > il_keys.size()) return std::nullopt;
    return il_keys[al_index - 1];
}

quint32 n_associated_ulong_srv::of_get_key_index(std::optional<quint32> al_val)
{
    if (!al_val) return 0;
    for (quint32 i = 1; i <= il_key_count; ++i)
        if (il_keys[i - 1] == *al_val) return i;
    return 0;
}

quint32 n_associated_ulong_srv::of_get_keys_count() { return il_key_count; }

int n_associated_ulong_srv::of_sort_keys()
{
    std::vector<quint32> sorted;
    // Each step raises the bound to the last key plus one, so equal keys are taken once. Keys 5,
    // 2, 5 become 2, then 5, then the search finds none and stops, leaving [2, 5].
    quint32 p = of_get_index_min_key(0u);
    while (p > 0) {
        const quint32 key = il_keys[p - 1];
        sorted.push_back(key);
        // The largest key is the last one: the next bound would wrap round to 0.
        if (key == std::numeric_limits<quint32>::max()) break;
        p = of_get_index_min_key(key + 1);
    }
    il_keys = std::move(sorted);
    il_key_count = quint32(il_keys.size());
    return 1;
}

quint32 n_associated_ulong_srv::of_get_index_min_key(std::optional<quint32> al_from_key)
{
    // A null bound gives 0, the same as no match.
    if (!al_from_key) return 0;
    quint32 best = 0;
    quint32 bestKey = std::numeric_limits<quint32>::max();
    for (quint32 i = 1; i <= il_key_count; ++i) {
        const quint32 k = il_keys[i - 1];
        // Because of <=, the last of several equal keys wins. Starting bestKey at the maximum
        // still lets a key equal to the maximum be chosen.
        if (k >= *al_from_key && k <= bestKey) {
            best = i;
            bestKey = k;
        }
    }
    return best;
}
