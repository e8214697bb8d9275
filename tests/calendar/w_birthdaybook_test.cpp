// The birthday list: the work table as the last refill left it, today's birthdays first.
#include "calendar/w_birthdaybook.h"

#include "../mainwindow/db_fixture.h"
#include "calendar/birthday.h"

namespace {

// Each test opens the window through the harness of maintest::DbTest and fills the birthday work
// table with rebuild_shengritmp, member and ins_shengritmp before opening it.
class BirthdayBookTest : public maintest::DbTest {};

TEST_F(BirthdayBookTest, ListsTheTableByDaysLeftWithTheLunarMark)
{
    harness.set_today(QDate(2012, 6, 23));
    g_srtx = QStringLiteral("3");
    rebuild_shengritmp();
    // Today is 2012-06-23, so the solar member is 2 days away and the lunar member (fifth month,
    // fifth day) falls today, 0 days away; with a window of 3 both rows are listed, and the 0-day
    // row comes first.
    member("000001", "后天", "10", "1", 0, "1980-06-25", "公历", "2012-06-25");
    member("000002", "今天", "10.5", "2", 0, "1980-05-05", "农历", "2012-06-23");   // 端午 fell on 2012-06-23
    ins_shengritmp(3);
    auto &w = harness.open<w_birthdaybook>();
    EXPECT_EQ(w.st_1.Text(), "注：显示倒计时3天以内过生日的客户");
    ASSERT_EQ(w.dw_1.RowCount(), 2);
    EXPECT_EQ(w.dw_1.GetItemString(1, "name"), "今天");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "shengri_c"), "5月5日(农历)");
    EXPECT_EQ(w.dw_1.getDisplayText(2, "shengri_c"), "6月25日");
    // The amount stored as "10.5" shows with two decimals.
    EXPECT_EQ(w.dw_1.getDisplayText(1, "scye"), "10.50");
    w.cb_1.click();
    // The close button shuts the window.
    EXPECT_FALSE(w.isOpen());
}

// A rebuilt table with no members refilled into it gives the window no rows.
TEST_F(BirthdayBookTest, EmptyTableShowsNoLine)
{
    rebuild_shengritmp();
    auto &w = harness.open<w_birthdaybook>();
    EXPECT_EQ(w.dw_1.RowCount(), 0);
}

} // namespace
