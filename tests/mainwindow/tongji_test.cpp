// The period statistics into tongji_tmp.
#include "mainwindow/tongji.h"

#include "db_fixture.h"
#include "mainwindow/journal_filter.h"

#include <QFile>
#include <sqlite3.h>

namespace {

class TongjiTest : public maintest::DbTest {
protected:
    QString field(const char *column) { return value(QStringLiteral("select %1 from tongji_tmp").arg(QString::fromUtf8(column))); }
    const QDate today{2012, 6, 23};
};

// One journal of every kind, in and out of the period, under two operators.
void fixture_journal()
{
    using maintest::DbTest;
    struct Row { const char *rq; int code; const char *fse; const char *czy; };
    const Row rows[] = {
        {"2012-06-05 10:00:00", 2, "100", "甲"},   // added
        {"2012-06-05 10:01:00", 4, "-100", "甲"},  // its reversal
        {"2012-06-06 09:00:00", 2, "50.5", "甲"},
        {"2012-06-07 09:00:00", 2, "20", "乙"},
        {"2012-06-08 09:00:00", 1, "30", "甲"},    // used
        {"2012-06-08 09:05:00", 3, "-30", "甲"},   // its reversal
        {"2012-06-09 09:00:00", 1, "12.25", "乙"},
        {"2012-06-10 09:00:00", 6, "0", "甲"},     // issued
        {"2012-06-11 09:00:00", 5, "40", ""},      // closed, written off
        {"2012-06-12 09:00:00", 7, "8", "甲"},     // cleared
        {"2012-06-24 00:00:00", 2, "1000", "甲"},  // tomorrow's first moment: counted in the period
        {"2012-05-31 23:59:59", 2, "7", "甲"},     // before the month
    };
    for (const Row &r : rows)
        DbTest::journal(QString::fromUtf8(r.rq), r.code, r.fse, QString::fromUtf8(r.czy));
}

TEST_F(TongjiTest, MonthForAllOperatorsNetsReversals)
{
    member("000001", "甲", "300", "120.5", 0);
    member("000002", "乙", "50", "10", 0);
    member("000003", "丙", "40", "0", 3);
    fixture_journal();
    tongji_compute(kPeriodMonth, kAllOperators, today, {}, {});

    EXPECT_EQ(value("select count(*) from tongji_tmp"), "1");
    const struct { const char *column; const char *value; } expected[] = {
        {"jffse_all", "350"}, {"jfye_all", "130.5"}, {"jffse", "1070.5"}, {"jfsye", "12.25"},
        {"jffsbs_all", "4"}, {"jfsybs_all", "1"}, {"jffsbs", "3"}, {"jfsybs", "1"},
        {"jfkhs_all", "2"}, {"jfxhe_all", "1"}, {"jfkhs", "1"}, {"jfxhs", "1"},
        {"xhqcjf_all", "48"}, {"xhqcjf", "48"}, {"start_date", "2012-06-01"}, {"end_date", "2012-06-23"},
        {"czy", "所有操作员"},
    };
    for (const auto &e : expected) EXPECT_EQ(field(e.column), QString::fromUtf8(e.value)) << e.column;
}

TEST_F(TongjiTest, OneOperatorNarrowsOnlyThePeriodFigures)
{
    fixture_journal();
    tongji_compute(kPeriodMonth, QStringLiteral("乙"), today, {}, {});
    EXPECT_EQ(field("jffse"), "20");
    EXPECT_EQ(field("jfsye"), "12.25");
    EXPECT_EQ(field("xhqcjf"), "0");
    EXPECT_EQ(field("jffsbs_all"), "4");
    EXPECT_EQ(field("czy"), "乙");
    // No member with an open card: the sums over them stay empty.
    EXPECT_EQ(field("jfkhs_all"), "0");
    EXPECT_EQ(field("jffse_all"), "<null>");
}

TEST_F(TongjiTest, CustomPeriodOfOneDayAndWholeJournal)
{
    fixture_journal();
    tongji_compute(kPeriodCustom, kAllOperators, today, QStringLiteral("2012-06-05"), QStringLiteral("2012-06-05"));
    EXPECT_EQ(field("jffse"), "0");
    EXPECT_EQ(field("jffsbs"), "0");
    EXPECT_EQ(field("start_date"), "2012-06-05");
    EXPECT_EQ(field("end_date"), "2012-06-05");

    tongji_compute(kPeriodAll, kAllOperators, today, {}, {});
    EXPECT_EQ(value("select count(*) from tongji_tmp"), "1");
    EXPECT_EQ(field("start_date"), "2012-05-31");
    EXPECT_EQ(field("jffse"), "1077.5");
}

TEST_F(TongjiTest, AllPeriodsOnAnEmptyJournal)
{
    tongji_compute(kPeriodAll, kAllOperators, today, {}, {});
    EXPECT_EQ(field("start_date"), "");
    EXPECT_EQ(field("end_date"), "2012-06-23");
    EXPECT_EQ(field("jffse"), "0");
    EXPECT_EQ(field("jfsybs"), "0");
}

// The table is made once and then only emptied, with no box for an existing empty table; what
// another window left pending is neither committed nor rolled back.
TEST_F(TongjiTest, TableCreatedOnlyWhenMissingAndOthersPendingWorkStays)
{
    run(QStringLiteral("insert into jfsp (jfsp, frist) values ('未保存', 0)"));
    tongji_compute(kPeriodDay, kAllOperators, today, {}, {});
    run(QStringLiteral("delete from tongji_tmp"));
    tongji_compute(kPeriodDay, kAllOperators, today, {}, {});
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(value("select count(*) from tongji_tmp"), "1");
    EXPECT_EQ(value("select count(*) from jfsp where jfsp = '未保存'"), "1");
    EXPECT_EQ(committed("select count(*) from jfsp where jfsp = '未保存'"), "0");
    EXPECT_EQ(committed("select count(*) from tongji_tmp"), "<error>");
}

// With nothing else pending the row is committed at once, so the statistics window keeps no
// write while it is shown; a row the table refuses is told and takes back the refill only.
TEST_F(TongjiTest, TheRefillIsCommittedAtOnceAndAFailureTakesBackOnlyIt)
{
    rt::sqlca().commit();
    EXPECT_TRUE(tongji_compute(kPeriodDay, kAllOperators, today, {}, {}));
    EXPECT_EQ(committed("select count(*) from tongji_tmp"), "1");
    EXPECT_EQ(committed("select start_date from tongji_tmp"), "2012-06-23");

    run(QStringLiteral("insert into jfsp (jfsp, frist) values ('未保存', 0)"));
    run(QStringLiteral("create temp trigger refuse_row before insert on tongji_tmp "
                       "begin select raise(abort, 'work table full'); end"));
    harness.answer_next("数据库错误", rt::Ok);
    EXPECT_FALSE(tongji_compute(kPeriodMonth, kAllOperators, today, {}, {}));
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_TRUE(harness.boxes()[0].text.contains("work table full"));
    EXPECT_EQ(field("start_date"), "2012-06-23") << "the row of the last refill";
    EXPECT_EQ(value("select count(*) from jfsp where jfsp = '未保存'"), "1");
    EXPECT_EQ(committed("select count(*) from jfsp where jfsp = '未保存'"), "0");
}

// A figure that cannot be read (a sum beyond the money range) fails the refill: it is told
// once with the database's reason and the row of the last refill stays, never a row that shows
// the figure as 0.
TEST_F(TongjiTest, AFigureThatCannotBeReadFailsTheRefill)
{
    rt::sqlca().commit();
    ASSERT_TRUE(tongji_compute(kPeriodDay, kAllOperators, today, {}, {}));
    const struct {
        const char *figure;
        const char *rq;   // two rows of 900,000,000,000,000 points each: their sum is beyond the range
        int code;
    } cases[] = {
        {"the period's added points", "2012-06-05 10:00:00", 2},
        {"the whole journal's cleared points", "2011-01-05 10:00:00", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.figure);
        for (int i = 0; i < 2; ++i) journal(QString::fromUtf8(c.rq), c.code, "900000000000000", QStringLiteral("甲"));
        harness.clear_boxes();
        harness.answer_next("数据库错误", rt::Ok);
        EXPECT_FALSE(tongji_compute(kPeriodMonth, kAllOperators, today, {}, {}));
        EXPECT_EQ(harness.boxes().size(), 1u) << box_texts().join(u'\n').toStdString();
        EXPECT_EQ(field("start_date").toStdString(), "2012-06-23") << "the row of the last refill";
        rt::sqlca().rollback();
    }
}

// Another program holding the file for longer than the busy wait: the refill is not made, and
// the database-error box says why.
TEST_F(TongjiTest, AFileHeldByAnotherProgramIsTold)
{
    rt::sqlca().commit();
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(harness.database()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    rt::Transaction::setBusyWaitMs(0);
    harness.answer_next("数据库错误", rt::Ok);
    EXPECT_FALSE(tongji_compute(kPeriodDay, kAllOperators, today, {}, {}));
    rt::Transaction::setBusyWaitMs(rt::Transaction::kDefaultBusyWaitMs);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_TRUE(harness.boxes()[0].text.contains("locked")) << last_box().toStdString();
    EXPECT_EQ(committed("select count(*) from tongji_tmp"), "<error>");
}

} // namespace
