/*
 * Builds test rows as ordered column and value lists and inserts them through the shared sqlca
 * connection. Also sets up logged-in sessions by connecting to the harness's database and loading
 * the operator and system parameters into the application's globals.
 */
#include "support/session.h"

#include "core/globals.h"
#include "core/system_parameters.h"
#include "runtime/clock.h"

#include <QDir>

namespace support {

// Column names match without regard to case. Setting an existing column replaces its value in
// place, so the column keeps its first position; a new column is appended.
RowBuilder &RowBuilder::set(const QString &column, const rt::Value &value)
{
    for (auto &[name, v] : columns_)
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            v = value;
            return *this;
        }
    columns_.emplace_back(column, value);
    return *this;
}

rt::Value RowBuilder::get(const QString &column) const
{
    for (const auto &[name, v] : columns_)
        if (name.compare(column, Qt::CaseInsensitive) == 0) return v;
    // A column that was never set gives a default-constructed Value.
    return {};
}

void RowBuilder::insert() const
{
    QStringList names, marks;
    for (const auto &[name, v] : columns_) {
        names << name;
        marks << QLatin1Char(':') + name;
    }
    rt::Transaction &sqlca = rt::sqlca();
    // Each column is bound as the named parameter ":name", in the same order as the names. For
    // example, columns id and ye give INSERT INTO t (id,ye) VALUES (:id,:ye).
    sqlca.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table_, names.join(u','), marks.join(u',')),
                  columns_);
    if (sqlca.sqlcode != 0) {
        ADD_FAILURE() << "cannot insert a row into " << table_.toStdString() << ": " << sqlca.sqlerrtext.toStdString();
        // Rolled back so the failed statement leaves nothing pending for the next one.
        sqlca.rollback();
        return;
    }
    sqlca.commit();
    if (sqlca.sqlcode != 0) ADD_FAILURE() << "cannot commit a row of " << table_.toStdString();
}

RowBuilder member(const QString &cardno)
{
    const QDateTime opened(rt::today(), QTime(0, 0));
    RowBuilder r(QStringLiteral("sell_user"));
    r.set("id", cardno)
        .set("name", "张三")
        .set("xb", "男")
        .set("nl", "30")
        .set("zz", "")
        .set("dw", "")
        .set("gddh", "")
        .set("shouji", "13800000000")
        .set("shengri", QDateTime(QDate(1990, 1, 1), QTime(0, 0)))
        .set("qtxx", "")
        .set("jfcs", 0)
        .set("scye", rt::Decimal())
        .set("ye", rt::Decimal())
        .set("khrq", opened)
        .set("scfsrq", opened)
        .set("bz", 0)
        .set("zjlx", "身份证")
        .set("zjhm", "")
        .set("srlx", "公历")
        .set("valid", opened.addYears(10))
        .set("dgy", "");
    return r;
}

RowBuilder journal(const QString &cardno)
{
    RowBuilder r(QStringLiteral("lsz"));
    r.set("rq", rt::now())
        .set("tsncode", 2)
        .set("user_id", cardno)
        .set("user_name", "张三")
        .set("fse", rt::Decimal())
        .set("ye", rt::Decimal())
        .set("bz", 0)
        .set("beiyong1", g_name.isEmpty() ? QStringLiteral("系统管理员") : g_name);
    return r;
}

void SessionTest::login_as(const QString &code)
{
    current_dir = QDir::currentPath();
    ini_file = current_dir + QStringLiteral("/daru.ini");
    g_dbname = current_dir + QStringLiteral("/data/points");
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = harness.database();
    // Autocommit is off, so the operator lookup and the parameter reads share one transaction,
    // which the commit at the end closes.
    sqlca.autocommit = false;
    sqlca.connect();
    ASSERT_EQ(sqlca.sqlcode, 0) << "cannot connect to the delivered database: " << sqlca.sqlerrtext.toStdString();
    sqlca.select_into(QStringLiteral("SELECT name, passwd, lev FROM oper WHERE id = :id"),
                      {{QStringLiteral("id"), code}}, {&g_name, &g_passwd, &g_lev});
    ASSERT_EQ(sqlca.sqlcode, 0) << "no operator " << code.toStdString() << " in the delivered database";
    g_oprid = code;
    read_xtcs();
    ASSERT_EQ(sqlca.sqlcode, 0) << "cannot read xtcs: " << sqlca.sqlerrtext.toStdString();
    sqlca.commit();
}

void TypedEntryTest::SetUp()
{
    harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(10, 30, 5)));
    login_as(QStringLiteral("9999"));
    // The card length comes from the delivered database and is only asserted here, while g_hkbz is
    // forced to typed entry.
    ASSERT_EQ(g_cardlen, 6);
    g_hkbz = "1";
}

} // namespace support
