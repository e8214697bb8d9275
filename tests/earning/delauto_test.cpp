// Deleting a conversion scheme by its number: success only for a committed deletion of an
// existing scheme, the failure box otherwise, and "DEL_END" on every way out but a failure.
#include "earning_fixture.h"

#include "earning/w_delauto.h"
#include "support/harness.h"

namespace {

using earningtest::Earning;

class DelAuto : public Earning {
protected:
    void SetUp() override
    {
        Earning::SetUp();
        for (int id : {1, 3}) run(QString("insert into autopoints (id, class, org, chang, weishu) values (%1, 1, 10, 1, '1')").arg(id));
        rt::message().StringParm.clear();
    }
    QString ids() const { return committed("select group_concat(id, ',') from (select id from autopoints order by id)"); }
};

TEST_F(DelAuto, DeletesAnExistingSchemeAndRefusesTheOthers)
{
    struct Case {
        const char *typed, *box, *left;
        bool closes;
    } cases[] = {
        {"9", "提示： / 删除自动积分序号 9失败!", "1,3", false},
        {"", "提示： / 删除自动积分序号 0失败!", "1,3", false},
        {"abc", "提示： / 删除自动积分序号 0失败!", "1,3", false},
        {" 3 ", "提示： / 删除自动积分序号 3成功!", "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        harness.clear_boxes();
        auto &w = harness.is_open("w_delauto") ? *dynamic_cast<w_delauto *>(harness.window("w_delauto"))
                                               : harness.open<w_delauto>();
        EXPECT_TRUE(w.sle_1.isFocused());
        w.sle_1.setText(c.typed);
        harness.answer_next("提示：", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(last_box(), c.box);
        EXPECT_EQ(ids(), c.left);
        EXPECT_EQ(harness.is_open("w_delauto"), !c.closes);
        EXPECT_EQ(rt::message().StringParm == "DEL_END", c.closes);
    }
}

// A deletion whose commit cannot write is rolled back and reported as a failure.
TEST_F(DelAuto, ADeletionThatCannotBeCommittedIsAFailure)
{
    auto &w = harness.open<w_delauto>();
    w.sle_1.setText("1");
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("提示：", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(last_box(), "提示： / 删除自动积分序号 1失败!");
        EXPECT_TRUE(harness.is_open("w_delauto"));
    }
    EXPECT_EQ(ids(), "1,3");
}

// Leaving the field warns about a number without a scheme; the exit picture says "DEL_END".
TEST_F(DelAuto, TheNumberIsCheckedAndTheExitReportsTheEnd)
{
    auto &w = harness.open<w_delauto>();
    harness.answer_next("提示：", rt::Ok);
    w.sle_1.type("7");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "提示： / 该序号不存在!");
    EXPECT_EQ(w.sle_1.SelectedText(), "7");
    harness.clear_boxes();
    w.sle_1.type("1");
    w.sle_1.pressEnter();
    EXPECT_TRUE(harness.boxes().empty());
    w.p_1.click();
    EXPECT_FALSE(harness.is_open("w_delauto"));
    EXPECT_EQ(rt::message().StringParm, "DEL_END");
    EXPECT_EQ(ids(), "1,3");
}

} // namespace
