/*
 * Checks the SQLite database the program ships with. The checks cover the delivered tables (and
 * the absence of the work tables), a schema that matches what the program's own mapping builds
 * from resources/schema-access.sql, and seeded rows, uniqueness rules and postings that behave as
 * the scripts expect. Before each test, DeliveredDatabase builds a fresh copy with
 * testdb::makeDelivered in a temporary folder and connects a Transaction to it. schemaOf reads
 * sqlite_master so that two databases can be compared text for text. The MakeWorkdir tests run
 * scripts/make-workdir through bash, then check the file modes and that a second run keeps the
 * existing database.
 */
#include "runtime/delivereddb.h"
#include "runtime/transaction.h"
#include "support/waits.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

using rt::Decimal;
using rt::Transaction;

namespace {

class DeliveredDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        path = testdb::makeDelivered(dir.path(), &error);
        // An empty path means makeDelivered failed, and error then carries its reason into the
        // failure message.
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        t.database = path;
        t.connect();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }

    // type, name and text of every schema object, in creation order
    static QStringList schemaOf(Transaction &tr)
    {
        QStringList objects;
        // Internal sqlite_ objects are left out and rowid gives the order, so two schemas compare
        // equal only when their objects were also created in the same order.
        tr.query(QStringLiteral("select type, name, sql from sqlite_master where name not like 'sqlite_%' order by rowid"), {},
                 [&objects](sqlite3_stmt *st) {
                     QStringList cols;
                     for (int i = 0; i < 3; ++i)
                         cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
                     // Each object becomes one 'type|name|sql' string, so a difference shows up as
                     // a whole differing line in the comparison.
                     objects << cols.join(u'|');
                 });
        return objects;
    }

    QTemporaryDir dir;
    QString path;
    Transaction t;
};

} // namespace

TEST_F(DeliveredDatabase, HoldsEveryTableNoScriptCreates)
{
    for (const char *table : {"sell_user", "lsz", "oper", "xtcs", "dgy", "jfsp", "jfdhsp", "sell_zz", "sell_dw",
                              "autopoints", "sms_code", "dgtj", "sell_js", "sell_kmye", "sell_kmmxz", "his_lsz",
                              "sell_temp"}) {
        long n = -1;
        // count(*) always yields one row, so sqlcode is 0 whenever the table exists and -1 when
        // the statement cannot run.
        t.select_into(QStringLiteral("select count(*) from ") + QString::fromLatin1(table), {}, {&n});
        EXPECT_EQ(t.sqlcode, 0) << table << ": " << t.sqlerrtext.toStdString();
    }
    // Work tables the program builds itself are not delivered.
    for (const char *table : {"tongji_tmp", "shengri_tmp", "tjcardmsg_tmp", "tjcardmsg_tmp1"}) {
        long n = -1;
        t.select_into(QStringLiteral("select count(*) from ") + QString::fromLatin1(table), {}, {&n});
        // Here -1 is the expected outcome: the statement fails because the table is absent from
        // the delivered file.
        EXPECT_EQ(t.sqlcode, -1) << table;
    }
}

