// One birthday in every window: main's reminder line, the SMS window's lists of today's and
// tomorrow's birthdays and the cake of the member detail window and of both points windows
// agree on every day, for lunar and solar birthdays, 29 February and the turn of the year.
#include "core/globals.h"
#include "mainwindow/main.h"
#include "members/w_usermsg.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "shared/member_panel_window.h"
#include "sms/w_sms.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace {

struct Member {
    const char *id;
    const char *name;
    QDate shengri;             // the recorded birth date: month and day in 1980
    const char *srlx;
    const char *changshengri;  // as a record keeps it; nullptr for NULL
};

// What every window shows on one day.
struct Shown {
    QString line;              // main's reminder line
    QStringList today, tomorrow;   // the SMS window's lists, by name
    QStringList cake_usermsg, cake_addvalue, cake_usepoint;   // the members shown a cake

    bool operator==(const Shown &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Shown &s)
{
    const auto names = [](const QStringList &l) { return "{" + l.join(u',').toStdString() + "}"; };
    return os << s.line.toStdString() << " today" << names(s.today) << " tomorrow" << names(s.tomorrow)
              << " cake: w_usermsg" << names(s.cake_usermsg) << " w_addvalue" << names(s.cake_addvalue)
              << " w_usepoint" << names(s.cake_usepoint);
}

class BirthdayEverywhere : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as(QStringLiteral("9999"));
        run(QStringLiteral("update xtcs set jdbz = '7'"));
        g_hkbz = "1";
    }

    // The members of one day, and nobody else.
    void members(const std::vector<Member> &list)
    {
        run(QStringLiteral("delete from sell_user"));
        int n = 0;
        for (const Member &m : list) {
            support::member(QString::fromUtf8(m.id))
                .set("name", QString::fromUtf8(m.name))
                .set("shouji", QStringLiteral("1380000000%1").arg(++n))
                .set("shengri", QDateTime(m.shengri, QTime(0, 0)))
                .set("srlx", QString::fromUtf8(m.srlx))
                .set("changshengri", m.changshengri ? rt::Value(QString::fromUtf8(m.changshengri)) : rt::Value())
                .insert();
        }
    }

    static QStringList names(const rt::ListBox &lb)
    {
        QStringList out;
        for (int i = 1; i <= lb.TotalItems(); ++i) out << lb.Text(i).section(u'|', 1, 1);
        out.sort();
        return out;
    }

    // The SMS lists as the last refill of main's table left them, and the cake of each member
    // in the three member windows.
    Shown shown_beside(const QString &line, const std::vector<Member> &list)
    {
        Shown s;
        s.line = line;
        auto &sms = harness.open<w_sms>();
        s.today = names(sms.lb_dangri);
        s.tomorrow = names(sms.lb_ciri);
        rt::Close(&sms);
        for (const Member &m : list) {
            const QString id = QString::fromUtf8(m.id), name = QString::fromUtf8(m.name);
            auto &detail = harness.open<w_usermsg>(id);
            EXPECT_EQ(detail.p_4.Visible(), detail.p_6.Visible());
            if (detail.p_4.Visible()) s.cake_usermsg << name;
            rt::Close(&detail);
            const std::pair<const char *, QStringList *> panels[] = {{"w_addvalue", &s.cake_addvalue},
                                                                     {"w_usepoint", &s.cake_usepoint}};
            for (const auto &[window, cakes] : panels) {
                auto *panel = dynamic_cast<MemberPanelWindow *>(harness.open(QString::fromUtf8(window), id));
                EXPECT_TRUE(panel && panel->loadedCard() == id) << window << " " << m.id;
                if (!panel) continue;
                EXPECT_EQ(panel->p_4.Visible(), panel->p_6.Visible());
                if (panel->p_4.Visible()) *cakes << name;
                rt::Close(panel);
            }
        }
        for (QStringList *cakes : {&s.cake_usermsg, &s.cake_addvalue, &s.cake_usepoint}) cakes->sort();
        return s;
    }

    // What main's opening and then the other windows show on `day`.
    Shown shown_on(const QDate &day, const std::vector<Member> &list)
    {
        harness.set_now(QDateTime(day, QTime(10, 0)));
        members(list);
        auto &m = harness.open<main>();
        const QString line = m.st_12.Text();
        rt::Close(&m);
        return shown_beside(line, list);
    }

    // Every window agrees: the members of today's list, and only they, have a cake.
    static Shown expect(const char *line, QStringList today, QStringList tomorrow)
    {
        today.sort();
        tomorrow.sort();
        return {QString::fromUtf8(line), today, tomorrow, today, today, today};
    }
};

