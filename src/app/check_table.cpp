#include "app/check_table.h"

#include "core/journal.h"
#include "core/sql_error.h"
#include "runtime/transaction.h"

#include <QFile>

namespace {

// True when the probe failed, which is how a missing column or table shows itself.
bool probe_fails(const char *sql)
{
    rt::Value found;
    rt::sqlca().select_into(QString::fromUtf8(sql), {}, {&found});
    return rt::sqlca().sqlcode == -1;
}

// DDL goes through EXECUTE IMMEDIATE with the text exactly as written; the transaction maps
// the Access forms (a multi-column ADD, ALTER COLUMN) onto the database in one place.
void ddl(const char *sql)
{
    rt::sqlca().execute(QString::fromUtf8(sql));
}

void update(const char *sql)
{
    rt::sqlca().execute(QString::fromUtf8(sql));
}

} // namespace

int check_table()
{
    if (probe_fails("select zjlx from sell_user where id ='000001' ")) {
        ddl("ALTER TABLE sell_user ADD COLUMN zjlx TEXT(25), zjhm TEXT(25), srlx char(4);");
        update("update sell_user set zjlx ='身份证' ");
        update("update sell_user set srlx ='公历' ");
    }
    if (probe_fails("select valid from sell_user where id ='000001' ")) {
        ddl("ALTER TABLE sell_user ADD COLUMN valid datetime;");
        sql_error();
        update("update sell_user set valid ='1899-12-31' ");
    }
    if (probe_fails("select changshengri from sell_user where id ='000001' "))
        ddl("ALTER TABLE sell_user ADD COLUMN changshengri datetime;");
    if (probe_fails("select dhspsl from jfdhsp where id ='000001' "))
        ddl("ALTER TABLE jfdhsp ADD COLUMN dhspsl long;");
    if (probe_fails("select jfspsl from jfsp where id ='000001' "))
        ddl("ALTER TABLE jfsp ADD COLUMN jfspsl long;");
    if (probe_fails("select prems from oper where id ='9999' "))
        ddl("ALTER TABLE oper ADD COLUMN prems TEXT(25);");
    if (probe_fails("select dgy from sell_user where id ='000001' ")) {
        ddl("ALTER TABLE sell_user ADD COLUMN dgy TEXT(25);");
        sql_error();
    }
    if (probe_fails("select cardlen from xtcs ")) {
        // The journal's card number is widened together with adding the card-number length;
        // a journal created anew later has the wide column from the start.
        ddl("alter table lsz alter column user_id varchar(21)");
        ddl("ALTER TABLE xtcs ADD cardlen long;");
        update("update xtcs set cardlen =6 ");
    }
    // The member's department, which the card recharge window shows.
    if (probe_fails("select bm from sell_user where id ='000001' "))
        ddl("ALTER TABLE sell_user ADD COLUMN bm varchar(40);");
    if (probe_fails("select id from autopoints where id =1 "))
        ddl("CREATE TABLE autopoints ( id int primary  key, class int, org currency, "
            "chang currency, weishu char(1), points char(1), frist int );");
    // The day-end accounts with their three rows, their history, the history journal and the
    // price list of the stored-value payment.
    if (probe_fails("select count ( *) from sell_kmye ")) {
        ddl("CREATE TABLE sell_kmye (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, "
            "scye currency, bqfse currency, ye currency, rq datetime);");
        update("INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) VALUES ('101', '积分使用', 0, 0, 0, 0, 0)");
        update("INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) VALUES ('102', '积分余额', 0, 0, 0, 0, 0)");
        update("INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) VALUES ('200', '积分发放', 0, 0, 0, 0, 0)");
    }
    if (probe_fails("select count ( *) from sell_js "))
        ddl("CREATE TABLE sell_js (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, "
            "scye currency, bqfse currency, ye currency, rq datetime);");
    if (probe_fails("select count ( *) from sell_kmmxz "))
        ddl("CREATE TABLE sell_kmmxz (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, "
            "scye currency, bqfse currency, ye currency, rq datetime);");
    if (probe_fails("select count ( *) from his_lsz "))
        ddl("CREATE TABLE his_lsz (lsh long, rq datetime, tsncode byte, user_id varchar(21), user_name varchar(10), "
            "fse currency, ye currency, bz byte, jfsp varchar(40), dgy varchar(20), jfdhsp varchar(40), "
            "beiyong1 varchar(40), beiyong2 varchar(40), beiyong3 varchar(40));");
    if (probe_fails("select count ( *) from sell_temp "))
        ddl("CREATE TABLE sell_temp (id long, unitprice currency, sell_num decimal(10,1));");
    // The journal's index by card and time (lsz_index_sql), in a file that lacks it.
    long indexed = 0;
    rt::sqlca().select_into(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = 'idx_lsz_user_id'"),
                            {}, {&indexed});
    if (rt::sqlca().sqlcode == 0 && indexed == 0) ddl(lsz_index_sql);
    return 0;
}

rt::DatabaseShape points_database_shape()
{
    // Every table of the delivered database with every column it has: the upgrade above finds
    // nothing to add to it, so its additions are among them.
    QFile schema(QStringLiteral(":/schema/schema.sql"));
    const QString sql = schema.open(QIODevice::ReadOnly) ? QString::fromUtf8(schema.readAll()) : QString();
    rt::DatabaseShape shape = rt::shape_of_schema(sql);
    shape.oneRowTable = QStringLiteral("xtcs");
    return shape;
}
