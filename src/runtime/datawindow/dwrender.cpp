// Drawing of DataWindow bands, shared by the widget and the printer.
#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/datawindow_p.h"
#include "runtime/layout.h"
#include "runtime/picture.h"

#include <QFont>
#include <QPainter>
#include <vector>

namespace rt {

using namespace dw;

namespace {

// Colours are colour codes, read as every window and control reads them (colorFromLong): RGB
// or a system colour of the desktop palette; transparent draws nothing.
bool toColor(const QString &text, QColor &out)
{
    // On any failure `out` is left untouched, so callers keep their preset default, such as black
    // for pens and text. Text that is not an integer fails, and so does a code whose colour is
    // invalid or fully transparent.
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) return false;
    const QColor c = colorFromLong(long(v));
    if (!c.isValid() || c.alpha() == 0) return false;
    out = c;
    return true;
}

} // namespace

// Takes the largest right edge, x plus width, over objects in every band. A line also counts its
// x1 and x2, since it may have no width. The result is converted from DataWindow units to pixels.
int DataWindow::contentWidth() const
{
    int w = 0;
    for (int i = 0; i < objectCount(); ++i) {
        const Item &it = object(i);
        const int right = it.get(QStringLiteral("x")).toInt() + it.get(QStringLiteral("width")).toInt();
        w = std::max(w, right);
        if (it.kind == QLatin1String("line")) w = std::max(w, std::max(it.get(QStringLiteral("x1")).toInt(), it.get(QStringLiteral("x2")).toInt()));
    }
    return unitsToPixelsX(w);
}

// The height is taken as an absolute value, so the default "-9" means 9. At scale 1 on a 96 dpi
// screen that is 9 points. printPages uses scale 300/96 at 300 dpi, so 9·3.125·96/300 is again 9
// points. A weight of 600 or more is bold.
QFont DataWindow::objectFont(int object, long row, const QPaintDevice &device, double scale) const
{
    QFont f(objectProperty(object, QStringLiteral("font.face"), row, QStringLiteral("宋体")));
    const int height = std::abs(objectProperty(object, QStringLiteral("font.height"), row, QStringLiteral("-9")).toInt());
    // Printers and PDF writers have their own resolution; keep the text its size on paper.
    f.setPointSizeF(std::max(1, height) * scale * 96.0 / std::max(1, device.logicalDpiY()));
    f.setBold(objectProperty(object, QStringLiteral("font.weight"), row, QStringLiteral("400")).toInt() >= 600);
    f.setItalic(objectProperty(object, QStringLiteral("font.italic"), row, QStringLiteral("0")) == QLatin1String("1"));
    f.setUnderline(objectProperty(object, QStringLiteral("font.underline"), row, QStringLiteral("0")) == QLatin1String("1"));
    return f;
}