TEST_F(DeliveredDatabase, IsWhatTheProgramItselfWouldCreate)
{
    // The Access texts of the delivered tables, run through the program's own mapping.
    QTemporaryDir other;
    const QString fresh = other.filePath(QStringLiteral("points"));
    { QFile f(fresh); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    Transaction made;
    made.database = fresh;
    made.connect();
    ASSERT_EQ(made.sqlcode, 0);
    QFile access(QStringLiteral(POINTS_SOURCE_DIR "/resources/schema-access.sql"));
    ASSERT_TRUE(access.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(access.readAll()).split(u'\n')) {
        // Each non-blank line that is not a '--' comment is run as one statement, so every
        // statement in schema-access.sql must fit on a single line.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1String("--"))) continue;
        made.execute(line);
        // The assertion stops at the first line that fails and names both the line and the
        // database's error text.
        ASSERT_EQ(made.sqlcode, 0) << line.toStdString() << ": " << made.sqlerrtext.toStdString();
    }
    EXPECT_EQ(schemaOf(made), schemaOf(t)) << "resources/schema.sql is stale: regenerate it with tools/make_schema";
}

TEST_F(DeliveredDatabase, OneParameterRow)
{
    QString name;
    QDateTime current;
    QString jdbz;
    int hkbz = -1;
    long cardlen = 0;
    t.select_into(QStringLiteral("select name , current_data , jdbz , hkbz , cardlen from xtcs"), {},
                  {&name, &current, &jdbz, &hkbz, &cardlen});
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    EXPECT_EQ(cardlen, 6);
    EXPECT_FALSE(current.isValid()) << "no business date yet: the first login opens the main window";
    EXPECT_EQ(jdbz.size(), 1);
    EXPECT_TRUE(jdbz[0].isDigit()) << "birthday reminder days";
    // hkbz is read as an int and must hold one of the two flag values.
    EXPECT_TRUE(hkbz == 0 || hkbz == 1);
}

TEST_F(DeliveredDatabase, DefaultOperatorAndUniqueCodes)
{
    QString name, passwd, lev, flag, prems;
    t.select_into(QStringLiteral("SELECT oper.name , oper.passwd , oper.lev , oper.flag FROM oper WHERE oper.id =:id"),
                  {{"id", "9999"}}, {&name, &passwd, &lev, &flag});
    ASSERT_EQ(t.sqlcode, 0);
    EXPECT_EQ(passwd, QStringLiteral("407362"));
    EXPECT_EQ(lev, QStringLiteral("9"));
    EXPECT_EQ(flag, QStringLiteral("0"));
    EXPECT_FALSE(name.isEmpty());
    t.select_into(QStringLiteral("select prems from oper where id ='9999' "), {}, {&prems});
    EXPECT_EQ(prems, QStringLiteral("11111111"));

    // Inserting operator 9999 a second time must fail with -1, and the count afterwards shows the
    // rejected row was not stored beside the default one.
    t.execute(QStringLiteral("insert into oper (id, name, passwd, kkdate, lev, flag, prems) "
                             "values (:id, 'x', '1', :d, '8', '0', '10100000')"),
              {{"id", "9999"}, {"d", QDate(2024, 1, 1)}});
    EXPECT_EQ(t.sqlcode, -1) << "an operator code is stored once";
    long n = 0;
    t.select_into(QStringLiteral("select count(*) from oper"), {}, {&n});
    EXPECT_EQ(n, 1);
}

TEST_F(DeliveredDatabase, StaffRowsWithoutANumberGetOne)
{
    // The row is inserted without an id; the next query checks that the table filled one in.
    t.execute(QStringLiteral("insert into dgy ( dgy , frist ) values ( '无' , 1 )"));
    ASSERT_EQ(t.sqlcode, 0);
    long unnumbered = -1;
    t.select_into(QStringLiteral("select count(*) from dgy where id is null"), {}, {&unnumbered});
    EXPECT_EQ(unnumbered, 0);
    // A second row with id 1 must be rejected with -1.
    t.execute(QStringLiteral("insert into dgy ( id , dgy , frist ) values ( 1 , 'b' , 0 )"));
    EXPECT_EQ(t.sqlcode, -1) << "a staff number is stored once";
}

TEST_F(DeliveredDatabase, IsCurrentForTheSchemaUpgrade)
{
    // The nine probes of the upgrade at login find every column and table.
    for (const char *probe : {"select zjlx from sell_user where id ='000001' ",
                              "select valid from sell_user where id ='000001' ",
                              "select changshengri from sell_user where id ='000001' ",
                              "select dhspsl from jfdhsp where id ='000001' ",
                              "select jfspsl from jfsp where id ='000001' ",
                              "select prems from oper where id ='9999' ",
                              "select dgy from sell_user where id ='000001' ",
                              "select cardlen from xtcs ",
                              "select id from autopoints where id =1 "}) {
        rt::Value v;
        // rt::Value accepts any column type. A probe that finds no row gives 100 and still passes,
        // since only -1 means a column or table is missing.
        t.select_into(QString::fromUtf8(probe), {}, {&v});
        EXPECT_NE(t.sqlcode, -1) << probe << ": " << t.sqlerrtext.toStdString();
    }
}

TEST_F(DeliveredDatabase, GatewayTextsHaveOneRowPerCode)
{
    long dup = -1, rows = 0;
    // The inner query lists each code that is stored more than once, and the outer count of that
    // list must be zero.
    t.select_into(QStringLiteral("select count(*) from (select code from sms_code group by code having count(*) > 1)"), {}, {&dup});
    t.select_into(QStringLiteral("select count(*) from sms_code"), {}, {&rows});
    EXPECT_EQ(dup, 0);
    EXPECT_GT(rows, 0);
}

TEST_F(DeliveredDatabase, PostingsAndDayEndCopiesWork)
{
    // One :t entry is bound to both placeholders, khrq and scfsrq.
    t.execute(QStringLiteral("INSERT INTO sell_user (id, name, jfcs, scye, ye, khrq, scfsrq, bz) "
                             "VALUES (:id, 'a', 0, 0, 0, :t, :t, 0)"),
              {{"id", "000001"}, {"t", QDateTime(QDate(2024, 1, 5), QTime(8, 3))}});
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    // The three amounts sum to zero. The test expects ye and scye to end exactly at zero, so the
    // amounts must be stored and added as exact decimals.
    for (const char *x : {"0.1", "0.2", "-0.3"}) {
        const Decimal amount = Decimal::fromString(QString::fromLatin1(x));
        t.execute(QStringLiteral("update sell_user set scye = scye + :x, ye = ye + :x where id = '000001'"), {{"x", amount}});
        ASSERT_EQ(t.sqlcode, 0);
        t.execute(QStringLiteral("INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz ) "
                                 "VALUES ( :rq , :id , '2' , 'a' , '' , :x , 0 , 0 ) "),
                  {{"rq", "2024-1-5 8:03:00"}, {"id", "000001"}, {"x", amount}});
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }
    long n = 0;
    t.select_into(QStringLiteral("select count(*) from sell_user where ye = 0 and scye = 0"), {}, {&n});
    EXPECT_EQ(n, 1);
    // sum starts at 1 so that a select_into which leaves it untouched fails the isZero check.
    Decimal sum = 1;
    t.select_into(QStringLiteral("select sum ( fse ) from lsz where ( tsncode =2 or tsncode =4 ) and bz =0 "), {}, {&sum});
    EXPECT_TRUE(sum.isZero());

    // These are the day-end copies as the scripts spell them, including the 'select *from'
    // spacing.
    for (const char *sql : {"delete from sell_js ", "insert into sell_js select *from sell_kmye ",
                            "insert into sell_kmmxz select *from sell_kmye ",
                            "insert into his_lsz select lsh , rq , tsncode , user_id , user_name , fse , ye , bz , jfsp , dgy , "
                            "jfdhsp , beiyong1 , beiyong2 , beiyong3 from lsz "}) {
        t.execute(QString::fromUtf8(sql));
        EXPECT_EQ(t.sqlcode, 0) << sql << ": " << t.sqlerrtext.toStdString();
    }
    // sqlnrows reflects only the last statement, which copies the three postings into his_lsz.
    EXPECT_EQ(t.sqlnrows, 3);
    QString rq;
    // sqlcode 0 shows that sell_kmye held a row with kmh '200' and that it now sits in sell_js.
    t.select_into(QStringLiteral("select rq from sell_js where kmh ='200' "), {}, {&rq});
    EXPECT_EQ(t.sqlcode, 0);
}

// daru.ini holds the FTP and proxy passwords and data/points the operators' and every member's
// data: the other users of the machine read neither, whatever umask lays them out.
TEST(MakeWorkdir, LaysOutTheSettingsAndTheDatabaseForTheOwnerAlone)
{
    QTemporaryDir dir;
    // Under umask 022 new files would come out 0644, so a 0600 below can only come from the script
    // itself; the old umask is restored before any assertion can return.
    const mode_t umaskBefore = ::umask(022);
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(POINTS_SOURCE_DIR "/scripts/make-workdir"), dir.path()});
    // done is true only for a normal exit with code 0 within the wait.
    const bool done =
        p.waitForFinished(support::wait_ms(60000)) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    ::umask(umaskBefore);
    ASSERT_TRUE(done) << p.readAllStandardError().toStdString();
    for (const char *file : {"daru.ini", "data/points"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(QString::fromLatin1(file))).constData(), &st), 0) << file;
        // Only the permission bits are compared; the file-type bits are masked off.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

