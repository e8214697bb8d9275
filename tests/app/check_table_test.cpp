// The schema upgrade: an old database gets every later column and table with the values old
// rows need, the journal's indexes and the work table main's open makes; a current one sees
// eighteen probes and nothing else.
#include "app_fixture.h"

#include "app/check_table.h"
#include "app/w_login.h"
#include "calendar/birthday.h"
#include "runtime/dbcopy.h"

#include <QDir>

namespace {

// Every statement the database runs, as it ran it.
class StatementLog {
public:
    explicit StatementLog(sqlite3 *db) : db_(db)
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::trace, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }

    int count_starting(const QString &word) const
    {
        int n = 0;
        for (const QString &s : statements)
            if (s.trimmed().startsWith(word, Qt::CaseInsensitive)) ++n;
        return n;
    }
    QStringList statements;

private:
    static int trace(unsigned, void *self, void *stmt, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        static_cast<StatementLog *>(self)->statements << QString::fromUtf8(sql ? sql : "");
        return 0;
    }
    sqlite3 *db_;
};

QStringList columns_of(const char *table)
{
    QStringList names;
    rt::sqlca().query(QStringLiteral("PRAGMA table_info(%1)").arg(QString::fromLatin1(table)), {},
                      [&](sqlite3_stmt *row) {
                          names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 1)));
                      });
    return names;
}

