// The day-end window: settling the journal into the three accounts, posting them, refusals by
// work state, failures rolled back at every guarded step, the local backup and the ways out.
#include "settlement_fixture.h"

#include "runtime/dbcopy.h"
#include "runtime/keyboard.h"
#include "settlement/backup_upload.h"
#include "settlement/day_end.h"
#include "settlement/w_js.h"
#include "support/files.h"

#include <QDir>
#include <functional>
#include <optional>

namespace {

using settlementtest::DayEnd;

class Js : public DayEnd {};

// The example day: the settlement gives the period figures 30 / 40 / 70 and the balances
// 530 / 1040 / 2070, commits the state 'o' and then says so; the posting makes them the
// balances, appends them to the history, copies the journal and commits 'f'; a second
// posting is refused.
TEST_F(Js, ASettledAndPostedDayGivesTheAccountBalances)
{
    write_journal();
    auto &w = harness.open<w_js>();
    EXPECT_EQ(w.st_3.Text(), "2012 -6 -23");
    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(box_texts(), QStringList{"成功 / 结算成功!请注意检查平衡!"});
    EXPECT_EQ(account("sell_js", "101"), "500/30/530/35");
    EXPECT_EQ(account("sell_js", "102"), "1000/40/1040/50");
    EXPECT_EQ(account("sell_js", "200"), "2000/70/2070/90");
    EXPECT_EQ(committed("select group_concat(distinct rq) from sell_js"), "2012-06-23 00:00:00");
    EXPECT_EQ(state(), "o");
    EXPECT_EQ(g_srtx, "o");
    EXPECT_EQ(w.dw_1.rowCount(), 3);
    EXPECT_EQ(w.hpb_1.Position(), 0);
    EXPECT_EQ(harness.sleeps().size(), 4u);

    // Settling again starts afresh from the posted balances: nothing is counted twice.
    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(account("sell_js", "102"), "1000/40/1040/50");

    harness.clear_boxes();
    harness.answer_next("提示", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(box_texts(), QStringList{"提示 / 入账成功!"});
    for (const char *kmh : {"101", "102", "200"}) EXPECT_EQ(account("sell_kmye", kmh), account("sell_js", kmh)) << kmh;
    EXPECT_EQ(count("sell_kmmxz"), "3");
    EXPECT_EQ(count("his_lsz"), "6");
    EXPECT_EQ(count("lsz"), "6");
    EXPECT_EQ(state(), "f");
    EXPECT_EQ(g_srtx, "f");

    harness.answer_next("错误", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(last_box(), "错误 / 状态不正确!不允许结帐");
    EXPECT_EQ(count("sell_kmmxz"), "3");
}

// An empty journal settles into the posted balances with no movement.
TEST_F(Js, AnEmptyJournalSettlesWithoutMovement)
{
    auto &w = harness.open<w_js>();
    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(account("sell_js", "101"), "500/0/500/5");
    EXPECT_EQ(account("sell_js", "200"), "2000/0/2000/20");
    EXPECT_EQ(state(), "o");
}

// A group of more journal rows than a 16-bit count holds is counted and summed whole.
TEST_F(Js, AJournalOfMoreRowsThanA16BitCountIsSettledWhole)
{
    support::journal("000001").set("tsncode", 1).set("fse", rt::Decimal(1)).insert();
    // 2^16 rows: a count wrapped at 16 bits would read 0 and leave the group out.
    for (int i = 0; i < 16; ++i)
        run("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz) "
            "select rq, tsncode, user_id, user_name, fse, ye, bz from lsz");
    ASSERT_EQ(count("lsz"), "65536");
    auto &w = harness.open<w_js>();
    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(account("sell_js", "101"), "500/65536/66036/65541");
}

// Settlement accepts 'p' and 'o', posting only 'o': every other letter, a reminder digit and
// no value are refused before any statement runs.
TEST_F(Js, EveryOtherWorkStateIsRefusedBeforeAnyStatement)
{
    write_journal();
    auto &w = harness.open<w_js>();
    for (const char *letter : {"0", "f", "j", "3", "O", ""}) {
        SCOPED_TRACE(letter);
        set_state(letter);
        harness.clear_boxes();
        harness.answer_next("注意!", rt::Ok);
        w.cb_1.click();
        harness.answer_next("错误", rt::Ok);
        w.cb_2.click();
        EXPECT_EQ(box_texts(), (QStringList{"注意! / 入账后不能在此结算!", "错误 / 状态不正确!不允许结帐"}));
        EXPECT_EQ(count("sell_js"), "0");
        EXPECT_EQ(count("sell_kmmxz"), "0");
        EXPECT_EQ(state(), letter);
        EXPECT_EQ(w.hpb_1.Position(), 0);
        EXPECT_TRUE(harness.sleeps().empty());
    }
    // A window's copy of the state that the database no longer holds is refused as well.
    set_state("0");
    g_srtx = "p";
    harness.clear_boxes();
    harness.answer_next("注意!", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "注意! / 入账后不能在此结算!");
    EXPECT_EQ(g_srtx, "0");
}

// A settlement that fails is rolled back whole, and says so; the work state stays 'p'. A
// failing statement shows the database's text first.
TEST_F(Js, AFailedSettlementIsRolledBack)
{
    write_journal();
    run("insert into sell_js select * from sell_kmye");
    run("update sell_js set ye = 1");
    struct Case {
        const char *what;
        const char *setup;
        bool database;
    } cases[] = {
        {"no account 200", "delete from sell_kmye where kmh = '200'", false},
        {"no account 101", "delete from sell_kmye where kmh = '101'", false},
        {"an account update fails",
         "create trigger t before update of yfse on sell_js when new.kmh = '102' begin select raise(abort, 'held'); end",
         true},
        {"the state fails", "create trigger t before update on xtcs begin select raise(abort, 'held'); end", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run(c.setup);
        auto &w = harness.open<w_js>();
        harness.clear_boxes();
        harness.answer_next("注意!", rt::Ok);
        if (c.database) harness.answer_next("数据库错误", rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(box_texts().front(), "注意! / 数据库操作错不正确!");
        EXPECT_EQ(harness.boxes().size(), c.database ? 2u : 1u);
        EXPECT_EQ(committed("select group_concat(ye) from sell_js"), "1,1,1");
        EXPECT_EQ(state(), "p");
        EXPECT_EQ(g_srtx, "p");
        rt::Close(&w);
        run("drop trigger if exists t");
        run("delete from sell_kmye");
        run("insert into sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) values "
            "('101', 'a', 0, 5, 0, 0, 500), ('102', 'b', 0, 10, 0, 0, 1000), ('200', 'c', 0, 20, 0, 0, 2000)");
    }
}

// A settlement failing at any step: the window's box "数据库操作错不正确!" first, then the
// database's text when the database failed; the bar stays where the run got to (unchanged
// for the clearing, 10 from the copy on, 40, 70 and 80 in the three groups, 100 for the state
// and the COMMIT) and no wait follows the failure. Nothing is committed.
TEST_F(Js, ASettlementFailingAtAnyStepShowsItsBoxesInOrderAndKeepsTheBar)
{
    write_journal();
    run("insert into sell_js select * from sell_kmye");
    const auto raise = [](const char *when) {
        return QString("create trigger t %1 begin select raise(abort, 'held'); end").arg(when);
    };
    struct Case {
        const char *what;
        QString setup;       // empty: another program reads the file, so the COMMIT cannot write it
        bool database;
        int bar;
        size_t waits;
    } cases[] = {
        {"clearing the settlement", raise("before delete on sell_js"), true, 0, 0},
        {"copying the balances", raise("before insert on sell_js"), true, 10, 1},
        {"no account 200", "delete from sell_kmye where kmh = '200'", false, 10, 1},
        {"dating the rows", raise("before update of rq on sell_js"), true, 10, 1},
        {"points used", raise("before update of yfse on sell_js when new.kmh = '101'"), true, 40, 2},
        {"points added", raise("before update of yfse on sell_js when new.kmh = '200'"), true, 70, 3},
        {"cards closed", raise("before update of yfse on sell_js when new.kmh = '200' and new.ye < old.ye"), true, 80, 4},
        {"the state", raise("before update on xtcs"), true, 100, 4},
        {"the commit", QString(), true, 100, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.setup.isEmpty()) run(c.setup);
        auto &w = harness.open<w_js>();
        harness.clear_boxes();
        const size_t waited = harness.sleeps().size();
        harness.answer_next("注意!", rt::Ok);
        if (c.database) harness.answer_next("数据库错误", rt::Ok);
        {
            std::optional<support::HeldReadLock> reader;
            if (c.setup.isEmpty()) reader.emplace(harness.database());
            w.cb_1.click();
        }
        ASSERT_EQ(harness.boxes().size(), c.database ? 2u : 1u);
        EXPECT_EQ(box_texts().front(), "注意! / 数据库操作错不正确!");
        if (c.database) {
            EXPECT_EQ(harness.boxes()[1].title, "数据库错误");
            EXPECT_EQ(harness.boxes()[1].text, c.setup.isEmpty() ? QString("database is locked") : QString("held"));
        }
        EXPECT_EQ(w.hpb_1.Position(), c.bar);
        EXPECT_EQ(harness.sleeps().size() - waited, c.waits);
        EXPECT_EQ(state(), "p");
        EXPECT_EQ(g_srtx, "p");
        EXPECT_EQ(account("sell_js", "101"), "0/0/500/5");
        rt::Close(&w);
        run("drop trigger if exists t");
        run("delete from sell_kmye");
        run("insert into sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) values "
            "('101', 'a', 0, 5, 0, 0, 500), ('102', 'b', 0, 10, 0, 0, 1000), ('200', 'c', 0, 20, 0, 0, 2000)");
    }
}

// The accounts are whatever rows sell_kmye holds: a fourth account is settled without movement
// and posted with the others, into the balances and their history.
TEST_F(Js, EveryAccountRowIsSettledAndPosted)
{
    write_journal();
    run("insert into sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) values ('300', '储值', 0, 7, 0, 0, 300)");
    auto &w = harness.open<w_js>();
    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(account("sell_js", "300"), "300/0/300/7");
    EXPECT_EQ(account("sell_js", "102"), "1000/40/1040/50");
    harness.answer_next("提示", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(last_box(), "提示 / 入账成功!");
    EXPECT_EQ(count("sell_kmye"), "4");
    EXPECT_EQ(account("sell_kmye", "300"), "300/0/300/7");
    EXPECT_EQ(account("sell_kmye", "102"), "1000/40/1040/50");
    EXPECT_EQ(count("sell_kmmxz"), "4");
    EXPECT_EQ(state(), "f");

    // An account added after the settlement: the settlement no longer matches the accounts and
    // is not posted.
    set_state("o");
    run("insert into sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) values ('400', '新增', 0, 0, 0, 0, 0)");
    harness.answer_next("错误", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(last_box(), "错误 / 入账时发生错误");
    EXPECT_EQ(count("sell_kmye"), "5");
    EXPECT_EQ(count("sell_kmmxz"), "4");
}

// A backup whose state update fails says only that the backup failed: the local backup and
// the end of a network backup alike. The state stays 'f'.
TEST_F(Js, ABackupWhoseStateUpdateFailsShowsOnlyItsOwnBox)
{
    QDir().mkpath(harness.path("backup"));
    const struct {
        const char *what;
        std::function<void()> backup;
    } cases[] = {
        {"local",
         [this] {
             auto &w = harness.open<w_js>();
             harness.answer_dialog(harness.path("backup/day.bak"));
             w.cb_3.click();
         }},
        {"network", [] { finish_day_backup(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        set_state("f");
        run("create trigger t before update on xtcs begin select raise(abort, 'held'); end");
        harness.clear_boxes();
        harness.answer_next("备份数据库", rt::Ok);
        c.backup();
        EXPECT_EQ(box_texts(), QStringList{"备份数据库 / 备份数据库文件失败!"});
        EXPECT_EQ(state(), "f");
        EXPECT_EQ(g_srtx, "f");
        run("drop trigger t");
    }
}

// A COMMIT that cannot write: the settlement and the posting are rolled back and reported.
TEST_F(Js, ACommitThatFailsIsReportedAndNothingChanges)
{
    write_journal();
    auto &w = harness.open<w_js>();
    {
        support::HeldReadLock reader(harness.database());
        harness.answer_next("注意!", rt::Ok);
        harness.answer_next("数据库错误", rt::Ok);
        w.cb_1.click();
    }
    EXPECT_EQ(box_texts().front(), "注意! / 数据库操作错不正确!");
    EXPECT_EQ(count("sell_js"), "0");
    EXPECT_EQ(g_srtx, "p");

    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    {
        support::HeldReadLock reader(harness.database());
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("错误", rt::Ok);
        w.cb_2.click();
    }
    EXPECT_EQ(last_box(), "错误 / 入账时发生错误");
    EXPECT_EQ(account("sell_kmye", "102"), "0/0/1000/10");
    EXPECT_EQ(state(), "o");
    EXPECT_EQ(g_srtx, "o");
}

// A failure at each guarded step of the posting rolls everything back with "入账时发生错误":
// the balances, their history, the history journal and the state stay as they were.
TEST_F(Js, APostingFailingAtAnyStepIsRolledBackWhole)
{
    write_journal();
    auto &w = harness.open<w_js>();
    harness.answer_next("成功", rt::Ok);
    w.cb_1.click();
    const QString settled = account("sell_js", "102");
    // The bar stands where the posting got to: past a statement that ran and failed (60 after
    // clearing the balances, 80 after copying them and later), and no wait follows.
    struct Case {
        const char *what;
        const char *setup;   // or another program reading the file, so the COMMIT cannot write it
        bool database;       // a failing statement, told by the database-error box first
        int bar;
        size_t waits;
    } cases[] = {
        {"the lock", "create trigger t before update on xtcs when new.jdbz = 'j' begin select raise(abort, 'x'); end", true,
         0, 0},
        {"a fourth account", "insert into sell_js (kmh, kmmc, ye) values ('300', 'd', 1)", false, 0, 0},
        {"an account missing", "delete from sell_js where kmh = '101'", false, 0, 0},
        {"an account twice", "update sell_js set kmh = '102' where kmh = '101'", false, 0, 0},
        {"clearing the balances", "create trigger t before delete on sell_kmye begin select raise(abort, 'x'); end", true,
         60, 1},
        {"copying the balances", "create trigger t before insert on sell_kmye begin select raise(abort, 'x'); end", true,
         80, 2},
        {"the history", "create trigger t before insert on sell_kmmxz begin select raise(abort, 'x'); end", true, 80, 3},
        {"the state", "create trigger t before update on xtcs when new.jdbz = 'f' begin select raise(abort, 'x'); end", true,
         80, 3},
        {"the journal copy", "create trigger t before insert on his_lsz begin select raise(abort, 'x'); end", true, 80, 3},
        {"the commit", nullptr, true, 80, 3},
    };
    run("create table js_kept as select * from sell_js");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setup) run(c.setup);
        harness.clear_boxes();
        w.hpb_1.setPosition(0);
        const size_t waited = harness.sleeps().size();
        if (c.database) harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("错误", rt::Ok);
        {
            std::optional<support::HeldReadLock> reader;
            if (!c.setup) reader.emplace(harness.database());
            w.cb_2.click();
        }
        EXPECT_EQ(last_box(), "错误 / 入账时发生错误");
        EXPECT_EQ(harness.boxes().size(), c.database ? 2u : 1u);
        if (c.database) {
            EXPECT_EQ(harness.boxes().front().title, "数据库错误");
            EXPECT_FALSE(harness.boxes().front().text.isEmpty());
        }
        EXPECT_EQ(w.hpb_1.Position(), c.bar);
        EXPECT_EQ(harness.sleeps().size() - waited, c.waits);
        EXPECT_EQ(account("sell_kmye", "102"), "0/0/1000/10");
        EXPECT_EQ(count("sell_kmmxz"), "0");
        EXPECT_EQ(count("his_lsz"), "0");
        EXPECT_EQ(state(), "o");
        EXPECT_EQ(g_srtx, "o");
        run("drop trigger if exists t");
        run("delete from sell_js");
        run("insert into sell_js select * from js_kept");
    }
    harness.clear_boxes();
    harness.answer_next("提示", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(last_box(), "提示 / 入账成功!");
    EXPECT_EQ(account("sell_kmye", "102"), settled);
}

// The local backup: a consistent copy to the chosen file; the state 'f' becomes '0', any
// other state stays (and so does g_srtx); a cancelled dialog or a copy that cannot be written
// changes nothing.
TEST_F(Js, TheLocalBackupCopiesTheDatabaseAndEndsOnlyADueBackup)
{
    auto &w = harness.open<w_js>();
    harness.cancel_dialog();
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_3.click();
    EXPECT_EQ(last_box(), "备份数据库 / 用户取消备份!");
    EXPECT_EQ(harness.dialogs().back().title, "备份数据库文件文件");

    struct Case {
        const char *state, *target, *box, *after;
    } cases[] = {
        {"f", "backup/day.bak", "备份数据库 / 备份数据库文件成功!", "0"},
        {"o", "backup/day.bak", "备份数据库 / 备份数据库文件成功!", "o"},
        {"f", "missing/day.bak", "备份数据库 / 备份数据库文件失败!", "f"},
    };
    QDir().mkpath(harness.path("backup"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + c.target);
        set_state(c.state);
        QFile::remove(harness.path(c.target));
        harness.answer_dialog(harness.path(c.target));
        harness.answer_next("备份数据库", rt::Ok);
        w.cb_3.click();
        EXPECT_EQ(last_box(), c.box);
        EXPECT_EQ(state(), c.after);
        EXPECT_EQ(g_srtx, c.after);
        EXPECT_EQ(w.hpb_1.Position(), 0);
        if (QString(c.target).startsWith("backup")) {
            EXPECT_EQ(support::committedValue(harness.path(c.target), "select jdbz from xtcs"), c.state);
        }
        EXPECT_EQ(QDir::currentPath(), current_dir);
    }
}

// The database file itself is no backup target, by its own path, through a link or through
// "..": refused with the failure box, nothing written, the state still 'f'; the next backup
// commits the end of the day's backup.
TEST_F(Js, TheDatabaseFileItselfIsNoBackupTarget)
{
    set_state("f");
    QDir().mkpath(harness.path("backup"));
    ASSERT_TRUE(QFile::link(harness.database(), harness.path("backup/link")));
    const QByteArray live = support::readFile(harness.database());
    const auto entries = [](const QString &dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    auto &w = harness.open<w_js>();
    for (const QString &target : {harness.database(), harness.path("backup/link"), harness.path("backup/../data/points")}) {
        SCOPED_TRACE(target.toStdString());
        harness.answer_dialog(target);
        harness.answer_next("备份数据库", rt::Ok);
        w.cb_3.click();
        EXPECT_EQ(last_box(), "备份数据库 / 备份数据库文件失败!");
        EXPECT_EQ(support::readFile(harness.database()), live);
        EXPECT_EQ(entries(harness.path("data")), QStringList{"points"});
        EXPECT_EQ(entries(harness.path("backup")), QStringList{"link"});
        EXPECT_TRUE(QFileInfo(harness.path("backup/link")).isSymLink());
        EXPECT_EQ(state(), "f");
    }
    harness.answer_dialog(harness.path("backup/day.bak"));
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_3.click();
    EXPECT_EQ(last_box(), "备份数据库 / 备份数据库文件成功!");
    EXPECT_EQ(state(), "0");
}

// The database's journal names (its rollback journal, its write-ahead log and that log's shared
// memory) are no backup targets, however they are spelt: beside the database's path (here a
// link), beside the file it names, through ".." or through a link to the folder. At its next
// statement the database would take a copy under one of them for a journal of its own, play it
// back and delete it. Each is refused with the failure box before anything is written, through
// the window (the state stays 'f') and through the copy itself, and the next statement finds
// every file as it was.
TEST_F(Js, TheDatabasesJournalNamesAreNoBackupTargets)
{
    rt::sqlca().disconnect();
    QDir().mkpath(harness.path("store"));
    QDir().mkpath(harness.path("backup"));
    ASSERT_TRUE(QFile::rename(harness.database(), harness.path("store/points")));
    ASSERT_TRUE(QFile::link(harness.path("store/points"), harness.database()));
    ASSERT_TRUE(QFile::link(harness.path("data"), harness.path("backup/data")));
    rt::sqlca().connect();
    const auto everything = [this] {
        QStringList all;
        for (const char *folder : {"backup", "data", "store"})
            for (const QString &f : QDir(harness.path(folder)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
                all << QString(folder) + "/" + f;
        return all;
    };
    const QStringList before = everything();
    auto &w = harness.open<w_js>();
    for (const char *journal : {"-journal", "-wal", "-shm"}) {
        for (const char *spelling : {"data/points", "backup/../data/points", "backup/data/points", "store/points",
                                     "backup/../store/points"}) {
            const QString target = harness.path(spelling) + journal;
            SCOPED_TRACE(target.toStdString());
            set_state("f");
            harness.answer_dialog(target);
            harness.answer_next("备份数据库", rt::Ok);
            w.cb_3.click();
            EXPECT_EQ(last_box().toStdString(), "备份数据库 / 备份数据库文件失败!");
            EXPECT_EQ(state().toStdString() + g_srtx.toStdString(), "ff");
            EXPECT_FALSE(rt::backup_database(g_dbname, target).ok);
            run("update xtcs set name = name");
            EXPECT_EQ(everything().join(' ').toStdString(), before.join(' ').toStdString());
            for (const QString &f : everything())
                if (!before.contains(f)) QFile::remove(harness.path(f));
        }
    }
}

// The business date without leading zeros; the exit picture answers "insert_ok" and keeps
// its focused image, Escape closes without a word; the network backup opens w_ezftp.
TEST_F(Js, TheDateTheWaysOutAndTheNetworkBackup)
{
    run("update xtcs set current_data = '2024-01-05 00:00:00'");
    read_xtcs();
    auto &w = harness.open<w_js>();
    EXPECT_EQ(w.st_3.Text(), "2024 -1 -5");
    w.cb_5.click();
    EXPECT_TRUE(harness.is_open("w_ezftp"));
    rt::Close(harness.window("w_ezftp"));

    w.p_1.focus();
    w.cb_1.focus();
    EXPECT_EQ(w.p_1.shownPicture(), "image\\lt_exit1.gif");
    rt::message().StringParm.clear();
    w.p_1.click();
    EXPECT_EQ(rt::message().StringParm, "insert_ok");

    auto &v = harness.open<w_js>();
    rt::message().StringParm.clear();
    v.cb_1.pressKey(rt::KeyEscape);
    EXPECT_FALSE(harness.is_open("w_js"));
    EXPECT_EQ(rt::message().StringParm, "");
}

} // namespace
