// Draws the program's pictures into a folder (default ./resources/image, so run it from the
// top of the source tree):
//   make_images [folder]
// The pictures are committed; run this again only after changing a drawing.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

const char *const kFont = "WenQuanYi Micro Hei";

// The single font family that every call to font() asks for.
QFont font(int pixels, bool bold = false)
{
    QFont f(QString::fromUtf8(kFont));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A member card seen slightly from above: the symbol of the program.
void draw_card(QPainter &p, const QRectF &r, qreal radius)
{
    // The gradient runs from the top-left corner to the bottom-right corner, so the shading
    // crosses the card diagonally.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(255, 214, 90));
    g.setColorAt(1, QColor(230, 140, 20));
    // The outline width is one fortieth of the card width, but never less than one pixel. A
    // 50-wide card gets 1.25, while the logo's 23.04-wide card gets 1.
    p.setPen(QPen(QColor(150, 80, 0), qMax<qreal>(1, r.width() / 40)));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // The magnetic stripe.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 30));
    // The stripe is inset one pixel on each side so the card's outline stays visible at its ends.
    // It covers 22% to 40% of the card height.
    p.drawRect(QRectF(r.left() + 1, r.top() + r.height() * 0.22, r.width() - 2, r.height() * 0.18));
    // A star for the points.
    const QPointF c(r.left() + r.width() * 0.72, r.top() + r.height() * 0.68);
    // The star's outer radius is 22% of the card height, and the inner radius is 45% of that.
    const qreal outer = r.height() * 0.22, inner = outer * 0.45;
    QPainterPath star;
    // Ten vertices alternate between the outer radius (even i) and the inner radius (odd i). They
    // are 36 degrees apart, starting straight up at -90 degrees, which gives five points.
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const qreal rr = (i % 2) ? inner : outer;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        if (i == 0) star.moveTo(pt); else star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(QColor(200, 30, 30));
    p.drawPath(star);
}

// The login window's background, at the size the window shows it (1486 x 800 layout units).
QImage login_background()
{
    // The picture is drawn small, at 325 x 200 pixels, and the window stretches it to its layout
    // size.
    const int w = 325, h = 200;
    // RGB32 has no alpha channel, which suits the JPEG file this becomes.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The vertical gradient darkens from a light horizon at the bottom to deep blue at the top.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(28, 86, 170));
    sky.setColorAt(0.55, QColor(73, 155, 228));
    sky.setColorAt(1, QColor(166, 202, 240));
    p.fillRect(img.rect(), sky);

    // Soft light behind the title.
    QRadialGradient glow(QPointF(60, 10), 140);
    // The glow fades from translucent white at (60, 10) to fully clear at radius 140. Filling the
    // whole image with it only tints the area inside that radius.
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    // A few passing arcs for depth.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.2));
    // Four arcs, each moved 18 right and 10 up from the one before. Qt arc angles are in
    // sixteenths of a degree, so each arc starts at 20 degrees and spans 140 degrees.
    for (int i = 0; i < 4; ++i)
        p.drawArc(QRectF(-120 + i * 18, 120 - i * 10, 520, 200), 20 * 16, 140 * 16);

    draw_card(p, QRectF(14, 10, 50, 32), 4);

    // The title is drawn twice. First comes a translucent black copy one pixel right and down,
    // which acts as a shadow; then the white text goes over it.
    p.setFont(font(19, true));
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QPointF(75, 35), QStringLiteral("会员积分管理系统"));
    p.setPen(Qt::white);
    p.drawText(QPointF(74, 34), QStringLiteral("会员积分管理系统"));
    p.setFont(font(9));
    p.setPen(QColor(255, 255, 160));
    p.drawText(QPointF(250, 48), QStringLiteral("V3.0 短信版"));

    // The panel behind the two fields and the labels beside them.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(QColor(255, 255, 255, 45));
    // A translucent rounded panel 200 x 72 at (70, 53) sits behind the two input fields.
    p.drawRoundedRect(QRectF(70, 53, 200, 72), 6, 6);
    p.setFont(font(12, true));
    p.setPen(QColor(255, 255, 0));
    // The labels are right-aligned in a 78-wide box that ends at x = 154, so the text ends next to
    // the fields that follow.
    p.drawText(QRectF(76, 61, 78, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("操作员："));
    p.drawText(QRectF(76, 95, 78, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("口  令："));
    // The painter is ended before the image is returned, so all drawing is finished first.
    p.end();
    return img;
}

// The window icon: the card on a round blue badge.
QImage logo(int size)
{
    // ARGB32 filled with transparency keeps the corners outside the round badge clear in the icon.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits up and to the left, which lights the badge from that corner.
    QRadialGradient g(QPointF(size * 0.35, size * 0.3), size * 0.8);
    g.setColorAt(0, QColor(120, 190, 250));
    g.setColorAt(1, QColor(28, 86, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The ellipse is inset half a pixel so its antialiased edge falls inside the image.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    // For size 32 the card is (4.48, 8.64, 23.04, 14.72) with corner radius 2.67, centred on the
    // badge.
    draw_card(p, QRectF(size * 0.14, size * 0.27, size * 0.72, size * 0.46), size / 12.0);
    p.end();
    return img;
}

// Writes img through QImageWriter in the given format. A negative quality leaves the writer's own
// default. On failure it prints the path and the writer's error to stderr and returns false, so
// main can go on with the other pictures.
bool save(const QImage &img, const QString &path, const char *format, int quality = -1)
{
    QImageWriter w(path, format);
    if (quality >= 0) w.setQuality(quality);
    if (!w.write(img)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(w.errorString()));
        return false;
    }
    return true;
}


// ---- GIF files: Qt reads GIF but does not write it, so the pictures the windows name as .gif
// are written here: up to 255 colours (the most frequent ones), index 255 transparent.
void put16(QByteArray &out, int v)
{
    // Writes v as two bytes, low byte first. For example, 1100 (0x044C) becomes 0x4C then 0x04.
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// Compresses 8-bit palette indices with variable-width LZW codes. Code 256 clears the table, 257
// stops, and new entries start at 258. The table maps a (prefix code, next pixel) pair to its
// code. Example: pixels 5,5,5 give the codes clear, 5, 258 (the new entry for 5,5), stop, all 9
// bits wide.
QByteArray lzw(const std::vector<uint8_t> &pixels)
{
    const int minCode = 8, clear = 256, stop = 257;
    QByteArray bytes;
    uint32_t acc = 0;
    int bits = 0, codeSize = minCode + 1, next = stop + 1;
    // Codes are packed least-significant bit first. The accumulator holds under 8 leftover bits
    // plus at most 12 new ones, so 32 bits are always enough.
    auto put_code = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            bytes.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    std::map<std::pair<int, int>, int> table;
    // A clear code comes first so that decoding begins from a fresh table.
    put_code(clear);
    int prefix = -1;
    for (uint8_t px : pixels) {
        // The first pixel only seeds the current string, so there is nothing to emit yet.
        if (prefix < 0) { prefix = px; continue; }
        const auto it = table.find({prefix, px});
        // While the current string plus this pixel is already in the table, the string keeps
        // growing without any output.
        if (it != table.end()) { prefix = it->second; continue; }
        put_code(prefix);
        // Each unknown pair becomes a new entry. The code width grows once next passes 1 <<
        // codeSize, up to 12 bits. For example, adding code 512 makes next 513, which is over 512,
        // so the width goes from 9 to 10.
        if (next < 4096) {
            table[{prefix, px}] = next++;
            if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
        } else {
            put_code(clear);
            table.clear();
            next = stop + 1;
            codeSize = minCode + 1;
        }
        prefix = px;
    }
    // The last pending string is flushed. Empty input leaves prefix at -1 and gives only the clear
    // and stop codes.
    if (prefix >= 0) put_code(prefix);
    put_code(stop);
    // Any partial final byte is written with its unused high bits set to zero.
    if (bits > 0) bytes.append(char(acc & 0xff));
    QByteArray out;
    // The data begins with the minimum code size of 8.
    out.append(char(minCode));
    // The code bytes are cut into sub-blocks of at most 255 bytes, each preceded by its length.
    // For example, 600 bytes become blocks of 255, 255 and 90. A zero-length block then ends the
    // data.
    for (qsizetype i = 0; i < bytes.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, bytes.size() - i);
        out.append(char(n));
        out.append(bytes.mid(i, n));
    }
    out.append(char(0));
    return out;
}

// Reduces the image to at most 255 palette colours plus a transparent index. It then writes the
// header, the colour table, the transparency block, the image descriptor, the LZW data and the
// trailer. The bytes are built in memory and written in one go.
bool save_gif(const QImage &source, const QString &path)
{
    // Converting to ARGB32 first means pixel() gives an alpha value whatever the source format.
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    // The palette: the most frequent colours, each rounded to 5 bits a channel.
    std::map<uint32_t, long> counts;
    // The colour key keeps the top 5 bits of each channel in a 15-bit number. For example, (255,
    // 214, 90) becomes 31, 26, 11, which gives key 32587.
    auto key = [](QRgb c) { return uint32_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3)); };
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Only pixels with alpha 128 or more are counted; the rest become transparent later.
            if (qAlpha(c) >= 128) ++counts[key(c)];
        }
    std::vector<std::pair<long, uint32_t>> byCount;
    for (const auto &[k, n] : counts) byCount.push_back({n, k});
    // Sorting through reverse iterators puts the largest counts first. Equal counts are ordered by
    // the larger key.
    std::sort(byCount.rbegin(), byCount.rend());
    // The palette is capped at 255 entries, so index 255 never names an opaque colour.
    if (byCount.size() > 255) byCount.resize(255);
    std::vector<QRgb> palette;
    for (const auto &bc : byCount) {
        const uint32_t k = bc.second;
        // Each 5-bit channel is stretched back to 0..255. For example, 26 * 255 / 31 is 213, so
        // (255, 214, 90) comes back as (255, 213, 90).
        palette.push_back(qRgb(int((k >> 10) & 31) * 255 / 31, int((k >> 5) & 31) * 255 / 31, int(k & 31) * 255 / 31));
    }
    // The nearest map caches one palette index per colour key. The first pixel seen with a key
    // decides the index for every later pixel with that key.
    std::map<uint32_t, uint8_t> nearest;
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(img.width()) * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Mostly transparent pixels take index 255, which the transparency block marks as
            // clear.
            if (qAlpha(c) < 128) { pixels.push_back(255); continue; }
            const uint32_t k = key(c);
            auto it = nearest.find(k);
            if (it == nearest.end()) {
                int best = 0;
                long bestD = LONG_MAX;
                // The closest entry is chosen by squared RGB distance to the pixel's exact colour.
                // The strict comparison keeps the earlier, more frequent entry when two distances
                // are equal.
                for (size_t i = 0; i < palette.size(); ++i) {
                    const long dr = qRed(palette[i]) - qRed(c), dg = qGreen(palette[i]) - qGreen(c), db = qBlue(palette[i]) - qBlue(c);
                    const long d = dr * dr + dg * dg + db * db;
                    if (d < bestD) { bestD = d; best = int(i); }
                }
                it = nearest.emplace(k, uint8_t(best)).first;
            }
            pixels.push_back(it->second);
        }
    QByteArray out("GIF89a");
    // The image's width and height are written here as the logical screen size.
    put16(out, img.width());
    put16(out, img.height());
    out.append(char(0xF7));   // global colour table of 256 entries
    out.append(char(0));
    out.append(char(0));
    // The table always has 256 entries. Slots beyond the palette, including index 255, are filled
    // with white.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < int(palette.size()) ? palette[size_t(i)] : qRgb(255, 255, 255);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xF9\x04\x01\x00\x00\xFF\x00", 8);   // index 255 is transparent
    out.append(char(0x2C));
    // The image is placed at (0, 0) and has the same size as the screen.
    put16(out, 0);
    put16(out, 0);
    put16(out, img.width());
    put16(out, img.height());
    out.append(char(0));
    out.append(lzw(pixels));
    out.append(char(0x3B));
    QFile f(path);
    // A failure to open the file, or a short write, prints an error and returns false.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---- The main window's pictures.
