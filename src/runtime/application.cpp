/*
 * Keeps one process-wide record of open and closed windows and of script nesting depth, and sends
 * uncaught script errors to a replaceable handler or else to a system-error box. Windows report
 * when they open, close and are destroyed, and ScriptScope raises and lowers the depth. When the
 * depth falls back to zero, closed windows are scheduled for deletion and the run ends if no
 * window is open. start() must come before exec(), which returns 0 at once unless the run has
 * started and not ended.
 */
#include "runtime/application.h"

#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/runtimeerror.h"
#include "runtime/window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>

namespace rt {

Application &Application::instance()
{
    static Application a;
    return a;
}

void Application::start(const std::function<void()> &openScript)
{
    started_ = true;
    ended_ = false;
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false); // the run-end rule below decides
    Keyboard::install();
    useChineseStandardTexts();
    // This scope is what ends the run when no window was opened: its destructor brings the depth
    // to zero and checkEnd finds open_ empty, even when openScript is empty.
    ScriptScope scope;
    if (openScript) runNamedScript(QStringLiteral("application.open"), openScript);
}

bool useChineseStandardTexts()
{
    static QTranslator *translator = nullptr;
    // The translator is installed at most once; later calls only report whether that succeeded,
    // and with no application object nothing is attempted.
    if (translator || !QCoreApplication::instance()) return translator != nullptr;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *t = new QTranslator(QCoreApplication::instance());
    if (!t->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator pointer stays null on failure, so a later call tries to load again.
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

namespace {

ScriptErrorHandler &errorHandler()
{
    static ScriptErrorHandler h;
    return h;
}

} // namespace

ScriptErrorHandler setScriptErrorHandler(ScriptErrorHandler handler)
{
    // The old handler is returned so a caller, such as a test, can put it back afterwards.
    ScriptErrorHandler previous = std::move(errorHandler());
    errorHandler() = std::move(handler);
    return previous;
}

void reportScriptError(const QString &script, const QString &error)
{
    if (errorHandler()) {
        errorHandler()(script, error);
        return;
    }
    messagebox(QStringLiteral("系统错误"), QStringLiteral("%1: %2").arg(script, error), Icon::StopSign,
               Buttons::Ok);
}

bool runNamedScript(const QString &name, const std::function<void()> &body)
{
    ScriptScope scope;
    try {
        body();
        return true;
    } catch (const RuntimeError &e) {
        reportScriptError(name, e.text());
    } catch (const std::exception &e) {
        reportScriptError(name, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

int Application::exec()
{
    if (ended_ || !started_) return 0;
    return QCoreApplication::exec();
}

QWidget *Application::operatorWindow() const
{
    // The active window counts only if it is one of ours and visible; otherwise the newest visible
    // top-level window in open_ is used.
    if (auto *active = dynamic_cast<Window *>(QApplication::activeWindow()); active && active->isVisible()) return active;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if ((*it)->isVisible() && (*it)->isWindow()) return *it;
    return nullptr;
}

Window *Application::findOpen(const QString &name) const
{
    for (Window *w : open_)
        if (w->name().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

void Application::leaveScript()
{
    // Only the outermost script's end acts: depth 2 to 1 does nothing, 1 to 0 reaps and checks.
    if (--depth_ == 0) {
        reap();
        checkEnd();
    }
}

void Application::reap()
{
    // Only when no script runs: a closed window may still be on the stack of the script that
    // closed it, or of a script waiting in a nested event loop.
    if (keepClosed_ || depth_ > 0) return;
    const auto closed = closed_;
    closed_.clear();
    // The list is cleared first, so windows closed later start a new list; deleteLater leaves the
    // deletion to the event loop.
    for (Window *w : closed) w->deleteLater();
}

void Application::checkEnd()
{
    if (!started_ || ended_ || !open_.empty()) return;
    ended_ = true;
    if (onEnd_) onEnd_();
    else QCoreApplication::exit(0);
}

void Application::windowOpened(Window *w)
{
    // Reporting an already open window again adds no duplicate.
    if (std::find(open_.begin(), open_.end(), w) == open_.end()) open_.push_back(w);
}

void Application::windowClosed(Window *w)
{
    open_.erase(std::remove(open_.begin(), open_.end(), w), open_.end());
    closed_.push_back(w);
    // A close made outside any script ends the run at once if it was the last window; inside a
    // script, leaveScript does this later.
    if (depth_ == 0) {
        reap();
        checkEnd();
    }
}

void Application::windowDestroyed(Window *w)
{
    // A destroyed window leaves both lists, so neither keeps a dangling pointer.
    open_.erase(std::remove(open_.begin(), open_.end(), w), open_.end());
    closed_.erase(std::remove(closed_.begin(), closed_.end(), w), closed_.end());
}

void Application::reset()
{
    // Copies are iterated, so the loops are unaffected if discarding or deleting a window changes
    // the lists.
    const auto open = open_;
    for (Window *w : open) w->discard();
    const auto closed = closed_;
    for (Window *w : closed) delete w;
    open_.clear();
    closed_.clear();
    depth_ = 0;
    started_ = false;
    ended_ = false;
    onEnd_ = nullptr;
}

} // namespace rt
