// The system parameters: the save takes the values into the session only once committed, a
// failed save keeps nothing and touches no other work; the initialisation asks first and
// empties the journal and the member cards in one committed change.
#include "settings_fixture.h"

#include "app/check_table.h"
#include "app/mossgate.h"
#include "core/globals.h"
#include "core/system_parameters.h"
#include "runtime/dbcopy.h"
#include "runtime/message.h"
#include "settings/w_updxtcs.h"

#include <optional>
#include <sqlite3.h>

namespace {

using settingstest::Settings;

class SystemParameters : public Settings {
protected:
    w_updxtcs &open_parameters() { return open_window<w_updxtcs>("w_updxtcs"); }
    QString stored() const { return committed("select name || '|' || jdbz || '|' || hkbz || '|' || cardlen from xtcs"); }
    QString session() const
    {
        return xt_name + u'|' + g_srtx + u'|' + g_hkbz + u'|' + QString::number(g_cardlen);
    }
};

TEST_F(SystemParameters, TheFormShowsTheRowWithItsChoices)
{
    w_updxtcs &w = open_parameters();
    EXPECT_EQ(w.Title(), " :::更改系统参数::: ");
    ASSERT_EQ(w.dw_1.RowCount(), 1);
    EXPECT_EQ(w.dw_1.GetItemString(1, "name").trimmed(), "会员");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "jdbz"), "3日");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "hkbz"), "手工录入");
    EXPECT_EQ(w.dw_1.getDisplayText(1, "cardlen"), "6");
    EXPECT_EQ(w.dw_1.codeTable(w.dw_1.columnNumber("cardlen")).size(), 18u);
    EXPECT_EQ(w.dw_1.Describe("t_2.text"), "（USB接口的刷卡器请选择\"手工录入\"方式）");
    EXPECT_TRUE(w.dw_1.isFocused());
}

TEST_F(SystemParameters, ASaveCommitsAndTheSessionWorksWithTheNewValuesAtOnce)
{
    w_updxtcs &w = open_parameters();
    ASSERT_EQ(w.dw_1.editItem(1, "name", "东门店"), 1);
    ASSERT_EQ(w.dw_1.editItem(1, "jdbz", "5日"), 1);
    ASSERT_EQ(w.dw_1.editItem(1, "hkbz", "划卡方式"), 1);
    ASSERT_EQ(w.dw_1.editItem(1, "cardlen", "8"), 1);
    harness.answer_next("提示", rt::Ok);
    w.p_1.click();
    EXPECT_EQ(box_texts(), QStringList{"提示 / 更改系统参数成功!"});
    EXPECT_EQ(stored(), "东门店|5|0|8");
    EXPECT_EQ(session(), "东门店|5|0|8");
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(rt::message().StringParm, "");

    // Saved again without a change: the same values, again committed.
    w_updxtcs &again = open_parameters();
    harness.answer_next("提示", rt::Ok);
    again.p_1.click();
    EXPECT_EQ(stored(), "东门店|5|0|8");
    EXPECT_EQ(session(), "东门店|5|0|8");
}

// The form writes the business date too, but the save takes only the other four values into
// the session: the session's business date stays until main reads the row again.
TEST_F(SystemParameters, ASaveStoresTheBusinessDateAndLeavesTheSessionsOwn)
{
    run("update xtcs set current_data = '2013-03-05 00:00:00'");
    read_xtcs();
    ASSERT_EQ(g_xtrq.toString(Qt::ISODate), "2013-03-05T00:00:00");
    w_updxtcs &w = open_parameters();
    ASSERT_EQ(w.dw_1.editItem(1, "current_data", "2013-01-02 08:00:00"), 1);
    ASSERT_EQ(w.dw_1.editItem(1, "cardlen", "9"), 1);
    harness.answer_next("提示", rt::Ok);
    w.p_1.click();
    EXPECT_EQ(committed("select current_data from xtcs"), "2013-01-02 08:00:00");
    EXPECT_EQ(g_cardlen, 9);
    EXPECT_EQ(g_xtrq.toString(Qt::ISODate), "2013-03-05T00:00:00");
}

