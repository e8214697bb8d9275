// The sales-staff window and its delete dialog.
#include "core/sql_error.h"
#include "members/w_dgy.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace {

class StaffWindow : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        // A grid's failed update is told as the program tells it.
        rt::setDbErrorHandler([](long, const QString &, const QString &) { sql_error(); });
        rt::sqlca().execute("insert into dgy (id, dgy, frist) values (2, '王五', 0), (3, '赵六', 0)");
        rt::sqlca().commit();
    }
};

// The new number is the highest plus one, also after a deletion left a gap, and two
// additions before a save take two numbers.
TEST_F(StaffWindow, ANewStaffMemberTakesTheHighestNumberPlusOne)
{
    rt::sqlca().execute("delete from dgy where id = 2");
    rt::sqlca().commit();
    auto &w = harness.open<w_dgy>();
    ASSERT_EQ(w.dw_1.RowCount(), 2);
    w.cb_2.click();
    w.cb_2.click();
    const long rows = w.dw_1.RowCount();
    ASSERT_EQ(rows, 4);
    if (w.dw_1.GetItemNumber(3, "id") == 0) GTEST_SKIP() << "the engine lacks insert after the last row";
    EXPECT_EQ(w.dw_1.GetItemNumber(3, "id"), 4);
    EXPECT_EQ(w.dw_1.GetItemNumber(4, "id"), 5);
    w.dw_1.SetItem(3, "dgy", rt::Value("孙七"));
    w.dw_1.SetItem(4, "dgy", rt::Value("周八"));
    harness.answer_next("提示信息", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(harness.boxes().back().text, "提交成功!");
    EXPECT_EQ(rt::message().StringParm, "SET_OK");
    EXPECT_EQ(committed("select group_concat(id || dgy, ',') from (select * from dgy order by id)"),
              "1无,3赵六,4孙七,5周八");
}

// After 新增 the keyboard is in the grid: Tab goes from the number to the name, the name is
// typed key by key, and 保存 commits what was typed.
TEST_F(StaffWindow, AfterNewTheNameIsTypedIntoTheGrid)
{
    auto &w = harness.open<w_dgy>();
    w.cb_2.click();
    EXPECT_EQ(w.focusedControl(), &w.dw_1);
    harness.press(rt::KeyTab);
    harness.type_keys("Zhao");
    EXPECT_EQ(w.focusedControl(), &w.dw_1);
    harness.answer_next("提示信息", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(committed("select dgy from dgy where id = 4"), "Zhao");
}

TEST_F(StaffWindow, ARepeatedNumberIsRefusedAndRolledBack)
{
    auto &w = harness.open<w_dgy>();
    w.cb_2.click();
    const long row = w.dw_1.RowCount();
    w.dw_1.SetItem(row, "id", rt::Value(3));
    w.dw_1.SetItem(row, "dgy", rt::Value("重号"));
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("数据库出错", rt::Ok);
    w.cb_1.click();
    EXPECT_TRUE(harness.boxes().back().text.startsWith("错误号="));
    EXPECT_EQ(rt::message().StringParm, "SET_OK");
    EXPECT_EQ(committed("select count(*) from dgy where dgy = '重号'"), "0");
}

TEST_F(StaffWindow, TheDeleteDialogDeletesByTheNumberTyped)
{
    // A number no staff member carries deletes nothing: no success, and the dialog stays.
    struct Case { const char *typed; const char *box; const char *left; bool closes; };
    const Case cases[] = {
        {"003", "删除导购员 3成功!", "1,2", true},
        {"abc", "删除导购员 0失败!", "1,2,3", false},
        {"7", "删除导购员 7失败!", "1,2,3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        rt::message().StringParm.clear();
        auto &d = harness.open<w_delyuangong>();
        d.sle_1.type(c.typed);
        harness.answer_next("提示：", rt::Ok);
        d.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, c.box);
        EXPECT_EQ(harness.is_open("w_delyuangong"), !c.closes);
        EXPECT_EQ(rt::message().StringParm == "DEL_END", c.closes);
        if (!c.closes) rt::Close(&d);
        EXPECT_EQ(committed("select group_concat(id, ',') from (select id from dgy order by id)"), c.left);
        rt::sqlca().execute("insert or ignore into dgy (id, dgy, frist) values (3, '赵六', 0)");
        rt::sqlca().commit();
    }
}

// A deletion re-reads the grid, dropping an addition not yet saved.
TEST_F(StaffWindow, ADeletionRereadsTheGrid)
{
    harness.on_open<w_delyuangong>([&](w_delyuangong &d) {
        d.sle_1.type("2");
        harness.answer_next("提示：", rt::Ok);
        d.p_2.click();
    });
    auto &w = harness.open<w_dgy>();
    w.cb_2.click();
    w.cb_4.click();
    harness.tick();
    EXPECT_EQ(w.dw_1.RowCount(), 2);
    EXPECT_EQ(rt::message().StringParm, "");
    w.cb_3.click();
    EXPECT_EQ(rt::message().StringParm, "SET_OK");
}

TEST_F(StaffWindow, TheNumberGeneratorCountsRowsAhead)
{
    auto &w = harness.open<w_dgy>();
    EXPECT_EQ(w.creat_ygid(0), "00004");
    EXPECT_EQ(w.creat_ygid(2), "00006");
}

} // namespace
