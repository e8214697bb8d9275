#include "runtime/keyboard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <set>
#include <vector>

#if defined(RT_HAVE_XCB) && __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#define RT_KEYBOARD_X11 1
#endif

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

// X key symbols of each key number the scripts ask about (main keyboard and keypad).
std::vector<unsigned> keysymsOf(int vk)
{
    switch (vk) {
    case KeyBack: return {0xff08};
    case KeyTab: return {0xff09, 0xfe20};
    case KeyEnter: return {0xff0d, 0xff8d};
    case KeyShift: return {0xffe1, 0xffe2};
    case KeyControl: return {0xffe3, 0xffe4};
    case KeyAlt: return {0xffe9, 0xffea};
    case KeyEscape: return {0xff1b};
    case KeySpaceBar: return {0x20};
    case KeyPageUp: return {0xff55, 0xff9a};
    case KeyPageDown: return {0xff56, 0xff9b};
    case KeyEnd: return {0xff57, 0xff9c};
    case KeyHome: return {0xff50, 0xff95};
    case KeyLeftArrow: return {0xff51, 0xff96};
    case KeyUpArrow: return {0xff52, 0xff97};
    case KeyRightArrow: return {0xff53, 0xff98};
    case KeyDownArrow: return {0xff54, 0xff99};
    case KeyInsert: return {0xff63, 0xff9e};
    case KeyDelete: return {0xffff, 0xff9f};
    default: break;
    }
    if (vk >= Key0 && vk < Key0 + 10) return {unsigned(0x30 + vk - Key0), unsigned(0xffb0 + vk - Key0)};
    if (vk >= KeyA && vk < KeyA + 26) return {unsigned(0x61 + vk - KeyA), unsigned(0x41 + vk - KeyA)};
    if (vk >= KeyF1 && vk < KeyF1 + 12) return {unsigned(0xffbe + vk - KeyF1)};
    return {};
}

// Whether the key is down on the keyboard itself at this moment; nothing when the display
// cannot say (no X display, as in the headless tests).
std::optional<bool> physicallyDown(int vk)
{
#ifdef RT_KEYBOARD_X11
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c) return std::nullopt;
    static std::vector<std::vector<unsigned>> codes; // key codes of each key number
    if (codes.empty()) {
        codes.resize(256);
        const xcb_setup_t *setup = xcb_get_setup(c);
        const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!reply) return std::nullopt;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int per = reply->keysyms_per_keycode;
        for (int vk = 1; vk < 256; ++vk)
            for (unsigned sym : keysymsOf(vk))
                for (int i = 0; i < count; ++i)
                    for (int j = 0; j < per && j < 2; ++j)
                        if (syms[i * per + j] == sym) codes[vk].push_back(unsigned(first + i));
        free(reply);
    }
    if (vk <= 0 || vk >= 256 || codes[vk].empty()) return std::nullopt;
    auto *keys = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!keys) return std::nullopt;
    bool down = false;
    for (unsigned code : codes[vk])
        if (keys->keys[code / 8] & (1u << (code % 8))) down = true;
    free(keys);
    return down;
#else
    Q_UNUSED(vk);
    return std::nullopt;
#endif
}

// A release can reach no window of the program: it comes after the window that had the focus
// closed on the press (a box answered with Enter), or while a box blocks that window. Before the
// program acts on the next key, click or window change, every key it still holds that is up on
// the keyboard is let go, so no key acts twice or stays held.
void forgetReleasedKeys(int exceptKey)
{
    std::vector<int> stale;
    for (int vk : held())
        if (vk != exceptKey && physicallyDown(vk) == false) stale.push_back(vk);
    for (int vk : stale) held().erase(vk);
}

// The modifier keys are held exactly as a spontaneous input event says.
void followModifiers(Qt::KeyboardModifiers m, int exceptKey)
{
    const std::pair<int, Qt::KeyboardModifier> mods[] = {
        {KeyShift, Qt::ShiftModifier}, {KeyControl, Qt::ControlModifier}, {KeyAlt, Qt::AltModifier}};
    for (auto [vk, mod] : mods)
        if (vk != exceptKey) Keyboard::setDown(vk, m.testFlag(mod));
}

struct KeyTracker : QObject {
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto *k = static_cast<QKeyEvent *>(e);
            // A key event travels on to the parents when a control ignores it; seeing it again
            // changes nothing, nor do repeats.
            if (!k->isAutoRepeat()) {
                const int vk = virtualKey(k->key());
                if (e->spontaneous() && o->isWindowType()) {
                    forgetReleasedKeys(vk);
                    followModifiers(k->modifiers(), vk);
                }
                if (vk) Keyboard::setDown(vk, e->type() == QEvent::KeyPress);
            }
            break;
        }
        case QEvent::MouseButtonPress:
            if (e->spontaneous() && o->isWindowType()) {
                forgetReleasedKeys(0);
                followModifiers(static_cast<QMouseEvent *>(e)->modifiers(), 0);
            }
            break;
        case QEvent::WindowActivate:
            if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow()) forgetReleasedKeys(0);
            break;
        case QEvent::ApplicationDeactivate:
            Keyboard::releaseAll();
            break;
        default:
            break;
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
