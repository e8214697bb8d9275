#pragma once
// What an operator sees of a window's controls, measured with the controls' own fonts and
// style on the screen the test runs on:
// - clipped_captions: static texts, check boxes, radio buttons, group boxes and command
//   buttons whose caption does not show whole in the room the control gives it (a caption
//   wrapped onto a line the control has no height for counts as clipped);
// - controls_on_group_box_edges: controls that stand on a group box's frame or caption
//   rather than inside the frame or outside the box.
// - clipped_value: a value that does not show whole in the room a single-line edit or a
//   drop-down list's closed box gives its text;
// - clipped_list_items: items of the drop-down lists, as the window's definition fills them,
//   that do not show whole in their closed box.
// Each fault is one line naming the control and the sizes, for a test to print.
#include "runtime/window.h"

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace support {

std::vector<QString> clipped_captions(const rt::Window &w);
std::vector<QString> controls_on_group_box_edges(const rt::Window &w);

// The room, in the control's pixels, that the text of its value has: a static text's
// contents (a text that wraps needs the height of its lines), a single-line edit's text line (its contents less its frame and text margins), a drop-down list's edit field
// (the closed box less its frame and arrow, and less the margins of the typing line when
// the list takes typing). Empty for the other kinds.
QRect value_room(const rt::Control &c);
std::optional<QString> clipped_value(const rt::Control &c, const QString &text);
std::vector<QString> clipped_list_items(const rt::Window &w);

} // namespace support
