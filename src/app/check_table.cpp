#include "app/check_table.h"

#include "calendar/birthday.h"
#include "core/journal.h"
#include "core/sql_error.h"
#include "runtime/transaction.h"

#include <QFile>
#include <functional>

namespace {

// True when the probe failed on `db`, which is how a missing column or table shows itself.
bool probe_fails(rt::Transaction &db, const char *sql)
{
    rt::Value found;
    db.select_into(QString::fromUtf8(sql), {}, {&found});
    return db.sqlcode == -1;
}

// What one step of the upgrade does when its probe fails, in order. DDL goes through EXECUTE
// IMMEDIATE with the text exactly as written (the transaction maps the Access forms, a
// multi-column ADD or ALTER COLUMN, onto the database in one place); an update gives old rows
// the values they need; a box tells the failure of the statement before it.
struct Action {
    enum Kind { ddl, update, box } kind;
    const char *sql = nullptr;
};

struct UpgradeStep {
    const char *probe;
    std::vector<Action> actions;
};

// Every later addition, in the order the upgrade makes them. The restore's check derives from
// the DDL here what a file may lack (points_database_shape).
const std::vector<UpgradeStep> &upgrade_steps()
{
    using A = Action;
    static const std::vector<UpgradeStep> steps = {
        {"select zjlx from sell_user where id ='000001' ",
         {{A::ddl, "ALTER TABLE sell_user ADD COLUMN zjlx TEXT(25), zjhm TEXT(25), srlx char(4);"},
          {A::update, "update sell_user set zjlx ='身份证' "},
          {A::update, "update sell_user set srlx ='公历' "}}},
        {"select valid from sell_user where id ='000001' ",
         {{A::ddl, "ALTER TABLE sell_user ADD COLUMN valid datetime;"}, {A::box}, {A::update, "update sell_user set valid ='1899-12-31' "}}},
        {"select changshengri from sell_user where id ='000001' ", {{A::ddl, "ALTER TABLE sell_user ADD COLUMN changshengri datetime;"}}},
        {"select dhspsl from jfdhsp where id ='000001' ", {{A::ddl, "ALTER TABLE jfdhsp ADD COLUMN dhspsl long;"}}},
        {"select jfspsl from jfsp where id ='000001' ", {{A::ddl, "ALTER TABLE jfsp ADD COLUMN jfspsl long;"}}},
        {"select prems from oper where id ='9999' ", {{A::ddl, "ALTER TABLE oper ADD COLUMN prems TEXT(25);"}}},
        {"select dgy from sell_user where id ='000001' ", {{A::ddl, "ALTER TABLE sell_user ADD COLUMN dgy TEXT(25);"}, {A::box}}},
        // The journal's card number is widened together with adding the card-number length; a
        // journal created anew later has the wide column from the start.
        {"select cardlen from xtcs ",
         {{A::ddl, "alter table lsz alter column user_id varchar(21)"}, {A::ddl, "ALTER TABLE xtcs ADD cardlen long;"},
          {A::update, "update xtcs set cardlen =6 "}}},
        // The member's department, which the card recharge window shows.
        {"select bm from sell_user where id ='000001' ", {{A::ddl, "ALTER TABLE sell_user ADD COLUMN bm varchar(40);"}}},
        {"select id from autopoints where id =1 ",
         {{A::ddl, "CREATE TABLE autopoints ( id int primary  key, class int, org currency, "
                   "chang currency, weishu char(1), points char(1), frist int );"}}},
        // The day-end accounts with their three rows, their history, the history journal and the
        // price list of the stored-value payment.
        {"select count ( *) from sell_kmye ",
         {{A::ddl, "CREATE TABLE sell_kmye (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, "
                   "scye currency, bqfse currency, ye currency, rq datetime);"},
          {A::update, "INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) VALUES ('101', '积分使用', 0, 0, 0, 0, 0)"},
          {A::update, "INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) VALUES ('102', '积分余额', 0, 0, 0, 0, 0)"},
          {A::update, "INSERT INTO sell_kmye (kmh, kmmc, ycye, yfse, scye, bqfse, ye) VALUES ('200', '积分发放', 0, 0, 0, 0, 0)"}}},
        {"select count ( *) from sell_js ",
         {{A::ddl, "CREATE TABLE sell_js (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, "
                   "scye currency, bqfse currency, ye currency, rq datetime);"}}},
        {"select count ( *) from sell_kmmxz ",
         {{A::ddl, "CREATE TABLE sell_kmmxz (kmh varchar(10), kmmc varchar(40), ycye currency, yfse currency, "
                   "scye currency, bqfse currency, ye currency, rq datetime);"}}},
        {"select count ( *) from his_lsz ",
         {{A::ddl, "CREATE TABLE his_lsz (lsh long, rq datetime, tsncode byte, user_id varchar(21), user_name varchar(10), "
                   "fse currency, ye currency, bz byte, jfsp varchar(40), dgy varchar(20), jfdhsp varchar(40), "
                   "beiyong1 varchar(40), beiyong2 varchar(40), beiyong3 varchar(40));"}}},
        {"select count ( *) from sell_temp ", {{A::ddl, "CREATE TABLE sell_temp (id long, unitprice currency, sell_num decimal(10,1));"}}},
    };
    return steps;
}

// The work tables main's open makes, each found by its probe. A file without one (a copy of
// the delivered database, restored while other counters run on) gets it, so that a counter
// that goes on without a restart finds the table its refresh fills; a table the file has stays
// as it is, for another counter may be reading it.
struct WorkTable {
    const char *probe;
    QStringList (*statements)();
};

const WorkTable main_work_tables[] = {
    {"select count ( *) from shengri_tmp ", &shengritmp_create_statements},
};

// One statement of the upgrade as a run is handed it (for a box, the failure of the statement
// before it to tell); the run says whether the walk goes on.
using Act = std::function<bool(Action::Kind kind, const QString &sql)>;

// The upgrade as both its runs make it, on the database `db` is connected to: every probe in
// order, the actions of each step whose probe fails handed to `act` in order, each of the
// journal's indexes the file lacks, then the work tables the file lacks. The walk ends where
// `act` says false.
void walk_upgrade(rt::Transaction &db, const Act &act)
{
    for (const UpgradeStep &step : upgrade_steps()) {
        if (!probe_fails(db, step.probe)) continue;
        for (const Action &action : step.actions)
            if (!act(action.kind, QString::fromUtf8(action.sql))) return;
    }
    // Each of the journal's indexes (lsz_indexes) that the file lacks.
    for (const JournalIndex &index : lsz_indexes) {
        long indexed = 0;
        db.select_into(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = :name"),
                       {{QStringLiteral("name"), QString::fromUtf8(index.name)}}, {&indexed});
        if (db.sqlcode == 0 && indexed == 0 && !act(Action::ddl, lsz_index_sql(index))) return;
    }
    for (const WorkTable &table : main_work_tables) {
        if (!probe_fails(db, table.probe)) continue;
        for (const QString &sql : table.statements())
            if (!act(Action::ddl, sql)) return;
    }
}

} // namespace