void DataWindow::paintBand(QPainter &p, const QString &band, long row, QPointF origin, double scale) const
{
    // The band's own colour first, per row where it is an expression (rows in turn grey and white).
    QColor bandColor;
    // The fill is at least the content width wide and reaches the device's right edge. It is only
    // drawn when the colour resolves.
    if (toColor(bandProperty(band, QStringLiteral("color"), row), bandColor)) {
        const double h = unitsToPixelsY(int(std::max<long>(0, bandHeight(band)))) * scale;
        const double w = std::max<double>(contentWidth() * scale, p.device()->width() - origin.x());
        p.fillRect(QRectF(origin.x(), origin.y(), w, h), bandColor);
    }
    d->view = &d->primary;
    for (int i = 0; i < objectCount(); ++i) {
        const Item &it = object(i);
        // Objects without a band property belong to the detail band.
        const QString b = it.get(QStringLiteral("band"), QStringLiteral("detail"));
        // The band name matches case-insensitively. Foreground and background objects are painted
        // with the header band, on every page.
        const bool inBand = b.compare(band, Qt::CaseInsensitive) == 0
                            || (band == QLatin1String("header") && (b == QLatin1String("foreground") || b == QLatin1String("background")));
        if (!inBand) continue;
        // Only "0" hides an object; any other value, or none, shows it.
        if (objectProperty(i, QStringLiteral("visible"), row, QStringLiteral("1")) == QLatin1String("0")) continue;
        // Position and size are read per row, scaled, and offset from the band origin.
        const double x = origin.x() + unitsToPixelsX(objectProperty(i, QStringLiteral("x"), row, QStringLiteral("0")).toInt()) * scale;
        const double y = origin.y() + unitsToPixelsY(objectProperty(i, QStringLiteral("y"), row, QStringLiteral("0")).toInt()) * scale;
        const double w = unitsToPixelsX(objectProperty(i, QStringLiteral("width"), row, QStringLiteral("0")).toInt()) * scale;
        const double h = unitsToPixelsY(objectProperty(i, QStringLiteral("height"), row, QStringLiteral("0")).toInt()) * scale;
        const QRectF r(x, y, w, h);
        // Line end points are read raw from the item, not per row, and the pen is at least one
        // pixel wide.
        if (it.kind == QLatin1String("line")) {
            QColor c(Qt::black);
            toColor(objectProperty(i, QStringLiteral("pen.color"), row, QStringLiteral("0")), c);
            p.setPen(QPen(c, std::max(1.0, scale)));
            const auto px = [&](const char *k) { return unitsToPixelsX(it.get(QLatin1String(k)).toInt()) * scale; };
            const auto py = [&](const char *k) { return unitsToPixelsY(it.get(QLatin1String(k)).toInt()) * scale; };
            p.drawLine(QPointF(origin.x() + px("x1"), origin.y() + py("y1")), QPointF(origin.x() + px("x2"), origin.y() + py("y2")));
            continue;
        }
        if (it.kind == QLatin1String("rectangle") || it.kind == QLatin1String("ellipse")) {
            QColor c(Qt::black);
            toColor(objectProperty(i, QStringLiteral("pen.color"), row, QStringLiteral("0")), c);
            p.setPen(QPen(c, std::max(1.0, scale)));
            QColor fill;
            // When brush.color yields no colour the shape is hollow. The brush is reset afterwards
            // so later objects are not filled.
            if (toColor(objectProperty(i, QStringLiteral("brush.color"), row, QStringLiteral("-1")), fill)) p.setBrush(fill);
            else p.setBrush(Qt::NoBrush);
            if (it.kind == QLatin1String("rectangle")) p.drawRect(r); else p.drawEllipse(r);
            p.setBrush(Qt::NoBrush);
            continue;
        }
        if (it.kind == QLatin1String("bitmap")) {
            // A picture object shows its file ("image\logo.bmp"), stretched to its rectangle.
            const QPixmap picture = loadPicture(objectProperty(i, QStringLiteral("filename"), row));
            // A picture that fails to load leaves the rectangle empty.
            if (!picture.isNull()) p.drawPixmap(r, picture, QRectF(picture.rect()));
            continue;
        }
        // Buttons are left off paper: d->printing is set from paintPage's paper flag.
        if (it.kind == QLatin1String("button") && d->printing) continue;
        // Texts, columns, computed fields and buttons.
        QColor bg;
        // The background is filled only when background.mode is not "1", its default, and the
        // colour resolves.
        if (objectProperty(i, QStringLiteral("background.mode"), row, QStringLiteral("1")) != QLatin1String("1")
            && toColor(objectProperty(i, QStringLiteral("background.color"), row, QStringLiteral("-1")), bg))
            p.fillRect(r, bg);
        if (it.kind == QLatin1String("button")) {
            p.setPen(Qt::gray);
            p.setBrush(QColor(236, 233, 216));
            p.drawRect(r);
            p.setBrush(Qt::NoBrush);
        }
        p.setFont(objectFont(i, row, *p.device(), scale));
        QColor fg(Qt::black);
        toColor(objectProperty(i, QStringLiteral("color"), row, QStringLiteral("0")), fg);
        p.setPen(fg);
        int align = Qt::AlignVCenter;
        const QString a = objectProperty(i, QStringLiteral("alignment"), row, QStringLiteral("0"));
        // "1" means right, "2" centre, and anything else left. Text is always centred vertically,
        // and buttons are centred both ways.
        align |= a == QLatin1String("1") ? Qt::AlignRight : a == QLatin1String("2") ? Qt::AlignHCenter : Qt::AlignLeft;
        if (it.kind == QLatin1String("button")) align = Qt::AlignCenter;
        const QString text = objectText(i, row);
        // The text is inset one pixel on each side and kept on one line, so long text is clipped
        // instead of wrapped.
        p.drawText(r.adjusted(1, 0, -1, 0), align | Qt::TextSingleLine, text);
        const QString border = objectProperty(i, QStringLiteral("border"), row, QStringLiteral("0"));
        // Any non-empty border value other than "0" draws the same grey rectangle.
        if (border != QLatin1String("0") && !border.isEmpty()) {
            p.setPen(Qt::gray);
            p.drawRect(r);
        }
    }
}

