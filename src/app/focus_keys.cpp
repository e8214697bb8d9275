/*
 * Down arrow, Right arrow and Enter become Tab through one shared helper.
 */
#include "app/focus_keys.h"

#include "core/globals.h"
#include "runtime/keyboard.h"

namespace {

int tab_when_down(int key)
{
    if (!rt::KeyDown(key)) return 0;
    // Flags 0 and then 2 send the press and then the release, in that order.
    rt::keybd_event(unsigned(vk_tab), 0, 0, 0);
    rt::keybd_event(unsigned(vk_tab), 0, 2, 0);
    return 1;
}

} // namespace

int on_udownarrow() { return tab_when_down(rt::KeyDownArrow); }
int on_rleftarrow() { return tab_when_down(rt::KeyRightArrow); }
int on_enterdown() { return tab_when_down(rt::KeyEnter); }
