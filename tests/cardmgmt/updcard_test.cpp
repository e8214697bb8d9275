// Card state changes: the lookup, the four modes, the write-off when closing, the refusals,
// and failures that are never called a success.
#include "cardmgmt/w_updcard.h"
#include "cardmgmt_fixture.h"

#include "runtime/keyboard.h"

namespace cardmgmttest {
namespace {

// Every test starts from three members. 000001 has bz 0, balance 150.5, scye 900 and a last-use
// date. 000002 starts with bz 2, which ARefusedLookupLeavesNothingToConfirm relies on. 000003
// shows as 销户, so every mode refuses it.
class UpdCard : public CardMgmt {
protected:
    void SetUp() override
    {
        CardMgmt::SetUp();
        support::member("000001")
            .set("name", "王五")
            .set("dw", "一厂")
            .set("zz", "东街")
            .set("ye", rt::Decimal::fromString("150.5"))
            .set("scye", rt::Decimal(900))
            .set("scfsrq", QDateTime(QDate(2012, 5, 4), QTime(9, 0)))
            .insert();
        card("000002", "20", "40", 2);
        card("000003", "0", "0", 3);
    }
    // Opens the window in the given mode and runs the lookup for the typed number, as Enter in
    // sle_1 does.
    w_updcard &looked_up(const QString &mode, const QString &typed = "1")
    {
        auto &w = harness.open<w_updcard>(mode);
        w.sle_1.type(typed);
        w.sle_1.pressEnter();
        return w;
    }
    // Confirms with OK; the boxes that follow are answered by title.
    void confirm(w_updcard &w, std::initializer_list<const char *> then)
    {
        // The first box of every confirmation is the 注意 question. Each later box in then is
        // answered OK in order, so a test lists exactly the boxes it expects after it.
        harness.answer_next("注意", rt::Ok);
        for (const char *title : then) harness.answer_next(QString::fromUtf8(title), rt::Ok);
        w.p_2.click();
    }
};

TEST_F(UpdCard, TheLookupShowsTheCardAndMovesToTheConfirmPicture)
{
    // Spaces and the ; and ? around the number are dropped, and the rest is padded to six digits,
    // so " ;1? " finds 000001.
    auto &w = looked_up("card_gs", " ;1? ");
    EXPECT_EQ(w.Title(), "挂失处理");
    EXPECT_EQ(w.sle_1.Text(), "000001");
    EXPECT_EQ((QStringList{w.sle_2.Text(), w.sle_3.Text(), w.sle_4.Text(), w.sle_5.Text(), w.sle_7.Text(),
                           w.sle_8.Text(), w.sle_9.Text()}),
              (QStringList{"王五", "一厂", "东街", "900", "150.5", "2012-05-04", "正常"}));
    EXPECT_EQ(w.focusedControl(), &w.p_2);
}

TEST_F(UpdCard, EachModeWritesItsStateCommittedAndLeavesReflash)
{
    struct Case { const char *mode, *title, *card, *question, *state; };
    // The second card_jdg case runs on a card already at 0, so lifting a state that is not set
    // still counts as a success.
    for (const Case &c : {Case{"card_gs", "挂失处理", "000001", "对该卡进行挂失/冻结处理,是否确定?", "2"},
                          Case{"card_dj", "冻结处理", "000002", "对该卡进行挂失/冻结处理,是否确定?", "1"},
                          Case{"card_jdg", "解除冻/挂处理", "000002", "对该卡进行解除冻/挂处理,是否确定?", "0"},
                          Case{"card_jdg", "解除冻/挂处理", "000002", "对该卡进行解除冻/挂处理,是否确定?", "0"}}) {
        SCOPED_TRACE(c.mode);
        harness.clear_boxes();
        // Cleared so that a reflash left by the previous case cannot pass this case's check.
        rt::message().StringParm.clear();
        auto &w = looked_up(c.mode, c.card);
        EXPECT_EQ(w.Title(), c.title);
        QString seen;
        // Swapping in nullptr returns the current handler. The wrapper then reads bz when the 提示
        // box appears, so the new state must already be stored when success is reported.
        auto previous = rt::setMessageBoxHandler(nullptr);
        rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
            if (t == "提示") seen = member_value("bz", c.card);
            return previous(t, x, i, b, d);
        });
        confirm(w, {"提示"});
        rt::setMessageBoxHandler(previous);
        // Guards the indexing below: exactly the question and the success box.
        ASSERT_EQ(harness.boxes().size(), 2u);
        EXPECT_EQ(harness.boxes()[0].text, c.question);
        EXPECT_EQ(harness.boxes()[0].buttons, rt::Buttons::OkCancel);
        EXPECT_EQ(harness.boxes()[1].text, "修改卡状态成功!");
        EXPECT_EQ(seen, c.state);
        EXPECT_FALSE(harness.is_open("w_updcard"));
        EXPECT_EQ(rt::message().StringParm, "reflash");
    }
}

