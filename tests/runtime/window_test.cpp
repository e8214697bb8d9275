/*
 * Tests how windows open, close, pass parameters through the shared message record and end the
 * run. A response window blocks its opener's script until it closes, and the harness's on_open
 * callbacks act inside that window while the opener waits. w_guarded's closequery decides whether
 * a close goes ahead. w_first closes itself and opens another window from one script, so the tests
 * can check that the run ends only when no window is open after the script returns.
 */
#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/message.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A response window that records what it received and closes with a word.
class w_child : public rt::Window {
public:
    w_child() : rt::Window(rt::WindowKind::Response)
    {
        create({RT_CONTROL(cb_1).at(10, 10, 200, 80).text("确定")});
        // The return word goes into message().StringParm, and the opener reads it once
        // OpenWithParm returns.
        cb_1.onClicked = [this] { rt::CloseWithReturn(this, "insert_ok"); };
    }
    rt::CommandButton cb_1;
    QString seenAtOpen;
    // Counts open() calls across all instances; tests reset it before they rely on it.
    static inline int opens = 0;
protected:
    void open() override
    {
        ++opens;
        // Reads the record at open time, when it still holds the parameter passed by the opener.
        seenAtOpen = rt::message().StringParm;
    }
};

class w_opener : public rt::Window {
public:
    w_opener() : rt::Window(rt::WindowKind::Main)
    {
        create({RT_CONTROL(cb_1).at(10, 10, 200, 80).text("打开")});
        cb_1.onClicked = [this] {
            steps << "before";
            // Returns only after w_child closes, so "after" logs the word w_child closed with.
            rt::OpenWithParm("w_child", "000123");
            steps << "after:" + rt::message().StringParm;
        };
    }
    rt::CommandButton cb_1;
    QStringList steps;
};

// A main window whose close the window itself may refuse.
class w_guarded : public rt::Window {
public:
    bool refuse = true;
    int closes = 0;
protected:
    // Any nonzero return refuses the close, and Close then returns -1.
    int closequery() override { return refuse ? 1 : 0; }
    // Counts only closes that go through, so refused attempts leave it unchanged.
    void close_event() override { ++closes; }
};

// Registration lets Open and harness.open find these classes by their names.
RT_REGISTER_WINDOW(w_child);
RT_REGISTER_WINDOW(w_opener);
RT_REGISTER_WINDOW(w_guarded);

// Login-like window: closes itself and opens the next window in the same script.
class w_first : public rt::Window {
public:
    w_first()
    {
        create({RT_CONTROL(cb_1).at(10, 10, 200, 80).text("确定"),
                RT_CONTROL(cb_2).at(300, 10, 200, 80).text("退出")});
        cb_1.onClicked = [this] {
            // Closing first and opening in the same script does not end the run, because the run
            // is checked only after the script returns.
            rt::Close(this);
            rt::Open("w_guarded");
        };
        cb_2.onClicked = [this] { rt::Close(this); };
    }
    rt::CommandButton cb_1, cb_2;
};
RT_REGISTER_WINDOW(w_first);

TEST(Windows, ResponseWindowHoldsTheOpenerUntilItClosesAndReturnsItsWord)
{
    support::Harness harness;
    auto &opener = harness.open<w_opener>();
    harness.on_open<w_child>([&](w_child &child) {
        EXPECT_EQ(child.seenAtOpen, "000123");
        EXPECT_EQ(child.parm(), "000123");
        // The callback runs while the opener's click handler is still blocked inside OpenWithParm.
        EXPECT_EQ(opener.steps, QStringList{"before"});   // the opener waits
        child.cb_1.click();
    });
    opener.cb_1.click();
    EXPECT_EQ(opener.steps, (QStringList{"before", "after:insert_ok"}));
    EXPECT_FALSE(harness.is_open("w_child"));
}

TEST(Windows, ParameterIsCapturedWhenTheWindowOpens)
{
    support::Harness harness;
    auto &opener = harness.open<w_opener>();
    harness.on_open<w_child>([&](w_child &child) {
        rt::message().StringParm = "changed later";
        // parm() holds the value captured at open, unaffected by the later change to the record.
        EXPECT_EQ(child.parm(), "000123");
        rt::Close(&child);
    });
    opener.cb_1.click();
    // A plain Close leaves the record as the last script set it.
    EXPECT_EQ(rt::message().StringParm, "changed later");
}

