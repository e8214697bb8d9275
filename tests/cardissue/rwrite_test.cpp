// The card data window: loading a card, saving its data (committed) and rewriting its stripe
// through the reader simulator.
#include "cardissue/w_rwrite.h"
#include "sellcard_fixture.h"

namespace cardissue_test {
namespace {

class RWrite : public SellCard {
protected:
    void SetUp() override
    {
        SellCard::SetUp();
        // A fully filled member: the load test checks these values, and the rewrite keeps them.
        support::member("000123")
            .set("name", "王五")
            .set("dw", "一厂")
            .set("zz", "东街")
            .set("shengri", "1980-03-05")
            .set("srlx", "公历")
            .set("valid", "2030-06-30 00:00:00")
            .set("dgy", "小李")
            .insert();
        support::member("000124").set("name", "赵六").insert();
        // State 3 is refused when loaded, as a refusal case checks.
        support::member("000300").set("bz", 3).insert();
    }
    // Types a short number and presses Enter. The load pads it to the card length, so "123"
    // becomes 000123 at length 6.
    w_rwrite &open_loaded(const QString &mode, const QString &cardno = "123")
    {
        auto &w = harness.open<w_rwrite>(mode);
        w.sle_1.type(cardno);
        w.sle_1.pressEnter();
        return w;
    }
    // Reads what is committed, so work the window has done but not committed does not show here.
    QString column(const char *col, const QString &id = "000123")
    {
        return committed(QString("select %1 from sell_user where id = '%2'").arg(col, id).toUtf8().constData());
    }
};

// Each card loaded shows the staff list once: the list is refilled, not added to.
TEST_F(RWrite, EveryLoadShowsEachStaffMemberOnce)
{
    auto &w = open_loaded("updcard");
    const int staff = w.ddlb_6.TotalItems();
    ASSERT_GT(staff, 0);
    for (const char *cardno : {"124", "123"}) {
        // setText empties the field, so the typed number replaces the one loaded before instead of
        // adding to it.
        w.sle_1.setText("");
        w.sle_1.type(cardno);
        w.sle_1.pressEnter();
        EXPECT_EQ(w.sle_1.Text(), QString("000") + cardno);
        EXPECT_EQ(w.ddlb_6.TotalItems(), staff) << cardno;
    }
}

TEST_F(RWrite, TheModeWordSetsTitleAndMode)
{
    struct Case { QString parm, title, mode; };
    // Only the exact lowercase words set a mode. "UPDCARD" and the empty word both fall back to
    // the default title with no mode.
    for (const Case &c : {Case{"rwrite", "磁卡重新写磁", "rwrite"}, Case{"updcard", "卡信息修改", "updcard"},
                          Case{"UPDCARD", " ::: 磁卡重写磁 :::", ""}, Case{"", " ::: 磁卡重写磁 :::", ""}}) {
        auto &w = harness.open<w_rwrite>(c.parm);
        EXPECT_EQ(w.Title(), c.title) << c.parm.toStdString();
        EXPECT_EQ(w.g_stringparm, c.mode) << c.parm.toStdString();
        rt::Close(&w);
    }
}

TEST_F(RWrite, ALoadFillsTheFieldsAndTheRewriteModeLocksThem)
{
    auto &u = open_loaded("updcard");
    EXPECT_EQ(u.sle_1.Text(), "000123");
    EXPECT_EQ(u.sle_2.Text(), "王五");
    EXPECT_EQ(u.sle_3.Text(), "一厂");
    // The 1980-03-05 birthday shows as month 3 and day 5. The validity shows its date only, and
    // the lunar box is unchecked for a birthday of type 公历.
    EXPECT_EQ(u.ddlb_4.Text(), "3");
    EXPECT_EQ(u.ddlb_5.Text(), "5");
    EXPECT_EQ(u.sle_10.Text(), "2030-06-30");
    EXPECT_FALSE(u.cbx_1.Checked());
    EXPECT_TRUE(u.sle_2.Enabled());
    EXPECT_TRUE(u.p_2.Enabled());
    rt::Close(&u);

    // The rewrite mode locks the member's data but leaves the validity and the staff list
    // editable, and it puts the focus on the confirm picture.
    auto &r = open_loaded("rwrite");
    EXPECT_FALSE(r.sle_2.Enabled());
    EXPECT_FALSE(r.cbx_1.Enabled());
    EXPECT_TRUE(r.sle_10.Enabled());
    EXPECT_TRUE(r.ddlb_6.Enabled());
    EXPECT_EQ(r.focusedControl(), &r.p_2);
}

// After a refusal nothing of the card loaded before is left to be saved or written.
TEST_F(RWrite, ARefusalClearsTheFieldsAndDisablesTheSave)
{
    struct Case { QString typed, box; };
    // An unknown number, a card in state 3 and a seven-digit number: each must leave no loaded
    // card behind.
    for (const Case &c : {Case{"999", "该卡号不存在!"}, Case{"300", "该卡已销户!"},
                          Case{"1234567", "卡号必须为6位!"}}) {
        auto &w = open_loaded("updcard");
        ASSERT_TRUE(w.p_2.Enabled());
        harness.answer_next("错误!", rt::Ok);
        w.sle_1.setText(QString());
        w.sle_1.type(c.typed);
        w.sle_1.pressEnter();
        EXPECT_EQ(harness.boxes().back().text, c.box);
        EXPECT_EQ(w.sle_2.Text(), "") << c.typed.toStdString();
        EXPECT_EQ(w.ddlb_4.Text(), "");
        EXPECT_FALSE(w.p_2.Enabled()) << c.typed.toStdString();
        // With p_2 disabled the click does nothing, so the window stays open and nothing is saved.
        w.p_2.click();
        EXPECT_TRUE(harness.is_open("w_rwrite"));
        rt::Close(&w);
    }
    EXPECT_EQ(column("name"), "王五");
}

// The number in sle_1 changed by a script, so without a load: the save does nothing.
TEST_F(RWrite, OnlyTheLoadedCardIsSaved)
{
    auto &w = open_loaded("updcard");
    // setText does not load, so the window still holds 000123 as its card. Neither member's name
    // changes.
    w.sle_1.setText("000124");
    w.sle_2.setText("改名");
    w.p_2.click();
    EXPECT_TRUE(harness.is_open("w_rwrite"));
    EXPECT_EQ(column("name", "000124"), "赵六");
    EXPECT_EQ(column("name"), "王五");
}

TEST_F(RWrite, ADataEditIsCommittedBeforeItsSuccessBox)
{
    // Adds 小李 to the staff list, so the stored staff name is an item and shows in the drop-down.
    rt::sqlca().execute("insert into dgy ( id , dgy ) values ( 99 , '小李' )");
    rt::sqlca().commit();
    auto &w = open_loaded("updcard");
    EXPECT_EQ(w.ddlb_6.Text(), "小李");
    w.ddlb_6.choose("小李");
    w.sle_2.setText("王五五");
    w.sle_10.setText("2013-06-30");
    // An empty month makes the saved birthday 1899-12-31, the no-date value checked at the end.
    w.ddlb_4.setText("");
    QString seen;
    // The handler is swapped for nullptr only to get the current one. The wrapper then reads the
    // committed name while the success box is up and passes on to the previous handler, so the
    // scripted answers still work.
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        seen = support::committedValue(harness.database(), "select name from sell_user where id = '000123'");
        return previous(t, x, i, b, d);
    });
    harness.answer_next("改写卡信息", rt::Ok);
    w.p_2.click();
    // Restored at once so later boxes in the test go to the harness's own handler.
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(harness.boxes().back().text, "改写卡信息资料成功!");
    EXPECT_EQ(seen, "王五五");
    EXPECT_FALSE(harness.is_open("w_rwrite"));
    EXPECT_EQ(g_message, "sell_ok");
    // The validity is stored as the date at midnight.
    EXPECT_EQ(column("substr(valid, 1, 19)"), "2013-06-30 00:00:00");
    EXPECT_EQ(column("substr(shengri, 1, 10)"), "1899-12-31");
    EXPECT_EQ(column("dgy"), "小李");
}