const QColor kBand(49, 117, 206);

// Returns a w x h ARGB32 image filled with the given colour, which is transparent by default.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// An opaque picture of w x h pixels shaded from `top` down to `bottom`: the backgrounds of
// the windows' own pictures.
QImage shaded(int w, int h, const QColor &top, const QColor &bottom)
{
    // RGB32 is opaque, and the vertical gradient fills every pixel.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

// The main window's background: blue bands at the top and the bottom, a light work area.
QImage main_background()
{
    // The background is drawn at 1100 x 750 pixels.
    const int w = 1100, h = 750;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The work-area gradient spans only y = 88 to 656. The rows above and below it are painted
    // over by the bands.
    QLinearGradient work(0, 88, 0, 656);
    work.setColorAt(0, QColor(214, 228, 248));
    work.setColorAt(1, QColor(170, 200, 240));
    p.fillRect(img.rect(), work);
    // The top band covers rows 0 to 87 and the bottom band covers rows 656 to 749.
    p.fillRect(QRect(0, 0, w, 88), kBand);
    p.fillRect(QRect(0, 656, w, h - 656), kBand);
    // A lighter rule under the top band and over the bottom band.
    p.fillRect(QRect(0, 86, w, 2), QColor(120, 170, 235));
    p.fillRect(QRect(0, 656, w, 2), QColor(120, 170, 235));
    // The right column's panel behind the pictures.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(QColor(255, 255, 255, 60));
    // A translucent rounded panel at (781, 94), 238 x 552, sits behind the right column.
    p.drawRoundedRect(QRectF(781, 94, 238, 552), 10, 10);
    p.end();
    return img;
}

// Draws text centred in r: first a translucent black copy moved one pixel right and down as a
// shadow, then the text in the chosen colour. The text is bold unless told otherwise.
void draw_label(QPainter &p, const QRectF &r, const QString &text, int pixels, const QColor &color, bool bold = true)
{
    p.setFont(font(pixels, bold));
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// A business picture of the right column: a rounded plate with a symbol and its label; the
// highlighted one glows orange.
QImage business(const QString &label, int symbol, bool highlighted)
{
    const int w = 220, h = 62;
    // The canvas is transparent, so everything outside the rounded plate stays clear in the GIF.
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, h);
    // The highlighted form swaps the blue gradient for orange and uses a thicker white outline.
    if (highlighted) {
        g.setColorAt(0, QColor(255, 222, 120));
        g.setColorAt(1, QColor(240, 140, 20));
        p.setPen(QPen(QColor(255, 255, 255), 3));
    } else {
        g.setColorAt(0, QColor(110, 175, 245));
        g.setColorAt(1, QColor(36, 98, 190));
        p.setPen(QPen(QColor(20, 70, 150), 1.5));
    }
    p.setBrush(g);
    // The plate is inset 2 pixels so the 3-pixel outline of the highlighted form is not clipped at
    // the image edge.
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 12, 12);
    // The symbol in a round badge at the left.
    const QRectF badge(12, 9, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(badge);
    // Every line symbol uses a 4-pixel blue pen with round ends.
    p.setPen(QPen(QColor(36, 98, 190), 4, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = badge.center();
    // Symbols 0 to 3 each have their own drawing. Any other value draws the magnifier, and main
    // passes 4 for it.
    switch (symbol) {
    case 0:   // add: a plus
        p.drawLine(c + QPointF(-12, 0), c + QPointF(12, 0));
        p.drawLine(c + QPointF(0, -12), c + QPointF(0, 12));
        break;
    case 1:   // use: a minus
        p.drawLine(c + QPointF(-12, 0), c + QPointF(12, 0));
        break;
    case 2:   // issue: a card
        p.setPen(Qt::NoPen);
        // The card is 32 x 20, centred in the 44-pixel badge.
        draw_card(p, QRectF(c.x() - 16, c.y() - 10, 32, 20), 3);
        break;
    case 3: { // manage: a key
        // The key's ring is on the left. The shaft runs right from the centre, with teeth hanging
        // down at x + 9 and x + 14.
        p.drawEllipse(QRectF(c.x() - 14, c.y() - 7, 14, 14));
        p.drawLine(c + QPointF(0, 0), c + QPointF(14, 0));
        p.drawLine(c + QPointF(9, 0), c + QPointF(9, 6));
        p.drawLine(c + QPointF(14, 0), c + QPointF(14, 6));
        break;
    }
    default:  // query: a magnifier
        p.drawEllipse(QRectF(c.x() - 12, c.y() - 12, 18, 18));
        p.drawLine(c + QPointF(3, 3), c + QPointF(12, 12));
        break;
    }
    // The label fills the area right of the badge, starting at x = 60. It is dark brown on the
    // orange form and white on the blue one.
    draw_label(p, QRectF(60, 0, w - 66, h), label, 22, highlighted ? QColor(120, 40, 0) : Qt::white);
    p.end();
    return img;
}

// The small pictures under the business column: SMS, settings, exit.
QImage small_button(const QString &label, const QColor &base, bool highlighted)
{
    // Each small button is 180 x 40 on a transparent canvas.
    const int w = 180, h = 40;
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, h);
    // The plain form derives its colours from base: lighter(135) at the top, base at the bottom,
    // and darker(140) for the outline.
    g.setColorAt(0, highlighted ? QColor(255, 230, 140) : base.lighter(135));
    g.setColorAt(1, highlighted ? QColor(240, 150, 30) : base);
    p.setPen(QPen(highlighted ? QColor(255, 255, 255) : base.darker(140), highlighted ? 2.5 : 1.2));
    p.setBrush(g);
    // A corner radius of 18 is half the inner height of 36, so both ends are fully round.
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 18, 18);
    draw_label(p, QRectF(0, 0, w, h), label, 18, highlighted ? QColor(120, 40, 0) : Qt::white);
    p.end();
    return img;
}

QImage help_figure()
{
    // A 36-pixel green disc on a 48 x 40 transparent canvas, with a centred question mark.
    QImage img = canvas(48, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(18, 14), 26);
    g.setColorAt(0, QColor(140, 230, 140));
    g.setColorAt(1, QColor(30, 140, 50));
    p.setPen(QPen(QColor(20, 100, 30), 1.5));
    p.setBrush(g);
    p.drawEllipse(QRectF(6, 2, 36, 36));
    draw_label(p, QRectF(6, 2, 36, 36), QStringLiteral("?"), 26, Qt::white);
    p.end();
    return img;
}

QImage help_bubble()
{
    QImage img = canvas(100, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(12, 3, 84, 30), 12, 12);
    QPainterPath tail;
    tail.moveTo(20, 24);
    tail.lineTo(3, 36);
    tail.lineTo(30, 30);
    tail.closeSubpath();
    p.setPen(QPen(QColor(200, 120, 0), 1.5));
    p.setBrush(QColor(255, 240, 170));
    // United() merges the bubble and its tail into one outline, so no stroke crosses the place
    // where the tail joins the bubble.
    p.drawPath(bubble.united(tail));
    draw_label(p, QRectF(12, 3, 84, 30), QStringLiteral("帮  助"), 18, QColor(150, 60, 0));
    p.end();
    return img;
}

// The links under the grid: statistics and export.
QImage grid_link(const QString &label, bool chart, bool highlighted)
{
    const int w = 100, h = 27;
    // This image is opaque because it is saved as a JPEG.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, highlighted ? QColor(255, 230, 150) : QColor(250, 252, 255));
    g.setColorAt(1, highlighted ? QColor(245, 170, 50) : QColor(196, 216, 244));
    // The corners outside the rounded rectangle keep (170, 200, 240), which is the colour the main
    // background's work gradient ends with.
    p.fillRect(img.rect(), QColor(170, 200, 240));
    p.setPen(QPen(highlighted ? QColor(200, 100, 0) : QColor(49, 117, 206), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    if (chart) {
        p.setPen(Qt::NoPen);
        const QColor bars[] = {QColor(220, 60, 60), QColor(60, 160, 60), QColor(49, 117, 206)};
        // The three bars are 8, 12 and 16 pixels tall at x = 9, 16 and 23, all standing on y = 22.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            const int bh = 8 + i * 4;
            p.drawRect(QRectF(9 + i * 7, 22 - bh, 5, bh));
        }
    } else {
        // A sheet with an arrow leaving it.
        p.setPen(QPen(QColor(30, 120, 60), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 5, 15, 18));
        p.setPen(QPen(QColor(30, 120, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        // The arrow's shaft and both head strokes meet at (29, 14), just right of the sheet.
        p.drawLine(QPointF(16, 14), QPointF(29, 14));
        p.drawLine(QPointF(25, 10), QPointF(29, 14));
        p.drawLine(QPointF(25, 18), QPointF(29, 14));
    }
    // The label fills the area right of the symbol, starting at x = 32.
    draw_label(p, QRectF(32, 0, w - 34, h), label, 15, highlighted ? QColor(120, 40, 0) : QColor(30, 70, 150));
    p.end();
    return img;
}

// The birthday cake: plain, or with lit candles when somebody's birthday is near.
QImage cake(bool lit)
{
    // The cake is drawn on a 44 x 44 transparent canvas.
    QImage img = canvas(44, 44);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 80, 40), 1));
    p.setBrush(QColor(250, 200, 220));
    p.drawRoundedRect(QRectF(6, 26, 32, 14), 3, 3);
    p.setBrush(QColor(255, 240, 245));
    p.drawRoundedRect(QRectF(10, 17, 24, 11), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 80));
    // Four dots, 7.5 pixels apart, decorate the lower tier.
    for (int i = 0; i < 4; ++i) p.drawEllipse(QRectF(9 + i * 7.5, 31, 4, 4));
    // Three candles stand at x = 14, 21 and 28. A flame is drawn above each one only when lit is
    // true.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(80, 140, 230));
        p.drawRect(QRectF(14 + i * 7, 9, 3, 9));
        if (lit) {
            p.setBrush(QColor(255, 180, 0));
            p.drawEllipse(QRectF(13 + i * 7, 2, 5, 7));
        }
    }
    p.end();
    return img;
}