namespace {

// Placed is one band instance: its name, the row its expressions use, and its top on the page.
// PageLayout lists a page's bands in drawing order, with the row its header and footer use.
struct Placed { QString band; long row; double y; };
struct PageLayout { std::vector<Placed> bands; long firstRow = 1; };

} // namespace

// Pages of a grouped definition: every group header before the first row of its group, every
// trailer after the last, a page break before a group that starts a new page.
static std::vector<PageLayout> layoutGroups(const DataWindow &dw, int levels, double pageHeight, double scale)
{
    auto height = [&](const QString &band) { return unitsToPixelsY(int(std::max<long>(0, dw.bandHeight(band)))) * scale; };
    const double hH = height(QStringLiteral("header"));
    const double fH = height(QStringLiteral("footer"));
    // Bands must end above the footer, which is drawn at the page's bottom.
    const double bottom = pageHeight - fH;
    // Index 0 is unused. If several group items share a level, the last one decides, and any value
    // starting with y or Y asks for a new page.
    std::vector<bool> newPage(size_t(levels) + 1, false);
    for (int l = 1; l <= levels; ++l) {
        for (const auto &it : dw.syntax().items) {
            if (it.kind == QLatin1String("group") && it.get(QStringLiteral("level")).toInt() == l)
                newPage[size_t(l)] = it.get(QStringLiteral("newpage")).toLower().startsWith(u'y');
        }
    }
    const long rows = dw.rowCount();
    // The first row of each group, level by level.
    std::vector<std::vector<bool>> starts(size_t(levels) + 1, std::vector<bool>(size_t(rows) + 2, false));
    for (int l = 1; l <= levels; ++l) {
        long r = rows > 0 ? 1 : 0;
        while (r >= 1 && r <= rows) {
            starts[size_t(l)][size_t(r)] = true;
            const long next = dw.FindGroupChange(r + 1, l);
            // A result not past r, such as no further change, ends the scan for that level.
            if (next <= r) break;
            r = next;
        }
        starts[size_t(l)][size_t(rows) + 1] = true;
    }
    std::vector<PageLayout> pages(1);
    double y = hH;
    // The new page's bands start just below the header.
    auto breakPage = [&](long row) {
        pages.emplace_back();
        pages.back().firstRow = row;
        y = hH;
    };
    auto place = [&](const QString &band, long row) {
        const double h = height(band);
        // Zero-height bands take no space and are skipped.
        if (h <= 0) return;
        // Breaks only when the band does not fit and the page already holds something. A band
        // taller than the page is therefore placed on an empty page instead of breaking forever.
        if (y + h > bottom && y > hH) breakPage(row);
        pages.back().bands.push_back({band, row, y});
        y += h;
    };
    for (long r = 1; r <= rows; ++r) {
        for (int l = 1; l <= levels; ++l) {
            if (!starts[size_t(l)][size_t(r)]) continue;
            // A new-page group breaks before its header, except at the first row or when the page
            // is still empty.
            if (newPage[size_t(l)] && r > 1 && y > hH) breakPage(r);
            place(QStringLiteral("header.%1").arg(l), r);
        }
        place(QStringLiteral("detail"), r);
        // Trailers close the innermost group first, after the detail row, for each level whose
        // next row starts a new group.
        for (int l = levels; l >= 1; --l)
            if (starts[size_t(l)][size_t(r) + 1]) place(QStringLiteral("trailer.%1").arg(l), r);
    }
    // The summary uses the last row, or row 1 when there are none.
    place(QStringLiteral("summary"), std::max<long>(1, rows));
    return pages;
}

