/*
 * Sorts a grid by the column whose header caption was clicked. The caption's tag flips the sort
 * direction on each click, and the arrow mark moves to that caption alone.
 */
#include "shared/f_dwsort.h"

#include "runtime/datawindow/datawindow.h"

namespace {

const QChar kUp(0x25B2);    // ▲
const QChar kDown(0x25BC);  // ▼

// Strips one trailing arrow, so a caption never collects two marks.
QString without_mark(QString caption)
{
    if (caption.endsWith(kUp) || caption.endsWith(kDown)) caption.chop(1);
    return caption;
}

// A caption as a quoted value of a Modify request.
QString quoted(const QString &caption) { return u'\'' + QString(caption).replace(u'\'', QStringLiteral("~'")) + u'\''; }

} // namespace

void f_dwsort(rt::DataWindow &fdw_dw, const QString &fdwo_dwo)
{
    // The column is the text before the first "_t", so a click on "qty_t" sorts by qty.
    const int at = fdwo_dwo.indexOf(QStringLiteral("_t"));
    if (at < 0) return;
    const QString column = fdwo_dwo.left(at);

    const QString tag = fdw_dw.Describe(fdwo_dwo + QStringLiteral(".tag"));
    // With the tag "qtyD", this click sorts "qty D", marks ▼ and stores "qtyA" for the next click;
    // any other tag sorts ascending.
    const bool descending = tag == column + u'D';
    fdw_dw.Modify(fdwo_dwo + QStringLiteral(".tag=") + quoted(column + (descending ? u'A' : u'D')));
    const QString criteria = column + (descending ? QStringLiteral(" D") : QStringLiteral(" A"));

    const int count = fdw_dw.Describe(QStringLiteral("DataWindow.Column.Count")).toInt();
    // Clears the arrows of every column header first, so afterwards only the clicked caption
    // carries a mark.
    for (int n = 1; n <= count; ++n) {
        const QString header = fdw_dw.Describe(u'#' + QString::number(n) + QStringLiteral(".Name")) + QStringLiteral("_t");
        const QString caption = fdw_dw.Describe(header + QStringLiteral(".text"));
        if (caption == u'!' || caption == u'?') continue;   // the column has no header text
        fdw_dw.Modify(header + QStringLiteral(".text=") + quoted(without_mark(caption)));
    }

    const QString own = without_mark(fdw_dw.Describe(fdwo_dwo + QStringLiteral(".text")));
    fdw_dw.Modify(fdwo_dwo + QStringLiteral(".text=") + quoted(own + (descending ? kDown : kUp)));

    fdw_dw.SetSort(criteria);
    fdw_dw.Sort();
}
