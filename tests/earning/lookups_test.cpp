// The add-points window's lookups by name, ID number and mobile number, its pick lists, its
// switches and the amount conversion.
#include "earning_fixture.h"

#include "earning/autopoints.h"

#include <sqlite3.h>

namespace {

using earningtest::Earning;

class Lookups : public Earning {
protected:
    void SetUp() override
    {
        Earning::SetUp();
        support::member("000001").set("name", "张三").set("zjhm", "A1").set("shouji", "139").insert();
        support::member("000002").set("name", "李四").set("zjhm", "B2").set("shouji", "138").insert();
        support::member("000003").set("name", "李四").set("zjhm", "B2").set("shouji", "138").set("bz", 3).insert();
        support::member("000004").set("name", "王五").set("zjhm", "C3").set("shouji", "137").insert();
        support::member("000005").set("name", "王五").set("zjhm", "C3").set("shouji", "137").set("bz", 1).insert();
    }
};

// One procedure for the three lookup fields: none found, several found, exactly one found
// (closed cards never count), and blanks that take part in the comparison.
TEST_F(Lookups, ALookupLoadsTheOneMemberItFindsAndOtherwiseEmptiesTheField)
{
    struct Field {
        rt::SingleLineEdit w_addvalue::*field;
        const char *one, *several, *none, *noneText, *severalText;
    } fields[] = {
        {&w_addvalue::sle_2, "李四", "王五", "赵六", "系统中未找到该姓名的客户！", "输入的姓名在系统中存在重复，请用其他信息查询！"},
        {&w_addvalue::sle_zjhm, "B2", "C3", "Z9", "系统中无该证件号码的客户！", "该证件号码在系统中存在重复值，请用其他信息查询！"},
        {&w_addvalue::sle_13, "138", "137", "130", "系统中未找到该手机号码的客户！", "系统中存在相同该手机号码的客户，请用其他信息查询！"},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.one);
        harness.clear_boxes();
        auto &w = harness.open<w_addvalue>();
        rt::SingleLineEdit &field = w.*f.field;
        field.type("   ");
        field.pressEnter();
        EXPECT_TRUE(harness.boxes().empty());

        for (const auto &[typed, text] : {std::pair{QString(f.none), f.noneText}, std::pair{QString(f.several), f.severalText},
                                          std::pair{" " + QString(f.one), f.noneText}}) {
            field.setText("");
            harness.answer_next("提示！", rt::Ok);
            field.type(typed);
            field.pressEnter();
            EXPECT_EQ(last_box(), QString("提示！ / ") + text);
            EXPECT_EQ(field.Text(), "");
            EXPECT_TRUE(w.loadedCard().isEmpty());
        }
        field.setText("");
        field.type(f.one);
        field.pressEnter();
        EXPECT_EQ(w.sle_1.Text(), "000002");
        EXPECT_EQ(w.loadedCard(), "000002");
        EXPECT_EQ(field.Text(), f.one);
        w.p_1.click();
    }
}

// A lookup that fails after a member was loaded leaves that member loaded.
TEST_F(Lookups, AFailedLookupKeepsTheLoadedMember)
{
    auto &w = open_on("000001");
    harness.answer_next("提示！", rt::Ok);
    w.sle_2.setText("");
    w.sle_2.type("无名");
    w.sle_2.pressEnter();
    EXPECT_EQ(w.loadedCard(), "000001");
    EXPECT_TRUE(w.p_2.Enabled());
}

// The goods choice marks its row (inserting a typed name) and the staff choice marks its
// row; each is saved at once, so the window waits for the points with no write pending and a
// later failed posting's rollback keeps them.
TEST_F(Lookups, PickListChoicesAreSavedAtOnce)
{
    run("insert into dgy (id, dgy, frist) values (2, '王五', 0)");
    auto &w = open_on("000001");
    w.ddlb_2.type("新商品");
    w.ddlb_2.leave();
    w.ddlb_1.choose("王五");
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "nothing is left pending";
    EXPECT_EQ(committed("select frist from jfsp where jfsp = '新商品'"), "1");
    EXPECT_EQ(committed("select frist from jfsp where jfsp = '无'"), "0");
    EXPECT_EQ(committed("select frist from dgy where dgy = '王五'"), "1");
    rt::sqlca().rollback();
    EXPECT_EQ(committed("select frist from dgy where dgy = '王五'"), "1");
}

TEST_F(Lookups, ClearingTheGoodsListAsksAndAlwaysLeavesOnlyNoneInTheList)
{
    run("insert into jfsp (jfsp, frist) values ('毛巾', 0)");
    auto &w = open_on("000001");
    ASSERT_EQ(w.ddlb_2.TotalItems(), 2);
    for (int answer : {rt::Cancel, rt::Ok}) {
        harness.answer_next("提示", answer);
        w.p_3.click();
        EXPECT_EQ(w.ddlb_2.TotalItems(), 1);
        EXPECT_EQ(w.ddlb_2.Text(), "无");
        rt::sqlca().commit();
        EXPECT_EQ(committed("select count(*) from jfsp"), answer == rt::Ok ? "1" : "2");
    }
}

