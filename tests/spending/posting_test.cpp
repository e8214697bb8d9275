// Using points and reversing a use: the entry tests, the member row, the journal row, the
// commit, the failures and the receipt, driven through the use-points window.
#include "spending_fixture.h"

#include "runtime/keyboard.h"
#include "spending/use_points.h"
#include "support/harness.h"

namespace {

using spendingtest::Spending;

class Posting : public Spending {
protected:
    void SetUp() override
    {
        Spending::SetUp();
        support::member("000001")
            .set("dw", "百货公司").set("name", "李四")
            .set("ye", rt::Decimal(100)).set("scye", rt::Decimal(140)).set("jfcs", 3)
            .set("scfsrq", QDateTime(QDate(2024, 1, 2), QTime(9, 0)))
            .insert();
    }
    void reset_member(const char *ye) { run(QString("update sell_user set ye = %1, scye = 140, jfcs = 3, bz = 0, "
                                                    "scfsrq = '2024-01-02 09:00:00' where id = '000001'").arg(ye)); }
};

// The entry test against the balance shown: empty, zero (also text that is no number and
// blanks), more than 0.01 above the balance with the excess, and what passes.
TEST(UseEntry, RefusesEmptyZeroAndExcessAndPassesTheRest)
{
    struct Case {
        const char *entry, *shown;
        UseEntryCheck::Outcome outcome;
        const char *excess;
    } cases[] = {
        {"", "100", UseEntryCheck::Empty, ""},
        {"0", "100", UseEntryCheck::Zero, ""},
        {"0.000001", "100", UseEntryCheck::Zero, ""},
        {"abc", "100", UseEntryCheck::Zero, ""},
        {"   ", "100", UseEntryCheck::Zero, ""},
        {"30", "100", UseEntryCheck::Ok, ""},
        {"100.01", "100", UseEntryCheck::Ok, ""},
        {"100.02", "100", UseEntryCheck::Excess, "0.02"},
        {"-30", "70", UseEntryCheck::Ok, ""},
        {"-10", "-50", UseEntryCheck::Excess, "40"},
        {"5", "", UseEntryCheck::Excess, "5"},
        {"-5", "", UseEntryCheck::Ok, ""},
        // An excess beyond the money range is decided by its sign.
        {"-922337203685477", "922337203685477", UseEntryCheck::Ok, ""},
        {"922337203685477", "-922337203685477", UseEntryCheck::Excess, "922337203685477"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.shown);
        const UseEntryCheck r = check_use_entry(c.entry, c.shown);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == UseEntryCheck::Excess) {
            EXPECT_EQ(r.excess.toString(), c.excess);
        }
    }
}

// A use lowers the balance and stamps the date; a reversal raises it and lowers the count;
// one journal row each, and the window closes with "insert_ok".
TEST_F(Posting, UseAndReversalUpdateTheMemberAndWriteOneJournalRow)
{
    struct Case {
        const char *start, *entry, *ye, *jfcs, *scfsrq, *tsncode, *fse;
    } cases[] = {
        {"100", "30", "70", "3", "2024-03-05 10:20:30", "1", "30"},
        {"70", "-30", "100", "2", "2024-01-02 09:00:00", "3", "-30"},
        {"100", "100.01", "-0.01", "3", "2024-03-05 10:20:30", "1", "100.01"},
    };
    int rows = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        reset_member(c.start);
        harness.clear_boxes();
        rt::message().StringParm.clear();
        auto &w = open_on("000001");
        ASSERT_TRUE(w.p_2.Enabled());
        post(w, c.entry);
        EXPECT_EQ(harness.boxes().back().text, QString("请再次确认使用积分额:[") + c.entry + "]分?");
        EXPECT_FALSE(harness.is_open("w_usepoint"));
        EXPECT_EQ(rt::message().StringParm, "insert_ok");
        EXPECT_EQ(member("ye"), c.ye);
        EXPECT_EQ(member("scye"), "140");
        EXPECT_EQ(member("jfcs"), c.jfcs);
        EXPECT_EQ(member("scfsrq"), c.scfsrq);
        EXPECT_EQ(journal_rows(), QString::number(++rows));
        EXPECT_EQ(newest("tsncode"), c.tsncode);
        EXPECT_EQ(newest("fse"), c.fse);
        EXPECT_EQ(newest("ye"), c.ye);
        EXPECT_EQ(newest("rq"), "2024-03-05 10:20:30");
        EXPECT_EQ(newest("user_id"), "000001");
        EXPECT_EQ(newest("user_name"), "李四");
        EXPECT_EQ(newest("user_dw"), "百货公司");
        EXPECT_EQ(newest("bz"), "0");
        EXPECT_EQ(newest("beiyong1"), g_name);
        EXPECT_EQ(newest("jfdhsp"), "<null>");
    }
}

