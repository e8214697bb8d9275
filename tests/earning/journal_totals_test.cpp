// Journal texts and the net points of the successful uses and adds.
#include "earning_fixture.h"

#include "earning/journal_totals.h"

namespace {

using earningtest::Earning;

TEST(JournalTexts, CodesAndStatuses)
{
    // Codes 1 to 6 each have their own text; any other code, and a missing one, reads "其他交易".
    const std::pair<std::optional<int>, const char *> codes[] = {
        {1, "使用积分"}, {2, "添加积分"}, {3, "使用积分冲正"}, {4, "添加积分冲正"}, {5, "销户"}, {6, "开户"},
        {7, "其他交易"}, {9, "其他交易"}, {0, "其他交易"}, {-1, "其他交易"}, {std::nullopt, "其他交易"},
    };
    // On a failure the message shows the code, or -99 when it is missing.
    for (const auto &[code, text] : codes) EXPECT_EQ(chg_tcode(code), text) << code.value_or(-99);
    const std::pair<std::optional<int>, const char *> states[] = {
        {0, "成功"}, {1, "失败"}, {2, "不确定交易"}, {std::nullopt, "不确定交易"},
    };
    // A missing status reads the same as status 2.
    for (const auto &[bz, text] : states) EXPECT_EQ(chg_bz(bz), text) << bz.value_or(-99);
}

using JournalTotals = Earning;

TEST_F(JournalTotals, NetPointsOfTheSuccessfulUsesAndAdds)
{
    // Nothing yet: -1, not 0.
    EXPECT_EQ(lsz_ljje(), rt::Decimal(-1));
    // With no journal rows both totals are -1.
    EXPECT_EQ(get_czje(), rt::Decimal(-1));
    const struct {
        int code, bz;
        const char *fse;
    } rows[] = {{1, 0, "30"}, {3, 0, "-50.5"}, {1, 1, "1000"}, {2, 0, "12.25"}, {4, 0, "-2"}, {6, 0, "500"}};
    for (const auto &r : rows)
        support::journal("000001").set("tsncode", r.code).set("bz", r.bz).set("fse", rt::Decimal::fromString(r.fse))
            .insert();
    // Only rows with bz 0 count toward the uses total, which takes codes 1 and 3: 30 + (-50.5) =
    // -20.5, so the failed 1000 adds nothing.
    EXPECT_EQ(lsz_ljje(), rt::Decimal::fromString("-20.5"));
    // The adds total takes codes 2 and 4: 12.25 + (-2) = 10.25, so the account opening of 500
    // (code 6) is not counted.
    EXPECT_EQ(get_czje(), rt::Decimal::fromString("10.25"));
}

} // namespace
