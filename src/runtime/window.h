#pragma once
// Windows: the base of every window of the system, opened and closed by name.
//
// - Kinds: main (an independent window), popup (modeless, the opener goes on), response
//   (modal for the whole application: Open returns only after it has closed), child (drawn
//   inside its opener).
// - Open("w_x") opens the window registered under that name; a name that no window answers
//   to opens nothing. Opening a window that is open already brings it to the front and runs no
//   open script again.
// - OpenWithParm puts the parameter into the message record; the window keeps its own copy,
//   taken when it opens (parm()), so later changes of message().StringParm do not change what
//   it received. A plain Open hands it no parameter (parm() is empty).
// - CloseWithReturn puts the result word into the message record when the window closes.
// - Timer(seconds) starts the window's timer (0 stops it). Timers of every window keep firing
//   while a response window or a message box is open; a tick that comes while the window's
//   own timer script is still running (it shows a box, or opens a response window) is
//   dropped, so a timer script never runs inside itself.
// - create() builds the controls from one table in layout units (layout.h).
#include "runtime/control.h"
#include "runtime/layout.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <typeinfo>
#include <vector>

class QEventLoop;
class QTimer;

namespace rt {

enum class WindowKind { Main, Popup, Response, Child };

// One line of a window's control table: kind, name, x, y, width, height in layout units,
// text, font, colours, picture and tab order (0: not in the Tab sequence).
struct ControlDef {
    ControlKind kind;
    Control *control;
    QString name;
    int x = 0, y = 0, width = 0, height = 0;
    QString text = {};
    Font font = {};
    QColor textColor = {};
    QColor backColor = {};
    QString picture = {};
    int tabOrder = 0;
};

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(WindowKind kind = WindowKind::Main, QWidget *parent = nullptr);
    ~Window() override;

    QString name() const { return name_; }
    WindowKind kind() const { return kind_; }
    // The string parameter the opener handed over (OpenWithParm), taken when the window opened.
    QString parm() const { return parm_; }
    bool isOpen() const { return open_; }

    // Appearance, as the window definition gives it.
    void setTitle(const QString &title) { setWindowTitle(title); }
    QString Title() const { return windowTitle(); }
    void setSizeUnits(int width, int height);
    void setBackColor(const QColor &c);
    void setIconPicture(const QString &picture);
    void setCentered(bool centered) { centered_ = centered; }
    void setDefaultFont(const Font &f);

    // Builds the controls from the table: each control is placed, named, given its text, font,
    // colours, picture and tab order. Earlier lines lie above later ones (the first control of
    // the list is drawn on top), and radio buttons inside a group box form one group.
    void create(std::initializer_list<ControlDef> defs);
    void create(const std::vector<ControlDef> &defs);
    const std::vector<Control *> &controls() const { return controls_; }
    Control *control(const QString &name) const;
    // The control that has the focus in this window, or null.
    Control *focusedControl() const;
    // Places a widget that is no control of the table (a grid, say) in layout units.
    void placeUnits(QWidget *w, int x, int y, int width, int height);

    // Timer: seconds between ticks, 0 stops.
    void Timer(double seconds);
    double timerInterval() const { return timerSeconds_; }
    // One tick of the timer, as the runtime gives it (tests call it directly).
    void fireTimer();

    // Runtime and test plumbing.
    void dispatchKey(int key);
    void controlKeyPressed(QKeyEvent *e);
    void controlKeyDone(QKeyEvent *e);
    void activate_for_test();
    void discard();   // closes without scripts (test reset)

protected:
    // Event scripts.
    virtual void open() {}
    virtual int closequery() { return 0; }   // 1 refuses the close
    virtual void close_event() {}
    virtual void timer() {}
    virtual void key(int key) {}
    virtual void activate() {}
    virtual void deactivate() {}

    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    friend struct WindowAccess;
    void place(const ControlDef &d);
    void groupRadioButtons();

    WindowKind kind_;
    QString name_;
    QString parm_;
    bool open_ = false;
    bool closing_ = false;
    bool centered_ = true;
    bool inTimer_ = false;
    double timerSeconds_ = 0;
    QTimer *qtimer_ = nullptr;
    QEventLoop *modalLoop_ = nullptr;
    std::vector<Control *> controls_;
    QSize sizeUnits_;
    const QKeyEvent *handledKey_ = nullptr;
};

// Window registry: names to windows.
using WindowFactory = std::function<Window *()>;
void registerWindow(const QString &name, WindowFactory factory, const std::type_info *type = nullptr);
template <class T>
void registerWindow(const QString &name)
{
    registerWindow(name, [] { return new T; }, &typeid(T));
}
bool windowRegistered(const QString &name);
// The name a window class was registered under ("" when none).
QString registeredName(const std::type_info &type);

// Registers a window class under its own name when the library loads.
template <class T>
struct WindowRegistration {
    explicit WindowRegistration(const char *name) { registerWindow<T>(QString::fromLatin1(name)); }
};
#define RT_REGISTER_WINDOW(cls) static const ::rt::WindowRegistration<cls> rt_window_registration_##cls(#cls)

// Opening and closing. Open returns the window (null when no window answers to the name);
// for a response window it returns after the window has closed.
Window *Open(const QString &name, Window *parent = nullptr);
Window *OpenWithParm(const QString &name, const QString &parm, Window *parent = nullptr);
// 1 when the window closed, -1 when it was not open or its closequery refused.
int Close(Window *w);
int CloseWithReturn(Window *w, const QString &result);

// Called after a window's open script, before a response window is waited for. Returning true
// means the hook has dealt with the window: the runtime then waits for nothing (tests use this
// so that a response window never blocks; the program sets no hook).
using WindowOpenedHook = std::function<bool(Window &)>;
void setWindowOpenedHook(WindowOpenedHook hook);

} // namespace rt