// The redemption goods go into jfsp, the pre-selected staff into dgy.
TEST_F(Posting, TheRedeemedGoodsAndTheStaffGoIntoTheJournal)
{
    run("insert into jfdhsp (jfdhsp, frist) values ('茶杯', 0)");
    run("update dgy set frist = 0");
    run("insert into dgy (id, dgy, frist) values (2, '王五', 1)");
    auto &w = open_on("000001");
    w.ddlb_1.choose("茶杯");
    post(w, "5");
    EXPECT_EQ(newest("jfsp"), "茶杯");
    EXPECT_EQ(newest("dgy"), "王五");
    EXPECT_EQ(committed("select frist from jfdhsp where jfdhsp = '茶杯'"), "1");
}

// Refused entries and Cancel write nothing and leave the window open with the entry.
TEST_F(Posting, RefusedEntriesAndCancelChangeNothing)
{
    auto &w = open_on("000001");
    struct Case {
        const char *entry, *box;
        rt::Icon icon;
    } cases[] = {
        {"", "错误 / 输入必须是数字!", rt::Icon::StopSign},
        {"0", "错误！ / 要使用的积分不能为零！", rt::Icon::Information},
        {"abc", "错误！ / 要使用的积分不能为零！", rt::Icon::Information},
        {"100.02", "错误！ / 要使用的积分不能大于原有的积分！0.02", rt::Icon::Information},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        harness.clear_boxes();
        w.sle_10.setText(c.entry);
        harness.answer_next(QString(c.box).section(" / ", 0, 0), rt::Ok);
        w.p_2.click();
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(last_box(), c.box);
        EXPECT_EQ(harness.boxes().back().icon, c.icon);
        EXPECT_TRUE(w.sle_10.isFocused());
    }
    harness.clear_boxes();
    post(w, "10", rt::Cancel);
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(w.sle_10.Text(), "10");
    EXPECT_TRUE(harness.is_open("w_usepoint"));
    EXPECT_EQ(member("ye"), "100");
    EXPECT_EQ(journal_rows(), "0");
}

// Every failed posting rolls back, says "使用积分失败!" and keeps the window open: a balance
// changed since it was shown, a card frozen since it was loaded, points with more decimals
// than the balance keeps.
TEST_F(Posting, AFailedPostingRollsBackAndLeavesTheWindowOpen)
{
    struct Case {
        const char *what, *entry, *meanwhile;
    } cases[] = {
        {"balance changed elsewhere", "30", "update sell_user set ye = 90 where id = '000001'"},
        {"card frozen since the load", "30", "update sell_user set bz = 1 where id = '000001'"},
        {"five decimals", "1.00005", ""},
        {"a balance beyond the money range", "-922337203685477", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_member("100");
        harness.clear_boxes();
        rt::message().StringParm.clear();
        auto &w = open_on("000001");
        if (*c.meanwhile) run(c.meanwhile);
        const QString ye = member("ye");
        harness.answer_next("错误", rt::Ok);
        post(w, c.entry);
        EXPECT_EQ(last_box(), "错误 / 使用积分失败!");
        EXPECT_TRUE(harness.is_open("w_usepoint"));
        EXPECT_EQ(member("ye"), ye);
        EXPECT_EQ(journal_rows(), "0");
        EXPECT_NE(rt::message().StringParm, "insert_ok");
        w.p_1.click();
    }
}

// A card number typed over the loaded member's, without a successful load, never receives
// the posting: the posting goes to the last loaded card only, and a refused lookup leaves none.
TEST_F(Posting, OnlyTheLastSuccessfullyLoadedCardIsPosted)
{
    support::member("000002").set("ye", rt::Decimal(100)).set("bz", "1").insert();
    auto &w = open_on("000001");
    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("000002");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "提示 / 卡状态错!");
    EXPECT_TRUE(w.loadedCard().isEmpty());
    EXPECT_FALSE(w.p_2.Enabled());
    EXPECT_EQ(w.sle_9.Text(), "");
    EXPECT_EQ(member("ye", "000002"), "100");
    EXPECT_EQ(member("ye"), "100");
}

