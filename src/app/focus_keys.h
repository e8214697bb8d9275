#pragma once
// Keys that act as Tab: each helper tests whether its own key is held down and, if so, sends
// one press and release of the key in vk_tab to the control that has the focus. Called from
// key events of controls, while the key being handled is still down. Return 1 when the Tab was
// sent, 0 otherwise.

int on_udownarrow();   // Down arrow
int on_rleftarrow();   // Right arrow (only the Right arrow, whatever the name says)
int on_enterdown();    // Enter
