// Opening the add-points window and loading its member: the permission, the settings of the
// configuration file, the three lists, the refusals, and the entry controls that only a
// member who may take points enables.
#include "earning_fixture.h"

#include "runtime/clock.h"
#include "runtime/keyboard.h"

namespace {

using earningtest::Earning;

class Opening : public Earning {
protected:
    void SetUp() override
    {
        Earning::SetUp();
        harness.set_now(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }
    static bool entry_enabled(w_addvalue &w)
    {
        return w.sle_10.Enabled() && w.ddlb_1.Enabled() && w.ddlb_2.Enabled() && w.p_2.Enabled();
    }
    static bool entry_disabled(w_addvalue &w)
    {
        return !w.sle_10.Enabled() && !w.ddlb_1.Enabled() && !w.ddlb_2.Enabled() && !w.p_2.Enabled();
    }
};

TEST_F(Opening, WithoutThePermissionOnlyTheRefusalShows)
{
    run("update oper set lev = '0', prems = '01111111' where id = '9999'");
    set_ini("PRINT", "PRINT_FLAG", "1");
    harness.answer_next("提示！", rt::Ok);
    harness.open("w_addvalue", "000001");
    EXPECT_EQ(last_box(), "提示！ / 该用户没有添加积分卡的权限！");
    EXPECT_FALSE(harness.is_open("w_addvalue"));
}

// Settings of the configuration file: the receipt switch and its reprint button, the
// automatic conversion with its captions and scheme list.
TEST_F(Opening, TheReceiptAndConversionSettingsComeFromTheConfigurationFile)
{
    support::member("000001").insert();
    struct Case {
        const char *print, *autoPoints;
        bool ticked, reprint, converting;
        const char *caption, *unit;
    } cases[] = {
        {"1", "1", true, true, true, "交易金额", "元"},
        {"0", "0", false, false, false, "本次积分", "分"},
        {"", "", false, false, false, "本次积分", "分"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.print) + "/" + c.autoPoints);
        set_ini("PRINT", "PRINT_FLAG", c.print);
        set_ini("SHOW", "AutoPoints", c.autoPoints);
        auto &w = open_on("000001");
        EXPECT_EQ(w.cbx_1.Checked(), c.ticked);
        EXPECT_EQ(w.cb_1.Visible(), c.reprint);
        EXPECT_EQ(w.cbx_2.Checked(), c.converting);
        EXPECT_EQ(w.ddlb_3.Enabled(), c.converting);
        EXPECT_EQ(w.st_9.Text(), c.caption);
        EXPECT_EQ(w.st_unit.Text(), c.unit);
        w.p_1.click();
    }
}

// The scheme list: one item per scheme in the texts of its class, sorted (the mark "、" reads
// before the digits, so "1、" comes before "12、"), with the remembered scheme selected by its id.
TEST_F(Opening, TheSchemeListShowsEachSchemeAndSelectsTheRememberedOne)
{
    support::member("000001").insert();
    run("insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1')");
    run("insert into autopoints (id, class, org, chang, weishu) values (2, 2, 0, 5, '2')");
    run("insert into autopoints (id, class, org, chang, weishu) values (12, 3, 100, 2.5, '0')");
    run("insert into autopoints (id, class, org, chang, weishu) values (3, NULL, NULL, 7, NULL)");
    set_ini("SHOW", "AutoPointsID", "12");
    auto &w = open_on("000001");
    QStringList items;
    for (int i = 1; i <= w.ddlb_3.TotalItems(); ++i) items << w.ddlb_3.Text(i);
    EXPECT_EQ(items, QStringList({"1、10元换算1.00分", "12、按2.50%换算积分", "2、按5.00%换算积分", "3、按7.00%换算积分"}));
    EXPECT_EQ(w.ddlb_3.Text(), "12、按2.50%换算积分");
}

// Refusals on opening: each shows its box and closes the window; an expired card stays shown
// with the entry controls disabled.
TEST_F(Opening, RefusalsOnOpening)
{
    support::member("000001").insert();
    support::member("000002").set("bz", 1).insert();
    support::member("000003").set("valid", QDateTime(QDate(2024, 3, 4), QTime(0, 0))).insert();
    support::member("000004").set("valid", QDateTime(QDate(2024, 3, 4), QTime(0, 0))).set("bz", 2).insert();
    struct Case {
        const char *mode, *swiped, *parm;
        QStringList boxes;
        bool stays;
    } cases[] = {
        {"0", "FFFFFF", "", {"错误! / 划卡、划卡器错误或卡号有误!"}, false},
        {"0", "000009", "", {"提示 / 卡号不存在!"}, false},
        {"1", "", "000002", {"提示 / 卡状态错!"}, false},
        {"1", "", "000003", {"错误! / 该VIP卡已过期!"}, true},
        {"1", "", "000004", {"错误! / 该VIP卡已过期!", "提示 / 卡状态错!"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.boxes.join(", ").toStdString() + c.parm);
        harness.clear_boxes();
        g_hkbz = c.mode;
        vg_cardno = c.swiped;
        for (const QString &b : c.boxes) harness.answer_next(b.section(" / ", 0, 0), rt::Ok);
        harness.open("w_addvalue", c.parm);
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(harness.is_open("w_addvalue"), c.stays);
        if (c.stays) {
            auto &w = *dynamic_cast<w_addvalue *>(harness.window("w_addvalue"));
            EXPECT_TRUE(entry_disabled(w));
            EXPECT_EQ(w.sle_2.Text(), "张三");
            EXPECT_TRUE(w.loadedCard().isEmpty());
            w.p_1.click();
        }
    }
}

// The member panel of a swiped card, and vg_cardno emptied once it is shown.
TEST_F(Opening, ASwipedCardFillsTheMemberPanel)
{
    support::member("000123")
        .set("name", "王芳").set("xb", "女").set("nl", "41").set("zz", "北京路1号").set("dw", "百货公司")
        .set("gddh", "020-1234567").set("shouji", "13911112222").set("zjhm", "440100198203050011")
        .set("shengri", QDateTime(QDate(1982, 3, 5), QTime(0, 0))).set("srlx", "农历").set("qtxx", "老顾客")
        .set("jfcs", 7).set("scye", rt::Decimal::fromString("1200.5")).set("ye", rt::Decimal(330))
        .set("scfsrq", QDateTime(QDate(2012, 6, 23), QTime(14, 5)))
        .set("valid", QDateTime(QDate(1899, 12, 31), QTime(0, 0)))
        .insert();
    g_hkbz = "0";
    vg_cardno = "000123";
    harness.set_today(QDate(2024, 4, 13));   // lunar 3-5 of lunar 2024: the member's birthday
    auto &w = harness.open<w_addvalue>();
    const std::pair<rt::Control *, const char *> shown[] = {
        {&w.sle_1, "000123"}, {&w.sle_2, "王芳"}, {&w.sle_3, "女"}, {&w.sle_4, "41"}, {&w.sle_5, "北京路1号"},
        {&w.sle_6, "百货公司"}, {&w.sle_7, "7"}, {&w.sle_8, "1200.5"}, {&w.sle_9, "330"}, {&w.sle_11, "2012-06-23"},
        {&w.sle_12, "020-1234567"}, {&w.sle_13, "13911112222"}, {&w.sle_zjhm, "440100198203050011"},
        {&w.sle_zjlx, "身份证"}, {&w.sle_17, ""}, {&w.sle_15, "3"}, {&w.sle_14, "5"}, {&w.mle_1, "老顾客"},
    };
    for (const auto &[control, text] : shown) EXPECT_EQ(control->Text(), text) << control->name().toStdString();
    EXPECT_TRUE(w.st_srlx.Visible());
    EXPECT_TRUE(w.p_4.Visible());
    EXPECT_TRUE(w.p_6.Visible());
    EXPECT_FALSE(w.p_9.Visible());
    EXPECT_TRUE(vg_cardno.isEmpty());
    EXPECT_TRUE(entry_enabled(w));
    EXPECT_TRUE(w.sle_10.isFocused());
    EXPECT_EQ(w.loadedCard(), "000123");
}

// Typed-entry mode: nothing is loaded, the lookup fields are white with their pens, and no
// posting is possible until a typed card has loaded; a refused card disables posting again.
TEST_F(Opening, TypedEntryPostsOnlyToTheMemberOfTheLastSuccessfulLoad)
{
    support::member("000001").insert();
    support::member("000002").set("bz", 1).insert();
    vg_cardno = "000001";
    auto &w = harness.open<w_addvalue>();
    EXPECT_TRUE(w.p_9.Visible() && w.p_10.Visible() && w.p_11.Visible() && w.p_12.Visible());
    EXPECT_EQ(w.sle_1.BackColor(), 16777215);
    EXPECT_TRUE(w.sle_1.isFocused());
    EXPECT_TRUE(entry_disabled(w));
    EXPECT_EQ(w.ddlb_1.TotalItems(), 0);

    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("9");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "提示 / 卡号不存在!");
    EXPECT_EQ(w.sle_1.Text(), "000009");
    EXPECT_TRUE(entry_disabled(w));

    w.sle_1.setText("");
    w.sle_1.type(";1?");
    w.sle_1.pressEnter();
    EXPECT_EQ(w.sle_1.Text(), "000001");
    EXPECT_TRUE(entry_enabled(w));
    EXPECT_EQ(w.loadedCard(), "000001");
    EXPECT_EQ(w.ddlb_1.Text(), "无");
    EXPECT_EQ(w.ddlb_2.Text(), "无");

    harness.answer_next("提示", rt::Ok);
    w.sle_1.setText("");
    w.sle_1.type("2");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "提示 / 卡状态错!");
    EXPECT_TRUE(harness.is_open("w_addvalue"));
    EXPECT_TRUE(entry_disabled(w));
    EXPECT_TRUE(w.loadedCard().isEmpty());
    // Two loads leave each pick list with one entry per row.
    EXPECT_EQ(w.ddlb_1.TotalItems(), 1);
    EXPECT_EQ(w.ddlb_2.TotalItems(), 1);

