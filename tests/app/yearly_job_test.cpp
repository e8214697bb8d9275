// The yearly job's data step: ages, this year's birthdays and the new business year, all
// committed together.
#include "app_fixture.h"

#include "app/yearly_job.h"
#include "support/waits.h"

#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class YearlyJobData : public apptest::AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        harness.set_today(QDate(2026, 1, 3));
        apptest::prepare_database(harness.database(),
            "UPDATE xtcs SET current_data = '2025-12-30 00:00:00';"
            "INSERT INTO sell_user (id, name, nl, shengri, srlx, changshengri) VALUES"
            " ('000001', 'a', '30', '1980-05-12 00:00:00', '公历', '2025-05-12 00:00:00'),"
            " ('000002', 'b', NULL, '2000-02-29 00:00:00', '公历', NULL),"
            " ('000003', 'c', '0', '1990-08-15 00:00:00', '农历', NULL),"
            " ('000004', 'd', '-3', '1990-08-15 00:00:00', '农历', '2026-09-30 00:00:00'),"
            " ('000005', 'e', '45', '1990-04-01 00:00:00', '农历', '2025-05-01 00:00:00'),"
            " ('000006', 'f', '9', NULL, NULL, '2024-01-01 00:00:00'),"
            " ('000007', 'g', '99', '1899-12-31 00:00:00', '公历', '2024-02-02 00:00:00'),"
            " ('000008', 'h', ' 30', NULL, NULL, NULL),"
            " ('000009', 'i', 'abc', NULL, NULL, NULL),"
            " ('000010', 'j', '3岁', NULL, NULL, NULL);");
        connect_to();
    }
    QString age(const char *id) const
    {
        return committed(QStringLiteral("select nl from sell_user where id = '%1'").arg(id).toUtf8().constData());
    }
    QString birthday(const char *id) const
    {
        return committed(QStringLiteral("select substr(changshengri, 1, 10) from sell_user where id = '%1'")
                             .arg(id).toUtf8().constData());
    }
    void expect_done_once()
    {
        const struct { const char *id, *nl, *changshengri; } rows[] = {
            {"000001", "31", "2026-05-12"},   // solar: this year, whatever was stored
            {"000002", "<null>", "2026-02-28"},   // 29 February in a year without it
            {"000003", "0", "2026-09-25"},    // lunar 8-15 in lunar 2026
            {"000004", "-3", "2026-09-30"},   // lunar, already moved into this year: kept
            {"000005", "46", "2026-05-17"},   // lunar, stored in another year: recomputed
            {"000006", "10", "2024-01-01"},   // no birth date: not visited
            {"000007", "100", "2024-02-02"},  // the no-date birth date: not visited
            {"000008", "31", "<null>"},       // an age with a blank before it is still a number
            {"000009", "abc", "<null>"},      // no number: left as it is
            {"000010", "3岁", "<null>"},
        };
        for (const auto &r : rows) {
            SCOPED_TRACE(r.id);
            EXPECT_EQ(age(r.id), r.nl);
            EXPECT_EQ(birthday(r.id), r.changshengri);
        }
        EXPECT_EQ(committed("select current_data from xtcs"), "2026-01-03 00:00:00");
    }
};

TEST_F(YearlyJobData, AgesBirthdaysAndTheBusinessYearAreCommitted)
{
    int members = 0;
    std::vector<yearly_step> steps;
    const yearly_outcome r = yearly_job_data(QDate(2026, 1, 3), [&](yearly_step s) {
        steps.push_back(s);
        if (s == yearly_step::member) ++members;
        return true;
    });
    EXPECT_EQ(r, yearly_outcome::done);
    EXPECT_EQ(members, 5);
    EXPECT_EQ(steps.front(), yearly_step::ages);
    EXPECT_EQ(steps.back(), yearly_step::committed);
    expect_done_once();
    EXPECT_TRUE(harness.boxes().empty());
}

// Cut off between any two steps, the job leaves the old year in the file; run again, it raises
// every age exactly once.
TEST_F(YearlyJobData, ARunCutOffAnywhereIsRunAgainWithoutRaisingAgesTwice)
{
    for (int stopAt = 1; stopAt <= 6; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int seen = 0;
        const yearly_outcome r = yearly_job_data(QDate(2026, 1, 3), [&](yearly_step s) {
            return s == yearly_step::committed || ++seen < stopAt;
        });
        ASSERT_EQ(r, yearly_outcome::interrupted);
        // The run ends there: the connection goes away with its pending work.
        apptest::drop_connection();
        EXPECT_EQ(age("000001"), "30");
        EXPECT_EQ(birthday("000001"), "2025-05-12");
        EXPECT_EQ(committed("select current_data from xtcs"), "2025-12-30 00:00:00");
        connect_to();
    }
    ASSERT_EQ(yearly_job_data(QDate(2026, 1, 3)), yearly_outcome::done);
    expect_done_once();
}

