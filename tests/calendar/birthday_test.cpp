// The upcoming-birthday table and the reminder line.
#include "calendar/birthday.h"
#include "calendar/changshengri.h"

#include "../mainwindow/db_fixture.h"

namespace {

struct CountdownCase {
    QDate today;
    QDate birth;
    const char *srlx;
    int expected;     // -1: no count
};

// The countdown runs from the recorded birth date alone, whatever date of this year a record
// keeps: a solar birthday on its month and day, a lunar one on its lunar day's solar date.
TEST(BirthdayCountdown, CountsRealDaysFromTheBirthDate)
{
    const CountdownCase cases[] = {
        {QDate(2011, 12, 30), QDate(1980, 1, 2), "公历", 3},
        {QDate(2011, 12, 30), QDate(1980, 1, 5), "公历", 6},
        {QDate(2012, 12, 30), QDate(1980, 1, 2), "公历", 3},      // a leap year: 366 days
        {QDate(2012, 6, 23), QDate(1980, 6, 23), "公历", 0},
        {QDate(2012, 6, 23), QDate(1980, 6, 25), "公历", 2},
        {QDate(2012, 6, 23), QDate(1980, 6, 5), "公历", 347},     // earlier this month: next year's
        {QDate(2013, 1, 1), QDate(1980, 1, 1), "公历", 0},        // the turn of the year
        {QDate(2013, 1, 1), QDate(1980, 1, 2), "", 1},            // any kind but lunar is solar
        {QDate(2013, 2, 27), QDate(1980, 2, 29), "公历", 1},      // 29 February on the 28th
        {QDate(2013, 2, 28), QDate(1980, 2, 29), "公历", 0},
        {QDate(2013, 3, 1), QDate(1980, 2, 29), "公历", 364},     // next year's 28 February
        {QDate(2012, 2, 28), QDate(1980, 2, 29), "公历", 1},      // a leap year keeps its 29th
        {QDate(2012, 2, 29), QDate(1980, 2, 29), "公历", 0},
        // Lunar 1-1 was 2012-01-23 and is 2013-02-10.
        {QDate(2012, 12, 30), QDate(1980, 1, 1), "农历", int(QDate(2012, 12, 30).daysTo(QDate(2013, 2, 10)))},
        // Lunar 12-01 of lunar 2012 is 2013-01-12, in January before the lunar New Year.
        {QDate(2013, 1, 8), QDate(1980, 12, 1), "农历", 4},
        {QDate(2013, 1, 12), QDate(1980, 12, 1), "农历  ", 0},
        {QDate(2012, 12, 1), QDate(1980, 12, 1), "农历", 42},     // not on the solar 1 December
        // 2012's leap fourth month repeats the numbers of the fourth: its 15th (2012-06-04) is
        // no birthday of lunar 4-15, which was 2012-05-05 and comes again on 2013-05-24.
        {QDate(2012, 6, 4), QDate(1980, 4, 15), "农历", int(QDate(2012, 6, 4).daysTo(QDate(2013, 5, 24)))},
        // The twelfth month of lunar 2012 has 29 days: its 30th runs on to New Year 2013-02-10.
        {QDate(2013, 1, 20), QDate(1980, 12, 30), "农历", 21},
        {QDate(2012, 6, 23), QDate(), "公历", -1},                // no birth date
        {QDate(2012, 12, 31), QDate(1899, 12, 31), "公历", -1},   // the no-date value
        {QDate(2050, 12, 1), QDate(1980, 8, 15), "农历", -1},     // next year beyond the calendar
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + c.birth.toString(Qt::ISODate).toStdString() +
                     " " + c.srlx);
        const auto d = birthday_countdown(c.today, c.birth, QString::fromUtf8(c.srlx));
        EXPECT_EQ(d.value_or(-1), c.expected);
        EXPECT_EQ(birthday_is_today(c.birth, QString::fromUtf8(c.srlx), c.today), c.expected == 0);
    }
}

class BirthdayTest : public maintest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        rebuild_shengritmp();
    }
};

