// The card search form: the birthday as month and day, lunar birthdays and lapsed cards in
// red, the card state's names and the record counter.
#include "runtime/datawindow/datawindow.h"
#include "support/harness.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Builds a datetime Value at midnight of the given day.
rt::Value day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class CardForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed today makes the lapse test repeatable: a card valid until today is not yet
        // lapsed.
        harness.set_today(QDate(2012, 6, 23));
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_cardmsg")));
    }
    long add(const rt::Value &shengri, const char *srlx, const rt::Value &valid, int bz)
    {
        // InsertRow(0) appends, and the new row number becomes the end of the id.
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("id"), QStringLiteral("00000%1").arg(row));
        dw.SetItem(row, QStringLiteral("shengri"), shengri);
        dw.SetItem(row, QStringLiteral("srlx"), QString::fromUtf8(srlx));
        dw.SetItem(row, QStringLiteral("valid"), valid);
        dw.SetItem(row, QStringLiteral("bz"), bz);
        return row;
    }
    // Evaluates the object's color expression for one row and returns it as text, so "255" and "0"
    // are compared as strings.
    QString colour(const char *object, long row) const
    {
        return dw.objectProperty(dw.objectIndex(QString::fromUtf8(object)), QStringLiteral("color"), row);
    }

    support::Harness harness{support::Options{false, false}};
    rt::DataWindow dw;
};

TEST_F(CardForm, BirthdaysExpiryAndStatesShowAsTheFormSays)
{
    struct Case { rt::Value shengri; const char *srlx; rt::Value valid; int bz; const char *birthday, *kindColour, *validColour, *state; };
    const Case cases[] = {
        {day(1980, 3, 15), "公历", day(2012, 6, 23), 0, "03月15日", "0", "0", "正常"},          // expires today: black
        {day(1980, 3, 15), "农历", day(2012, 6, 22), 1, "03月15日", "255", "255", "冻结"},      // lunar; lapsed yesterday
        {day(1899, 12, 31), "公历", day(1899, 12, 31), 4, " ", "0", "255", "卡状态错"},         // no dates
    };
    for (const Case &c : cases) add(c.shengri, c.srlx, c.valid, c.bz);
    // Rows follow case order because each add appended.
    for (long row = 1; row <= long(std::size(cases)); ++row) {
        const Case &c = cases[row - 1];
        SCOPED_TRACE(row);
        EXPECT_EQ(dw.getDisplayText(row, QStringLiteral("dw_3")), QString::fromUtf8(c.birthday));
        EXPECT_EQ(colour("srlx", row), c.kindColour);
        EXPECT_EQ(colour("t_sr", row), c.kindColour);
        EXPECT_EQ(colour("valid", row), c.validColour);
        EXPECT_EQ(dw.getDisplayText(row, QStringLiteral("bz_1")), QString::fromUtf8(c.state));
    }
}

TEST_F(CardForm, TheCounterCountsRecords)
{
    add(day(1980, 3, 15), "公历", day(2020, 1, 1), 0);
    // The counter shows the current record and the total, both 1 here.
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("page_1")), "第 1 条    共 1条");
    for (const char *name : {"b_1", "b_2", "b_3", "b_4"}) EXPECT_GE(dw.objectIndex(QString::fromUtf8(name)), 0) << name;
    // All four buttons exist in the form, and b_4's caption is read through Describe.
    EXPECT_EQ(dw.Describe(QStringLiteral("b_4.text")), "其他操作");
    EXPECT_GT(dw.bandHeight(QStringLiteral("detail")), 1920 / 2);
}

} // namespace
