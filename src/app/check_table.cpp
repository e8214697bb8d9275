#include "app/check_table.h"

#include "core/sql_error.h"
#include "runtime/transaction.h"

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
        // The journal's card number is widened only together with adding the card-number
        // length, so a journal recreated later keeps its 6 characters.
        ddl("alter table lsz alter column user_id varchar(21)");
        ddl("ALTER TABLE xtcs ADD cardlen long;");
        update("update xtcs set cardlen =6 ");
    }
    if (probe_fails("select id from autopoints where id =1 "))
        ddl("CREATE TABLE autopoints ( id int primary  key, class int, org currency, "
            "chang currency, weishu char(1), points char(1), frist int );");
    return 0;
}

rt::DatabaseShape points_database_shape()
{
    return {{QStringLiteral("sell_user"), QStringLiteral("lsz"), QStringLiteral("oper"), QStringLiteral("xtcs"),
             QStringLiteral("jfsp"), QStringLiteral("jfdhsp")},
            QStringLiteral("xtcs")};
}
