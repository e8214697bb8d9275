// The main window in a logged-in session: start-up, filters, refresh words, sorting,
// statistics and the pictures.
#include "mainwindow/main.h"

#include "app/mossgate.h"
#include "runtime/dbcopy.h"
#include "settings/restore_copy.h"
#include "support/held_restore.h"

#include "db_fixture.h"
#include "mainwindow/tongji.h"
#include "runtime/application.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/profile.h"
#include "stats/w_jytongji.h"
#include "support/layout_check.h"

#include "core/journal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {

// A window standing in for a business window that is not built yet: it records that it opened
// and closes at once when it is modal.
class stand_in : public rt::Window {
public:
    stand_in() : rt::Window(rt::WindowKind::Popup) {}
};

class MainTest : public maintest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(10, 30, 5)));   // a Saturday
        for (const char *name : {"w_addvalue", "w_usepoint", "w_readcard", "w_sellcard", "w_manage", "w_query",
                                 "w_sms", "w_setup", "w_exit"}) {
            if (!rt::windowRegistered(QString::fromUtf8(name)))
                rt::registerWindow(QString::fromUtf8(name), [] { return new stand_in; });
            harness.on_open(QString::fromUtf8(name), [](rt::Window &w) {
                if (w.kind() == rt::WindowKind::Response) rt::Close(&w);
            });
        }
        member("000001", "张三", "300", "120.5", 0);
        member("000002", "李四", "50", "10", 0);
        run(QStringLiteral("insert into oper (id, name, passwd, lev, flag, prems) values "
                           "('0001', 'O''Brien', '1', '8', '0', '10000000'), ('0002', '停用者', '1', '8', '2', '11111111')"));
        journal("2012-06-23 09:00:00", 2, "100", "系统管理员");
        journal("2012-06-22 09:00:00", 2, "20", "O'Brien", "000002");
        journal("2012-06-01 09:00:00", 1, "5", "系统管理员");
        journal("2012-05-20 09:00:00", 2, "50", "系统管理员");
        journal("2012-06-24 00:00:00", 2, "1", "系统管理员");   // tomorrow: never shown
        journal("2012-06-10 09:00:00", 2, "9", "系统管理员", "999999");   // no member row
        rt::sqlca().commit();
    }

    main &open_main()
    {
        main &w = harness.open<main>();
        return w;
    }
    bool opened(const char *name) const
    {
        const auto &o = harness.opened();
        return std::find(o.begin(), o.end(), QString::fromUtf8(name)) != o.end();
    }
    QString lscycle() const { return rt::ProfileString(ini_file, "SHOW", "LsCycle", "<missing>"); }
    // Main showing this month's journal of every operator, after a statistics run whose row
    // (this month's points added: 130) is committed and whose viewer is closed again.
    main &open_main_after_a_statistics_run()
    {
        main &w = open_main();
        w.ddlb_1.choose("本月交易");
        w.ddlb_2.choose("所有操作员");
        w.phl_3.click();
        EXPECT_EQ(committed("select jffse from tongji_tmp"), "130");
        if (rt::Window *viewer = harness.window("w_jytongji")) rt::Close(viewer);
        return w;
    }
    // The period's points added as the statistics viewer shows them ("<none>" without a viewer
    // showing one row); the viewer is closed.
    std::string shown_statistics_figure()
    {
        auto *viewer = dynamic_cast<w_jytongji *>(harness.window("w_jytongji"));
        if (!viewer) return "<none>";
        const std::string figure = viewer->dw_1.RowCount() == 1 ? viewer->dw_1.getDisplayText(1, "jffse").toStdString() : "<none>";
        rt::Close(viewer);
        return figure;
    }
    static int weight(rt::Control &c) { return c.widget()->font().weight(); }
};

TEST_F(MainTest, OpenShowsTheDayTheFiguresTheGridAndTheBirthdayLine)
{
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "");
    main &w = open_main();
    EXPECT_EQ(w.st_1.Text(), "会员客户积分管理系统");
    EXPECT_EQ(w.st_3.Text(), "2012年06月23日");
    EXPECT_EQ(w.st_4.Text(), "10:30:05");
    EXPECT_EQ(w.st_5.Text(), "星期六");
    EXPECT_EQ(w.st_11.Text(), "系统管理员");
    EXPECT_EQ(w.st_14.Text(), "2  人");
    EXPECT_EQ(w.st_16.Text(), "130.50 分");
    EXPECT_EQ(w.st_12.Text(), "3日内无人过生日");
    EXPECT_EQ(w.p_9.PictureName(), "image\\cake1.gif");
    EXPECT_EQ(w.ddlb_1.Text(), "全部时间段");
    EXPECT_EQ(lscycle(), "5");
    // The active operators, highest code first, then every operator; the own name chosen.
    ASSERT_EQ(w.ddlb_2.TotalItems(), 3);
    EXPECT_EQ(w.ddlb_2.Text(1), "系统管理员");
    EXPECT_EQ(w.ddlb_2.Text(2), "O'Brien");
    EXPECT_EQ(w.ddlb_2.Text(3), "所有操作员");
    EXPECT_EQ(w.ddlb_2.Text(), "系统管理员");
    EXPECT_EQ(w.st_6.Text(), "系统管理员【全部时间段】交易情况明细");
    EXPECT_EQ(w.dw_1.RowCount(), 3);
    EXPECT_EQ(w.dw_1.GetRow(), 3);   // the newest rows are in view
    EXPECT_EQ(w.timerInterval(), 0.5);
    // The business date is stored and committed.
    EXPECT_EQ(committed("select current_data from xtcs"), "2012-06-23 00:00:00");
    EXPECT_TRUE(harness.boxes().empty());
}

