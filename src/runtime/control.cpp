#include "runtime/control.h"

#include "runtime/application.h"
#include "runtime/keyboard.h"
#include "runtime/layout.h"
#include "runtime/window.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QLineEdit>

namespace rt {

void Control::setName(const QString &name)
{
    name_ = name;
    widget()->setObjectName(name);
}

Window *Control::parentWindow() const
{
    return qobject_cast<Window *>(const_cast<QWidget *>(widget())->window());
}

void Control::SetFocus()
{
    QWidget *w = widget();
    // A focus a script gives shows as the keyboard's does (a focused button draws its mark).
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange, true);
    w->setFocus(Qt::OtherFocusReason);
}

bool Control::isFocused() const
{
    const QWidget *w = widget();
    const QWidget *f = w->window()->focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

bool Control::Visible() const { return !widget()->isHidden(); }
void Control::SetVisible(bool on) { widget()->setVisible(on); }
bool Control::Enabled() const { return widget()->isEnabled(); }
void Control::SetEnabled(bool on) { widget()->setEnabled(on); }

void Control::SetTextColor(long code)
{
    textColor_ = code;
    applyColors();
}

void Control::SetBackColor(long code)
{
    backColor_ = code;
    applyColors();
}

void Control::applyColors()
{
    QWidget *w = widget();
    QPalette p = w->palette();
    const QColor text = colorFromLong(textColor_);
    if (text.isValid())
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            p.setColor(QPalette::Active, role, text);
            p.setColor(QPalette::Inactive, role, text);
            // A disabled control keeps the grey text that tells it cannot be used.
            p.setColor(QPalette::Disabled, role, QApplication::palette().color(QPalette::Disabled, role));
        }
    const QColor back = colorFromLong(backColor_);
    if (back.isValid()) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, back);
        // A transparent background lets the window show through.
        w->setAutoFillBackground(back.alpha() == 255);
    }
    w->setPalette(p);
}

void Control::SetBorder(Border border)
{
    QWidget *w = widget();
    if (auto *f = qobject_cast<QFrame *>(w)) {
        switch (border) {
        case Border::None: f->setFrameStyle(QFrame::NoFrame); break;
        case Border::Lowered: f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); break;
        case Border::Box: f->setFrameStyle(QFrame::Box | QFrame::Plain); break;
        }
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setFrame(border != Border::None);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        c->setFrame(border != Border::None);
    }
}

void Control::SetWeight(int weight)
{
    QWidget *w = widget();
    QFont f = w->font();
    f.setWeight(QFont::Weight(weight));
    w->setFont(f);
}

void Control::SetPointer(Pointer pointer)
{
    if (pointer == Pointer::Hand) widget()->setCursor(Qt::PointingHandCursor);
    else widget()->unsetCursor();
}

void Control::setClickFocusOnly() { widget()->setFocusPolicy(Qt::ClickFocus); }

void Control::focus()
{
    if (Window *win = parentWindow()) win->activate_for_test();
    SetFocus();
}

void Control::clickAsUser(const std::function<void()> &click)
{
    QWidget *w = widget();
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) focus();
    click();
}

void Control::pressKey(int key)
{
    focus();
    const int qk = qtKeyOf(key);
    Keyboard::setDown(key, true);
    QKeyEvent press(QEvent::KeyPress, qk, Qt::NoModifier);
    QApplication::sendEvent(widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, qk, Qt::NoModifier);
    QApplication::sendEvent(widget(), &release);
    Keyboard::setDown(key, false);
}

void Control::fire(const char *event, const std::function<void()> &script)
{
    Window *w = parentWindow();
    if (w && !w->isOpen()) return;
    if (!script) return;
    runNamedScript(scriptName(w, name_, QLatin1String(event)), script);
}

void Control::gotFocus()
{
    // The focus frame goes with the focus (runtime/controlstyle.h): a list's or a grid's own
    // frame is not redrawn by the widget when the focus comes or goes.
    widget()->update();
    fire("getfocus", onGetFocus);
}

void Control::leave()
{
    if (!isFocused()) focus();
    focusNext(widget());
    leaving();
}

void Control::lostFocus(Qt::FocusReason reason)
{
    widget()->update();
    Window *w = parentWindow();
    if (w && !w->isOpen()) return;
    // A box or window that a running script opens takes the focus without the operator
    // leaving the field: the field's change is not yet done (its modified event comes when
    // the operator leaves it or presses Enter).
    const bool byScriptWindow =
        reason == Qt::ActiveWindowFocusReason && Application::instance().scriptDepth() > 0;
    ScriptScope scope;
    if (!byScriptWindow) leaving();
    fire("losefocus", onLoseFocus);
}

void Control::keyDone(QKeyEvent *e)
{
    if (Window *w = parentWindow()) w->controlKeyDone(e);
}

bool Control::keyScripts(QKeyEvent *e)
{
    const int vk = virtualKey(e->key());
    Window *w = parentWindow();
    if (w && !w->isOpen()) return false;
    ScriptScope scope;
    if (onKey) fire("key", [&] { onKey(vk); });
    if (w && w->isOpen()) w->controlKeyPressed(e, this);
    // In a multi-line field that Enter or the right arrow leaves, the key only moves on: it
    // neither breaks the line nor moves the cursor.
    return kind() == ControlKind::MultiLineEdit && moveOn() == MoveOn::EnterOrRight
           && (vk == KeyEnter || vk == KeyRightArrow);
}

bool Control::keepArrowKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        e->accept();
        return true;
    default:
        return false;
    }
}

QString scriptName(const Window *w, const QString &control, QLatin1String event)
{
    QString name = w ? w->name() : QString();
    if (name.isEmpty() && w) name = QString::fromLatin1(w->metaObject()->className());
    if (!control.isEmpty()) name += (name.isEmpty() ? QString() : QStringLiteral(".")) + control;
    return name + QLatin1Char('.') + event;
}

} // namespace rt
