#include "runtime/application.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/window.h"
#include "support/harness.h"
#include "support/waits.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts its ticks, like main's clock refresh.
class w_clock : public rt::Window {
public:
    int ticks = 0;
protected:
    void open() override { Timer(0.01); }
    void timer() override { ++ticks; }
};

// Its timer shows a box (first tick only) or opens a response window.
class w_poller : public rt::Window {
public:
    enum Mode { ShowBox, OpenResponse } mode = ShowBox;
    int entered = 0;     // timer scripts started
    int nested = 0;      // timer scripts started while one was running
    bool running = false;
    bool afterResponse = false;
protected:
    void open() override { Timer(0.01); }
    void timer() override
    {
        ++entered;
        if (running) ++nested;
        running = true;
        if (entered == 1) {
            if (mode == ShowBox) rt::messagebox("提示", "请刷卡");
            else {
                rt::Open("w_modal");
                afterResponse = true;
            }
        }
        running = false;
    }
};

// A response window that closes itself once the clock window has ticked a few times.
class w_modal : public rt::Window {
public:
    w_modal() : rt::Window(rt::WindowKind::Response) {}
    static inline std::function<bool()> done;
protected:
    void open() override { Timer(0.01); }
    void timer() override
    {
        if (done && done()) rt::CloseWithReturn(this, "sell_ok");
    }
};

RT_REGISTER_WINDOW(w_clock);
RT_REGISTER_WINDOW(w_poller);
RT_REGISTER_WINDOW(w_modal);

// Real timers and the runtime's own waiting (no test hook), with a guard against hanging.
class RealTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::Application::instance().setManualTimers(false);
        rt::setWindowOpenedHook(nullptr);
        clock = static_cast<w_clock *>(rt::Open("w_clock"));
        poller = static_cast<w_poller *>(rt::Open("w_poller"));
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    }
    // Runs the event loop until `done`; false when the guard had to stop it.
    bool runUntil(const std::function<bool()> &done)
    {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] { if (done()) loop.quit(); });
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(1); });
        check.start(1);
        guard.start(support::wait_ms(20000));
        return loop.exec() == 0;
    }
    support::Harness harness;
    w_clock *clock = nullptr;
    w_poller *poller = nullptr;
    QTimer guard;
};

TEST_F(RealTimers, KeepFiringWhileAMessageBoxIsOpenAndNeverReenter)
{
    int ticksWhileBoxOpen = 0;
    rt::setMessageBoxHandler([&](const QString &, const QString &, rt::Icon, rt::Buttons, int def) {
        // The box stays open until the other window's timer has ticked three times.
        const int start = clock->ticks;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] { if (clock->ticks >= start + 3) loop.quit(); });
        QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(1); });
        check.start(1);
        guard.start(support::wait_ms(20000));
        EXPECT_EQ(loop.exec(), 0) << "the clock window's timer stopped while the box was open";
        ticksWhileBoxOpen = clock->ticks - start;
        return def;
    });
    ASSERT_TRUE(runUntil([&] { return poller->entered >= 2; }));
    EXPECT_GE(ticksWhileBoxOpen, 3);
    EXPECT_EQ(poller->nested, 0);
}

TEST_F(RealTimers, KeepFiringWhileAResponseWindowIsOpenAndTheOpenerWaits)
{
    poller->mode = w_poller::OpenResponse;
    int startTicks = -1;
    w_modal::done = [&] {
        if (startTicks < 0) startTicks = clock->ticks;
        EXPECT_FALSE(poller->afterResponse);   // the opening script waits
        return clock->ticks >= startTicks + 3 && poller->entered == 1;
    };
    ASSERT_TRUE(runUntil([&] { return poller->afterResponse; }));
    EXPECT_GE(clock->ticks, startTicks + 3);
    EXPECT_EQ(poller->nested, 0);
    EXPECT_EQ(rt::message().StringParm, "sell_ok");
    w_modal::done = nullptr;
}

TEST(ManualTimers, TickFiresEveryRunningTimerAndZeroStopsIt)
{
    support::Harness harness;
    auto &clock = harness.open<w_clock>();
    EXPECT_DOUBLE_EQ(clock.timerInterval(), 0.01);
    harness.tick();
    harness.tick();
    EXPECT_EQ(clock.ticks, 2);
    clock.Timer(0);
    harness.tick();
    clock.fireTimer();
    EXPECT_EQ(clock.ticks, 2);
}

TEST(ManualTimers, AClosedWindowGetsNoTick)
{
    support::Harness harness;
    auto &clock = harness.open<w_clock>();
    rt::Close(&clock);
    clock.fireTimer();
    EXPECT_EQ(clock.ticks, 0);
}

} // namespace

namespace {

// Ticks given while a box or a response window is open reach every other window; the window
// whose timer script is waiting gets none.
TEST(ManualTimers, TicksDuringABoxReachOtherWindowsButNotTheWaitingScript)
{
    support::Harness harness;
    auto &clock = harness.open<w_clock>();
    auto &poller = harness.open<w_poller>();
    rt::setMessageBoxHandler([&](const QString &, const QString &, rt::Icon, rt::Buttons, int def) {
        for (int i = 0; i < 3; ++i) harness.tick();
        return def;
    });
    harness.tick();
    EXPECT_EQ(clock.ticks, 4);
    EXPECT_EQ(poller.entered, 1);
    EXPECT_EQ(poller.nested, 0);
}

TEST(ManualTimers, TicksDuringAResponseWindowReachOtherWindowsButNotTheWaitingScript)
{
    support::Harness harness;
    auto &clock = harness.open<w_clock>();
    auto &poller = harness.open<w_poller>();
    poller.mode = w_poller::OpenResponse;
    harness.on_open<w_modal>([&](w_modal &m) {
        for (int i = 0; i < 3; ++i) harness.tick();
        EXPECT_FALSE(poller.afterResponse);
        rt::Close(&m);
    });
    harness.tick();
    EXPECT_EQ(clock.ticks, 4);
    EXPECT_EQ(poller.entered, 1);
    EXPECT_EQ(poller.nested, 0);
    EXPECT_TRUE(poller.afterResponse);
}

} // namespace

namespace {

// Closes itself on its first tick.
class w_once : public rt::Window {
protected:
    void open() override { Timer(0.01); }
    void timer() override { rt::Close(this); }
};
RT_REGISTER_WINDOW(w_once);

TEST(RunEndWithEventLoop, TheEventLoopReturnsWhenTheLastWindowHasClosed)
{
    support::Harness harness;
    auto &a = rt::Application::instance();
    a.setManualTimers(false);
    a.setOnEnd(nullptr);   // as the program runs: leave the event loop
    a.start([] { rt::Open("w_once"); });
    ASSERT_FALSE(a.ended());
    QTimer guard;   // only against hanging
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(support::wait_ms(20000));
    EXPECT_EQ(a.exec(), 0);
    EXPECT_TRUE(a.ended());
    EXPECT_EQ(a.exec(), 0);   // ended: returns at once
}

} // namespace