// The first commit of the run keeps the business date. When another program holds the file it
// fails: it is told, and the date is rolled back then rather than by some later rollback.
TEST_F(MainTest, AFirstCommitThatFailsIsToldAndRolledBack)
{
    run(QStringLiteral("update xtcs set current_data = '2012-06-01 00:00:00'"));
    rt::sqlca().commit();
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        // The birthday line's work table cannot be written either; only the first box counts.
        harness.strict_boxes(false);
        open_main();
        ASSERT_FALSE(harness.boxes().empty());
        EXPECT_EQ(harness.boxes().front().title, "数据库错误");
        // Not left pending for whatever commit or rollback comes next.
        QString date;
        rt::sqlca().select_into("select substr(current_data, 1, 10) from xtcs", {}, {&date});
        EXPECT_EQ(date, "2012-06-01");
    }
}

// No box of main's opening waits for the operator while a write is pending (it would hold the
// file, and another counter's saves would fail meanwhile): the business date is committed before
// the reads that may fail. Whatever fails, the date stands committed.
TEST_F(MainTest, NoBoxOfTheOpeningWaitsWhileAWriteIsPending)
{
    // Each fault with the boxes it shows: a failed read of the parameters is told twice, right
    // after it and once more before the operators are listed.
    const struct { const char *fault; const char *breaks; const char *mends; int boxes; } cases[] = {
        {"the system parameters cannot be read", "alter table xtcs rename column cardlen to cardlen_old",
         "alter table xtcs rename column cardlen_old to cardlen", 2},
        {"the operators cannot be listed", "alter table oper rename column flag to flag_old",
         "alter table oper rename column flag_old to flag", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        run(QStringLiteral("update xtcs set current_data = '2012-06-01 00:00:00'"));
        run(QString::fromUtf8(c.breaks));
        rt::sqlca().commit();
        harness.clear_boxes();
        QStringList pending_at_box;
        auto previous = rt::setMessageBoxHandler(nullptr);
        rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
            if (!sqlite3_get_autocommit(rt::sqlca().handle())) pending_at_box << t;
            return previous(t, x, i, b, d);
        });
        for (int i = 0; i < c.boxes; ++i) harness.answer_next("数据库错误", rt::Ok);
        main &w = open_main();
        rt::setMessageBoxHandler(previous);
        EXPECT_EQ(harness.boxes().size(), size_t(c.boxes));
        EXPECT_TRUE(pending_at_box.isEmpty()) << "shown while a write was pending: " << pending_at_box.join(", ").toStdString();
        EXPECT_EQ(committed("select current_data from xtcs"), "2012-06-23 00:00:00");
        rt::Close(&w);
        run(QString::fromUtf8(c.mends));
        rt::sqlca().commit();
    }
}

// A total balance beyond the money range is told, not shown as nothing.
TEST_F(MainTest, ATotalBalanceBeyondTheMoneyRangeIsTold)
{
    member("000003", "王五", "900000000000000", "900000000000000", 0);
    member("000004", "赵六", "900000000000000", "900000000000000", 0);
    harness.answer_next("数据库错误", rt::Ok);
    open_main();
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
}

TEST_F(MainTest, StoredPeriodSelectsItsEntry)
{
    const struct { const char *stored; const char *shown; const char *caption; int rows; } cases[] = {
        {" 3 ", "本月交易", "系统管理员【本月】交易情况明细", 2},
        {"1", "本日交易", "系统管理员【本日】交易情况明细", 1},
        {"7", "", "系统管理员【】交易情况明细", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        rt::SetProfileString(ini_file, "SHOW", "LsCycle", QString::fromUtf8(c.stored));
        main &w = open_main();
        EXPECT_EQ(w.ddlb_1.Text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(w.st_6.Text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.dw_1.RowCount(), c.rows);
        EXPECT_EQ(lscycle(), QString::fromUtf8(c.stored).trimmed());
        rt::Close(&w);
    }
}

TEST_F(MainTest, AdministratorNamedSoSeesEveryOperator)
{
    run(QStringLiteral("update oper set name = '管理员' where id = '9999'"));
    rt::sqlca().commit();
    g_name = QStringLiteral("管理员");
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "");
    main &w = open_main();
    EXPECT_EQ(w.ddlb_2.Text(), "所有操作员");
    EXPECT_EQ(w.st_6.Text(), "所有操作员【全部时间段】交易情况明细");
    EXPECT_EQ(w.dw_1.RowCount(), 4);
}

TEST_F(MainTest, ListChoicesFilterStoreAndCaption)
{
    main &w = open_main();
    w.ddlb_1.choose("本月交易");
    EXPECT_EQ(lscycle(), "3");
    EXPECT_EQ(w.st_6.Text(), "系统管理员【本月】交易情况明细");
    EXPECT_EQ(weight(w.st_6), 500);
    EXPECT_EQ(w.dw_1.RowCount(), 2);

    // An operator whose name holds a quote filters like any other.
    w.ddlb_2.choose("O'Brien");
    EXPECT_EQ(w.dw_1.RowCount(), 1);
    EXPECT_EQ(w.dw_1.GetItemString(1, "czy"), "O'Brien");
    EXPECT_EQ(w.st_6.Text(), "O'Brien【本月】交易情况明细");

    w.ddlb_1.choose("全部时间段");
    EXPECT_EQ(lscycle(), "5");
    EXPECT_EQ(w.st_6.Text(), "O'Brien【全部时间段】交易情况明细");
    w.ddlb_2.choose("所有操作员");
    EXPECT_EQ(w.st_6.Text(), "所有操作员【全部】交易情况明细");
    EXPECT_EQ(w.dw_1.RowCount(), 4);
}

TEST_F(MainTest, ResultWordsStartTheirRefreshAndAreCleared)
{
    const struct { const char *parm; const char *gmessage; bool refresh; bool birthdays; const char *parmAfter; } cases[] = {
        {"", "", false, false, ""},
        {"reflash", "", false, false, "reflash"},
        {"sell_ok", "", true, false, ""},
        {"select_date_ok", "", true, false, ""},
        {"insert_ok", "", true, true, ""},
        {"000001", "sell_ok", true, true, ""},
        {"reflash", "cardother_ok", false, false, "reflash"},
    };
    main &w = open_main();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.parm) + "/" + c.gmessage);
        // New rows since the last look: a journal row and a member whose birthday is today.
        const QString id = QStringLiteral("1%1").arg(++n, 5, 10, QChar('0'));
        member(id, "寿星", "0", "5", 0, "1980-06-23", "公历", "2012-06-23");
        journal("2012-06-23 11:00:00", 2, "1", "系统管理员", id);
        rt::sqlca().commit();
        const long rowsBefore = w.dw_1.RowCount();
        const QString countBefore = w.st_14.Text();
        const QString birthdayBefore = w.st_12.Text();
        rt::message().StringParm = QString::fromUtf8(c.parm);
        g_message = QString::fromUtf8(c.gmessage);
        harness.tick();
        EXPECT_EQ(w.dw_1.RowCount() != rowsBefore, c.refresh);
        EXPECT_EQ(w.st_14.Text() != countBefore, c.refresh);
        EXPECT_EQ(w.st_12.Text() != birthdayBefore, c.birthdays);
        EXPECT_EQ(rt::message().StringParm, QString::fromUtf8(c.parmAfter));
        EXPECT_EQ(g_message, c.refresh ? QString() : QString::fromUtf8(c.gmessage));
    }
    EXPECT_EQ(w.p_9.PictureName(), "image\\dcake.gif");
    EXPECT_EQ(weight(w.st_12), 600);
}

