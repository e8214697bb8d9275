// A transfer or a clearing run killed at any step: the process ends between two of its
// statements (or right after its COMMIT), the database is opened again, and every card's
// balance equals the balance of its newest journal row; a transfer is there whole or not at all.
#include "cardmgmt_fixture.h"

#include "cardmgmt/card_transfer.h"
#include "cardmgmt/points_clearing.h"
#include "support/killed.h"

#include <QFile>

namespace cardmgmttest {
namespace {

class Kill : public CardMgmt {
protected:
    // Each card starts with its balance, its cumulative points and one journal row carrying the
    // same amount, so the invariant checked after every kill already holds at the start.
    void SetUp() override
    {
        CardMgmt::SetUp();
        for (const auto &[id, ye] : {std::pair{"000001", "120.5"}, {"000002", "30"}, {"000003", "7.25"}}) {
            card(id, ye, ye);
            support::journal(id).set("fse", rt::Decimal::fromString(ye)).set("ye", rt::Decimal::fromString(ye))
                .insert();
        }
        // The connection is closed before the file is copied, so the snapshot is taken with no
        // session open on it.
        rt::sqlca().disconnect();
        // QFile::copy does not overwrite an existing file, so any old snapshot is removed first.
        QFile::remove(harness.path("data/points.start"));
        ASSERT_TRUE(QFile::copy(harness.database(), harness.path("data/points.start")));
    }
    void every_balance_equals_its_newest_journal_row()
    {
        // 000888 is the transfer's new card; where it does not exist, both reads run over no row
        // and must still agree.
        for (const char *id : {"000001", "000002", "000003", "000888"})
            EXPECT_EQ(balance(id), journal_balance(id)) << id;
    }
    void start_again()
    {
        // Every case restores the snapshot, so each kill point starts from the same three cards.
        QFile::remove(harness.database());
        ASSERT_TRUE(QFile::copy(harness.path("data/points.start"), harness.database()));
    }
};

TEST_F(Kill, ATransferCutShortIsThereWholeOrNotAtAll)
{
    // Only Done, reached after the COMMIT has gone through, must show the transfer; a kill at any
    // earlier step, the COMMIT included, must leave no trace.
    const struct { TransferStep at; bool done; } cases[] = {
        {TransferStep::OpenNew, false},    {TransferStep::ReadNew, false}, {TransferStep::CloseOld, false},
        {TransferStep::JournalOut, false}, {TransferStep::JournalIn, false}, {TransferStep::Commit, false},
        {TransferStep::Done, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.at));
        start_again();
        support::killed_at<TransferStep>(harness, c.at, [](const std::function<void(TransferStep)> &step) {
            transfer_card({"000001", "000888", "2012-06-23 10:30:05", "系统管理员"}, step);
        });
        every_balance_equals_its_newest_journal_row();
        // A completed transfer creates 000888, sets the old card's state to 3 and writes two
        // journal rows, tsncode 8 and 9.
        EXPECT_EQ(rows("sell_user where id = '000888'"), c.done ? "1" : "0");
        EXPECT_EQ(member_value("bz", "000001"), c.done ? "3" : "0");
        EXPECT_EQ(rows("lsz where tsncode in (8, 9)"), c.done ? "2" : "0");
    }
}

TEST_F(Kill, AClearingRunCutShortClearsEverybodyOrNobody)
{
    const struct { ClearStep at; bool done; } cases[] = {
        {ClearStep::Journal, false}, {ClearStep::Clear, false}, {ClearStep::Commit, false}, {ClearStep::Done, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.at));
        start_again();
        support::killed_at<ClearStep>(harness, c.at, [](const std::function<void(ClearStep)> &step) {
            // Last-transaction mode on the session day selects all three cards, so a completed run
            // writes three tsncode 7 rows and zeroes 120.5.
            ClearRun run;
            run.selection.mode = ClearMode::LastTransaction;
            run.selection.last = QDate(2012, 6, 23);
            run.when = "2012-06-23 10:30:05";
            run.operator_name = "系统管理员";
            clear_points(run, step);
        });
        every_balance_equals_its_newest_journal_row();
        EXPECT_EQ(rows("lsz where tsncode = 7"), c.done ? "3" : "0");
        EXPECT_EQ(balance("000001"), c.done ? "0" : "120.5");
    }
}

} // namespace
} // namespace cardmgmttest
