#include "runtime/control.h"

#include "runtime/application.h"
#include "runtime/keyboard.h"
#include "runtime/window.h"

#include <QApplication>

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

void Control::SetFocus() { widget()->setFocus(Qt::OtherFocusReason); }

bool Control::isFocused() const
{
    const QWidget *w = widget();
    const QWidget *f = w->window()->focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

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

void Control::gotFocus()
{
    Window *w = parentWindow();
    if (w && !w->isOpen()) return;
    runScript(onGetFocus);
}

void Control::leave()
{
    if (!isFocused()) focus();
    focusNext(widget());
    leaving();
}

void Control::lostFocus()
{
    Window *w = parentWindow();
    if (w && !w->isOpen()) return;
    ScriptScope scope;
    leaving();
    if (onLoseFocus) onLoseFocus();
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
    if (onKey) onKey(vk);
    if (w && w->isOpen()) w->controlKeyPressed(e);
    return false;
}

} // namespace rt
