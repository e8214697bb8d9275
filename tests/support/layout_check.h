#pragma once
// What an operator sees of a window's controls, measured with the controls' own fonts and
// style on the screen the test runs on:
// - clipped_captions: static texts, check boxes, radio buttons, group boxes and command
//   buttons whose caption does not show whole in the room the control gives it (a caption
//   wrapped onto a line the control has no height for counts as clipped);
// - controls_on_group_box_edges: controls that stand on a group box's frame or caption
//   rather than inside the frame or outside the box.
// Each fault is one line naming the control and the sizes, for a test to print.
#include "runtime/window.h"

#include <QString>
#include <vector>

namespace support {

std::vector<QString> clipped_captions(const rt::Window &w);
std::vector<QString> controls_on_group_box_edges(const rt::Window &w);

} // namespace support
