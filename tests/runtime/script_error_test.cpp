// A runtime error a script does not catch ends that script, not the program: every entry into
// a script reports it in the system-error box, naming the script, and the program goes on.
#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/decimal.h"
#include "runtime/keyboard.h"
#include "runtime/transaction.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

rt::Decimal ratio() { return rt::Decimal(); }   // a conversion ratio of zero

// Each of its scripts divides by zero when `failing` names it.
class w_faulty : public rt::Window {
public:
    w_faulty()
    {
        create({
            RT_CONTROL(sle_1).at(10, 10, 300, 80).tab(10),
            RT_CONTROL(cb_1).at(10, 200, 300, 80).text("确定").tab(20),
        });
        bind(cb_1.onClicked, &w_faulty::cb_1_clicked);
        bind(sle_1.onModified, &w_faulty::sle_1_modified);
        bind(sle_1.onKey, &w_faulty::sle_1_key);
    }
    // Being static, this is shared by every w_faulty; TearDown clears it so that one test's choice
    // cannot reach the next.
    static inline QString failing;
    rt::SingleLineEdit sle_1;
    rt::CommandButton cb_1;
    int ticks = 0;

protected:
    void open() override
    {
        // The timer is started before fail("open"), so it is running even when open throws.
        Timer(1);
        fail("open");
    }
    void timer() override
    {
        // fail runs before the count, so a failing tick leaves ticks unchanged: the first test
        // expects 0 after one failing tick, then 2 after two clean ones.
        fail("timer");
        ++ticks;
    }
    void cb_1_clicked() { fail("clicked"); }
    void sle_1_modified() { fail("modified"); }
    void sle_1_key() { fail("key"); }

private:
    void fail(const char *script)
    {
        // Dividing by the zero Decimal from ratio() raises the runtime error each script entry
        // catches; the quotient is discarded.
        if (failing == QLatin1String(script)) rt::Decimal(1) / ratio();
    }
};
RT_REGISTER_WINDOW(w_faulty);

class ScriptErrors : public ::testing::Test {
protected:
    void TearDown() override { w_faulty::failing.clear(); }
    support::Harness harness;
};

TEST_F(ScriptErrors, ADivisionByZeroInATimerShowsTheBoxAndTheWindowGoesOnTicking)
{
    harness.show_script_errors();
    auto &w = harness.open<w_faulty>();
    w_faulty::failing = "timer";
    // The answer is queued under the box's title before the failing script shows the box.
    harness.answer_next("系统错误", rt::Ok);
    harness.tick();
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, "w_faulty.timer: Divide by zero");
    EXPECT_EQ(harness.boxes()[0].icon, rt::Icon::StopSign);
    EXPECT_EQ(w.ticks, 0);

    w_faulty::failing.clear();
    harness.tick();
    harness.tick();
    EXPECT_EQ(w.ticks, 2);
    EXPECT_TRUE(w.isOpen());
}

TEST_F(ScriptErrors, EveryScriptEntryCatchesTheErrorAndNamesTheScript)
{
    struct Case {
        const char *failing;
        std::function<void(support::Harness &)> act;
        const char *script;
    };
    const Case cases[] = {
        {"open", [](support::Harness &h) { h.open<w_faulty>(); }, "w_faulty.open"},
        {"clicked", [](support::Harness &h) { h.open<w_faulty>().cb_1.click(); }, "w_faulty.cb_1.clicked"},
        {"modified", [](support::Harness &h) {
             auto &w = h.open<w_faulty>();
             w.sle_1.type("12");
             w.sle_1.pressEnter();
         }, "w_faulty.sle_1.modified"},
        {"key", [](support::Harness &h) { h.open<w_faulty>().sle_1.pressKey(rt::KeyDownArrow); }, "w_faulty.sle_1.key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        // show_script_errors is called again after the reset and the recorded boxes are cleared,
        // so each case counts only its own single box.
        rt::Application::instance().reset();
        harness.show_script_errors();
        harness.clear_boxes();
        w_faulty::failing = QString::fromLatin1(c.failing);
        harness.answer_next("系统错误", rt::Ok);
        c.act(harness);
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(harness.boxes()[0].text, QString::fromLatin1(c.script) + ": Divide by zero");
        EXPECT_TRUE(harness.is_open("w_faulty"));
    }
}

TEST_F(ScriptErrors, TheApplicationsOpenScriptIsCaughtToo)
{
    harness.show_script_errors();
    harness.answer_next("系统错误", rt::Ok);
    // The lambda plays the application's open script; it throws before any window is opened.
    harness.start([] { rt::Decimal(5) / ratio(); });
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, "application.open: Divide by zero");
    EXPECT_TRUE(harness.run_ended());   // no window opened
}

TEST_F(ScriptErrors, TheCatchCommitsNothingTheScriptLeftPending)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = harness.database();
    sqlca.connect();
    ASSERT_EQ(sqlca.sqlcode, 0);
    harness.show_script_errors();
    harness.answer_next("系统错误", rt::Ok);
    // The update runs, then the division throws before commit. The committed value must still be
    // 6, so the catch did not commit the pending update.
    rt::runNamedScript("w_addvalue.p_2.clicked", [&] {
        sqlca.execute("UPDATE xtcs SET cardlen = 9");
        rt::Decimal(1) / ratio();
        sqlca.commit();
    });
    EXPECT_EQ(support::committedValue(harness.database(), "select cardlen from xtcs"), "6");
}

// A grid's scripts are entries too.
class w_grid : public rt::Window {
public:
    w_grid()
    {
        create({RT_CONTROL(dw_1).at(0, 0, 1000, 500).tab(10)});
        dw_1.Create(QStringLiteral("datawindow(processing=1)\n"
                                   "detail(height=68)\n"
                                   "table(column=(type=char(6) name=id))\n"
                                   "column(band=detail id=1 name=id x=9 y=4 width=300 height=60)\n"));
        // One row with id 000001 gives the click at row 1, column id a cell to land on.
        dw_1.SetItem(dw_1.InsertRow(0), QStringLiteral("id"), rt::Value("000001"));
        bind(dw_1.onClicked, &w_grid::dw_1_clicked);
    }
    rt::DataWindowControl dw_1;

protected:
    void dw_1_clicked() { rt::Decimal(1) / ratio(); }
};
RT_REGISTER_WINDOW(w_grid);

TEST_F(ScriptErrors, AGridsEventScriptIsCaughtToo)
{
    harness.show_script_errors();
    harness.answer_next("系统错误", rt::Ok);
    harness.open<w_grid>().dw_1.click(1, "id");
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, "w_grid.dw_1.clicked: Divide by zero");
}

TEST(ScriptErrorsInTests, FailTheTestNamingTheScript)
{
    // Without show_script_errors, the caught error becomes a non-fatal test failure whose message
    // names the script.
    EXPECT_NONFATAL_FAILURE(
        {
            support::Harness harness;
            w_faulty::failing = "clicked";
            harness.open<w_faulty>().cb_1.click();
            w_faulty::failing.clear();
        },
        "w_faulty.cb_1.clicked: Divide by zero");
}

} // namespace