static int groupLevels(const DataWindow &dw)
{
    // The highest group level; 0 means the definition is not grouped.
    int levels = 0;
    for (const auto &it : dw.syntax().items)
        if (it.kind == QLatin1String("group")) levels = std::max(levels, it.get(QStringLiteral("level")).toInt());
    return levels;
}

int DataWindow::pageCount(double pageHeight, double scale, long *rowsPerPage) const
{
    const double hH = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("header"))))) * scale;
    // The detail height is at least one pixel, so the division below cannot be by zero.
    const double dH = std::max(1.0, unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("detail"))))) * scale);
    const double sH = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("summary"))))) * scale;
    const double fH = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("footer"))))) * scale;
    // With a page of 1000, header 100, footer 50 and detail 50, (1000-100-50)/50 = 17 rows fit. At
    // least one row always fits.
    const long perPage = std::max<long>(1, long(std::max(dH, pageHeight - hH - fH) / dH));
    if (rowsPerPage) *rowsPerPage = perPage;
    // A grouped definition counts the pages layoutGroups builds. rowsPerPage has still been set by
    // this point.
    if (const int levels = groupLevels(*this)) return int(layoutGroups(*this, levels, pageHeight, scale).size());
    const long rows = rowCount();
    long pages = std::max<long>(1, (rows + perPage - 1) / perPage);
    // The summary goes on a page of its own when the last one is full.
    const long lastRows = rows - (pages - 1) * perPage;
    // For example, 34 rows at 17 per page gives 2 pages with 17 rows on the last. 100+850+sH
    // exceeds 950 for any summary, so a third page is added.
    if (sH > 0 && rows > 0 && hH + double(lastRows) * dH + sH > pageHeight - fH) ++pages;
    return int(pages);
}

// Sets d->printPage, d->printing and d->paging only while bands are drawn, and restores them
// afterwards, so later widget painting sees the defaults. The header and footer use the page's
// first row, clamped to 1..rows.
void DataWindow::paintPage(QPainter &p, int page, QSizeF pageSize, double scale, bool paper) const
{
    const double fH = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("footer"))))) * scale;
    const long rows = rowCount();
    if (const int levels = groupLevels(*this)) {
        const auto pages = layoutGroups(*this, levels, pageSize.height(), scale);
        pageCount_ = long(pages.size());
        // A page outside the layout draws nothing and leaves the flags unchanged.
        if (page < 1 || page > int(pages.size())) return;
        d->printPage = page;
        d->printing = paper;
        d->paging = true;
        const PageLayout &pl = pages[size_t(page - 1)];
        const long first = std::max<long>(1, std::min(pl.firstRow, rows));
        paintBand(p, QStringLiteral("header"), first, QPointF(0, 0), scale);
        for (const Placed &b : pl.bands) paintBand(p, b.band, b.row, QPointF(0, b.y), scale);
        paintBand(p, QStringLiteral("footer"), first, QPointF(0, pageSize.height() - fH), scale);
        d->printPage = 1;
        d->printing = false;
        d->paging = false;
        return;
    }
    long perPage = 1;
    const int pages = pageCount(pageSize.height(), scale, &perPage);
    pageCount_ = pages;
    d->printPage = page;
    d->printing = paper;
    d->paging = true;
    const double hH = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("header"))))) * scale;
    const double dH = std::max(1.0, unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("detail"))))) * scale);
    // The first row of this page. On a page added only for the summary this is past the last row,
    // so no details are drawn and the summary sits under the header.
    long row = (page - 1) * perPage + 1;
    const long first = std::max<long>(1, std::min(row, rows));
    paintBand(p, QStringLiteral("header"), first, QPointF(0, 0), scale);
    double y = hH;
    for (long k = 0; k < perPage && row <= rows; ++k, ++row) {
        paintBand(p, QStringLiteral("detail"), row, QPointF(0, y), scale);
        y += dH;
    }
    // The summary goes only on the last page, directly after its last detail row.
    if (page == pages) paintBand(p, QStringLiteral("summary"), std::max<long>(1, rows), QPointF(0, y), scale);
    // The footer is anchored to the page's bottom edge, not to the last band drawn.
    paintBand(p, QStringLiteral("footer"), first, QPointF(0, pageSize.height() - fH), scale);
    d->printPage = 1;
    d->printing = false;
    d->paging = false;
}

} // namespace rt