// A failed save says so and keeps nothing of the parameters. It takes back only its own
// change: work another window has pending stays pending, for that window's own COMMIT.
TEST_F(SystemParameters, AFailedSaveSaysSoAndKeepsNothing)
{
    const QString before = session();
    const struct {
        const char *name;
        const char *arrange;   // run and committed first
        bool fileHeld;         // another program reads the file, so the COMMIT cannot write it
        bool otherWork;        // another window has work pending
        QStringList titles;    // the boxes shown
    } cases[] = {
        {"the commit cannot write the file", nullptr, true, false, {"数据库错误", "错误!"}},
        {"the same, with another window's work pending", nullptr, true, true, {"数据库错误", "错误!"}},
        {"no row holds the parameters", "delete from xtcs", false, false, {"错误!"}},
        {"the same, with another window's work pending", nullptr, false, true, {"错误!"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        harness.clear_boxes();
        if (c.arrange) run(c.arrange);
        const QString stored_before = stored();
        w_updxtcs &w = open_parameters();
        if (w.dw_1.RowCount() > 0) {
            ASSERT_EQ(w.dw_1.editItem(1, "name", "西门店"), 1);
        }
        if (c.otherWork) {
            rt::sqlca().execute("insert into sell_dw (dw) values ('别的窗口')");
            ASSERT_EQ(rt::sqlca().sqlcode, 0);
        }
        for (const QString &title : c.titles) harness.answer_next(title, rt::Ok);
        {
            std::optional<support::HeldReadLock> reader;
            if (c.fileHeld) reader.emplace(harness.database());
            w.p_1.click();
        }
        QStringList titles;
        for (const auto &b : harness.boxes()) titles << b.title;
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(harness.boxes().back().text, "更改系统参数失败!");
        EXPECT_FALSE(w.isOpen());
        EXPECT_EQ(session(), before);
        EXPECT_EQ(!sqlite3_get_autocommit(rt::sqlca().handle()), c.otherWork) << "pending work";
        // Nothing of the save is left pending to ride on another window's commit.
        rt::sqlca().commit();
        EXPECT_EQ(stored(), stored_before);
        EXPECT_EQ(committed("select count(*) from sell_dw where dw = '别的窗口'"), c.otherWork ? "1" : "0");
        run("delete from sell_dw where dw = '别的窗口'");
    }
}

// Another program restores a backup while this one holds the database open, with the window
// opened before it. The window shows values the database no longer holds, so its save is
// refused as another program's change would refuse it, writing nothing; opened again, it shows
// the restored values and its save commits in the restored database.
TEST_F(SystemParameters, AfterAnotherProgramsRestoreTheSaveCommitsInTheRestoredFile)
{
    run("update xtcs set name = '备份的'");
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    run("update xtcs set name = '被替换的'");
    w_updxtcs &before = open_parameters();
    EXPECT_EQ(before.dw_1.GetItemString(1, "name").trimmed(), "被替换的");
    ASSERT_TRUE(support::restored_by_another_program(harness.database(), backup, harness.path("data/safety.bak")));

    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("错误!", rt::Ok);
    ASSERT_EQ(before.dw_1.editItem(1, "jdbz", "5日"), 1);
    before.p_1.click();
    EXPECT_EQ(box_texts(), (QStringList{"数据库错误 / Row changed between retrieve and update.",
                                        "错误! / 更改系统参数失败!"}));
    EXPECT_EQ(stored(), "备份的|3|1|6");

    harness.clear_boxes();
    w_updxtcs &after = open_parameters();
    EXPECT_EQ(after.dw_1.GetItemString(1, "name").trimmed(), "备份的");
    harness.answer_next("提示", rt::Ok);
    ASSERT_EQ(after.dw_1.editItem(1, "jdbz", "5日"), 1);
    after.p_1.click();
    EXPECT_EQ(box_texts(), QStringList{"提示 / 更改系统参数成功!"});
    EXPECT_EQ(stored(), "备份的|5|1|6");
    EXPECT_EQ(value_in(harness.path("data/safety.bak"), "select name || '|' || jdbz from xtcs"), "被替换的|3");
}

TEST_F(SystemParameters, TheInitialisationButtonIsShownOnlyForTheFlagAndNeverEnabled)
{
    const struct { const char *flag; bool shown; } cases[] = {
        {"1", true}, {"0", false}, {"", false}, {"yes", false}, {"11", false}, {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag ? c.flag : "<no key>");
        QFile::remove(harness.ini_file());
        if (c.flag) set_ini("SETUP", "CSH_FLAG", QString::fromUtf8(c.flag));
        w_updxtcs &w = open_parameters();
        EXPECT_EQ(w.cb_1.Visible(), c.shown);
        EXPECT_FALSE(w.cb_1.Enabled());
        EXPECT_EQ(w.cb_1.Text(), "系统初始化");
        rt::Close(&w);
    }
}

class Initialisation : public SystemParameters {
protected:
    void SetUp() override
    {
        SystemParameters::SetUp();
        settingstest::two_members_with_journals();
    }
    QString counts() const
    {
        return committed("select (select count(*) from sell_user) || '|' || (select count(*) from lsz)");
    }
};

TEST_F(Initialisation, AsksFirstAndANoChangesNothing)
{
    w_updxtcs &w = open_parameters();
    harness.answer_next("提示", rt::No);
    w.cb_1_clicked();
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(harness.boxes()[0].defaultButton, 2);
    EXPECT_EQ(counts(), "2|2");
    EXPECT_TRUE(w.isOpen());
}

TEST_F(Initialisation, EmptiesTheJournalAndTheCardsInOneCommittedChange)
{
    rt::message().StringParm.clear();
    w_updxtcs &w = open_parameters();
    harness.answer_next("提示", rt::Yes);
    harness.answer_next("提示", rt::Ok);
    w.cb_1_clicked();
    EXPECT_EQ(harness.boxes().back().text, "系统初始化成功!");
    EXPECT_EQ(counts(), "0|0");
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    EXPECT_EQ(stored(), "会员|3|1|6");

    // The journal is as the schema upgrade leaves it: card numbers of up to 21 characters and
    // a serial number the database gives.
    run("insert into lsz (rq, tsncode, user_id, user_name) values ('2013-03-05 09:00:00', 6, '123456789012345678901', 'a')");
    run("insert into lsz (rq, tsncode, user_id, user_name) values ('2013-03-05 09:01:00', 6, '000001', 'b')");
    EXPECT_EQ(committed("select group_concat(row, ' ') from (select lsh || ':' || user_id as row from lsz order by lsh)"),
              "1:123456789012345678901 2:000001");
    // The journal made anew is declared as the delivered one: a backup of the file is restored.
    EXPECT_EQ(rt::check_database(harness.database(), points_database_shape()), "");

    // A save that fails afterwards does not undo it.
    harness.clear_boxes();
    run("delete from xtcs");
    harness.answer_next("错误!", rt::Ok);
    w.p_1.click();
    EXPECT_EQ(counts(), "0|2");
}

TEST_F(Initialisation, AStepThatFailsRollsBackWhatWentBeforeAndSaysWhich)
{
    const struct { const char *arrange, *box, *counts; } cases[] = {
        // The cards cannot be deleted: the journal, dropped and made again, comes back whole.
        {"CREATE TRIGGER keep_cards BEFORE DELETE ON sell_user BEGIN SELECT RAISE(ABORT, 'kept'); END",
         "删除卡信息表错误!", "2|2"},
        // No journal to drop.
        {"DROP TABLE lsz", "删除流水表错误!", "2|<error>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_EQ(support::executeRaw(harness.database(), c.arrange), "");
        harness.clear_boxes();
        rt::message().StringParm.clear();
        w_updxtcs &w = open_parameters();
        harness.answer_next("提示", rt::Yes);
        harness.answer_next("错误!", rt::Ok);
        w.cb_1_clicked();
        EXPECT_EQ(box_texts().back(), QStringLiteral("错误! / ") + c.box);
        EXPECT_EQ(committed("select count(*) from sell_user") + u'|' + committed("select count(*) from lsz"), c.counts);
        EXPECT_FALSE(w.isOpen());
        EXPECT_EQ(rt::message().StringParm, "insert_ok");
        rt::sqlca().rollback();
        ASSERT_EQ(support::executeRaw(harness.database(),
                                            "CREATE TABLE IF NOT EXISTS lsz (lsh INTEGER PRIMARY KEY AUTOINCREMENT, "
                                            "rq datetime, tsncode tinyint, user_id varchar(21), user_name varchar(10), "
                                            "fse currency, ye currency)"),
                  "");
    }
}

TEST_F(Initialisation, ACommitThatFailsLeavesEverythingAsItWas)
{
    w_updxtcs &w = open_parameters();
    harness.answer_next("提示", rt::Yes);
    harness.answer_next("数据库错误", rt::Ok);
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        w.cb_1_clicked();
    }
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    rt::sqlca().commit();
    EXPECT_EQ(counts(), "2|2");
    EXPECT_EQ(committed("select count(*) from sqlite_master where name = 'LSZ'"), "1");
    EXPECT_FALSE(w.isOpen());
}

} // namespace
