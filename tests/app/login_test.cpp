// The login: refusals and their counting, the operator globals, the default permission
// strings, the screen test, the keys and the choice of the next window.
#include "app_fixture.h"

#include "app/w_login.h"
#include "runtime/application.h"
#include "runtime/keyboard.h"
#include "runtime/window.h"

#include <QApplication>

namespace {

class LoginTest : public apptest::AppRun {
protected:
    void SetUp() override
    {
        // Operator 0001 is level 8 with password Abc. 0002 and 0003 have states 1 and 2. 0004 has
        // a NULL password and state and an empty permission string.
        AppRun::SetUp();
        // Operators beside the delivered 9999: one per level and state the cases need.
        apptest::prepare_database(harness.database(), QStringLiteral(
            "INSERT INTO oper (id, name, passwd, lev, flag, prems) VALUES"
            " ('0001', '张三', 'Abc', '8', '0', '10100000'),"
            " ('0002', '李四', '1', '0', '1', NULL),"
            " ('0003', '王五', '1', '0', '2', NULL),"
            " ('0004', '赵六', NULL, '8', NULL, '');"));
    }

    // Returns the open login window, or throws so the test fails instead of using a null pointer.
    w_login &login()
    {
        auto *w = dynamic_cast<w_login *>(harness.window("w_login"));
        if (!w) throw std::runtime_error("w_login is not open");
        return *w;
    }
    void started() { start(); ASSERT_TRUE(harness.is_open("w_login")); }
    // Fills both fields and clicks the OK button, which is one login attempt.
    void attempt(const QString &code, const QString &password)
    {
        w_login &w = login();
        w.sle_1.setText(code);
        w.sle_2.setText(password);
        w.cb_1.click();
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
};

// One refused login: what is typed in and what the window should look like afterwards.
struct RefusalCase {
    const char *code;
    const char *password;
    // Text of the single box the refusal shows.
    const char *text;
    const char *code_after;      // sle_1 after the refusal
    const char *focus;           // control that has the focus afterwards
    const char *name_after;      // g_name after the refusal
};

TEST_F(LoginTest, EachRefusalShowsItsBoxEmptiesItsFieldsAndCounts)
{
    const RefusalCase cases[] = {
        {"0000", "x", "用户号不存在!", "", "sle_1", ""},
        {"0002", "1", "用户状态错!", "", "sle_1", "李四"},        // closed
        {"0003", "1", "用户状态错!", "", "sle_1", "王五"},        // disabled, right password
        {"9999", "407363", "用户密码错!", "9999", "sle_2", "系统管理员"},
        {"0001", "abc", "用户密码错!", "0001", "sle_2", "张三"},  // letter case counts
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.code);
        // Every case starts from fresh globals, a fresh application and a new connection, so each
        // attempt is counted as the first (v_try is 1).
        reset_globals();
        started();
        harness.clear_boxes();
        harness.answer_next("提示", rt::Ok);
        attempt(QString::fromUtf8(c.code), QString::fromUtf8(c.password));
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes()[0].title, "提示");
        EXPECT_EQ(harness.boxes()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(harness.boxes()[0].icon, rt::Icon::Information);
        w_login &w = login();
        EXPECT_EQ(w.sle_1.Text(), QString::fromUtf8(c.code_after));
        EXPECT_EQ(w.sle_2.Text(), "");
        // The focus returns to the field to retype. That is the code field when the code or state
        // is refused, and the password field, with the code kept, after a wrong password.
        EXPECT_EQ(focused(), w.control(QString::fromUtf8(c.focus))->widget());
        EXPECT_EQ(w.v_try, 1);
        // g_name is set once the operator is found, even when the login is then refused, while
        // g_oprid stays empty.
        EXPECT_EQ(g_name, QString::fromUtf8(c.name_after));
        EXPECT_EQ(g_oprid, "");
        rt::Application::instance().reset();
        apptest::drop_connection();
    }
}

// An empty code or an empty password only moves the focus to the code field. There is no box and
// the attempt is not counted.
TEST_F(LoginTest, EmptyFieldsOnlyMoveTheFocusToTheCodeField)
{
    started();
    w_login &w = login();
    w.sle_1.setText("");
    w.sle_2.setText("407362");
    w.sle_2.SetFocus();
    w.cb_1.click();
    EXPECT_EQ(focused(), w.sle_1.widget());

    w.sle_1.setText("9999");
    w.sle_2.setText("");
    w.sle_2.SetFocus();
    w.cb_1.click();
    EXPECT_EQ(focused(), w.sle_1.widget());

    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(w.v_try, 0);
}

TEST_F(LoginTest, ThreeRefusalsOfAnyKindLeaveTheWindowOpenTheFourthEndsTheRun)
{
    started();
    // Four answers are queued, one for each of the four refusal boxes.
    for (int i = 0; i < 4; ++i) harness.answer_next("提示", rt::Ok);
    attempt("0000", "x");
    attempt("0002", "1");
    attempt("9999", "bad");
    EXPECT_TRUE(harness.is_open("w_login"));
    EXPECT_EQ(login().v_try, 3);
    // Up to three refusals, of any kind, cause no pause.
    EXPECT_TRUE(harness.sleeps().empty());

    w_login &w = login();
    attempt("9999", "still bad");
    EXPECT_EQ(harness.boxes().back().text, "用户密码错!");
    EXPECT_EQ(w.sle_1.Text(), "9999");
    EXPECT_EQ(w.sle_2.Text(), "");
    // The fourth refusal still shows its box and empties the password, then pauses one second
    // before closing the login and ending the run.
    EXPECT_EQ(harness.sleeps(), std::vector<double>{1.0});
    EXPECT_FALSE(harness.is_open("w_login"));
    EXPECT_TRUE(harness.run_ended());
    EXPECT_EQ(harness.boxes().size(), 4u);
}

TEST_F(LoginTest, SuccessFillsTheGlobalsOpensMainAndClosesTheLogin)
{
    started();
    attempt("9999", "407362");
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(g_oprid, "9999");
    EXPECT_EQ(g_name, "系统管理员");
    EXPECT_EQ(g_lev, "9");
    EXPECT_EQ(g_passwd, "407362");
    EXPECT_FALSE(harness.is_open("w_login"));
    EXPECT_TRUE(harness.is_open("main"));
    EXPECT_FALSE(harness.run_ended());
    // main's open stored today as the business date, read xtcs and committed.
    EXPECT_EQ(committed("select current_data from xtcs"), "2025-06-15 00:00:00");
    EXPECT_EQ(g_xtrq, QDateTime(QDate(2025, 6, 15), QTime(0, 0)));
    EXPECT_EQ(xt_name.trimmed(), "会员");
    EXPECT_EQ(g_cardlen, 6);
    EXPECT_EQ(g_hkbz, "1");
    EXPECT_EQ(g_srtx, "3");
}

TEST_F(LoginTest, OperatorCodesAreComparedWithoutSurroundingBlanks)
{
    started();
    // The blanks around the code are trimmed before the lookup, and the stored code has none.
    attempt(" 9999 ", "407362");
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(g_oprid, "9999");
    EXPECT_TRUE(harness.is_open("main"));
}

TEST_F(LoginTest, NullStateAndNullPasswordDoNotRefuse)
{
    started();
    // 0004 has a NULL state and a NULL password and is let in with any password.
    attempt("0004", "anything");
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(g_oprid, "0004");
    EXPECT_TRUE(harness.is_open("main"));
}

struct PremsCase {
    const char *lev;
    const char *stored;     // SQL literal
    const char *expected;   // committed once the login is done
};

TEST_F(LoginTest, NullPermissionStringGetsTheLevelDefaultCommitted)
{
    const PremsCase cases[] = {
        {"9", "NULL", "1111111"},
        {"1", "NULL", "0000000"},
        {"0", "NULL", "1111000"},
        {"8", "NULL", "1010000"},
        {"7", "NULL", "<null>"},     // no default for an unknown level
        {"8", "''", ""},             // an empty string is left alone
        {"0", "'01'", "01"},
    };
    for (const PremsCase &c : cases) {
        SCOPED_TRACE(std::string(c.lev) + " " + c.stored);
        // Operator 0100 is replaced on each round. %2 is put in as raw SQL, so NULL stays unquoted
        // and strings keep their quotes.
        apptest::prepare_database(harness.database(),
            QStringLiteral("DELETE FROM oper WHERE id = '0100';"
                           "INSERT INTO oper (id, name, passwd, lev, flag, prems) "
                           "VALUES ('0100', 'x', 'p', '%1', '0', %2);").arg(c.lev, c.stored));
        started();
        attempt("0100", "p");
        EXPECT_TRUE(harness.is_open("main"));
        // A NULL column is reported as <null>, as the level-7 case shows. Only a NULL string gets
        // the level's default.
        EXPECT_EQ(committed("select prems from oper where id = '0100'"), QString::fromUtf8(c.expected));
        // 9999 already has a permission string, so its value is left untouched by every login.
        EXPECT_EQ(committed("select prems from oper where id = '9999'"), "11111111");
        rt::Application::instance().reset();
        apptest::drop_connection();
    }
}

// The width must be at least 1024. At 1023 the warning box appears before the login window and the
// run ends.
TEST_F(LoginTest, ScreenNarrowerThan1024IsRefused)
{
    harness.set_screen(1023, 768);
    harness.answer_next("注意", rt::Ok);
    start();
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].title, "注意");
    EXPECT_EQ(harness.boxes()[0].text, "屏幕分辨率必须等于或大于1024X768");
    EXPECT_FALSE(harness.is_open("w_login"));
    EXPECT_TRUE(harness.run_ended());
}

