#pragma once
// The title bar the window manager draws above a window, as openbox draws it on the counters'
// screens (its Clearlooks theme, title layout NLIMC): the window icon at the left end, the title,
// then iconify, maximize and close at the right end (a box of fixed size keeps its maximize
// button). Openbox centres the title on the bar: the title's place lies between two equal sides,
// each as wide as the wider end, and openbox cuts a title longer than its place in the middle
// ("备… 库"). A window narrower than its title needs shows the operator a title he cannot read.
#include <QFont>
#include <QString>

namespace rt {

class TitleBar {
public:
    // The font openbox writes titles in.
    static QFont font();
    // The width of the bar beside its title's text: the two sides, the title's blank edges and
    // its shadow. A bar shows whole a title text (as `font()` measures it) no wider than the
    // window less this.
    static int aroundTitle();
    // The narrowest window whose bar shows `title` whole, with room to spare: a button more at
    // each end than the counters' bars carry.
    static int windowWidthFor(const QString &title);
};

} // namespace rt
