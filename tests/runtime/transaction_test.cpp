/*
 * Tests for rt::Transaction, a connection over an SQLite file that reports each outcome in its
 * sqlcode field (0 success, 100 no row, -1 error), with sqldbcode and sqlerrtext, instead of
 * throwing. The TransactionTest fixture connects a fresh Transaction to an empty file for each
 * test. Its helper count reads through that same connection, so it sees pending rows. Its helper
 * committedCount reads through a separate connection, so it sees only committed rows, and
 * comparing the two is how tests tell pending work from committed work. Some tests reach below the
 * class through sqlite3 directly: a VFS that deletes the file as it opens, a raw reader that holds
 * a lock, and reads through the raw handle. Because setBusyWaitMs is a static setting shared by
 * every Transaction, TearDown puts it back after each test.
 */
#include "runtime/transaction.h"
#include "support/files.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

using rt::Decimal;
using rt::Transaction;
using rt::Value;

namespace {

// A connected transaction over an empty database file in a scratch folder.
class TransactionTest : public ::testing::Test {
protected:
    // Each step asserts, so a failed step ends the test before t is used. The empty file is
    // written first because connect refuses a missing file (see
    // MissingFileIsAnErrorAndCreatesNothing); connect then opens the empty file as a new database.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("points"));
        ASSERT_TRUE(support::writeFile(path, {}));   // an empty database file
        t = std::make_unique<Transaction>();
        t->database = path;
        t->connect();
        ASSERT_EQ(t->sqlcode, 0) << t->sqlerrtext.toStdString();
    }
    // setBusyWaitMs is called on the class, so a test that lowers it would change the wait of
    // every later connection; restoring the default here keeps the tests independent of their
    // order.
    void TearDown() override { Transaction::setBusyWaitMs(Transaction::kDefaultBusyWaitMs); }

    // An ASSERT inside a void helper returns only from the helper. The failure is recorded with
    // the statement text and error, but the calling test keeps running.
    void run(const QString &sql, const rt::Params &params = {})
    {
        t->execute(sql, params);
        ASSERT_EQ(t->sqlcode, 0) << sql.toStdString() << ": " << t->sqlerrtext.toStdString();
    }

    // Reads through a second connection of its own, which sees only committed rows.
    long long committedCount(const char *sql)
    {
        // Returns -1 when the committed value is not a number, for example when the query failed.
        // No count can equal -1, so an expected count fails visibly instead of reading as 0.
        bool ok = false;
        const long long n = support::committedValue(path, sql).toLongLong(&ok);
        return ok ? n : -1;
    }

    long long count(const QString &sql)
    {
        // Starts at -1 because select_into leaves a host variable untouched unless exactly one row
        // is read. An error or an empty result therefore shows as -1.
        long long n = -1;
        t->select_into(sql, {}, {&n});
        return n;
    }

    // Members are destroyed in reverse order, so t closes its connection before dir removes the
    // scratch folder.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Transaction> t;
};

} // namespace

// Both ways of naming the file are tried: the database field and a connect string's DBQ attribute.
// Each must fail with -1, a nonzero sqldbcode and a message that names the path, and must leave no
// file behind.
TEST(TransactionConnect, MissingFileIsAnErrorAndCreatesNothing)
{
    QTemporaryDir dir;
    // The path lies inside a "data" folder that does not exist, so neither the file nor its folder
    // is there to be opened.
    const QString missing = dir.filePath(QStringLiteral("data/points"));
    for (bool viaParm : {false, true}) {
        Transaction t;
        if (viaParm)
            t.dbparm = QStringLiteral("ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=") + missing + u'\'';
        else
            t.database = missing;
        t.connect();
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_NE(t.sqldbcode, 0);
        EXPECT_TRUE(t.sqlerrtext.contains(missing)) << t.sqlerrtext.toStdString();
        EXPECT_FALSE(t.isConnected());
        // Checked after the failed connect to show that the attempt created no file at the path.
        EXPECT_FALSE(QFile::exists(missing));
    }
}

// A disk on which the file `gone` is removed at the very moment SQLite opens it, while this
// lives: after the connection looked at the file and found it there, before its open.
class GoesAtTheOpen {
public:
    // Installs, as SQLite's default VFS, a copy of the current default in which only xOpen is
    // replaced. The replacement deletes the target file the first time SQLite opens exactly that
    // name, then hands the open to the saved VFS. The name and the saved VFS live in
    // function-local statics because xOpen is a captureless lambda turned into a plain function
    // pointer, which cannot reach this object.
    explicit GoesAtTheOpen(const QString &gone)
    {
        // The name must equal, byte for byte, the name SQLite passes to xOpen. This is why the
        // caller builds the path from the folder's canonical path.
        target() = QFile::encodeName(gone).toStdString();
        // With a null name, sqlite3_vfs_find returns the current default. It is saved both to
        // forward opens and to become the default again in the destructor.
        real() = sqlite3_vfs_find(nullptr);
        // Copying the whole struct keeps every other method and the file size of the real VFS, so
        // files opened through the shim fit what the real xOpen fills in.
        shim_ = *real();
        // SQLite keys registered VFSes by name, so the shim needs a name of its own to sit beside
        // the real one.
        shim_.zName = "goes-at-the-open";
        shim_.xOpen = [](sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *out) {
            // Only the first open of the exact target is intercepted. Clearing target afterwards
            // lets the journal and any later opens pass untouched, and the empty target is also
            // the flag that removed() reads.
            if (name && !target().empty() && target() == name) {
                ::unlink(name);
                target().clear();
            }
            // The open goes on through the real VFS, against a file that no longer exists.
            return real()->xOpen(real(), name, file, flags, out);
        };
        // The argument 1 makes the shim the default, so any open that names no VFS goes through
        // it.
        sqlite3_vfs_register(&shim_, 1);
    }
    ~GoesAtTheOpen()
    {
        // Unregistering the shim and registering the saved VFS again as default restores SQLite
        // for the tests that follow.
        sqlite3_vfs_unregister(&shim_);
        sqlite3_vfs_register(real(), 1);
    }
    // SQLite keeps the address of this object's shim_. A copy would have its own shim_ that was
    // never registered, so copying and assignment are deleted.
    GoesAtTheOpen(const GoesAtTheOpen &) = delete;
    GoesAtTheOpen &operator=(const GoesAtTheOpen &) = delete;
    // True once the open has reached the target, because xOpen clears the name when it deletes the
    // file.
    bool removed() const { return target().empty(); }

private:
    static std::string &target()
    {
        static std::string file;
        return file;
    }
    static sqlite3_vfs *&real()
    {
        static sqlite3_vfs *vfs = nullptr;
        return vfs;
    }
    // Value-initialised, then filled in by the constructor from the real VFS.
    sqlite3_vfs shim_{};
};

