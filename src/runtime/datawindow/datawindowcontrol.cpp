/*
 * Shows a DataWindow grid on screen and lets the user work in it. The header, the visible detail
 * rows, the summary and the footer are painted from the engine's definition, and mouse positions
 * are mapped back to an object and a row. The vertical scroll bar's value is always the first
 * visible row minus one, and the engine's changed() refreshes the bars and repaints. At most one
 * cell editor, a line edit or a combo box, is open over an editable column. Its text is written
 * through commitEditor and applyEdit: the validation rule, then the itemchanged script, then
 * SetItem. Script events run under their names through runEvent, and the test-driving methods take
 * the same paths as the mouse and keys.
 */
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/application.h"
#include "runtime/controlstyle.h"
#include "runtime/window.h"
#include "runtime/datawindow/dwexpression.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace rt {

DataWindowControl::DataWindowControl(QWidget *parent) : ControlOf<QAbstractScrollArea>(parent)
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // A single step of 1 moves the grid by exactly one row, because updateScrollBars keeps the
    // bar's value at first visible row minus one.
    verticalScrollBar()->setSingleStep(1);
}

void DataWindowControl::setLiveScroll(bool on)
{
    // Without live scrolling the rows move when the scroll box is let go.
    liveScroll_ = on;
    verticalScrollBar()->setTracking(on);
}

DataWindowControl::~DataWindowControl() = default;

// ---------------------------------------------------------------------------------------------
// Geometry

int DataWindowControl::headerHeight() const { return unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("header"))))); }
// Kept at least 1 because visibleRows and objectAt divide by it, so a detail band of height 0
// cannot divide by zero.
int DataWindowControl::detailHeight() const { return std::max(1, unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("detail")))))); }

int DataWindowControl::visibleRows() const
{
    const int footer = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("footer")))));
    // The room between header and footer, in whole detail rows, never below 1. For example, a
    // viewport of 300 pixels with a header of 20, no footer and a detail of 25 gives 280 / 25 =
    // 11.
    return std::max(1, (viewport()->height() - headerHeight() - footer) / detailHeight());
}

QRect DataWindowControl::objectRect(int object, long row) const
{
    const dw::Item &it = this->object(object);
    const QString band = it.get(QStringLiteral("band"), QStringLiteral("detail")).toLower();
    // Position and size are read for the row, so property expressions can move or size an object
    // per row. Units become pixels, and x follows the horizontal scroll.
    const int x = unitsToPixelsX(objectProperty(object, QStringLiteral("x"), row, QStringLiteral("0")).toInt()) - horizontalScrollBar()->value();
    const int y = unitsToPixelsY(objectProperty(object, QStringLiteral("y"), row, QStringLiteral("0")).toInt());
    const int w = unitsToPixelsX(objectProperty(object, QStringLiteral("width"), row, QStringLiteral("0")).toInt());
    const int h = unitsToPixelsY(objectProperty(object, QStringLiteral("height"), row, QStringLiteral("0")).toInt());
    int top = 0;
    // Detail rows stack under the header from the first visible row: with a header of 20, a detail
    // of 25 and first visible row 5, row 7 starts at 20 + 2 * 25 = 70. The summary sits right
    // after the last row, and other bands start at 0.
    if (band == QLatin1String("detail")) top = headerHeight() + int(row - firstVisibleRow()) * detailHeight();
    else if (band == QLatin1String("footer"))
        top = viewport()->height() - unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("footer")))));
    else if (band == QLatin1String("summary"))
        top = headerHeight() + int(rowCount() - firstVisibleRow() + 1) * detailHeight();
    return QRect(x, top + y, w, h);
}

