#pragma once
// DataWindow definitions measure in the platform's layout units; the screen in pixels.
// At 96 dots per inch one pixel is 32/9 units across and 4 units down.
namespace rt {

inline int unitsToPixelsX(int units) { return (units * 9 + 16) / 32; }
inline int unitsToPixelsY(int units) { return (units + 2) / 4; }
inline int pixelsToUnitsX(int px) { return (px * 32 + 4) / 9; }
inline int pixelsToUnitsY(int px) { return px * 4; }

} // namespace rt