// A file that goes between the connection's look and its open is missing all the same: the
// connection makes no database in its place, and the journal lying there stays whole (SQLite
// deletes one it finds beside an empty database).
TEST(TransactionConnect, AFileThatGoesJustBeforeTheOpenIsMissingAndNotMade)
{
    QTemporaryDir dir;
    // Built from the canonical folder, so that the name SQLite opens can match the shim's target
    // exactly.
    const QString path = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/points");
    ASSERT_TRUE(support::writeFile(path, {}));
    const QByteArray journal = "the journal of a save cut short";
    // A journal beside the empty database. At the end it must be unchanged byte for byte, since
    // opening an empty database would make SQLite delete it.
    ASSERT_TRUE(support::writeFile(path + "-journal", journal));
    Transaction t;
    t.database = path;
    {
        // The block ends the shim's life right after connect, so the checks below run with
        // SQLite's own VFS.
        const GoesAtTheOpen disk(path);
        t.connect();
        EXPECT_TRUE(disk.removed()) << "the open never reached the file";
    }
    EXPECT_EQ(t.sqlcode, -1);
    // The whole message is pinned: the fixed text followed by the path. This is the message a
    // missing file gives, although the file existed when the connection looked for it.
    EXPECT_EQ(t.sqlerrtext.toStdString(), ("数据库文件不存在: " + path).toStdString());
    EXPECT_FALSE(t.isConnected());
    EXPECT_FALSE(QFile::exists(path)) << "the connection made the database file";
    EXPECT_TRUE(support::readFile(path + "-journal") == journal) << "the journal lying there is gone or changed";
}

// The file is found under any name a folder may have: characters SQLite's file names give a
// meaning to, and text beyond ASCII.
TEST(TransactionConnect, AFolderNameOfAnyCharactersNamesTheFile)
{
    QTemporaryDir dir;
    // The folder name holds '?', '#', '%41' and '&mode=ro', which an SQLite URI file name would
    // read as query, fragment, escape or open mode, and it also holds non-ASCII text. The
    // connection must open the plain file under that name.
    const QString folder = dir.filePath(QStringLiteral("积分 a?b#c%41d&mode=ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/points");
    ASSERT_TRUE(support::writeFile(path, {}));
    Transaction t;
    t.database = path;
    t.connect();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    t.execute(QStringLiteral("create table here (a int)"));
    t.commit();
    EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    t.disconnect();
    // Read after disconnect through a separate connection that opens the path directly, so the
    // table counts only if it landed in this very file.
    EXPECT_EQ(support::committedValue(path, "select count(*) from sqlite_master where name = 'here'").toStdString(), "1");
}

// Every way of naming the file opens it: from the current folder, from the root, and from the
// root with the two slashes a path may begin with (which a URI would take for a host).
TEST(TransactionConnect, EveryFormOfAPathOpensTheFile)
{
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString path = folder + QStringLiteral("/points");
    ASSERT_TRUE(support::writeFile(path, {}));
    const QString before = QDir::currentPath();
    // The guard restores the working folder even when an ASSERT in the loop returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(folder));
    const struct {
        const char *form;
        QString name;
    } cases[] = {
        {"relative", QStringLiteral("points")},
        {"absolute", path},
        {"beginning with //", QStringLiteral("/") + path},
    };
    // Each pass creates the next table, t1, t2 and then t3. The final count of 3 shows that all
    // three names opened the same file.
    int made = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        Transaction t;
        t.database = c.name;
        t.connect();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        t.execute(QStringLiteral("create table t%1 (a int)").arg(++made));
        t.commit();
        EXPECT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        t.disconnect();
    }
    EXPECT_EQ(support::committedValue(path, "select count(*) from sqlite_master where type = 'table'").toStdString(),
              std::to_string(made));
}