int DataWindowControl::objectAt(const QPoint &pos, long *row) const
{
    const int hH = headerHeight();
    const int footerTop = viewport()->height() - unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("footer")))));
    long r = 0;
    QString band;
    // The band is chosen by height alone: above the header's bottom, at or below the footer's top,
    // or else a detail row. A row past the last one counts as the summary.
    if (pos.y() < hH) band = QStringLiteral("header");
    else if (pos.y() >= footerTop) band = QStringLiteral("footer");
    else {
        // For example, y 70 with a header of 20, a detail of 25 and first visible row 5 gives row
        // 5 + 50 / 25 = 7.
        r = firstVisibleRow() + (pos.y() - hH) / detailHeight();
        band = r <= rowCount() ? QStringLiteral("detail") : QStringLiteral("summary");
        if (band == QLatin1String("summary")) r = rowCount();
    }
    // A click in the header reports row 0, which pressObject takes as no row to move to.
    if (row) *row = band == QLatin1String("header") ? 0 : r;
    // The row for evaluating properties, clamped into 1..rowCount. With no rows it is 1.
    const long probe = std::max<long>(1, std::min<long>(r, rowCount()));
    // The search runs from the last object to the first, so the last object in definition order
    // that contains the point wins. Header clicks also reach foreground and background objects.
    for (int i = objectCount() - 1; i >= 0; --i) {
        const dw::Item &it = object(i);
        const QString b = it.get(QStringLiteral("band"), QStringLiteral("detail")).toLower();
        if (b != band && !(band == QLatin1String("header") && (b == QLatin1String("foreground") || b == QLatin1String("background"))))
            continue;
        if (objectProperty(i, QStringLiteral("visible"), probe, QStringLiteral("1")) == QLatin1String("0")) continue;
        if (objectRect(i, band == QLatin1String("detail") ? r : probe).contains(pos)) return i;
    }
    return -1;
}

void DataWindowControl::updateScrollBars()
{
    // While set, the setValue and setRange calls below trigger scrollContentsBy without moving the
    // first row or closing the editor.
    inScrollUpdate_ = true;
    const long rows = rowCount();
    // For example, 100 rows with 11 visible give a range of 0..89.
    verticalScrollBar()->setRange(0, int(std::max<long>(0, rows - visibleRows())));
    verticalScrollBar()->setPageStep(visibleRows());
    verticalScrollBar()->setValue(int(firstVisibleRow() - 1));
    const int width = contentWidth();
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    inScrollUpdate_ = false;
}

// ---------------------------------------------------------------------------------------------
// Painting

void DataWindowControl::changed()
{
    // A cell whose row or column went away (Reset, a new definition) is dropped unwritten.
    if (editor_ && (editRow_ > rowCount() || editColumn_ > columnCount())) closeEditor();
    // Redraw off: nothing is repainted until it is switched on again.
    if (!redraw()) return;
    updateScrollBars();
    viewport()->update();
}

