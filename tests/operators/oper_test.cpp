// Operators: the permission test, level names and operator codes.
#include "app/app_fixture.h"

#include "operators/oper.h"

namespace {

// Tests check_prems, get_levname, oper_default_prems and the operator-code helpers against a live
// oper table. The fixture connects after the base setup. set_operator then replaces row 0100 with
// a given level and permission literal and points g_oprid at it, so each later check_prems call
// reads that row. The case table pins down when the level decides the answer alone and when the
// permission string is read. Later tests cover a NULL string, a missing operator, how fresh the
// read is, and codes with blanks around them.
class Operators : public apptest::AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        connect_to();
    }
    void set_operator(const QString &lev, const QString &prems)
    {
        // Deleting first lets each case reuse code 0100: a second insert of an existing id is
        // refused, as OneOperatorPerTrimmedCode shows.
        rt::sqlca().execute(QStringLiteral("delete from oper where id = '0100'"));
        // Both arguments are spliced in unquoted, so callers pass complete SQL literals such as
        // "'8'" or the bare word NULL.
        rt::sqlca().execute(QStringLiteral("insert into oper (id, name, passwd, lev, flag, prems) "
                                           "values ('0100', 'x', 'p', %1, '0', %2)").arg(lev, prems));
        // A failed insert is reported but returns only from this helper, not from the calling
        // test.
        ASSERT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
        g_oprid = QStringLiteral("0100");
    }
};

struct PremsCase {
    const char *lev;      // SQL literal
    const char *prems;    // SQL literal
    // Element 0 holds the result of check_prems(1), and element 7 holds the result of
    // check_prems(8).
    std::vector<int> results;   // check_prems(1) .. check_prems(8)
};

TEST_F(Operators, CheckPremsByLevelAndString)
{
    // Worked case: level 8 with "'2a1'" gives 2 for the digit 2, 0 for the letter and 1 for the 1.
    // Positions past the third character give 0.
    const PremsCase cases[] = {
        {"'9'", "'00000000'", {1, 1, 1, 1, 1, 1, 1, 1}},   // administrator: string not read
        {"'1'", "'11111111'", {0, 0, 0, 0, 0, 0, 0, 0}},   // query clerk: string not read
        {"'0'", "'1111000'", {1, 1, 1, 1, 0, 0, 0, 0}},    // 7 characters: position 8 refused
        {"'8'", "'1010000'", {1, 0, 1, 0, 0, 0, 0, 0}},
        {"'8'", "' 11'", {1, 1, 0, 0, 0, 0, 0, 0}},        // blanks removed before counting
        {"'8'", "'2a1'", {2, 0, 1, 0, 0, 0, 0, 0}},        // another digit is its value, a letter 0
        {"'0'", "''", {0, 0, 0, 0, 0, 0, 0, 0}},           // empty, not NULL: no box
        {"NULL", "'11'", {1, 1, 0, 0, 0, 0, 0, 0}},        // NULL level reads the string
        {"'7'", "'01'", {0, 1, 0, 0, 0, 0, 0, 0}},         // unknown level reads the string
    };
    for (const PremsCase &c : cases) {
        SCOPED_TRACE(std::string(c.lev) + " " + c.prems);
        set_operator(QString::fromUtf8(c.lev), QString::fromUtf8(c.prems));
        std::vector<int> got;
        for (int p = 1; p <= 8; ++p) got.push_back(check_prems(p));
        EXPECT_EQ(got, c.results);
        // Positions 0 and 9 lie outside the string. Here they give 1 only in the administrator
        // case, which is the only case where all eight positions give 1.
        EXPECT_EQ(check_prems(0), c.results == std::vector<int>(8, 1) ? 1 : 0);
        EXPECT_EQ(check_prems(9), c.results == std::vector<int>(8, 1) ? 1 : 0);
    }
    // No case raises a box, not even the empty string.
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(Operators, NullPermissionStringShowsTheBoxEvenForTheAdministrator)
{
    // Levels 9 and 1 ignore the string in the table above, yet a NULL string still raises the box
    // for them.
    for (const char *lev : {"'9'", "'1'", "'8'"}) {
        SCOPED_TRACE(lev);
        harness.clear_boxes();
        // The reply to the box is scripted by its title before the call that shows it.
        harness.answer_next("错误！", rt::Ok);
        set_operator(QString::fromUtf8(lev), QStringLiteral("NULL"));
        // -1 marks the configuration error apart from a plain refusal, which is 0.
        EXPECT_EQ(check_prems(Prem::AddPoints), -1);
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes()[0].title, "错误！");
        EXPECT_EQ(harness.boxes()[0].text, "操作员权限设置错误！请管理员重新设置该操作员权限！");
        EXPECT_EQ(harness.boxes()[0].icon, rt::Icon::StopSign);
    }
}