QImage calendar_icon()
{
    // No antialiasing is used, so the one-pixel lines stay sharp at 16 x 15.
    QImage img = canvas(16, 15);
    QPainter p(&img);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    // With a one-pixel pen the outline covers columns 0 to 15 and rows 1 to 14.
    p.drawRect(0, 1, 15, 13);
    p.fillRect(QRect(1, 2, 14, 3), QColor(200, 40, 40));
    p.setPen(QColor(80, 80, 80));
    // A 4 x 3 grid of 12 dots, at x = 2, 5, 8, 11 and y = 7, 9, 11, marks the days.
    for (int y = 7; y <= 11; y += 2)
        for (int x = 2; x <= 12; x += 3) p.drawPoint(x, y);
    p.end();
    return img;
}

// Every part scales with size. At 32 the bars are 9.6, 16 and 22.4 tall, 5.12 wide, and all end at
// y = 27.2.
QImage statistics_icon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(28, 86, 170), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), 4, 4);
    const QColor bars[] = {QColor(220, 60, 60), QColor(60, 160, 60), QColor(49, 117, 206)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        const qreal bh = size * (0.3 + 0.2 * i);
        p.drawRect(QRectF(size * (0.18 + 0.24 * i), size * 0.85 - bh, size * 0.16, bh));
    }
    p.end();
    return img;
}

} // namespace

