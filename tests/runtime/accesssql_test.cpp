/*
 * These tests check that rt::accesssql rewrites the system's Access-dialect statement texts into
 * SQLite. map returns the rewritten sql, an error text and a noop flag, and Transaction::mapSql
 * must give the same text. mapType converts single column types and isMoneyType says which of them
 * hold money. The statements are then run through a Transaction on a database built by
 * testdb::makeDelivered, and the stored values are read back. The helper functions build creation
 * texts from pieces, so the inputs keep their irregular spacing and trailing semicolons.
 */
#include "runtime/accesssql.h"
#include "runtime/delivereddb.h"
#include "runtime/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace accesssql = rt::accesssql;
using rt::Transaction;

namespace {

// The journal's creation text, joined from its pieces exactly as the scripts join them.
QString lszCreationText()
{
    // The pieces are joined with no separators, so the input keeps double spaces such as "rq
    // datetime" and ends in " ; ". The expected output has single spaces after commas and no
    // semicolon.
    return QStringLiteral("CREATE TABLE LSZ ") + QStringLiteral("(lsh counter,") + QStringLiteral("rq  datetime NOT NULL,")
        + QStringLiteral("tsncode byte,") + QStringLiteral("user_id varchar(6) NOT NULL,")
        + QStringLiteral("user_name varchar(10) NOT NULL,") + QStringLiteral("user_dw varchar(40),")
        + QStringLiteral("user_bm varchar(40),") + QStringLiteral("fse  currency,") + QStringLiteral("ye currency,")
        + QStringLiteral("bz byte,") + QStringLiteral("jfsp varchar(40),") + QStringLiteral("dgy varchar(20),")
        + QStringLiteral("jfdhsp varchar(40),") + QStringLiteral("beiyong1 varchar(40),") + QStringLiteral("beiyong2 varchar(40),")
        + QStringLiteral("beiyong3 varchar(40)) ; ");
}

QString tongjiCreationText()
{
    QString s;
    for (const char *piece : {"CREATE TABLE tongji_tmp ", "(jffse_all currency,", "jfye_all currency,", "jffse currency,",
                              "jfsye currency,", "jffsbs_all long,", "jfsybs_all long,", "jffsbs long,", "jfsybs long,",
                              "jfkhs_all long,", "jfxhe_all long,", "jfkhs long,", "jfxhs long,", "xhqcjf_all currency,",
                              "xhqcjf currency,", "start_date char(10) ,", "end_date char(10) ,", "czy char(10) ", ");"})
        s += QString::fromLatin1(piece);
    return s;
}

QString tjcardmsgCreationText()
{
    QString s;
    for (const char *piece : {"CREATE TABLE tjcardmsg_tmp ", "(user_id varchar(6) NOT NULL,", "user_name varchar(10) NOT NULL,",
                              "user_gddh varchar(20),", "user_shouji varchar(20),", "user_jfcs  long,", "user_ljjf currency,",
                              "user_jfye currency,", "user_khrq datetime,", "user_bz byte) ; "})
        s += QString::fromLatin1(piece);
    return s;
}

// The card-transfer statement with its values as the script joins them, dates between # signs.
QString transferInsertText()
{
    // The dates sit between # signs with unpadded months, days and hours, and the quoted 'a#b'
    // also holds a # that must stay untouched.
    return QStringLiteral("INSERT INTO sell_user  ( id, name, xb, nl, zz, dw,  gddh, shouji, shengri,"
                          "  qtxx, jfcs, scye, ye, khrq, scfsrq, valid, bz, zjlx, zjhm, srlx, changshengri) "
                          " VALUES ( '000002' , '张三' , '男' , 30 , '北京' , '无' , '' , '139' , #1980-5-17# , 'a#b' , 3, 10.5, 2.25 , "
                          "#2024-01-05 08:03:00# ,#2024-1-6 9:00:00# , #1899-12-31# , 0, '身份证', '', '公历', #2024-5-17#) ;");
}

} // namespace