// A shop of tens of thousands of members has birthdays by the thousand within the reminder's
// days and today: the line shows both counts whole, semi-bold, on one line, inside the window
// and clear of every other control of the band.
TEST_F(MainTest, ABirthdayLineOfThousandsShowsWholeOnOneLine)
{
    // 12,345 members born on this day, 11,111 on tomorrow's.
    run(QStringLiteral("insert into sell_user (id, name, xb, gddh, shouji, scye, ye, bz, shengri, srlx)"
                       " with recursive n ( i ) as ( select 1 union all select i + 1 from n where i < 23456 )"
                       " select printf ( '2%05d' , i ) , '寿星' , '男' , '' , '13800000000' , 0 , 0 , 0 ,"
                       " case when i <= 12345 then '1980-06-23' else '1980-06-24' end , '公历' from n"));
    rt::sqlca().commit();
    main &w = open_main();
    EXPECT_EQ(w.st_12.Text(), "23456人 今日 12345人");
    EXPECT_EQ(weight(w.st_12), 600);
    if (const auto f = support::clipped_value(w.st_12, w.st_12.Text())) ADD_FAILURE() << f->toStdString();
    const QRect line = w.st_12.widget()->geometry();
    EXPECT_TRUE(w.rect().contains(line)) << "the window's " << w.width() << " x " << w.height();
    for (const rt::Control *c : w.controls()) {
        if (c == &w.st_12 || c == &w.p_1) continue;   // the background picture stands behind everything
        EXPECT_FALSE(c->widget()->geometry().intersects(line)) << c->name().toStdString() << " covers the line";
    }
}