// Beside a remembered list: a small eraser that empties it.
QImage clear_picture()
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre so the rotation turns the eraser about the middle of the 20 x
    // 20 image.
    p.translate(10, 10);
    p.rotate(-40);
    p.setPen(QPen(QColor(102, 51, 0), 1));
    p.setBrush(QColor(255, 102, 102));
    // A pink body on the left and a white end on the right form the eraser.
    p.drawRoundedRect(QRectF(-8, -4, 9, 8), 1.5, 1.5);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(1, -4, 7, 8), 1.5, 1.5);
    p.end();
    return img;
}

// Beside the staff list: a gear that opens the staff settings.
QImage setup_picture()
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(204, 204, 204));
    // Each tooth is drawn straight up from -9 to -4, then the painter turns 45 degrees. After
    // eight turns it has turned a full circle, which leaves the circles drawn after the loop at
    // the centre.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.5, -9, 3, 5));
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 6, 6);
    p.setBrush(QColor(51, 102, 153));
    p.drawEllipse(QPointF(0, 0), 2.5, 2.5);
    p.end();
    return img;
}

// On the member's birthday: a cake with three candles.
QImage cake_picture()
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 153));
    p.drawRoundedRect(QRectF(6, 24, 36, 18), 3, 3);
    p.setBrush(QColor(255, 102, 153));
    p.drawRect(QRectF(6, 24, 36, 5));
    // Three candles stand at x = 13, 23 and 33, each with a flame centred 1.5 to the right at y =
    // 11.
    for (int i = 0; i < 3; ++i) {
        const qreal x = 13 + i * 10;
        p.setBrush(QColor(102, 153, 255));
        p.drawRect(QRectF(x, 14, 3, 10));
        p.setBrush(QColor(255, 204, 0));
        p.drawEllipse(QPointF(x + 1.5, 11), 2, 3);
    }
    p.end();
    return img;
}

