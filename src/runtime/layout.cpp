#include "runtime/layout.h"

#include <cmath>

namespace rt {

int unitsToPixelsX(int units) { return int(std::lround(units * 7.0 / 32.0)); }
int unitsToPixelsY(int units) { return int(std::lround(units * 8.0 / 32.0)); }
int pixelsToUnitsX(int pixels) { return int(std::lround(pixels * 32.0 / 7.0)); }
int pixelsToUnitsY(int pixels) { return int(std::lround(pixels * 32.0 / 8.0)); }

QRect unitsToPixels(int x, int y, int width, int height)
{
    return QRect(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(width), unitsToPixelsY(height));
}

QFont Font::apply(QFont f) const
{
    if (!face.isEmpty()) f.setFamily(face);
    if (points > 0) f.setPointSize(points);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

QColor colorFromLong(long v)
{
    if (v < 0 || v > 0xFFFFFF) return {};
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

long longFromColor(const QColor &c)
{
    if (!c.isValid()) return -1;
    return long(c.red()) + long(c.green()) * 256 + long(c.blue()) * 65536;
}

} // namespace rt
