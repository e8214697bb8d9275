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

// The add-points window's pictures. Qt writes no GIF, so the ".gif" pictures hold PNG data;
// pictures are read by their content.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// A pen held at a slant: the marker beside a field that takes a typed lookup.
QImage pen()
{
    QImage img = canvas(18, 18, QColor(73, 155, 228));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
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

// A spanner: the settings of a pick list.
QImage tools()
{
    QImage img = canvas(21, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 100), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 16), QPointF(14, 7));
    p.setPen(QPen(QColor(90, 90, 100), 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(12, 2, 7, 7), 200 * 16, 280 * 16);
    return img;
}

// A broom: clears the goods list.
QImage broom()
{
    QImage img = canvas(21, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(130, 80, 30), 2));
    p.drawLine(QPointF(16, 2), QPointF(9, 11));
    p.setPen(QPen(QColor(210, 170, 60), 1));
    for (int i = 0; i < 7; ++i) p.drawLine(QPointF(9, 11), QPointF(2 + i * 1.6, 19));
    return img;
}

// A birthday cake with three candles.
QImage cake()
{
    QImage img = canvas(34, 34);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 60, 60), 1));
    p.setBrush(QColor(250, 230, 200));
    p.drawRoundedRect(QRectF(4, 16, 26, 15), 3, 3);
    p.setBrush(QColor(240, 120, 150));
    p.drawRect(QRectF(4, 16, 26, 4));
    for (int i = 0; i < 3; ++i) {
        const qreal x = 10 + i * 7;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 140, 230));
        p.drawRect(QRectF(x - 1, 8, 2, 8));
        p.setBrush(QColor(255, 180, 0));
        p.drawEllipse(QPointF(x, 5.5), 1.6, 2.6);
    }
    return img;
}

// The birthday banner: yellow words on the window's blue.
QImage banner()
{
    QImage img = canvas(150, 34, QColor(73, 155, 228));
    QPainter p(&img);
    p.setPen(QColor(255, 255, 0));
    p.setFont(font(22, true));
    p.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8("生日快乐！"));
    return img;
}

// A light button with its word; the focused form draws the word in a darker blue.
QImage button(const char *word, bool focused)
{
    QImage img = canvas(65, 23, QColor(73, 155, 228));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 23);
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(200, 220, 245));
    p.setPen(QPen(QColor(90, 120, 170), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 64, 22), 4, 4);
    p.setPen(focused ? QColor(0, 30, 120) : QColor(60, 110, 200));
    p.setFont(font(13, true));
    p.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8(word));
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
    ok = save(pen(), out + "/writer.jpg", "jpg", 95) && ok;
    ok = save(tools(), out + "/setup.gif", "png") && ok;
    ok = save(broom(), out + "/clear.gif", "png") && ok;
    ok = save(cake(), out + "/lcake.gif", "png") && ok;
    ok = save(banner(), out + "/flashbr.gif", "png") && ok;
    ok = save(button("确定", false), out + "/lt_button.gif", "png") && ok;
    ok = save(button("确定", true), out + "/lt_button1.gif", "png") && ok;
    ok = save(button("退出", false), out + "/lt_exit.gif", "png") && ok;
    ok = save(button("退出", true), out + "/lt_exit1.gif", "png") && ok;
    return ok ? 0 : 1;
}