void DataWindowControl::paintEvent(QPaintEvent *)
{
    if (!redraw()) return;
    QPainter p(viewport());
    if (preview_) {
        p.fillRect(viewport()->rect(), Qt::white);
        // The preview shows one page the height of the control, header and footer where they stand.
        paintPage(p, page_, QSizeF(viewport()->width(), viewport()->height()), 1.0, false);
        return;
    }
    const int hH = headerHeight();
    const int dH = detailHeight();
    const int xoff = -horizontalScrollBar()->value();
    const long first = firstVisibleRow();
    // One row past visibleRows is drawn, so a partly shown row at the bottom is painted. First row
    // 5 with 11 visible draws rows 5..16.
    const long last = std::min<long>(rowCount(), first + visibleRows());
    const bool grid = dwStyle() == Style::Grid;
    for (long r = first; r <= last; ++r) {
        const int y = hH + int(r - first) * dH;
        paintBand(p, QStringLiteral("detail"), r, QPointF(xoff, y));
        // Selected rows are tinted over whatever colour their band has.
        if (IsSelected(r)) p.fillRect(QRect(0, y, viewport()->width(), dH), QColor(0, 0, 128, 60));
        if (grid) {
            p.setPen(QColor(192, 192, 192));
            p.drawLine(0, y + dH - 1, contentWidth() + xoff, y + dH - 1);
        }
    }
    const int rowsEnd = hH + int(last - first + 1) * dH;
    // The summary follows the rows only once the last row is on screen. With no rows it is
    // evaluated for row 1 and drawn right under the header.
    if (last == rowCount()) paintBand(p, QStringLiteral("summary"), std::max<long>(1, rowCount()), QPointF(xoff, rowsEnd));
    // The header band stays in place while the rows scroll under it.
    if (hH > 0) {
        // The header is filled and painted after the rows, so it covers anything drawn in its
        // area. It is evaluated for the first visible row.
        p.fillRect(QRect(0, 0, viewport()->width(), hH), palette().button());
        paintBand(p, QStringLiteral("header"), std::max<long>(1, first), QPointF(xoff, 0));
    }
    const int fH = unitsToPixelsY(int(std::max<long>(0, bandHeight(QStringLiteral("footer")))));
    // The footer is painted last, over any row that reaches the bottom of the viewport.
    if (fH > 0) paintBand(p, QStringLiteral("footer"), std::max<long>(1, first), QPointF(xoff, viewport()->height() - fH));
    if (grid) {
        p.setPen(QColor(192, 192, 192));
        for (int i = 0; i < objectCount(); ++i) {
            const dw::Item &it = object(i);
            // Only columns of the detail band get a vertical rule.
            if (it.kind != QLatin1String("column") || it.get(QStringLiteral("band"), QStringLiteral("detail")) != QLatin1String("detail")) continue;
            // A hidden column has no cell, so no rule beside it.
            if (objectProperty(i, QStringLiteral("visible"), std::max<long>(1, first), QStringLiteral("1")) == QLatin1String("0")) continue;
            const QRect r = objectRect(i, first);
            // The rule runs 2 pixels right of the cell, from under the header to the end of the
            // drawn rows.
            p.drawLine(r.right() + 2, hH, r.right() + 2, rowsEnd);
        }
    }
}

void DataWindowControl::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The scroll ranges depend on the viewport's size, so they are recomputed on every resize.
    updateScrollBars();
}

void DataWindowControl::scrollContentsBy(int, int)
{
    // Qt's pixel deltas are ignored. The first row is read back from the bar's value, and a
    // horizontal move only repaints, because objectRect subtracts the horizontal value itself.
    if (inScrollUpdate_) return;
    const long first = verticalScrollBar()->value() + 1;
    if (first != firstVisibleRow()) {
        // The editor's geometry was fixed to its row's old position, so it is closed, unwritten,
        // before the rows shift.
        closeEditor();
        setFirstVisibleRow(first);
    }
    viewport()->update();
}

