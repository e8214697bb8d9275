// Rows as values: the one-row read and the cursor loop keep the 0/100/-1 rules of SELECT INTO
// and FETCH, and hand named values, money exact.
#include "runtime/transaction.h"
#include "runtime/runtimeerror.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a connected sqlca holding two oper rows with lev '0', the second with a
// NULL name, and one sell_user row whose ye has four decimal places.
class Rows : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlca.database = harness.database();
        sqlca.connect();
        ASSERT_EQ(sqlca.sqlcode, 0);
        sqlca.execute("INSERT INTO oper (id, name, passwd, lev, flag) VALUES ('0001', '张三', 'a', '0', '0'),"
                      " ('0002', NULL, 'b', '0', '0')");
        sqlca.execute("INSERT INTO sell_user (id, name, ye) VALUES ('000001', '李四', 12.3456)");
        ASSERT_EQ(sqlca.sqlcode, 0);
    }
    support::Harness harness;
    // SetUp and the tests all go through this reference to whatever rt::sqlca() returns.
    rt::Transaction &sqlca = rt::sqlca();
};

TEST_F(Rows, OneRowReadFollowsTheSelectIntoRules)
{
    struct Case {
        const char *sql;
        long sqlcode;
        const char *name;   // the row's name afterwards ("kept" when unchanged)
    };
    const Case cases[] = {
        {"SELECT name, ye FROM sell_user WHERE id = '000001'", 0, "李四"},
        {"SELECT name, ye FROM sell_user WHERE id = 'none'", 100, "kept"},
        {"SELECT name FROM oper WHERE lev = '0'", -1, "kept"},          // more than one row
        {"SELECT name FROM no_such_table", -1, "kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        rt::Row row;
        // Primes the row with name 'kept' so a failing read can be seen to leave it as it was; for
        // example, the no-match case returns 100 and still reads 'kept'.
        sqlca.select_row("SELECT 'kept' AS name", {}, &row);
        EXPECT_EQ(sqlca.select_row(QString::fromUtf8(c.sql), {}, &row), c.sqlcode);
        // The return value and sqlcode must agree, so a caller may test either one.
        EXPECT_EQ(sqlca.sqlcode, c.sqlcode);
        EXPECT_EQ(row["name"].toString(), QString::fromUtf8(c.name));
    }
}

TEST_F(Rows, ValuesAreNamedTypedAndExact)
{
    rt::Row row;
    ASSERT_EQ(sqlca.select_row("SELECT name, ye, jfcs FROM sell_user WHERE id = :id", {{"id", "000001"}}, &row), 0);
    // Looking up NAME in upper case still finds the column selected as name.
    EXPECT_EQ(row["NAME"].toString(), "李四");
    EXPECT_EQ(row["ye"].toDecimal(), rt::Decimal::fromString("12.3456"));
    // SetUp never sets jfcs, so it reads back as null rather than zero.
    EXPECT_TRUE(row["jfcs"].isNull());
    EXPECT_THROW(row["nosuch"], rt::RuntimeError);
}

TEST_F(Rows, TheCursorLoopHandsEveryRowAndEndsWith0Or100)
{
    QStringList names;
    EXPECT_EQ(sqlca.for_each_row("SELECT name FROM oper WHERE lev = '0' ORDER BY id", {},
                                 [&](const rt::Row &r) { names << (r["name"].isNull() ? "<null>" : r["name"].toString()); }),
              0);
    EXPECT_EQ(names, QStringList({"张三", "<null>"}));
    // sqlnrows counts the rows handed to the body: both oper rows have lev '0'.
    EXPECT_EQ(sqlca.sqlnrows, 2);

    // Statements the loop body runs do not decide the loop's outcome.
    EXPECT_EQ(sqlca.for_each_row("SELECT id FROM oper WHERE lev = '0'", {},
                                 [&](const rt::Row &) { sqlca.execute("SELECT * FROM no_such_table"); }),
              0);
    EXPECT_EQ(sqlca.for_each_row("SELECT id FROM oper WHERE lev = 'x'", {}, [&](const rt::Row &) { ADD_FAILURE(); }), 100);
    // With a failing query the body is never called, so a null callback goes through here and -1
    // comes back.
    EXPECT_EQ(sqlca.for_each_row("SELECT id FROM no_such_table", {}, nullptr), -1);
}

TEST_F(Rows, AnErrorInTheLoopBodyLeavesTheConnectionUsable)
{
    EXPECT_THROW(sqlca.for_each_row("SELECT id FROM oper", {}, [](const rt::Row &r) { r["nosuch"]; }), rt::RuntimeError);
    // The commit succeeding after the exception shows that for_each_row closed its cursor as the
    // error left it.
    sqlca.commit();
    EXPECT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();   // no statement left open
}

} // namespace