TEST_F(BirthdayTest, RebuildOnAFreshDatabaseShowsNoBox)
{
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(value("select count(*) from shengri_tmp"), "0");
    EXPECT_EQ(birthdaycount(7), "7日内无人过生日");
}

TEST_F(BirthdayTest, TableListsMembersWithinTheDaysAndCommits)
{
    harness.set_today(QDate(2012, 12, 30));
    member("000001", "今天", "10", "1", 0, "1980-12-30", "公历", "2012-12-30");
    member("000002", "新年", "10", "2", 0, "1980-01-02", "公历", "2012-01-02");
    member("000003", "太远", "10", "3", 0, "1980-01-07", "公历", "2012-01-07");
    member("000004", "销户", "10", "4", 3, "1980-12-31", "公历", "2012-12-31");
    member("000005", "无日期", "10", "5", 0, "1899-12-31", "公历", "2012-12-31");
    member("000006", "无年日", "10", "6", 0, "1980-12-31", "公历", QString());   // an upgraded database's row
    rt::sqlca().commit();
    ins_shengritmp(7);
    EXPECT_EQ(committed("select group_concat(name || ':' || syts, ',') from (select * from shengri_tmp order by id)"),
              "今天:0,新年:3,无年日:1");
    EXPECT_EQ(committed("select shengri from shengri_tmp where id = '000002'"), "2012-01-02 00:00:00");
    EXPECT_EQ(birthdaycount(7), "3人 今日 1人");

    run(QStringLiteral("delete from sell_user where id = '000001'"));
    ins_shengritmp(7);
    EXPECT_EQ(birthdaycount(7), "2人 今日无");
    EXPECT_TRUE(harness.boxes().empty());
}

// The refill stands apart from what another window has pending: it joins that work without
// ending it, and a row the table refuses is told once and takes back the refill only.
TEST_F(BirthdayTest, TheRefillNeverEndsOtherWindowsPendingWork)
{
    harness.set_today(QDate(2012, 12, 30));
    member("000001", "今天", "10", "1", 0, "1980-12-30", "公历", "2012-12-30");
    rt::sqlca().commit();
    ins_shengritmp(7);
    ASSERT_EQ(committed("select count(*) from shengri_tmp"), "1");

    run(QStringLiteral("insert into jfsp (jfsp, frist) values ('未保存', 0)"));
    member("000002", "明天", "10", "2", 0, "1980-12-31", "公历", "2012-12-31");
    ins_shengritmp(7);
    EXPECT_EQ(birthdaycount(7), "2人 今日 1人");
    EXPECT_EQ(committed("select count(*) from jfsp where jfsp = '未保存'"), "0");
    EXPECT_EQ(committed("select count(*) from shengri_tmp"), "1");

    run(QStringLiteral("create temp trigger refuse_row before insert on shengri_tmp when new.id = '000002' "
                       "begin select raise(abort, 'work table full'); end"));
    harness.answer_next("数据库错误", rt::Ok);
    ins_shengritmp(7);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_TRUE(harness.boxes()[0].text.contains("work table full"));
    EXPECT_EQ(birthdaycount(7), "2人 今日 1人") << "the table as the last refill left it";
    EXPECT_EQ(value("select count(*) from jfsp where jfsp = '未保存'"), "1");
    EXPECT_EQ(committed("select count(*) from jfsp where jfsp = '未保存'"), "0");
    rt::sqlca().commit();
    EXPECT_EQ(committed("select count(*) from jfsp where jfsp = '未保存'"), "1");
}

// A lunar birthday between 1 January and the lunar New Year is reminded like a solar one on
// the same day, whatever date its record kept.
TEST_F(BirthdayTest, ALunarBirthdayInJanuaryIsListed)
{
    harness.set_today(QDate(2013, 1, 8));
    member("000001", "农历", "0", "0", 0, "1980-12-01", "农历", "2014-01-01");
    member("000002", "公历", "0", "0", 0, "1980-01-12", "公历", "2013-01-12");
    rt::sqlca().commit();
    ins_shengritmp(7);
    EXPECT_EQ(committed("select group_concat(name || ':' || syts, ',') from (select * from shengri_tmp order by id)"),
              "农历:4,公历:4");
}

