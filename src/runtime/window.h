#pragma once
// ---- How to write a window -------------------------------------------------------------
//
// 1. Declare it: a class named as the window, derived from rt::Window, its controls as
//    members named and typed as in the window's table, one method per event script.
//
//      class w_addvalue : public rt::Window {
//      public:
//          w_addvalue();
//          rt::SingleLineEdit sle_1, sle_10;
//          rt::PictureButton p_2;
//      protected:
//          void open() override;               // window events override the virtual methods
//          void p_2_clicked();                 // control events: <control>_<event>
//          void p_2_on_keydown();
//          void sle_1_modified();
//      };
//      RT_REGISTER_WINDOW(w_addvalue);         // in the .cpp: opened by name ("w_addvalue")
//
// 2. The control table, in the constructor, in the order of creation: each line names its
//    control once and sets only what differs from the kind's standing settings (ControlDef).
//    Colours and fonts come from the style header (src/core/style.h), where each colour and
//    font face of the windows is named once: a window holds no colour number and no face name
//    (the tree test tree.looks_come_from_the_style_header fails on one).
//
//      #include "core/style.h"
//
//      w_addvalue::w_addvalue() : rt::Window(rt::WindowKind::Response)
//      {
//          setTitle(QStringLiteral("为VIP客户添加积分"));
//          setSizeUnits(2235, 2232);
//          setBackColor(style::window_blue);
//          const rt::Font arial12bold = style::arial(12, 700);
//          create({
//              RT_CONTROL(p_2).at(786, 1984, 297, 92).picture("image\\lt_button.gif").tab(50),
//              RT_CONTROL(sle_10).at(439, 1640, 512, 100).font(arial12bold).textColor(style::window_text).tab(10),
//              RT_CONTROL(sle_1).at(361, 116, 695, 100).backColor(style::light_3d),
//          });
//
// 3. Bind each event script in one line:
//
//          bind(p_2.onClicked, &w_addvalue::p_2_clicked);
//          bind(p_2.onKey, &w_addvalue::p_2_on_keydown);
//          bind(sle_1.onModified, &w_addvalue::sle_1_modified);
//      }
//
//    When the window opens, its visible, enabled control of the lowest tab order has the
//    focus. A runtime error a script does not catch shows the system-error box naming the
//    script; the program goes on.
//
// 4. Test it headless on a logged-in session (tests/support/session.h): boxes are strict (an
//    unexpected box, or a scripted answer never used, fails the test), the printer is a
//    double, and every global is reset between tests.
//
//      class AddValueTest : public support::SessionTest {};
//      TEST_F(AddValueTest, PostsThePoints) {
//          login_as("9999");
//          support::member("000001").insert();
//          harness.answer_next("提示", rt::Ok);
//          auto &w = harness.open<w_addvalue>();
//          w.sle_10.type("10");                // test driving acts as the user would
//          w.p_2.click();
//          EXPECT_EQ(committed("select ye from sell_user where id = '000001'"), "10");
//          EXPECT_EQ(harness.printer().pages(), 1);
//      }
//
// ---------------------------------------------------------------------------------------
// Windows: the base of every window of the system, opened and closed by name.
//
// - Kinds: main (an independent window), popup (modeless, the opener goes on), response
//   (modal for the whole application: Open returns only after it has closed), child (drawn
//   inside its opener).
// - Open("w_x") opens the window registered under that name; a name that no window answers
//   to opens nothing. A main or popup window opened while a response window is up belongs to
//   the response window, so it can be used beside it. Opening a window that is open already brings it to the front and runs no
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
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <typeinfo>
#include <vector>

class QEventLoop;
class QTimer;

namespace rt {

enum class WindowKind { Main, Popup, Response, Child };

// One line of a window's control table. A line names its control once and sets only what
// differs from the kind's standing settings:
//
//   RT_CONTROL(sle_10).at(439, 1640, 512, 100).font(arial12bold).textColor(style::window_text).tab(10),
//   RT_CONTROL(p_9).at(1065, 132, 82, 72).picture("image\\writer.jpg").naturalSize(),
//   RT_CONTROL(ddlb_2).at(439, 1768, 512, 380).allowEdit().vScroll().tab(30),
//   RT_CONTROL(dw_1).at(1719, 1032, 210, 88).text("d_printlsz").hidden().tab(60),
//
// Positions and sizes are layout units; colours are colour codes (colorFromLong) or QColors;
// business windows take both colours and fonts from the style header (src/core/style.h).
// A setting the control's kind cannot take (a sorted edit, a password list) is refused when
// the window is created: create() throws a RuntimeError naming the control.
class ControlDef {
public:
    ControlDef(Control &control, const char *name) : control(&control), name(QString::fromUtf8(name)) {}

