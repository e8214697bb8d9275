// The layout split grid and the report units: how report positions become sheet columns and
// rows, and how report units become column widths and row heights.
#include "export/report/n_dwr_grid.h"
#include "export/report/n_dwr_sub.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

n_dwr_grid grid_of(std::initializer_list<qint32> values, qint16 tolerance = 20)
{
    n_dwr_grid g;
    g.ii_round_ratio = tolerance;
    for (qint32 v : values) g.of_add_split(v);
    return g;
}

TEST(DwrGrid, EdgesWithinTheToleranceShareTheSplitAddedFirst)
{
    struct Case { std::vector<qint32> added; qint16 tolerance; std::vector<qint32> indexes; qint32 count; };
    const Case cases[] = {
        {{100, 110}, 20, {1, 1}, 1},
        {{100, 120}, 20, {1, 2}, 2},            // exactly the tolerance apart: two splits
        {{0, 30, 15}, 20, {1, 2, 1}, 2},        // near both: the first one added wins
        {{10, 10}, 0, {1, 2}, 2},               // no tolerance: equal values stay apart
        {{-40, -10, -25}, 10, {1, 2, 3}, 3},
    };
    for (const Case &c : cases) {
        n_dwr_grid g;
        g.ii_round_ratio = c.tolerance;
        std::vector<qint32> got;
        for (qint32 v : c.added) got.push_back(g.of_add_split(v));
        EXPECT_EQ(got, c.indexes);
        EXPECT_EQ(g.of_get_split_count(), c.count);
    }
}

TEST(DwrGrid, CellsLieBetweenSplitsInOrderOfValue)
{
    n_dwr_grid g = grid_of({50, 10});
    EXPECT_EQ(g.il_splitter_ind_ord, (std::vector<qint32>{2, 1}));
    EXPECT_EQ(g.of_get_col_width(1), 40);
    qint32 pos = 0;
    qint16 merge = 0;
    EXPECT_EQ(g.of_get_pos(2, 1, pos, merge), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(merge, 0);
    pos = 7;
    merge = 7;
    EXPECT_EQ(g.of_get_pos(1, 2, pos, merge), -1);
    EXPECT_EQ(pos, 7);   // a refused span leaves the outputs alone
    EXPECT_EQ(merge, 7);

    n_dwr_grid three = grid_of({0, 300, 100});
    EXPECT_EQ(three.of_get_pos(1, 2, pos, merge), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(merge, 1);
    EXPECT_EQ(three.of_get_col_width(2), 200);
    EXPECT_EQ(three.of_get_col_width(3), -1);
    EXPECT_EQ(three.of_get_splits_between(1, 2), 2);
    EXPECT_EQ(three.of_get_splits_between(2, 1), -1);
    EXPECT_EQ(three.of_find_min_split(), 1);
    EXPECT_EQ(three.of_find_max_split(), 2);
    // Both edges on one split: the object covers less than one cell.
    EXPECT_EQ(three.of_get_pos(3, 3, pos, merge), 1);
    EXPECT_EQ(merge, -1);
}

TEST(DwrGrid, AnEmptyGridHasNoCellsAndNoSplits)
{
    n_dwr_grid g;
    qint32 pos = 0;
    qint16 merge = 0;
    EXPECT_EQ(g.of_get_split_count(), 0);
    EXPECT_EQ(g.of_get_col_width(1), -1);
    EXPECT_EQ(g.of_get_pos(1, 1, pos, merge), -1);
    EXPECT_EQ(g.of_find_split(0), -1);
    EXPECT_EQ(g.of_find_min_split(), -1);
    EXPECT_EQ(g.of_find_max_split(), -1);
}

// Every unit kind has coefficients of its own, and all kinds describe the same sheet: the
// extent of one character of column width and one point of row height, in each kind.
TEST(DwrSub, EveryUnitKindConvertsToTheSameSheetSizes)
{
    struct Case { qint16 kind; double x; double y; };
    const Case cases[] = {
        {0, 32.0, 5.1},
        {1, 7.0, 1.275},
        {2, 72.916666, 13.28125},
        {3, 185.208333, 33.734375},
        {7, 32.0, 5.1},    // an unknown kind is taken as layout units
        {-1, 32.0, 5.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        n_dwr_sub sub;
        sub.of_set_cur_units(c.kind);
        EXPECT_NEAR(sub.of_get_cur_coef_x(), c.x, 1e-5);
        EXPECT_NEAR(sub.of_get_cur_coef_y(), c.y, 1e-5);
        EXPECT_NEAR(sub.of_get_conv_x(), c.x / 32.0, 1e-6);
        EXPECT_NEAR(sub.of_get_conv_y(), 5.1 / c.y, 1e-6);
        // The grid tolerance of 20 layout units, in the kind's own units, is never 0.
        n_dwr_grid g;
        g.of_scale_tolerance(sub.of_get_conv_x());
        EXPECT_GT(g.ii_round_ratio, 0);
    }
}

TEST(DwrSub, NoCoefficientBeforeTheUnitKindIsSet)
{
    n_dwr_sub sub;
    EXPECT_EQ(sub.of_get_cur_coef_x(), 0);
    EXPECT_EQ(sub.of_get_conv_x(), 0);
    EXPECT_EQ(sub.of_get_conv_y(), 0);
    sub.of_set_cur_units(0);
    EXPECT_DOUBLE_EQ(320 / sub.of_get_cur_coef_x(), 10.0);
    EXPECT_DOUBLE_EQ(51 / sub.of_get_cur_coef_y(), 10.0);
}

// A split added between two look-ups moves the spans after it: the positions asked before
// and after follow the order list as it stands, and a copy of the grid answers alike.
TEST(DwrGrid, PositionsFollowEveryAddedSplit)
{
    n_dwr_grid g;
    g.ii_round_ratio = 0;
    const qint32 a = g.of_add_split(100), b = g.of_add_split(300);
    qint32 pos = 0;
    qint16 merge = 0;
    ASSERT_EQ(g.of_get_pos(a, b, pos, merge), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(merge, 0);
    const qint32 front = g.of_add_split(0), middle = g.of_add_split(200);
    ASSERT_EQ(g.of_get_pos(a, b, pos, merge), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(merge, 1);
    EXPECT_EQ(g.of_get_splits_between(front, middle), 2);
    EXPECT_EQ(g.of_get_pos(b, a, pos, merge), -1);
    const n_dwr_grid copy = g;
    ASSERT_EQ(copy.of_get_pos(front, b, pos, merge), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(merge, 2);
    EXPECT_EQ(copy.of_get_pos(a, 5, pos, merge), -1);
}

} // namespace