int check_table()
{
    // Each statement runs whatever the one before it did; only the two boxes tell a failure.
    rt::Transaction &sqlca = rt::sqlca();
    walk_upgrade(sqlca, [&sqlca](Action::Kind kind, const QString &sql) {
        if (kind == Action::box) sql_error();
        else sqlca.execute(sql);
        return true;
    });
    return 0;
}

bool upgrade_copy(const QString &file, QString *why)
{
    // A connection of its own to the copy, which no other program knows of yet: its work waits
    // for no counter's save and keeps none waiting.
    rt::Transaction copy;
    copy.database = file;
    copy.connect();
    if (copy.sqlcode != 0) {
        *why = copy.databaseReason();
        return false;
    }
    QString failed;
    // One unit of work: committed in the copy when every statement succeeded, otherwise taken
    // back whole, the copy then as it was checked. The failure's reason is the first failed
    // statement's, before anything the taking back says, in the database's own words: the work
    // a failure takes back here is the upgrade's alone, never an operator's.
    const bool kept = copy.runApart([&] {
        bool good = true;
        walk_upgrade(copy, [&](Action::Kind kind, const QString &sql) {
            if (kind == Action::box) return true;
            copy.execute(sql);
            if (copy.sqlcode >= 0) return true;
            failed = copy.databaseReason();
            good = false;
            return false;
        });
        return good;
    });
    if (!kept) *why = failed.isEmpty() ? copy.databaseReason() : failed;
    return kept;
}

rt::DatabaseShape points_database_shape()
{
    // Every table of the delivered database with every column it has, declared as there or as
    // the step of the upgrade that adds it declares it; what one step adds may be missing, all
    // of it together: the restore runs the upgrade right after it writes the file, as a login
    // would.
    QFile schema(QStringLiteral(":/schema/schema.sql"));
    const QString sql = schema.open(QIODevice::ReadOnly) ? QString::fromUtf8(schema.readAll()) : QString();
    rt::DatabaseShape shape = rt::shape_of_schema(sql);
    shape.oneRowTable = QStringLiteral("xtcs");
    // The day-end copies whole rows by position: the posted balances into the settlement and
    // back, the balances into their history, the journal into its history (an insert that
    // names no columns of its own). The upgrade makes these tables whole, in this order.
    shape.positionalTables = {QStringLiteral("sell_js"), QStringLiteral("sell_kmye"), QStringLiteral("sell_kmmxz"),
                              QStringLiteral("his_lsz")};
    for (const UpgradeStep &step : upgrade_steps()) {
        std::vector<rt::SchemaAddition> added;
        for (const Action &action : step.actions)
            if (action.kind == Action::ddl)
                for (rt::SchemaAddition &a : rt::schema_added_by(QString::fromUtf8(action.sql))) added.push_back(std::move(a));
        if (!added.empty()) shape.addable.push_back(std::move(added));
    }
    return shape;
}
