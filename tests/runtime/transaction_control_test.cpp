// Only the runtime begins, ends or marks a transaction. A statement text that would (however it
// is spelt, commented or listed, and whatever runs it) is refused and changes nothing; the plain
// "COMMIT" and "ROLLBACK" texts of execute act as commit() and rollback(). The work another
// window has pending is never committed or lost by one. A statement that ends the transaction
// all the same (OR ROLLBACK, a trigger's RAISE(ROLLBACK)) fails, and so does every commit() of
// the work it took, until rollback() ends that work. A write to a file renamed over the
// database is refused in the program's own words.
#include "runtime/datawindow/datawindow.h"
#include "runtime/transaction.h"
#include "support/files.h"
#include "support/harness.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using rt::Transaction;

namespace {

enum class Acts { Refused, Commits, RollsBack };

// The texts, and what execute does with each: the plain spellings end the work as commit() and
// rollback() do; every other transaction statement is refused, alone or in a list.
const struct Text {
    const char *sql;
    Acts byExecute;
} kTexts[] = {
    {"COMMIT", Acts::Commits},
    {"end transaction;", Acts::Commits},
    {"Commit Work", Acts::Commits},
    {"ROLLBACK", Acts::RollsBack},
    {"END -- done", Acts::Refused},
    {"/* done */ END", Acts::Refused},
    {"END TRANSACTION t1", Acts::Refused},
    {"COMMIT TRANSACTION t1", Acts::Refused},
    {"COMMIT; -- done", Acts::Refused},
    {"ROLLBACK -- x", Acts::Refused},
    {"update w set b = 9; END", Acts::Refused},
    {"update w set b = 9; COMMIT -- done", Acts::Refused},
    {"select b from w; ROLLBACK", Acts::Refused},
    {"BEGIN", Acts::Refused},
    {"BEGIN IMMEDIATE", Acts::Refused},
    {"SAVEPOINT x", Acts::Refused},
    {"RELEASE x", Acts::Refused},
    {"ROLLBACK TO x", Acts::Refused},
};

// Everything that runs a statement text on the connection.
enum class Path { Execute, Cursor, SelectInto, SelectRow, ForEachRow, Query, GridRetrieve, GridUpdate };
const struct {
    Path path;
    const char *name;
} kPaths[] = {
    {Path::Execute, "execute"},         {Path::Cursor, "cursor"},
    {Path::SelectInto, "select_into"},  {Path::SelectRow, "select_row"},
    {Path::ForEachRow, "for_each_row"}, {Path::Query, "query"},
    {Path::GridRetrieve, "grid retrieve"}, {Path::GridUpdate, "grid update"},
};

// A scratch database: the table t holds another window's work (a = 1 committed), w the work of
// the statement under test (b = 7 committed).
class TransactionTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("points"));
        ASSERT_EQ(support::executeRaw(path, "create table t (a int); insert into t values (1);"
                                            "create table w (b int); insert into w values (7);"),
                  "");
        t.database = path;
        t.connect();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }

    // Runs `sql` as `p` runs it; the outcome is in t.
    void run_through(Path p, const QString &sql)
    {
        switch (p) {
        case Path::Execute: t.execute(sql); break;
        case Path::Cursor: {
            auto c = t.declare(sql);
            c->open();
            if (t.sqlcode != 0) break;
            long b = 0;
            c->fetch({&b});
            break;
        }
        case Path::SelectInto: {
            long b = 0;
            t.select_into(sql, {}, {&b});
            break;
        }
        case Path::SelectRow: {
            rt::Row row;
            t.select_row(sql, {}, &row);
            break;
        }
        case Path::ForEachRow: t.for_each_row(sql, {}, [](const rt::Row &) {}); break;
        case Path::Query: t.query(sql, {}, [](sqlite3_stmt *) {}); break;
        case Path::GridRetrieve: {
            rt::DataWindow grid;
            define_grid_over_w(grid, QStringLiteral("w"));
            grid.SetSQLSelect(sql);
            grid.Retrieve();
            break;
        }
        case Path::GridUpdate: {
            // The grid's update table carries the text: its DELETE names it after a statement
            // that finds no row.
            rt::DataWindow grid;
            define_grid_over_w(grid, QStringLiteral("w WHERE 0; ") + sql + QStringLiteral(" --"));
            if (grid.Retrieve() != 1) {
                ADD_FAILURE() << "the grid read no row";
                break;
            }
            grid.DeleteRow(1);
            grid.Update();
            break;
        }
        }
    }
    // A grid over w (its key b) that tells its failures to nobody.
    void define_grid_over_w(rt::DataWindow &grid, const QString &updateTable)
    {
        EXPECT_TRUE(grid.Create(QStringLiteral("datawindow(processing=1)\ndetail(height=68)\n"
                                               "table(column=(type=long name=b dbname=\"w.b\" key=yes update=yes)\n"
                                               " retrieve=\"SELECT w.b FROM w\" update=\"%1\" updatewhere=0)\n"
                                               "column(band=detail id=1 name=b x=9 y=4 width=200 height=60)\n")
                                    .arg(updateTable)));
        grid.SetTransObject(t);
        grid.onDbError = [](long, const QString &) { return 1; };
    }

    long long here(const char *sql)
    {
        long long n = -1;
        t.select_into(QString::fromUtf8(sql), {}, {&n});
        return n;
    }
    std::string committed(const char *sql) const { return support::committedValue(path, sql).toStdString(); }
    bool pending() { return sqlite3_get_autocommit(t.handle()) == 0; }

    // Another window's update of t, left pending.
    void another_windows_pending_update()
    {
        t.execute("update t set a = 2");
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }
    // After a refusal: the other window's update is pending still, and its commit() saves it.
    void the_other_windows_work_is_pending_and_commits()
    {
        EXPECT_TRUE(pending());
        EXPECT_EQ(here("select a from t"), 2);
        EXPECT_EQ(committed("select a from t"), "1");
        t.commit();
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        EXPECT_EQ(committed("select a from t"), "2");
    }
    // Back to a = 1 and b = 7, committed.
    void reset()
    {
        t.rollback();
        t.execute("update t set a = 1");
        t.execute("update w set b = 7");
        t.commit();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }

    QTemporaryDir dir;
    QString path;
    Transaction t;
};

