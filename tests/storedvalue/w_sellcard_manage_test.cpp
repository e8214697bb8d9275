// The card recharge window: the level test, the add-points window at opening, the card
// lookup with its refusals, the recharge through the add-points window and the ways out.
#include "core/globals.h"
#include "earning/w_addvalue.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "storedvalue/w_sellcard_manage.h"
#include "support/session.h"

namespace {

class Recharge : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        ASSERT_EQ(g_cardlen, 6);
        support::member("000001").set("name", "李四").set("dw", "百货公司").set("bm", "财务部")
            .set("ye", rt::Decimal(25)).set("scye", rt::Decimal(40))
            .set("scfsrq", QDateTime(QDate(2024, 1, 2), QTime(9, 30))).insert();
    }
    // Opens the window; the add-points window it opens first is left at once without a word.
    w_sellcard_manage &open_window()
    {
        harness.on_open("w_addvalue", [](rt::Window &w) { rt::Close(&w); });
        return harness.open<w_sellcard_manage>();
    }
    static QStringList fields(w_sellcard_manage &w)
    {
        QStringList out;
        for (rt::SingleLineEdit *f : {&w.sle_1, &w.sle_2, &w.sle_3, &w.sle_4, &w.sle_5, &w.sle_7, &w.sle_8, &w.sle_9})
            out << f->Text();
        return out;
    }
};

// Every level but the administrator's is refused before the window shows; the administrator
// (or a session without a level) sees the add-points window first.
TEST_F(Recharge, OnlyTheAdministratorRecharges)
{
    for (const char *lev : {"0", "8", "1"}) {
        SCOPED_TRACE(lev);
        g_lev = lev;
        harness.clear_boxes();
        harness.answer_next("提示", rt::Ok);
        harness.open("w_sellcard_manage");
        EXPECT_EQ(last_box(), "提示 / 非主管不能直接充值!");
        EXPECT_FALSE(harness.is_open("w_sellcard_manage"));
    }
    const auto add_value_opened = [&] {
        return std::count(harness.opened().begin(), harness.opened().end(), QString("w_addvalue"));
    };
    EXPECT_EQ(add_value_opened(), 0);
    for (const char *lev : {"9", ""}) {
        SCOPED_TRACE(lev);
        g_lev = lev;
        const auto before = add_value_opened();
        auto &w = open_window();
        EXPECT_EQ(add_value_opened(), before + 1);
        EXPECT_TRUE(w.sle_1.isFocused());
        w.cb_2.click();
    }
}

// The lookup: the length test names g_cardlen, an unknown number empties all eight fields,
// a card not in the normal state keeps what the fields show, a normal card fills them.
TEST_F(Recharge, TheLookupRefusesOrFillsTheFields)
{
    support::member("000002").set("bz", 1).insert();
    auto &w = open_window();
    harness.answer_next("错误!", rt::Ok);
    w.sle_1.type("12345");
    w.sle_1.leave();
    EXPECT_EQ(last_box(), "错误! / 卡号必须为6位!");
    EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);

    w.sle_1.type("000001");
    w.sle_1.leave();
    EXPECT_EQ(fields(w), (QStringList{"000001", "李四", "百货公司", "财务部", "40", "25", "2024-01-02", "0"}));
    EXPECT_EQ(vg_cardno, "000001");

    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("000002");
    w.sle_1.leave();
    EXPECT_EQ(last_box(), "提示 / 卡状态错!");
    EXPECT_EQ(fields(w).mid(1), (QStringList{"李四", "百货公司", "财务部", "40", "25", "2024-01-02", "0"}));
    EXPECT_EQ(vg_cardno, "000001");

    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("000009");
    w.sle_1.leave();
    EXPECT_EQ(last_box(), "提示 / 卡号不存在! 请重新输入!");
    EXPECT_EQ(fields(w), QStringList(8, QString()));
    // No card was found: "确定" opens nothing and only empties the fields.
    const size_t opened = harness.opened().size();
    w.cb_1.click();
    EXPECT_EQ(harness.opened().size(), opened);
    w.cb_2.click();
}

// A recharge: the add-points window posts the card looked up in swipe mode, and only its
// "insert_ok" brings the success box; a word left from before is no recharge.
TEST_F(Recharge, TheSuccessBoxFollowsOnlyAPostingOfTheAddPointsWindow)
{
    g_hkbz = "0";
    vg_cardno = "999999";
    harness.answer_next("提示", rt::Ok);   // the add-points window at opening: no such card
    auto &w = harness.open<w_sellcard_manage>();
    harness.clear_boxes();
    w.sle_1.type("000001");
    w.sle_1.leave();

    harness.on_open<w_addvalue>([&](w_addvalue &a) {
        a.sle_10.type("10");
        harness.answer_next("提示", rt::Ok);
        a.p_2.click();
    });
    harness.answer_next("提示", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "提示 / 充值成功! 按回车继续!");
    EXPECT_EQ(committed("select ye from sell_user where id = '000001'"), "35");
    EXPECT_EQ(fields(w), QStringList(8, QString()));
    EXPECT_TRUE(w.sle_1.isFocused());

    // The add-points window left without a posting: no success box, though the message
    // record still held the last word.
    w.sle_1.type("000001");
    w.sle_1.leave();
    harness.clear_boxes();
    rt::message().StringParm = "insert_ok";
    harness.on_open("w_addvalue", [](rt::Window &a) { rt::Close(&a); });
    w.cb_1.click();
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(committed("select ye from sell_user where id = '000001'"), "35");
    w.cb_2.click();
}

// Enter in the card field looks the number up and then presses the default button "确定".
TEST_F(Recharge, EnterInTheCardFieldLooksUpAndRecharges)
{
    auto &w = open_window();
    harness.on_open("w_addvalue", [](rt::Window &a) { rt::CloseWithReturn(&a, "insert_ok"); });
    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("000001");
    w.sle_1.pressEnter();
    harness.settle();
    EXPECT_EQ(last_box(), "提示 / 充值成功! 按回车继续!");
    EXPECT_EQ(vg_cardno, "000001");
    EXPECT_EQ(fields(w), QStringList(8, QString()));
    w.cb_2.click();
}

// "退出" answers "insert_ok"; Enter on it and Escape close without a word.
TEST_F(Recharge, ExitAnswersInsertOkAndEnterOrEscapeNoWord)
{
    auto &w = open_window();
    rt::message().StringParm.clear();
    w.cb_2.click();
    EXPECT_EQ(rt::message().StringParm, "insert_ok");

    for (int key : {int(rt::KeyEnter), int(rt::KeyEscape)}) {
        SCOPED_TRACE(key);
        rt::message().StringParm.clear();
        auto &v = open_window();
        v.cb_2.pressKey(key);
        EXPECT_FALSE(harness.is_open("w_sellcard_manage"));
        EXPECT_EQ(rt::message().StringParm, "");
    }
}

} // namespace
