#include "runtime/keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <set>

namespace rt {

namespace {

std::set<int> &held()
{
    static std::set<int> s;
    return s;
}

std::function<bool(int)> &query()
{
    static std::function<bool(int)> q;
    return q;
}

struct KeyTracker : QObject {
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(e);
            // A key event travels on to the parents when a control ignores it; seeing it again
            // changes nothing, nor do repeats.
            if (!k->isAutoRepeat()) {
                const int vk = virtualKey(k->key());
                if (vk) Keyboard::setDown(vk, e->type() == QEvent::KeyPress);
            }
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            Keyboard::releaseAll();
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

bool KeyDown(int key)
{
    if (query()) return query()(key);
    return held().count(key) > 0;
}

void Keyboard::setDown(int key, bool down)
{
    if (down) held().insert(key);
    else held().erase(key);
}

void Keyboard::releaseAll() { held().clear(); }

void Keyboard::setQuery(std::function<bool(int)> q) { query() = std::move(q); }

void Keyboard::install()
{
    static KeyTracker *tracker = nullptr;
    if (tracker || !QCoreApplication::instance()) return;
    tracker = new KeyTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

int virtualKey(int k)
{
    switch (k) {
    case Qt::Key_Backspace: return KeyBack;
    case Qt::Key_Tab: case Qt::Key_Backtab: return KeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return KeyEnter;
    case Qt::Key_Shift: return KeyShift;
    case Qt::Key_Control: return KeyControl;
    case Qt::Key_Alt: return KeyAlt;
    case Qt::Key_Escape: return KeyEscape;
    case Qt::Key_Space: return KeySpaceBar;
    case Qt::Key_PageUp: return KeyPageUp;
    case Qt::Key_PageDown: return KeyPageDown;
    case Qt::Key_End: return KeyEnd;
    case Qt::Key_Home: return KeyHome;
    case Qt::Key_Left: return KeyLeftArrow;
    case Qt::Key_Up: return KeyUpArrow;
    case Qt::Key_Right: return KeyRightArrow;
    case Qt::Key_Down: return KeyDownArrow;
    case Qt::Key_Insert: return KeyInsert;
    case Qt::Key_Delete: return KeyDelete;
    default: break;
    }
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return Key0 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return KeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return KeyF1 + (k - Qt::Key_F1);
    return 0;
}

int qtKeyOf(int vk)
{
    for (int k : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control,
                  Qt::Key_Alt, Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown,
                  Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                  Qt::Key_Insert, Qt::Key_Delete})
        if (virtualKey(k) == vk) return k;
    if (vk >= Key0 && vk < Key0 + 10) return Qt::Key_0 + (vk - Key0);
    if (vk >= KeyA && vk < KeyA + 26) return Qt::Key_A + (vk - KeyA);
    if (vk >= KeyF1 && vk < KeyF1 + 12) return Qt::Key_F1 + (vk - KeyF1);
    return 0;
}

QWidget *focusedWidget()
{
    if (QWidget *w = QApplication::focusWidget()) return w;
    if (QWidget *win = QApplication::activeWindow()) return win->focusWidget();
    return nullptr;
}

namespace {

bool takesTab(QWidget *w)
{
    return w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus)
        && !w->focusProxy();
}

} // namespace

QWidget *focusNext(QWidget *from, bool forward)
{
    if (!from) return nullptr;
    QWidget *window = from->window();
    QWidget *w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) break;
        // Parts of the control itself (an editable list's entry field) are not the next control.
        if (w->window() == window && w != window && takesTab(w) && !from->isAncestorOf(w)
            && !w->isAncestorOf(from)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return w;
        }
    }
    return from;
}

namespace {

void deliverKey(QPointer<QWidget> target, int vk, bool press)
{
    if (vk == KeyTab) {
        if (press && target) focusNext(target, !KeyDown(KeyShift));
        return;
    }
    if (!target) return;
    const int qk = qtKeyOf(vk);
    if (!qk) return;
    QKeyEvent ev(press ? QEvent::KeyPress : QEvent::KeyRelease, qk, Qt::NoModifier);
    QApplication::sendEvent(target, &ev);
}

} // namespace

void keybd_event(unsigned vk, unsigned scan, long flags, long extraInfo)
{
    const bool press = (flags & 2) == 0;
    // The key is held from its press to its release, as for a real keyboard.
    Keyboard::setDown(int(vk), press);
    QTimer::singleShot(0, qApp, [vk = int(vk), press] {
        deliverKey(QPointer<QWidget>(focusedWidget()), vk, press);
    });
}

void PostKeyDown(QWidget *target, int key)
{
    QPointer<QWidget> t(target);
    QTimer::singleShot(0, qApp, [t, key] { deliverKey(t, key, true); });
}

} // namespace rt
