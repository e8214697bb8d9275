#pragma once
// The look the business windows share, named once: the window blue behind them and their
// group boxes, the colours of their captions, their fonts, and the table lines of the member
// panel that the add-points and use-points windows both show.
//
// Colours are colour codes as the definitions give them (rt::colorFromLong); a window or a
// table line takes them as they stand, code that needs a QColor converts with colorFromLong.
#include "runtime/layout.h"
#include "runtime/window.h"

namespace style {

inline constexpr long window_blue = 14981961;   // RGB(73, 155, 228)
inline constexpr long caption_yellow = 65535;   // RGB(255, 255, 0)
inline constexpr long white = 16777215;         // RGB(255, 255, 255)
inline constexpr long light_3d = 134217750;     // the desktop's 3-D light colour
inline constexpr long window_text = 33554432;   // the desktop's window text colour

// The faces of the tables: Arial and Tahoma at a point size (weight 400 unless bold).
rt::Font arial(int points, int weight = 400);
rt::Font tahoma(int points, int weight = 400);

// The member panel's lines, each at its place in layout units:
// - a caption: Arial 12, yellow on the window blue;
// - a member field: shows the loaded member, can be copied but not changed;
// - a lookup field: looks like a member field but takes typing (a name, an ID or mobile number).
rt::ControlDef caption(rt::ControlDef &&line, int x, int y, int w, int h, const char *text);
rt::ControlDef member_field(rt::ControlDef &&line, int x, int y, int w, int h);
rt::ControlDef lookup_field(rt::ControlDef &&line, int x, int y, int w, int h);

} // namespace style
