// Clearing the remembered lists and the staff list, and the birthday as the member windows
// store it.
#include "core/change.h"
#include "members/birthday_entry.h"
#include "members/member_lists.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class MemberLists : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        rt::sqlca().execute("insert into sell_zz (jtzz) values ('北京路1号'), ('上海路2号')");
        rt::sqlca().execute("insert into sell_dw (dw) values ('百货公司')");
        rt::sqlca().execute("insert into dgy (id, dgy, frist) values (5, '王五', 0)");
        rt::sqlca().commit();
    }
};

// A clear is saved at once, on its own: no write waits in the window afterwards.
TEST_F(MemberLists, EachClearAsksAndSavesOnlyThePlaceholderAtOnce)
{
    struct Case { Clearing (*clear)(); const char *question, *table, *rows; };
    const Case cases[] = {
        {clear_zz, "即将清理零时住址信息，请确认？", "sell_zz", "select group_concat(jtzz) from sell_zz"},
        {clear_dw, "即将清理零时单位信息，请确认？", "sell_dw", "select group_concat(dw) from sell_dw"},
        {clear_dgy, "即将清理零时导购员信息，请确认？", "dgy", "select group_concat(dgy || frist) from dgy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString before = committed(c.rows);
        harness.answer_next("提示", rt::Cancel);
        EXPECT_EQ(c.clear(), Clearing::Cancelled);
        rt::sqlca().commit();
        EXPECT_EQ(committed(c.rows), before);

        harness.answer_next("提示", rt::Ok);
        EXPECT_EQ(c.clear(), Clearing::Cleared);
        const support::Box &box = harness.boxes().back();
        EXPECT_EQ(box.text, c.question);
        EXPECT_EQ(box.icon, rt::Icon::Exclamation);
        EXPECT_EQ(box.buttons, rt::Buttons::OkCancel);
        // Committed at once: a rollback anywhere later cannot bring the rows back.
        rt::sqlca().rollback();
        EXPECT_EQ(committed(c.rows), QString(c.table) == "dgy" ? "无1" : "无");
        EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "nothing is left pending";
    }
}

// A choice in a pick list is saved at once, so the window waits for the operator with no
// write pending (another counter can post meanwhile).
TEST_F(MemberLists, AChoiceIsSavedAtOnce)
{
    const struct { const char *table; const char *name; bool add; const char *rows; } cases[] = {
        {"dgy", "王五", false, "select group_concat(dgy || frist) from (select * from dgy order by id)"},
        {"jfsp", "新商品", true, "select group_concat(jfsp || frist) from (select * from jfsp order by id)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        choose_pick(c.table, QString::fromUtf8(c.name), c.add);
        EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "nothing is left pending";
        EXPECT_TRUE(committed(c.rows).endsWith(QString::fromUtf8(c.name) + "1")) << committed(c.rows).toStdString();
    }
    EXPECT_TRUE(harness.boxes().empty());
}

// A clear that cannot be committed (another program reads the file) is rolled back, told in
// the database-error box, and is no clear: the window keeps showing the rows.
TEST_F(MemberLists, AClearThatCannotBeCommittedIsNoClear)
{
    const QString before = committed("select group_concat(jtzz) from sell_zz");
    {
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("提示", rt::Ok);
        harness.answer_next("数据库错误", rt::Ok);
        EXPECT_EQ(clear_zz(), Clearing::Refused);
        EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    }
    EXPECT_EQ(committed("select group_concat(jtzz) from sell_zz"), before);
}

TEST_F(MemberLists, ATextIsRememberedOnce)
{
    Change save;
    EXPECT_TRUE(remember_unit(save, "百货公司"));
    EXPECT_TRUE(remember_unit(save, "新单位"));
    EXPECT_TRUE(remember_unit(save, "新单位"));
    EXPECT_TRUE(remember_address(save, ""));
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(committed("select count(*) from sell_dw where dw = '百货公司'"), "1");
    EXPECT_EQ(committed("select count(*) from sell_dw where dw = '新单位'"), "1");
    EXPECT_EQ(committed("select count(*) from sell_zz where jtzz = ''"), "1");
}

// Remembering is a step of the save it belongs to: an insert the database refuses, or one
// with which the database ends the whole transaction (as a full disk may), fails the save,
// and nothing of it is kept.
TEST_F(MemberLists, ARememberingThatFailsFailsItsSave)
{
    for (const char *end : {"abort", "rollback"}) {
        SCOPED_TRACE(end);
        run(QString("create trigger t before insert on sell_zz begin select raise(%1, 'disk full'); end").arg(end));
        harness.clear_boxes();
        Change save;
        EXPECT_TRUE(remember_unit(save, "新单位"));
        EXPECT_FALSE(remember_address(save, "新地址"));
        EXPECT_FALSE(remember_unit(save, "又一个单位")) << "a step after a failed one ran";
        EXPECT_TRUE(save.database_failed());
        harness.answer_next("数据库错误", rt::Ok);
        EXPECT_FALSE(save.commit());
        EXPECT_EQ(harness.boxes().size(), 1u);
        EXPECT_TRUE(sqlite3_get_autocommit(rt::sqlca().handle())) << "work left pending";
        EXPECT_EQ(committed("select count(*) from sell_dw where dw in ('新单位', '又一个单位')"), "0");
        EXPECT_EQ(committed("select count(*) from sell_zz where jtzz = '新地址'"), "0");
        run("drop trigger t");
    }
}

TEST(BirthdayEntry, TheStoredDatesOfABirthday)
{
    struct Case { const char *month, *day; bool lunar; QDate today; bool valid; const char *shengri, *chang; };
    const Case cases[] = {
        {"", "", false, QDate(2012, 1, 1), true, "1899-12-31", "1899-12-31"},
        {"5", "3", false, QDate(2012, 1, 1), true, "1980-5-3", "2012-05-03"},
        {"2", "29", false, QDate(2012, 1, 1), true, "1980-2-29", "2012-02-29"},
        {"2", "29", false, QDate(2013, 1, 1), true, "1980-2-29", "2013-02-28"},
        {"8", "15", true, QDate(2012, 1, 1), true, "1980-8-15", "2012-09-30"},
        {"1", "30", true, QDate(2012, 1, 1), true, "1980-1-30", nullptr},
        {"3", "31", true, QDate(2012, 1, 1), false, nullptr, nullptr},
        {"2", "30", true, QDate(2012, 1, 1), false, nullptr, nullptr},
        {"4", "31", false, QDate(2012, 1, 1), false, nullptr, nullptr},
        {"4", "", false, QDate(2012, 1, 1), false, nullptr, nullptr},
        {"", "9", false, QDate(2012, 1, 1), false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.month) + "-" + c.day + (c.lunar ? " lunar" : ""));
        const BirthdayEntry e = birthday_entry(c.month, c.day, c.lunar, c.today);
        EXPECT_EQ(e.valid, c.valid);
        EXPECT_EQ(e.srlx, c.lunar ? "农历" : "公历");
        if (c.shengri) { EXPECT_EQ(e.shengri, c.shengri); }
        if (c.chang) { EXPECT_EQ(e.changshengri, c.chang); }
        if (c.valid && !c.chang) { EXPECT_TRUE(QDate::fromString(e.changshengri, "yyyy-MM-dd").isValid()); }
    }
}

} // namespace
