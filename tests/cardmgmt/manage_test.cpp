// The card-management hub: its counts, the buttons an operator may use, the recount on
// "reflash", the exit words, what each button opens by click and by key, the arrow keys and
// the recycling of closed card numbers.
#include "cardmgmt/w_manage.h"
#include "cardmgmt_fixture.h"

#include "mainwindow/main.h"
#include "runtime/keyboard.h"

namespace cardmgmttest {
namespace {

class Manage : public CardMgmt {
protected:
    // An operator of the level and permission string given (NULL when null), logged in.
    void login_operator(const char *lev, const char *prems)
    {
        // A null permission string is stored as SQL NULL rather than as quoted text.
        run(QStringLiteral("insert into oper (id, name, passwd, lev, flag, prems) values ('0001', '李主管', '1', '%1', "
                           "'0', %2)")
                .arg(QString::fromUtf8(lev),
                     prems ? QStringLiteral("'%1'").arg(QString::fromUtf8(prems)) : QStringLiteral("NULL")));
        // The globals are set so that the hub treats this operator as the one logged in.
        g_oprid = "0001";
        g_name = "李主管";
        g_lev = QString::fromUtf8(lev);
    }
    QStringList counts(const w_manage &w) const
    {
        return {w.sle_1.Text(), w.sle_2.Text(), w.sle_3.Text(), w.sle_4.Text(), w.sle_5.Text()};
    }
    // Every window the hub opens is answered: its parameter is recorded and it is closed.
    void record_children()
    {
        // Each child window is closed as soon as it opens, so a button that opens one returns to
        // the hub at once and child_ and title_ hold what it opened.
        for (const char *name : {"w_transfer", "w_updcard", "w_jfql", "w_validalarm", "w_rwrite", "w_readcard"})
            harness.on_open(QString::fromUtf8(name), [this](rt::Window &w) {
                child_ = w.name() + (w.parm().isEmpty() ? QString() : QStringLiteral(" ") + w.parm());
                title_ = w.Title();
                rt::Close(&w);
            });
    }
    QString child_, title_;
};

TEST_F(Manage, CountsByStateAndInAll)
{
    {
        auto &w = harness.open<w_manage>();
        // Counts are shown with a leading space.
        EXPECT_EQ(counts(w), (QStringList{" 0", " 0", " 0", " 0", " 0"}));
        rt::Close(&w);
    }
    const struct { const char *id; int bz; } cards[] = {
        {"000001", 0}, {"000002", 0}, {"000003", 1}, {"000004", 2}, {"000005", 3}, {"000006", 7}};
    // The fields count states 0, 1, 2 and 3 in order and sle_5 counts every card, so two 0s, one
    // each of 1, 2 and 3, and a 7 give 2, 1, 1, 1 and 6.
    for (const auto &c : cards) card(c.id, "0", "0", c.bz);
    auto &w = harness.open<w_manage>();
    // A state that is none of the four counts in the total only.
    EXPECT_EQ(counts(w), (QStringList{" 2", " 1", " 1", " 1", " 6"}));
}

TEST_F(Manage, ButtonsFollowTheLevelAndThePermissionString)
{
    struct Case { const char *lev, *prems; bool admin_only, edit, rewrite; };
    // Level 9 enables every button even with a permission string of all zeros; at other levels the
    // admin buttons stay greyed and the edit and rewrite buttons follow the string.
    for (const Case &c : {Case{"9", "00000000", true, true, true}, Case{"8", "11110001", false, true, false},
                          Case{"0", "00000010", false, false, true}}) {
        SCOPED_TRACE(std::string(c.lev) + " " + c.prems);
        // The previous case's operator row is deleted so the insert under the same id does not
        // collide.
        run("delete from oper where id = '0001'");
        login_operator(c.lev, c.prems);
        auto &w = harness.open<w_manage>();
        for (rt::Control *b : std::initializer_list<rt::Control *>{&w.pb_3, &w.pb_2, &w.pb_1})
            EXPECT_EQ(b->Enabled(), c.admin_only) << b->name().toStdString();
        EXPECT_EQ(w.cb_4.Enabled(), c.edit);
        EXPECT_EQ(w.cb_3.Enabled(), c.rewrite);
        for (rt::Control *b : std::initializer_list<rt::Control *>{&w.pb_4, &w.cb_2, &w.cb_5, &w.cb_6, &w.cb_9})
            EXPECT_TRUE(b->Enabled()) << b->name().toStdString();
        rt::Close(&w);
    }
}

TEST_F(Manage, AMissingPermissionStringGreysTheEditAndTheRewriteAfterTwoBoxes)
{
    login_operator("8", nullptr);
    harness.answer_next("错误！", rt::Ok);
    harness.answer_next("错误！", rt::Ok);
    auto &w = harness.open<w_manage>();
    // Exactly two error boxes appear, each answered by one of the queued Ok replies.
    EXPECT_EQ(harness.boxes().size(), 2u);
    EXPECT_FALSE(w.cb_4.Enabled());
    EXPECT_FALSE(w.cb_3.Enabled());
}

TEST_F(Manage, OnlyReflashMakesTheTimerCountAgainAndOnlyOnce)
{
    card("000001", "0");
    auto &w = harness.open<w_manage>();
    ASSERT_EQ(w.sle_5.Text(), " 1");
    card("000002", "0");
    rt::Message &message = rt::message();
    // Neither an empty word nor "sell_ok", "insert_ok" or "onflash" triggers a recount, even with
    // g_message set, and the timer leaves the word as it found it.
    for (const char *word : {"", "sell_ok", "insert_ok", "onflash"}) {
        message.StringParm = QString::fromUtf8(word);
        g_message = "sell_ok";
        harness.tick();
        EXPECT_EQ(w.sle_5.Text(), " 1") << word;
        EXPECT_EQ(message.StringParm, QString::fromUtf8(word));
    }
    message.StringParm = "reflash";
    harness.tick();
    EXPECT_EQ(w.sle_5.Text(), " 2");
    EXPECT_EQ(w.sle_1.Text(), " 2");
    // After recounting, the timer swaps "reflash" for "onflash", so the card added next is not
    // counted on the following tick.
    EXPECT_EQ(message.StringParm, "onflash");
    card("000003", "0");
    harness.tick();
    EXPECT_EQ(w.sle_5.Text(), " 2");
}

TEST_F(Manage, TheExitLeavesItsWordAndEscapeLeavesNone)
{
    struct Case { const char *how, *word; };
    for (const Case &c : {Case{"click", "sell_ok"}, Case{"enter", "insert_ok"}, Case{"escape", "kept"}}) {
        SCOPED_TRACE(c.how);
        rt::message().StringParm = "kept";
        auto &w = harness.open<w_manage>();
        const std::string how = c.how;
        // A click on p_1 leaves "sell_ok", Enter leaves "insert_ok", and Escape closes the hub
        // without touching the word, so "kept" remains.
        if (how == "click") w.p_1.click();
        else if (how == "enter") w.p_1.pressKey(rt::KeyEnter);
        else w.cb_2.pressKey(rt::KeyEscape);
        EXPECT_FALSE(harness.is_open("w_manage"));
        EXPECT_EQ(rt::message().StringParm, QString::fromUtf8(c.word));
    }
}

TEST_F(Manage, EachButtonOpensItsWindowByClickAndByEnter)
{
    record_children();
    auto &w = harness.open<w_manage>();
    struct Case { rt::Control *button; bool enter; const char *opens; };
    // Click and Enter differ on some buttons: Enter on pb_4 or pb_1 opens nothing, and cb_5 lists
    // expiring cards on a click but opens the freeze editor on Enter.
    const Case cases[] = {
        {&w.pb_4, false, "w_transfer"},        {&w.pb_4, true, ""},
        {&w.pb_1, true, ""},                   {&w.pb_3, false, "w_updcard card_xh"},
        {&w.pb_3, true, "w_updcard card_xh"},  {&w.pb_2, false, "w_jfql"},
        {&w.pb_2, true, "w_jfql"},             {&w.cb_9, false, "w_updcard card_jdg"},
        {&w.cb_9, true, "w_updcard card_jdg"}, {&w.cb_6, false, "w_updcard card_gs"},
        {&w.cb_6, true, "w_updcard card_gs"},  {&w.cb_5, false, "w_validalarm"},
        {&w.cb_5, true, "w_updcard card_dj"},  {&w.cb_4, false, "w_rwrite updcard"},
        {&w.cb_4, true, "w_rwrite updcard"},   {&w.cb_3, false, "w_rwrite rwrite"},
        {&w.cb_3, true, "w_rwrite rwrite"},    {&w.cb_2, false, "w_readcard"},
        {&w.cb_2, true, "w_readcard"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->name().toStdString() + (c.enter ? " Enter" : " click"));
        child_.clear();
        // The flag is cleared so the read-card case proves the hub itself sets it to "w_testcard".
        vg_open_flag.clear();
        if (c.enter) {
            c.button->pressKey(rt::KeyEnter);
        } else if (auto *p = dynamic_cast<rt::PictureButton *>(c.button)) {
            p->click();
        } else {
            dynamic_cast<rt::CommandButton *>(c.button)->click();
        }
        // The alarm is a window of its own: the hub does not wait for it.
        if (rt::Window *alarm = harness.window("w_validalarm")) rt::Close(alarm);
        EXPECT_EQ(child_, QString::fromUtf8(c.opens));
        if (child_ == "w_readcard") {
            EXPECT_EQ(vg_open_flag, "w_testcard");
        }
        // The hub stays open behind every child it opens.
        EXPECT_TRUE(harness.is_open("w_manage"));
    }
}

// The expiry button lists expiring cards on a click and freezes a card on Enter.
TEST_F(Manage, TheExpiryButtonListsOnAClickAndFreezesOnEnter)
{
    record_children();
    auto &w = harness.open<w_manage>();
    w.cb_5.pressKey(rt::KeyEnter);
    EXPECT_EQ(title_, "冻结处理");
    w.cb_5.click();
    EXPECT_EQ(title_, "即将到期卡提醒");
}

TEST_F(Manage, GreyedButtonsActNeitherOnAClickNorOnEnter)
{
    // Level 0 greys the admin buttons whatever the permission string, and a greyed button ignores
    // both a click and Enter.
    login_operator("0", "11111111");
    record_children();
    auto &w = harness.open<w_manage>();
    w.pb_3.click();
    w.pb_2.click();
    w.pb_1.click();
    w.pb_3.pressKey(rt::KeyEnter);
    EXPECT_EQ(child_, "");
}

TEST_F(Manage, ArrowKeysMoveTheFocusFromButtonToButton)
{
    auto &w = harness.open<w_manage>();
    struct Case { rt::Control *from; int key; rt::Control *to; };
    // Up and down move within a column and left and right between columns; at an edge the focus
    // stays put, except that p_1 goes to cb_2 below and to cb_9 above.
    const Case cases[] = {
        {&w.pb_3, rt::KeyRightArrow, &w.pb_1}, {&w.pb_3, rt::KeyLeftArrow, &w.cb_6},
        {&w.pb_3, rt::KeyDownArrow, &w.pb_2},  {&w.pb_3, rt::KeyUpArrow, &w.pb_3},
        {&w.pb_2, rt::KeyRightArrow, &w.pb_1}, {&w.pb_2, rt::KeyLeftArrow, &w.cb_9},
        {&w.pb_2, rt::KeyUpArrow, &w.pb_3},    {&w.cb_9, rt::KeyUpArrow, &w.cb_6},
        {&w.cb_9, rt::KeyRightArrow, &w.pb_2}, {&w.cb_9, rt::KeyDownArrow, &w.cb_9},
        {&w.cb_6, rt::KeyRightArrow, &w.pb_3}, {&w.cb_6, rt::KeyDownArrow, &w.cb_9},
        {&w.cb_6, rt::KeyUpArrow, &w.cb_5},    {&w.cb_5, rt::KeyDownArrow, &w.cb_6},
        {&w.cb_5, rt::KeyUpArrow, &w.cb_4},    {&w.cb_4, rt::KeyDownArrow, &w.cb_5},
        {&w.cb_4, rt::KeyUpArrow, &w.cb_3},    {&w.cb_3, rt::KeyDownArrow, &w.cb_4},
        {&w.cb_3, rt::KeyUpArrow, &w.cb_2},    {&w.cb_2, rt::KeyDownArrow, &w.cb_3},
        {&w.cb_2, rt::KeyUpArrow, &w.cb_2},    {&w.p_1, rt::KeyDownArrow, &w.cb_2},
        {&w.p_1, rt::KeyUpArrow, &w.cb_9},     {&w.pb_4, rt::KeyUpArrow, &w.pb_4},
        {&w.pb_1, rt::KeyLeftArrow, &w.pb_1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from->name().toStdString() + " " + std::to_string(c.key));
        c.from->pressKey(c.key);
        EXPECT_EQ(w.focusedControl(), c.to) << (w.focusedControl() ? w.focusedControl()->name().toStdString() : "");
    }
}

// With two keys down the first one asked wins: the clearing button asks the arrows first.
TEST_F(Manage, OnTheClearingButtonAnArrowHeldWithEnterWins)
{
    record_children();
    auto &w = harness.open<w_manage>();
    // With Right held, Enter on pb_2 only moves the focus; with Down held, Enter on cb_6 still
    // opens its editor, so that button checks Enter first.
    harness.hold(rt::KeyRightArrow);
    w.pb_2.pressKey(rt::KeyEnter);
    harness.release(rt::KeyRightArrow);
    EXPECT_EQ(child_, "");
    EXPECT_EQ(w.focusedControl(), &w.pb_1);
    harness.hold(rt::KeyDownArrow);
    w.cb_6.pressKey(rt::KeyEnter);
    harness.release(rt::KeyDownArrow);
    EXPECT_EQ(child_, "w_updcard card_gs");
}

// --- Recycling the numbers of closed cards ---------------------------------------------------

class Recycle : public Manage {
protected:
    void SetUp() override
    {
        Manage::SetUp();
        // 000001 stays active while 000002 and 000003 are closed with state 3; only 000002 has a
        // journal row.
        card("000001", "10");
        card("000002", "0", "0", 3);
        card("000003", "0", "0", 3);
        support::journal("000002").insert();
    }
    void ask(int first, int second = 0)
    {
        harness.answer_next("提示！", first);
        // A second answer of 0 means the first reply ends the exchange, so no second question is
        // expected.
        if (second) harness.answer_next("再次提示！", second);
    }
};

TEST_F(Recycle, NoToEitherQuestionChangesNothing)
{
    auto &w = harness.open<w_manage>();
    // A No to the first question shows one box and a Yes then a No shows two, giving the three
    // boxes counted afterwards.
    for (const auto &[first, second] : {std::pair{rt::No, 0}, std::pair{rt::Yes, rt::No}}) {
        ask(first, second);
        w.pb_1.click();
        EXPECT_EQ(rows("sell_user where bz = 3"), "2");
        EXPECT_EQ(rt::message().StringParm, "");
    }
    EXPECT_EQ(harness.boxes().size(), 3u);
}

TEST_F(Recycle, ClosedCardsGoCommittedBeforeTheSuccessBoxAndTheHubCountsAgain)
{
    auto &w = harness.open<w_manage>();
    ASSERT_EQ(w.sle_4.Text(), " 2");
    ask(rt::Yes, rt::Yes);
    QString seen;
    // The current handler is taken out so the wrapper can chain to it, after reading the row count
    // when the success box appears.
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        if (t == "提示") seen = rows("sell_user");
        return previous(t, x, i, b, d);
    });
    harness.answer_next("提示", rt::Ok);
    w.pb_1.click();
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(harness.boxes().back().text, "操作成功！您可以重新使用已销户的积分卡号了！");
    // One remaining row at the moment of the success box proves the closed cards were deleted and
    // committed before it was shown; their journal row is kept.
    EXPECT_EQ(seen, "1");
    EXPECT_EQ(rows("lsz where user_id = '000002'"), "1");
    EXPECT_EQ(rt::message().StringParm, "reflash");
    // The "reflash" left by the recycling makes the next tick recount: no closed cards remain and
    // one card in all.
    harness.tick();
    EXPECT_EQ(w.sle_4.Text(), " 0");
    EXPECT_EQ(w.sle_5.Text(), " 1");
}

