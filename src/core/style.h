#pragma once
// The look the business windows share, named once: the colours behind them and of their
// captions, the font faces they are set in, and the table lines of the member panel that the
// add-points and use-points windows both show. A window names its colours and faces from here
// only; no colour number and no face name stands in a window (tree.looks_come_from_the_style_header).
//
// Colours are colour codes (rt::colorFromLong): blue * 65536 + green * 256 + red, or a system
// colour that follows the desktop's palette. A window or a table line takes them as they stand
// (setBackColor, textColor, backColor, SetTextColor); code that paints converts with colorFromLong.
#include "runtime/layout.h"
#include "runtime/window.h"

namespace style {

// The colour code of red, green and blue (each 0 to 255).
constexpr long rgb_code(int red, int green, int blue) { return red + green * 256L + blue * 65536L; }

// ---- Colours of the windows.
inline constexpr long window_blue = rgb_code(73, 155, 228);      // behind every window and its group boxes
inline constexpr long caption_yellow = rgb_code(255, 255, 0);    // the captions on the window blue
inline constexpr long white = rgb_code(255, 255, 255);           // second captions, group-box titles, fields
inline constexpr long red = rgb_code(255, 0, 0);                 // hints that must catch the eye, a lost link
inline constexpr long blue = rgb_code(0, 0, 255);                // links and the captions on the desktop's face
inline constexpr long navy = rgb_code(0, 0, 128);                // the query window's sorting hint
inline constexpr long green = rgb_code(0, 255, 0);               // the date and week in the main window's band
inline constexpr long magenta = rgb_code(255, 0, 255);           // the login window's default-user hint
// The login window's pale blue: the lower edge of its background picture, so that the window
// around the picture looks like part of it.
inline constexpr long login_blue = rgb_code(166, 202, 240);
inline constexpr long band_blue = rgb_code(49, 117, 206);        // the main window's title and status bands
inline constexpr long list_label_blue = rgb_code(185, 207, 238); // the captions of the main window's lists
inline constexpr long heading_blue = rgb_code(223, 232, 247);    // the heading over the operators' totals

// ---- System colours: they follow the desktop's palette.
inline constexpr long window_text = 33554432;             // the desktop's window text colour
inline constexpr long button_face = 67108864;             // the desktop's button face
inline constexpr long transparent = 536870912;            // drawn as nothing: the picture behind shows
inline constexpr long scroll_bar = 134217728;             // the desktop's colour 0, its scroll bars
inline constexpr long inactive_caption_text = 134217747;  // the desktop's colour 19, an inactive caption's text
inline constexpr long light_3d = 134217750;               // the desktop's colour 22, its 3-D light

// ---- The card-swipe picture's drawing (card/swipe_animation.cpp).
namespace swipe {
inline constexpr long reader_edge = rgb_code(20, 20, 30);
inline constexpr long reader_body = rgb_code(55, 60, 70);
inline constexpr long slot = rgb_code(10, 10, 14);
inline constexpr long card_light = rgb_code(255, 214, 90);   // the card's gold, from its top left
inline constexpr long card_dark = rgb_code(230, 140, 20);    // to its bottom right
inline constexpr long card_edge = rgb_code(150, 80, 0);
inline constexpr long stripe = rgb_code(60, 40, 30);         // the magnetic stripe
inline constexpr long lamp_edge = rgb_code(0, 0, 0);
inline constexpr long lamp_reading = rgb_code(40, 220, 60);
inline constexpr long lamp_waiting = rgb_code(200, 40, 40);
} // namespace swipe

// ---- Font faces, at a point size (weight 400 normal, 700 bold).
rt::Font arial(int points, int weight = 400);
rt::Font tahoma(int points, int weight = 400);
rt::Font song(int points, int weight = 400);       // 宋体, the Chinese serif face
rt::Font new_song(int points, int weight = 400);   // 新宋体, its fixed-pitch sibling
rt::Font lishu(int points, int weight = 400);      // 隶书, the clerical script of the main window's title
// The same font underlined (links and the figures of the main window's band) or in italics.
rt::Font underlined(rt::Font font);
rt::Font italic(rt::Font font);

// The member panel's lines, each at its place in layout units:
// - a caption: Arial 12, yellow on the window blue;
// - a member field: shows the loaded member, can be copied but not changed;
// - a lookup field: looks like a member field but takes typing (a name, an ID or mobile number).
rt::ControlDef caption(rt::ControlDef &&line, int x, int y, int w, int h, const char *text);
rt::ControlDef member_field(rt::ControlDef &&line, int x, int y, int w, int h);
rt::ControlDef lookup_field(rt::ControlDef &&line, int x, int y, int w, int h);

} // namespace style