TEST_F(LoginTest, ScreenOf1024Passes)
{
    harness.set_screen(1024, 768);
    started();
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(LoginTest, EnterAndArrowKeysMoveTheFocus)
{
    started();
    w_login &w = login();
    // Enter moves from the code field to the password field and from the password field to OK. The
    // Up arrow moves back to the code field.
    w.sle_1.pressKey(rt::KeyEnter);
    EXPECT_EQ(focused(), w.sle_2.widget());
    w.sle_2.pressKey(rt::KeyUpArrow);
    EXPECT_EQ(focused(), w.sle_1.widget());
    w.sle_2.pressKey(rt::KeyEnter);
    EXPECT_EQ(focused(), w.cb_1.widget());

    // On the buttons the Down and Right arrows act as Tab, the Left arrow on 退出 goes back.
    w.cb_1.pressKey(rt::KeyDownArrow);
    // The arrow key's Tab is delivered as an event, so it has to be processed before the focus is
    // checked.
    harness.settle();
    EXPECT_EQ(focused(), w.cb_2.widget());
    w.cb_2.pressKey(rt::KeyLeftArrow);
    harness.settle();
    EXPECT_EQ(focused(), w.cb_1.widget());
    w.cb_1.pressKey(rt::KeyRightArrow);
    harness.settle();
    EXPECT_EQ(focused(), w.cb_2.widget());
    EXPECT_TRUE(harness.is_open("w_login"));
}

TEST_F(LoginTest, EnterOnTheOkButtonLogsIn)
{
    started();
    w_login &w = login();
    w.sle_1.setText("9999");
    w.sle_2.setText("407362");
    // Enter on OK logs in just as a click does.
    w.cb_1.pressKey(rt::KeyEnter);
    EXPECT_TRUE(harness.is_open("main"));
}

TEST_F(LoginTest, ExitButtonEndsTheRun)
{
    started();
    login().cb_2.click();
    EXPECT_TRUE(harness.run_ended());
    EXPECT_TRUE(harness.boxes().empty());
}

// The yearly job runs at the first login of a later calendar year only.
TEST(YearlyJob, DueOnlyWhenTodayIsInALaterYearThanTheBusinessDate)
{
    // Only the years are compared. 2024-12-31 against 2025-01-02 is due although the dates are two
    // days apart, and 2025-01-01 against 2025-12-31 is not due.
    struct Case { QDateTime business; QDate today; bool due; };
    const Case cases[] = {
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0)), QDate(2025, 1, 2), true},
        {QDateTime(QDate(2020, 6, 1), QTime(9, 0)), QDate(2025, 1, 1), true},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDate(2025, 12, 31), false},
        {QDateTime(), QDate(2025, 1, 2), false},                                   // NULL
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDate(2025, 12, 31), false},   // clock set back
    };
    for (const Case &c : cases)
        EXPECT_EQ(yearly_job_due(c.business, c.today), c.due) << c.business.toString().toStdString();
}