// Lunar 12-20 of lunar 2026 is 2027-01-27; lunar 2025's was 2026-02-07. Lunar 11-20 was
// 2026-01-08 and is again 2026-12-28; lunar 5-5 is 2012-06-23. 29 February falls on
// 28 February in a common year. A record's changshengri is what the yearly job stored at the
// year's first login: a program left running over New Year still holds last year's, and a
// database upgraded from an older schema holds none.
TEST_F(BirthdayEverywhere, MainTheSmsListsAndTheCakesAgreeOnEveryDay)
{
    const Member lunar{"000001", "腊月二十", QDate(1980, 12, 20), "农历", "2027-01-27"};
    const Member lunarLastYear{"000001", "腊月二十", QDate(1980, 12, 20), "农历", "2026-02-07"};
    const Member lunarTwice{"000010", "冬月二十", QDate(1980, 11, 20), "农历", "2026-01-08"};
    const Member solar{"000002", "六月廿三", QDate(1980, 6, 23), "公历", "2012-06-23"};
    const Member solarNext{"000003", "六月廿四", QDate(1980, 6, 24), "公历", "2012-06-24"};
    const Member leapDay2028{"000004", "二月廿九", QDate(1980, 2, 29), "公历", "2028-02-29"};
    const Member leapDay2027{"000004", "二月廿九", QDate(1980, 2, 29), "公历", "2027-02-28"};
    const Member newYear{"000005", "元旦", QDate(1980, 1, 1), "公历", "2012-01-01"};
    const Member secondJan{"000006", "一月二日", QDate(1980, 1, 2), "公历", "2012-01-02"};
    const Member noDateNull{"000007", "无年日", QDate(1980, 6, 23), "公历", nullptr};
    const Member noDateEmpty{"000008", "空年日", QDate(1980, 6, 24), "公历", ""};
    const Member lunarNoDate{"000009", "农历无年日", QDate(1980, 5, 5), "农历", nullptr};   // 2012-06-23

    const struct {
        const char *what;
        QDate day;
        std::vector<Member> members;
        Shown want;
    } rows[] = {
        {"a lunar birthday on its real day", QDate(2027, 1, 27), {lunar}, expect("1人 今日 1人", {"腊月二十"}, {})},
        {"a lunar birthday tomorrow", QDate(2027, 1, 26), {lunar}, expect("1人 今日无", {}, {"腊月二十"})},
        {"the solar day with the lunar month and day", QDate(2026, 12, 20), {lunarLastYear},
         expect("7日内无人过生日", {}, {})},
        {"a lunar day falling a second time in one solar year", QDate(2026, 12, 28), {lunarTwice},
         expect("1人 今日 1人", {"冬月二十"}, {})},
        {"a solar birthday today and one tomorrow", QDate(2012, 6, 23), {solar, solarNext},
         expect("2人 今日 1人", {"六月廿三"}, {"六月廿四"})},
        {"29 February in a leap year", QDate(2028, 2, 29), {leapDay2028}, expect("1人 今日 1人", {"二月廿九"}, {})},
        {"28 February in a leap year", QDate(2028, 2, 28), {leapDay2028}, expect("1人 今日无", {}, {"二月廿九"})},
        {"29 February in a common year", QDate(2027, 2, 28), {leapDay2027}, expect("1人 今日 1人", {"二月廿九"}, {})},
        {"27 February in a common year", QDate(2027, 2, 27), {leapDay2027}, expect("1人 今日无", {}, {"二月廿九"})},
        {"1 March in a common year", QDate(2027, 3, 1), {leapDay2027}, expect("7日内无人过生日", {}, {})},
        {"New Year's Eve", QDate(2012, 12, 31), {newYear, secondJan}, expect("2人 今日无", {}, {"元旦"})},
        {"1 January with last year's date", QDate(2013, 1, 1), {newYear, secondJan},
         expect("2人 今日 1人", {"元旦"}, {"一月二日"})},
        {"2 January with last year's date", QDate(2013, 1, 2), {newYear, secondJan},
         expect("1人 今日 1人", {"一月二日"}, {})},
        {"no date of this year kept", QDate(2012, 6, 23), {noDateNull, noDateEmpty, lunarNoDate},
         expect("3人 今日 2人", {"无年日", "农历无年日"}, {"空年日"})},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.what) + " " + r.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(shown_on(r.day, r.members), r.want);
        EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
    }
}