// On the member's birthday: the greeting banner.
QImage birthday_banner()
{
    // A red rounded strip with centred yellow text, on a 200 x 40 transparent canvas.
    QImage img = canvas(200, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 51, 102));
    p.drawRoundedRect(QRectF(1, 4, 198, 32), 8, 8);
    p.setPen(QColor(255, 255, 0));
    p.setFont(font(20, true));
    p.drawText(QRectF(0, 4, 200, 32), Qt::AlignCenter, QStringLiteral("生日快乐！"));
    p.end();
    return img;
}

// A pen held at a slant: the marker beside a field that takes a typed lookup.
QImage pen()
{
    // The canvas is filled with opaque (73, 155, 228), the same colour as the login sky's middle
    // stop. JPEG has no transparency anyway.
    QImage img = canvas(18, 18, QColor(73, 155, 228));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Rotating about the centre tilts the pen 45 degrees. The tip polygon sits at its lower end.
    p.translate(9, 9);
    p.rotate(45);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(250, 200, 40));
    p.drawRect(QRectF(-2.5, -8, 5, 12));
    p.setBrush(QColor(240, 220, 180));
    QPolygonF tip;
    tip << QPointF(-2.5, 4) << QPointF(2.5, 4) << QPointF(0, 8.5);
    p.drawPolygon(tip);
    return img;
}