TEST_F(UpdCard, ClosingWritesOffTheBalanceWithACodeFiveRow)
{
    auto &w = looked_up("card_xh");
    EXPECT_EQ(w.Title(), "销户处理");
    confirm(w, {"提示"});
    EXPECT_EQ(harness.boxes().back().text, "销户处理成功!");
    EXPECT_EQ(member_value("bz", "000001"), "3");
    // Closing moves the balance 150.5 into scye, replacing 900, sets ye to 0 and leaves scfsrq as
    // it was.
    EXPECT_EQ(number("scye", "sell_user where id = '000001'"), "150.5");
    EXPECT_EQ(balance("000001"), "0");
    EXPECT_EQ(member_value("substr(scfsrq, 1, 10)", "000001"), "2012-05-04");
    // The single journal row has code 5 and a movement of the whole 150.5, leaving 0. beiyong1 is
    // empty or null.
    EXPECT_EQ(value("select tsncode || ' ' || user_name || ' ' || user_dw || ' ' || printf('%g', fse) || ' ' || "
                    "printf('%g', ye) || ' ' || rq || ' ' || coalesce(beiyong1, '') from lsz"),
              "5 王五 一厂 150.5 0 2012-06-23 10:30:05 ");
    EXPECT_EQ(rt::message().StringParm, "reflash");
}

TEST_F(UpdCard, AClosedCardIsRefusedInEveryModeAtTheConfirmation)
{
    // A closed card is refused whatever the mode. The window closes without reflash and without a
    // journal row.
    for (const char *mode : {"card_gs", "card_dj", "card_xh", "card_jdg"}) {
        SCOPED_TRACE(mode);
        rt::message().StringParm.clear();
        auto &w = looked_up(mode, "3");
        EXPECT_EQ(w.sle_9.Text(), "销户");
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "销户卡不能办理此项业务!");
        EXPECT_FALSE(harness.is_open("w_updcard"));
        EXPECT_NE(rt::message().StringParm, "reflash");
    }
    EXPECT_EQ(rows("lsz"), "0");
}

// After a refused number the fields still show the earlier card, but nothing is left to
// confirm: the change never falls on a number that was not looked up.
TEST_F(UpdCard, ARefusedLookupLeavesNothingToConfirm)
{
    struct Case { const char *typed, *box; };
    // One number with no card and one with seven digits: each refusal has its own text.
    for (const Case &c : {Case{"99", "该卡号不存在!"}, Case{"1234567", "卡号必须为6位!"}}) {
        SCOPED_TRACE(c.typed);
        auto &w = looked_up("card_xh");
        harness.answer_next("错误!", rt::Ok);
        w.sle_1.type(QString::fromUtf8(c.typed));
        w.sle_1.pressEnter();
        EXPECT_EQ(harness.boxes().back().text, c.box);
        // The refused entry stays selected, so the next typing replaces it.
        EXPECT_EQ(w.sle_1.SelectedText(), w.sle_1.Text().left(10));
        EXPECT_EQ(w.sle_2.Text(), "王五");
        // With no looked-up card a click asks nothing and writes nothing, and the window stays
        // open.
        w.p_2.click();
        EXPECT_TRUE(harness.is_open("w_updcard"));
        rt::Close(&w);
    }
    // A number put in by a script is not looked up either.
    auto &w = looked_up("card_gs", "2");
    // setText skips the Enter lookup, so the click finds nothing to confirm. Neither card's bz
    // moves.
    w.sle_1.setText("000001");
    w.p_2.click();
    EXPECT_EQ(member_value("bz", "000001"), "0");
    EXPECT_EQ(member_value("bz", "000002"), "2");
    EXPECT_EQ(rows("lsz"), "0");
}

