// Reading one member row by card number: what comes back for a found card, for none and for a
// failed statement, and the card tests the windows take from it.
#include "members/member_record.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace {

// Today is 2025-03-07 for every case.
class MemberRead : public support::SessionTest {
protected:
    // Every case runs as operator 9999 with today fixed, so the expiry checks against yesterday
    // and today give the same answer on any run.
    void SetUp() override
    {
        login_as("9999");
        harness.set_today(QDate(2025, 3, 7));
    }
};

TEST_F(MemberRead, ReadsEveryColumnAndMarksTheUnsetFigures)
{
    // Columns set with an empty Value are stored as null, and the Null flags below are expected to
    // report exactly those columns; valid is left null, so expiry_text is empty and expired() is
    // false.
    support::member("000123")
        .set("name", "王小明").set("dgy", "李四").set("srlx", "农历").set("jfcs", rt::Value())
        .set("scye", rt::Value()).set("ye", rt::Decimal::fromString("12.5")).set("valid", rt::Value())
        .set("shengri", QDateTime(QDate(1980, 8, 15), QTime(0, 0)))
        .insert();
    MemberRecord m;
    EXPECT_EQ(read_member("000123", m), 0);
    EXPECT_EQ(rt::sqlca().sqlcode, 0);
    EXPECT_EQ(m.name, "王小明");
    EXPECT_EQ(m.dgy, "李四");
    EXPECT_EQ(m.srlx, "农历");
    EXPECT_EQ(m.ye.toString(), "12.5");
    EXPECT_TRUE(m.jfcsNull);
    EXPECT_TRUE(m.scyeNull);
    EXPECT_FALSE(m.yeNull);
    EXPECT_TRUE(m.validNull);
    EXPECT_FALSE(m.khrqNull);
    // The 1980-08-15 birthday comes back split as month 8 and day 15, as text with no leading
    // zero.
    EXPECT_EQ(m.birth_month(), "8");
    EXPECT_EQ(m.birth_day(), "15");
    EXPECT_EQ(m.expiry_text(), "");
    EXPECT_FALSE(m.expired());
    EXPECT_TRUE(m.normal());
    EXPECT_FALSE(m.closed());
}

// A card number without a row, and a statement that fails, leave what was read before.
TEST_F(MemberRead, NoRowOrAFailureKeepsTheEarlierValues)
{
    support::member("000123").set("name", "王小明").insert();
    MemberRecord m;
    ASSERT_EQ(read_member("000123", m), 0);
    // 100 means the card has no row, against 0 for a card that was found.
    EXPECT_EQ(read_member("000999", m), 100);
    EXPECT_EQ(m.name, "王小明");
    // Renaming a column that the read selects makes the statement fail, which gives -1 and not
    // 100.
    run("ALTER TABLE sell_user RENAME COLUMN dgy TO dgy_old");
    EXPECT_EQ(read_member("000123", m), -1);
    EXPECT_EQ(m.name, "王小明");
}

TEST_F(MemberRead, StateAndExpiryOfTheCard)
{
    struct Case { const char *cardno; rt::Value bz, valid; bool normal, closed, expired; };
    const QDateTime yesterday(QDate(2025, 3, 6), QTime(0, 0)), today(QDate(2025, 3, 7), QTime(0, 0));
    // A valid of 1899-12-31 counts as no expiry date, so such a card is never expired.
    const QDateTime none(QDate(1899, 12, 31), QTime(0, 0));
    // Only bz 0 is normal and only bz 3 is closed; bz 1 and a null bz are neither. Expiry is
    // compared with today: a card valid until yesterday has expired, and one valid until today has
    // not.
    const Case cases[] = {
        {"000001", 0, today, true, false, false},
        {"000002", 0, yesterday, true, false, true},
        {"000003", 0, none, true, false, false},
        {"000004", 1, today, false, false, false},
        {"000005", 3, today, false, true, false},
        {"000006", rt::Value(), today, false, false, false},
    };
    for (const Case &c : cases) support::member(c.cardno).set("bz", c.bz).set("valid", c.valid).insert();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cardno);
        MemberRecord m;
        ASSERT_EQ(read_member(c.cardno, m), 0);
        EXPECT_EQ(m.normal(), c.normal);
        EXPECT_EQ(m.closed(), c.closed);
        EXPECT_EQ(m.expired(), c.expired);
    }
}

} // namespace
