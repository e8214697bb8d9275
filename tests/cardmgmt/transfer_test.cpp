// Loss and transfer to a new card: the lookup and the check, the transfer in typed-entry and
// swipe mode, values that travel intact, and transfers that fail without a trace.
#include "cardmgmt/w_transfer.h"
#include "cardmgmt_fixture.h"

#include "runtime/keyboard.h"

#include <sqlite3.h>

namespace cardmgmttest {
namespace {

class Transfer : public CardMgmt {
protected:
    void SetUp() override
    {
        CardMgmt::SetUp();
        support::member("000001")
            .set("name", "王五")
            .set("dw", "一厂")
            .set("ye", rt::Decimal::fromString("120.5"))
            .set("scye", rt::Decimal(800))
            .set("jfcs", 15)
            .set("bz", 2)
            .set("khrq", QDateTime(QDate(2010, 3, 1), QTime(9, 15)))
            .set("scfsrq", QDateTime(QDate(2012, 5, 4), QTime(16, 20)))
            .set("shengri", QDateTime(QDate(1980, 3, 5), QTime(0, 0)))
            .set("valid", QDateTime(QDate(2020, 6, 30), QTime(0, 0)))
            .set("dgy", "小李")
            .insert();
        card("000002", "0");
    }
    w_transfer &filled(const QString &old_no = "1", const QString &new_no = "888")
    {
        auto &w = harness.open<w_transfer>();
        w.sle_1.type(old_no);
        w.sle_1.pressEnter();
        w.sle_2.type(new_no);
        w.sle_2.pressEnter();
        return w;
    }
    void confirm(w_transfer &w, std::initializer_list<std::pair<const char *, int>> then = {{"提示!", rt::Ok}})
    {
        harness.answer_next("提示", rt::Ok);
        for (const auto &[title, answer] : then) harness.answer_next(QString::fromUtf8(title), answer);
        w.cb_1.click();
    }
    QString row_of(const QString &id) const
    {
        return value(QStringLiteral("select name || '|' || dw || '|' || printf('%g', ye) || '|' || printf('%g', scye) "
                                    "|| '|' || jfcs || '|' || bz || '|' || khrq || '|' || scfsrq || '|' || shengri "
                                    "|| '|' || valid || '|' || coalesce(dgy, '<null>') from sell_user where id = '%1'")
                         .arg(id));
    }
    QString journal_of(int code) const
    {
        return value(QStringLiteral("select user_id || '|' || user_name || '|' || user_dw || '|' || printf('%g', fse) "
                                    "|| '|' || printf('%g', ye) || '|' || bz || '|' || dgy || '|' || beiyong1 || '|' "
                                    "|| rq from lsz where tsncode = %1")
                         .arg(code));
    }
};

TEST_F(Transfer, TheLookupShowsTheOldCardAndTheCheckAFreeNumber)
{
    auto &w = harness.open<w_transfer>();
    EXPECT_EQ(w.st_name.Text(), "");
    EXPECT_EQ(w.focusedControl(), &w.sle_1);
    w.sle_1.type("1");
    w.sle_1.pressEnter();
    EXPECT_EQ(w.sle_1.Text(), "000001");
    EXPECT_EQ((QStringList{w.st_3.Text(), w.st_name.Text(), w.st_cphm.Text()}),
              (QStringList{"积分余额:120.5", "姓名：王五", "手机：13800000000"}));
    EXPECT_EQ(w.focusedControl(), &w.sle_2);
    w.sle_2.type(";888?");
    w.sle_2.pressEnter();
    EXPECT_EQ(w.sle_2.Text(), "000888");
    EXPECT_EQ(w.focusedControl(), &w.cb_1);
}

TEST_F(Transfer, RefusedNumbersEmptyTheirFieldAndLeaveNothingToConfirm)
{
    auto &w = harness.open<w_transfer>();
    harness.answer_next("提示", rt::Ok);
    w.sle_1.type("99");
    w.sle_1.pressEnter();
    EXPECT_EQ(last_box(), "提示 / 卡号不存在!");
    EXPECT_EQ(w.sle_1.Text(), "");
    for (const char *taken : {"2", "1"}) {
        w.sle_1.type("1");
        w.sle_1.pressEnter();
        harness.answer_next("提示", rt::Ok);
        w.sle_2.type(QString::fromUtf8(taken));
        w.sle_2.pressEnter();
        EXPECT_EQ(last_box(), "提示 / 卡号已经存在!");
        EXPECT_EQ(w.sle_2.Text(), "");
        w.cb_1.click();
    }
    // A new number put in by a script was never checked.
    w.sle_2.setText("000888");
    w.cb_1.click();
    EXPECT_EQ(rows("sell_user"), "2");
    EXPECT_EQ(rows("lsz"), "0");
}

TEST_F(Transfer, ATypedEntryTransferMovesTheAccountCommittedAndCloses)
{
    for (int i = 0; i < 15; ++i) support::journal("000001").insert();
    auto &w = filled();
    QString seen;
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        if (t == "提示!") seen = balance("000888");
        return previous(t, x, i, b, d);
    });
    confirm(w);
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(box_texts(), (QStringList{"提示 / 请再次确认挂失换卡?", "提示! / 磁卡换卡成功!"}));
    EXPECT_EQ(seen, "120.5");
    EXPECT_EQ(row_of("000001"),
              "王五|一厂|0|800|15|3|2010-03-01 09:15:00|2012-06-23 10:30:05|1980-03-05 00:00:00|2020-06-30 00:00:00|小李");
    EXPECT_EQ(row_of("000888"),
              "王五|一厂|120.5|800|15|0|2010-03-01 09:15:00|2012-05-04 16:20:00|1980-03-05 00:00:00|2020-06-30 00:00:00|<null>");
    EXPECT_EQ(journal_of(8), "000001|王五|一厂|-120.5|0|0|无|系统管理员|2012-06-23 10:30:05");
    EXPECT_EQ(journal_of(9), "000888|王五|一厂|120.5|120.5|0|无|系统管理员|2012-06-23 10:30:05");
    EXPECT_EQ(g_message, "sell_ok");
    EXPECT_FALSE(harness.is_open("w_transfer"));
    EXPECT_EQ(journal_balance("000001"), balance("000001"));
    EXPECT_EQ(journal_balance("000888"), balance("000888"));
}

