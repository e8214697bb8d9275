#pragma once
// How the controls of a window definition are drawn where the desktop's own style would place
// things elsewhere than the layout units expect:
// - check boxes and radio buttons: a 13-pixel mark and 3 pixels before the caption, so that a
//   caption fits the width the definition gives the control;
// - group boxes: the caption stands at the top left and the frame's top line runs through the
//   caption's middle, so that controls placed just below the caption stay inside the frame;
// - drop-down lists: a narrow arrow button, so that the closed box shows as much of the
//   chosen item as the width the definition gives it allows.
class QStyle;

namespace rt {

QStyle *controlStyle();

} // namespace rt