    ControlDef &&at(int x_, int y_, int width_, int height_) &&
    {
        x = x_, y = y_, width = width_, height = height_;
        return std::move(*this);
    }
    ControlDef &&text(const QString &t) && { text_ = t; return std::move(*this); }
    ControlDef &&font(const Font &f) && { font_ = f; return std::move(*this); }
    ControlDef &&textColor(long code) && { textColor_ = code; return std::move(*this); }
    ControlDef &&textColor(const QColor &c) && { textColor_ = longFromColor(c); return std::move(*this); }
    ControlDef &&backColor(long code) && { backColor_ = code; return std::move(*this); }
    ControlDef &&backColor(const QColor &c) && { backColor_ = longFromColor(c); return std::move(*this); }
    // A picture, or a picture button's picture; `focusPicture` the image while it has the focus
    // (a button's by default the picture's name with "1" before the extension; a picture shows
    // its own picture again when the focus leaves).
    ControlDef &&picture(const QString &p) && { picture_ = p; return std::move(*this); }
    ControlDef &&focusPicture(const QString &p) && { focusPicture_ = p; return std::move(*this); }
    ControlDef &&tab(int order) && { tabOrder_ = order; return std::move(*this); }
    ControlDef &&hidden() && { visible_ = false; return std::move(*this); }
    ControlDef &&disabled() && { enabled_ = false; return std::move(*this); }
    ControlDef &&border(Border b) && { border_ = b; has_.border = true; return std::move(*this); }
    // Edits: the text can be selected and copied but not changed.
    ControlDef &&displayOnly() && { has_.displayOnly = true; return std::move(*this); }
    ControlDef &&password() && { has_.password = true; return std::move(*this); }
    ControlDef &&limit(int characters) && { limit_ = characters; return std::move(*this); }
    ControlDef &&textCase(TextCase c) && { case_ = c; has_.textCase = true; return std::move(*this); }
    ControlDef &&mask(const QString &m) && { mask_ = m; return std::move(*this); }
    // Pictures: shown at the size of the picture file rather than stretched.
    ControlDef &&naturalSize() && { has_.naturalSize = true; return std::move(*this); }
    // Lists: kept in the order items are added (lists are sorted by default).
    ControlDef &&unsorted() && { has_.unsorted = true; return std::move(*this); }
    // Drop-down lists: typing allowed besides the list.
    ControlDef &&allowEdit() && { has_.allowEdit = true; return std::move(*this); }
    ControlDef &&multiSelect() && { has_.multiSelect = true; return std::move(*this); }
    ControlDef &&vScroll() && { has_.vScroll = true; return std::move(*this); }
    ControlDef &&hScroll() && { has_.hScroll = true; return std::move(*this); }
    // Check boxes and radio buttons: ticked at creation.
    ControlDef &&checked() && { has_.checked = true; return std::move(*this); }
    // Lists: the items at creation (a sorted list sorts them).
    ControlDef &&items(const QStringList &texts) && { items_ = texts; has_.items = true; return std::move(*this); }
    // Static texts: where the text stands (TextAlign).
    ControlDef &&align(TextAlign a) && { align_ = a; has_.align = true; return std::move(*this); }
    // The mouse pointer over the control.
    ControlDef &&pointer(Pointer p) && { pointer_ = p; has_.pointer = true; return std::move(*this); }
    // Takes the focus from a click only (a picture takes none unless it says so).
    ControlDef &&clickFocus() && { has_.clickFocus = true; return std::move(*this); }
    // The keys that move on from the control as Tab does (Control::setMoveOn).
    ControlDef &&moveOn(MoveOn keys) && { moveOn_ = keys; return std::move(*this); }
    // Grids: when each scroll bar shows (as needed without the setting).
    ControlDef &&scrollBars(ScrollBar horizontal, ScrollBar vertical) &&
    {
        hBar_ = horizontal, vBar_ = vertical, has_.scrollBars = true;
        return std::move(*this);
    }
    // Drawn above every other control of the window, the lines before it included.
    ControlDef &&onTop() && { has_.onTop = true; return std::move(*this); }
    // Rectangles and lines: the width of the line, in layout units across (a pixel at the
    // least). A line runs from (x, y) to (x + width, y + height) of its `at`.
    ControlDef &&lineWidth(int units) && { lineWidth_ = units; return std::move(*this); }

private:
    friend class Window;
    Control *control;
    QString name;
    int x = 0, y = 0, width = 0, height = 0;
    QString text_;
    Font font_;
    long textColor_ = -1, backColor_ = -1;
    QString picture_, focusPicture_, mask_;
    int tabOrder_ = 0;
    int limit_ = -1;
    int lineWidth_ = 0;
    bool visible_ = true, enabled_ = true;
    Border border_ = Border::Lowered;
    TextCase case_ = TextCase::Any;
    QStringList items_;
    TextAlign align_ = TextAlign::Left;
    Pointer pointer_ = Pointer::Arrow;
    MoveOn moveOn_ = MoveOn::Tab;
    ScrollBar hBar_ = ScrollBar::AsNeeded, vBar_ = ScrollBar::AsNeeded;
    struct {
        bool border = false, displayOnly = false, password = false, textCase = false, naturalSize = false,
             unsorted = false, allowEdit = false, multiSelect = false, vScroll = false, hScroll = false,
             checked = false, items = false, align = false, pointer = false, clickFocus = false, scrollBars = false,
             onTop = false;
    } has_;
};

// A line of the control table for the control member `c`, named after it.
#define RT_CONTROL(c) ::rt::ControlDef((c), #c)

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
    // A window without a title (the default) shows an empty title bar.
    void setTitle(const QString &title);
    QString Title() const { return title_; }
    void setSizeUnits(int width, int height);
    void setBackColor(const QColor &c);
    // A colour code of the definitions (colorFromLong), system colours included.
    void setBackColor(long code) { setBackColor(colorFromLong(code)); }
    void setIconPicture(const QString &picture);
    void setCentered(bool centered) { centered_ = centered; }
    void setDefaultFont(const Font &f);
    // Scales the window's working area and every control by `ratio`: places, sizes and the
    // fonts of the controls that show text (grids, pictures, calendars and bars keep theirs).
    void scaleBy(double ratio);