void DataWindowControl::setPreview(bool on)
{
    preview_ = on;
    // Switching preview on or off always starts again at page 1.
    page_ = 1;
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Events

// Each event script runs under its name: a runtime error it does not catch is reported and
// ends only that script (an item check that fails so accepts the value, as one with no script).
void DataWindowControl::runEvent(const char *event, const std::function<void()> &script)
{
    runNamedScript(scriptName(parentWindow(), name(), QLatin1String(event)), script);
}

void DataWindowControl::clicked(long row, const QString &dwo)
{
    if (onClicked) runEvent("clicked", [&] { onClicked(row, dwo); });
}
void DataWindowControl::doubleClicked(long row, const QString &dwo)
{
    if (onDoubleClicked) runEvent("doubleclicked", [&] { onDoubleClicked(row, dwo); });
}
int DataWindowControl::itemChanged(long row, const QString &column, const QString &data)
{
    // 0 when no script is installed. applyEdit reads 1 as refusing the value and 2 as accepting it
    // without storing it.
    int r = 0;
    if (onItemChanged) runEvent("itemchanged", [&] { r = onItemChanged(row, column, data); });
    return r;
}
void DataWindowControl::buttonClicked(const QString &button)
{
    if (onButtonClicked) runEvent("buttonclicked", [&] { onButtonClicked(button); });
}
void DataWindowControl::rowFocusChanged(long row)
{
    if (onRowFocusChanged) runEvent("rowfocuschanged", [&] { onRowFocusChanged(row); });
}

void DataWindowControl::mousePressEvent(QMouseEvent *e)
{
    long row = 0;
    // The same path handles every mouse button.
    const int o = objectAt(e->pos(), &row);
    pressObject(row, o, false);
}

void DataWindowControl::mouseDoubleClickEvent(QMouseEvent *e)
{
    long row = 0;
    const int o = objectAt(e->pos(), &row);
    pressObject(row, o, true);
}

void DataWindowControl::mouseMoveEvent(QMouseEvent *e)
{
    // Without a script the hit test is skipped, so moving the mouse costs nothing.
    if (!onMouseMove) return;
    long row = 0;
    const int o = objectAt(e->pos(), &row);
    runEvent("mousemove", [&] { onMouseMove(row, o >= 0 ? object(o).name() : QString(), o >= 0 ? object(o).kind : QString()); });
}

void DataWindowControl::pressObject(long row, int o, bool twice)
{
    const QString name = o >= 0 ? object(o).name() : QString();
    // A click elsewhere first writes the open cell; a refused value keeps the focus there.
    if (editor_ && !(row == editRow_ && o >= 0 && object(o).get(QStringLiteral("id")).toInt() == editColumn_)) {
        if (commitEditor() != 1) return;
    }
    // Clicks on the header (row 0) or outside the rows leave the current row alone. The clicked
    // and doubleclicked events still run, with an empty name when no object was hit.
    if (row > 0 && row <= rowCount()) {
        SetRow(row);
        if (o >= 0 && object(o).kind == QLatin1String("column")) {
            const int col = object(o).get(QStringLiteral("id")).toInt();
            if (const int eo = editableColumnObject(col); eo >= 0) {
                SetColumn(col);
                // The check box properties are read from the editable object eo, which is not
                // necessarily the clicked object o.
                if (object(eo).has(QStringLiteral("checkbox.on"))) {
                    // A check box turns over at the click, through the same checks as an edit.
                    const QString on = object(eo).get(QStringLiteral("checkbox.on"));
                    const QString off = object(eo).get(QStringLiteral("checkbox.off"));
                    // Any stored text other than the on value, a null included, turns into the on
                    // value.
                    applyEdit(row, col, GetItemString(row, columnInfo(col).name) == on ? off : on);
                } else {
                    openEditor(row, col);
                }
            }
        }
    }
    if (twice) doubleClicked(row, name);
    else {
        clicked(row, name);
        if (o >= 0 && object(o).kind == QLatin1String("button")) {
            buttonAction(o);
            buttonClicked(name);
        }
    }
}

void DataWindowControl::buttonAction(int o)
{
    // Only these four actions act here. Any other action does nothing, although buttonClicked
    // still runs.
    const QString action = object(o).get(QStringLiteral("action")).toLower();
    if (action == QLatin1String("print")) {
        if (Print() != 1) messagebox(QStringLiteral("打印提示"), QStringLiteral("没有可用的打印机!"), Icon::Exclamation);
    } else if (action == QLatin1String("preview")) {
        setPreview(!preview_);
    } else if (action == QLatin1String("pagenext")) {
        if (preview_) {
            // Preview pages are kept within 1..pageCount. Outside preview the buttons scroll by
            // one screen of rows instead.
            page_ = std::min(page_ + 1, pageCount(viewport()->height(), 1.0, nullptr));
            viewport()->update();
        } else {
            ScrollToRow(std::min<long>(rowCount(), firstVisibleRow() + visibleRows()));
        }
    } else if (action == QLatin1String("pageprior")) {
        if (preview_) {
            page_ = std::max(1, page_ - 1);
            viewport()->update();
        } else {
            ScrollToRow(std::max<long>(1, firstVisibleRow() - visibleRows()));
        }
    }
}

void DataWindowControl::keyPressEvent(QKeyEvent *e)
{
    // keyScripts runs first, and when it reports the key as handled, none of the handling below
    // runs.
    if (keyScripts(e)) return;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressEnter();
        return;
    case Qt::Key_Tab:
        pressTab();
        return;
    case Qt::Key_Down:
        // Up and Down move only once the open cell is written; commitEditor gives 1 when no cell
        // is open.
        if (commitEditor() == 1 && GetRow() < rowCount()) ScrollToRow(GetRow() + 1);
        return;
    case Qt::Key_Up:
        if (commitEditor() == 1 && GetRow() > 1) ScrollToRow(GetRow() - 1);
        return;
    case Qt::Key_PageDown:
        ScrollToRow(std::min<long>(rowCount(), GetRow() + visibleRows()));
        return;
    case Qt::Key_PageUp:
        ScrollToRow(std::max<long>(1, GetRow() - visibleRows()));
        return;
    default:
        // A typed character goes into the current cell: it opens there as a click would.
        if (!editor_ && !e->text().isEmpty() && e->text().at(0).isPrint() && GetRow() >= 1
            && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // When the current column cannot be edited, moveToNextColumn opens the next tab column
            // instead. If nothing opens, the key falls through to the scroll area.
            if (editableColumnObject(GetColumn()) < 0) moveToNextColumn();
            else openEditor(GetRow(), GetColumn());
            if (editor_) {
                // A copy of the key goes to the new editor, so the first typed character replaces
                // the text that openEditor selected.
                QKeyEvent again(e->type(), e->key(), e->modifiers(), e->text());
                QCoreApplication::sendEvent(editor_, &again);
                return;
            }
        }
        QAbstractScrollArea::keyPressEvent(e);
    }
}

