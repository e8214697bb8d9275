#pragma once
// How the controls of a window definition are drawn where the desktop's own style would place
// things elsewhere than the layout units expect:
// - check boxes and radio buttons: a 13-pixel mark and 3 pixels before the caption, so that a
//   caption fits the width the definition gives the control;
// - group boxes: the caption stands at the top left and the frame's top line runs through the
//   caption's middle, so that controls placed just below the caption stay inside the frame;
// - drop-down lists: a narrow arrow button, so that the closed box shows as much of the
//   chosen item as the width the definition gives it allows;
// - the keyboard focus: the control that has it carries a dark frame two pixels wide (a button
//   or an edit round its edge, a check box or radio button round its caption), drawn whether the
//   focus came by the keyboard, a click or a script, so the operator sees at a glance which
//   control Enter and the arrow keys will act on, as a picture button shows it by its image.
class QStyle;
class QWidget;

namespace rt {

QStyle *controlStyle();

// Gives `root` and every widget inside it the style above: a message box or a file dialog then
// shows the focus by the same frame as the windows' controls (the widgets it makes later keep
// the desktop's style).
void useControlStyle(QWidget *root);

} // namespace rt