TEST(AccessSql, StatementTexts)
{
    // The expected texts show the rewrites: counter becomes an autoincrement key, byte becomes
    // tinyint, long becomes integer, and a missing COLUMN is added. An ADD naming three columns
    // becomes three statements joined by ";\n", and the quoted '1899' after YEAR becomes the
    // number 1899.
    struct Case { QString in; QString out; };
    const Case cases[] = {
        {lszCreationText(),
         "CREATE TABLE LSZ (lsh INTEGER PRIMARY KEY AUTOINCREMENT, rq datetime NOT NULL, tsncode tinyint, user_id varchar(6) NOT NULL, "
         "user_name varchar(10) NOT NULL, user_dw varchar(40), user_bm varchar(40), fse currency, ye currency, bz tinyint, "
         "jfsp varchar(40), dgy varchar(20), jfdhsp varchar(40), beiyong1 varchar(40), beiyong2 varchar(40), beiyong3 varchar(40))"},
        {"CREATE TABLE autopoints ( id int primary  key, class int, org currency, chang currency, weishu char(1), points char(1), frist int );",
         "CREATE TABLE autopoints (id int primary  key, class int, org currency, chang currency, weishu char(1), points char(1), frist int)"},
        {tongjiCreationText(),
         "CREATE TABLE tongji_tmp (jffse_all currency, jfye_all currency, jffse currency, jfsye currency, jffsbs_all integer, "
         "jfsybs_all integer, jffsbs integer, jfsybs integer, jfkhs_all integer, jfxhe_all integer, jfkhs integer, jfxhs integer, "
         "xhqcjf_all currency, xhqcjf currency, start_date char(10), end_date char(10), czy char(10))"},
        {" create table shengri_tmp ( id char(25),name char(10), xb char(2), gddh char(20),shouji char(20), shengri datetime, scye currency,ye currency, srlx char(4), syts int );",
         "CREATE TABLE shengri_tmp (id char(25), name char(10), xb char(2), gddh char(20), shouji char(20), shengri datetime, "
         "scye currency, ye currency, srlx char(4), syts int)"},
        {tjcardmsgCreationText(),
         "CREATE TABLE tjcardmsg_tmp (user_id varchar(6) NOT NULL, user_name varchar(10) NOT NULL, user_gddh varchar(20), "
         "user_shouji varchar(20), user_jfcs integer, user_ljjf currency, user_jfye currency, user_khrq datetime, user_bz tinyint)"},
        {"CREATE TABLE tjcardmsg_tmp1 (quduan varchar(40),renshu  long,zhanbi currency );",
         "CREATE TABLE tjcardmsg_tmp1 (quduan varchar(40), renshu integer, zhanbi currency)"},
        // One ADD per column.
        {"ALTER TABLE sell_user ADD COLUMN zjlx TEXT(25), zjhm TEXT(25), srlx char(4);",
         "ALTER TABLE sell_user ADD COLUMN zjlx text(25);\nALTER TABLE sell_user ADD COLUMN zjhm text(25);\n"
         "ALTER TABLE sell_user ADD COLUMN srlx char(4)"},
        {"ALTER TABLE sell_user ADD COLUMN valid datetime;", "ALTER TABLE sell_user ADD COLUMN valid datetime"},
        {"ALTER TABLE jfdhsp ADD COLUMN dhspsl long;", "ALTER TABLE jfdhsp ADD COLUMN dhspsl integer"},
        {"ALTER TABLE oper ADD COLUMN prems TEXT(25);", "ALTER TABLE oper ADD COLUMN prems text(25)"},
        {"ALTER TABLE xtcs ADD cardlen long;", "ALTER TABLE xtcs ADD COLUMN cardlen integer"},
        // Access compares the year with a quoted number as numbers.
        {"SELECT shouji , name , xb , shengri , syts FROM shengri_tmp where shouji <> '' and YEAR ( shengri ) <> '1899' and shengri is not null order by syts ",
         "SELECT shouji , name , xb , shengri , syts FROM shengri_tmp where shouji <> '' and YEAR ( shengri ) <> 1899 and shengri is not null order by syts "},
        // Date literals between # signs, but not inside quoted texts.
        {transferInsertText(),
         "INSERT INTO sell_user  ( id, name, xb, nl, zz, dw,  gddh, shouji, shengri,  qtxx, jfcs, scye, ye, khrq, scfsrq, valid, bz, "
         "zjlx, zjhm, srlx, changshengri)  VALUES ( '000002' , '张三' , '男' , 30 , '北京' , '无' , '' , '139' , '1980-05-17 00:00:00' , 'a#b' , 3, "
         "10.5, 2.25 , '2024-01-05 08:03:00' ,'2024-01-06 09:00:00' , '1899-12-31 00:00:00' , 0, '身份证', '', '公历', '2024-05-17 00:00:00') ;"},
        // Texts SQLite takes as they stand.
        {" create UNIQUE index idx_shengri on shengri_tmp ( id );", " create UNIQUE index idx_shengri on shengri_tmp ( id );"},
        {"insert into sell_js select *from sell_kmye ", "insert into sell_js select *from sell_kmye "},
        {"select count ( *) , sum ( scye ) , sum ( ye ) from sell_user where bz <> 3",
         "select count ( *) , sum ( scye ) , sum ( ye ) from sell_user where bz <> 3"},
        {"DROP TABLE LSZ;", "DROP TABLE LSZ;"},
    };
    // Every case must map with no error and not as a noop, and Transaction::mapSql must agree with
    // map.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const auto m = accesssql::map(c.in);
        EXPECT_EQ(m.sql, c.out);
        EXPECT_TRUE(m.error.isEmpty());
        EXPECT_FALSE(m.noop);
        EXPECT_EQ(Transaction::mapSql(c.in), c.out);
    }
}