// The staff list shows the member's staff member by the whole name, and a save keeps the
// stored name unless the operator chose another, also when the name has left the list.
TEST_F(RWrite, TheStoredStaffNameIsKeptUnlessAnotherIsChosen)
{
    // The staff list is reduced to two names, so 李 and 小李 are stored names that are no items.
    rt::sqlca().execute("delete from dgy");
    rt::sqlca().execute("insert into dgy ( id , dgy ) values ( 1 , '李四' )");
    rt::sqlca().execute("insert into dgy ( id , dgy ) values ( 2 , '王六' )");
    rt::sqlca().commit();
    // A stored name shows only when the whole name is an item: 李 is not matched to 李四. A trailing
    // blank still matches 李四, and the save keeps the stored text blank and all. A choice replaces
    // the stored name even when that name was not on the list.
    struct Case { const char *stored, *shown, *choice, *saved; } cases[] = {
        {"李", "", nullptr, "李"},
        {"小李", "", nullptr, "小李"},
        {"李四 ", "李四", nullptr, "李四 "},
        {"李四", "李四", "王六", "王六"},
        {"小李", "", "李四", "李四"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored + std::string(" -> ") + c.saved);
        // Bound as a parameter so the trailing blank in one case is stored as it is.
        rt::sqlca().execute("update sell_user set dgy = :d where id = '000123'", {{"d", QString(c.stored)}});
        rt::sqlca().commit();
        auto &w = open_loaded("updcard");
        EXPECT_EQ(w.ddlb_6.Text(), c.shown);
        if (c.choice) w.ddlb_6.choose(c.choice);
        harness.answer_next("改写卡信息", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "改写卡信息资料成功!");
        EXPECT_EQ(column("dgy"), c.saved);
    }
}