TEST_F(TransactionTexts, BesideAnotherWindowsPendingWorkOnlyExecutesPlainSpellingsEndTheWork)
{
    for (const auto &p : kPaths) {
        for (const Text &text : kTexts) {
            SCOPED_TRACE(std::string(p.name) + ": " + text.sql);
            another_windows_pending_update();
            run_through(p.path, QString::fromUtf8(text.sql));
            const Acts acts = p.path == Path::Execute ? text.byExecute : Acts::Refused;
            switch (acts) {
            case Acts::Refused:
                EXPECT_EQ(t.sqlcode, -1);
                EXPECT_FALSE(t.sqlerrtext.isEmpty());
                EXPECT_EQ(here("select b from w"), 7) << "nothing of the text ran";
                the_other_windows_work_is_pending_and_commits();
                break;
            case Acts::Commits:
                EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
                EXPECT_FALSE(pending());
                EXPECT_EQ(committed("select a from t"), "2");
                break;
            case Acts::RollsBack:
                EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
                EXPECT_FALSE(pending());
                EXPECT_EQ(here("select a from t"), 1);
                EXPECT_EQ(committed("select a from t"), "1");
                break;
            }
            reset();
        }
    }
}

// Work that stands apart owns no transaction: whatever text a unit runs, it ends no other
// window's work, and a unit that fails takes back only its own statements.
TEST_F(TransactionTexts, InsideWorkApartEveryOneIsRefusedAndEndsNoOtherWindowsWork)
{
    for (const auto &p : kPaths) {
        for (const Text &text : kTexts) {
            SCOPED_TRACE(std::string(p.name) + ": " + text.sql);
            another_windows_pending_update();
            long inside = 0;
            // A unit that writes, runs the text and then fails.
            t.runApart([&] {
                t.execute("update w set b = 8");
                if (t.sqlcode != 0) return false;
                run_through(p.path, QString::fromUtf8(text.sql));
                inside = t.sqlcode;
                return false;
            });
            EXPECT_EQ(inside, -1);
            EXPECT_EQ(here("select b from w"), 7) << "the unit's own update is taken back";
            EXPECT_EQ(committed("select b from w"), "7");
            the_other_windows_work_is_pending_and_commits();
            reset();
        }
    }
}

