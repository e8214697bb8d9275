// The application's open event: paths from the current folder, the connection, the login.
#include "app_fixture.h"

#include "app/w_login.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/application.h"
#include "support/damaged_pages.h"
#include "support/files.h"
#include "support/program.h"

#include <QDir>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using apptest::AppRun;

// Clearing the connection and the globals first means no state from an earlier test feeds the
// start.
TEST(Startup, MissingDatabaseShowsTheConnectBoxAndOpensNoWindow)
{
    support::Options no_database;
    no_database.database = false;
    support::Harness harness(no_database);
    apptest::drop_connection();
    reset_globals();

    // The answer is queued before start, so the connect box returns Ok instead of waiting.
    harness.answer_next("数据库连接失败", rt::Ok);
    harness.start([] {
        the_application().create();
        the_application().open(QString());
    });

    ASSERT_EQ(harness.boxes().size(), 1u);
    const support::Box &box = harness.boxes().front();
    EXPECT_EQ(box.title, QStringLiteral("数据库连接失败"));
    // The box text is built from sqlca's sqlcode and sqlerrtext, joined by "\r\n", so it must show
    // the same failure that sqlca holds.
    EXPECT_EQ(box.text, QStringLiteral("请与管理员联系。错误号:") + QString::number(rt::sqlca().sqlcode)
                            + QStringLiteral("\r\n错误原因:") + rt::sqlca().sqlerrtext);
    EXPECT_EQ(rt::sqlca().sqlcode, -1);
    EXPECT_FALSE(rt::sqlca().sqlerrtext.isEmpty());
    EXPECT_EQ(box.icon, rt::Icon::Information);
    EXPECT_EQ(box.buttons, rt::Buttons::Ok);
    EXPECT_TRUE(harness.opened().empty());
    // A failed connection opens no window and ends the run.
    EXPECT_TRUE(harness.run_ended());
    apptest::drop_connection();
}

TEST_F(AppRun, PathsComeFromTheCurrentFolderAndTheLoginOpens)
{
    start();
    const QString here = QDir::currentPath();
    EXPECT_EQ(current_dir, here);
    EXPECT_EQ(ini_file, here + "/daru.ini");
    EXPECT_EQ(g_dbname, here + "/data/points");
    EXPECT_EQ(rt::sqlca().dbms, "ODBC");
    EXPECT_FALSE(rt::sqlca().autocommit);
    // The connect string ends in the same data/points path as g_dbname, so both come from the
    // current folder.
    EXPECT_EQ(rt::sqlca().dbparm,
              "ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=" + here + "/data/points'");
    EXPECT_EQ(the_application().appname, "mossgate");
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_TRUE(harness.is_open("w_login"));
    EXPECT_FALSE(harness.run_ended());
    EXPECT_EQ(vg_cardno, "999999");
}

TEST_F(AppRun, AGridsOwnDatabaseErrorShowsTheErrorBox)
{
    // Setting a handler returns the one in place, so this pair reads the handler from before start
    // without changing it.
    const rt::DbErrorHandler before = rt::setDbErrorHandler(nullptr);
    rt::setDbErrorHandler(before);
    start();
    harness.clear_boxes();

    // processing=1 gives a grid whose retrieve reads a table that does not exist.
    rt::DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "detail(height=68)\n"
        "table(column=(type=long name=id dbname=\"no_such_table.id\") retrieve=\"SELECT id FROM no_such_table\")\n"
        "column(band=detail id=1 name=id x=9 y=4 width=200 height=60)\n")));
    // The grid is bound to sqlca, so its failure comes out through the handler that start
    // installed.
    dw.SetTransObject(rt::sqlca());
    harness.answer_next("数据库错误", rt::Ok);
    EXPECT_EQ(dw.Retrieve(), -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes().front().title, QStringLiteral("数据库错误"));
    EXPECT_EQ(harness.boxes().front().text, rt::sqlca().sqlerrtext);
    EXPECT_TRUE(harness.boxes().front().text.contains(QStringLiteral("no_such_table")));

    // The box tells what sqlca holds: after a success it shows nothing.
    rt::sqlca().execute(QStringLiteral("SELECT 1"));
    ASSERT_EQ(rt::sqlca().sqlcode, 0);
    // Putting `before` back hands over the application's handler; calling it with made-up
    // arguments after a success adds no box.
    const rt::DbErrorHandler installed = rt::setDbErrorHandler(before);
    installed(-1, QStringLiteral("stale"), QString());
    EXPECT_EQ(harness.boxes().size(), 1u);
}