// Enter on the confirm picture takes the same card-number length as a click.
TEST_F(RWrite, EnterSavesAtTheConfiguredCardLength)
{
    // Length 8, so "123" is padded to 00000123, and Enter must save at this length too.
    g_cardlen = 8;
    support::member("00000123").set("name", "八位").insert();
    auto &w = open_loaded("updcard", "123");
    ASSERT_EQ(w.sle_1.Text(), "00000123");
    w.sle_2.setText("八位卡");
    w.p_2.SetFocus();
    harness.answer_next("改卡信息", rt::Ok);
    w.p_2.pressEnter();
    EXPECT_EQ(column("name", "00000123"), "八位卡");
    EXPECT_FALSE(harness.is_open("w_rwrite"));
}

TEST_F(RWrite, ABirthdayIsCheckedAsOnIssueAndAWrongValidityIsRefused)
{
    struct Case { QString month, day, valid, box; };
    // 30 February and month 13 fail the birthday check, and "abc" fails the validity format. Each
    // refusal keeps the window open with its edits and saves nothing.
    for (const Case &c : {Case{"2", "30", "", "出生日期输入有误!"}, Case{"13", "1", "", "出生日期输入有误!"},
                          Case{"3", "15", "abc", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd"}}) {
        auto &w = open_loaded("updcard");
        w.sle_2.setText("不存");
        w.ddlb_4.setText(c.month);
        w.ddlb_5.setText(c.day);
        w.sle_10.setText(c.valid);
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, c.box);
        EXPECT_TRUE(harness.is_open("w_rwrite"));
        EXPECT_EQ(w.sle_2.Text(), "不存");
        rt::Close(&w);
    }
    EXPECT_EQ(column("name"), "王五");
}

TEST_F(RWrite, ALunarBirthdayIsStoredWithThisYearsSolarDate)
{
    // Today is fixed so the lunar birthday's solar date for this year can be checked.
    harness.set_today(QDate(2012, 5, 1));
    auto &w = open_loaded("updcard");
    w.ddlb_4.setText("1");
    w.ddlb_5.setText("1");
    w.cbx_1.setChecked(true);
    harness.answer_next("改写卡信息", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(column("substr(shengri, 1, 10)"), "1980-01-01");
    EXPECT_EQ(column("srlx"), "农历");
    // Lunar 1/1 falls on 2012-01-23 in the fixed year. It is stored apart, while shengri keeps
    // 1980-01-01 and srlx becomes 农历.
    EXPECT_EQ(column("substr(changshengri, 1, 10)"), "2012-01-23");
}

TEST_F(RWrite, AFailedSaveIsRolledBack)
{
    auto &w = open_loaded("updcard");
    w.sle_2.setText("锁住");
    // While the read lock is held the window's write fails. strict_boxes(false) lets the failure
    // box appear without a scripted answer.
    support::HeldReadLock lock(harness.database());
    ASSERT_TRUE(lock.held());
    harness.strict_boxes(false);
    w.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "改写卡信息资料失败!");
    EXPECT_FALSE(harness.is_open("w_rwrite"));
    // A failed save closes the window without "sell_ok", and the window's transaction, read after
    // the rollback, still holds the old name.
    EXPECT_NE(g_message, "sell_ok");
    rt::Transaction &t = rt::sqlca();
    QString name;
    t.select_into("select name from sell_user where id = '000123'", {}, {&name});
    EXPECT_EQ(name, "王五");
}

// The unit needs a name and the address a unit before they take the focus.
TEST_F(RWrite, TheUnitAndAddressRefuseTheFocusWhileTheFieldBeforeIsEmpty)
{
    auto &w = open_loaded("updcard");
    w.sle_2.setText("");
    w.sle_3.setText("");
    harness.answer_next("错误!", rt::Ok);
    harness.answer_next("错误!", rt::Ok);
    // Focusing the address with the unit and name empty makes the address refuse and pass the
    // focus back to the unit. The unit refuses too and passes it on to the name. That gives two
    // boxes in this order, ending with the focus on the name.
    w.sle_4.SetFocus();
    ASSERT_GE(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[harness.boxes().size() - 2].text, "必须输入单位名!");
    EXPECT_EQ(harness.boxes().back().text, "必须输入姓名!");
    EXPECT_EQ(w.focusedControl(), &w.sle_2);
}

TEST_F(RWrite, TheArrowsOnTheConfirmPictureGoToTheExitAndEnterThereCloses)
{
    auto &w = open_loaded("rwrite");
    ASSERT_EQ(w.focusedControl(), &w.p_2);
    // Down arrow on the confirm picture moves the focus to the exit. Both pictures stay
    // highlighted, and nothing is saved.
    harness.press(40);
    EXPECT_EQ(w.focusedControl(), &w.p_1);
    EXPECT_TRUE(w.p_2.highlighted());
    EXPECT_TRUE(w.p_1.highlighted());
    EXPECT_EQ(column("name"), "王五");
    // Enter on the exit closes the window.
    harness.press(13);
    EXPECT_FALSE(harness.is_open("w_rwrite"));
}

// --- The stripe rewrite ---------------------------------------------------------------------

TEST_F(RWrite, ARewriteWritesTheLoadedCardAndTheTimerCommits)
{
    CardSim &reader = swipe_reader();
    auto &w = open_loaded("rwrite");
    int flag_at_open = -99;
    vg_w_flag = -1;   // an outcome nobody acted on
    // The handler records the flag as the card-write window opens and fires its timer, so the
    // stripe is written inside the click.
    harness.on_open("w_writecard", [&](rt::Window &cw) {
        flag_at_open = vg_w_flag;
        cw.fireTimer();
    });
    w.p_2.click();
    // The stale -1 was reset to 0 before the card-write window opened, so only an outcome of this
    // rewrite can reach the tick.
    EXPECT_EQ(flag_at_open, 0);
    EXPECT_EQ(reader.card(), creat_cardno("000123"));
    EXPECT_EQ(vg_w_flag, 1);
    harness.answer_next("写卡信息", rt::Ok);
    // On its tick the window sees outcome 1, commits, shows success and resets the flag to 0. It
    // then clears the fields and moves the focus to the exit, staying open for the next card.
    harness.tick();
    EXPECT_EQ(harness.boxes().back().text, "磁卡重写磁成功!");
    EXPECT_EQ(vg_w_flag, 0);
    EXPECT_EQ(w.sle_1.Text(), "");
    EXPECT_EQ(w.sle_2.Text(), "");
    EXPECT_EQ(w.focusedControl(), &w.p_1);
    EXPECT_TRUE(harness.is_open("w_rwrite"));
    EXPECT_EQ(column("name"), "王五");
}

// An outcome left in the flag by a card write that another window started is not this
// window's: its ticks show nothing and neither commit nor roll back the work pending then.
TEST_F(RWrite, AnOutcomeLeftBeforeTheWindowOpenedIsIgnored)
{
    // Stale outcomes of both kinds in both modes. An uncommitted update in the shared transaction
    // must stay pending through the ticks: committed still shows 赵六, and the transaction still
    // holds 待定.
    for (const int stale : {1, -1}) {
        for (const char *mode : {"rwrite", "updcard"}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(stale));
            rt::Transaction &t = rt::sqlca();
            t.execute(QStringLiteral("update sell_user set name = '待定' where id = '000124'"));
            ASSERT_EQ(t.sqlcode, 0);
            vg_w_flag = stale;
            auto &w = harness.open<w_rwrite>(mode);
            harness.tick();
            harness.tick();
            EXPECT_EQ(vg_w_flag, stale);
            EXPECT_TRUE(harness.boxes().empty());
            EXPECT_EQ(column("name", "000124"), "赵六");
            QString pending;
            t.select_into(QStringLiteral("select name from sell_user where id = '000124'"), {}, {&pending});
            EXPECT_EQ(pending, "待定");
            rt::Close(&w);
            // Rolled back here so the next pass starts with no pending work.
            t.rollback();
        }
    }
}

