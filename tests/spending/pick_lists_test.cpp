// The redemption-goods list: choosing or typing a name moves the pre-selection, the clearer
// leaves exactly one "无" row, and a clearing that fails takes itself back.
#include "spending_fixture.h"

#include "earning/clear_jfsp.h"
#include "members/member_lists.h"
#include "spending/clear_jfdhsp.h"

namespace {

using spendingtest::Spending;

class PickLists : public Spending {
protected:
    void SetUp() override
    {
        Spending::SetUp();
        support::member("000001").insert();
        run("delete from jfdhsp");
        run("insert into jfdhsp (jfdhsp, frist) values ('茶杯', 1)");
        run("insert into jfdhsp (jfdhsp, frist) values ('毛巾', 0)");
    }
    QString rows(const char *table) const
    {
        return committed(QByteArray("select group_concat(") + table + " || ':' || frist, ',') from (select * from "
                         + table + " order by id)");
    }
};

TEST_F(PickLists, ChoosingOrTypingANameMovesThePreselection)
{
    auto &w = open_on("000001");
    EXPECT_EQ(w.ddlb_1.Text(), "茶杯");
    w.ddlb_1.choose("毛巾");
    w.ddlb_1.type("花瓶");
    w.ddlb_1.leave();
    // Each choice is saved at once.
    EXPECT_EQ(rows("jfdhsp"), "茶杯:0,毛巾:0,花瓶:1");
}

// OK leaves one "无" row and the list shows it; Cancel leaves the table, the list shows "无".
TEST_F(PickLists, TheClearerLeavesExactlyOnePlaceholder)
{
    auto &w = open_on("000001");
    harness.answer_next("提示", rt::Cancel);
    w.p_3.click();
    EXPECT_EQ(w.ddlb_1.TotalItems(), 1);
    EXPECT_EQ(w.ddlb_1.Text(), "无");
    rt::sqlca().commit();
    EXPECT_EQ(rows("jfdhsp"), "茶杯:1,毛巾:0");
    for (int i = 0; i < 2; ++i) {
        harness.answer_next("提示", rt::Ok);
        w.p_3.click();
        rt::sqlca().commit();
        EXPECT_EQ(rows("jfdhsp"), "无:1");
    }
    EXPECT_EQ(harness.boxes().back().text, "即将清理零时积分兑换商品信息，请确认？");
}

// A delete or an insert that fails: the database-error box, and both statements undone, so
// the table never holds the old rows beside a second placeholder nor ends up empty. The same
// for every clearer built on the one shape.
TEST_F(PickLists, AClearingThatFailsIsTakenBack)
{
    struct Case {
        const char *what, *trigger, *table;
        Clearing (*clear)();
    } cases[] = {
        {"jfdhsp delete refused", "create trigger t before delete on jfdhsp begin select raise(abort, 'no'); end",
         "jfdhsp", clear_jfdhsp},
        {"jfdhsp insert refused", "create trigger t before insert on jfdhsp begin select raise(abort, 'no'); end",
         "jfdhsp", clear_jfdhsp},
        {"jfsp delete refused", "create trigger t before delete on jfsp begin select raise(abort, 'no'); end", "jfsp",
         clear_jfsp},
        {"dgy insert refused", "create trigger t before insert on dgy begin select raise(abort, 'no'); end", "dgy",
         clear_dgy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = rows(c.table);
        run(c.trigger);
        harness.clear_boxes();
        harness.answer_next("提示", rt::Ok);
        harness.answer_next("数据库错误", rt::Ok);
        c.clear();
        EXPECT_EQ(box_texts().size(), 2);
        if (box_texts().size() == 2) { EXPECT_TRUE(box_texts()[1].startsWith("数据库错误")); }
        rt::sqlca().commit();
        EXPECT_EQ(rows(c.table), before);
        run("drop trigger t");
    }
}

} // namespace