bool DataWindowControl::eventFilter(QObject *o, QEvent *e)
{
    if (o == editor_ && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Without this, Tab inside the editor would be handled by the line edit or the combo box.
        // Returning true keeps it from them and moves to the next column.
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            pressTab();
            return true;
        }
    }
    return ControlOf<QAbstractScrollArea>::eventFilter(o, e);
}

bool DataWindowControl::focusNextPrevChild(bool next)
{
    // Refused here, the Tab key reaches keyPressEvent, which moves to the next column.
    if (next && hasTabColumns()) return false;
    return ControlOf<QAbstractScrollArea>::focusNextPrevChild(next);
}

// ---------------------------------------------------------------------------------------------
// Editing

int DataWindowControl::editableColumnObject(int column) const
{
    // Returns the first object that shows the column with a positive tabsequence and is not
    // display-only. The result -1 means not editable to pressObject, openEditor and keyPressEvent.
    for (int i = 0; i < objectCount(); ++i) {
        const dw::Item &it = object(i);
        if (it.kind != QLatin1String("column") || it.get(QStringLiteral("id")).toInt() != column) continue;
        const int tab = it.get(QStringLiteral("tabsequence"), QStringLiteral("0")).toInt();
        if (tab > 0 && it.get(QStringLiteral("edit.displayonly")) != QLatin1String("yes")) return i;
    }
    return -1;
}

void DataWindowControl::openEditor(long row, int column)
{
    // Any open editor is dropped unwritten, so at most one exists. Callers that must keep its text
    // commit it first.
    closeEditor();
    const int o = editableColumnObject(column);
    if (o < 0) return;
    const dw::Item &it = object(o);
    const auto &codes = codeTable(column);
    // A drop-down list is used only when the column has a non-empty code table and is marked as a
    // drop-down list box, a drop-down DataWindow, or edit with a code table.
    const bool list = !codes.empty() && (it.has(QStringLiteral("ddlb.required")) || it.has(QStringLiteral("dddw.name"))
                                         || it.get(QStringLiteral("edit.codetable")) == QLatin1String("yes"));
    QWidget *w;
    if (list) {
        auto *combo = new QComboBox(viewport());
        for (const auto &[code, shown] : codes) combo->addItem(shown, code);
        // The entry is found by stored code. A code missing from the table leaves nothing
        // selected.
        combo->setCurrentIndex(combo->findData(GetItemString(row, columnInfo(column).name)));
        w = combo;
    } else {
        auto *edit = new QLineEdit(viewport());
        edit->setFrame(false);
        const Value v = GetItem(row, column);
        // Opens with the display text, so a display format shows as the user sees it. commitEditor
        // then treats that text, left untouched, as unchanged.
        edit->setText(v.isNull() ? QString() : getDisplayText(row, columnInfo(column).name));
        // All of it selected, for typing over, with the cursor at the start: a text longer
        // than the cell shows its beginning.
        edit->setSelection(int(edit->text().size()), -int(edit->text().size()));
        w = edit;
    }
    // The geometry is taken once, at the row's current place. Scrolling closes the editor instead
    // of moving it.
    w->setGeometry(objectRect(o, row));
    // Tab presses inside the editor reach eventFilter.
    w->installEventFilter(this);
    w->show();
    w->setFocus();
    editor_ = w;
    editRow_ = row;
    editColumn_ = column;
}

