// A second program on the same file: a write waits for the other program's write instead of
// failing, a write that cannot get the file writes nothing, and a unit of work that stands
// apart (a work table's rebuild) never commits or rolls back the work other windows have pending.
#include "runtime/transaction.h"
#include "support/harness.h"
#include "support/waits.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using rt::Transaction;

namespace {

class WriteLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's own wait, whatever a test before this one set (stretched as every
        // bounded wait is: no test here is about its length).
        Transaction::setBusyWaitMs(support::wait_ms(Transaction::kDefaultBusyWaitMs));
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("points"));
        ASSERT_EQ(support::executeRaw(path, "create table t (a int, rq datetime); create table w (b int); "
                                            "insert into w values (7);"),
                  "");
        t.database = path;
        t.connect();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }
    void TearDown() override
    {
        if (other) sqlite3_close(other);
        Transaction::setBusyWaitMs(Transaction::kDefaultBusyWaitMs);
    }

    // Another program that takes the file's write lock and keeps it.
    void other_program_writes()
    {
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t (a) VALUES (100);", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void other_program_commits() { ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }

    void run(const QString &sql)
    {
        t.execute(sql);
        ASSERT_EQ(t.sqlcode, 0) << sql.toStdString() << ": " << t.sqlerrtext.toStdString();
    }
    QString committed(const char *sql) const { return support::committedValue(path, sql); }
    long long here(const char *sql)
    {
        long long n = -1;
        t.select_into(QString::fromUtf8(sql), {}, {&n});
        return n;
    }
    bool pending() { return sqlite3_get_autocommit(t.handle()) == 0; }

    QTemporaryDir dir;
    QString path;
    Transaction t;
    sqlite3 *other = nullptr;
};

// A statement whose values are matched against the columns (a date text) reads the schema
// before it writes; it still waits for the other program's commit and then writes.
TEST_F(WriteLock, AWriteWaitsForTheOtherProgramsCommit)
{
    other_program_writes();
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    t.execute("insert into t (a, rq) values (1, :rq)", {{"rq", "2024-03-05 10:00:00"}});
    release.join();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    t.commit();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    EXPECT_EQ(committed("select count(*) from t"), "2");
}

TEST_F(WriteLock, AWriteThatCannotGetTheFileFailsAndWritesNothing)
{
    other_program_writes();
    rt::Transaction::setBusyWaitMs(0);
    t.execute("insert into t (a, rq) values (1, :rq)", {{"rq", "2024-03-05 10:00:00"}});
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_EQ(t.sqldbcode & 0xff, SQLITE_BUSY);
    EXPECT_FALSE(pending()) << "no transaction is left open";
    // A statement that the mapping guards (a table with money) fails the same way.
    t.execute("create table m (ye currency)");
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_FALSE(pending());
    other_program_commits();
    EXPECT_EQ(here("select count(*) from t"), 1) << "only the other program's row";
    run("insert into t (a) values (2)");
    t.commit();
    EXPECT_EQ(committed("select count(*) from t"), "2");
}

// A rebuild with no work pending is committed at once and leaves no transaction open.
TEST_F(WriteLock, WorkApartWithNothingPendingIsCommittedAtOnce)
{
    const bool kept = t.runApart([&] {
        t.execute("delete from w");
        t.execute("insert into w values (8)");
        return t.sqlcode == 0;
    });
    EXPECT_TRUE(kept);
    EXPECT_EQ(t.sqlcode, 0);
    EXPECT_FALSE(pending());
    EXPECT_EQ(committed("select b from w"), "8");
}

