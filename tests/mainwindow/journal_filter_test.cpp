// The journal grid's period bounds, filter and caption, and the stored period code.
#include "mainwindow/journal_filter.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/decimal.h"

#include <gtest/gtest.h>

namespace {

// One period entry and the day taken as today, with the start and end texts the bounds must have;
// the end is the day after the last day shown.
struct BoundsCase {
    const char *period;
    QDate today;
    const char *start;
    const char *end;
};

TEST(JournalPeriod, BoundsOfEachEntry)
{
    // Weeks start on Monday, so Sunday 2012-06-24 falls back to 06-18. The end is always the day
    // after today, crossing months and years: 2012-02-29 gives 03-01 and 2012-12-31 gives
    // 2013-01-01. The all-time entry, the blank entry and the custom entry given no days have an
    // empty start.
    const BoundsCase cases[] = {
        {"本月交易", QDate(2012, 6, 23), "2012-06-01", "2012-06-24"},
        {"本周交易", QDate(2012, 6, 24), "2012-06-18", "2012-06-25"},   // Sunday: the Monday before
        {"本周交易", QDate(2012, 6, 25), "2012-06-25", "2012-06-26"},   // Monday: itself
        {"本周交易", QDate(2012, 6, 30), "2012-06-25", "2012-07-01"},   // Saturday
        {"本年交易", QDate(2012, 1, 1), "2012-01-01", "2012-01-02"},
        {"本年交易", QDate(2012, 12, 31), "2012-01-01", "2013-01-01"},
        {"本日交易", QDate(2012, 2, 29), "2012-02-29", "2012-03-01"},
        {"全部时间段", QDate(2012, 6, 23), "", "2012-06-24"},
        {"", QDate(2012, 6, 23), "", "2012-06-24"},
        {"自定义周期", QDate(2012, 6, 23), "", "2012-06-24"},         // custom days not applied
    };
    for (const auto &c : cases) {
        // Today is passed in rather than read from the clock, so each row of the table gives the
        // same bounds on any day.
        const PeriodBounds b = journal_period_bounds(QString::fromUtf8(c.period), c.today);
        EXPECT_EQ(b.start, QString::fromUtf8(c.start)) << c.period << " " << c.today.toString().toStdString();
        EXPECT_EQ(b.end, QString::fromUtf8(c.end)) << c.period << " " << c.today.toString().toStdString();
    }
}

TEST(JournalPeriod, CustomPeriodEndsAfterItsLastDayAndIsWrittenInFull)
{
    const QDate today(2012, 6, 23);
    // The third argument switches the custom days on and gives their first and last day; the last
    // day 06-10 becomes the end 06-11.
    const PeriodBounds b = journal_period_bounds(kPeriodCustom, today, {true, "2012-06-01", "2012-06-10"});
    EXPECT_EQ(b.start, "2012-06-01");
    EXPECT_EQ(b.end, "2012-06-11");
    // A typed day without leading zeros still compares correctly with the journal's text.
    const PeriodBounds typed = journal_period_bounds(kPeriodCustom, today, {true, "2012-6-1", "2012-6-30"});
    EXPECT_EQ(typed.start, "2012-06-01");
    EXPECT_EQ(typed.end, "2012-07-01");
    // Other entries ignore the custom days.
    EXPECT_EQ(journal_period_bounds(kPeriodDay, today, {true, "2012-06-01", "2012-06-10"}).start, "2012-06-23");
}

TEST(JournalPeriod, StoredCodeSelectsItsEntry)
{
    // A blank or all-space code selects entry 5 and asks for it to be stored. Codes 0, 7 and 12
    // select entry 0 and are not stored. Spaces around a valid code are ignored.
    struct Case { const char *stored; int entry; bool store; };
    const Case cases[] = {{"", 5, true}, {"   ", 5, true}, {"1", 1, false}, {" 3 ", 3, false},
                          {"5", 5, false}, {"7", 0, false}, {"0", 0, false}, {"12", 0, false}};
    for (const auto &c : cases) {
        // The flag starts opposite to the expected value, so the check proves lscycle_entry writes
        // it in each case.
        bool store = !c.store;
        EXPECT_EQ(lscycle_entry(QString::fromUtf8(c.stored), &store), c.entry) << c.stored;
        EXPECT_EQ(store, c.store) << c.stored;
    }
    EXPECT_EQ(lscycle_code(kPeriodDay), "1");
    EXPECT_EQ(lscycle_code(kPeriodAll), "5");
    // The custom entry has no code, so choosing it leaves the stored code as it was.
    EXPECT_EQ(lscycle_code(kPeriodCustom), "");
}

TEST(JournalFilter, OperatorConditionOnlyForOneOperator)
{
    const PeriodBounds b{"2012-06-01", "2012-06-24"};
    // Choosing every operator adds no operator condition; a single operator adds one, with a
    // trailing space.
    EXPECT_EQ(journal_filter(b, kAllOperators), " rq >= '2012-06-01' and rq <= '2012-06-24'");
    EXPECT_EQ(journal_filter(b, "张三"), " rq >= '2012-06-01' and rq <= '2012-06-24' and czy = '张三' ");
}

TEST(JournalCaption, VariantsByPlace)
{
    const PeriodBounds all{"", "2012-06-24"};
    const PeriodBounds custom{"2012-06-01", "2012-06-24"};
    // The rule picks the bracket text. PeriodOrShort gives the full all-time entry but the short
    // form for other entries. ShortOnly is always short. WithCustomDays writes the start through
    // the day before the end, so an end of 06-24 shows 06-23.
    struct Case { QString period; CaptionRule rule; PeriodBounds b; const char *caption; };
    const Case cases[] = {
        {kPeriodAll, CaptionRule::PeriodOrShort, all, "所有操作员【全部时间段】交易情况明细"},
        {kPeriodAll, CaptionRule::ShortOnly, all, "所有操作员【全部】交易情况明细"},
        {kPeriodMonth, CaptionRule::PeriodOrShort, custom, "所有操作员【本月】交易情况明细"},
        {kPeriodCustom, CaptionRule::WithCustomDays, custom, "所有操作员【2012-06-01 至 2012-06-23】交易情况明细"},
        {kPeriodCustom, CaptionRule::ShortOnly, custom, "所有操作员【自定】交易情况明细"},
        {QString(), CaptionRule::PeriodOrShort, all, "所有操作员【】交易情况明细"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(journal_caption(c.period, kAllOperators, c.b, c.rule), QString::fromUtf8(c.caption));
}

// The filter on a grid of the journal: only the named operator's rows of the period remain,
// also for a name holding a quote.
TEST(JournalFilter, GridKeepsTheOperatorsRowsOfThePeriod)
{
    rt::DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    const struct { const char *rq; const char *czy; } rows[] = {
        {"2012-05-31 23:59:59", "O'Brien"}, {"2012-06-01 00:00:00", "O'Brien"}, {"2012-06-23 23:59:59", "O'Brien"},
        {"2012-06-24 00:00:00", "O'Brien"}, {"2012-06-10 10:00:00", "张三"}, {"2012-06-11 10:00:00", "O'Brien "},
    };
    for (const auto &r : rows) {
        // Row 0 appends at the end, so the kept rows stay in insertion order.
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("rq"), QString::fromUtf8(r.rq));
        dw.SetItem(row, QStringLiteral("czy"), QString::fromUtf8(r.czy));
    }
    const PeriodBounds month = journal_period_bounds(kPeriodMonth, QDate(2012, 6, 23));
    // Of six rows, two remain. 05-31 falls before the start. "2012-06-24 00:00:00" sorts above
    // '2012-06-24' because it is the longer text. 张三 and "O'Brien " with its trailing space are
    // other operators.
    ASSERT_EQ(dw.SetFilter(journal_filter(month, QStringLiteral("O'Brien"))), 1);
    ASSERT_EQ(dw.Filter(), 1);
    ASSERT_EQ(dw.RowCount(), 2);
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("rq")), "2012-06-01 00:00:00");
    EXPECT_EQ(dw.GetItemString(2, QStringLiteral("rq")), "2012-06-23 23:59:59");

