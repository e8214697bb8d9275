// The price-list payment window: opening refusals, the member lookup, the line entry by
// Enter, the payment and its refusals, a COMMIT that fails and a payment killed at any step.
#include "core/globals.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "storedvalue/price_payment.h"
#include "storedvalue/w_post.h"
#include "support/killed.h"
#include "support/session.h"

namespace {

class Post : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        g_hkbz = "0";
        support::member("000001").set("name", "李四").set("dw", "百货公司")
            .set("ye", rt::Decimal(100)).set("scye", rt::Decimal(140)).insert();
    }
    // Opened after a swipe of `cardno`.
    w_post &open_swiped(const QString &cardno)
    {
        vg_cardno = cardno;
        return harness.open<w_post>();
    }
    // Types the lines (unit price, quantity) into the grid with Enter after each value, as the
    // operator does.
    void type_lines(w_post &w, const std::vector<std::pair<const char *, const char *>> &lines)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            const long row = long(i) + 1;
            ASSERT_EQ(w.dw_1.rowCount(), row);
            ASSERT_EQ(w.dw_1.editItem(row, "unitprice", lines[i].first), 1);
            w.dw_1.pressEnter();
            ASSERT_EQ(w.dw_1.GetColumn(), 3);
            ASSERT_EQ(w.dw_1.editItem(row, "sell_num", lines[i].second), 1);
            w.dw_1.pressEnter();
        }
    }
    QString journal(const char *column) const
    {
        return support::committedValue(harness.database(),
                              QString("select %1 from lsz order by lsh desc limit 1").arg(column).toUtf8().constData());
    }
    QString ye() const { return committed("select ye from sell_user where id = '000001'"); }
};

// Balance 100, lines 20 x 2 and 10 x 1 closed by a zero-price line: the balance becomes 50,
// the cumulative points stay, one journal row of code 1, and the window closes "insert_ok".
TEST_F(Post, PaysTheListFromTheBalanceWithOneJournalRow)
{
    auto &w = open_swiped("000001");
    EXPECT_EQ(w.sle_2.Text(), "李四");
    EXPECT_EQ(w.sle_3.Text(), "百货公司");
    EXPECT_EQ(w.sle_4.Text(), "100元");
    EXPECT_EQ(vg_cardno, "");
    type_lines(w, {{"20", "2"}, {"10", "1"}, {"0", "1"}});
    EXPECT_EQ(w.dw_1.GetItemString(3, "id"), "3");
    EXPECT_TRUE(w.p_2.isFocused());
    w.p_2.click();

    EXPECT_FALSE(harness.is_open("w_post"));
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(ye(), "50");
    EXPECT_EQ(committed("select scye from sell_user where id = '000001'"), "140");
    EXPECT_EQ(committed("select count(*) from lsz"), "1");
    EXPECT_EQ(journal("tsncode"), "1");
    EXPECT_EQ(journal("fse"), "50");
    EXPECT_EQ(journal("ye"), "50");
    EXPECT_EQ(journal("bz"), "0");
    EXPECT_EQ(journal("user_id"), "000001");
    EXPECT_EQ(journal("user_name"), "李四");
    EXPECT_EQ(journal("user_dw"), "百货公司");
    EXPECT_EQ(committed("select group_concat(id || ':' || unitprice || 'x' || sell_num, ' ') from sell_temp"),
              "1:20x2 2:10x1 3:0x1");
}

