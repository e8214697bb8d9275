// The database error box, the journal's creation text, the outside libraries and the keys that
// act as Tab.
#include "app_fixture.h"

#include "app/focus_keys.h"
#include "core/journal.h"
#include "core/outside.h"
#include "core/sql_error.h"
#include "runtime/functions.h"
#include "runtime/keyboard.h"

#include <QDir>

namespace {

class Frame : public apptest::AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        connect_to();
    }
};

// A select that finds no row sets sqlcode to 100; sql_error counts that as no failure, returns 0
// and shows no box.
TEST_F(Frame, SqlErrorShowsOnlyFailuresAndLeavesTheOutcomeAlone)
{
    rt::Transaction &sqlca = rt::sqlca();
    rt::Value v;
    sqlca.select_into("select name from oper where id = 'none'", {}, {&v});
    ASSERT_EQ(sqlca.sqlcode, 100);
    EXPECT_EQ(sql_error(), 0);
    EXPECT_TRUE(harness.boxes().empty());

    // The update succeeds and stays pending in the open transaction; the bad select that follows
    // fails with sqlcode -1.
    sqlca.execute("update oper set name = 'y' where id = '9999'");
    sqlca.execute("select nothing from nowhere");
    ASSERT_EQ(sqlca.sqlcode, -1);
    const QString text = sqlca.sqlerrtext;
    const long dbcode = sqlca.sqldbcode;
    // Each queued answer replies to one box with this title, so two are queued for the two
    // sql_error calls below.
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("数据库错误", rt::Ok);
    sql_error();
    sql_error();   // reported again until the next statement runs
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[0].title, "数据库错误");
    EXPECT_EQ(harness.boxes()[0].text, text);
    // The box uses the information icon and the driver's own error text as its message.
    EXPECT_EQ(harness.boxes()[0].icon, rt::Icon::Information);
    // Reporting changes nothing: the code, text and database code from the failed statement are
    // all still there afterwards.
    EXPECT_EQ(sqlca.sqlcode, -1);
    EXPECT_EQ(sqlca.sqlerrtext, text);
    EXPECT_EQ(sqlca.sqldbcode, dbcode);
    // Nothing was rolled back.
    sqlca.select_into("select name from oper where id = '9999'", {}, {&v});
    EXPECT_EQ(v.toString(), "y");

    sql_error();   // a success after the failure: only the last statement counts
    EXPECT_EQ(harness.boxes().size(), 2u);
}

TEST_F(Frame, AFailedCommitIsReportedAndStaysInTheOutcome)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute("update oper set name = 'y' where id = '9999'");
    ASSERT_EQ(sqlca.sqlcode, 0);
    // Another reader holds the file, so the commit cannot write it (and does not wait).
    rt::Transaction::setBusyWaitMs(0);
    // A second, separate connection to the same database file. Its BEGIN followed by a read keeps
    // a read transaction open until its COMMIT below.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(harness.database()).constData(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM oper;", nullptr, nullptr, nullptr), SQLITE_OK);

    // With the file held and no busy wait, this commit fails at once and sets sqlcode to -1.
    sqlca.commit();
    harness.answer_next("数据库错误", rt::Ok);
    sql_error();
    EXPECT_EQ(sqlca.sqlcode, -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].title, "数据库错误");
    EXPECT_EQ(harness.boxes()[0].text, sqlca.sqlerrtext);
    EXPECT_FALSE(sqlca.sqlerrtext.isEmpty());

    // Once the reader is gone the pending change can still be committed.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    sqlca.commit();
    EXPECT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
    EXPECT_EQ(committed("select name from oper where id = '9999'"), "y");
}

TEST_F(Frame, JournalCreationTextBuildsTheSixteenColumns)
{
    const QString sql = lsz_create_sql();
    // The exact length catches any change to the spacing or punctuation of the text, not only to
    // its columns.
    EXPECT_EQ(sql.size(), 317);
    EXPECT_TRUE(sql.contains("user_id varchar(21) NOT NULL,"));
    EXPECT_TRUE(sql.startsWith("CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,"));
    EXPECT_TRUE(sql.endsWith(") ; "));

    // Dropping first lets the creation text run on a database that already has the journal. The
    // drop's own outcome is never checked.
    rt::sqlca().execute("DROP TABLE LSZ;");
    rt::sqlca().execute(sql);
    ASSERT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
    QStringList names;
    rt::sqlca().query("PRAGMA table_info(lsz)", {}, [&](sqlite3_stmt *row) {
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 1)));
    });
    EXPECT_EQ(names, (QStringList{"lsh", "rq", "tsncode", "user_id", "user_name", "user_dw", "user_bm",
                                  "fse", "ye", "bz", "jfsp", "dgy", "jfdhsp", "beiyong1", "beiyong2",
                                  "beiyong3"}));
    // The journal number rises with every row.
    for (int i = 0; i < 2; ++i)
        rt::sqlca().execute("insert into lsz (rq, tsncode, user_id, user_name, bz) "
                            "values ('2025-06-15 10:00:00', '6', '000001', 'a', 0)");
    // lsh is left out of both inserts. On the freshly created table the two rows get 1 and 2, so
    // the maximum is 2.
    rt::Value max;
    rt::sqlca().select_into("select max(lsh) from lsz", {}, {&max});
    EXPECT_EQ(max.toInt(), 2);
    // Rolls back the two test rows.
    rt::sqlca().rollback();
}

