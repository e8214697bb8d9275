// Draws the program's pictures into a folder (default ./resources/image, so run it from the
// top of the source tree):
//   make_images [folder]
// The pictures are committed; run this again only after changing a drawing.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

const char *const kFont = "WenQuanYi Micro Hei";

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
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(255, 214, 90));
    g.setColorAt(1, QColor(230, 140, 20));
    p.setPen(QPen(QColor(150, 80, 0), qMax<qreal>(1, r.width() / 40)));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // The magnetic stripe.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 30));
    p.drawRect(QRectF(r.left() + 1, r.top() + r.height() * 0.22, r.width() - 2, r.height() * 0.18));
    // A star for the points.
    const QPointF c(r.left() + r.width() * 0.72, r.top() + r.height() * 0.68);
    const qreal outer = r.height() * 0.22, inner = outer * 0.45;
    QPainterPath star;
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
    const int w = 325, h = 200;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(28, 86, 170));
    sky.setColorAt(0.55, QColor(73, 155, 228));
    sky.setColorAt(1, QColor(166, 202, 240));
    p.fillRect(img.rect(), sky);

    // Soft light behind the title.
    QRadialGradient glow(QPointF(60, 10), 140);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    // A few passing arcs for depth.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1.2));
    for (int i = 0; i < 4; ++i)
        p.drawArc(QRectF(-120 + i * 18, 120 - i * 10, 520, 200), 20 * 16, 140 * 16);

    draw_card(p, QRectF(14, 10, 50, 32), 4);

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
    p.drawRoundedRect(QRectF(70, 53, 200, 72), 6, 6);
    p.setFont(font(12, true));
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRectF(76, 61, 78, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("操作员："));
    p.drawText(QRectF(76, 95, 78, 22), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("口  令："));
    p.end();
    return img;
}

// The window icon: the card on a round blue badge.
QImage logo(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(size * 0.35, size * 0.3), size * 0.8);
    g.setColorAt(0, QColor(120, 190, 250));
    g.setColorAt(1, QColor(28, 86, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    draw_card(p, QRectF(size * 0.14, size * 0.27, size * 0.72, size * 0.46), size / 12.0);
    p.end();
    return img;
}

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


// GIF: Qt reads it but writes none, so the pictures the windows name as .gif are written here.
// Colours go to the 6x6x6 web cube; a pixel less than half opaque is transparent. Every code
// is a literal and a clear code follows every 250, so the codes stay nine bits wide.
QByteArray gif_bytes(const QImage &src)
{
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int transparent = 216;
    auto put16 = [](QByteArray &b, int v) { b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    QByteArray out("GIF89a");
    put16(out, img.width());
    put16(out, img.height());
    out.append(char(0xF7)).append(char(0)).append(char(0));   // 256-colour global table
    for (int i = 0; i < 256; ++i) {
        const int r = i < 216 ? i / 36 * 51 : 0, g = i < 216 ? i / 6 % 6 * 51 : 0, b = i < 216 ? i % 6 * 51 : 0;
        out.append(char(r)).append(char(g)).append(char(b));
    }
    out.append("\x21\xF9\x04\x01\x00\x00", 6).append(char(transparent)).append(char(0));
    out.append(char(0x2C));
    put16(out, 0);
    put16(out, 0);
    put16(out, img.width());
    put16(out, img.height());
    out.append(char(0)).append(char(8));   // no local table; minimum code size 8

    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    auto code = [&](int c) {
        acc |= quint32(c) << bits;
        bits += 9;
        while (bits >= 8) {
            data.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    int run = 0;
    code(256);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            const int index = qAlpha(px) < 128 ? transparent
                                               : (qRed(px) + 25) / 51 * 36 + (qGreen(px) + 25) / 51 * 6 + (qBlue(px) + 25) / 51;
            if (run == 250) {
                code(256);
                run = 0;
            }
            code(index);
            ++run;
        }
    code(257);
    if (bits > 0) data.append(char(acc & 0xff));
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append(char(0)).append(char(0x3B));
    return out;
}

bool save_gif(const QImage &img, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(gif_bytes(img)) < 0) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Beside a remembered list: a small eraser that empties it.
QImage clear_picture()
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(10, 10);
    p.rotate(-40);
    p.setPen(QPen(QColor(102, 51, 0), 1));
    p.setBrush(QColor(255, 102, 102));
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral("resources/image");
    QDir().mkpath(out);
    bool ok = save(login_background(), out + "/login.jpg", "jpg", 92);
    ok = save(logo(32), out + "/logo.ico", "ico") && ok;
    ok = save_gif(clear_picture(), out + "/clear.gif") && ok;
    ok = save_gif(setup_picture(), out + "/setup.gif") && ok;
    ok = save_gif(cake_picture(), out + "/lcake.gif") && ok;
    ok = save_gif(birthday_banner(), out + "/flashbr.gif") && ok;
    return ok ? 0 : 1;
}