void DataWindowControl::closeEditor()
{
    if (editor_) {
        // The grid keeps the focus its cell had: hiding the cell would hand it to the next
        // control of the window, which would then see the grid left.
        if (editor_->hasFocus()) setFocus(Qt::OtherFocusReason);
        editor_->hide();
        // Deleted later because closeEditor can run while the editor's own key event is being
        // filtered (Tab leads to pressTab and then commitEditor).
        editor_->deleteLater();
    }
    editor_ = nullptr;
    editRow_ = 0;
    editColumn_ = 0;
}

QString DataWindowControl::GetText() const
{
    // A combo box gives the stored code, not the shown text. With no editor open, the text last
    // set by SetText is used.
    if (auto *combo = qobject_cast<QComboBox *>(editor_.data())) return combo->currentData().toString();
    if (auto *edit = qobject_cast<QLineEdit *>(editor_.data())) return edit->text();
    return DataWindow::GetText();
}

int DataWindowControl::commitEditor()
{
    // With nothing open there is nothing to write, so this counts as success.
    if (!editor_) return 1;
    const long row = editRow_;
    const int column = editColumn_;
    QString data = GetText();
    const QString name = columnInfo(column).name;
    const QString before = GetItem(row, column).isNull() ? QString() : GetItemString(row, name);
    // Unchanged means equal to the stored text (null read as empty) or, for a line edit, equal to
    // the display text. A formatted value left as shown is therefore not parsed back.
    if (data == before || (qobject_cast<QLineEdit *>(editor_.data()) && data == getDisplayText(row, name))) {
        closeEditor();
        return 1;
    }
    return applyEdit(row, column, data);
}

int DataWindowControl::applyEdit(long row, int column, const QString &data)
{
    const QString name = columnInfo(column).name;
    // The new text goes where the expression host's editText reads it, so a validation rule sees
    // it. This also holds for a check box, which has no editor.
    SetText(data);
    // The column's validation rule, with its own message.
    const int o = editableColumnObject(column);
    const QString rule = o >= 0 ? object(o).get(QStringLiteral("validation")) : QString();
    if (!rule.isEmpty()) {
        const Value ok = evaluate(rule, row);
        if (!ok.toBool()) {
            const QString msg = object(o).get(QStringLiteral("validationmsg"), QStringLiteral("输入的值不符合要求!"));
            messagebox(QStringLiteral("提示"), msg, Icon::Exclamation);
            // After a refusal the editor stays open and gets the focus back, so the user can
            // correct the value.
            if (editor_) editor_->setFocus();
            return -1;
        }
    }
    const int r = itemChanged(row, name, data);
    if (r == 1) {
        if (editor_) editor_->setFocus();
        return -1;
    }
    if (r == 2) {
        closeEditor();
        return 1;
    }
    // An empty text is stored as null. A value that does not fit the column's kind is refused with
    // a message.
    if (SetItem(row, column, data.isEmpty() ? Value() : Value(data)) != 1) {
        messagebox(QStringLiteral("提示"), QStringLiteral("输入的值类型不对!"), Icon::Exclamation);
        if (editor_) editor_->setFocus();
        return -1;
    }
    closeEditor();
    return 1;
}

// Scripts and the engine write the pending cell through the same checks as the Enter and Tab keys.
int DataWindowControl::AcceptText() { return commitEditor(); }

// The open cell's text belongs to its row: it is dropped with the rows it was typed for, and
// written into its own row before the rows move (or dropped when the item checks refuse it).
void DataWindowControl::rowsReplaced() { closeEditor(); }