// A refusal says why, in the code and the text of the outcome.
TEST_F(TransactionTexts, ARefusalSaysItIsATransactionStatement)
{
    for (const char *sql : {"END -- done", "update w set b = 9; END", "SAVEPOINT x"}) {
        SCOPED_TRACE(sql);
        t.execute(QString::fromUtf8(sql));
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_EQ(t.sqldbcode, Transaction::kTransactionStatement);
        EXPECT_TRUE(t.sqlerrtext.contains("transaction statement refused")) << t.sqlerrtext.toStdString();
    }
}

// The driver the connection is opened with is no way round: a COMMIT sent through it on the
// connection's own name is refused, and the pending work stays.
TEST_F(TransactionTexts, TheDriversOwnCommitOnTheConnectionIsRefused)
{
    another_windows_pending_update();
    QSqlDatabase db;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase candidate = QSqlDatabase::database(name, false);
        const QVariant h = candidate.driver()->handle();
        if (h.isValid() && *static_cast<sqlite3 *const *>(h.constData()) == t.handle()) db = candidate;
    }
    ASSERT_TRUE(db.isOpen());
    EXPECT_FALSE(db.commit());
    EXPECT_FALSE(db.rollback());
    db = QSqlDatabase();
    the_other_windows_work_is_pending_and_commits();
}

// What the program says when the work pending on the connection is gone, and of a file
// another program has put in the database's place.
const std::string kWorkLost = "未提交的数据已被数据库撤销，均未保存";
const std::string kReplaced = "数据库文件已被另一程序替换";

// Statements that end the transaction underneath the runtime. k holds the keys 1 and 2 (v = 0);
// its triggers refuse v = 99 with RAISE(ROLLBACK).
const struct Ending {
    const char *sql;
    const char *what;
} kEndings[] = {
    {"insert or rollback into k (id, v) values (1, 0)", "INSERT OR ROLLBACK of a taken key"},
    {"update or rollback k set id = 1 where id = 2", "UPDATE OR ROLLBACK onto a taken key"},
    {"insert into k (id, v) values (3, 99)", "a trigger's RAISE(ROLLBACK) on insert"},
    {"update k set v = 99 where id = 2", "a trigger's RAISE(ROLLBACK) on update"},
};

class EndedUnderneath : public TransactionTexts {
protected:
    void SetUp() override
    {
        TransactionTexts::SetUp();
        ASSERT_EQ(support::executeRaw(path, "create table k (id int primary key, v int);"
                                            "insert into k values (1, 0); insert into k values (2, 0);"
                                            "create trigger k_ins before insert on k when new.v = 99 "
                                            "begin select raise(rollback, 'v 99 refused'); end;"
                                            "create trigger k_upd before update on k when new.v = 99 "
                                            "begin select raise(rollback, 'v 99 refused'); end;"),
                  "");
    }