// With another window's work pending, a rebuild joins it (a later commit saves both, a later
// rollback takes back both), and a failed rebuild takes back only its own statements.
TEST_F(WriteLock, WorkApartNeverEndsTheWorkOtherWindowsHavePending)
{
    const struct {
        const char *name;
        bool succeeds;
        bool commitAfter;
        const char *committedT, *committedW;
    } cases[] = {
        {"kept, then the window commits", true, true, "1", "8"},
        {"kept, then the window rolls back", true, false, "0", "7"},
        {"failed, then the window commits", false, true, "1", "7"},
        {"failed, then the window rolls back", false, false, "0", "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run("delete from t");
        run("delete from w");
        run("insert into w values (7)");
        t.commit();
        run("insert into t (a) values (1)");   // the other window's pending work

        const bool kept = t.runApart([&] {
            t.execute("delete from w");
            t.execute("insert into w values (8)");
            if (!c.succeeds) t.execute("insert into no_such_table values (1)");
            return t.sqlcode == 0;
        });
        EXPECT_EQ(kept, c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(t.sqlcode, -1);
            EXPECT_TRUE(t.sqlerrtext.contains("no_such_table")) << t.sqlerrtext.toStdString();
        }
        EXPECT_TRUE(pending()) << "the window's work is still pending";
        EXPECT_EQ(here("select count(*) from t"), 1);
        EXPECT_EQ(here("select b from w"), c.succeeds ? 8 : 7);
        EXPECT_EQ(committed("select count(*) from t"), "0");
        EXPECT_EQ(committed("select b from w"), "7");

        if (c.commitAfter) t.commit();
        else t.rollback();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        EXPECT_EQ(committed("select count(*) from t"), c.committedT);
        EXPECT_EQ(committed("select b from w"), c.committedW);
    }
}

// END and END TRANSACTION are SQLite's other spellings of COMMIT: refused alike, in any case.
TEST_F(WriteLock, CommitAndRollbackInsideWorkApartAreRefused)
{
    run("insert into t (a) values (1)");
    for (const char *word : {"COMMIT", "ROLLBACK", "END", "end transaction;", "End Transaction"}) {
        SCOPED_TRACE(word);
        long inside = 0;
        t.runApart([&] {
            t.execute(QString::fromLatin1(word));
            inside = t.sqlcode;
            return true;
        });
        EXPECT_EQ(inside, -1);
        EXPECT_TRUE(pending());
        EXPECT_EQ(committed("select count(*) from t"), "0");
        EXPECT_EQ(here("select count(*) from t"), 1);
    }
}

TEST_F(WriteLock, WorkApartThatCannotGetTheFileRunsNothing)
{
    other_program_writes();
    rt::Transaction::setBusyWaitMs(0);
    bool ran = false;
    EXPECT_FALSE(t.runApart([&] { return ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_FALSE(pending());
}

// Work on the connection's temporary tables alone takes no write lock on the file: another
// program in the middle of a save keeps it from nothing, and it waits for no lock (every wait
// is counted and given up at once). Work that writes the file all the same is taken back.
TEST_F(WriteLock, WorkApartInTemporaryTablesWaitsForNoOtherProgram)
{
    other_program_writes();
    static int waits;
    waits = 0;
    sqlite3_busy_handler(t.handle(), [](void *, int) { ++waits; return 0; }, nullptr);
    const bool kept = t.runApartInTemp([&] {
        t.execute("create temp table seen (a int)");
        if (t.sqlcode == 0) t.execute("create temp trigger seen_t after insert on t begin insert into seen values (new.a); end");
        return t.sqlcode == 0;
    });
    EXPECT_TRUE(kept) << t.sqlerrtext.toStdString();
    EXPECT_EQ(t.sqlcode, 0);
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(pending());
    other_program_commits();
    run("insert into t (a) values (5)");
    EXPECT_EQ(here("select a from seen"), 5) << "the trigger stands";
    t.rollback();

    EXPECT_FALSE(t.runApartInTemp([&] {
        t.execute("insert into w values (9)");
        return t.sqlcode == 0;
    }));
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_FALSE(pending());
    EXPECT_EQ(committed("select count(*) from w"), "1");
    EXPECT_EQ(here("select count(*) from w"), 1);
    // Taking its work back is the unit's own doing, no loss of anyone's work: the next save
    // commits.
    run("insert into w values (10)");
    t.commit();
    EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    EXPECT_EQ(committed("select count(*) from w"), "2");
}

TEST_F(WriteLock, AFailedCommitOfWorkApartIsReportedAndLeavesNothing)
{
    support::HeldReadLock reader(path);
    ASSERT_TRUE(reader.held());
    rt::Transaction::setBusyWaitMs(0);
    const bool kept = t.runApart([&] {
        t.execute("insert into w values (9)");
        return t.sqlcode == 0;
    });
    EXPECT_FALSE(kept);
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_FALSE(t.sqlerrtext.isEmpty());
    EXPECT_FALSE(pending());
    EXPECT_EQ(here("select count(*) from w"), 1);
}

// What a unit apart hands on for its end (the database-error box, which stands as long as the
// operator leaves it open) runs once the outermost unit has ended and let the file's write lock
// go, before the unit returns, in the order handed on, whether the unit was kept, taken back or
// thrown out of; the outcome read afterwards is still the unit's.
TEST_F(WriteLock, WhatAUnitApartHandsOnRunsOnceItHasLetTheFileGo)
{
    std::vector<std::string> log;
    // Notes whether another program may write the file when it runs, then reads a row, so that
    // the outcome it leaves is a success.
    const auto hand_on = [&](const char *what) {
        t.afterUnitApart([&, what] {
            log.push_back(std::string(what) + (support::another_process_may_write(path) ? " free" : " held"));
            here("select count(*) from w");
        });
    };
    const auto insert_and_hand_on = [&](const char *what) {
        t.execute("insert into t (a) values (1)");
        hand_on(what);
    };
    const struct {
        const char *name;
        std::function<void()> unit;
        std::vector<std::string> log;   // ... then how the unit came back
        long sqlcode;
    } cases[] = {
        {"kept",
         [&] {
             t.runApart([&] {
                 insert_and_hand_on("first");
                 hand_on("second");
                 return true;
             });
         },
         {"first free", "second free", "returned"}, 0},
        {"taken back after a failed statement",
         [&] {
             t.runApart([&] {
                 t.execute("insert into t (a) values (1)");
                 t.execute("insert into no_such_table values (1)");
                 hand_on("box");
                 return false;
             });
         },
         {"box free", "returned"}, -1},
        {"inside another unit",
         [&] {
             t.runApart([&] {
                 t.runApart([&] { insert_and_hand_on("inner"); return true; });
                 log.push_back("inner returned");
                 hand_on("outer");
                 return true;
             });
         },
         {"inner returned", "inner free", "outer free", "returned"}, 0},
        {"thrown out of",
         [&] {
             try {
                 t.runApart([&]() -> bool {
                     insert_and_hand_on("box");
                     throw std::runtime_error("a fault of the unit's script");
                 });
             } catch (const std::runtime_error &) {
                 log.push_back("thrown");
                 return;
             }
         },
         {"box free", "thrown"}, 0},
        {"outside any unit", [&] { hand_on("at once"); }, {"at once free", "returned"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.unit();
        if (log.empty() || log.back() != "thrown") log.push_back("returned");
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(t.sqlcode, c.sqlcode) << t.sqlerrtext.toStdString();
        if (c.sqlcode < 0) {
            EXPECT_TRUE(t.sqlerrtext.contains("no_such_table")) << t.sqlerrtext.toStdString();
        }
        EXPECT_FALSE(pending());
    }
}

} // namespace