TEST(AccessSql, AlterColumnHasNothingToDo)
{
    // ALTER COLUMN is recognized despite extra spaces and a trailing semicolon; it maps to a noop
    // with an empty text.
    for (const char *sql : {"alter table lsz alter column user_id varchar(21)", "alter   table   sell_user   alter   column   nl   int;"}) {
        const auto m = accesssql::map(QString::fromLatin1(sql));
        EXPECT_TRUE(m.noop) << sql;
        EXPECT_TRUE(m.sql.isEmpty()) << sql;
    }
}

TEST(AccessSql, ImpossibleDateLiteralIsAnError)
{
    // 2023 is not a leap year, so #2023-2-29# names no day and mapping it reports an error.
    const auto m = accesssql::map(QStringLiteral("update sell_user set changshengri = #2023-2-29# where id = '1'"));
    EXPECT_FALSE(m.error.isEmpty());
}

TEST(AccessSql, ColumnTypes)
{
    struct Case { const char *access; const char *sqlite; bool money; };
    // Currency, money, decimal and numeric count as money. decimal(10, 1) loses its space, and
    // TEXT(25) is lowercased.
    const Case cases[] = {
        {"counter", "INTEGER PRIMARY KEY AUTOINCREMENT", false},
        {"byte", "tinyint", false},
        {"currency", "currency", true},
        {"money", "currency", true},
        {"decimal(10, 1)", "decimal(10,1)", true},
        {"numeric", "numeric", true},
        {"long", "integer", false},
        {"int", "int", false},
        {"integer", "integer", false},
        {"smallint", "smallint", false},
        {"single", "real", false},
        {"double", "double", false},
        {"datetime", "datetime", false},
        {"date", "date", false},
        {"char(10)", "char(10)", false},
        {"varchar(6)", "varchar(6)", false},
        {"TEXT(25)", "text(25)", false},
        {"memo", "text", false},
        {"yesno", "boolean", false},
        {"bit", "boolean", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.access);
        const QString mapped = accesssql::mapType(QString::fromLatin1(c.access));
        EXPECT_EQ(mapped, QString::fromLatin1(c.sqlite));
        EXPECT_EQ(accesssql::isMoneyType(mapped), c.money);
    }
}

// The system's own statement texts run on the delivered database.
class AccessSqlOnDelivered : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // The delivered database is built inside the temporary directory; an empty path means the
        // build failed and carries the reason.
        const QString path = testdb::makeDelivered(dir.path(), &error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        t.database = path;
        t.connect();
        ASSERT_EQ(t.sqlcode, 0);
    }
    // Members are destroyed in reverse order, so t closes its connection before dir removes the
    // database file.
    QTemporaryDir dir;
    Transaction t;
};