// Texts go to the new card as values: quotes travel intact, absent values stay absent, and
// the absent expiry, phone and ID data take the values a new card has.
TEST_F(Transfer, QuotesAndMissingValuesTravelIntact)
{
    run("update sell_user set name = 'O''Neil', zz = ''' ; drop table lsz ; --', qtxx = NULL, valid = NULL, "
        "gddh = NULL, shouji = NULL, zjlx = NULL, zjhm = NULL, shengri = NULL where id = '000001'");
    auto &w = filled();
    confirm(w);
    EXPECT_EQ(member_value("name || '|' || zz", "000888"), "O'Neil|' ; drop table lsz ; --");
    EXPECT_EQ(member_value("coalesce(qtxx, '<null>') || '|' || coalesce(shengri, '<null>')", "000888"),
              "<null>|<null>");
    EXPECT_EQ(member_value("valid || '|' || gddh || '|' || shouji || '|' || zjlx || '|' || zjhm", "000888"),
              "1899-12-31 00:00:00||||");
    EXPECT_EQ(journal_of(9).section('|', 1, 1), "O'Neil");
}

TEST_F(Transfer, EnterOnTheConfirmButtonTransfersAsTheClickAndOtherKeysDoNothing)
{
    auto &w = filled();
    w.cb_1.pressKey(rt::KeyDownArrow);
    EXPECT_TRUE(harness.boxes().empty());
    harness.answer_next("提示", rt::Ok);
    harness.answer_next("提示!", rt::Ok);
    w.cb_1.pressKey(rt::KeyEnter);
    EXPECT_EQ(balance("000888"), "120.5");
    EXPECT_EQ(g_message, "sell_ok");
    EXPECT_EQ(rows("lsz"), "2");
}

TEST_F(Transfer, CancelWritesNothing)
{
    auto &w = filled();
    harness.answer_next("提示", rt::Cancel);
    w.cb_1.click();
    EXPECT_TRUE(harness.is_open("w_transfer"));
    EXPECT_EQ(rows("sell_user"), "2");
    EXPECT_EQ(rows("lsz"), "0");
    EXPECT_EQ(g_message, "");
}

// In swipe mode the window stays open after a transfer, empty: a second confirmation finds
// no card to move, so no second card can carry the same points.
TEST_F(Transfer, SwipeModeOffersTheCardWriteAndLeavesNothingToConfirmAgain)
{
    g_hkbz = "0";
    auto &w = filled();
    confirm(w, {{"提示！", rt::No}, {"提示!", rt::Ok}});
    EXPECT_EQ(last_box(), "提示! / 磁卡换卡成功!");
    EXPECT_TRUE(harness.is_open("w_transfer"));
    EXPECT_EQ(g_message, "sell_ok");
    EXPECT_EQ((QStringList{w.sle_1.Text(), w.sle_2.Text(), w.st_name.Text()}), (QStringList{"", "", ""}));
    EXPECT_EQ(w.focusedControl(), &w.sle_1);
    w.sle_1.setText("000001");
    w.sle_2.setText("000999");
    w.cb_1.click();
    EXPECT_EQ(rows("sell_user"), "3");
    EXPECT_EQ(rows("lsz"), "2");

    g_message.clear();
    QString written;
    harness.on_open("w_writecard", [&](rt::Window &cw) {
        written = cw.parm();
        rt::Close(&cw);
    });
    w.sle_1.type("2");
    w.sle_1.pressEnter();
    w.sle_2.type("777");
    w.sle_2.pressEnter();
    harness.clear_boxes();
    confirm(w, {{"提示！", rt::Yes}});
    EXPECT_EQ(written, "000777");
    EXPECT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(g_message, "");
    EXPECT_EQ(member_value("bz", "000777"), "0");
    EXPECT_TRUE(harness.is_open("w_transfer"));
}