    // An expired card looked up after a loaded member: the panel is emptied and posting is off.
    support::member("000003").set("name", "李四").set("valid", QDateTime(QDate(2024, 3, 4), QTime(0, 0))).insert();
    w.sle_1.setText("");
    w.sle_1.type("1");
    w.sle_1.pressEnter();
    EXPECT_TRUE(entry_enabled(w));
    harness.answer_next("错误!", rt::Ok);
    w.sle_1.setText("");
    w.sle_1.type("3");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "错误! / 该VIP卡已过期!");
    EXPECT_TRUE(harness.is_open("w_addvalue"));
    EXPECT_TRUE(entry_disabled(w));
    EXPECT_TRUE(w.loadedCard().isEmpty());
    EXPECT_EQ(w.sle_2.Text(), "");
    EXPECT_EQ(w.sle_8.Text(), "");
}

TEST_F(Opening, AValidityOfTodayIsValidAndTheDayBeforeIsExpired)
{
    support::member("000001").set("valid", QDateTime(QDate(2024, 3, 5), QTime(0, 0))).insert();
    support::member("000002").set("valid", QDateTime(QDate(2024, 3, 4), QTime(23, 59))).insert();
    auto &w = open_on("000001");
    EXPECT_EQ(w.sle_17.Text(), "2024-03-05");
    EXPECT_TRUE(harness.boxes().empty());
    w.p_1.click();
    harness.answer_next("错误!", rt::Ok);
    open_on("000002");
    EXPECT_EQ(last_box(), "错误! / 该VIP卡已过期!");
}