TEST_F(UpdCard, CancelEnterAndTheExitWriteNothing)
{
    auto &w = looked_up("card_xh");
    // Cancel on the 注意 question keeps the window open and writes nothing.
    harness.answer_next("注意", rt::Cancel);
    w.p_2.click();
    EXPECT_TRUE(harness.is_open("w_updcard"));
    // Enter on the confirm picture does nothing: the change needs a click.
    w.p_2.pressKey(rt::KeyEnter);
    EXPECT_TRUE(harness.is_open("w_updcard"));
    // p_1 closes the window without any change and without reflash.
    w.p_1.click();
    EXPECT_FALSE(harness.is_open("w_updcard"));
    EXPECT_EQ(member_value("bz", "000001"), "0");
    EXPECT_NE(rt::message().StringParm, "reflash");
}

// The write-off takes the balance shown; a balance that is then not all gone undoes the close.
TEST_F(UpdCard, AChangedBalanceFieldUndoesTheClose)
{
    auto &w = looked_up("card_xh");
    // The write-off takes 100 of 150.5, leaving 50.5. Because the balance is not all gone, the
    // close is undone: bz, balance and journal stay as before.
    w.sle_7.setText("100");
    confirm(w, {"错误", "错误!"});
    // mid(1) skips the 注意 question: first 销户失败, then 销户处理错误.
    EXPECT_EQ(box_texts().mid(1), (QStringList{"错误 / 销户失败!", "错误! / 销户处理错误!"}));
    EXPECT_FALSE(harness.is_open("w_updcard"));
    EXPECT_EQ(member_value("bz", "000001"), "0");
    EXPECT_EQ(balance("000001"), "150.5");
    EXPECT_EQ(rows("lsz"), "0");
    EXPECT_NE(rt::message().StringParm, "reflash");
}

// A card gone since its lookup changes no row: a failure, and no code-5 row for it.
TEST_F(UpdCard, ACardGoneSinceTheLookupIsAFailure)
{
    struct Case { const char *mode, *failure; };
    for (const Case &c : {Case{"card_gs", "修改卡状态错误!"}, Case{"card_xh", "销户处理错误!"}}) {
        SCOPED_TRACE(c.mode);
        harness.clear_boxes();
        auto &w = looked_up(c.mode, "2");
        // The row vanishes after the lookup, so the confirmation's update changes no row.
        run("delete from sell_user where id = '000002'");
        confirm(w, {"错误!"});
        EXPECT_EQ(box_texts().mid(1), QStringList{QStringLiteral("错误! / ") + c.failure});
        EXPECT_FALSE(harness.is_open("w_updcard"));
        EXPECT_NE(rt::message().StringParm, "reflash");
        // Puts 000002 back so that the next mode finds it to look up.
        card("000002", "20", "40", 2);
    }
    EXPECT_EQ(rows("lsz"), "0");
}

TEST_F(UpdCard, AFailedCommitIsNeverCalledASuccess)
{
    struct Case { const char *mode; QStringList boxes; };
    for (const Case &c : {Case{"card_gs", {"数据库错误", "错误! / 修改卡状态错误!"}},
                          Case{"card_xh", {"数据库错误", "错误 / 销户失败!", "错误! / 销户处理错误!"}}}) {
        // Only closing shows three boxes after the question, so the count tells the modes apart.
        const bool closing = c.boxes.size() == 3;
        SCOPED_TRACE(c.mode);
        harness.clear_boxes();
        auto &w = looked_up(c.mode);
        // Another reader holds the file, so the COMMIT cannot write and fails.
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        if (closing) confirm(w, {"数据库错误", "错误", "错误!"});
        else confirm(w, {"数据库错误", "错误!"});
        QStringList seen = box_texts().mid(1);
        // The database box's text is the driver's reason, which varies, so only its title is
        // compared.
        if (!seen.isEmpty()) seen[0] = seen[0].section(" / ", 0, 0);
        EXPECT_EQ(seen, c.boxes);
        EXPECT_FALSE(harness.is_open("w_updcard"));
        EXPECT_NE(rt::message().StringParm, "reflash");
    }
    // After both modes nothing was written: bz 0, balance 150.5 and no journal row.
    EXPECT_EQ(member_value("bz", "000001"), "0");
    EXPECT_EQ(balance("000001"), "150.5");
    EXPECT_EQ(rows("lsz"), "0");
}

} // namespace
} // namespace cardmgmttest
