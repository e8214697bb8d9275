// The main window's summary figures, clock texts and yield.
#include "mainwindow/main_figures.h"

#include "db_fixture.h"

#include <QTimer>

namespace {

using maintest::DbTest;

class FiguresTest : public DbTest {};

// With no members and no journal, the count shows as "0  人" with two spaces, and the balance shows
// two decimals.
TEST_F(FiguresTest, EmptyShopShowsZeroFigures)
{
    EXPECT_EQ(member_count_text(get_jfkkhs()), "0  人");
    EXPECT_EQ(balance_text(get_jfkye()), "0.00 分");
    EXPECT_EQ(get_ljrc(), 0);
}

// Cards with bz 0 and 1 are counted and bz 3 is left out. The balance 12.345 + 7.5 = 19.845 shows
// as "19.85".
TEST_F(FiguresTest, ClosedCardsAreLeftOutOfCountAndBalance)
{
    member("000001", "甲", "100", "12.345", 0);
    member("000002", "乙", "100", "7.5", 1);
    member("000003", "丙", "100", "1000", 3);
    EXPECT_EQ(get_jfkkhs(), 2);
    EXPECT_EQ(balance_text(get_jfkye()), "19.85 分");
}

// A journal beyond the range of a 16-bit count is counted in full; failed rows are not counted.
TEST_F(FiguresTest, JournalCountHasNoSixteenBitLimit)
{
    // Inserts 40000 rows with bz 0, more than a signed 16-bit count can hold (32767). The row
    // added next has bz 1 and is not counted, so the result is 40000, not 40001.
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                       "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz) "
                       "SELECT '2012-06-01 10:00:00', 2, '000001', 'x', 1, 1, 0 FROM n"));
    journal(QStringLiteral("2012-06-01 11:00:00"), 2, "1", QStringLiteral("甲"), QStringLiteral("000001"), 1);
    EXPECT_EQ(get_ljrc(), 40000);
}

TEST(MainClock, WeekdayNamesAndDateText)
{
    const struct { QDate day; const char *name; } cases[] = {
        {QDate(2012, 6, 24), "星期天"}, {QDate(2012, 6, 25), "星期一"}, {QDate(2012, 6, 30), "星期六"},
        {QDate(2012, 6, 27), "星期三"},
    };
    for (const auto &c : cases) {
        rt::setClock([d = c.day] { return QDateTime(d, QTime(9, 0)); });
        EXPECT_EQ(now_week(), QString::fromUtf8(c.name));
    }
    rt::setClock({});
    // Month, day and time parts are zero-padded: 2012-6-3 gives "2012年06月03日".
    EXPECT_EQ(main_date_text(QDate(2012, 6, 3)), "2012年06月03日");
    EXPECT_EQ(main_time_text(QTime(8, 5, 9)), "08:05:09");
}

TEST(MainYield, RunsWaitingEventsOnlyForAPositiveCount)
{
    support::app();
    for (int count : {0, -3, 1}) {
        bool ran = false;
        // A zero-delay timer only fires when events are processed, so it must not run for counts 0
        // and -3.
        QTimer::singleShot(0, [&ran] { ran = true; });
        myyield(count);
        EXPECT_EQ(ran, count > 0) << count;
        // Drains any timer that is still pending, so its lambda, which captures this pass's ran,
        // fires before that variable goes out of scope.
        QCoreApplication::processEvents();
    }
}

} // namespace
