#pragma once
// The keyboard as scripts see it: which keys are held down at this moment (KeyDown), keys a
// script synthesises (keybd_event) or posts to a control (a Tab key-down that moves the focus
// on), and the moving of the focus along a window's tab order.
//
// Key numbers are the virtual-key numbers the scripts use (Enter 13, Tab 9, Down arrow 40 ...).
#include <QWidget>
#include <functional>

namespace rt {

enum Key : int {
    KeyBack = 8, KeyTab = 9, KeyEnter = 13, KeyShift = 16, KeyControl = 17, KeyAlt = 18,
    KeyEscape = 27, KeySpaceBar = 32, KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36,
    KeyLeftArrow = 37, KeyUpArrow = 38, KeyRightArrow = 39, KeyDownArrow = 40, KeyInsert = 45,
    KeyDelete = 46, Key0 = 48, KeyA = 65, KeyF1 = 112,
};

// Whether the key is held down now.
bool KeyDown(int key);

// The held-key state. The runtime follows the key presses and releases the application
// receives; tests hold and release keys directly.
class Keyboard {
public:
    static void setDown(int key, bool down);
    static void releaseAll();
    // Replaces the key-state query (an empty function returns to the tracked state).
    static void setQuery(std::function<bool(int key)> query);
    // Starts following the application's key events (done once by the runtime).
    static void install();
};

// Virtual-key number of a Qt key, 0 when the key has none; and back.
int virtualKey(int qtKey);
int qtKeyOf(int virtualKey);

// keybd_event: one synthesised key event, flags 0 press, 2 release. It reaches the control
// that has the focus after the running script returns, as a real key would. A Tab press moves
// the focus to the next control of the tab order.
void keybd_event(unsigned vk, unsigned scan, long flags, long extraInfo);

// Posts a key-down of `key` to `target` (the message 256 a script posts to a control's
// handle). It is handled after the running script returns; a Tab key-down moves the focus to
// the next control after `target` in its window's tab order, raising no key script.
void PostKeyDown(QWidget *target, int key);

// Moves the focus to the next (or previous) control of `from`'s window in tab order. Returns
// the control that now has the focus.
QWidget *focusNext(QWidget *from, bool forward = true);

// The control of the active window that has the focus, or null.
QWidget *focusedWidget();

} // namespace rt
