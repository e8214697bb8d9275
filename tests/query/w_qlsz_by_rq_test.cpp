// The period picker: two calendars, three refusals in its own line, the hand-back.
#include "query/w_qlsz_by_rq.h"

#include "core/globals.h"
#include "runtime/message.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace {

class PickerTest : public ::testing::Test {
protected:
    // Globals are reset so that g_start_date begins empty in every test.
    void SetUp() override { reset_globals(); }
    support::Harness harness{support::Options{false, true}};
};

TEST_F(PickerTest, RefusalsInTheWindowsOwnLine)
{
    // The start is checked first, so with both days missing the start is refused. An end earlier
    // than the start gets the third refusal.
    const struct { QDate start, end; const char *refusal; } cases[] = {
        {QDate(), QDate(), "起始日期有误！请重新选择！"},
        {QDate(2012, 6, 1), QDate(), "终止日期有误！请重新选择！"},
        {QDate(), QDate(2012, 6, 1), "起始日期有误！请重新选择！"},
        {QDate(2012, 6, 10), QDate(2012, 6, 9), "终止日期大于起始日期！请重新选择！"},
    };
    for (const auto &c : cases) {
        auto &w = harness.open<w_qlsz_by_rq>();
        // Each button shows its calendar. Picking a day fills the matching field.
        if (c.start.isValid()) { w.p_5.click(); w.mc_3.pick(c.start); }
        if (c.end.isValid()) { w.p_6.click(); w.mc_4.pick(c.end); }
        w.cb_1.click();
        EXPECT_EQ(w.st_2.Text(), QString::fromUtf8(c.refusal));
        EXPECT_TRUE(w.isOpen());
        // A refusal leaves the globals untouched, and the window stays open for another pick.
        EXPECT_EQ(g_start_date, "");
        rt::Close(&w);
    }
    // Refusals appear in st_2, never as boxes.
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(PickerTest, PickedDaysAreHandedBackWithTheResultWord)
{
    auto &w = harness.open<w_qlsz_by_rq>();
    EXPECT_FALSE(w.mc_3.Visible());
    w.p_6.click();
    EXPECT_TRUE(w.mc_4.Visible());
    w.mc_4.pick(QDate(2012, 6, 5));
    // Picking hides the calendar and rewrites st_2, with a placeholder standing in for the missing
    // start.
    EXPECT_FALSE(w.mc_4.Visible());
    EXPECT_EQ(w.sle_8.Text(), "2012-06-05");
    EXPECT_EQ(w.st_2.Text(), "查询【起始日期 至 2012-06-05】的交易流水");
    w.p_5.click();
    w.mc_3.pick(QDate(2012, 6, 5));
    EXPECT_EQ(w.sle_7.Text(), "2012-06-05");
    // Equal start and end days are accepted.
    w.cb_1.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(g_start_date, "2012-06-05");
    EXPECT_EQ(g_end_date, "2012-06-05");
    // The result word reaches the caller through the message object's StringParm.
    EXPECT_EQ(rt::message().StringParm, "select_date_ok");
}

TEST_F(PickerTest, CancelHandsNothingBack)
{
    auto &w = harness.open<w_qlsz_by_rq>();
    w.p_5.click();
    w.mc_3.pick(QDate(2012, 6, 1));
    w.p_6.click();
    w.mc_4.pick(QDate(2012, 6, 2));
    // Cancel closes the window and hands back neither the picked days nor a result word.
    w.cb_2.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(g_start_date, "");
    EXPECT_EQ(rt::message().StringParm, "");
}

} // namespace