    // Dropping the operator condition adds back 张三's row and the trailing-space row, both inside
    // the period.
    dw.SetFilter(journal_filter(month, kAllOperators));
    dw.Filter();
    EXPECT_EQ(dw.RowCount(), 4);
}

// The points of a journal row and the balance after it read alike in the grid: two decimals.
TEST(JournalGrid, PointsAndBalanceShowTwoDecimals)
{
    rt::DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    // The grid's format rounds to two places and pads whole numbers: 3.3333 shows 3.33, 1234.5678
    // shows 1234.57 and -88 shows -88.00.
    const struct { const char *fse, *ye, *fse_shown, *ye_shown; } cases[] = {
        {"25.5", "65.5", "25.50", "65.50"},
        {"-88", "0", "-88.00", "0.00"},
        {"3.3333", "1234.5678", "3.33", "1234.57"},
    };
    for (const auto &c : cases) {
        const long row = dw.InsertRow(0);
        // Decimal values are stored rather than text, so the rounding shown comes from the
        // column's display format.
        dw.SetItem(row, QStringLiteral("fse"), rt::Decimal::fromString(QString::fromUtf8(c.fse)));
        dw.SetItem(row, QStringLiteral("ye"), rt::Decimal::fromString(QString::fromUtf8(c.ye)));
        EXPECT_EQ(dw.getDisplayText(row, QStringLiteral("fse")), QString::fromUtf8(c.fse_shown)) << c.fse;
        EXPECT_EQ(dw.getDisplayText(row, QStringLiteral("ye")), QString::fromUtf8(c.ye_shown)) << c.ye;
    }
}

} // namespace