// Every row a grid shows, in order, each as its items.
QStringList shown_rows(const rt::DataWindow &dw)
{
    QStringList rows;
    for (long r = 1; r <= dw.RowCount(); ++r) {
        QStringList items;
        for (int c = 1; c <= dw.columnCount(); ++c) {
            const rt::Value v = dw.GetItem(r, c);
            items << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        rows << items.join(u'|');
    }
    return rows;
}

// The reads of the journal grid that main's next refresh makes (its timer, after the result
// word `word`), as they ran.
QStringList refresh_reads(support::Harness &harness, const char *word = "insert_ok")
{
    static QStringList reads;
    reads.clear();
    sqlite3_trace_v2(rt::sqlca().handle(), SQLITE_TRACE_STMT, [](unsigned, void *, void *, void *sql) {
        if (std::strstr(static_cast<const char *>(sql), "FROM lsz, sell_user")) reads << QString::fromUtf8(static_cast<const char *>(sql));
        return 0;
    }, nullptr);
    rt::message().StringParm = QString::fromUtf8(word);
    harness.tick();
    if (rt::sqlca().handle()) sqlite3_trace_v2(rt::sqlca().handle(), 0, nullptr, nullptr);
    return reads;
}

// The rows a whole read of the journal shows, with the select, filter and sort `grid` has now.
QStringList shown_when_read_whole(const rt::DataWindow &grid, rt::DataWindow &whole)
{
    EXPECT_TRUE(whole.setDataObject(QStringLiteral("d_lsz")));
    whole.SetTransObject(rt::sqlca());
    whole.SetSQLSelect(grid.GetSQLSelect());
    whole.SetFilter(grid.filterText());
    whole.SetSort(grid.sortText());
    whole.Retrieve();
    return shown_rows(whole);
}

// After a posting the refresh reads only the journal rows added since the grid last read;
// after any other change that may alter the grid it reads the journal whole. Either way the
// grid shows what a whole read shows: the rows in their order, the rows the filter holds back,
// the newest row in view, the header's sort.
TEST_F(MainTest, EveryRefreshShowsWhatAWholeReadOfTheJournalShows)
{
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "5");
    main &w = open_main();
    w.ddlb_2.choose("所有操作员");
    const auto posting = [](const char *rq, const char *card) {
        journal(QString::fromUtf8(rq), 2, "5", "系统管理员", QString::fromUtf8(card));
        run(QStringLiteral("update sell_user set ye = ye + 5 , jfcs = jfcs + 1 where id = :id"), {{"id", QString::fromUtf8(card)}});
    };
    const auto commit = [] { rt::sqlca().commit(); };
    const struct {
        const char *change;
        std::function<void()> make;
        bool onlyNewRows;   // the refresh reads only the rows after the newest it had read
    } cases[] = {
        {"a posting", [&] { posting("2012-06-23 11:00:00", "000001"); commit(); }, true},
        {"two postings", [&] { posting("2012-06-23 11:01:00", "000001"); posting("2012-06-23 11:02:00", "000002"); commit(); }, true},
        {"a posting dated after today", [&] { posting("2012-06-25 09:00:00", "000001"); commit(); }, true},
        {"a posting to a card without a member", [&] { posting("2012-06-23 11:03:00", "999999"); commit(); }, true},
        {"a member's phone changed", [&] { run("update sell_user set shouji = '13912345678' where id = '000002'"); commit(); }, false},
        {"a posting after that", [&] { posting("2012-06-23 11:04:00", "000002"); commit(); }, true},
        {"a journal row changed", [&] { run("update lsz set fse = 7 where lsh = ( select min ( lsh ) from lsz )"); commit(); }, false},
        {"a journal row deleted", [&] { run("delete from lsz where lsh = ( select min ( lsh ) from lsz )"); commit(); }, false},
        {"a journal row put in below the newest", [&] {
             run("insert into lsz ( lsh , rq , tsncode , user_id , user_name , fse , ye , bz , beiyong1 ) select min ( lsh ) - 1 , "
                 "'2012-06-02 08:00:00' , 2 , '000001' , '张三' , 3 , 3 , 0 , '系统管理员' from lsz");
             commit();
         }, false},
        {"a member for the card's earlier rows", [&] { member("999999", "王五", "0", "0", 0); commit(); }, false},
        {"a member deleted", [&] { run("delete from sell_user where id = '000002'"); commit(); }, false},
        {"a posting still pending", [&] { posting("2012-06-23 11:05:00", "000001"); }, true},
        {"that posting taken back", [] { rt::sqlca().rollback(); }, false},
        {"a posting after it", [&] { posting("2012-06-23 11:06:00", "000001"); commit(); }, true},
        {"a change taken back, then a posting", [&] {
             run("update lsz set bz = 1 where lsh = ( select max ( lsh ) from lsz )");
             rt::sqlca().rollback();
             posting("2012-06-23 11:07:00", "000001");
             commit();
         }, true},
        {"another program's change to a journal row", [&] {
             rt::Transaction other;
             other.database = harness.database();
             other.connect();
             other.execute(QStringLiteral("update lsz set beiyong1 = '收银二' where lsh = ( select max ( lsh ) from lsz )"));
             other.commit();
             other.disconnect();
         }, false},
        {"a posting after the header was clicked", [&] {
             w.dw_1.click(0, "user_name_t");
             posting("2012-06-23 11:09:00", "000001");
             commit();
         }, true},
        {"the journal made anew", [&] {
             run("drop table lsz");
             for (const QString &statement : lsz_create_statements()) run(statement);
             posting("2012-06-23 11:10:00", "000001");
             commit();
         }, false},
        {"a posting to the new journal", [&] { posting("2012-06-23 11:11:00", "000001"); commit(); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        const QStringList reads = refresh_reads(harness);
        ASSERT_EQ(reads.size(), 1) << reads.join(u'\n').toStdString();
        EXPECT_EQ(reads[0].contains(QStringLiteral("lsz.lsh >")), c.onlyNewRows) << reads[0].toStdString();

        rt::DataWindow whole;
        EXPECT_EQ(shown_rows(w.dw_1).join(u'\n').toStdString(), shown_when_read_whole(w.dw_1, whole).join(u'\n').toStdString());
        EXPECT_EQ(w.dw_1.FilteredCount(), whole.FilteredCount());
        EXPECT_EQ(w.dw_1.GetRow(), whole.RowCount());
    }
    EXPECT_TRUE(harness.boxes().empty());
}

// The refresh follows every member column the journal grid shows, as its definition names
// them: a column taken from sell_user into d_lsz has the grid read whole when a member's value
// of it changes, with no other step, while a change of a member column the grid does not show
// (a posting's balance, the member's unit) still has it read only the rows added.
TEST_F(MainTest, AMemberColumnAddedToTheJournalGridIsFollowedByTheRefresh)
{
    QFile delivered(rt::DataWindow::findDefinition(QStringLiteral("d_lsz")));
    ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
    QString definition = QString::fromUtf8(delivered.readAll());
    const QString phone = QStringLiteral(R"( column=(type=char(20) name=sell_user_shouji dbname="sell_user.shouji"))");
    const QString phoneRead = QStringLiteral("sell_user.shouji FROM");
    ASSERT_TRUE(definition.contains(phone) && definition.contains(phoneRead));
    definition.replace(phone, phone + QStringLiteral("\n column=(type=char(10) name=sell_user_name dbname=\"sell_user.name\")"));
    definition.replace(phoneRead, QStringLiteral("sell_user.shouji, sell_user.name FROM"));
    ASSERT_TRUE(QDir().mkpath(harness.path(QStringLiteral("defs"))));
    QFile copy(harness.path(QStringLiteral("defs/d_lsz.dw")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(definition.toUtf8());
    copy.close();
    rt::DataWindow::addDefinitionFolder(harness.path(QStringLiteral("defs")));

    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "5");
    main &w = open_main();
    w.ddlb_2.choose("所有操作员");
    ASSERT_GT(w.dw_1.columnNumber(QStringLiteral("sell_user_name")), 0);
    const auto saved = [](const char *sql) {
        run(QString::fromUtf8(sql));
        rt::sqlca().commit();
    };
    const struct {
        const char *change;
        std::function<void()> make;
        bool onlyNewRows;
        const char *name;   // the member name the rows of card 000002 show
    } cases[] = {
        {"a member renamed", [&] { saved("update sell_user set name = '李小四' where id = '000002'"); }, false, "李小四"},
        {"a posting", [&] {
             journal(QStringLiteral("2012-06-23 11:00:00"), 2, "5", "系统管理员", QStringLiteral("000002"));
             saved("update sell_user set ye = ye + 5 , jfcs = jfcs + 1 where id = '000002'");
         }, true, "李小四"},
        {"a member's unit changed", [&] { saved("update sell_user set dw = '二店' where id = '000002'"); }, true, "李小四"},
        {"that member renamed again", [&] { saved("update sell_user set name = '李四' where id = '000002'"); }, false, "李四"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        const QStringList reads = refresh_reads(harness);
        ASSERT_EQ(reads.size(), 1) << reads.join(u'\n').toStdString();
        EXPECT_EQ(reads[0].contains(QStringLiteral("lsz.lsh >")), c.onlyNewRows) << reads[0].toStdString();
        QStringList names;
        for (long r = 1; r <= w.dw_1.RowCount(); ++r)
            if (w.dw_1.GetItemString(r, "user_id") == "000002") names << w.dw_1.GetItemString(r, "sell_user_name");
        EXPECT_EQ(names.join(u',').toStdString(), QStringList(names.size(), QString::fromUtf8(c.name)).join(u',').toStdString());
        EXPECT_FALSE(names.isEmpty());

        rt::DataWindow whole;
        EXPECT_EQ(shown_rows(w.dw_1).join(u'\n').toStdString(), shown_when_read_whole(w.dw_1, whole).join(u'\n').toStdString());
    }
    EXPECT_TRUE(harness.boxes().empty());
}

// A file that holds the planner's statistics (ANALYZE; a restored file may hold them) has the
// database read the journal member by member through the index on its card numbers. Every
// read still shows the journal in journal order: the opening, a refresh that reads only the
// rows added, one that reads whole, and the rows a header sort finds equal.
TEST_F(MainTest, TheJournalShowsInJournalOrderWhereThePlannerHasStatistics)
{
    ASSERT_EQ(support::executeRaw(harness.database(), "ANALYZE"), "");
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "5");
    main &w = open_main();
    const auto refresh = [this] {
        rt::message().StringParm = QStringLiteral("sell_ok");
        harness.tick();
    };
    const auto posting = [&](const char *rq) {
        journal(QString::fromUtf8(rq), 2, "5", "系统管理员");
        rt::sqlca().commit();
        refresh();
    };
    const struct {
        const char *step;
        std::function<void()> make;
        const char *numbers;   // the journal numbers the grid shows, in order
    } cases[] = {
        {"the opening, the own rows", [] {}, "1,3,4"},
        {"every operator", [&] { w.ddlb_2.choose("所有操作员"); }, "1,2,3,4"},
        {"a posting", [&] { posting("2012-06-23 11:00:00"); }, "1,2,3,4,7"},
        {"a member's phone changed", [&] {
             run("update sell_user set shouji = '13912345678' where id = '000002'");
             rt::sqlca().commit();
             refresh();
         }, "1,2,3,4,7"},
        {"the header clicked, then a posting", [&] {
             w.dw_1.click(0, "user_name_t");
             posting("2012-06-23 11:01:00");
         }, "1,2,3,4,7,8"},
        {"the period chosen again", [&] { w.ddlb_1.choose("全部时间段"); }, "1,2,3,4,7,8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        c.make();
        QStringList numbers;
        for (long r = 1; r <= w.dw_1.RowCount(); ++r) numbers << w.dw_1.GetItemString(r, "lsh");
        EXPECT_EQ(numbers.join(u',').toStdString(), c.numbers);
    }
    EXPECT_TRUE(harness.boxes().empty());
}

// After a reconnection (here: this program restored a backup, letting go of the file around it)
// the watch that tells main's refresh what changed is missing. The refresh makes it again while
// another program is in the middle of a save: it waits for no lock (every wait is counted and
// given up at once), shows what a whole read shows, and the watch stands for the refreshes
// after it.
TEST_F(MainTest, ARefreshAfterAReconnectionWaitsForNoOtherProgramsSave)
{
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "5");
    main &w = open_main();
    w.ddlb_2.choose("所有操作员");
    const QString backup = harness.path(QStringLiteral("backup"));
    ASSERT_TRUE(QFile::copy(harness.database(), backup));
    ASSERT_EQ(support::executeRaw(backup, "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) "
                                          "values ('2012-06-23 10:00:00', 2, '000002', '李四', 8, 18, 0, 'O''Brien')"),
              "");
    ASSERT_TRUE(restore_copy(backup).restored);
    static int waits;
    waits = 0;
    sqlite3_busy_handler(rt::sqlca().handle(), [](void *, int) { ++waits; return 0; }, nullptr);
    {
        support::HeldWriteLock save(harness.database());
        ASSERT_TRUE(save.held());
        rt::message().StringParm = QStringLiteral("sell_ok");
        harness.tick();
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(w.dw_1.RowCount(), 5);
        rt::DataWindow whole;
        EXPECT_EQ(shown_rows(w.dw_1).join(u'\n').toStdString(), shown_when_read_whole(w.dw_1, whole).join(u'\n').toStdString());
    }

    journal(QStringLiteral("2012-06-23 11:00:00"), 2, "5", "系统管理员");
    rt::sqlca().commit();
    const QStringList reads = refresh_reads(harness, "sell_ok");
    ASSERT_EQ(reads.size(), 1);
    EXPECT_TRUE(reads[0].contains(QStringLiteral("lsz.lsh >"))) << reads[0].toStdString();
    EXPECT_EQ(w.dw_1.RowCount(), 6);
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(MainTest, CustomPeriodStaysForEveryLaterRefresh)
{
    main &w = open_main();
    w.ddlb_2.choose("所有操作员");
    const QString before = lscycle();
    harness.on_open("w_qlsz_by_rq", [](rt::Window &picker) {
        g_start_date = QStringLiteral("2012-06-01");
        g_end_date = QStringLiteral("2012-06-22");
        rt::CloseWithReturn(&picker, QStringLiteral("select_date_ok"));
    });
    w.ddlb_1.choose("自定义周期");
    EXPECT_EQ(lscycle(), before);
    harness.tick();
    EXPECT_EQ(w.st_6.Text(), "所有操作员【2012-06-01 至 2012-06-22】交易情况明细");
    EXPECT_EQ(w.dw_1.RowCount(), 2);
    rt::message().StringParm = QStringLiteral("insert_ok");
    harness.tick();
    EXPECT_EQ(w.st_6.Text(), "所有操作员【2012-06-01 至 2012-06-22】交易情况明细");
    EXPECT_EQ(w.dw_1.RowCount(), 2);
    w.ddlb_2.choose("O'Brien");
    EXPECT_EQ(w.st_6.Text(), "O'Brien【自定】交易情况明细");
    EXPECT_EQ(w.dw_1.RowCount(), 1);
}

// A tick that falls due while the refresh yields does not start a second refresh inside it.
TEST_F(MainTest, RefreshDoesNotRunInsideItself)
{
    main &w = open_main();
    int nested = 0;
    QTimer::singleShot(0, [&] {
        ++nested;
        rt::message().StringParm = QStringLiteral("insert_ok");
        w.fireTimer();
    });
    rt::message().StringParm = QStringLiteral("sell_ok");
    harness.tick();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(weight(w.st_6), 500);
}

// A period chosen while the refresh yields is the one the refresh shows.
TEST_F(MainTest, RefreshShowsThePeriodChosenWhileItYields)
{
    main &w = open_main();
    w.ddlb_2.choose("所有操作员");
    w.ddlb_1.choose("本月交易");
    const long monthRows = w.dw_1.RowCount();
    QTimer::singleShot(0, [&] { w.ddlb_1.choose("全部时间段"); });
    rt::message().StringParm = QStringLiteral("sell_ok");
    harness.tick();
    EXPECT_EQ(w.ddlb_1.Text(), "全部时间段");
    EXPECT_EQ(w.dw_1.RowCount(), 4);
    EXPECT_NE(w.dw_1.RowCount(), monthRows);
    EXPECT_TRUE(w.st_6.Text().contains("全部")) << w.st_6.Text().toStdString();
    EXPECT_FALSE(w.st_6.Text().contains("本月")) << w.st_6.Text().toStdString();
}

TEST_F(MainTest, HeaderClickSortsTheJournal)
{
    main &w = open_main();
    w.ddlb_1.choose("全部时间段");
    w.ddlb_2.choose("所有操作员");
    w.dw_1.click(0, "rq_t");
    EXPECT_EQ(w.dw_1.Describe("rq_t.text"), "日期／时间▲");
    EXPECT_EQ(w.dw_1.GetItemString(1, "rq"), "2012-05-20 09:00:00");
    w.dw_1.click(0, "rq_t");
    EXPECT_EQ(w.dw_1.Describe("rq_t.text"), "日期／时间▼");
    EXPECT_EQ(w.dw_1.GetItemString(1, "rq"), "2012-06-23 09:00:00");
    w.dw_1.click(0, "user_name_t");
    EXPECT_EQ(w.dw_1.Describe("rq_t.text"), "日期／时间");
    EXPECT_EQ(w.dw_1.Describe("user_name_t.text"), "姓名▲");
}

TEST_F(MainTest, StatisticsLinkFillsTheTableAndOpensTheViewer)
{
    main &w = open_main();
    w.ddlb_1.choose("本月交易");
    w.ddlb_2.choose("所有操作员");
    w.phl_3.click();
    EXPECT_EQ(value("select jffse from tongji_tmp"), "130");
    EXPECT_EQ(value("select jfsye from tongji_tmp"), "5");
    EXPECT_EQ(value("select czy from tongji_tmp"), "所有操作员");
    EXPECT_TRUE(opened("w_jytongji"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A statistics rebuild that cannot be kept opens no viewer: the table still holds the earlier
// run's row, which is no figure of this period. The failure is told once, in the database-error
// box with the database's reason, whether the rebuild could not begin (another counter holds
// the write lock past the busy wait, which the harness sets to none) or one of its own
// statements failed (the fill tells that one itself). With the cause gone, a click shows this
// run's figures.
TEST_F(MainTest, AStatisticsRebuildThatFailsOpensNoViewer)
{
    main &w = open_main_after_a_statistics_run();
    std::optional<support::HeldWriteLock> counter;
    const struct {
        const char *cause;
        std::function<void()> begin, end;
        const char *reason;
    } causes[] = {
        {"another counter holds the write lock",
         [&] {
             counter.emplace(harness.database());
             ASSERT_TRUE(counter->held());
         },
         [&] { counter.reset(); }, "database is locked"},
        {"the work table refuses the row",
         [] {
             run(QStringLiteral("create temp trigger refuse_row before insert on tongji_tmp "
                                "begin select raise(abort, 'work table full'); end"));
             rt::sqlca().commit();
         },
         [] {
             run(QStringLiteral("drop trigger refuse_row"));
             rt::sqlca().commit();
         },
         "work table full"},
    };
    long figure = 130;
    for (const auto &c : causes) {
        SCOPED_TRACE(c.cause);
        journal("2012-06-23 10:00:00", 2, "20", "系统管理员");
        rt::sqlca().commit();
        figure += 20;
        const QString earlier = committed("select jffse from tongji_tmp");
        c.begin();
        harness.clear_boxes();
        harness.answer_next("数据库错误", rt::Ok);
        w.phl_3.click();
        ASSERT_EQ(harness.boxes().size(), 1u) << box_texts().join(u'\n').toStdString();
        EXPECT_TRUE(harness.boxes()[0].text.contains(QString::fromUtf8(c.reason))) << last_box().toStdString();
        EXPECT_FALSE(harness.is_open("w_jytongji"));
        if (rt::Window *shown = harness.window("w_jytongji")) rt::Close(shown);
        c.end();
        EXPECT_EQ(committed("select jffse from tongji_tmp").toStdString(), earlier.toStdString());

        harness.clear_boxes();
        w.phl_3.click();
        EXPECT_TRUE(harness.boxes().empty()) << box_texts().join(u'\n').toStdString();
        EXPECT_EQ(shown_statistics_figure(), std::to_string(figure) + ".00");
    }
}

// Another counter restores a backup while main is open with nothing pending. The first click on
// the statistics rebuilds them on the restored file at once: no box, and this period's figures
// of that file, never the row an earlier run left in it.
TEST_F(MainTest, TheFirstStatisticsAfterAnotherCountersRestoreAreTheRestoredFiles)
{
    main &w = open_main_after_a_statistics_run();
    // The backup holds that earlier run's row, and a posting of this month the live file lacks.
    const QString backup = harness.path("backup.bak");
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    ASSERT_EQ(support::executeRaw(backup, "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) "
                                          "values ('2012-06-23 10:00:00', 2, '000001', '张三', 40, 0, 0, '系统管理员')"),
              "");
    ASSERT_TRUE(support::restored_by_another_program(harness.database(), backup, harness.path("data/safety.bak")));

    harness.clear_boxes();
    w.phl_3.click();
    EXPECT_TRUE(harness.boxes().empty()) << box_texts().join(u'\n').toStdString();
    EXPECT_EQ(shown_statistics_figure(), "170.00");
    EXPECT_EQ(committed("select jffse from tongji_tmp"), "170");
}

TEST_F(MainTest, PicturesTestTheirPermissionAndRefuse)
{
    // 操作员 O'Brien: may add points only.
    g_oprid = QStringLiteral("0001");
    g_name = QStringLiteral("O'Brien");
    g_lev = QStringLiteral("8");
    main &w = open_main();
    const struct { rt::Picture *picture; bool enter; const char *refusal; const char *opens; } cases[] = {
        {&w.p_4, false, nullptr, "w_addvalue"},
        {&w.p_2, false, "该用户没有使用积分卡的权限！", nullptr},
        {&w.p_2, true, "该用户没有使用积分卡的权限！", nullptr},
        {&w.p_3, false, "该用户没有发放积分卡的权限！", nullptr},
        {&w.p_3, true, "该用户没有发放积分卡的权限！", nullptr},   // Enter asks the same as a click
        {&w.p_5, false, nullptr, "w_manage"},
        {&w.p_8, true, nullptr, "w_query"},
        {&w.phl_4, false, "该柜员没有导出交易数据的权限！", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture->name().toStdString() + (c.enter ? " Enter" : " click"));
        harness.clear_boxes();
        const size_t before = harness.opened().size();
        if (c.refusal) harness.answer_next("提示！", rt::Ok);
        if (c.enter) c.picture->pressKey(rt::KeyEnter);
        else c.picture->click();
        if (c.refusal) {
            ASSERT_EQ(harness.boxes().size(), 1u);
            EXPECT_EQ(harness.boxes().back().text, QString::fromUtf8(c.refusal));
        } else {
            EXPECT_TRUE(harness.boxes().empty());
        }
        const bool any = harness.opened().size() > before;
        EXPECT_EQ(any, c.opens != nullptr);
        if (c.opens && any) { EXPECT_EQ(harness.opened().back(), QString::fromUtf8(c.opens)); }
    }
    EXPECT_EQ(vg_open_flag, "w_post");
    EXPECT_EQ(w.p_4.PictureName(), "image\\tjjf_1.gif");
}

TEST_F(MainTest, QueryOperatorIsRefusedCardManagementAndSwipeComesFirstInReaderMode)
{
    run(QStringLiteral("update xtcs set hkbz = 0"));
    rt::sqlca().commit();
    g_lev = QStringLiteral("1");
    main &w = open_main();
    harness.answer_next("提示！", rt::Ok);
    w.p_5.click();
    EXPECT_EQ(harness.boxes().back().text, "该用户没有积分卡管理的权限！");
    g_lev = QStringLiteral("9");
    w.p_4.click();
    EXPECT_EQ(harness.opened().back(), "w_readcard");
    EXPECT_EQ(vg_open_flag, "w_addvalue");
}

TEST_F(MainTest, ArrowKeysMoveAlongTheColumnAndWrap)
{
    main &w = open_main();
    w.activate_for_test();
    w.p_8.focus();
    EXPECT_EQ(w.p_8.PictureName(), "image\\xxcx_1.gif");
    w.p_8.pressKey(rt::KeyDownArrow);
    EXPECT_TRUE(w.p_4.isFocused());
    EXPECT_EQ(w.p_4.PictureName(), "image\\tjjf_1.gif");
    EXPECT_EQ(w.p_8.PictureName(), "image\\xxcx.gif");
    w.p_4.pressKey(rt::KeyUpArrow);
    EXPECT_TRUE(w.p_8.isFocused());
    w.p_8.pressKey(rt::KeyUpArrow);
    EXPECT_TRUE(w.p_5.isFocused());
}

// Exactly one picture is lit, the one with the focus: the settings picture, lit by its click,
// shows its normal image again once a business picture takes the focus after the settings hub.
TEST_F(MainTest, OnlyThePictureWithTheFocusIsLit)
{
    main &w = open_main();
    w.activate_for_test();
    const struct { rt::Picture *picture; const char *normal; } pictures[] = {
        {&w.p_4, "image\\tjjf.gif"}, {&w.p_2, "image\\syjf.gif"}, {&w.p_3, "image\\jfkff.gif"},
        {&w.p_5, "image\\ckgl.gif"}, {&w.p_8, "image\\xxcx.gif"}, {&w.p_6, "image\\button_set.gif"},
    };
    const auto lit = [&] {
        QStringList names;
        for (const auto &p : pictures)
            if (p.picture->PictureName() != QString::fromUtf8(p.normal)) names << p.picture->name();
        return names;
    };
    // A click of the mouse, which first gives the focus to a picture that takes it.
    const auto mouse_click = [](rt::Picture &p) { p.clickAsUser([&p] { p.click(); }); };
    w.p_4.focus();
    EXPECT_EQ(lit(), QStringList{"p_4"});
    mouse_click(w.p_6);
    EXPECT_TRUE(opened("w_setup"));
    w.activate_for_test();
    EXPECT_EQ(lit(), QStringList{"p_6"});
    EXPECT_TRUE(w.p_6.isFocused());
    mouse_click(w.p_8);
    EXPECT_TRUE(opened("w_query"));
    w.activate_for_test();
    EXPECT_EQ(lit(), QStringList{"p_8"});
    w.p_8.pressKey(rt::KeyDownArrow);
    EXPECT_EQ(lit(), QStringList{"p_4"});
}

TEST_F(MainTest, ExitFollowsTheSevenDayRule)
{
    const struct { const char *stored; bool closes; } cases[] = {
        {"", false}, {"2012-06-23", true}, {"2012-06-17", true}, {"2012-06-16", false}, {"2012-07-01", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        rt::SetProfileString(ini_file, "BACKUP_WRING", "WringDate", QString::fromUtf8(c.stored));
        main &w = open_main();
        const size_t before = harness.opened().size();
        w.p_7.click();
        EXPECT_EQ(w.p_7.PictureName(), "image\\button_exit1.gif");
        EXPECT_EQ(!w.isOpen(), c.closes);
        EXPECT_EQ(harness.opened().size() > before && harness.opened().back() == "w_exit", !c.closes);
        if (w.isOpen()) rt::Close(&w);
        if (rt::Window *reminder = harness.window("w_exit")) rt::Close(reminder);
    }
}

// The proportional resizing keeps the design on a screen whose smaller ratio is 1 and scales
// every control by the smaller ratio otherwise, the journal grid's zoom included.
TEST_F(MainTest, ResizingScalesByTheSmallerScreenRatio)
{
    const struct { int width, height; double ratio; const char *zoom; } cases[] = {
        {1024, 768, 1.0, "!"}, {1366, 768, 1.0, "!"}, {800, 600, 0.78125, "78"}, {1280, 1024, 1.25, "125"},
        {1280, 720, 0.9375, "93"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        main &w = open_main();
        const QRect before = w.p_4.widget()->geometry();
        const QRect gridBefore = w.dw_1.widget()->geometry();
        const QSize windowBefore = w.size();
        harness.set_screen(c.width, c.height);
        EXPECT_EQ(w.rsize_control(), 0);
        const QRect after = w.p_4.widget()->geometry();
        EXPECT_EQ(after.width(), int(before.width() * c.ratio));
        EXPECT_EQ(after.x(), int(before.x() * c.ratio));
        // The journal grid scales with the rest.
        EXPECT_EQ(w.dw_1.widget()->geometry().width(), int(gridBefore.width() * c.ratio));
        EXPECT_EQ(w.dw_1.widget()->geometry().height(), int(gridBefore.height() * c.ratio));
        EXPECT_EQ(w.size(), QSize(int(windowBefore.width() * c.ratio), int(windowBefore.height() * c.ratio)));
        // The grid's object is drawn at the ratio, in whole percent; on a screen of ratio 1
        // it keeps no zoom of its own.
        EXPECT_EQ(w.dw_1.Describe("DataWindow.Zoom"), c.zoom);
        harness.set_screen(1024, 768);
        rt::Close(&w);
    }
}

TEST_F(MainTest, HelpAndBirthdayLinks)
{
    QString shown;
    const auto viewer = main::help_viewer();
    main::help_viewer() = [&shown](const QString &page) { shown = page; };
    main &w = open_main();
    // The page is the working folder's own, whatever its name holds.
    current_dir = harness.path("a\\b");
    w.phl_2.click();
    main::help_viewer() = viewer;
    EXPECT_EQ(shown.toStdString(), (harness.path("a\\b") + "/help/index.html").toStdString());
    w.st_12.click();
    EXPECT_TRUE(opened("w_birthdaybook"));
}

} // namespace