// A commit that cannot write is rolled back and reported; no receipt and no "insert_ok".
TEST_F(Posting, ACommitThatFailsIsReportedAndNothingIsPrintedOrReported)
{
    set_ini("PRINT", "PRINT_FLAG", "1");
    auto &w = open_on("000001");
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("错误", rt::Ok);
        post(w, "10");
        EXPECT_EQ(harness.boxes().end()[-2].title, "数据库错误");
        EXPECT_EQ(last_box(), "错误 / 使用积分失败!");
        EXPECT_TRUE(harness.is_open("w_usepoint"));
        EXPECT_TRUE(harness.printer().jobs().empty());
        EXPECT_NE(rt::message().StringParm, "insert_ok");
    }
    EXPECT_EQ(member("ye"), "100");
    EXPECT_EQ(journal_rows(), "0");
}

// With the print setting on, the receipt follows the commit; the window closes either way.
TEST_F(Posting, TheReceiptFollowsTheCommit)
{
    set_ini("PRINT", "PRINT_FLAG", "1");
    auto &w = open_on("000001");
    EXPECT_TRUE(w.cbx_1.Checked());
    EXPECT_TRUE(w.cb_1.Visible());
    harness.answer_next("打印提示", rt::Ok);
    harness.answer_next("打   印   完   成", rt::Ok);
    post(w, "1");
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    ASSERT_EQ(harness.printer().jobs().size(), 1u);
    EXPECT_EQ(harness.printer().jobs()[0].name, "交易清单打印");
    EXPECT_TRUE(harness.printer().jobs()[0].closed);
    EXPECT_EQ(member("ye"), "99");
}

// Unticking the print box stores the setting and hides the reprint button.
TEST_F(Posting, ThePrintBoxStoresTheSetting)
{
    set_ini("PRINT", "PRINT_FLAG", "1");
    auto &w = open_on("000001");
    w.cbx_1.click();
    EXPECT_FALSE(w.cb_1.Visible());
    EXPECT_EQ(rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", ""), "0");
}

// Enter on the confirm picture posts and keeps the focus after a refusal; Left and Down move
// to the exit picture, Right and Up do nothing.
TEST_F(Posting, KeysOnTheConfirmPicture)
{
    auto &w = open_on("000001");
    for (int key : {rt::KeyRightArrow, rt::KeyUpArrow}) {
        w.p_2.focus();
        w.p_2.pressKey(key);
        EXPECT_TRUE(w.p_2.isFocused()) << key;
    }
    for (int key : {rt::KeyLeftArrow, rt::KeyDownArrow}) {
        w.p_2.focus();
        w.p_2.pressKey(key);
        EXPECT_TRUE(w.p_1.isFocused()) << key;
    }
    w.p_2.focus();
    harness.answer_next("错误", rt::Ok);
    w.p_2.pressEnter();
    EXPECT_EQ(last_box(), "错误 / 输入必须是数字!");
    EXPECT_TRUE(w.p_2.isFocused());
    w.sle_10.type("3");
    w.p_2.focus();
    harness.answer_next("提示", rt::Ok);
    w.p_2.pressEnter();
    EXPECT_EQ(member("ye"), "97");
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

} // namespace
