#pragma once
// Layout units of the window definitions and their pixels: 7/32 pixel per unit across and
// 8/32 pixel per unit down, so that `main`'s 4,690 x 2,932 units fill a 1024 x 768 screen.
// Fonts and colours as the definitions give them.
#include <QColor>
#include <QFont>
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

// Colours: RGB(r, g, b), or the platform's long colour value (blue * 65536 + green * 256 + red,
// e.g. 14981961 for RGB(73, 155, 228)). An invalid QColor means "not set".
QColor rgb(int r, int g, int b);
QColor colorFromLong(long value);
long longFromColor(const QColor &c);

} // namespace rt