TEST_F(Recycle, WithoutClosedCardsThereIsNothingToRecycle)
{
    // With every card active there is nothing to recycle, so the hub shows its own box and leaves
    // no word.
    run("update sell_user set bz = 0");
    auto &w = harness.open<w_manage>();
    ask(rt::Yes, rt::Yes);
    harness.answer_next("提示！", rt::Ok);
    w.pb_1.click();
    EXPECT_EQ(harness.boxes().back().text, "系统中没有销户的积分卡！无需回收！");
    EXPECT_EQ(rt::message().StringParm, "");
}

TEST_F(Recycle, AFailedCommitIsReportedAndSendsNoReflash)
{
    auto &w = harness.open<w_manage>();
    support::HeldReadLock reader(harness.database());
    ASSERT_TRUE(reader.held());
    ask(rt::Yes, rt::Yes);
    harness.answer_next("数据库错误", rt::Ok);
    w.pb_1.click();
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    EXPECT_EQ(rt::message().StringParm, "");
    long closed = 0;
    // The count is read straight through the session, confirming that both closed cards survived
    // the failed COMMIT.
    rt::sqlca().select_into("select count(*) from sell_user where bz = 3", {}, {&closed});
    EXPECT_EQ(closed, 2);
}

// --- main's card-management picture ------------------------------------------------------------

TEST_F(Manage, MainsCardManagementPictureOpensTheHub)
{
    bool hub = false;
    harness.on_open("w_manage", [&](rt::Window &w) {
        // The check is that the window main opens as "w_manage" really is the hub's own type.
        hub = dynamic_cast<w_manage *>(&w) != nullptr;
        rt::Close(&w);
    });
    harness.strict_boxes(false);
    auto &m = harness.open<main>();
    m.p_5.click();
    EXPECT_TRUE(hub);
}

} // namespace
} // namespace cardmgmttest