// A light button with its word; the focused form draws the word in a darker blue.
QImage button(const char *word, bool focused)
{
    // The same opaque fill means no pixel reaches the transparent GIF index.
    QImage img = canvas(65, 23, QColor(73, 155, 228));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 23);
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(200, 220, 245));
    p.setPen(QPen(QColor(90, 120, 170), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 64, 22), 4, 4);
    // The focused form changes only the colour of the word.
    p.setPen(focused ? QColor(0, 30, 120) : QColor(60, 110, 200));
    p.setFont(font(13, true));
    p.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8(word));
    return img;
}

// The query window's export picture: a small green sheet and its words; the focused form
// draws the words in a darker green.
QImage export_picture(bool focused)
{
    // The canvas is 99 x 25 with the same opaque fill as button().
    QImage img = canvas(99, 25, QColor(73, 155, 228));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 25);
    g.setColorAt(0, QColor(250, 255, 250));
    g.setColorAt(1, QColor(205, 235, 205));
    p.setPen(QPen(QColor(60, 130, 70), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 98, 24), 4, 4);
    p.setBrush(QColor(30, 120, 60));
    p.setPen(Qt::NoPen);
    // A dark green sheet with a white cross sits to the left of the words.
    p.drawRect(QRectF(5, 5, 14, 15));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(QPointF(8, 8), QPointF(16, 17));
    p.drawLine(QPointF(16, 8), QPointF(8, 17));
    p.setPen(focused ? QColor(0, 70, 20) : QColor(30, 120, 60));
    p.setFont(font(12, true));
    p.drawText(QRectF(22, 0, 76, 25), Qt::AlignCenter, QStringLiteral("导出Excel"));
    return img;
}

// The query window's icon: a magnifying glass over a card.
QImage find_icon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(28, 86, 170), 1));
    p.setBrush(QColor(200, 225, 250));
    // The card is size - 8 wide and 0.55 * size tall from y = 6. At size 32 that is 24 x 17.6.
    p.drawRoundedRect(QRectF(1, 6, size - 8, size * 0.55), 3, 3);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    // The handle is drawn before the lens, so the translucent lens covers its inner end.
    p.drawLine(QPointF(size * 0.62, size * 0.62), QPointF(size - 2, size - 2));
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawEllipse(QPointF(size * 0.45, size * 0.45), size * 0.25, size * 0.25);
    p.end();
    return img;
}