TEST(OutsideLibraries, WithoutTheReaderAndGatewayLibrariesEveryCallReportsFailure)
{
    // Reader: with no reader at the port (its device missing) the port never opens and the
    // buffer comes back untouched.
    qputenv("POINTS_COM1", "/nonexistent/reader");
    // Buffers full of '1' make any write by a failed call visible. spare is only the extra
    // argument that readcard and writecard take.
    QString buffer(40, QLatin1Char('1')), spare(200, QLatin1Char(' '));
    // init_com and wcard report success as 1, while writecard reports it as 0. Each check
    // therefore only rules out its own success value.
    EXPECT_NE(init_com("1,9600,N,8,1"), 1);
    rcard(buffer, 2);
    close_com();
    EXPECT_EQ(buffer, QString(40, QLatin1Char('1')));
    EXPECT_NE(wcard(buffer, 2), 1);
    readcard(1, 2, buffer, spare, 1, 5000);
    EXPECT_EQ(buffer, QString(40, QLatin1Char('1')));
    EXPECT_NE(writecard(1, 2, buffer, spare, 1, 5000), 0);
    // Removes the fake port path so later tests do not see it.
    qunsetenv("POINTS_COM1");

    // Gateway: "no network" (a code above 10000) for every call.
    long fee = 0, s = 1024, f = 1024;
    QString err(1024, QLatin1Char(' ')), succ, fail;
    EXPECT_GT(skinit("host:9900", "u", "p", 0, "", 0, "", ""), 10000);
    EXPECT_GT(skqueryaccu(fee), 10000);
    EXPECT_GT(skcheckcontent("hello", err), 10000);
    EXPECT_GT(skmultisend(101, "", "", "13800000000", "hello", succ, fail, s, f), 10000);
}

class FakeIccard : public IccardLibrary {
public:
    // Records the settings string it was opened with and always reports success.
    short Init_com(const QString &sett) override { last = sett; return 1; }
    // Every read returns the same short record, whatever length is asked for.
    short Rcard(QString &rdata, short) override { rdata = ";0000001"; return 1; }
    short Wcard(QString &, short) override { return 1; }
    void close_com() override {}
    // Settings from the latest Init_com call.
    static inline QString last;
    // Counts how many times the factory has run.
    static inline int made = 0;
};

TEST(OutsideLibraries, AProvidedLibraryIsBoundAtItsFirstCall)
{
    FakeIccard::made = 0;
    provide_iccard([] { ++FakeIccard::made; return std::make_unique<FakeIccard>(); });
    // Providing the factory does not build the library; nothing is made until the first card call.
    EXPECT_EQ(FakeIccard::made, 0);
    EXPECT_EQ(init_com("3,2400,N,8,1"), 1);
    QString buffer(40, QLatin1Char('1'));
    rcard(buffer, 2);
    EXPECT_EQ(buffer, ";0000001");
    // init_com and rcard both used the same instance, so the factory ran only once.
    EXPECT_EQ(FakeIccard::made, 1);
    EXPECT_EQ(FakeIccard::last, "3,2400,N,8,1");
    // Passing nullptr removes the provided library, and calls fail again just as they did in the
    // test above.
    provide_iccard(nullptr);
    EXPECT_NE(init_com("x"), 1);
}

TEST(OutsideLibraries, TemporaryFolderEndsInASeparator)
{
    QString buffer(255, QLatin1Char(' '));
    // The returned count equals the final length of buffer. The buffer is therefore resized to fit
    // the path rather than left at 255 characters.
    const unsigned long n = gettemppath(255, buffer);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(static_cast<unsigned long>(buffer.size()), n);
    EXPECT_TRUE(buffer.endsWith('/'));
}

TEST_F(Frame, ArrowHelpersSendTabOnlyWhileTheirKeyIsDown)
{
    // hold makes the runtime's key state report the key as down until release.
    harness.hold(rt::KeyDownArrow);
    // Each helper returns 1 and sends Tab only when its own key is down, and returns 0 otherwise.
    EXPECT_EQ(on_udownarrow(), 1);
    EXPECT_FALSE(rt::KeyDown(rt::KeyTab));   // pressed and released again
    EXPECT_EQ(on_rleftarrow(), 0);
    EXPECT_EQ(on_enterdown(), 0);
    harness.release(rt::KeyDownArrow);
    harness.hold(rt::KeyRightArrow);
    EXPECT_EQ(on_rleftarrow(), 1);
    EXPECT_EQ(on_udownarrow(), 0);
    harness.release(rt::KeyRightArrow);
    harness.hold(rt::KeyEnter);
    EXPECT_EQ(on_enterdown(), 1);
    harness.release(rt::KeyEnter);
    // Lets the queued Tab events be handled before the test ends.
    harness.settle();
}

} // namespace

namespace {

TEST(OutsideLibraries, TheExportReachesTheFolderFunctionsByName)
{
    // current_dir is a global that the exported current_dir function returns.
    current_dir = QStringLiteral("/some/where");
    // rt::function looks up an exported function by name with the given signature. It converts to
    // false when the lookup fails.
    auto dir = rt::function<QString()>("current_dir");
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir(), "/some/where");

    auto set = rt::function<bool(QString &)>("SetCurrentDirectoryA");
    auto temp = rt::function<unsigned long(unsigned long, QString &)>("gettemppath");
    ASSERT_TRUE(set);
    ASSERT_TRUE(temp);
    const QString before = QDir::currentPath();
    QString target = QDir::tempPath();
    EXPECT_TRUE(set(target));
    // Both sides are compared in resolved form, because the temporary folder path may go through a
    // link.
    EXPECT_EQ(QDir::currentPath(), QDir(QDir::tempPath()).canonicalPath());
    // Puts the working folder back, and reset_globals clears current_dir, so tests that run later
    // start from the usual state.
    QDir::setCurrent(before);
    reset_globals();
}

} // namespace