// The connect string's file is its last attribute: its name runs to the string's closing quote
// (or to the end of an unquoted string), whatever characters the name holds. A `database` that
// is set names the file as it stands.
TEST(TransactionConnect, TheConnectStringsFileRunsToItsClosingQuote)
{
    const QString start = QStringLiteral("ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=");
    // Each case gives the file databaseFile must return. A quote or ";DBQ=" inside the name stays
    // in the name, because only the last quote closes it. Text without the wrapper, or with no
    // closing quote, runs to its end. A non-empty database wins as typed, spaces included. A
    // string with no DBQ gives an empty name.
    const struct {
        const char *database;
        QString dbparm;
        const char *file;
    } cases[] = {
        {"", start + QStringLiteral("/home/o'brien/shop;1/a\\b/data/points'"), "/home/o'brien/shop;1/a\\b/data/points"},
        {"", start + QStringLiteral("/x;DBQ=y'/data/points'"), "/x;DBQ=y'/data/points"},
        {"", QStringLiteral("DBQ=/shop;1/o'brien"), "/shop;1/o'brien"},
        {"", start + QStringLiteral("/unclosed"), "/unclosed"},
        {" points ", start + QStringLiteral("/elsewhere'"), " points "},
        {"", QStringLiteral("ConnectString='driver=Microsoft Access Driver (*.mdb)'"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dbparm.toStdString());
        Transaction t;
        t.database = QString::fromUtf8(c.database);
        t.dbparm = c.dbparm;
        // Only databaseFile is called; nothing is connected, so no file needs to exist.
        EXPECT_EQ(t.databaseFile().toStdString(), c.file);
    }
}

// The file exists but is not a database. Connect must still fail with -1 and a message, not treat
// the file as a missing one or as a new empty database.
TEST(TransactionConnect, FileThatIsNoDatabaseIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, just some text that is long enough");
    f.close();
    Transaction t;
    t.database = path;
    t.connect();
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_FALSE(t.isConnected());
    EXPECT_FALSE(t.sqlerrtext.isEmpty());
}

TEST_F(TransactionTest, ConnectStringNamesTheFile)
{
    // A second connection beside the fixture's, named only through a connect string with dbms
    // "ODBC". It must open the same fixture file.
    Transaction other;
    other.dbms = QStringLiteral("ODBC");
    other.dbparm = QStringLiteral("ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=") + path + u'\'';
    other.connect();
    EXPECT_EQ(other.sqlcode, 0) << other.sqlerrtext.toStdString();
    EXPECT_TRUE(other.isConnected());
}

TEST_F(TransactionTest, PendingRowsAreSeenEverywhereUntilRollback)
{
    run(QStringLiteral("create table t (a int)"));
    // Ends the transaction the create opened, so the insert below starts a new one that is still
    // pending.
    t->commit();
    run(QStringLiteral("insert into t (a) values (1)"));
    // A transaction is open: nothing is on disk yet.
    EXPECT_EQ(sqlite3_get_autocommit(t->handle()), 0);
    EXPECT_EQ(committedCount("select count(*) from t"), 0);
    // A second statement and a grid reading through the raw handle see the pending row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 1);
    // A statement prepared on the raw handle shares the connection, so a grid built on it sees the
    // pending row too.
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(t->handle(), "select count(*) from t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);

    t->rollback();
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 0);

    // After the rollback the next statement opens a new transaction, ended by COMMIT.
    run(QStringLiteral("insert into t (a) values (2)"));
    // The insert after the rollback is pending again until the explicit commit below.
    EXPECT_EQ(committedCount("select count(*) from t"), 0);
    t->commit();
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
}

TEST_F(TransactionTest, CommitAndRollbackAsStatementTexts)
{
    run(QStringLiteral("create table t (a int)"));
    run(QStringLiteral("insert into t (a) values (1)"));
    // The text COMMIT ends the transaction just like commit(). The raw reader sees the row at
    // once.
    run(QStringLiteral("COMMIT"));
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
    run(QStringLiteral("insert into t (a) values (2)"));
    // A rollback text with a trailing semicolon works as well: row 2 goes and row 1 remains, count
    // 1.
    run(QStringLiteral("rollback;"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 1);
}

TEST_F(TransactionTest, SqlCodes)
{
    run(QStringLiteral("create table t (id char(6), a int)"));
    run(QStringLiteral("insert into t values ('1', 1)"));
    run(QStringLiteral("insert into t values ('2', 2)"));
    run(QStringLiteral("insert into t values ('2', 3)"));
    struct Case { const char *sql; long code; long rows; };
    // The cases run in order and share the table. The update of '2' counts the two rows with that
    // id, and the delete counts 1 because row '1' is still there. Every failing statement reports
    // 0 rows, whatever the earlier cases counted.
    const Case cases[] = {
        {"update t set a = 9 where id = '0'", 0, 0},   // no row changed is still success
        {"update t set a = 9 where id = '2'", 0, 2},
        {"delete from t where id = '1'", 0, 1},
        {"update t set nosuch = 1", -1, 0},
        {"updat t set a = 1", -1, 0},
        {"insert into nosuch values (1)", -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        t->execute(QString::fromUtf8(c.sql));
        EXPECT_EQ(t->sqlcode, c.code);
        EXPECT_EQ(t->sqlnrows, c.rows);
        // On failure the database code and message are set. On success the message must be empty,
        // so text from an earlier error must not carry over.
        if (c.code < 0) {
            EXPECT_NE(t->sqldbcode, 0);
            EXPECT_FALSE(t->sqlerrtext.isEmpty());
        } else {
            EXPECT_TRUE(t->sqlerrtext.isEmpty());
        }
    }
}

TEST_F(TransactionTest, SelectIntoKeepsHostVariablesUnlessExactlyOneRow)
{
    run(QStringLiteral("create table t (id char(6), a int, m currency)"));
    run(QStringLiteral("insert into t values ('1', 1, 1.5)"));
    run(QStringLiteral("insert into t values ('2', 2, 2)"));
    run(QStringLiteral("insert into t values ('2', 3, 3)"));
    struct Case { const char *id; long code; int a; const char *m; };
    // Each pass resets a to 77 and m to 7.7. These values survive both the no-row case (100) and
    // the two-row case (-1), so select_into writes only when exactly one row matches.
    const Case cases[] = {
        {"1", 0, 1, "1.5"},
        {"0", 100, 77, "7.7"},   // no row
        {"2", -1, 77, "7.7"},    // more than one row is an error
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        int a = 77;
        Decimal m = Decimal::fromString(QStringLiteral("7.7"));
        t->select_into(QStringLiteral("select a, m from t where id = :id"), {{"id", c.id}}, {&a, &m});
        EXPECT_EQ(t->sqlcode, c.code);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(m, Decimal::fromString(QString::fromLatin1(c.m)));
    }
    // An error keeps them too.
    int a = 77;
    t->select_into(QStringLiteral("select nosuch from t where id = '1'"), {}, {&a});
    EXPECT_EQ(t->sqlcode, -1);
    EXPECT_EQ(a, 77);
}

// A value that does not fit its host variable fails the whole read: the variables before it
// keep their values too, whether the row comes from a SELECT INTO or a FETCH.
TEST_F(TransactionTest, AValueTooLargeForItsVariableLeavesEveryVariableAsItWas)
{
    // 9999999999 is larger than INT_MAX, so reading n into an int must fail. s comes first in the
    // select list.
    run(QStringLiteral("create table t (s varchar(10), n long)"));
    run(QStringLiteral("insert into t values ('read', 9999999999)"));
    const auto expectKept = [&](const QString &s, bool sNull, int n) {
        EXPECT_EQ(t->sqlcode, -1);
        EXPECT_EQ(s, QStringLiteral("kept"));
        EXPECT_TRUE(sNull) << "the indicator keeps its value too";
        EXPECT_EQ(n, 5);
    };
    {
        QString s = QStringLiteral("kept");
        // sNull starts true although the stored s is not null. A read that wrote s before failing
        // on n would have set sNull to false.
        bool sNull = true;
        int n = 5;
        t->select_into(QStringLiteral("select s, n from t"), {}, {{&s, &sNull}, &n});
        expectKept(s, sNull, n);
    }
    {
        QString s = QStringLiteral("kept");
        bool sNull = true;
        int n = 5;
        // The same read through a cursor: fetch must be just as all-or-nothing as select_into.
        auto c = t->declare(QStringLiteral("select s, n from t"));
        c->open();
        c->fetch({{&s, &sNull}, &n});
        expectKept(s, sNull, n);
        c->close();
    }
}

TEST_F(TransactionTest, NullTravelsBothWays)
{
    run(QStringLiteral("create table t (id char(6), s varchar(10), m currency, d datetime, n long)"));
    run(QStringLiteral("insert into t (id, s, m, d, n) values (:id, :s, :m, :d, :n)"),
        {{"id", "1"}, {"s", Value()}, {"m", Value()}, {"d", Value()}, {"n", Value()}});
    EXPECT_EQ(count(QStringLiteral("select count(*) from t where s is null and m is null and d is null and n is null")), 1);

    QString s = QStringLiteral("x");
    Decimal m = 5;
    QDate d(2020, 1, 1);
    int n = 5;
    bool sNull = false, mNull = false, dNull = false, nNull = false;
    // A plain Value receives whatever comes back, here null, without needing an indicator.
    Value v = 1;
    // Each braced pair binds a host variable with its null indicator; s is selected twice, once
    // with an indicator and once into v.
    t->select_into(QStringLiteral("select s, m, d, n, s from t where id = '1'"), {},
                   {{&s, &sNull}, {&m, &mNull}, {&d, &dNull}, {&n, &nNull}, &v});
    ASSERT_EQ(t->sqlcode, 0);
    // s must be a null QString, not just an empty one.
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(sNull && mNull && dNull && nNull);
    EXPECT_TRUE(v.isNull());
    // A value read back clears the indicator.
    run(QStringLiteral("update t set n = 3"));
    // The indicator is reset to false when a real value is read.
    t->select_into(QStringLiteral("select n from t"), {}, {{&n, &nNull}});
    EXPECT_FALSE(nNull);
    EXPECT_EQ(n, 3);
}

TEST_F(TransactionTest, CounterNumbersRows)
{
    // The create uses types such as counter, byte and currency, mixed case, double spaces and a
    // trailing "; ". It must run as written.
    run(QStringLiteral("CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,tsncode byte,user_id varchar(6) NOT NULL,"
                       "user_name varchar(10) NOT NULL,user_dw varchar(40),user_bm varchar(40),fse  currency,ye currency,"
                       "bz byte,jfsp varchar(40),dgy varchar(20),jfdhsp varchar(40),beiyong1 varchar(40),"
                       "beiyong2 varchar(40),beiyong3 varchar(40)) ; "));
    for (int i = 0; i < 3; ++i)
        run(QStringLiteral("insert into lsz (rq, user_id, user_name, tsncode, bz) values (:rq, '000001', 'a', '2', 0)"),
            {{"rq", QDateTime(QDate(2024, 1, 5), QTime(8, 3))}});
    // The three inserts above numbered rows 1 to 3. Deleting 3 and inserting again must give 4.
    run(QStringLiteral("delete from lsz where lsh = 3"));
    // tsncode and bz are left out, so only the NOT NULL columns need values.
    run(QStringLiteral("insert into lsz (rq, user_id, user_name) values ('2024-01-05 08:03:00', '000002', 'b')"));
    long lsh = 0;
    t->select_into(QStringLiteral("select MAX ( lsh ) from lsz"), {}, {&lsh});
    EXPECT_EQ(lsh, 4) << "a counter never reuses a number";
    QString rq;
    // rq was bound as a QDateTime, yet it reads back as text in the stored "YYYY-MM-DD HH:MM:SS"
    // form.
    t->select_into(QStringLiteral("select rq from lsz where lsh = 1"), {}, {&rq});
    EXPECT_EQ(rq, QStringLiteral("2024-01-05 08:03:00"));
}

TEST_F(TransactionTest, SchemaUpgradeForms)
{
    run(QStringLiteral("create table sell_user (id char(6), name char(10))"));
    run(QStringLiteral("create table lsz (user_id varchar(6))"));
    run(QStringLiteral("insert into sell_user (id, name) values ('000001', 'a')"));
    // Probes of a missing column or table end with -1, of a present one with 0 or 100.
    struct Probe { const char *sql; long code; };
    // A probe of a missing column or a missing table fails with -1. A probe of an existing column
    // that matches no row returns 100.
    const Probe before[] = {
        {"select zjlx from sell_user where id ='000001' ", -1},
        {"select id from autopoints where id =1 ", -1},
        {"select name from sell_user where id ='000002' ", 100},
    };
    for (const auto &p : before) {
        QString x;
        t->select_into(QString::fromUtf8(p.sql), {}, {&x});
        EXPECT_EQ(t->sqlcode, p.code) << p.sql;
    }
    // One ALTER adds a list of three columns, the second and third without the COLUMN keyword.
    run(QStringLiteral("ALTER TABLE sell_user ADD COLUMN zjlx TEXT(25), zjhm TEXT(25), srlx char(4);"));
    // ADD without COLUMN. The replace only puts the test's table name into the text.
    run(QStringLiteral("ALTER TABLE xtcs ADD cardlen long;").replace(QStringLiteral("xtcs"), QStringLiteral("sell_user")));
    run(QStringLiteral("alter table lsz alter column user_id varchar(21)"));
    // An alter column, with extra spaces, on a column nl that no earlier statement added must
    // still succeed.
    run(QStringLiteral("alter   table   sell_user   alter   column   nl   int;"));
    run(QStringLiteral("CREATE TABLE autopoints ( id int primary  key, class int, org currency, chang currency, weishu char(1), points char(1), frist int );"));
    run(QStringLiteral("update sell_user set zjlx ='身份证' "));
    QString zjlx, srlx = QStringLiteral("x");
    t->select_into(QStringLiteral("select zjlx, srlx from sell_user where id ='000001' "), {}, {&zjlx, &srlx});
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_EQ(zjlx, QStringLiteral("身份证"));
    // srlx was added after the row existed and was never set, so it reads as a null QString.
    EXPECT_TRUE(srlx.isNull());
    long id = 0;
    t->select_into(QStringLiteral("select id from autopoints where id =1 "), {}, {&id});
    // autopoints now exists but is empty, so the probe that failed before now returns 100.
    EXPECT_EQ(t->sqlcode, 100);

    // Adding the same columns again fails as a whole: no column of the list is added.
    t->execute(QStringLiteral("ALTER TABLE sell_user ADD COLUMN dgy TEXT(25), zjhm TEXT(25);"));
    EXPECT_EQ(t->sqlcode, -1);
    QString dgy;
    t->select_into(QStringLiteral("select dgy from sell_user where id ='000001' "), {}, {&dgy});
    EXPECT_EQ(t->sqlcode, -1);
}

TEST_F(TransactionTest, DateTextsAreNormalisedAndImpossibleDaysRefused)
{
    run(QStringLiteral("create table t (k int, d datetime)"));
    struct Case { Value in; const char *stored; };
    // Texts with one-digit parts, a QDate and a QDateTime must all be stored zero-padded with a
    // time part. 1980 is a leap year, so its 29 February is accepted; 1899-12-31 must work too.
    const Case cases[] = {
        {"1980-2-29", "1980-02-29 00:00:00"},
        {"1899-12-31", "1899-12-31 00:00:00"},
        {"2024-1-5 8:03:00", "2024-01-05 08:03:00"},
        {QDate(2024, 3, 7), "2024-03-07 00:00:00"},
        {QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)), "2024-03-07 09:05:01"},
    };
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ++k;
        run(QStringLiteral("insert into t (k, d) values (:k, :d)"), {{"k", k}, {"d", c.in}});
        QString d;
        // Each row is read back by its own k, so every case checks only the row it inserted.
        t->select_into(QStringLiteral("select d from t where k = :k"), {{"k", k}}, {&d});
        EXPECT_EQ(d, QString::fromLatin1(c.stored));
    }
    // A literal between # signs is a date too.
    run(QStringLiteral("insert into t (k, d) values (99, #2024-1-5#)"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t where d = '2024-01-05'")), 1);

    // 2023 is not a leap year, 13 is no month, and hours end at 23. Each text must be refused with
    // a message rather than stored.
    for (const char *bad : {"2023-2-29", "2024-13-1", "2024-1-5 25:00:00", "2024-1-5 24:00:00"}) {
        SCOPED_TRACE(bad);
        t->execute(QStringLiteral("insert into t (k, d) values (0, :d)"), {{"d", bad}});
        EXPECT_EQ(t->sqlcode, -1);
        EXPECT_FALSE(t->sqlerrtext.isEmpty());
    }
    t->execute(QStringLiteral("insert into t (k, d) values (0, #2023-2-29#)"));
    EXPECT_EQ(t->sqlcode, -1);
    // None of the refused inserts, bound or # literal, left a row with k = 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t where k = 0")), 0);
}

// Only a text meant as a date is read as one: a password, a name or an address that looks like a
// date is stored and compared as typed, whatever day it names.
TEST_F(TransactionTest, DateShapedTextInATextColumnStaysAsTyped)
{
    run(QStringLiteral("create table oper (id varchar(6), passwd varchar(20), kkdate datetime, note)"));
    struct Case { const char *sql; const char *typed; long code; const char *stored_passwd; };
    // Cases run in order on one table. Row 2's passwd is updated to 1999-9-9 by the fourth case,
    // so the count for '2023-2-29' later is 0. Row 4 is refused, and row 5 keeps its text in the
    // untyped note column.
    const Case cases[] = {
        {"insert into oper (id, passwd, kkdate) values ('1', :p, '2024-1-5')", "1980-5-17", 0, "1980-5-17"},
        {"insert into oper (id, passwd) values ('2', :p)", "2023-2-29", 0, "2023-2-29"},
        {"insert into oper (id, passwd) values ('3', ?)", "2024-1-5 8:03", 0, "2024-1-5 8:03"},
        {"update oper set passwd = :p where id = '2'", "1999-9-9", 0, "1999-9-9"},
        // A date column takes dates only; a column without a declared type takes the text.
        {"insert into oper (id, kkdate) values ('4', :p)", "2023-2-29", -1, nullptr},
        {"insert into oper (id, note) values ('5', :p)", "2023-2-29", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        t->execute(QString::fromUtf8(c.sql), {{"p", QString::fromUtf8(c.typed)}});
        EXPECT_EQ(t->sqlcode, c.code) << t->sqlerrtext.toStdString();
    }
    QString passwd;
    t->select_into(QStringLiteral("select passwd from oper where id = '1'"), {}, {&passwd});
    EXPECT_EQ(passwd, QStringLiteral("1980-5-17"));
    QString kkdate;
    // The bound text is compared with passwd unchanged, so it finds row 1. Row 1's kkdate, given
    // as the literal '2024-1-5', reads back in the stored form.
    t->select_into(QStringLiteral("select kkdate from oper where oper.passwd = :p"), {{"p", "1980-5-17"}}, {&kkdate});
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_EQ(kkdate, QStringLiteral("2024-01-05 00:00:00")) << "a literal into a date column is a date";
    EXPECT_EQ(count(QStringLiteral("select count(*) from oper where passwd = '2023-2-29'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from oper where passwd = '1999-9-9'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from oper where passwd = '2024-1-5 8:03'")), 1);
    // Nor is a text compared with an expression, or put into an untyped column, read as a date.
    EXPECT_EQ(count(QStringLiteral("select count(*) from oper where note = '2023-2-29'")), 1);
    long found = -1;
    // The bound text meets an expression, not a column, and still compares as typed.
    t->select_into(QStringLiteral("select count(*) from oper where trim(oper.passwd) = :p"), {{"p", "1999-9-9"}}, {&found});
    EXPECT_EQ(t->sqlcode, 0) << t->sqlerrtext.toStdString();
    EXPECT_EQ(found, 1);
    // A date-shaped text that is no real day, compared with an id, matches nothing instead of
    // failing the statement.
    t->select_into(QStringLiteral("select count(*) from oper where trim(oper.id) = :id"), {{"id", "2023-2-29"}}, {&found});
    EXPECT_EQ(t->sqlcode, 0) << t->sqlerrtext.toStdString();
    EXPECT_EQ(found, 0);

    // A date column compared with a date text still meets it in its normal form.
    run(QStringLiteral("update oper set kkdate = :d where id = '1'"), {{"d", "2024-3-7"}});
    long n = 0;
    // Both bounds are date texts against a date column. The stored '2024-03-07 00:00:00' lies
    // between the lower bound's stored form and 23:59:59 of the same day, so the row counts.
    t->select_into(QStringLiteral("select count(*) from oper where kkdate between :a and :b"),
                   {{"a", "2024-3-7"}, {"b", "2024-3-7 23:59:59"}}, {&n});
    EXPECT_EQ(n, 1);
}

TEST_F(TransactionTest, MoneyIsExactInCppAndSql)
{
    run(QStringLiteral("create table sell_user (id char(6), ye currency)"));
    run(QStringLiteral("CREATE TABLE LSZ (lsh counter,user_id varchar(6),fse  currency,ye currency)"));
    run(QStringLiteral("insert into sell_user (id, ye) values ('000001', 0)"));
    // Each amount is posted twice, to the balance and as its own row. 0.1 + 0.2 - 0.3 must come to
    // exactly zero, which plain doubles do not give.
    for (const char *x : {"0.1", "0.2", "-0.3"}) {
        const Decimal amount = Decimal::fromString(QString::fromLatin1(x));
        run(QStringLiteral("update sell_user set ye = ye + :x where id = '000001'"), {{"x", amount}});
        run(QStringLiteral("insert into lsz (user_id, fse) values ('000001', :x)"), {{"x", amount}});
    }
    Decimal ye = 99;
    t->select_into(QStringLiteral("select ye from sell_user where id = '000001'"), {}, {&ye});
    EXPECT_TRUE(ye.isZero()) << ye.toString().toStdString();
    // The rounding behind a posting is no row of its own: the count is the statement's.
    run(QStringLiteral("update sell_user set ye = 0.2 where id = '000001'"));
    run(QStringLiteral("update sell_user set ye = ye + 0.1 where id = '000001'"));
    EXPECT_EQ(t->sqlnrows, 1);
    run(QStringLiteral("update sell_user set ye = ye - 0.3 where id = '000001'"));
    EXPECT_EQ(t->sqlnrows, 1);
    t->select_into(QStringLiteral("select ye from sell_user where id = '000001'"), {}, {&ye});
    EXPECT_TRUE(ye.isZero()) << ye.toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where ye = 0")), 1);
    // sum and total over the three rows, 0.1, 0.2 and -0.3, must equal the literal 0 exactly.
    EXPECT_EQ(count(QStringLiteral("select count(*) from (select sum(fse) s from lsz) where s = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from (select total(fse) s from lsz) where s = 0")), 1);
    double sum = 1;
    // Even read into a double, the sum must be exactly 0.0.
    t->select_into(QStringLiteral("select sum ( fse ) from lsz"), {}, {&sum});
    EXPECT_EQ(sum, 0.0);

    // Partial sums compare equal to the literal too.
    EXPECT_EQ(count(QStringLiteral("select count(*) from (select sum(fse) s from lsz where lsh < 3) where s = 0.3")), 1);
    // A rate applied in SQL lands on four decimals.
    run(QStringLiteral("update sell_user set ye = 10 / 3.0"));
    t->select_into(QStringLiteral("select ye from sell_user"), {}, {&ye});
    EXPECT_EQ(ye, Decimal::fromString(QStringLiteral("3.3333")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where ye = 3.3333")), 1);
    // avg of money, and of an empty set.
    Decimal avg;
    bool avgNull = false;
    // The average of 0.1 and 0.2 must be exactly 0.15.
    t->select_into(QStringLiteral("select avg(fse) from lsz where lsh < 3"), {}, {&avg});
    EXPECT_EQ(avg, Decimal::fromString(QStringLiteral("0.15")));
    // A sum over no rows is null, which sets the indicator; avg is reused as the variable here.
    t->select_into(QStringLiteral("select sum(fse) from lsz where lsh > 9"), {}, {{&avg, &avgNull}});
    EXPECT_TRUE(avgNull);

    // A money column added later rounds the same way.
    run(QStringLiteral("ALTER TABLE sell_user ADD COLUMN scye currency;"));
    // The column added by ALTER must round like a declared money column, so 0.1 + 0.2 equals 0.3.
    run(QStringLiteral("update sell_user set scye = 0.1 + 0.2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where scye = 0.3")), 1);
}

TEST_F(TransactionTest, YearOfADateText)
{
    run(QStringLiteral("create table sell_user (id char(6), shengri datetime, bz byte)"));
    run(QStringLiteral("insert into sell_user values ('1', '1899-12-31', 0)"));
    run(QStringLiteral("insert into sell_user values ('2', '1980-05-17', 0)"));
    run(QStringLiteral("insert into sell_user values ('3', null, 0)"));
    // Row 1 is year 1899 and row 3 is null, so only row 2 is left. YEAR's result is compared with
    // the text '1899'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where YEAR ( shengri ) <> '1899' and shengri is not null and bz <> 3 ")), 1);
    // count reads the single value: May 17 gives 5 * 100 + 17 = 517.
    EXPECT_EQ(count(QStringLiteral("select month(shengri) * 100 + day(shengri) from sell_user where id = '2'")), 517);
}

TEST_F(TransactionTest, CursorFetchesUntil100)
{
    run(QStringLiteral("create table dgy (id counter, dgy varchar(20))"));
    run(QStringLiteral("insert into dgy (dgy) values ('a')"));
    run(QStringLiteral("insert into dgy (dgy) values ('b')"));
    // The order is descending, so "b" (id 2) comes before "a" (id 1).
    auto c = t->declare(QStringLiteral("SELECT id , dgy FROM dgy order by id DESC "));
    c->open();
    ASSERT_EQ(t->sqlcode, 0);
    QStringList names;
    long id = 0;
    QString name;
    // Each fetch is tested through sqlcode. The loop stops at the first result that is not 0,
    // expected to be 100.
    for (c->fetch({&id, &name}); t->sqlcode == 0; c->fetch({&id, &name})) names << name;
    EXPECT_EQ(t->sqlcode, 100);
    EXPECT_EQ(names, QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(name, QStringLiteral("a")) << "the end of the cursor leaves the variables alone";
    c->close();
    // Closing a cursor that ran to its end is itself a success.
    EXPECT_EQ(t->sqlcode, 0);
}

TEST_F(TransactionTest, DisconnectCommits)
{
    run(QStringLiteral("create table t (a int)"));
    run(QStringLiteral("insert into t values (1)"));
    // Disconnect commits the pending create and insert before closing, as the raw reader then
    // shows.
    t->disconnect();
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_FALSE(t->isConnected());
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
    // The same object reconnects to its database and sees the committed row.
    t->connect();
    ASSERT_EQ(t->sqlcode, 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 1);
}

TEST_F(TransactionTest, ADisconnectThatCannotCommitKeepsTheConnectionAndItsWork)
{
    run(QStringLiteral("create table t (a int)"));
    t->commit();
    run(QStringLiteral("insert into t values (1)"));
    // Another reader holds the file, so the commit cannot write it (and does not wait).
    rt::Transaction::setBusyWaitMs(0);
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &reader), SQLITE_OK);
    // An open read transaction on another connection holds a shared lock, so t's commit cannot
    // write.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);

    t->disconnect();
    EXPECT_EQ(t->sqlcode, -1);
    EXPECT_FALSE(t->sqlerrtext.isEmpty());
    // A failed commit keeps the connection open and the pending row in place, so the work can
    // still be committed later.
    EXPECT_TRUE(t->isConnected());
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 1) << "the pending row is still there";

    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    // With the reader gone, the same disconnect commits and closes.
    t->disconnect();
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_FALSE(t->isConnected());
    EXPECT_EQ(committedCount("select count(*) from t"), 1);
}

TEST_F(TransactionTest, NothingIsCommittedAtTheEnd)
{
    run(QStringLiteral("create table t (a int)"));
    // The table is committed here so that the raw count below reads 0, not -1 for a missing table.
    t->commit();
    run(QStringLiteral("insert into t values (1)"));
    // Destroying the Transaction without a disconnect must not commit the pending insert.
    t.reset();
    EXPECT_EQ(committedCount("select count(*) from t"), 0);
}

TEST(TransactionNotConnected, StatementsFail)
{
    // A Transaction that was never connected fails every statement and commit with -1.
    Transaction t;
    t.execute(QStringLiteral("select 1"));
    EXPECT_EQ(t.sqlcode, -1);
    t.commit();
    EXPECT_EQ(t.sqlcode, -1);
}

TEST_F(TransactionTest, StoredMoneyBeyondTheExactRangeFailsTheReadInsteadOfWrapping)
{
    run(QStringLiteral("create table sell_user (id char(6), ye currency)"));
    // 922337203685477 is the largest whole amount this test reads into a Decimal, and this row
    // stores one more.
    run(QStringLiteral("insert into sell_user (id, ye) values ('1', 922337203685478)"));
    run(QStringLiteral("insert into sell_user (id, ye) values ('2', 1e300)"));
    run(QStringLiteral("insert into sell_user (id, ye) values ('3', 922337203685477)"));
    // Row 1 is one past that limit and row 2 is a huge real. Both must fail with kBadValue and
    // leave ye at 7.
    for (const char *id : {"1", "2"}) {
        SCOPED_TRACE(id);
        Decimal ye = 7;
        t->select_into(QStringLiteral("select ye from sell_user where id = :id"), {{"id", QString::fromLatin1(id)}}, {&ye});
        EXPECT_EQ(t->sqlcode, -1);
        EXPECT_EQ(t->sqldbcode, Transaction::kBadValue);
        EXPECT_EQ(ye, Decimal(7));
    }
    Decimal ye;
    t->select_into(QStringLiteral("select ye from sell_user where id = '3'"), {}, {&ye});
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_EQ(ye, Decimal(922337203685477LL));
    // A whole number of another column that no Decimal holds fails the same way.
    ye = 7;
    // The same limit holds for a value that does not come from a money column.
    t->select_into(QStringLiteral("select 922337203685478"), {}, {&ye});
    EXPECT_EQ(t->sqlcode, -1);
    EXPECT_EQ(ye, Decimal(7));

    // Ordered by id, the first row is '1', so the very first fetch fails.
    auto c = t->declare(QStringLiteral("select ye from sell_user order by id"));
    c->open();
    ye = 7;
    c->fetch({&ye});
    EXPECT_EQ(t->sqlcode, -1);
    EXPECT_EQ(ye, Decimal(7));
    c->close();

    // The row reads fail the same way instead of throwing; the loop keeps the rows it handed
    // over before the bad one.
    rt::Row row;
    // Row '3' reads, leaving row with one column. The failing read that follows must not replace
    // it.
    t->select_row(QStringLiteral("select id from sell_user where id = '3'"), {}, &row);
    ASSERT_EQ(t->sqlcode, 0);
    EXPECT_EQ(t->select_row(QStringLiteral("select id, ye from sell_user where id = '2'"), {}, &row), -1);
    EXPECT_EQ(t->sqldbcode, Transaction::kBadValue);
    EXPECT_EQ(row.columnCount(), 1) << "the row is left as it was";
    QStringList handed;
    // In descending order the rows come as 3, 2, 1. Row 3 is handed over, row 2 fails, and the
    // loop stops with -1 without reaching row 1.
    EXPECT_EQ(t->for_each_row(QStringLiteral("select id, ye from sell_user order by id desc"), {},
                              [&](const rt::Row &r) { handed << r["id"].toString(); }), -1);
    EXPECT_EQ(t->sqldbcode, Transaction::kBadValue);
    EXPECT_EQ(handed, QStringList{QStringLiteral("3")});
}

TEST_F(TransactionTest, AWholeNumberNoIntegerHostVariableHoldsFailsTheRead)
{
    struct Case { const char *sql; bool intoInt; };
    // 1e20 and -1e20 are beyond long long, and 9223372036854775808.0 is 2^63, one past LLONG_MAX.
    // 2147483648 and -2147483649 are one past each end of int.
    const Case cases[] = {
        {"select 1e20", false}, {"select -1e20", false}, {"select 9223372036854775808.0", false},
        {"select 2147483648", true}, {"select -2147483649", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        int small = 7;
        long long large = 7;
        if (c.intoInt) t->select_into(QString::fromLatin1(c.sql), {}, {&small});
        else t->select_into(QString::fromLatin1(c.sql), {}, {&large});
        EXPECT_EQ(t->sqlcode, -1);
        EXPECT_EQ(t->sqldbcode, Transaction::kBadValue);
        // Both variables are checked on every pass, so a read into one must not touch the other
        // either.
        EXPECT_EQ(small, 7);
        EXPECT_EQ(large, 7);
    }
    int small = 0;
    // INT_MIN itself fits in an int and must read.
    t->select_into(QStringLiteral("select -2147483648"), {}, {&small});
    EXPECT_EQ(t->sqlcode, 0);
    EXPECT_EQ(small, INT_MIN);
}

TEST_F(TransactionTest, AZeroCharacterEndsTheStatementText)
{
    // Before the fix the statement loop stood still at the zero character and never returned.
    const QString text = QString::fromUtf8(QByteArray("create table t (a int);\0 drop table t", 37));
    // The size check shows the zero character really is in the QString.
    ASSERT_EQ(text.size(), 37);
    run(text);
    // count gives 0, not -1, so the table exists and the drop after the zero never ran.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 0);
    // Text that starts with a zero character runs nothing and still reports success.
    t->execute(QString::fromUtf8(QByteArray("\0\0\0\0\0\0\0\x08", 8)));
    EXPECT_EQ(t->sqlcode, 0);
}

// However a day arrives in a datetime column, it is stored in one form, so SQL's text
// comparisons see one day: bound texts, dates and datetimes, literals with and without a column
// list, and the schema upgrade's "set valid = '1899-12-31'".
TEST_F(TransactionTest, EveryDatetimeColumnHoldsOneForm)
{
    run(QStringLiteral("create table sell_user (id varchar(6), shengri datetime, valid datetime)"));
    run(QStringLiteral("insert into sell_user (id, shengri) values ('1', :d)"), {{"d", "1980-2-29"}});
    run(QStringLiteral("insert into sell_user (id, shengri) values ('2', :d)"), {{"d", QDate(1980, 2, 29)}});
    run(QStringLiteral("insert into sell_user (id, shengri) values ('3', :d)"), {{"d", QDateTime(QDate(1980, 2, 29), QTime(0, 0))}});
    run(QStringLiteral("insert into sell_user (id, shengri) values ('4', '1980-2-29')"));
    // This insert uses '/' separators and no column list, yet it must be stored in the same form.
    run(QStringLiteral("insert into sell_user values ('5', '1980/02/29', null)"));
    // Sets every row's valid through a text literal in an update.
    run(QStringLiteral("update sell_user set valid ='1899-12-31' "));

    const QString canonical = QStringLiteral("1980-02-29 00:00:00");
    // Committed so that the raw reader below can see the stored texts; distinct leaves one value
    // only if every row holds the same text.
    t->commit();
    EXPECT_EQ(support::committedValue(path, "select group_concat(distinct shengri) from sell_user"), canonical);
    EXPECT_EQ(support::committedValue(path, "select group_concat(distinct valid) from sell_user"), QStringLiteral("1899-12-31 00:00:00"));

    // Four spellings of the same day. Each must match all five rows with '=' and none with '<',
    // which needs them to meet the stored text in the same form.
    const Value sameDay[] = {Value("1980-2-29"), Value("1980-02-29 00:00:00"), Value(QDate(1980, 2, 29)),
                             Value(QDateTime(QDate(1980, 2, 29), QTime(0, 0)))};
    for (const Value &d : sameDay) {
        SCOPED_TRACE(d.toString().toStdString());
        long n = -1;
        t->select_into(QStringLiteral("select count(*) from sell_user where shengri = :d"), {{"d", d}}, {&n});
        EXPECT_EQ(n, 5);
        t->select_into(QStringLiteral("select count(*) from sell_user where shengri < :d"), {{"d", d}}, {&n});
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where shengri = '1980-2-29'")), 5);
    // A # literal compares like the quoted text.
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where shengri = #1980-2-29#")), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sell_user where shengri between '1980-2-29' and '1980-2-29'")), 5);
    long n = -1;
    // A QDateTime at midnight matches the '1899-12-31' texts written by the update.
    t->select_into(QStringLiteral("select count(*) from sell_user where valid = :d"),
                   {{"d", QDateTime(QDate(1899, 12, 31), QTime(0, 0))}}, {&n});
    EXPECT_EQ(n, 5);
}

// A database written before these rules (by another program, or an older version of this one)
// is brought to them when it is opened: dates in the one form, every money column rounding.
TEST(TransactionOpen, OlderDatabaseIsBroughtToTheStoredForms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points"));
    support::createDatabase(path, {});
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    // Rows written through the raw handle, with no Transaction involved, keep one-digit and short
    // forms in rq.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE lsz (lsh integer primary key, rq datetime, fse currency, ye currency, note varchar(10));"
                           "INSERT INTO lsz VALUES (1, '2012-6-23 9:05', 0, 0, '2012-6-23');"
                           "INSERT INTO lsz VALUES (2, '2012-06-23', 0, 0, 'x');"
                           "INSERT INTO lsz VALUES (3, '2012-06-23 10:00:00', 0, 0, 'x');",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    Transaction t;
    t.database = path;
    t.connect();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    // After connect, the committed rq values are in the stored form, including a missing seconds
    // part filled in.
    EXPECT_EQ(support::committedValue(path, "select group_concat(rq, '|') from (select rq from lsz order by lsh)"),
              QStringLiteral("2012-06-23 09:05:00|2012-06-23 00:00:00|2012-06-23 10:00:00"));
    // note is a varchar, so its date-shaped text is left as written.
    EXPECT_EQ(support::committedValue(path, "select note from lsz where lsh = 1"), QStringLiteral("2012-6-23"));
    // user_version 1 marks the conversion as done on the database.
    EXPECT_EQ(support::committedValue(path, "PRAGMA user_version"), QStringLiteral("1")) << "read once, marked as done";
    // As plain doubles, 0.1 + 0.2 is 0.30000000000000004, so equality with 0.3 and 0.8 holds only
    // if these older money columns round too.
    t.execute(QStringLiteral("update lsz set fse = 0.1 + 0.2, ye = 0.7 + 0.1 where lsh = 1"));
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    long n = -1;
    t.select_into(QStringLiteral("select count(*) from lsz where fse = 0.3 and ye = 0.8"), {}, {&n});
    EXPECT_EQ(n, 1);
}

// While the program only reads (a window waits for the operator), another program can commit;
// once the program writes, it reads its own pending rows.
TEST_F(TransactionTest, ReadingLeavesNoLockBehind)
{
    run(QStringLiteral("create table t (a int)"));
    run(QStringLiteral("insert into t values (1)"));
    t->commit();
    // A plain read, then a full cursor pass: after each, t must hold no lock.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 1);
    auto cursor = t->declare(QStringLiteral("select a from t"));
    cursor->open();
    int a = 0;
    cursor->fetch({&a});
    cursor->close();

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // With no busy wait, the other connection's commit fails at once if t still holds a lock.
    sqlite3_busy_timeout(other, 0);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN; INSERT INTO t VALUES (2); COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    // t sees the row committed by the other connection.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 2);
    // Writing opens a pending transaction. t sees 3 rows while only 2 are committed.
    run(QStringLiteral("insert into t values (3)"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 3);
    EXPECT_EQ(committedCount("select count(*) from t"), 2);
    t->rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from t")), 2);

    // A cursor read outside a transaction may write as it goes, as the yearly job does.
    cursor->open();
    int rows = 0;
    for (cursor->fetch({&a}); t->sqlcode == 0; cursor->fetch({&a})) {
        ++rows;
        // a holds 1 and then 2, which become 10 and 20 and are committed below, for a sum of 30.
        run(QStringLiteral("update t set a = a * 10 where a = :a"), {{"a", a}});
    }
    cursor->close();
    EXPECT_EQ(rows, 2);
    t->commit();
    EXPECT_EQ(t->sqlcode, 0) << t->sqlerrtext.toStdString();
    EXPECT_EQ(committedCount("select sum(a) from t"), 30);
}