// Lists that are refused: a total above the balance, only zero lines; nothing changes and
// the window closes. A negative total pays back with code 3, a total equal to the balance
// empties it.
TEST_F(Post, RefusedListsChangeNothingAndOthersPayExactly)
{
    run("insert into sell_temp (id, unitprice, sell_num) values (7, 1, 1)");
    struct Case {
        std::vector<std::pair<const char *, const char *>> lines;
        const char *box, *ye, *tsncode;
    } cases[] = {
        {{{"100", "1.5"}, {"0", "1"}}, "提示信息 / 余额不足!帐户余额为100元", "100", ""},
        {{{"0", "2"}}, "错误 / 数据保存失败!", "100", ""},
        {{{"-20", "1"}, {"0", "1"}}, "", "120", "3"},
        {{{"100", "1"}, {"0", "1"}}, "", "0", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        harness.clear_boxes();
        rt::message().StringParm.clear();
        auto &w = open_swiped("000001");
        type_lines(w, c.lines);
        if (*c.box) harness.answer_next("", rt::Ok);
        w.p_2.click();
        EXPECT_FALSE(harness.is_open("w_post"));
        EXPECT_EQ(last_box(), c.box);
        EXPECT_EQ(ye(), c.ye);
        if (*c.box) {
            EXPECT_EQ(rt::message().StringParm, "");
            EXPECT_EQ(committed("select count(*) from lsz"), "0");
            EXPECT_EQ(committed("select group_concat(id) from sell_temp"), "7");
        } else {
            EXPECT_EQ(journal("tsncode"), c.tsncode);
            EXPECT_EQ(journal("ye"), c.ye);
            run("delete from lsz");
            run("update sell_user set ye = 100 where id = '000001'");
            run("delete from sell_temp");
            run("insert into sell_temp (id, unitprice, sell_num) values (7, 1, 1)");
        }
    }
}

// The opening and the lookup refuse with their boxes and close the window.
TEST_F(Post, OpeningAndLookupRefusalsCloseTheWindow)
{
    support::member("000002").set("bz", 1).insert();
    support::member("000003").set("bz", 2).insert();
    support::member("000004").set("bz", 3).insert();
    support::member("000005").set("bz", 7).insert();
    const struct {
        const char *cardno, *box;
    } cases[] = {
        {"FFFFFF", "提示! / 该卡号不存在或该户已销户!"},
        {"12345", "错误! / 卡号有误错误!"},
        {"1234567", "错误! / 卡号有误错误!"},
        {"", "错误! / 读卡器或划卡错误!"},
        {"123", "错误! / 读卡器或划卡错误!"},
        {"000002", "提示! / 该卡已冻结!"},
        {"000003", "提示! / 该卡已挂失!"},
        {"000004", "提示! / 该卡已销户!"},
        {"000005", "提示! / 该卡状态错!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cardno);
        harness.clear_boxes();
        harness.answer_next("", rt::Ok);
        open_swiped(c.cardno);
        EXPECT_EQ(last_box(), c.box);
        EXPECT_FALSE(harness.is_open("w_post"));
    }
    EXPECT_EQ(ye(), "100");
}

// Typed entry: the card is looked up when the operator leaves the field; Enter in the field
// moves on like Tab, so it looks the card up too.
TEST_F(Post, TypedEntryLooksTheCardUpWhenTheFieldIsLeft)
{
    g_hkbz = "1";
    auto &w = harness.open<w_post>();
    EXPECT_TRUE(w.sle_1.isFocused());
    EXPECT_EQ(w.dw_1.rowCount(), 0);
    w.sle_1.type("000001");
    w.sle_1.pressEnter();
    harness.settle();
    EXPECT_EQ(w.sle_2.Text(), "李四");
    EXPECT_EQ(w.dw_1.rowCount(), 1);
    EXPECT_TRUE(w.dw_1.isFocused());
}

// Enter in the grid: from the price to the quantity; in the quantity of the last priced line
// a new numbered line; a zero-price line alone goes to the exit picture.
TEST_F(Post, EnterInTheGridMovesOnAppendsAndEndsTheEntry)
{
    auto &w = open_swiped("000001");
    ASSERT_EQ(w.dw_1.editItem(1, "unitprice", "0"), 1);
    w.dw_1.pressEnter();
    ASSERT_EQ(w.dw_1.editItem(1, "sell_num", "1"), 1);
    w.dw_1.pressEnter();
    EXPECT_EQ(w.dw_1.rowCount(), 1);
    EXPECT_TRUE(w.p_1.isFocused());
    w.p_1.click();
    ASSERT_FALSE(harness.is_open("w_post"));

    auto &v = open_swiped("000001");
    ASSERT_EQ(v.dw_1.editItem(1, "unitprice", "5"), 1);
    v.dw_1.pressEnter();
    EXPECT_EQ(v.dw_1.GetColumn(), 3);
    harness.answer_next("提示", rt::Ok);
    EXPECT_EQ(v.dw_1.editItem(1, "sell_num", "0"), -1);
    EXPECT_EQ(last_box(), "提示 / 输入数量应该 > 0");
    ASSERT_EQ(v.dw_1.editItem(1, "sell_num", "2"), 1);
    v.dw_1.pressEnter();
    EXPECT_EQ(v.dw_1.rowCount(), 2);
    EXPECT_EQ(v.dw_1.GetRow(), 2);
    EXPECT_EQ(v.dw_1.GetColumn(), 2);
    EXPECT_EQ(v.dw_1.GetItemString(2, "id"), "2");
}

// The payment charges the card the window looked up, not whatever the card field holds when
// the operator pays.
TEST_F(Post, ThePaymentChargesOnlyTheCardLookedUp)
{
    support::member("000002").set("ye", rt::Decimal(100)).insert();
    auto &w = open_swiped("000001");
    type_lines(w, {{"30", "1"}, {"0", "1"}});
    w.sle_1.setText("000002");
    EXPECT_EQ(w.insert_sell_temp(), 0);
    EXPECT_EQ(ye(), "70");
    EXPECT_EQ(committed("select ye from sell_user where id = '000002'"), "100");
    EXPECT_EQ(journal("user_id"), "000001");
}

// Escape after typing lines closes without a word and leaves nothing pending or stored.
TEST_F(Post, EscapeClosesWithoutAWordAndLeavesNoWorkPending)
{
    run("insert into sell_temp (id, unitprice, sell_num) values (7, 1, 1)");
    auto &w = open_swiped("000001");
    type_lines(w, {{"30", "1"}});
    w.dw_1.pressKey(rt::KeyEscape);
    EXPECT_FALSE(harness.is_open("w_post"));
    EXPECT_EQ(rt::message().StringParm, "");
    // The next COMMIT anywhere finds nothing of the window's left to commit.
    rt::sqlca().commit();
    EXPECT_EQ(committed("select group_concat(id) from sell_temp"), "7");
    EXPECT_EQ(ye(), "100");
}

// A COMMIT that cannot write is reported as a failure and nothing is posted.
TEST_F(Post, ACommitThatFailsIsReportedAndNothingIsPosted)
{
    auto &w = open_swiped("000001");
    type_lines(w, {{"30", "1"}, {"0", "1"}});
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("错误", rt::Ok);
        w.p_2.click();
    }
    EXPECT_EQ(box_texts().last(), "错误 / 数据保存失败!");
    EXPECT_FALSE(harness.is_open("w_post"));
    EXPECT_NE(rt::message().StringParm, "insert_ok");
    EXPECT_EQ(ye(), "100");
    EXPECT_EQ(committed("select count(*) from lsz"), "0");
}

// A payment killed at any step (or right after its COMMIT) leaves the card's balance equal
// to the balance of its newest journal row.
TEST_F(Post, APaymentKilledAtAnyStepLeavesTheBalanceOfTheNewestJournalRow)
{
    support::journal("000001").set("fse", rt::Decimal(100)).set("ye", rt::Decimal(100)).insert();
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.disconnect();
    const struct {
        PayStep at;
        const char *ye;
    } cases[] = {
        {PayStep::Lines, "100"},   {PayStep::Total, "100"},   {PayStep::Balance, "100"}, {PayStep::Update, "100"},
        {PayStep::ReadBack, "100"}, {PayStep::Journal, "100"}, {PayStep::Commit, "100"},  {PayStep::Done, "75"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.at));
        support::killed_at<PayStep>(harness, c.at, [](const std::function<void(PayStep)> &step) {
            PricePayment p;
            p.cardno = "000001";
            p.name = "李四";
            p.when = "2024-03-05 10:00:00";
            p.lines = {{1, rt::Decimal(25), rt::Decimal(1)}, {2, rt::Decimal(), rt::Decimal(1)}};
            pay_price_list(p, step);
        });
        EXPECT_EQ(ye(), c.ye);
        EXPECT_EQ(committed("select ye from lsz where user_id = '000001' order by lsh desc limit 1"), c.ye);
        sqlca.connect();
        sqlca.execute("update sell_user set ye = 100 where id = '000001'");
        sqlca.execute("delete from lsz where ye = 75");
        sqlca.commit();
        ASSERT_EQ(sqlca.sqlcode, 0);
        sqlca.disconnect();
    }
    sqlca.connect();
}

} // namespace
