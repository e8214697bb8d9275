// A posting killed at any step: the process dies between two of the posting's statements (or
// right after its COMMIT), the database is opened again, and the accounts are either all as
// before the posting or all as after it.
#include "settlement_fixture.h"

#include "settlement/day_end.h"
#include "support/killed.h"

namespace {

using settlementtest::DayEnd;

class Kill : public DayEnd {};

TEST_F(Kill, APostingCutShortAtAnyStepLeavesTheAccountsBeforeOrAfterIt)
{
    write_journal();
    ASSERT_EQ(settle_day(g_xtrq).outcome, DayEndOutcome::Done);
    QStringList before, after;
    for (const char *kmh : {"101", "102", "200"}) {
        before << account("sell_kmye", kmh);
        after << account("sell_js", kmh);
    }
    ASSERT_NE(before, after);
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.disconnect();
    const PostDayStep steps[] = {PostDayStep::Lock,    PostDayStep::Check, PostDayStep::ClearBalances,
                                 PostDayStep::CopyBalances, PostDayStep::History, PostDayStep::State,
                                 PostDayStep::Journal, PostDayStep::Commit, PostDayStep::Done};
    for (PostDayStep at : steps) {
        SCOPED_TRACE(int(at));
        support::killed_at<PostDayStep>(harness, at, [](const std::function<void(PostDayStep)> &step) { post_day(step); });
        const bool posted = at == PostDayStep::Done;
        EXPECT_EQ(state(), posted ? "f" : "o");
        QStringList now;
        for (const char *kmh : {"101", "102", "200"}) now << account("sell_kmye", kmh);
        EXPECT_EQ(now, posted ? after : before);
        EXPECT_EQ(count("sell_kmye"), "3");
        EXPECT_EQ(count("sell_kmmxz"), posted ? "3" : "0");
        EXPECT_EQ(count("his_lsz"), posted ? "6" : "0");
    }
    sqlca.connect();
}

} // namespace
