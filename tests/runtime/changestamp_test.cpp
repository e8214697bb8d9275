// The stamp of the changes that may alter a view of some tables.
#include "runtime/changestamp.h"
#include "support/files.h"
#include "support/harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class ChangeStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("points"));
        ASSERT_TRUE(support::writeFile(path, {}));   // an empty database file
        connect(t);
        run("create table item ( id integer primary key , name varchar(10) , price currency )");
        run("insert into item ( name , price ) values ( 'pen' , 1 ) , ( 'ink' , 2 )");
        t.commit();
    }
    void connect(rt::Transaction &c)
    {
        c.database = path;
        c.connect();
        ASSERT_EQ(c.sqlcode, 0) << c.sqlerrtext.toStdString();
    }
    void run(const char *sql)
    {
        t.execute(QString::fromUtf8(sql));
        ASSERT_EQ(t.sqlcode, 0) << sql << ": " << t.sqlerrtext.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    rt::Transaction t;
    // Watched: an item renamed or deleted, or put in below the last one.
    const rt::ChangeStamp stamp{QStringLiteral("item_watch"),
                                {QStringLiteral("update of name on item"), QStringLiteral("delete on item"),
                                 QStringLiteral("insert on item when new.id < ( select max ( id ) from item )")}};
};

// The stamp moves on a change the watch names, kept or pending, and on another program's
// commit; it stays on any other change, and comes back when the changes since are taken back.
TEST_F(ChangeStampTest, MovesOnTheNamedChangesAndComesBackWhenTheyAreTakenBack)
{
    const struct {
        const char *change;
        std::function<void()> make;
        bool moves;
    } cases[] = {
        {"nothing", [] {}, false},
        {"another column", [&] { run("update item set price = 5"); t.commit(); }, false},
        {"an item added after the last", [&] { run("insert into item ( name ) values ( 'cap' )"); t.commit(); }, false},
        {"an item renamed", [&] { run("update item set name = 'pad' where id = 1"); t.commit(); }, true},
        {"an item deleted", [&] { run("delete from item where id = 2"); t.commit(); }, true},
        {"an item put in below the last", [&] { run("insert into item ( id , name ) values ( 2 , 'ink' )"); t.commit(); }, true},
        {"a rename pending", [&] { run("update item set name = 'pen' where id = 1"); }, true},
        {"that rename taken back", [&] { t.rollback(); }, true},
        {"a rename taken back at once", [&] {
             run("update item set name = 'pen' where id = 1");
             t.rollback();
         }, false},
        {"a rename taken back, then another change", [&] {
             run("update item set name = 'pen' where id = 1");
             t.rollback();
             run("delete from item where id = 2");
             t.commit();
         }, true},
        {"another program's change to another column", [&] {
             rt::Transaction other;
             connect(other);
             other.execute(QStringLiteral("update item set price = 7"));
             other.commit();
         }, true},
        {"the table made anew", [&] {
             run("drop table item");
             run("create table item ( id integer primary key , name varchar(10) , price currency )");
             t.commit();
         }, true},
        {"the connection opened again", [&] {
             t.disconnect();
             connect(t);
         }, true},
    };
    std::optional<rt::ChangeStamp::Stamp> before = stamp.read(t);
    ASSERT_TRUE(before);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        const std::optional<rt::ChangeStamp::Stamp> after = stamp.read(t);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after != *before, c.moves);
        before = after;
    }
}

// Reading the stamp makes its watch apart from the work pending: nothing of that is committed.
TEST_F(ChangeStampTest, TheWatchIsMadeWithoutCommittingPendingWork)
{
    run("insert into item ( name ) values ( 'cap' )");
    ASSERT_TRUE(stamp.read(t));
    rt::Transaction other;
    connect(other);
    long long items = 0;
    other.select_into(QStringLiteral("select count ( * ) from item"), {}, {&items});
    EXPECT_EQ(items, 2);
    t.rollback();
}

// Another program in the middle of a save keeps the watch from nothing: it is made without the
// file's write lock, waiting for no lock (every wait is counted and given up at once), and it
// stands for the reads after.
TEST_F(ChangeStampTest, TheWatchIsMadeWhileAnotherProgramHoldsTheWriteLock)
{
    support::HeldWriteLock save(path);
    ASSERT_TRUE(save.held());
    static int waits;
    waits = 0;
    sqlite3_busy_handler(t.handle(), [](void *, int) { ++waits; return 0; }, nullptr);
    const std::optional<rt::ChangeStamp::Stamp> made = stamp.read(t);
    ASSERT_TRUE(made);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(stamp.read(t), made);
    EXPECT_EQ(sqlite3_get_autocommit(t.handle()), 1) << "no transaction is left open";
}

} // namespace