TEST_F(LoginTest, LaterYearRunsTheYearlyJobOtherwiseMain)
{
    harness.set_today(QDate(2025, 1, 2));
    // The yearly job's window runs its job at its first tick.
    harness.on_open(QStringLiteral("w_start"), [](rt::Window &w) { w.fireTimer(); });
    // Whatever the stored business date, the login ends with today at midnight stored, and w_start
    // opens only in the later-year case.
    const struct { const char *business; bool yearly; const char *stored; } cases[] = {
        {"'2024-12-31 00:00:00'", true, "2025-01-02 00:00:00"},
        {"'2025-01-01 00:00:00'", false, "2025-01-02 00:00:00"},
        {"NULL", false, "2025-01-02 00:00:00"},
        {"'2026-03-01 00:00:00'", false, "2025-01-02 00:00:00"},   // a business date ahead of the clock
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.business);
        apptest::prepare_database(harness.database(),
                                  QStringLiteral("UPDATE xtcs SET current_data = %1;").arg(c.business));
        // opened() keeps growing across the rounds, so only the windows opened after this point
        // belong to the current round.
        const size_t before = harness.opened().size();
        started();
        attempt("9999", "407362");
        const std::vector<QString> opened(harness.opened().begin() + long(before), harness.opened().end());
        const bool yearly = std::find(opened.begin(), opened.end(), "w_start") != opened.end();
        EXPECT_EQ(yearly, c.yearly);
        EXPECT_TRUE(harness.is_open("main"));
        EXPECT_FALSE(harness.is_open("w_login"));
        // After its job w_start has closed and main is open.
        EXPECT_FALSE(harness.is_open("w_start"));
        EXPECT_FALSE(harness.run_ended());
        EXPECT_EQ(committed("select current_data from xtcs"), c.stored);
        // Each round ends with a fresh application and connection, so the next round's login
        // starts clean.
        rt::Application::instance().reset();
        apptest::drop_connection();
    }
}

} // namespace