TEST(MakeWorkdir, CreatesTheDatabaseOnceAndNeverOverwritesIt)
{
    QTemporaryDir dir;
    { QFile ini(dir.filePath(QStringLiteral("daru.ini"))); ASSERT_TRUE(ini.open(QIODevice::WriteOnly)); }
    auto makeWorkdir = [&] {
        QProcess p;
        p.start(QStringLiteral("bash"), {QStringLiteral(POINTS_SOURCE_DIR "/scripts/make-workdir"), dir.path()});
        return p.waitForFinished(support::wait_ms(60000)) && p.exitStatus() == QProcess::NormalExit
               && p.exitCode() == 0;
    };
    ASSERT_TRUE(makeWorkdir());
    Transaction t;
    t.database = dir.filePath(QStringLiteral("data/points"));
    t.connect();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    QString passwd;
    t.select_into(QStringLiteral("select passwd from oper where id = '9999'"), {}, {&passwd});
    EXPECT_EQ(passwd, QStringLiteral("407362"));
    // This is a change the second run must keep: if make-workdir recreated the database, name
    // would no longer read 'kept'.
    t.execute(QStringLiteral("update xtcs set name = 'kept'"));
    t.disconnect();

    ASSERT_TRUE(makeWorkdir());
    // Reconnects to the same path after the second run.
    t.connect();
    QString name;
    t.select_into(QStringLiteral("select name from xtcs"), {}, {&name});
    EXPECT_EQ(name, QStringLiteral("kept"));
}
