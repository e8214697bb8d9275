// Opening the use-points window: permission, the card that counts, the refusals, the member
// panel, typed entry, searches and keys.
#include "spending_fixture.h"

#include "runtime/keyboard.h"

namespace {

using spendingtest::Spending;

class Opening : public Spending {
protected:
    static bool entry_disabled(w_usepoint &w)
    {
        return !w.sle_10.Enabled() && !w.ddlb_1.Enabled() && !w.p_2.Enabled();
    }
};

// A handed-over card, a swiped card, and the refusals that close the window or leave it open
// without a member to post to.
TEST_F(Opening, TheCardThatCountsAndTheRefusals)
{
    support::member("000001").set("name", "张三").insert();
    support::member("000002").set("bz", "1").insert();
    support::member("000003").set("name", "过期").set("valid", QDateTime(QDate(2024, 3, 4), QTime())).insert();
    support::member("000004").set("valid", QDateTime(QDate(2024, 3, 5), QTime())).insert();
    struct Case {
        const char *mode, *swiped, *parm;
        QStringList boxes;
        bool stays, loaded;
    } cases[] = {
        {"1", "", "000001", {}, true, true},
        {"0", "000001", "", {}, true, true},
        {"0", "000001", "12", {}, true, true},
        {"1", "", "000004", {}, true, true},
        {"0", "FFFFFF", "", {"错误! / 划卡、划卡器错误或卡号有误!"}, false, false},
        {"0", "000009", "", {"提示 / 卡号不存在!"}, false, false},
        {"1", "", "000002", {"提示 / 卡状态错!"}, false, false},
        {"1", "", "000003", {"错误! / 该VIP卡已过期!"}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.swiped) + "/" + c.parm);
        harness.clear_boxes();
        g_hkbz = c.mode;
        vg_cardno = c.swiped;
        for (const QString &b : c.boxes) harness.answer_next(b.section(" / ", 0, 0), rt::Ok);
        harness.open("w_usepoint", c.parm);
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(harness.is_open("w_usepoint"), c.stays);
        if (!c.stays) continue;
        auto &w = *dynamic_cast<w_usepoint *>(harness.window("w_usepoint"));
        EXPECT_EQ(entry_disabled(w), !c.loaded);
        EXPECT_EQ(w.loadedCard().isEmpty(), !c.loaded);
        if (c.loaded) {
            EXPECT_TRUE(vg_cardno.isEmpty());
            EXPECT_TRUE(w.sle_10.isFocused());
        } else {
            // Nothing of the refused member shows.
            EXPECT_EQ(w.sle_2.Text(), "");
            EXPECT_EQ(w.sle_9.Text(), "");
        }
        w.p_1.click();
    }
}

// Without the use-points permission no member is read and the window closes.
TEST_F(Opening, WithoutThePermissionTheWindowCloses)
{
    run("update oper set lev = '0', prems = '10111111' where id = '9999'");
    support::member("000001").insert();
    harness.answer_next("提示！", rt::Ok);
    harness.open("w_usepoint", "000001");
    EXPECT_FALSE(harness.is_open("w_usepoint"));
    EXPECT_EQ(box_texts(), QStringList{"提示！ / 该用户没有使用积分卡的权限！"});
}

// A window opened without a card number never takes a word left in the message record for a
// card number: typed entry starts with empty lists and white search fields.
TEST_F(Opening, AStaleWordInTheMessageRecordIsNoCardNumber)
{
    support::member("000001").insert();
    rt::message().StringParm = "000001";
    auto &w = harness.open<w_usepoint>();
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_TRUE(w.loadedCard().isEmpty());
    EXPECT_EQ(w.sle_2.Text(), "");
    EXPECT_TRUE(w.p_9.Visible());
    EXPECT_TRUE(w.sle_1.isFocused());
    EXPECT_EQ(w.ddlb_1.TotalItems(), 0);
}

// A typed card number loads the member and fills the lists once per row; a search by name,
// ID number or mobile number with one match loads it the same way; none or several say so
// and empty the field.
TEST_F(Opening, TypedCardNumbersAndSearchesLoadTheMember)
{
    support::member("000123").set("name", "王芳").set("zjhm", "110101").set("shouji", "13900000000")
        .set("ye", rt::Decimal(12)).insert();
    support::member("000124").set("name", "重名").insert();
    support::member("000125").set("name", "重名").insert();
    run("delete from jfdhsp");
    run("insert into jfdhsp (jfdhsp, frist) values ('茶杯', 1)");
    auto &w = harness.open<w_usepoint>();
    w.sle_1.type("123");
    w.sle_1.pressEnter();
    EXPECT_EQ(w.sle_1.Text(), "000123");
    EXPECT_EQ(w.sle_2.Text(), "王芳");
    EXPECT_EQ(w.sle_9.Text(), "12");
    EXPECT_EQ(w.loadedCard(), "000123");
    // The lookup leaves its card number for the swipe window.
    EXPECT_EQ(vg_cardno, "000123");
    w.sle_1.type("000123");
    w.sle_1.pressEnter();
    EXPECT_EQ(w.ddlb_1.TotalItems(), 1);
    EXPECT_EQ(w.ddlb_1.Text(), "茶杯");

    struct Search {
        rt::SingleLineEdit *field;
        const char *text, *box;
    } searches[] = {
        {&w.sle_2, "王芳", ""},
        {&w.sle_zjhm, "110101", ""},
        {&w.sle_13, "13900000000", ""},
        {&w.sle_2, "无人", "提示！ / 系统中未找到该姓名的客户！"},
        {&w.sle_2, "重名", "提示！ / 输入的姓名在系统中存在重复，请用其他信息查询！"},
        {&w.sle_zjhm, "999", "提示！ / 系统中无该证件号码的客户！"},
        {&w.sle_13, "1", "提示！ / 系统中未找到该手机号码的客户！"},
    };
    for (const Search &s : searches) {
        SCOPED_TRACE(s.text);
        harness.clear_boxes();
        w.sle_1.setText("");
        if (*s.box) harness.answer_next("提示！", rt::Ok);
        s.field->type(s.text);
        s.field->pressEnter();
        if (*s.box) {
            EXPECT_EQ(last_box(), s.box);
            EXPECT_EQ(s.field->Text(), "");
        } else {
            EXPECT_TRUE(harness.boxes().empty());
            EXPECT_EQ(w.sle_1.Text(), "000123");
        }
    }
}

// Escape closes without a result word; Left or Down on the exit picture moves to the confirm
// picture, Enter there closes.
TEST_F(Opening, EscapeAndTheExitPicture)
{
    support::member("000001").insert();
    auto &w = open_on("000001");
    for (int key : {rt::KeyLeftArrow, rt::KeyDownArrow}) {
        w.p_1.focus();
        w.p_1.pressKey(key);
        EXPECT_TRUE(w.p_2.isFocused()) << key;
    }
    w.p_1.focus();
    w.p_1.pressKey(rt::KeyUpArrow);
    EXPECT_TRUE(w.p_1.isFocused());
    w.p_1.pressEnter();
    EXPECT_FALSE(harness.is_open("w_usepoint"));
    EXPECT_NE(rt::message().StringParm, "insert_ok");
}

} // namespace
