// A posting killed at any step: the process ends between two of the posting's statements
// (or right after its commit), the database is opened again, and the member's balance equals
// the balance of the member's newest journal row.
#include "earning_fixture.h"

#include "earning/add_points.h"
#include "support/killed.h"

namespace {

using earningtest::Earning;

class Kill : public Earning {};

TEST_F(Kill, APostingCutShortAtAnyStepLeavesTheBalanceEqualToTheNewestJournalRow)
{
    support::member("000001").set("ye", rt::Decimal(25)).set("scye", rt::Decimal(25)).insert();
    support::journal("000001").set("fse", rt::Decimal(25)).set("ye", rt::Decimal(25)).insert();
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.disconnect();
    const struct {
        PostStep at;
        const char *ye;
    } cases[] = {
        {PostStep::Update, "25"}, {PostStep::ReadBack, "25"}, {PostStep::Journal, "25"},
        {PostStep::Commit, "25"}, {PostStep::Done, "35"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.at));
        support::killed_at<PostStep>(harness, c.at, [](const std::function<void(PostStep)> &step) {
            AddPoints p;
            p.cardno = "000001";
            p.points = rt::Decimal(10);
            p.shown_balance = rt::Decimal(25);
            p.name = "张三";
            p.when = "2024-03-05 10:00:00";
            post_added_points(p, step);
        });
        EXPECT_EQ(committed("select ye from sell_user where id = '000001'"), c.ye);
        EXPECT_EQ(committed("select ye from lsz where user_id = '000001' order by lsh desc limit 1"), c.ye);
        // Put the member back for the next step.
        sqlca.connect();
        sqlca.execute("update sell_user set ye = 25 where id = '000001'");
        sqlca.execute("delete from lsz where ye = 35");
        sqlca.commit();
        ASSERT_EQ(sqlca.sqlcode, 0);
        sqlca.disconnect();
    }
    sqlca.connect();
}

} // namespace
