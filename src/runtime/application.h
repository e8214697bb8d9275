#pragma once
// The application object's side of the runtime: which windows are open, when a script is
// running, and the rule that ends the run: the run ends when no window is open once the
// running script has returned (a script may close its own window and open the next one
// without ending the run in between).
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace rt {

class Window;

class Application {
public:
    static Application &instance();

    // Starts the run: `openScript` is the application's open event. Returns when that script
    // has returned; the run may have ended already (no window opened). The program then runs
    // the event loop until ended() unless it has ended.
    void start(const std::function<void()> &openScript);
    // Runs the event loop until the run ends; returns at once when it has ended already (the
    // open script opened no window). The program's main: start(open); return exec();
    int exec();
    bool started() const { return started_; }
    bool ended() const { return ended_; }
    // Called once when the run ends (the program quits its event loop here; the application's
    // destroy event runs after it). Default: leave the event loop.
    void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

    // Windows open now, in opening order.
    const std::vector<Window *> &openWindows() const { return open_; }
    Window *findOpen(const QString &name) const;
    // The window the operator works in: the active one of ours, else the newest one shown. A
    // box or a file dialog belongs to it, so that the window manager keeps it above that window
    // and gives that window its place back when it closes (not a modal window further down).
    QWidget *operatorWindow() const;

    // Timers: the program uses real timers. With manual timers (tests) Timer() only records
    // the interval and a tick is given by Window::fireTimer or Harness::tick.
    void setManualTimers(bool manual) { manualTimers_ = manual; }
    bool manualTimers() const { return manualTimers_; }

    // Closed windows are destroyed once the event loop gets back to them. Tests keep them until
    // reset(), so that a test may look at a window its own action closed.
    void setKeepClosedWindows(bool keep) { keepClosed_ = keep; }

    // Tests: closes every window without running its scripts, destroys them and starts afresh.
    void reset();

    // Script bookkeeping (used by ScriptScope).
    void enterScript() { ++depth_; }
    void leaveScript();
    int scriptDepth() const { return depth_; }

    // Window bookkeeping (used by Window).
    void windowOpened(Window *w);
    void windowClosed(Window *w);
    void windowDestroyed(Window *w);

private:
    Application() = default;
    void checkEnd();
    void reap();

    std::vector<Window *> open_;
    std::vector<Window *> closed_;
    std::function<void()> onEnd_;
    int depth_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool manualTimers_ = false;
    bool keepClosed_ = false;
};

// Marks the time a script runs: the run-end rule is checked when the outermost script returns.
class ScriptScope {
public:
    ScriptScope() { Application::instance().enterScript(); }
    ~ScriptScope() { Application::instance().leaveScript(); }
    ScriptScope(const ScriptScope &) = delete;
    ScriptScope &operator=(const ScriptScope &) = delete;
};

// Runtime errors a script does not catch (division by zero, array bounds, a null object) end
// that script, not the program: every entry into a script (events, timers, open, the
// application's start) catches them and reports them here, naming the script
// ("w_login.cb_1.clicked") and the error; then the program goes on. The catch commits and
// rolls back nothing: pending work stays pending, as it was when the error came.
//
// The program shows a system-error box (title "系统错误"); tests install a handler that turns
// the error into a failure naming the script (support::Harness).
using ScriptErrorHandler = std::function<void(const QString &script, const QString &error)>;
ScriptErrorHandler setScriptErrorHandler(ScriptErrorHandler handler);
void reportScriptError(const QString &script, const QString &error);

// The standard dialogs (files, folders, the calendar) and the message boxes' buttons speak the
// operator's language: Qt's own Chinese texts and the Chinese calendar names. Done by start();
// returns false when the installed Qt carries no Chinese texts.
bool useChineseStandardTexts();

// Runs `body` as the script `name`: within a ScriptScope, its uncaught errors reported.
// Returns false when the script ended on an error.
bool runNamedScript(const QString &name, const std::function<void()> &body);

// Runs one event script (a control's or window's handler) when there is one.
template <class F>
void runScript(const F &script, const QString &name = QStringLiteral("script"))
{
    if (!script) return;
    runNamedScript(name, [&] { script(); });
}

} // namespace rt