// Left running over New Year: main opened on New Year's Eve refreshes its line after each
// posting (result word "insert_ok") without a new login, and the SMS window's lists follow.
TEST_F(BirthdayEverywhere, MainLeftRunningOverNewYearCountsFromTheBirthDate)
{
    const Member secondJan{"000006", "一月二日", QDate(1980, 1, 2), "公历", "2012-01-02"};
    harness.set_now(QDateTime(QDate(2012, 12, 31), QTime(18, 0)));
    members({secondJan});
    auto &m = harness.open<main>();
    ASSERT_EQ(m.st_12.Text(), "1人 今日无");

    const struct {
        QDateTime now;
        Shown want;
    } rows[] = {
        {QDateTime(QDate(2013, 1, 1), QTime(9, 0)), expect("1人 今日无", {}, {"一月二日"})},
        {QDateTime(QDate(2013, 1, 2), QTime(9, 0)), expect("1人 今日 1人", {"一月二日"}, {})},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.now.toString(Qt::ISODate).toStdString());
        harness.set_now(r.now);
        auto *add = dynamic_cast<MemberPanelWindow *>(harness.open(QStringLiteral("w_addvalue"), secondJan.id));
        ASSERT_TRUE(add);
        add->sle_10.type(QStringLiteral("10"));
        harness.answer_next(QStringLiteral("提示"), rt::Ok);
        add->p_2.click();
        ASSERT_EQ(rt::message().StringParm, "insert_ok");
        harness.clear_boxes();
        harness.tick();
        ASSERT_EQ(rt::message().StringParm, "") << "main has refreshed";
        EXPECT_EQ(shown_beside(m.st_12.Text(), {secondJan}), r.want);
        EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
    }
}

// Left running past midnight with nothing posted: the next tick of main's timer counts from the
// new day, and the SMS window opened then lists the day's birthdays as today's.
TEST_F(BirthdayEverywhere, MainLeftRunningPastMidnightCountsFromTheNewDay)
{
    const Member newYear{"000005", "元旦", QDate(1980, 1, 1), "公历", "2012-01-01"};
    harness.set_now(QDateTime(QDate(2012, 12, 31), QTime(23, 59, 59)));
    members({newYear});
    auto &m = harness.open<main>();
    ASSERT_EQ(m.st_12.Text(), "1人 今日无");
    harness.set_now(QDateTime(QDate(2013, 1, 1), QTime(0, 0, 1)));
    harness.tick();
    EXPECT_EQ(shown_beside(m.st_12.Text(), {newYear}), expect("1人 今日 1人", {"元旦"}, {}));
    EXPECT_EQ(m.p_9.PictureName(), "image\\dcake.gif");
    EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
}

} // namespace