TEST_F(AccessSqlOnDelivered, WorkTablesAndJournalRebuild)
{
    // The statements run in this order on one connection: work tables are created, emptied and
    // dropped, LSZ is dropped and re-created, one member is transferred, and every positive age is
    // raised.
    const QString statements[] = {
        tongjiCreationText(), QStringLiteral("delete from tongji_tmp;"),
        QStringLiteral(" create table shengri_tmp ( id char(25),name char(10), xb char(2), gddh char(20),shouji char(20), shengri datetime, scye currency,ye currency, srlx char(4), syts int );"),
        QStringLiteral(" create UNIQUE index idx_shengri on shengri_tmp ( id );"),
        QStringLiteral("delete from shengri_tmp "),
        tjcardmsgCreationText(),
        QStringLiteral(" create UNIQUE index idx_tjcardmsg on tjcardmsg_tmp ( user_id );"),
        QStringLiteral("CREATE TABLE tjcardmsg_tmp1 (quduan varchar(40),renshu  long,zhanbi currency );"),
        QStringLiteral("delete from tjcardmsg_tmp1 "),
        QStringLiteral("DROP TABLE tjcardmsg_tmp1;"),
        QStringLiteral("delete from lsz "),
        QStringLiteral("DROP TABLE LSZ;"),
        lszCreationText(),
        transferInsertText(),
        QStringLiteral("update sell_user set nl =nl + 1 where ( nl is not null ) and ( nl > 0 ) "),
        QStringLiteral("alter   table   sell_user   alter   column   nl   int;"),
        QStringLiteral("DELETE FROM dgtj WHERE 1 =1"),
    };
    for (const QString &sql : statements) {
        // Each statement goes through the mapping inside execute; a nonzero sqlcode reports the
        // statement with its error text.
        t.execute(sql);
        EXPECT_EQ(t.sqlcode, 0) << sql.toStdString() << ": " << t.sqlerrtext.toStdString();
    }
    long nl = 0;
    QString shengri;
    t.select_into(QStringLiteral("select nl, shengri from sell_user where id = '000002'"), {}, {&nl, &shengri});
    // The transferred member's age was 30, so the update gives 31. The # birthday reads back as a
    // full date and time text.
    EXPECT_EQ(nl, 31);
    EXPECT_EQ(shengri, QStringLiteral("1980-05-17 00:00:00"));

    // The re-created journal numbers from 1 again and keeps money exact.
    for (const char *x : {"0.1", "0.2", "-0.3"})
        t.execute(QStringLiteral("INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz ) "
                                 "VALUES ( :rq , '000002' , '2' , '张三' , '无' , :fse , :fse , 0 ) "),
                  {{"rq", QDateTime(QDate(2024, 1, 5), QTime(8, 3))}, {"fse", rt::Decimal::fromString(QString::fromLatin1(x))}});
    long lsh = 0;
    t.select_into(QStringLiteral("select MAX ( lsh ) from lsz "), {}, {&lsh});
    // The re-created LSZ numbers its rows from 1, so the three inserts give 3 as the highest
    // number.
    EXPECT_EQ(lsh, 3);
    long zero = 0;
    t.select_into(QStringLiteral("select count(*) from (select sum(fse) s from lsz) where s = 0"), {}, {&zero});
    EXPECT_EQ(zero, 1);

    // The birthday work table reads members whose birthday is set.
    long members = 0;
    // The quoted '1899' in this cursor text is mapped too. Only the member inserted above is
    // expected to match.
    auto c = t.declare(QStringLiteral("SELECT id , name , xb , gddh , shouji , shengri , scye , ye , srlx , changshengri FROM sell_user where YEAR ( shengri ) <> '1899' and shengri is not null and bz <> 3 "));
    c->open();
    QString id;
    // The loop fetches until sqlcode turns nonzero at the end of the rows, counting one member per
    // successful fetch.
    for (c->fetch({&id}); t.sqlcode == 0; c->fetch({&id})) ++members;
    c->close();
    EXPECT_EQ(members, 1);
}