// The refill counts each kind and day of birth once for all members born on it: every member's
// row holds the countdown and date of its own birthday, as the member windows count it (a kind
// "农历" with blanks around it lunar, a missing kind solar, 29 February on the 28th in a year
// without it), around the turn of the year and in years with a leap month.
TEST_F(BirthdayTest, EveryMembersRowHoldsItsOwnBirthdaysCountdown)
{
    const struct { QDate shengri; const char *srlx; } born[] = {
        {QDate(1980, 1, 1), "公历"},   {QDate(1980, 1, 1), "农历"},    {QDate(1980, 2, 29), "公历"},
        {QDate(1980, 2, 29), "农历"},  {QDate(1980, 4, 15), "农历"},   {QDate(1980, 12, 30), "农历"},
        {QDate(1980, 12, 31), "公历"}, {QDate(1980, 5, 20), "农历 "},  {QDate(1980, 5, 20), "\u3000农历"},
        {QDate(1980, 5, 20), "公历"},  {QDate(1980, 11, 20), "农历"},  {QDate(1980, 6, 10), nullptr},
        {QDate(1980, 1, 31), "农历"},
    };
    int n = 0;
    for (const auto &b : born) {
        const QString id = QStringLiteral("%1").arg(++n, 6, 10, QChar(u'0'));
        member(id, id, "1", "1", 0, b.shengri.toString(Qt::ISODate), QString::fromUtf8(b.srlx ? b.srlx : ""));
        if (!b.srlx) run(QStringLiteral("update sell_user set srlx = null where id = :id"), {{"id", id}});
    }
    rt::sqlca().commit();
    // New Year's Eve and the days after it, 28 February of a year without the 29th, a day of
    // 2012's leap fourth month and one of 2023's leap second month.
    for (const QDate today : {QDate(2012, 12, 30), QDate(2013, 1, 8), QDate(2013, 2, 28), QDate(2012, 6, 4),
                              QDate(2023, 3, 25), QDate(2026, 1, 1)}) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        harness.set_today(today);
        for (const int days : {400, 30}) {
            QStringList expected, listed;
            n = 0;
            // Each row shows the birth date's month and day in this year, whatever the kind, as a
            // solar birthday falls.
            for (const auto &b : born) {
                const std::optional<int> syts = birthday_countdown(today, b.shengri, QString::fromUtf8(b.srlx));
                ASSERT_TRUE(syts);
                if (*syts < days)
                    expected << QStringLiteral("%1 %2 %3 %4").arg(++n, 6, 10, QChar(u'0')).arg(*syts)
                                    .arg(changshengri_in_year(b.shengri.toString(Qt::ISODate), QStringLiteral("公历"), today.year())
                                             .toString(Qt::ISODate),
                                         QString::fromUtf8(b.srlx ? b.srlx : ""));
                else
                    ++n;
            }
            ins_shengritmp(days);
            rt::sqlca().for_each_row(QStringLiteral("select id, syts, shengri, srlx from shengri_tmp order by id"), {},
                                     [&](const rt::Row &r) {
                                         listed << r["id"].toString() + u' ' + r["syts"].toString() + u' '
                                                       + r["shengri"].toString().left(10) + u' ' + r["srlx"].toString();
                                     });
            EXPECT_EQ(listed.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << days << " days";
        }
    }
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(BirthdayTest, BirthdayExactlyTheDaysAheadIsNotListed)
{
    harness.set_today(QDate(2012, 6, 23));
    member("000001", "三天", "0", "0", 0, "1980-06-26", "公历", "2012-06-26");
    member("000002", "两天", "0", "0", 0, "1980-06-25", "公历", "2012-06-25");
    ins_shengritmp(3);
    EXPECT_EQ(birthdaycount(3), "1人 今日无");
    ins_shengritmp(0);
    EXPECT_EQ(birthdaycount(0), "0日内无人过生日");
}

} // namespace