// The switches remember themselves in the configuration file and reset the amount field.
TEST_F(Lookups, TheSwitchesAndTheSchemeChoiceAreRemembered)
{
    run("insert into autopoints (id, class, org, chang, weishu) values (12, 1, 10, 1, '1')");
    auto &w = open_on("000001");
    w.sle_10.type("99");
    w.cbx_2.click();
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "AutoPoints", ""), "1");
    EXPECT_EQ(w.st_9.Text(), "交易金额");
    EXPECT_EQ(w.st_unit.Text(), "元");
    EXPECT_TRUE(w.ddlb_3.Enabled());
    EXPECT_EQ(w.sle_10.Text(), "");
    EXPECT_TRUE(w.sle_10.isFocused());
    w.ddlb_3.choose("12、10元换算1.00分");
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "AutoPointsID", ""), "12");
    w.cbx_2.click();
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "AutoPoints", ""), "0");
    EXPECT_EQ(w.st_9.Text(), "本次积分");
    EXPECT_FALSE(w.ddlb_3.Enabled());
    w.cbx_1.click();
    EXPECT_EQ(rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", ""), "1");
    EXPECT_TRUE(w.cb_1.Visible());
    w.cbx_1.click();
    EXPECT_EQ(rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", ""), "0");
    EXPECT_FALSE(w.cb_1.Visible());
}

// The amount conversion in the window: the chosen scheme turns the amount into points and
// the captions into points; without a chosen scheme the amount stays.
TEST_F(Lookups, LeavingTheAmountFieldConvertsItByTheChosenScheme)
{
    run("insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1')");
    set_ini("SHOW", "AutoPoints", "1");
    auto &w = open_on("000001");
    harness.answer_next("错误！", rt::Ok);
    w.sle_10.type("99.5");
    w.sle_10.leave();
    EXPECT_EQ(last_box(), "错误！ / 请选择换算方案");
    EXPECT_EQ(w.sle_10.Text(), "99.5");
    set_ini("SHOW", "AutoPointsID", "1");
    w.sle_10.setText("");
    w.sle_10.type("99.5");
    w.sle_10.leave();
    EXPECT_EQ(w.sle_10.Text(), "10");
    EXPECT_EQ(w.st_9.Text(), "本次积分");
    EXPECT_EQ(w.st_unit.Text(), "分");
    // A chosen scheme that no longer exists: the amount stays and a scheme is asked for.
    set_ini("SHOW", "AutoPointsID", "7");
    w.st_9.setText("交易金额");
    w.sle_10.setText("");
    w.sle_10.type("50");
    harness.answer_next("错误！", rt::Ok);
    w.sle_10.leave();
    EXPECT_EQ(last_box(), "错误！ / 请选择换算方案");
    EXPECT_EQ(w.sle_10.Text(), "50");
    EXPECT_EQ(w.st_9.Text(), "交易金额");
    // Scheme 0 is no scheme: the amount stays as typed.
    set_ini("SHOW", "AutoPointsID", "0");
    w.sle_10.setText("");
    w.sle_10.type("50");
    w.sle_10.leave();
    EXPECT_EQ(w.sle_10.Text(), "50");
    // A unit amount of 0 cannot divide: a box, and the amount stays in amount form.
    run("insert into autopoints (id, class, org, chang, weishu) values (2, 1, 0, 1, '1')");
    set_ini("SHOW", "AutoPointsID", "2");
    w.st_9.setText("交易金额");
    w.sle_10.setText("");
    w.sle_10.type("50");
    harness.answer_next("错误！", rt::Ok);
    w.sle_10.leave();
    EXPECT_EQ(last_box(), "错误！ / 换算方案的交易金额为0，无法换算");
    EXPECT_EQ(w.sle_10.Text(), "50");
    EXPECT_EQ(w.st_9.Text(), "交易金额");
}

// Conversion by class and remainder rule.
TEST(Conversion, ByClassAndRemainderRule)
{
    struct Case {
        const char *amount;
        long cls, org;
        const char *chang;
        long weishu;
        const char *points;
    } cases[] = {
        {"99.5", 1, 10, "1", 1, "10"},     {"99.5", 1, 10, "1", 0, "9"},     {"99.5", 1, 10, "1", 2, "9.95"},
        {"99.96", 1, 10, "1", 0, "10"},    {"-99.5", 1, 10, "1", 1, "-10"},  {"-99.5", 1, 10, "1", 0, "-9"},
        {"-99.5", 1, 10, "1", 2, "-9.95"}, {"99.5", 1, 10, "1.5", 1, "15"},  {"99.5", 2, 0, "5", 1, "5"},
        {"99.5", 2, 0, "5", 2, "4.98"},    {"99.5", 2, 0, "5", 0, "4"},      {"99.5", 0, 0, "5", 5, "4.98"},
        {"", 1, 10, "1", 0, "0"},          {"", 1, 10, "1", 2, "0.00"},      {"", 1, 10, "1", 1, "0"},
        {"abc", 2, 0, "0", 0, "0"},
    };
    for (const Case &c : cases) {
        Scheme s;
        s.cls = c.cls;
        s.org = c.org;
        s.chang = rt::Decimal::fromString(c.chang);
        s.weishu = c.weishu;
        EXPECT_EQ(convert_amount(c.amount, s).value_or("<none>"), c.points)
            << c.amount << " class " << c.cls << " rule " << c.weishu;
    }
    Scheme zero;
    zero.cls = 1;
    EXPECT_FALSE(convert_amount("10", zero));
}

} // namespace