    // The ways a statement text runs on the connection; each leaves the outcome the caller sees
    // in t and returns whether the caller was told of a failure (-1, or a unit not kept). A unit
    // of work of its own begins the transaction itself when nothing is pending.
    struct Way {
        const char *name;
        bool unit;
        std::function<bool(EndedUnderneath &, const QString &)> run;
    };
    static std::vector<Way> ways()
    {
        return {
            {"execute", false,
             [](EndedUnderneath &f, const QString &sql) {
                 f.t.execute(sql);
                 return f.t.sqlcode == -1;
             }},
            {"execute after a write of the same text", false,
             [](EndedUnderneath &f, const QString &sql) {
                 f.t.execute("update w set b = 8; " + sql);
                 return f.t.sqlcode == -1;
             }},
            {"a cursor", false,
             [](EndedUnderneath &f, const QString &sql) {
                 auto c = f.t.declare(sql);
                 c->open();
                 if (f.t.sqlcode != 0) return true;
                 long unused = 0;
                 c->fetch({&unused});
                 return f.t.sqlcode == -1;
             }},
            {"work apart", true,
             [](EndedUnderneath &f, const QString &sql) {
                 return !f.t.runApart([&] {
                     f.t.execute(sql);
                     return f.t.sqlcode == 0;
                 });
             }},
            {"work apart that goes on after the failure", true,
             [](EndedUnderneath &f, const QString &sql) {
                 return !f.t.runApart([&] {
                     f.t.execute(sql);
                     f.t.execute("update w set b = 9");
                     return true;
                 });
             }},
            {"a save's own work", true,
             [](EndedUnderneath &f, const QString &sql) {
                 if (!f.t.markOwnWork()) return true;
                 f.t.execute(sql);
                 const bool failed = f.t.sqlcode == -1;
                 f.t.takeBackOwnWork();
                 return failed;
             }},
        };
    }
    // A grid over k (its key id) that tells its failures to nobody.
    void define_grid_over_k(rt::DataWindow &grid)
    {
        EXPECT_TRUE(grid.Create(
            QStringLiteral("datawindow(processing=1)\ndetail(height=68)\n"
                           "table(column=(type=long name=id dbname=\"k.id\" key=yes update=yes)\n"
                           " column=(type=long name=v dbname=\"k.v\" update=yes)\n"
                           " retrieve=\"SELECT k.id, k.v FROM k ORDER BY k.id\" update=\"k\" updatewhere=0)\n"
                           "column(band=detail id=1 name=id x=9 y=4 width=200 height=60)\n"
                           "column(band=detail id=2 name=v x=219 y=4 width=200 height=60)\n")));
        grid.SetTransObject(t);
        grid.onDbError = [](long, const QString &) { return 1; };
    }
    // A grid's update over k after `edit`, which a trigger refuses; true when it failed.
    bool grid_update_fails(const std::function<void(rt::DataWindow &)> &edit)
    {
        rt::DataWindow grid;
        define_grid_over_k(grid);
        if (grid.Retrieve() != 2) return false;
        edit(grid);
        return grid.Update() == -1;
    }
    // The connection closed for a copy of the file, and opened again.
    void disconnected_and_connected_again()
    {
        t.disconnect();
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        EXPECT_FALSE(t.isConnected());
        t.connect();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }
    // The outcome of the statement that ended the transaction: the program's own words first.
    void told_the_work_is_lost()
    {
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_EQ(t.sqldbcode, Transaction::kWorkRolledBack);
        EXPECT_EQ(t.sqlerrtext.toStdString().substr(0, kWorkLost.size()), kWorkLost);
    }
    // The commit() of the window whose pending work went: refused, with nothing committed.
    void the_lost_windows_commit_is_refused()
    {
        t.commit();
        EXPECT_EQ(t.sqlcode, -1) << "the other window's commit";
        EXPECT_EQ(t.sqldbcode, Transaction::kWorkRolledBack);
        EXPECT_EQ(t.sqlerrtext.toStdString(), kWorkLost);
        EXPECT_EQ(committed("select a from t"), "1");
    }
    // The next save, once the failure is handled: committed as any save is.
    void the_next_save_commits()
    {
        t.execute("update t set a = 3");
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        t.commit();
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        EXPECT_EQ(committed("select a from t"), "3");
    }
    void reset_all()
    {
        reset();
        EXPECT_EQ(committed("select group_concat(id || ':' || v) from (select * from k order by id)"), "1:0,2:0");
    }
};

