/*
 * Converts layout units to pixels and back with fixed ratios (32 units to 7 pixels across, 32 to 8
 * down) and applies font settings onto a QFont. It also turns script colour numbers into QColor: a
 * number is read as a blue-green-red value unless it is one of the special numbers that select
 * transparent or a palette role of the running application.
 */
#include "runtime/layout.h"

#include <QGuiApplication>
#include <cmath>

namespace rt {

// Rounds to the nearest pixel. For example, 100 units gives 21.875, so 22 pixels; 22 pixels
// converts back to 100.57, so 101 units, and a round trip can drift by a unit.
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
    // Weight, italic and underline always overwrite f; only the face and a positive point size
    // leave f's own values when unset.
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

bool systemColorRole(long v, QPalette::ColorRole *role)
{
    using R = QPalette::ColorRole;
    R r;
    switch (v) {
    case 33554432: r = R::WindowText; break;
    case 67108864: r = R::Button; break;
    case 268435456: r = R::Mid; break;
    case 1073741824: r = R::Window; break;
    default: {
        // Only the 31 numbers from 134217728 on index the table; anything else not matched above
        // is no system colour.
        if (v < 134217728 || v > 134217728 + 30) return false;
        // The desktop's numbered colours, by the palette role that plays their part. The text
        // of an inactive caption (19) is a light grey, as dark texts are drawn on it.
        static const R byNumber[31] = {
            R::Mid,         R::Dark,        R::Highlight,   R::Mid,         R::Window,      // 0-4
            R::Base,        R::Shadow,      R::WindowText,  R::Text,        R::HighlightedText,
            R::Button,      R::Button,      R::Mid,         R::Highlight,   R::HighlightedText,
            R::Button,      R::Dark,        R::PlaceholderText, R::ButtonText, R::Midlight,
            R::Light,       R::Shadow,      R::Midlight,    R::ToolTipText, R::ToolTipBase, // 20-24
            R::Button,      R::Link,        R::Highlight,   R::Mid,         R::Highlight,   // 25-29
            R::Window,                                                                      // 30
        };
        // The offset from the first number picks the entry, so 134217728 + 8 gives Text.
        r = byNumber[v - 134217728];
    }
    }
    if (role) *role = r;
    return true;
}

QColor colorFromLong(long v)
{
    if (v == 536870912) return QColor(Qt::transparent);
    QPalette::ColorRole role;
    // A system number reads the active group of the application's current palette, so the colour
    // follows the palette at the time of the call.
    if (systemColorRole(v, &role)) return QGuiApplication::palette().color(QPalette::Active, role);
    // Other negative numbers and numbers above 0xFFFFFF give an invalid QColor.
    if (v < 0 || v > 0xFFFFFF) return {};
    // The low byte is red, then green, then blue: 255 gives pure red and 16711680 gives pure blue.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

long longFromColor(const QColor &c)
{
    // An invalid colour gives -1, which colorFromLong turns back into an invalid colour. A valid
    // colour loses its alpha, so transparent comes back as 0.
    if (!c.isValid()) return -1;
    return long(c.red()) + long(c.green()) * 256 + long(c.blue()) * 65536;
}

} // namespace rt