TEST_F(RWrite, AFailedRewriteIsRolledBackAndReportedOnceWithTheFlagCleared)
{
    // The family-2 reader refuses the next swipe, so the stripe write fails.
    swipe_reader(2).fail_next_swipe();
    auto &w = open_loaded("rwrite");
    write_when_asked();
    harness.answer_next("错误!", rt::Ok);   // the card-write window's own box
    w.p_2.click();
    ASSERT_NE(vg_w_flag, 0);
    int flag_at_box = -99;
    // Records the flag as the window's failure box shows. Since it is 0, the flag is cleared
    // before the box, so a tick while the box is up cannot report the failure again.
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        flag_at_box = vg_w_flag;
        return previous(t, x, i, b, d);
    });
    harness.answer_next("错误!", rt::Ok);
    harness.tick();
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(harness.boxes().back().text, "磁卡重写磁失败!");
    EXPECT_EQ(flag_at_box, 0);
    const size_t boxes = harness.boxes().size();
    // A further tick adds no box: the failure is reported once.
    harness.tick();
    EXPECT_EQ(harness.boxes().size(), boxes);
    // After a failed rewrite the loaded card stays in the fields, so the operator can try again.
    EXPECT_EQ(w.sle_1.Text(), "000123");
    EXPECT_TRUE(harness.is_open("w_rwrite"));
}

} // namespace
} // namespace cardissue_test
