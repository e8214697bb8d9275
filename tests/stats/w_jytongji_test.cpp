// The statistics viewer shows the row the main window has just computed, uncommitted.
#include "stats/w_jytongji.h"

#include "../mainwindow/db_fixture.h"
#include "mainwindow/journal_filter.h"
#include "mainwindow/tongji.h"

namespace {

// DbTest supplies the member, journal, run and value helpers and the harness.
class ViewerTest : public maintest::DbTest {};

TEST_F(ViewerTest, ShowsThePendingRowAndTheComputedFigure)
{
    member("000001", "甲", "300", "120.5", 0);
    journal("2012-06-05 10:00:00", 2, "100", "甲");
    journal("2012-06-06 10:00:00", 7, "20.25", "甲");
    // Computes the month around 23 June for all operators; the viewer then shows that month as
    // starting on 2012-06-01.
    tongji_compute(kPeriodMonth, kAllOperators, QDate(2012, 6, 23), {}, {});
    auto &w = harness.open<w_jytongji>();
    ASSERT_EQ(w.dw_1.RowCount(), 1);
    EXPECT_EQ(w.dw_1.getDisplayText(1, "jffse"), "100.00");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "compute_1"), "159.25");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "czy"), "所有操作员");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "start_date"), "2012-06-01");
    w.cb_1.click();
    EXPECT_FALSE(w.isOpen());
    // After the window closes, the computed row is still in tongji_tmp when read from the same
    // session.
    EXPECT_EQ(value("select count(*) from tongji_tmp"), "1");
}

TEST_F(ViewerTest, EmptyTableShowsNoValues)
{
    // Creates the statistics table with no rows, so the viewer opens on an empty grid and raises
    // no box.
    run(tongji_create_sql());
    auto &w = harness.open<w_jytongji>();
    EXPECT_EQ(w.dw_1.RowCount(), 0);
    EXPECT_TRUE(harness.boxes().empty());
}

} // namespace