QString text_of(const QString &sql)
{
    rt::Value v;
    rt::sqlca().select_into(sql, {}, {&v});
    if (rt::sqlca().sqlcode != 0) return QStringLiteral("<code %1>").arg(rt::sqlca().sqlcode);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

class CheckTable : public apptest::AppRun {
protected:
    // A database as an older release left it: the tables in their first layout, in the
    // system's own column types, with a few rows.
    void make_old_database(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        apptest::prepare_database(file, QString());   // an empty database file
        connect_to(file);
        const char *const statements[] = {
            "CREATE TABLE sell_user (id varchar(25) PRIMARY KEY, name varchar(10), xb varchar(2), "
            "nl varchar(5), zz varchar(50), dw varchar(40), gddh varchar(20), shouji varchar(20), "
            "shengri datetime, qtxx memo, jfcs long, scye currency, ye currency, khrq datetime, "
            "scfsrq datetime, bz byte)",
            "CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,tsncode byte,user_id varchar(6) NOT NULL,"
            "user_name varchar(10) NOT NULL,user_dw varchar(40),user_bm varchar(40),fse  currency,"
            "ye currency,bz byte,jfsp varchar(40),dgy varchar(20),jfdhsp varchar(40),"
            "beiyong1 varchar(40),beiyong2 varchar(40),beiyong3 varchar(40)) ; ",
            "CREATE TABLE oper (id varchar(6) PRIMARY KEY, name varchar(10), passwd varchar(20), "
            "kkdate datetime, lev char(1), flag char(1))",
            "CREATE TABLE xtcs (name char(50), current_data datetime, jdbz char(1), hkbz byte)",
            "CREATE TABLE jfsp (id counter, jfsp varchar(40), frist smallint)",
            "CREATE TABLE jfdhsp (id counter, jfdhsp varchar(40), frist smallint)",
            "INSERT INTO sell_user (id, name, bz) VALUES ('000002', '甲', 0)",
            "INSERT INTO sell_user (id, name, bz) VALUES ('000003', '乙', 1)",
            "INSERT INTO oper (id, name, passwd, lev, flag) VALUES ('9999', '管理员', '407362', '9', '0')",
            "INSERT INTO xtcs (name, current_data, jdbz, hkbz) VALUES ('店', '2020-01-01', '3', 0)",
            "INSERT INTO jfsp (jfsp, frist) VALUES ('无', 1)",
            "INSERT INTO jfdhsp (jfdhsp, frist) VALUES ('无', 1)",
        };
        for (const char *s : statements) {
            rt::sqlca().execute(QString::fromUtf8(s));
            ASSERT_EQ(rt::sqlca().sqlcode, 0) << s << ": " << rt::sqlca().sqlerrtext.toStdString();
        }
        rt::sqlca().commit();
    }
    // An old database whose member "table" takes no new column (a view of it): the probes of
    // its columns fail and so do their ALTERs.
    void make_old_database_whose_members_take_no_column()
    {
        make_old_database(harness.path("old/points"));
        for (const char *s : {"ALTER TABLE sell_user RENAME TO sell_user_old",
                              "CREATE VIEW sell_user AS SELECT * FROM sell_user_old"}) {
            rt::sqlca().execute(QString::fromUtf8(s));
            ASSERT_EQ(rt::sqlca().sqlcode, 0) << s << ": " << rt::sqlca().sqlerrtext.toStdString();
        }
        rt::sqlca().commit();
    }
};

TEST_F(CheckTable, OldDatabaseGetsEveryLaterColumnAndTableWithTheirValues)
{
    const QString file = harness.path("old/points");
    make_old_database(file);

    check_table();
    EXPECT_TRUE(harness.boxes().empty());

    EXPECT_EQ(columns_of("sell_user").mid(16),
              (QStringList{"zjlx", "zjhm", "srlx", "valid", "changshengri", "dgy", "bm"}));
    EXPECT_TRUE(columns_of("jfdhsp").contains("dhspsl"));
    EXPECT_TRUE(columns_of("jfsp").contains("jfspsl"));
    EXPECT_TRUE(columns_of("oper").contains("prems"));
    EXPECT_TRUE(columns_of("xtcs").contains("cardlen"));
    EXPECT_EQ(columns_of("autopoints"),
              (QStringList{"id", "class", "org", "chang", "weishu", "points", "frist"}));

    for (const char *id : {"000002", "000003"}) {
        SCOPED_TRACE(id);
        const QString where = QStringLiteral(" from sell_user where id = '%1'").arg(QString::fromLatin1(id));
        EXPECT_EQ(text_of("select zjlx" + where), "身份证");
        EXPECT_EQ(text_of("select srlx" + where), "公历");
        EXPECT_EQ(text_of("select valid" + where), "1899-12-31 00:00:00");
        EXPECT_EQ(text_of("select zjhm" + where), "<null>");
        EXPECT_EQ(text_of("select changshengri" + where), "<null>");
        EXPECT_EQ(text_of("select dgy" + where), "<null>");
        EXPECT_EQ(text_of("select bm" + where), "<null>");
    }
    EXPECT_EQ(text_of("select cardlen from xtcs"), "6");
    EXPECT_EQ(text_of("select prems from oper where id = '9999'"), "<null>");
    EXPECT_EQ(text_of("select count(*) from autopoints"), "0");
    // The journal's indexes: a card's rows by card and time, a period's rows by time.
    const struct { const char *index; const char *columns; } indexes[] = {
        {"idx_lsz_user_id", "user_id,rq"},
        {"idx_lsz_rq", "rq"},
    };
    for (const auto &i : indexes)
        EXPECT_EQ(text_of(QStringLiteral("select group_concat(name, ',') from pragma_index_info('%1')")
                              .arg(QString::fromLatin1(i.index)))
                      .toStdString(),
                  i.columns)
            << i.index;
    // The day-end tables, with the three accounts, and the price list.
    const QStringList accounts{"kmh", "kmmc", "ycye", "yfse", "scye", "bqfse", "ye", "rq"};
    for (const char *table : {"sell_kmye", "sell_js", "sell_kmmxz"}) EXPECT_EQ(columns_of(table), accounts) << table;
    EXPECT_EQ(columns_of("his_lsz"), (QStringList{"lsh", "rq", "tsncode", "user_id", "user_name", "fse", "ye", "bz",
                                                  "jfsp", "dgy", "jfdhsp", "beiyong1", "beiyong2", "beiyong3"}));
    EXPECT_EQ(columns_of("sell_temp"), (QStringList{"id", "unitprice", "sell_num"}));
    EXPECT_EQ(text_of("select group_concat(kmh || ' ' || ye, ', ') from sell_kmye"), "101 0, 102 0, 200 0");
    EXPECT_EQ(text_of("select count(*) from sell_js"), "0");
    // The birthday work table with its unique index, which main's refresh fills.
    EXPECT_EQ(
        text_of("select count(*) from pragma_index_list('shengri_tmp') where name = 'idx_shengri' and \"unique\""),
        "1");

    // The journal takes card numbers of up to 21 characters now.
    rt::sqlca().execute(QStringLiteral("insert into lsz (rq, tsncode, user_id, user_name, bz) "
                                       "values ('2025-06-15 10:00:00', '6', :id, '甲', 0)"),
                        {{"id", QStringLiteral("123456789012345678901")}});
    EXPECT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
    EXPECT_EQ(text_of("select user_id from lsz"), "123456789012345678901");

    // Nothing is committed by the upgrade itself: the next COMMIT of the run keeps it.
    EXPECT_EQ(support::committedValue(file, "select count(*) from pragma_table_info('sell_user')"), "16");
    rt::sqlca().commit();
    EXPECT_EQ(support::committedValue(file, "select count(*) from pragma_table_info('sell_user')"), "23");

    // Every table of the old file has every column the delivered schema gives it: a column
    // added to the schema (resources/schema-access.sql) needs its upgrade above.
    for (const auto &[table, columns] : points_database_shape().tables) {
        const QStringList have = columns_of(table.toUtf8().constData());
        if (have.isEmpty()) continue;   // a table the old file never had and the upgrade leaves alone
        for (const QString &column : columns)
            EXPECT_TRUE(have.contains(column, Qt::CaseInsensitive)) << table.toStdString() << "." << column.toStdString();
    }

    // A second run finds a current database.
    harness.clear_boxes();
    check_table();
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(text_of("select zjlx from sell_user where id = '000003'"), "身份证");
}

// The login brings an older database up to date and saves it before it waits for the operator.
TEST_F(CheckTable, TheLoginSavesTheUpgradeBeforeItWaits)
{
    const QString file = harness.path("old/points");
    make_old_database(file);
    harness.open<w_login>();
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(support::committedValue(file, "select count(*) from pragma_table_info('sell_user')"), "23");
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "nothing is left pending";
}

// A current database: the delivered one after main's open made its work table. The table
// stays as it is (another counter may be reading it).
TEST_F(CheckTable, CurrentDatabaseSeesEighteenProbesAndNothingElse)
{
    connect_to(harness.database());
    rebuild_shengritmp();
    sqlite3 *db = rt::sqlca().handle();
    const int changes_before = sqlite3_total_changes(db);
    StatementLog log(db);

    check_table();

    EXPECT_EQ(log.count_starting("select"), 18) << log.statements.join('\n').toStdString();
    EXPECT_EQ(log.count_starting("alter") + log.count_starting("create") + log.count_starting("update")
                  + log.count_starting("insert") + log.count_starting("delete") + log.count_starting("drop"),
              0)
        << log.statements.join('\n').toStdString();
    EXPECT_EQ(sqlite3_total_changes(db), changes_before);
    EXPECT_TRUE(harness.boxes().empty());
}

// A column that cannot be added is reported only after the two ALTERs that are followed by the
// error box; every other step goes on silently, and the later steps still run.
TEST_F(CheckTable, FailedAddsShowTheErrorBoxOnlyAfterTheValidAndStaffColumns)
{
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("数据库错误", rt::Ok);
    ASSERT_NO_FATAL_FAILURE(make_old_database_whose_members_take_no_column());

    check_table();

    ASSERT_EQ(harness.boxes().size(), 2u);
    for (const support::Box &box : harness.boxes()) {
        EXPECT_EQ(box.title, "数据库错误");
        EXPECT_FALSE(box.text.isEmpty());
        EXPECT_EQ(box.icon, rt::Icon::Information);
    }
    EXPECT_EQ(columns_of("sell_user").size(), 16);
    EXPECT_TRUE(columns_of("oper").contains("prems"));
    EXPECT_EQ(text_of("select cardlen from xtcs"), "6");
    EXPECT_EQ(text_of("select count(*) from autopoints"), "0");
}

// A restore's copy is upgraded through a connection of its own as one unit of work: the first
// statement that fails ends the upgrade, nothing after it runs, nothing of it stays in the copy,
// and the database's reason goes to the caller, with no box (the restore tells its failure).
TEST_F(CheckTable, OnACopyTheFirstFailedStatementEndsTheUpgradeAndNothingOfItIsKept)
{
    ASSERT_NO_FATAL_FAILURE(make_old_database_whose_members_take_no_column());
    const QString copy = harness.path("old/points");
    rt::sqlca().disconnect();

    QString why;
    EXPECT_FALSE(upgrade_copy(copy, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("view"), Qt::CaseInsensitive)) << why.toStdString();
    EXPECT_TRUE(harness.boxes().empty());
    const auto has = [&](const char *sql) { return support::committedValue(copy, sql).toStdString(); };
    // Neither what the later steps add nor the work table the last one makes.
    EXPECT_EQ(has("select count(*) from pragma_table_info('oper') where name = 'prems'"), "0");
    EXPECT_EQ(has("select count(*) from pragma_table_info('xtcs') where name = 'cardlen'"), "0");
    EXPECT_EQ(has("select count(*) from sqlite_master where name in ('autopoints', 'shengri_tmp')"), "0");
    EXPECT_FALSE(QFile::exists(copy + "-journal"));
}

TEST_F(CheckTable, EmptyMemberTableStillGetsTheMissingColumns)
{
    const QString file = harness.path("old/points");
    make_old_database(file);
    rt::sqlca().execute(QStringLiteral("delete from sell_user"));
    rt::sqlca().commit();

    check_table();
    EXPECT_EQ(columns_of("sell_user").size(), 23);
    EXPECT_TRUE(harness.boxes().empty());
}

} // namespace
