// One change committed whole or not at all, and told: the rows a step must change, the checks
// of the caller, a statement or a COMMIT that fails, and what each leaves behind.
#include "core/change.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

namespace {

class ChangeTest : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        run("delete from sell_dw");
        run("insert into sell_dw (dw) values ('百货公司')");
    }
    QString units() const { return committed("select group_concat(dw, ',') from (select dw from sell_dw order by dw)"); }
    // No statement of the change is left pending on sqlca.
    static bool nothing_pending() { return sqlite3_get_autocommit(rt::sqlca().handle()) != 0; }
};

// Each way a change ends: committed, refused (rolled back, no box: the window says it in its
// own words) or failed in the database (rolled back, then the database-error box). A step after
// a failed one does not run.
TEST_F(ChangeTest, EachStepDecidesWhetherTheChangeIsCommitted)
{
    struct Case {
        const char *what;
        std::function<void(Change &)> steps;
        bool committed;
        bool database_box;
    } cases[] = {
        {"rows as required",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')", {}, Rows::One);
             c.exec("update sell_dw set dw = '百货' where dw = '百货公司'", {}, Rows::Some);
         },
         true, false},
        {"any number of rows, none included",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.exec("delete from sell_dw where dw = '无此单位'", {}, Rows::Any);
         },
         true, false},
        {"no row where one is required",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.exec("update sell_dw set dw = 'x' where dw = '无此单位'", {}, Rows::One);
         },
         false, false},
        {"two rows where one is required",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.exec("update sell_dw set dw = dw || '!'", {}, Rows::One);
         },
         false, false},
        {"no row where some are required",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.exec("delete from sell_dw where dw = '无此单位'", {}, Rows::Some);
         },
         false, false},
        {"a check of the caller fails",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.require(false);
         },
         false, false},
        {"a value read finds no row",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             QString dw;
             c.select_into("select dw from sell_dw where dw = '无此单位'", {}, {&dw});
         },
         false, false},
        {"a statement fails",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.exec("insert into no_such_table (x) values (1)");
         },
         false, true},
        {"a row read finds no row",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             rt::Row row;
             EXPECT_FALSE(c.select_row("select dw from sell_dw where dw = '无此单位'", {}, &row));
         },
         false, false},
        {"a row read fails",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             rt::Row row;
             EXPECT_FALSE(c.select_row("select x from no_such_table", {}, &row));
         },
         false, true},
        {"a row read goes on with its values",
         [](Change &c) {
             rt::Row row;
             ASSERT_TRUE(c.select_row("select dw from sell_dw where dw = '百货公司'", {}, &row));
             c.exec("insert into sell_dw (dw) values (:dw)", {{"dw", row["dw"].toString() + "二部"}}, Rows::One);
         },
         true, false},
        {"a step after a failed one does not run",
         [](Change &c) {
             c.require(false);
             // Run, it would fail in the database.
             EXPECT_FALSE(c.exec("insert into no_such_table (x) values (1)"));
         },
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = units();
        harness.clear_boxes();
        if (c.database_box) harness.answer_next("数据库错误", rt::Ok);
        Change change;
        c.steps(change);
        EXPECT_EQ(change.commit(), c.committed);
        EXPECT_TRUE(nothing_pending());
        EXPECT_EQ(change.database_failed(), c.database_box);
        EXPECT_EQ(harness.boxes().size(), c.database_box ? 1u : 0u);
        EXPECT_EQ(units() != before, c.committed);
        run("delete from sell_dw");
        run("insert into sell_dw (dw) values ('百货公司')");
    }
}

// Another program reads the file, so the COMMIT cannot write it: the change is rolled back,
// the database-error box names the driver's reason, and once the reader is gone the same
// change commits.
TEST_F(ChangeTest, ACommitThatFailsIsRolledBackAndTold)
{
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        Change change;
        EXPECT_TRUE(change.exec("insert into sell_dw (dw) values ('新单位')", {}, Rows::One));
        EXPECT_FALSE(change.commit());
        EXPECT_TRUE(change.database_failed());
        EXPECT_TRUE(nothing_pending());
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes().back().text, change.error_text());
        EXPECT_FALSE(change.error_text().isEmpty());
    }
    EXPECT_EQ(units(), "百货公司");
    Change again;
    again.exec("insert into sell_dw (dw) values ('新单位')", {}, Rows::One);
    EXPECT_TRUE(again.commit());
    EXPECT_EQ(units(), "新单位,百货公司");
}

