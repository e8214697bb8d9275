// The expiry alarm lists the cards that expire within the coming 30 days, soonest first.
#include "cardmgmt/w_validalarm.h"
#include "cardmgmt_fixture.h"

namespace cardmgmttest {
namespace {

class ValidAlarm : public CardMgmt {};

TEST_F(ValidAlarm, ListsTheCardsExpiringWithinThirtyDaysSoonestFirst)
{
    const QDate today(2012, 6, 23);
    // Cards on both sides of the 30-day edge are listed; 30 days ahead is in and 31 is out.
    // Yesterday, 1899-12-31 and no date are all left out.
    const struct { const char *id; rt::Value valid; int bz; } cards[] = {
        {"000001", QDateTime(today.addDays(30), QTime(0, 0)), 3},
        {"000002", QDateTime(today.addDays(31), QTime(0, 0)), 0},
        {"000003", QDateTime(today.addDays(-1), QTime(0, 0)), 0},
        {"000004", QDateTime(QDate(1899, 12, 31), QTime(0, 0)), 0},
        {"000005", rt::Value(), 0},
        {"000006", QDateTime(today, QTime(0, 0)), 4},
    };
    for (const auto &c : cards) support::member(c.id).set("valid", c.valid).set("bz", c.bz).insert();
    auto &w = harness.open<w_validalarm>();
    EXPECT_EQ(w.Title(), "即将到期卡提醒");
    EXPECT_EQ(w.st_1.Text(), "注：显示一个月以内积分到期的客户");
    rt::DataWindow &dw = w.dw_1;
    // Only 000006 (today, 0 days) and 000001 (30 days) remain, ordered by compute_djs ascending.
    // bz does not filter, since the 销户 card is still listed.
    ASSERT_EQ(dw.RowCount(), 2);
    EXPECT_EQ(dw.GetItemString(1, "id"), "000006");
    EXPECT_EQ(dw.GetItem(1, "compute_djs").toInt(), 0);
    // bz 4 displays 卡状态错 and bz 3 displays 销户.
    EXPECT_EQ(dw.Describe("Evaluate('lookupdisplay(bz)', 1)"), "卡状态错");
    EXPECT_EQ(dw.GetItemString(2, "id"), "000001");
    EXPECT_EQ(dw.GetItem(2, "compute_djs").toInt(), 30);
    EXPECT_EQ(dw.Describe("Evaluate('lookupdisplay(bz)', 2)"), "销户");
    w.cb_1.click();
    EXPECT_FALSE(harness.is_open("w_validalarm"));
    EXPECT_EQ(rows("lsz"), "0");
}

} // namespace
} // namespace cardmgmttest