// A failed step takes everything back, shows the database's text and then says which step
// failed, that nothing changed, and what the operator can do.
TEST_F(YearlyJobData, AFailedStepRollsEverythingBackAndSaysWhy)
{
    struct Case { const char *trigger, *step; bool heldReader; } cases[] = {
        {"create trigger t before update of nl on sell_user begin select raise(abort, 'read only'); end",
         "增加会员年龄", false},
        {"create trigger t before update on xtcs begin select raise(abort, 'read only'); end", "更新营业日期", false},
        // One member's birthday cannot be written: refused alone, or with the whole transaction
        // ended by the database (as a full disk may end it), which took the raised ages with it.
        {"create trigger t before update of changshengri on sell_user when old.id = '000003' "
         "begin select raise(abort, 'database or disk is full'); end",
         "更新会员生日提醒日期", false},
        {"create trigger t before update of changshengri on sell_user when old.id = '000003' "
         "begin select raise(rollback, 'database or disk is full'); end",
         "更新会员生日提醒日期", false},
        {nullptr, "保存年度处理结果", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger ? c.trigger : c.step);
        harness.clear_boxes();
        rt::sqlca().execute("drop trigger if exists t");
        if (c.trigger) rt::sqlca().execute(c.trigger);
        rt::sqlca().commit();
        std::optional<support::HeldReadLock> reader;
        if (c.heldReader) reader.emplace(harness.database());
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("年度处理失败", rt::Ok);
        EXPECT_EQ(yearly_job_data(QDate(2026, 1, 3)), yearly_outcome::failed);
        reader.reset();
        ASSERT_EQ(harness.boxes().size(), 2u);
        EXPECT_EQ(harness.boxes()[0].title, "数据库错误");
        EXPECT_EQ(harness.boxes()[1].title, "年度处理失败");
        EXPECT_TRUE(harness.boxes()[1].text.contains(QString("“%1”").arg(c.step))) << harness.boxes()[1].text.toStdString();
        EXPECT_TRUE(harness.boxes()[1].text.contains("均未改动"));
        EXPECT_TRUE(harness.boxes()[1].text.contains("重新登录"));
        EXPECT_EQ(age("000001"), "30");
        EXPECT_EQ(birthday("000003"), "<null>");
        EXPECT_EQ(committed("select current_data from xtcs"), "2025-12-30 00:00:00");
    }
}

TEST_F(YearlyJobData, NoMemberWithABirthDateStillMovesTheYear)
{
    rt::sqlca().execute("delete from sell_user");
    rt::sqlca().commit();
    EXPECT_EQ(yearly_job_data(QDate(2026, 1, 3)), yearly_outcome::done);
    EXPECT_EQ(committed("select current_data from xtcs"), "2026-01-03 00:00:00");
}

// A second counter that logged in on the same first day runs the job after the first one
// committed it: it finds the business date in this year and changes nothing.
TEST_F(YearlyJobData, ARunFindingTheYearDoneChangesNothing)
{
    ASSERT_EQ(yearly_job_data(QDate(2026, 1, 3)), yearly_outcome::done);
    EXPECT_EQ(yearly_job_data(QDate(2026, 1, 3)), yearly_outcome::done);
    expect_done_once();
    EXPECT_FALSE(rt::sqlca().isConnected() && sqlite3_get_autocommit(rt::sqlca().handle()) == 0)
        << "nothing is left pending";
}

// Two counters on one file start the year at the same moment: the ages go up once.
TEST_F(YearlyJobData, TwoCountersStartingTheYearTogetherRunItOnce)
{
    apptest::drop_connection();
    // Two counters wait for each other's write as the program does.
    rt::Transaction::setBusyWaitMs(support::wait_ms(rt::Transaction::kDefaultBusyWaitMs));
    const QString file = harness.database();
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (pid_t &child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) > 0) {}
            rt::sqlca().database = file;
            rt::sqlca().connect();
            _exit(rt::sqlca().sqlcode == 0 && yearly_job_data(QDate(2026, 1, 3)) == yearly_outcome::done ? 0 : 1);
        }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    expect_done_once();
}

} // namespace
