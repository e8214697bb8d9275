#include "runtime/titlebar.h"

#include <QFontMetrics>
#include <algorithm>

namespace rt {

namespace {

// Openbox's title font: "sans", 8 points, bold.
constexpr int kTitlePoints = 8;
// The theme's padding (padding.width) between the bar's end and its first part; openbox leaves
// a pixel more beside every part.
constexpr int kPadding = 3;
constexpr int kGap = kPadding + 1;
// The title is written with a shadow one pixel to its right, and two pixels of its place are
// left blank at each end.
constexpr int kShadow = 1;
constexpr int kBlankEdge = 2;
// Parts at the bar's ends: the window icon at the left; iconify, maximize and close at the right.
constexpr int kIconsLeft = 1;
constexpr int kButtonsRight = 3;
// The room to spare: a button more at each end covers a bar that also carries the shade or the
// all-desktops button, and the few pixels by which openbox's text renderer writes a title wider
// than Qt measures it (3 on a title of fifteen Latin letters).
constexpr int kSpareButtons = 1;

// The title's place is as high as a line of the title font and its shadow; a button is a pixel
// lower than that above and below, the window icon two pixels larger than a button.
int buttonWidth() { return QFontMetrics(TitleBar::font()).height() + kShadow - 2; }
int iconWidth() { return buttonWidth() + 2; }

// Openbox centres the title: both sides are as wide as the wider end of the bar.
int side()
{
    const int left = kGap + kIconsLeft * (iconWidth() + kGap);
    const int right = kGap + kButtonsRight * (buttonWidth() + kGap);
    return std::max(left, right);
}

} // namespace

QFont TitleBar::font()
{
    QFont f(QStringLiteral("Sans"), kTitlePoints);
    f.setBold(true);
    return f;
}

int TitleBar::aroundTitle() { return 2 * side() + 2 * kBlankEdge + kShadow; }

int TitleBar::windowWidthFor(const QString &title)
{
    const int text = QFontMetrics(font()).horizontalAdvance(title);
    const int spare = 2 * kSpareButtons * (buttonWidth() + kGap);
    return text + aroundTitle() + spare;
}

} // namespace rt