// Whichever way the statement ran, the other window's pending work went with the transaction:
// its commit() fails (never sqlcode 0 with its work gone), again and again, until rollback()
// ends that work; then saves commit as before.
TEST_F(EndedUnderneath, AnotherWindowsCommitOfTheWorkTakenFailsUntilItIsRolledBack)
{
    struct Case {
        std::string name;
        std::function<bool()> fail;
    };
    std::vector<Case> cases;
    for (const Way &way : ways())
        for (const Ending &e : kEndings)
            cases.push_back({std::string(way.name) + ": " + e.what,
                             [this, run = way.run, sql = QString::fromUtf8(e.sql)] { return run(*this, sql); }});
    const struct {
        const char *name;
        std::function<void(rt::DataWindow &)> edit;
    } gridEdits[] = {
        {"a grid's update of a row a trigger refuses", [](rt::DataWindow &g) { g.SetItem(2, "v", 99); }},
        {"a grid's update of a new row a trigger refuses",
         [](rt::DataWindow &g) {
             const long row = g.InsertRow();
             g.SetItem(row, "id", 3);
             g.SetItem(row, "v", 99);
         }},
    };
    for (const auto &g : gridEdits) cases.push_back({g.name, [this, edit = g.edit] { return grid_update_fails(edit); }});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        another_windows_pending_update();
        EXPECT_TRUE(c.fail());
        told_the_work_is_lost();
        EXPECT_EQ(committed("select a from t"), "1");
        for (int i = 0; i < 2; ++i) the_lost_windows_commit_is_refused();
        EXPECT_EQ(committed("select b from w"), "7");
        t.rollback();
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        the_next_save_commits();
        reset_all();
    }
}

// A unit that began the transaction itself had nothing else pending: its failure tells all
// that went, and the saves after it commit.
TEST_F(EndedUnderneath, AUnitThatBeganTheTransactionItselfTellsTheLossAlone)
{
    for (const Way &way : ways()) {
        if (!way.unit) continue;
        for (const Ending &e : kEndings) {
            SCOPED_TRACE(std::string(way.name) + ": " + e.what);
            EXPECT_TRUE(way.run(*this, QString::fromUtf8(e.sql)));
            told_the_work_is_lost();
            EXPECT_FALSE(pending());
            the_next_save_commits();
            reset_all();
        }
    }
}

// A statement that began the transaction itself lost only its own work: its failure tells it
// all, and nothing is refused afterwards, neither a commit() nor the disconnect that a copy of
// the file needs.
TEST_F(EndedUnderneath, AStatementThatBeganTheTransactionTellsTheLossAlone)
{
    std::vector<std::pair<std::string, std::function<bool()>>> statements;
    for (const Way &way : ways()) {
        if (way.unit) continue;
        for (const Ending &e : kEndings)
            statements.emplace_back(std::string(way.name) + ": " + e.what,
                                    [this, run = way.run, sql = QString::fromUtf8(e.sql)] { return run(*this, sql); });
    }
    statements.emplace_back("a grid's update of a row a trigger refuses",
                            [this] { return grid_update_fails([](rt::DataWindow &g) { g.SetItem(2, "v", 99); }); });
    for (const auto &[name, fail] : statements) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(pending());
        EXPECT_TRUE(fail());
        told_the_work_is_lost();
        EXPECT_FALSE(pending());
        t.commit();
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        disconnected_and_connected_again();
        the_next_save_commits();
        reset_all();
    }
}

// Once another window's lost work is all that is left (nothing pending), the connection can be
// closed for a copy of the file; the loss is still told to that window's commit().
TEST_F(EndedUnderneath, ADisconnectWithNothingPendingGoesAheadAndTheLossIsStillTold)
{
    another_windows_pending_update();
    t.execute(QString::fromUtf8(kEndings[0].sql));
    told_the_work_is_lost();
    ASSERT_FALSE(pending());
    disconnected_and_connected_again();
    the_lost_windows_commit_is_refused();
    // Work pending after the loss is work that exists: the disconnect commits it or stays.
    t.execute("update w set b = 8");
    t.disconnect();
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_TRUE(t.isConnected());
    EXPECT_EQ(committed("select b from w"), "7");
    t.rollback();
    the_next_save_commits();
    reset_all();
}