// The yearly job's waiting window: its whole background at the size it shows (1737 x 368
// layout units), the bar and the waiting text drawn over it on the right.
QImage loading_background()
{
    // The background is drawn small, at 380 x 92 pixels, and the window stretches it.
    const int w = 380, h = 92;
    QImage img = shaded(w, h, QColor(214, 232, 252), QColor(150, 195, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
    // Four faint arcs, each moved 22 right and 6 up, spanning 15 to 165 degrees.
    for (int i = 0; i < 4; ++i)
        p.drawArc(QRectF(-60 + i * 22, 40 - i * 6, 560, 160), 15 * 16, 150 * 16);
    // The frame of the window's working area.
    p.setPen(QPen(QColor(28, 86, 170), 1));
    p.setBrush(Qt::NoBrush);
    // Inset by half a pixel, the one-pixel frame lies exactly on the outermost pixel rows and
    // columns.
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    draw_card(p, QRectF(12, 28, 48, 30), 4);
    // A cake on the card's corner: the job prepares the birthday reminders.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 153));
    // The card spans x = 12 to 60 and y = 28 to 58, so the cake overlaps its lower right corner.
    p.drawRoundedRect(QRectF(44, 56, 20, 11), 2, 2);
    p.setBrush(QColor(255, 102, 153));
    p.drawRect(QRectF(44, 56, 20, 3));
    p.setBrush(QColor(255, 204, 0));
    p.drawEllipse(QPointF(54, 52), 1.6, 2.4);
    p.end();
    return img;
}

// The operator hub's picture (585 x 512 layout units): two operators and a key.
QImage operators_picture()
{
    const int w = 128, h = 128;
    QImage img = shaded(w, h, QColor(235, 244, 255), QColor(190, 215, 245));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Each person is three shapes scaled about the head centre at. The coat is the upper half of
    // an ellipse starting just below the head, which gives shoulders. The hair is the upper half
    // of a head-sized ellipse.
    const auto person = [&](QPointF at, qreal scale, const QColor &coat) {
        p.setPen(Qt::NoPen);
        p.setBrush(coat);
        p.drawChord(QRectF(at.x() - 26 * scale, at.y() + 8 * scale, 52 * scale, 56 * scale), 0, 180 * 16);
        p.setBrush(QColor(250, 215, 180));
        p.drawEllipse(at, 13 * scale, 14 * scale);
        p.setBrush(QColor(60, 45, 35));
        p.drawChord(QRectF(at.x() - 13 * scale, at.y() - 14 * scale, 26 * scale, 20 * scale), 0, 180 * 16);
    };
    // The smaller person is drawn first, so the larger, lower one is painted over it where they
    // overlap.
    person(QPointF(44, 48), 0.9, QColor(90, 110, 170));
    person(QPointF(76, 58), 1.1, QColor(36, 98, 190));
    // The key of the permissions.
    p.translate(98, 100);
    p.rotate(-35);
    p.setPen(QPen(QColor(150, 100, 0), 1.5));
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(0, 0), 8, 8);
    // The shaft, then two teeth of different lengths below it.
    p.drawRect(QRectF(7, -2.5, 22, 5));
    p.drawRect(QRectF(22, 2.5, 3, 5));
    p.drawRect(QRectF(26, 2.5, 3, 4));
    p.setBrush(QColor(215, 230, 250));
    p.drawEllipse(QPointF(-2, 0), 3, 3);
    p.end();
    return img;
}

// The settings windows' icon: a gear.
QImage setup_icon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre, so every coordinate below is measured from there in units of
    // r.
    p.translate(size / 2.0, size / 2.0);
    const qreal r = size / 2.0;
    p.setPen(QPen(QColor(60, 70, 90), 1));
    p.setBrush(QColor(170, 180, 200));
    QPainterPath gear;
    // Eight trapezoid teeth are copies of one shape rotated 45 degrees apart. At size 32, r is 16,
    // each tooth runs from 15.68 to 9.6 out, and the body circle has radius 11.2.
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.rotate(i * 45);
        gear.addPolygon(t.map(QPolygonF({QPointF(-r * 0.16, -r * 0.98), QPointF(r * 0.16, -r * 0.98),
                                         QPointF(r * 0.2, -r * 0.6), QPointF(-r * 0.2, -r * 0.6)})));
    }
    gear.addEllipse(QPointF(0, 0), r * 0.7, r * 0.7);
    // Simplified() merges the overlapping teeth and circle into one outline. Without it, the
    // odd-even fill rule would leave the overlaps empty and the stroke would cross the body.
    p.drawPath(gear.simplified());
    p.setBrush(QColor(49, 117, 206));
    p.drawEllipse(QPointF(0, 0), r * 0.3, r * 0.3);
    p.end();
    return img;
}

// The SMS window's icon: a mobile telephone with a message bubble.
QImage sms_icon(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates are in units of size / 32, so at 32 one unit is one pixel.
    const qreal u = size / 32.0;
    p.setPen(QPen(QColor(30, 30, 40), u));
    p.setBrush(QColor(70, 80, 100));
    p.drawRoundedRect(QRectF(4 * u, 6 * u, 13 * u, 24 * u), 2.5 * u, 2.5 * u);
    p.setBrush(QColor(170, 220, 250));
    p.drawRect(QRectF(6 * u, 9 * u, 9 * u, 11 * u));
    p.setPen(QPen(QColor(20, 110, 60), u));
    p.setBrush(QColor(80, 200, 110));
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(13 * u, 1.5 * u, 17 * u, 12 * u), 3 * u, 3 * u);
    QPolygonF tail;
    tail << QPointF(16 * u, 12 * u) << QPointF(14 * u, 17 * u) << QPointF(21 * u, 12 * u);
    bubble.addPolygon(tail);
    // The bubble and its tail overlap. Simplifying joins them into one filled, outlined shape.
    p.drawPath(bubble.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Three white dots at x = 17, 21.5 and 26 units suggest the text of a message.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF((17 + 4.5 * i) * u, 7.5 * u), 1.3 * u, 1.3 * u);
    p.end();
    return img;
}

