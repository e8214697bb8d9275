/*
 * Keeps one axis's splits in two lists that of_add_split updates together: values by split index,
 * and split indexes by value. Each addition also rebuilds the cached sorted position of every
 * index, so later lookups read it directly.
 */
#include "export/report/n_dwr_grid.h"

#include <cstdlib>

// The scan runs in order of addition, so the oldest split within the tolerance wins. With a ratio
// of 20 and a split at 100, the value 115 finds it and 120 does not.
qint32 n_dwr_grid::of_find_split(qint32 al_val) const
{
    for (qint32 i = 0; i < il_split_count; ++i)
        if (std::llabs(qint64(il_splitter[size_t(i)]) - al_val) < ii_round_ratio) return i + 1;
    return -1;
}

// With splits 100 (index 1) and 300 (index 2), adding 200 gives index 3, order [1, 3, 2] and
// positions [1, 3, 2]. The positions are rebuilt whole on each addition.
qint32 n_dwr_grid::of_add_split(qint32 al_val)
{
    const qint32 found = of_find_split(al_val);
    if (found >= 1) return found;
    il_splitter.push_back(al_val);
    il_split_count += 1;
    const qint32 r = il_split_count;
    // In front of the first split greater than it, behind every split equal to it.
    auto at = il_splitter_ind_ord.begin();
    while (at != il_splitter_ind_ord.end() && il_splitter[size_t(*at - 1)] <= al_val) ++at;
    il_splitter_ind_ord.insert(at, r);
    position_of_.assign(size_t(il_split_count), 0);
    for (qint32 k = 0; k < il_split_count; ++k) position_of_[size_t(il_splitter_ind_ord[size_t(k)] - 1)] = k + 1;
    return r;
}

qint32 n_dwr_grid::scan_position(qint32 al_split_ind) const
{
    for (qint32 k = 0; k < il_split_count; ++k)
        if (il_splitter_ind_ord[size_t(k)] == al_split_ind) return k + 1;
    return 0;
}

qint16 n_dwr_grid::of_get_splits_between(qint32 al_split_ind_from, qint32 al_split_ind_to) const
{
    const qint32 from = sorted_position(al_split_ind_from);
    const qint32 to = sorted_position(al_split_ind_to);
    if (from == 0 || to == 0 || to < from) return -1;
    return qint16(to - from);
}

qint32 n_dwr_grid::of_find_min_split() const
{
    qint32 best = -1;
    for (qint32 i = 1; i <= il_split_count; ++i)
        if (best < 0 || il_splitter[size_t(i - 1)] < il_splitter[size_t(best - 1)]) best = i;
    return best;
}

qint32 n_dwr_grid::of_find_max_split() const
{
    qint32 best = -1;
    for (qint32 i = 1; i <= il_split_count; ++i)
        if (best < 0 || il_splitter[size_t(i - 1)] > il_splitter[size_t(best - 1)]) best = i;
    return best;
}

qint32 n_dwr_grid::of_get_col_width(qint32 al_col) const
{
    // Cell al_col spans sorted positions al_col and al_col + 1. With values 100, 200 and 300 in
    // order, cell 1 is 100 wide.
    if (al_col <= 0 || al_col >= il_split_count) return -1;
    return il_splitter[size_t(il_splitter_ind_ord[size_t(al_col)] - 1)]
        - il_splitter[size_t(il_splitter_ind_ord[size_t(al_col - 1)] - 1)];
}