// Work of its own begun after another window's work was lost commits (it holds none of the
// lost work), and the other window's commit() still fails.
TEST_F(EndedUnderneath, WorkOfItsOwnBegunAfterTheLossCommitsAndTheLossIsStillTold)
{
    const struct {
        const char *name;
        std::function<bool()> save;
    } units[] = {
        {"work apart",
         [this] {
             return t.runApart([this] {
                 t.execute("update w set b = 8");
                 return t.sqlcode == 0;
             });
         }},
        {"a save's own work",
         [this] {
             if (!t.markOwnWork()) return false;
             t.execute("update w set b = 8");
             if (t.sqlcode == 0) t.commit();
             if (t.sqlcode == 0) return true;
             t.takeBackOwnWork();
             return false;
         }},
    };
    for (const auto &u : units) {
        SCOPED_TRACE(u.name);
        another_windows_pending_update();
        t.execute(QString::fromUtf8(kEndings[0].sql));
        told_the_work_is_lost();
        EXPECT_TRUE(u.save()) << t.sqlerrtext.toStdString();
        EXPECT_EQ(committed("select b from w"), "8");
        the_lost_windows_commit_is_refused();
        t.rollback();
        the_next_save_commits();
        reset_all();
    }
}

// A file renamed over the database by hand while the connection is open is not followed: a
// write is refused in the program's words, whatever runs it and whether the transaction began
// before the rename or not, and nothing is written into the file now at the path. Every later
// write is refused the same way until the connection is opened again, which then works there.
TEST_F(TransactionTexts, AWriteToAFileRenamedOverTheDatabaseIsRefusedInTheProgramsWords)
{
    rt::DataWindow grid;
    define_grid_over_w(grid, QStringLiteral("w"));
    QString told;
    grid.onDbError = [&](long, const QString &text) {
        told = text;
        return 1;
    };
    const struct {
        const char *name;
        std::function<void()> write;
    } paths[] = {
        {"execute", [this] { t.execute("update w set b = 8"); }},
        {"execute of a list", [this] { t.execute("update w set b = 8; update t set a = 8"); }},
        {"query", [this] { t.query("update w set b = 8", {}, {}); }},
        {"a save's own work",
         [this] {
             if (t.markOwnWork()) t.execute("update w set b = 8");
         }},
        {"a grid's update",
         [&] {
             grid.SetItem(1, "b", 8);
             if (grid.Update() == -1) { EXPECT_EQ(told.toStdString(), kReplaced); }
         }},
    };
    const auto refused = [this] {
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_EQ(t.sqldbcode, Transaction::kFileReplaced);
        EXPECT_EQ(t.sqlerrtext.toStdString(), kReplaced);
    };
    for (const bool begunBefore : {true, false}) {
        for (const auto &p : paths) {
            SCOPED_TRACE(std::string(p.name) + (begunBefore ? ", transaction begun before" : ", nothing pending"));
            ASSERT_EQ(grid.Retrieve(), 1);
            if (begunBefore) {
                t.execute("update t set a = 1 where 0"); // begins the transaction, writes nothing
                ASSERT_TRUE(pending());
            }
            const QString copy = dir.filePath(QStringLiteral("copy"));
            ASSERT_TRUE(support::writeFile(copy, support::readFile(path)));
            ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0);
            told.clear();
            p.write();
            refused();
            t.takeBackOwnWork();
            t.rollback();
            EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
            t.execute("update w set b = 9");
            refused();
            t.rollback();
            EXPECT_EQ(committed("select b from w"), "7");
            t.disconnect();
            t.connect();
            ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
            t.execute("update w set b = 9");
            t.commit();
            EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
            EXPECT_EQ(committed("select b from w"), "9");
            reset();
        }
    }
}

} // namespace

