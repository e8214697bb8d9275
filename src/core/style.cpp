/*
 * Builds the shared fonts and the member panel's table lines. Each face helper pairs one fixed
 * face name with a size and weight, and the modifiers return a changed copy of a font. The line
 * helpers chain position, font and colours onto a ControlDef.
 */
#include "core/style.h"

namespace style {

rt::Font arial(int points, int weight) { return {QStringLiteral("Arial"), points, weight}; }
rt::Font tahoma(int points, int weight) { return {QStringLiteral("Tahoma"), points, weight}; }
rt::Font song(int points, int weight) { return {QStringLiteral("宋体"), points, weight}; }
rt::Font new_song(int points, int weight) { return {QStringLiteral("新宋体"), points, weight}; }
rt::Font lishu(int points, int weight) { return {QStringLiteral("隶书"), points, weight}; }

// The font is taken by value, so the caller's own font is left unchanged.
rt::Font underlined(rt::Font font)
{
    font.underline = true;
    return font;
}

rt::Font italic(rt::Font font)
{
    font.italic = true;
    return font;
}

rt::ControlDef caption(rt::ControlDef &&line, int x, int y, int w, int h, const char *text)
{
    // Moving the line lets each chained setter work on the same definition as an rvalue.
    return std::move(line).at(x, y, w, h).text(QString::fromUtf8(text)).font(arial(12)).textColor(caption_yellow)
        .backColor(window_blue);
}

rt::ControlDef member_field(rt::ControlDef &&line, int x, int y, int w, int h)
{
    // This differs from lookup_field only by displayOnly, which is why the two look alike.
    return std::move(line).at(x, y, w, h).font(arial(12)).backColor(light_3d).displayOnly();
}

rt::ControlDef lookup_field(rt::ControlDef &&line, int x, int y, int w, int h)
{
    return std::move(line).at(x, y, w, h).font(arial(12)).backColor(light_3d);
}

} // namespace style