// A change left by an early return (no commit(), no roll_back()) takes its statements with it:
// none of them waits for the next window's COMMIT. What the caller reads of sqlca stays as the
// change's last step left it.
TEST_F(ChangeTest, AChangeLeftWithoutAnEndIsRolledBack)
{
    {
        Change change;
        change.exec("insert into sell_dw (dw) values ('新单位')", {}, Rows::One);
        change.exec("update sell_dw set dw = 'x' where dw = '无此单位'", {}, Rows::One);
        EXPECT_EQ(rt::sqlca().sqlnrows, 0);
    }
    EXPECT_TRUE(nothing_pending());
    EXPECT_EQ(rt::sqlca().sqlcode, 0);
    EXPECT_EQ(rt::sqlca().sqlnrows, 0);
    rt::sqlca().commit();
    EXPECT_EQ(units(), "百货公司");
    EXPECT_TRUE(harness.boxes().empty());
}

// A change of Scope::OwnOnly that fails takes back exactly its own statements: work another
// window has pending stays pending, whether the change was refused, failed in a statement or
// could not commit. The database box names the driver's reason; the caller may show it itself.
TEST_F(ChangeTest, AChangeOfItsOwnLeavesOtherPendingWorkAlone)
{
    struct Case {
        const char *what;
        std::function<void(Change &)> steps;
        bool fileHeld;       // another program reads the file, so the COMMIT cannot write it
        bool database_box;
    } cases[] = {
        {"refused", [](Change &c) { c.exec("insert into sell_dw (dw) values ('自己的')"); c.require(false); }, false, false},
        {"a statement fails",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('自己的')");
             c.exec("insert into no_such_table (x) values (1)");
         },
         false, true},
        {"the commit fails", [](Change &c) { c.exec("insert into sell_dw (dw) values ('自己的')"); }, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        harness.clear_boxes();
        rt::sqlca().execute("insert into sell_dw (dw) values ('别的窗口')");
        {
            std::optional<support::HeldReadLock> reader;
            if (c.fileHeld) reader.emplace(harness.database());
            if (c.database_box) harness.answer_next("数据库错误", rt::Ok);
            Change change(Change::Scope::OwnOnly);
            c.steps(change);
            EXPECT_FALSE(change.commit());
            EXPECT_EQ(change.database_failed(), c.database_box);
            EXPECT_FALSE(nothing_pending()) << "the other window's work was taken back";
        }
        EXPECT_EQ(harness.boxes().size(), c.database_box ? 1u : 0u);
        rt::sqlca().commit();
        EXPECT_EQ(units(), "别的窗口,百货公司");
        run("delete from sell_dw where dw = '别的窗口'");
    }
    // Nothing pending: the change begins the transaction and a failure ends it.
    Change alone(Change::Scope::OwnOnly);
    alone.exec("insert into sell_dw (dw) values ('自己的')");
    alone.roll_back();
    EXPECT_TRUE(nothing_pending());
    // The caller shows the box itself.
    harness.clear_boxes();
    Change quiet;
    quiet.exec("insert into no_such_table (x) values (1)");
    EXPECT_FALSE(quiet.commit(Change::DatabaseBox::ShownByCaller));
    EXPECT_TRUE(quiet.database_failed());
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(units(), "百货公司");
}

