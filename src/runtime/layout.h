#pragma once
// Layout units of the window definitions and their pixels: 7/32 pixel per unit across and
// 8/32 pixel per unit down, so that `main`'s 4,690 x 2,932 units fill a 1024 x 768 screen.
// Fonts and colours as the definitions give them.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

namespace rt {

int unitsToPixelsX(int units);
int unitsToPixelsY(int units);
int pixelsToUnitsX(int pixels);
int pixelsToUnitsY(int pixels);
QRect unitsToPixels(int x, int y, int width, int height);

// A font as the definitions name it: face, point size, weight (400 normal, 700 bold).
struct Font {
    QString face;
    int points = 0;          // 0: the window's own font
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool isSet() const { return !face.isEmpty() || points != 0; }
    QFont apply(QFont base) const;
};

// Colours: RGB(r, g, b), or the colour code of the definitions: blue * 65536 + green * 256 +
// red (14981961 for RGB(73, 155, 228)), or a system colour that follows the desktop's palette:
//   33554432 window text, 67108864 button face, 268435456 application workspace,
//   536870912 transparent (drawn as nothing), 1073741824 window background, and
//   134217728 + n the desktop's colour number n (5 window, 8 window text, 15 button face,
//   22 3-D light, ...).
// Windows, controls and the DataWindow all read codes through colorFromLong. An invalid QColor
// means "not set" (a negative or unknown code).
QColor rgb(int r, int g, int b);
QColor colorFromLong(long value);
// The palette role a system colour code follows; false for an RGB code or an unknown one.
bool systemColorRole(long value, QPalette::ColorRole *role);
long longFromColor(const QColor &c);

} // namespace rt