void DataWindowControl::rowsMoving()
{
    if (editor_ && commitEditor() != 1) closeEditor();
}

bool DataWindowControl::hasTabColumns() const
{
    // Any column with a positive tabsequence counts, display-only ones too.
    for (int i = 0; i < objectCount(); ++i) {
        const dw::Item &it = object(i);
        if (it.kind == QLatin1String("column") && it.get(QStringLiteral("tabsequence"), QStringLiteral("0")).toInt() > 0)
            return true;
    }
    return false;
}

void DataWindowControl::moveToNextColumn()
{
    // The next column by tab order, wrapping to the first.
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < objectCount(); ++i) {
        const dw::Item &it = object(i);
        if (it.kind != QLatin1String("column")) continue;
        const int tab = it.get(QStringLiteral("tabsequence"), QStringLiteral("0")).toInt();
        if (tab > 0) order.emplace_back(tab, it.get(QStringLiteral("id")).toInt());
    }
    if (order.empty()) return;
    // Ordered by tab sequence, then column id. For example, tabs 10, 20, 30 on columns 2, 1, 3
    // step 1 → 3 → 2, wrapping around. A current column not in the list moves to the first.
    std::sort(order.begin(), order.end());
    int next = order.front().second;
    for (size_t k = 0; k < order.size(); ++k) {
        if (order[k].second == GetColumn()) { next = order[(k + 1) % order.size()].second; break; }
    }
    SetColumn(next);
    // openEditor opens nothing when the chosen column is display-only. The column has still become
    // current.
    if (GetRow() >= 1) openEditor(GetRow(), next);
}

// ---------------------------------------------------------------------------------------------
// Test driving

void DataWindowControl::click(long row, const QString &objectName)
{
    // An unknown name gives -1, which pressObject handles as a click on no object.
    const int o = objectIndex(objectName);
    pressObject(row, o, false);
}

void DataWindowControl::doubleClick(long row, const QString &objectName)
{
    const int o = objectIndex(objectName);
    pressObject(row, o, true);
}

void DataWindowControl::moveMouse(long row, const QString &objectName)
{
    const int o = objectIndex(objectName);
    // The name is passed on as given, even when no object has it. The kind is then empty.
    if (onMouseMove) runEvent("mousemove", [&] { onMouseMove(row, objectName, o >= 0 ? object(o).kind : QString()); });
}

int DataWindowControl::editItem(long row, const QString &column, const QString &text)
{
    const int c = columnNumber(column);
    // Returns -1 for an unknown column, a row out of range, a refused open cell, a column that
    // cannot be edited, or a combo entry that matches nothing. Otherwise it returns what
    // commitEditor gives.
    if (c == 0 || row < 1 || row > rowCount()) return -1;
    if (!(editor_ && editRow_ == row && editColumn_ == c)) {
        // A different cell is open, so its text is written first, as a user's click there would
        // do.
        if (commitEditor() != 1) return -1;
        SetRow(row);
        SetColumn(c);
        openEditor(row, c);
    }
    if (!editor_) return -1;
    if (auto *combo = qobject_cast<QComboBox *>(editor_.data())) {
        // The user picks an entry by its shown text (or its code).
        int i = combo->findText(text);
        if (i < 0) i = combo->findData(text);
        if (i < 0) return -1;
        combo->setCurrentIndex(i);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor_.data())) {
        edit->setText(text);
    }
    return commitEditor();
}

void DataWindowControl::pressEnter()
{
    int suppressed = 0;
    if (onEnterKey) runEvent("enterkey", [&] { suppressed = onEnterKey(); });
    // Any nonzero result from the enterkey script stops Enter from writing the cell or moving on.
    if (suppressed != 0) return;
    if (commitEditor() != 1) return;
    // Enter writes the cell and then moves one row down. On the last row it stays.
    if (GetRow() < rowCount()) ScrollToRow(GetRow() + 1);
}

void DataWindowControl::pressTab()
{
    // A refused value keeps the focus in the cell instead of moving on.
    if (commitEditor() != 1) return;
    moveToNextColumn();
}

} // namespace rt