// The timer reloads the staff list on "SET_OK" and the scheme list on "CHG_AUTOPOINTS", and
// empties only those words.
TEST_F(Opening, TheTimerReloadsAListOnItsWordOnly)
{
    support::member("000001").insert();
    auto &w = open_on("000001");
    run("insert into dgy (id, dgy, frist) values (2, ' 王五 ', 0)");
    run("insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1')");
    rt::message().StringParm = "OTHER";
    harness.tick();
    EXPECT_EQ(rt::message().StringParm, "OTHER");
    EXPECT_EQ(w.ddlb_1.TotalItems(), 1);
    rt::message().StringParm = "SET_OK";
    harness.tick();
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(w.ddlb_1.TotalItems(), 2);
    EXPECT_EQ(w.ddlb_1.FindItem("王五"), 1);   // wang before the delivered 无 (wu)
    EXPECT_EQ(w.ddlb_3.TotalItems(), 0);
    rt::message().StringParm = "CHG_AUTOPOINTS";
    harness.tick();
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(w.ddlb_3.TotalItems(), 1);
}

// Tab visits the entry controls in their order, skips the hidden receipt grid and wraps;
// no member field, lookup field, check box or small picture is reached.
TEST_F(Opening, TabVisitsTheEntryControlsInOrderAndWraps)
{
    support::member("000001").insert();
    set_ini("SHOW", "AutoPoints", "1");
    auto &w = open_on("000001");
    ASSERT_TRUE(w.sle_10.isFocused());
    const std::vector<rt::Control *> order = {&w.ddlb_3, &w.ddlb_2, &w.ddlb_1, &w.p_2, &w.p_1, &w.sle_10};
    for (rt::Control *next : order) {
        harness.press(rt::KeyTab);
        harness.settle();
        EXPECT_TRUE(next->isFocused()) << next->name().toStdString();
    }
}

TEST_F(Opening, EscapeClosesWithoutAResultWordAndEnterInAListMovesOn)
{
    support::member("000001").insert();
    set_ini("SHOW", "AutoPoints", "1");
    auto &w = open_on("000001");
    for (const auto &[from, to] : {std::pair{&w.ddlb_3, &w.ddlb_2}, std::pair{&w.ddlb_2, &w.ddlb_1}}) {
        SCOPED_TRACE(from->name().toStdString());
        from->focus();
        from->pressKey(rt::KeyEnter);
        harness.settle();
        EXPECT_TRUE(to->isFocused());
    }
    w.sle_10.focus();
    w.sle_10.pressKey(rt::KeyEscape);
    EXPECT_FALSE(harness.is_open("w_addvalue"));
    EXPECT_EQ(rt::message().StringParm, "000001");
}

} // namespace

namespace {

// A window opened without a card number never takes a word left in the message record for
// one, even when the word has the card-number length; a refused lookup then empties the panel.
TEST_F(Opening, AStaleWordInTheMessageRecordIsNoCardNumber)
{
    support::member("000001").set("name", "张三").insert();
    support::member("000002").set("bz", "1").insert();
    rt::message().StringParm = "000001";
    auto &w = harness.open<w_addvalue>();
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_TRUE(w.loadedCard().isEmpty());
    EXPECT_EQ(w.sle_2.Text(), "");
    w.sle_1.type("000001");
    w.sle_1.pressEnter();
    EXPECT_EQ(w.sle_2.Text(), "张三");
    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("000002");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "提示 / 卡状态错!");
    EXPECT_EQ(w.sle_2.Text(), "");
    EXPECT_TRUE(w.loadedCard().isEmpty());
    EXPECT_FALSE(w.p_2.Enabled());
}

} // namespace