// A change given up after it failed is rolled back, and only a failure of the database itself
// is told (in the database-error box, once nothing is pending); a refusal is the window's to
// tell.
TEST_F(ChangeTest, AFailedChangeGivenUpIsRolledBackAndToldOnlyForTheDatabase)
{
    struct Case {
        const char *what;
        std::function<void(Change &)> steps;
        bool database_box;
    } cases[] = {
        {"refused", [](Change &c) { c.exec("insert into sell_dw (dw) values ('新单位')"); c.require(false); }, false},
        {"a statement fails",
         [](Change &c) {
             c.exec("insert into sell_dw (dw) values ('新单位')");
             c.exec("insert into no_such_table (x) values (1)");
         },
         true},
        {"still good", [](Change &c) { c.exec("insert into sell_dw (dw) values ('新单位')"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        harness.clear_boxes();
        bool pending_at_box = false;
        auto previous = rt::setMessageBoxHandler(nullptr);
        rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
            pending_at_box = pending_at_box || !nothing_pending();
            return previous(t, x, i, b, d);
        });
        if (c.database_box) harness.answer_next("数据库错误", rt::Ok);
        Change change;
        c.steps(change);
        change.roll_back_and_tell();
        rt::setMessageBoxHandler(previous);
        EXPECT_FALSE(change.ok());
        EXPECT_TRUE(nothing_pending());
        EXPECT_FALSE(pending_at_box);
        ASSERT_EQ(harness.boxes().size(), c.database_box ? 1u : 0u);
        if (c.database_box) {
            EXPECT_EQ(harness.boxes().back().text, change.error_text());
        }
        EXPECT_EQ(units(), "百货公司");
    }
}

// A grid's save is a step of the change: a statement the database refuses fails the change
// and is told only once it is rolled back, and the grid's rows count as saved only once the
// change is committed, so that a save whose COMMIT failed writes them again the next time.
TEST_F(ChangeTest, AGridsRowsAreSavedWithTheChangeOrStayTheGridsWork)
{
    rt::DataWindow grid;
    ASSERT_TRUE(grid.setDataObject("d_dgy"));
    grid.SetTransObject(rt::sqlca());
    ASSERT_GE(grid.Retrieve(), 0);
    const long row = grid.InsertRow(0);
    grid.SetItem(row, "id", rt::Value(7));
    grid.SetItem(row, "dgy", rt::Value("孙七"));
    bool pending_at_box = false;
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        pending_at_box = pending_at_box || !nothing_pending();
        return previous(t, x, i, b, d);
    });

    run("create trigger t before insert on dgy begin select raise(abort, 'disk full'); end");
    harness.answer_next("数据库错误", rt::Ok);
    Change refused;
    EXPECT_FALSE(refused.update(grid));
    EXPECT_TRUE(refused.database_failed());
    EXPECT_TRUE(harness.boxes().empty()) << "the grid told its failure while the write was pending";
    EXPECT_FALSE(refused.commit());
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes().back().text, refused.error_text());
    run("drop trigger t");

    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        Change uncommitted;
        EXPECT_TRUE(uncommitted.update(grid));
        EXPECT_FALSE(uncommitted.commit());
    }
    EXPECT_EQ(grid.GetItemStatus(row), rt::ItemStatus::NewModified);
    EXPECT_EQ(committed("select count(*) from dgy where id = 7"), "0");

    Change saved;
    EXPECT_TRUE(saved.update(grid));
    EXPECT_TRUE(saved.commit());
    rt::setMessageBoxHandler(previous);
    EXPECT_FALSE(pending_at_box);
    EXPECT_EQ(committed("select dgy from dgy where id = 7"), "孙七");
    EXPECT_EQ(grid.GetItemStatus(row), rt::ItemStatus::NotModified);
}

// The journal row goes through the one journal writer, its code stored as the number.
TEST_F(ChangeTest, AJournalRowIsAStepOfTheChange)
{
    JournalRow row;
    row.rq = "2024-01-05 08:03:00";
    row.user_id = "000001";
    row.tsncode = Tsncode::OpenCard;
    row.user_name = "张三";
    Change change;
    EXPECT_TRUE(change.journal(row));
    EXPECT_TRUE(change.commit());
    EXPECT_EQ(committed("select tsncode || '/' || user_name || '/' || ifnull(user_bm, 'null') from lsz"), "6/张三/null");
}

// Whether a failed statement was refused for what it carried, or the database failed.
TEST(RefusedForItsValues, TheCodesOfValuesAgainstTheCodesOfTheFile)
{
    struct Case { long code; bool values; } cases[] = {
        {19, true},     // a constraint
        {2067, true},   // a unique key already taken
        {1299, true},   // a column that must not be empty
        {1811, true},   // refused by a trigger
        {20, true},     // a value of the wrong kind
        {18, true},     // a value too large
        {5, false},     // another program holds the file
        {13, false},    // the disk is full
        {10, false},    // an input or output error
        {11, false},    // a damaged file
        {8, false},     // a file that may not be written
    };
    for (const Case &c : cases) EXPECT_EQ(refused_for_its_values(c.code), c.values) << c.code;
}

} // namespace