TEST_F(Operators, MissingOperatorIsRefusedWithoutABox)
{
    // No row has code 4321. The result is a refusal with no box, unlike a NULL string.
    g_oprid = QStringLiteral("4321");
    EXPECT_EQ(check_prems(1), 0);
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(Operators, PermissionTestReadsTheRowAfreshAndCommitsNothing)
{
    set_operator(QStringLiteral("'8'"), QStringLiteral("'10000000'"));
    EXPECT_EQ(check_prems(1), 1);
    // The uncommitted update is seen by the next call, so check_prems reads the row each time
    // rather than keeping the earlier answer.
    rt::sqlca().execute(QStringLiteral("update oper set prems = '00000000' where id = '0100'"));
    EXPECT_EQ(check_prems(1), 0);
    // committed() sees no row, so neither set_operator's insert nor check_prems committed
    // anything.
    EXPECT_EQ(committed("select count(*) from oper where id = '0100'"), "0");
}

TEST(LevelNames, EveryCodeAndTheRest)
{
    // The lookup is exact: " 9" and "99" fall to the unknown name, with no trimming.
    const struct { QString lev; const char *name; } cases[] = {
        {"9", "管理员"}, {"0", "主管"}, {"8", "操作员"}, {"1", "查询员"},
        {"7", "未知"}, {"", "未知"}, {QString(), "未知"}, {" 9", "未知"}, {"99", "未知"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(get_levname(c.lev), QString::fromUtf8(c.name)) << c.lev.toStdString();
}

TEST(LevelDefaults, SevenCharacterStringsByLevel)
{
    // The defaults have seven characters. In the first test, position 8 of a seven-character
    // string is refused, and level 7 has no default at all.
    EXPECT_EQ(oper_default_prems("9"), "1111111");
    EXPECT_EQ(oper_default_prems("1"), "0000000");
    EXPECT_EQ(oper_default_prems("0"), "1111000");
    EXPECT_EQ(oper_default_prems("8"), "1010000");
    EXPECT_TRUE(oper_default_prems("7").isNull());
}

TEST_F(Operators, OneOperatorPerTrimmedCode)
{
    // The code is the key of the table: a second 9999 cannot be stored.
    rt::sqlca().execute(QStringLiteral("insert into oper (id, name, passwd, lev, flag) "
                                       "values ('9999', 'again', 'x', '8', '0')"));
    // A duplicate key sets sqlcode to -1, and the rollback clears the failed statement before the
    // next queries.
    EXPECT_EQ(rt::sqlca().sqlcode, -1);
    rt::sqlca().rollback();

    // oper_id_taken trims its argument, and oper_code trims both ends.
    EXPECT_TRUE(oper_id_taken("9999"));
    EXPECT_TRUE(oper_id_taken(" 9999 "));
    EXPECT_FALSE(oper_id_taken("9998"));
    EXPECT_EQ(oper_code("  0100 "), "0100");

    // The permission test finds the operator whatever blanks the code carries.
    g_oprid = QStringLiteral("9999 ");
    // The trailing blank in g_oprid does not stop 9999 from being found.
    EXPECT_EQ(check_prems(Prem::QueryAllCards), 1);
}

} // namespace