namespace {

// Another program's restore as this connection meets it: a copy of the database whose w holds 5
// is written into the file through SQLite's online backup, as the program's restore writes one,
// before the work begins or while the work waits for the lock the restore holds from its first
// step to its commit.
class AnotherProgramsRestore : public TransactionTexts {
protected:
    void restore_before_the_work()
    {
        begin_restore();
        EXPECT_TRUE(finish_restore());
    }
    // The restore takes the lock and holds it; the first turn of this connection's wait for the
    // lock lets it write the pages and let go.
    void restore_while_the_work_waits()
    {
        begin_restore();
        ASSERT_EQ(sqlite3_backup_step(backup_, 0), SQLITE_OK);
        sqlite3_busy_handler(t.handle(), &AnotherProgramsRestore::turn, this);
    }
    void TearDown() override { finish_restore(); }
    bool waited = false;

private:
    void begin_restore()
    {
        const QString copy = dir.filePath(QStringLiteral("copy"));
        ASSERT_TRUE(support::writeFile(copy, support::readFile(path)));
        ASSERT_EQ(support::executeRaw(copy, "update w set b = 5;"), "");
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &into_), SQLITE_OK);
        ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &from_), SQLITE_OK);
        backup_ = sqlite3_backup_init(into_, "main", from_, "main");
        ASSERT_NE(backup_, nullptr) << sqlite3_errmsg(into_);
    }
    bool finish_restore()
    {
        const int rc = backup_ ? sqlite3_backup_step(backup_, -1) : SQLITE_MISUSE;
        if (backup_) sqlite3_backup_finish(backup_);
        sqlite3_close(into_);
        sqlite3_close(from_);
        backup_ = nullptr;
        into_ = from_ = nullptr;
        return rc == SQLITE_DONE;
    }
    static int turn(void *self, int)
    {
        auto *f = static_cast<AnotherProgramsRestore *>(self);
        if (f->waited) return 0;
        f->waited = true;
        EXPECT_TRUE(f->finish_restore());
        return 1;
    }
    sqlite3 *into_ = nullptr;
    sqlite3 *from_ = nullptr;
    sqlite3_backup *backup_ = nullptr;
};

// Work that begins with nothing of this program's pending runs on the restored rows, whatever
// begins it, at its first try and once: the connection stays on the one database file.
TEST_F(AnotherProgramsRestore, WorkBegunWithNothingPendingRunsOnTheRestoredRows)
{
    const char *rowsOfW = "select group_concat(b) from (select b from w order by b)";
    const QString increment = QStringLiteral("update w set b = b + 1");
    // Each way of beginning work runs once the backup is written (`work`, told done and
    // committed: true), on a grid read before.
    const struct {
        const char *name;
        std::function<bool(rt::DataWindow &)> work;
        const char *rowsAfter;   // w in the database afterwards
    } ways[] = {
        {"execute", [&](rt::DataWindow &) { t.execute(increment); return t.sqlcode == 0; }, "6"},
        {"execute of a list",
         [&](rt::DataWindow &) {
             t.execute(increment + QStringLiteral("; update t set a = 1"));
             return t.sqlcode == 0;
         },
         "6"},
        {"query", [&](rt::DataWindow &) { return t.query(increment, {}, {}); }, "6"},
        {"a cursor",
         [&](rt::DataWindow &) {
             auto c = t.declare(increment);
             c->open();
             if (t.sqlcode != 0) return false;
             c->fetch({});
             return t.sqlcode >= 0;
         },
         "6"},
        {"a grid's update",
         [&](rt::DataWindow &grid) {
             grid.SetItem(grid.InsertRow(), "b", 6);
             return grid.Update() == 1;
         },
         "5,6"},
        {"work apart",
         [&](rt::DataWindow &) {
             return t.runApart([&] {
                 t.execute(increment);
                 return t.sqlcode == 0;
             });
         },
         "6"},
        {"a save's own work",
         [&](rt::DataWindow &) {
             if (!t.markOwnWork()) return false;
             t.execute(increment);
             if (t.sqlcode == 0) return true;
             t.takeBackOwnWork();
             return false;
         },
         "6"},
    };
    const struct {
        const char *name;
        bool whileWaiting;
    } whens[] = {{"restored before the work", false}, {"restored while the work waits for the lock", true}};
    for (const auto &when : whens) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + when.name);
            rt::DataWindow grid;
            define_grid_over_w(grid, QStringLiteral("w"));
            ASSERT_EQ(grid.Retrieve(), 1);
            ASSERT_FALSE(pending());
            waited = false;
            if (when.whileWaiting) restore_while_the_work_waits();
            else restore_before_the_work();
            EXPECT_TRUE(way.work(grid)) << t.sqlerrtext.toStdString();
            EXPECT_EQ(waited, when.whileWaiting);
            t.commit();
            EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
            EXPECT_EQ(committed(rowsOfW), way.rowsAfter);
            // Back to w = 7.
            t.execute("delete from w; insert into w values (7)");
            t.commit();
            ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        }
    }
}

} // namespace