    // Builds the controls from the table: each control is placed, named and given the settings
    // of its line. Earlier lines lie above later ones (the first control of the list is drawn
    // on top), and radio buttons inside a group box form one group. When the window opens, the
    // visible, enabled control with the lowest tab order has the focus (the open script may
    // move it).
    void create(std::initializer_list<ControlDef> defs);
    void create(const std::vector<ControlDef> &defs);
    const std::vector<Control *> &controls() const { return controls_; }
    Control *control(const QString &name) const;
    // The control that has the focus in this window, or null.
    Control *focusedControl() const;
    // Binds an event of a control to the window's method of that script, in one line each:
    //   bind(cb_1.onClicked, &w_login::cb_1_clicked);
    //   bind(sle_1.onKey, &w_login::sle_1_keydown);    // the key number may be left out
    template <class W, class R, class... A, class... P>
    void bind(std::function<R(A...)> &event, R (W::*script)(P...))
    {
        W *self = static_cast<W *>(this);
        event = [self, script](A... args) -> R {
            if constexpr (sizeof...(P) == 0) return (self->*script)();
            else return (self->*script)(args...);
        };
    }
    // The control of the lowest tab order that can take the focus now, or null.
    Control *firstInTabOrder() const;
    // Places a widget that is no control of the table (a grid, say) in layout units.
    void placeUnits(QWidget *w, int x, int y, int width, int height);

    // Timer: seconds between ticks, 0 stops.
    void Timer(double seconds);
    double timerInterval() const { return timerSeconds_; }
    // One tick of the timer, as the runtime gives it (tests call it directly).
    void fireTimer();

    // Runtime and test plumbing.
    void dispatchKey(int key);
    void controlKeyPressed(QKeyEvent *e, Control *from);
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
    void moveEvent(QMoveEvent *e) override;

private:
    friend struct WindowAccess;
    void place(const ControlDef &d);
    void moveOnAfterKey(Control *from);
    void focusFirst();
    void groupRadioButtons();
    void liftDrawingsOverGroupBoxes();

    WindowKind kind_;
    QString title_;
    QString name_;
    QString parm_;
    bool open_ = false;
    bool closing_ = false;
    bool centered_ = true;
    bool framePlaced_ = false;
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
// Registering a second window under a name taken (letter case aside) is refused: throws.
// Tests: the first call remembers the windows registered while the libraries loaded; every
// call puts the registry back to them.
void resetWindowRegistry();
// The name a window class was registered under ("" when none).
QString registeredName(const std::type_info &type);
// Every name a window is registered under, in name order.
std::vector<QString> registeredWindows();
// A window of that name with its controls built but not opened (no open script has run, it is
// not shown); the caller owns it. Null when no window answers to the name.
Window *createWindow(const QString &name);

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