TEST(Windows, PlainOpenHandsNoParameterAndKeepsTheRecord)
{
    support::Harness harness;
    rt::message().StringParm = "reflash";
    auto &w = harness.open<w_guarded>();
    // A plain Open passes no parameter and leaves "reflash" in the record.
    EXPECT_EQ(w.parm(), "");
    EXPECT_EQ(rt::message().StringParm, "reflash");
}

TEST(Windows, UnknownNameOpensNothing)
{
    support::Harness harness;
    EXPECT_EQ(rt::Open("w_nosuchwindow"), nullptr);
    EXPECT_EQ(rt::OpenWithParm("w_nosuchwindow", "x"), nullptr);
    EXPECT_TRUE(rt::Application::instance().openWindows().empty());
    EXPECT_TRUE(harness.opened().empty());
}

TEST(Windows, OpeningAnOpenWindowAgainRunsNoSecondOpen)
{
    support::Harness harness;
    w_child::opens = 0;
    auto *first = harness.open("w_child");
    auto *second = harness.open("w_child");
    // The second open returns the window that is already open, and open() is not run again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(w_child::opens, 1);
}

TEST(Windows, CloseQueryCanRefuseTheClose)
{
    support::Harness harness;
    auto &w = harness.open<w_guarded>();
    EXPECT_EQ(rt::Close(&w), -1);
    EXPECT_TRUE(w.isOpen());
    w.refuse = false;
    // A close that goes through returns 1, and its word goes into the record.
    EXPECT_EQ(rt::CloseWithReturn(&w, "DEL_END"), 1);
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(w.closes, 1);
    EXPECT_EQ(rt::message().StringParm, "DEL_END");
    EXPECT_EQ(rt::Close(&w), -1);   // closing a closed window does nothing
    EXPECT_EQ(w.closes, 1);
}

TEST(Windows, ResponseWindowLeftOpenFailsTheTestInsteadOfBlocking)
{
    support::Harness harness;
    auto &opener = harness.open<w_opener>();
    // No callback for w_child: the harness reports it and closes it.
    EXPECT_NONFATAL_FAILURE(opener.cb_1.click(), "w_child");
    EXPECT_FALSE(harness.is_open("w_child"));
}

// The run ends when no window is open once the running script has returned.
TEST(RunEnd, ClosingOneWindowAndOpeningTheNextInOneScriptKeepsTheRunGoing)
{
    support::Harness harness;
    harness.start([] { rt::Open("w_first"); });
    ASSERT_FALSE(harness.run_ended());
    // window() returns a base pointer, so it is cast to reach cb_1.
    static_cast<w_first *>(harness.window("w_first"))->cb_1.click();
    EXPECT_FALSE(harness.run_ended());
    EXPECT_TRUE(harness.is_open("w_guarded"));
}

TEST(RunEnd, ClosingTheLastWindowEndsTheRun)
{
    support::Harness harness;
    harness.start([] { rt::Open("w_first"); });
    static_cast<w_first *>(harness.window("w_first"))->cb_2.click();
    EXPECT_TRUE(harness.run_ended());
}

TEST(RunEnd, AnOpenScriptThatOpensNoWindowEndsTheRun)
{
    support::Harness harness;
    harness.start([] { rt::Open("w_nosuchwindow"); });
    // The script opens no window, so the run ends as soon as it returns.
    EXPECT_TRUE(harness.run_ended());
}

TEST(RunEnd, TheCloseBoxGoesThroughTheScripts)
{
    support::Harness harness;
    harness.start([] { rt::Open("w_guarded"); });
    auto *w = static_cast<w_guarded *>(harness.window("w_guarded"));
    w->close();   // the close box
    // closequery refused, so the window stays open and the run goes on.
    EXPECT_TRUE(w->isOpen());
    EXPECT_FALSE(harness.run_ended());
    w->refuse = false;
    w->close();
    EXPECT_EQ(w->closes, 1);
    EXPECT_TRUE(harness.run_ended());
}

} // namespace
