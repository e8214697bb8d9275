#pragma once
// One axis of a report layout cut into spreadsheet columns or rows. Every distinct edge added
// becomes a split; the gap between two neighbouring splits (in order of value) is one grid
// cell, that is one sheet column or row. An edge closer than the tolerance to a split already
// kept takes that split, so small misalignments in a layout make no hair-thin columns.
//
// A split index is the split's place in order of addition (from 1) and never changes; callers
// keep it. A sorted position is the split's rank by value (from 1); grid cell k lies between
// the splits at sorted positions k and k + 1.
#include <QtGlobal>
#include <vector>

class n_dwr_grid {
public:
    // Split values by split index (element i is split i + 1).
    std::vector<qint32> il_splitter;
    // Split indexes in ascending order of value; equal values in order of addition.
    std::vector<qint32> il_splitter_ind_ord;
    // The tolerance in the layout units of unit kind 0; owners scale it into ii_round_ratio.
    qint16 ii_round_init_ratio = 20;
    qint16 ii_round_ratio = 20;
    qint32 il_split_count = 0;

    // The split index that stands for the edge: an existing one within the tolerance, else a
    // new split.
    qint32 of_add_split(qint32 al_val);
    // Grid cells from the first split to the second; -1 for an unknown split or a reversed pair.
    qint16 of_get_splits_between(qint32 al_split_ind_from, qint32 al_split_ind_to) const;
    // The first split (in order of addition) strictly closer than the tolerance; -1 for none.
    qint32 of_find_split(qint32 al_val) const;
    qint32 of_find_min_split() const;
    qint32 of_find_max_split() const;
    qint16 of_get_split_count() const { return qint16(il_split_count); }
    // The first grid cell of a span and the cells it covers beyond the first: 1, or -1 (outputs
    // untouched) when a split is unknown or the start lies after the stop. Both edges on one
    // split give the merge count -1.
    qint16 of_get_pos(qint32 al_start_ind, qint32 al_stop_ind, qint32 &al_pos, qint16 &ai_merge_cnt) const
    {
        const qint32 start = sorted_position(al_start_ind);
        const qint32 stop = sorted_position(al_stop_ind);
        if (start == 0 || stop == 0 || start > stop) return -1;
        al_pos = start;
        ai_merge_cnt = qint16(stop - start - 1);
        return 1;
    }
    // Extent of grid cell al_col (1 .. count - 1); -1 for any other cell.
    qint32 of_get_col_width(qint32 al_col) const;

    // The tolerance for a report whose x conversion value (against unit kind 0) is ad_conv.
    void of_scale_tolerance(double ad_conv) { ii_round_ratio = qint16(qint32(ii_round_init_ratio * ad_conv)); }

private:
    qint32 sorted_position(qint32 al_split_ind) const
    {
        if (al_split_ind < 1 || al_split_ind > il_split_count || size_t(il_split_count) != position_of_.size())
            return scan_position(al_split_ind);
        return position_of_[size_t(al_split_ind - 1)];
    }
    // The order list read as it stands (for a split index the grid does not know, or fields
    // set from outside).
    qint32 scan_position(qint32 al_split_ind) const;
    // The sorted position of each split index (element i for split i + 1), kept with the order
    // list: a row of cells asks for it four times a cell.
    std::vector<qint32> position_of_;
};