// A file that is not a sound database of this system is refused before anything is written
// into it: the connection-failure box names the reason and no window opens.
TEST(Startup, AFileThatIsNoSoundDatabaseOfThisSystemIsRefusedUntouched)
{
    // Each case gives a name, a builder for the file's bytes, a piece of text the reason must
    // contain, and the icon expected.
    const struct {
        const char *name;
        std::function<QByteArray(const support::Harness &)> content;
        const char *reason;
        rt::Icon icon;
    } cases[] = {
        {"an empty file", [](const support::Harness &) { return QByteArray(); }, "空文件", rt::Icon::Information},
        {"a text file", [](const support::Harness &) { return QByteArray(4096, 'x'); }, "不是数据库", rt::Icon::Information},
        {"another program's database",
         [](const support::Harness &h) {
             // This is a real SQLite file, but it holds only a notes table and none of this
             // system's tables.
             const QString other = h.path(QStringLiteral("other.db"));
             sqlite3 *db = nullptr;
             sqlite3_open(QFile::encodeName(other).constData(), &db);
             sqlite3_exec(db, "create table notes (t text); insert into notes values ('x');", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return support::readFile(other);
         },
         "缺少表", rt::Icon::Information},
        {"a damaged database of this system",
         [](const support::Harness &h) { return support::with_damaged_journal(h.database()); }, "备份", rt::Icon::StopSign},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case keeps the cases apart; the built bytes replace the database
        // file.
        support::Harness harness;
        apptest::drop_connection();
        reset_globals();
        const QByteArray bytes = c.content(harness);
        ASSERT_TRUE(support::writeFile(harness.database(), bytes));

        harness.answer_next("数据库连接失败", rt::Ok);
        harness.start([] {
            the_application().create();
            the_application().open(QString());
        });
        ASSERT_EQ(harness.boxes().size(), 1u);
        const support::Box &box = harness.boxes().front();
        EXPECT_EQ(box.title, QStringLiteral("数据库连接失败"));
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.reason))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("data/points"))) << box.text.toStdString();
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_TRUE(harness.opened().empty());
        EXPECT_TRUE(harness.run_ended());
        EXPECT_FALSE(rt::sqlca().isConnected());
        // Comparing byte for byte shows the refusal wrote nothing, not even a journal's effects.
        EXPECT_EQ(support::readFile(harness.database()), bytes) << "nothing was written into the file";
        apptest::drop_connection();
    }
}

} // namespace

namespace {

// A save cut short by a crash or a power cut: another process writes part of a save (with a
// cache so small that changed pages already reach the file) and ends without a COMMIT, leaving
// its rollback journal beside the file.
void save_cut_short(const QString &file, const char *statements)
{
    // The child opens the file and runs the statements, then _exit leaves without COMMIT or close,
    // so its journal stays beside the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3 *db = nullptr;
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) _exit(2);
        const int rc = sqlite3_exec(db, statements, nullptr, nullptr, nullptr);
        _exit(rc == SQLITE_OK ? 0 : 3);   // no COMMIT, no close
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exit code 2 means the open failed and 3 means a statement failed; only 0 lets the test go
    // on.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

TEST_F(AppRun, AfterASaveCutShortTheProgramStartsOnTheLastCommittedState)
{
    // One row of 25 plus 2000 generated rows of 1 gives a sum of fse of 2025, and the many rows
    // give the update more pages than the cache holds.
    apptest::prepare_database(harness.database(),
                              "INSERT INTO sell_user (id, name, ye, scye, bz) VALUES ('000001', '张三', 25, 25, 0);"
                              "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) "
                              "VALUES ('2024-03-05 10:00:00', 2, '000001', '张三', 25, 25);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                              "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) "
                              "SELECT '2024-01-01 00:00:00', 2, printf('%06d', i + 1), '李四', 1, 1 FROM n;");
    // With a cache of 2 pages, the update's changed pages are written into the file before the
    // child exits.
    save_cut_short(harness.database(), "PRAGMA cache_size = 2; BEGIN; UPDATE lsz SET fse = fse + 1000; "
                                       "UPDATE sell_user SET ye = ye + 1000;");
    ASSERT_TRUE(QFile::exists(harness.database() + "-journal")) << "the cut-short save left its journal";

    // Starting the program rolls back the journal left behind: the journal is gone, ye is still 25
    // and the sum is still 2025, so neither +1000 update stayed.
    EXPECT_TRUE(support::program_starts(harness));
    EXPECT_FALSE(QFile::exists(harness.database() + "-journal"));
    EXPECT_EQ(committed("SELECT ye FROM sell_user WHERE id = '000001'"), "25");
    EXPECT_EQ(committed("SELECT sum(fse) FROM lsz"), "2025");
}