TEST_F(Transfer, AFailedCommitLeavesTheOldCardAsItWas)
{
    auto &w = filled();
    const QString before = row_of("000001");
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        confirm(w, {{"数据库错误", rt::Ok}});
    }
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    EXPECT_TRUE(harness.is_open("w_transfer"));
    EXPECT_EQ(g_message, "");
    EXPECT_EQ(row_of("000001"), before);
    EXPECT_EQ(rows("sell_user where id = '000888'"), "0");
    EXPECT_EQ(rows("lsz"), "0");
    // Nothing is left pending either.
    long pending = -1;
    rt::sqlca().select_into("select count(*) from sell_user", {}, {&pending});
    EXPECT_EQ(pending, 2);
}

// The new card's row, read back inside the transfer, holds a value the database cannot give (a
// balance beyond any money value): the read fails the transfer, all of it is taken back, and
// the database-error box says why once nothing is pending.
TEST_F(Transfer, AReadOfTheNewCardThatFailsUndoesTheWholeTransfer)
{
    auto &w = filled();
    const QString before = row_of("000001");
    run("create trigger t after insert on sell_user begin update sell_user set ye = 1e17 where id = new.id; end");
    bool pending_at_box = false;
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        if (t == "数据库错误") pending_at_box = !sqlite3_get_autocommit(rt::sqlca().handle());
        return previous(t, x, i, b, d);
    });
    confirm(w, {{"数据库错误", rt::Ok}});
    rt::setMessageBoxHandler(previous);
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    EXPECT_FALSE(harness.boxes().back().text.isEmpty());
    EXPECT_FALSE(pending_at_box);
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "work left pending";
    EXPECT_TRUE(harness.is_open("w_transfer"));
    EXPECT_EQ(g_message, "");
    EXPECT_EQ(row_of("000001"), before);
    EXPECT_EQ(rows("sell_user where id = '000888'"), "0");
    EXPECT_EQ(rows("lsz"), "0");
}

// The new number taken between its check and the confirmation: the database refuses the
// second row and the whole transfer is undone.
TEST_F(Transfer, ANumberTakenSinceItsCheckUndoesTheWholeTransfer)
{
    auto &w = filled();
    card("000888", "5");
    confirm(w, {{"数据库错误", rt::Ok}});
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    EXPECT_EQ(balance("000001"), "120.5");
    EXPECT_EQ(member_value("bz", "000001"), "2");
    EXPECT_EQ(balance("000888"), "5");
    EXPECT_EQ(rows("lsz"), "0");
}

// The old card's row gone between its lookup and the confirmation (another counter closed it
// and recycled its number): the transfer is refused in the lookup's words, nothing is written,
// and the window no longer shows the card, so a second confirmation does nothing.
TEST_F(Transfer, AnOldCardGoneSinceItsLookupIsRefusedAndNoLongerShown)
{
    auto &w = filled();
    run("delete from sell_user where id = '000001'");
    confirm(w, {{"提示", rt::Ok}});
    EXPECT_EQ(box_texts(), (QStringList{"提示 / 请再次确认挂失换卡?", "提示 / 卡号不存在!"}));
    EXPECT_EQ(w.sle_1.Text(), "");
    EXPECT_EQ(w.st_3.Text(), "积分余额");
    EXPECT_EQ(w.st_name.Text(), "");
    EXPECT_EQ(w.st_cphm.Text(), "");
    EXPECT_TRUE(w.sle_1.isFocused());
    EXPECT_EQ(rows("sell_user where id = '000888'"), "0");
    EXPECT_EQ(rows("lsz"), "0");
    EXPECT_EQ(g_message, "");
    EXPECT_TRUE(harness.is_open("w_transfer"));
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "work left pending";
    w.cb_1.click();
    EXPECT_EQ(harness.boxes().size(), 2u);
}

} // namespace
} // namespace cardmgmttest