int main(int argc, char **argv)
{
    // When QT_QPA_PLATFORM is unset the tool uses the offscreen platform, so it runs without a
    // display. A value that is already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The default folder is relative to the working directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral("resources/image");
    // Mkpath creates any missing parent folders as well.
    QDir().mkpath(out);
    // Each save is called before "&& ok", so one failure never skips the pictures after it. It
    // only makes ok false.
    bool ok = save(login_background(), out + "/login.jpg", "jpg", 92);
    ok = save(logo(32), out + "/logo.ico", "ico") && ok;
    ok = save_gif(main_background(), out + "/bgground.gif") && ok;
    // Each entry gives a file stem, a label and a symbol. The loop writes a plain picture and a
    // highlighted "_1" picture for each entry.
    const struct { const char *file; const char *label; int symbol; } pictures[] = {
        {"tjjf", "添加积分", 0}, {"syjf", "使用积分", 1}, {"jfkff", "积分卡发放", 2}, {"ckgl", "积分卡管理", 3}, {"xxcx", "信息查询", 4},
    };
    for (const auto &pic : pictures) {
        const QString label = QString::fromUtf8(pic.label);
        ok = save_gif(business(label, pic.symbol, false), out + "/" + pic.file + ".gif") && ok;
        ok = save_gif(business(label, pic.symbol, true), out + "/" + pic.file + "_1.gif") && ok;
    }
    ok = save_gif(small_button(QStringLiteral("短信平台"), QColor(40, 150, 90), false), out + "/button_sms.gif") && ok;
    ok = save_gif(small_button(QStringLiteral("系统设置"), QColor(90, 110, 170), false), out + "/button_set.gif") && ok;
    ok = save_gif(small_button(QStringLiteral("系统设置"), QColor(90, 110, 170), true), out + "/button_set1.gif") && ok;
    ok = save_gif(small_button(QStringLiteral("退出系统"), QColor(200, 60, 50), false), out + "/button_exit.gif") && ok;
    ok = save_gif(small_button(QStringLiteral("退出系统"), QColor(200, 60, 50), true), out + "/button_exit1.gif") && ok;
    ok = save_gif(help_figure(), out + "/help.gif") && ok;
    ok = save_gif(help_bubble(), out + "/help_font.gif") && ok;
    // These two file names are built from non-ASCII text, so they go through QString rather than a
    // char literal.
    ok = save(grid_link(QStringLiteral("交易统计"), true, false), out + QStringLiteral("/统计.jpg"), "jpg", 95) && ok;
    ok = save(grid_link(QStringLiteral("交易统计"), true, true), out + QStringLiteral("/统计_1.jpg"), "jpg", 95) && ok;
    ok = save(grid_link(QStringLiteral("数据导出"), false, false), out + "/daochu.jpg", "jpg", 95) && ok;
    ok = save(grid_link(QStringLiteral("数据导出"), false, true), out + "/daochu_1.jpg", "jpg", 95) && ok;
    ok = save_gif(cake(false), out + "/cake1.gif") && ok;
    ok = save_gif(cake(true), out + "/dcake.gif") && ok;
    ok = save_gif(calendar_icon(), out + "/ew_calendar.gif") && ok;
    ok = save(statistics_icon(32), out + "/tongji.ico", "ico") && ok;
    ok = save_gif(clear_picture(), out + "/clear.gif") && ok;
    ok = save_gif(setup_picture(), out + "/setup.gif") && ok;
    ok = save_gif(cake_picture(), out + "/lcake.gif") && ok;
    ok = save_gif(birthday_banner(), out + "/flashbr.gif") && ok;
    ok = save(pen(), out + "/writer.jpg", "jpg", 95) && ok;
    ok = save_gif(button("确定", false), out + "/lt_button.gif") && ok;
    ok = save_gif(button("确定", true), out + "/lt_button1.gif") && ok;
    ok = save_gif(button("退出", false), out + "/lt_exit.gif") && ok;
    ok = save_gif(button("退出", true), out + "/lt_exit1.gif") && ok;
    ok = save_gif(button("查询", false), out + "/button_find.gif") && ok;
    ok = save_gif(button("查询", true), out + "/button_find1.gif") && ok;
    ok = save_gif(export_picture(false), out + "/toExcel1.gif") && ok;
    ok = save_gif(export_picture(true), out + "/toExcel1_1.gif") && ok;
    ok = save(find_icon(32), out + "/find.ico", "ico") && ok;
    ok = save(loading_background(), out + "/loadingbg.jpg", "jpg", 92) && ok;
    ok = save_gif(operators_picture(), out + "/set_user.gif") && ok;
    ok = save(setup_icon(32), out + "/setup.ico", "ico") && ok;
    ok = save(sms_icon(32), out + "/sms.ico", "ico") && ok;
    // The exit status is 1 if any picture failed to save, and 0 otherwise.
    return ok ? 0 : 1;
}
