#pragma once
// What every control of a window has: a name, a kind, the focus and key events, the script
// API every kind shares (focus, visible, enabled, colours) and the test-driving operations
// (focus, press a key) that let windows run headless in tests.
//
// The controls themselves (controls.h, picturebutton.h) wrap a Qt widget that stays hidden
// from the scripts: a script reaches only the operations the controls declare, so no inherited
// widget call (an edit's clear(), a button's own key handling) can bypass the event rules.
// Runtime code that needs the widget asks widget().
#include <QFocusEvent>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <functional>

namespace rt {

class Window;

enum class ControlKind {
    SingleLineEdit, MultiLineEdit, EditMask, StaticText, CommandButton, PictureButton, Picture,
    CheckBox, RadioButton, GroupBox, DropDownListBox, ListBox, DataWindow, MonthCalendar, DatePicker, ProgressBar,
    Rectangle, Line, Other,
};

// The border a window definition gives a control.
enum class Border { None, Lowered, Box };
// The case typed letters take in an edit.
enum class TextCase { Any, Upper, Lower };
// Where a static text stands in its control: left, centred or right, and in the middle of the
// control's height (without the setting the text begins at the top left).
enum class TextAlign { Left, Center, Right };
// The mouse pointer over a control: the arrow, or the hand that marks a picture to click.
enum class Pointer { Arrow, Hand };
// When a grid shows a scroll bar.
enum class ScrollBar { Never, AsNeeded, Always };
// The keys that move the focus on to the next control, as Tab does (see Control::setMoveOn).
enum class MoveOn { Tab, Enter, EnterOrRight };

class Control {
public:
    virtual ~Control() = default;
    virtual QWidget *widget() = 0;
    const QWidget *widget() const { return const_cast<Control *>(this)->widget(); }
    virtual ControlKind kind() const = 0;

    QString name() const { return name_; }
    void setName(const QString &name);
    // The window the control stands on, or null before it is placed.
    Window *parentWindow() const;

    // ---- Script API shared by every kind.
    void SetFocus();
    bool isFocused() const;
    // Text of the control (caption, edit text, selected item); controls without text give "".
    virtual QString Text() const { return {}; }
    virtual void setText(const QString &) {}
    bool Visible() const;
    void SetVisible(bool on);
    bool Enabled() const;
    void SetEnabled(bool on);
    // Colours as the definitions and scripts give them (colour codes, see colorFromLong);
    // -1 leaves the runtime's default.
    void SetTextColor(long code);
    void SetBackColor(long code);
    long TextColor() const { return textColor_; }
    long BackColor() const { return backColor_; }
    void SetBorder(Border border);
    // The weight of the control's font (400 normal, 700 bold).
    void SetWeight(int weight);
    void SetPointer(Pointer pointer);
    // Takes the focus from a click only, never by Tab.
    void setClickFocusOnly();
    // Once a key's scripts have run (the window's key script last), the focus moves on as Tab
    // moves it: by Enter from the control that then has the focus when its setting is
    // MoveOn::Enter; by Enter or the Right arrow from the control that got the key when its
    // setting is MoveOn::EnterOrRight. MoveOn::Tab (the default): only Tab moves on.
    void setMoveOn(MoveOn keys) { moveOn_ = keys; }
    MoveOn moveOn() const { return moveOn_; }
    // Tab order as the definitions give it; 0 keeps the control out of the Tab sequence.
    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int order) { tabOrder_ = order; }

    // Event scripts. A key script sees the key-down of any key while the control has the focus
    // (scripts test the held keys with KeyDown); the window's own key script runs after it.
    // Windows bind them to named methods with Window::bind.
    std::function<void()> onGetFocus;
    std::function<void()> onLoseFocus;
    std::function<void(int key)> onKey;

    // ---- Test driving: acts as the user would.
    // Give the control the focus; press a key on it (held down while the key's scripts run,
    // released afterwards).
    void focus();
    void pressKey(int key);
    // Leave the control: the focus moves to the next control in tab order. Without an active
    // window no focus event arrives; the control has been left all the same.
    void leave();
    // A mouse click: an enabled control that takes a click's focus gets it first.
    void clickAsUser(const std::function<void()> &click);

protected:
    void gotFocus();
    void lostFocus(Qt::FocusReason reason = Qt::OtherFocusReason);
    // Runs before the lose-focus script (an edit fires its modified event here).
    virtual void leaving() {}
    // Runs the key scripts for a key press; returns true when the control should not go on
    // with its own handling of the key.
    virtual bool keyScripts(QKeyEvent *e);
    // After the control's own handling: a key it kept does not reach the window again.
    void keyDone(QKeyEvent *e);
    // Buttons leave the arrow keys to the key scripts: a button's own handling would move the
    // focus a second time after a key script has moved it. True (the key accepted) for an arrow.
    static bool keepArrowKey(QKeyEvent *e);
    // Runs one event script of this control under its name ("cb_1.clicked"), see runScript.
    void fire(const char *event, const std::function<void()> &script);

private:
    void applyColors();
    QString name_;
    int tabOrder_ = 0;
    MoveOn moveOn_ = MoveOn::Tab;
    long textColor_ = -1;
    long backColor_ = -1;
};

// The name a script is reported under: "w_login.cb_1.clicked", "w_login.timer".
QString scriptName(const Window *w, const QString &control, QLatin1String event);

// The Qt widget `W` made a control, the widget kept out of the scripts' reach: focus and key
// events reach the scripts.
template <class W>
class ScriptControlOf : protected W, public Control {
public:
    explicit ScriptControlOf(QWidget *parent = nullptr) : W(parent) {}
    QWidget *widget() override { return this; }
    using Control::setTabOrder;

protected:
    // Opening a control's own pop-up list (a drop-down's) neither leaves nor enters it.
    void focusInEvent(QFocusEvent *e) override
    {
        W::focusInEvent(e);
        if (e->reason() != Qt::PopupFocusReason) gotFocus();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        W::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason) lostFocus(e->reason());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!keyScripts(e)) W::keyPressEvent(e);
        keyDone(e);
    }
};

// The same with the widget public: the DataWindow control, whose grid is driven through its
// widget by the DataWindow engine and its tests.
template <class W>
class ControlOf : public W, public Control {
public:
    explicit ControlOf(QWidget *parent = nullptr) : W(parent) {}
    QWidget *widget() override { return this; }
    using Control::setTabOrder;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        W::focusInEvent(e);
        if (e->reason() != Qt::PopupFocusReason) gotFocus();
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        W::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason) lostFocus(e->reason());
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!keyScripts(e)) W::keyPressEvent(e);
        keyDone(e);
    }
};

} // namespace rt
