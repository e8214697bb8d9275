/*
 * Implements the script-visible control kinds on top of Qt widgets: single- and multi-line edits,
 * the edit mask, static text, buttons, rectangles and lines, pictures, the drop-down list and the
 * list box. Script indexes are 1-based and widget rows 0-based, so each list call converts at its
 * edges and returns -1 for an index out of range. Edits report changes through EditableText:
 * script writes call scriptEdited, operator writes call userEdited, and fireModified runs the
 * modified script later. The test-driving calls (type, choose, chooseIndex, doubleClick) take the
 * focus first and then emit the same signals a real operator action would.
 */
#include "runtime/controls.h"

#include "runtime/application.h"
#include "runtime/controlstyle.h"
#include "runtime/keyboard.h"
#include "runtime/picture.h"
#include "runtime/textorder.h"
#include "runtime/window.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace rt {

namespace {

// Case-insensitive prefix match used by both FindItem methods; callers reject an empty search text
// before calling it.
bool beginsWith(const QString &item, const QString &text)
{
    return item.startsWith(text, Qt::CaseInsensitive);
}

// The place of a new item in a sorted list (runtime/textorder.h): after every item that comes
// before it or has the same text.
template <class TextAt>
int sortedPlace(int count, const QString &item, TextAt textAt)
{
    // Binary search over items that are assumed to be already in compareText order.
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // Equal texts move lo past them, so a new item lands after its equals. Inserting "b" into
        // a, b, b, c ends with lo = 3.
        if (compareText(textAt(mid), item) <= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

} // namespace

// ---- EditableText

void EditableText::fireModified(Control *c)
{
    // The flag is cleared before the script runs, so Enter followed by leaving the field fires
    // only once. It is also cleared when the window is closed or there is no script.
    if (!userChanged_) return;
    userChanged_ = false;
    Window *w = c->parentWindow();
    if (!onModified || (w && !w->isOpen())) return;
    runNamedScript(scriptName(w, c->name(), QLatin1String("modified")), onModified);
}

// ---- SingleLineEdit

SingleLineEdit::SingleLineEdit()
{
    // Enter counts as finishing the edit, so it fires the modified event at once.
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
    QObject::connect(this, &QLineEdit::returnPressed, this, [this] { fireModified(this); });
}

void SingleLineEdit::setText(const QString &text)
{
    QLineEdit::setText(text);
    // A text longer than the field shows its beginning, where the operator starts reading (the
    // widget would put the cursor after the text and show its end).
    setCursorPosition(0);
    // A text set by a script is not an operator change and must not produce a modified event.
    scriptEdited();
}

void SingleLineEdit::setTextCase(TextCase c)
{
    // The widget's own input mask cannot change case without limiting the length, so the
    // text is turned as it is typed.
    QObject::disconnect(caseConnection_);
    // The old converter is dropped first so repeated calls do not stack converters; TextCase::Any
    // leaves none at all.
    if (c == TextCase::Any) return;
    caseConnection_ = QObject::connect(this, &QLineEdit::textEdited, this, [this, c](const QString &t) {
        const QString turned = c == TextCase::Upper ? t.toUpper() : t.toLower();
        // Returning when nothing changed avoids resetting the text and moving the cursor on every
        // keystroke.
        if (turned == t) return;
        // Setting the text moves the cursor, so its place is saved and restored after the case
        // change.
        const int pos = cursorPosition();
        QLineEdit::setText(turned);
        setCursorPosition(pos);
    });
}

void SingleLineEdit::SelectText(int start, int length)
{
    // The script's start is 1-based: start 1 selects from position 0, and 0 or a negative start
    // also begins at 0.
    setSelection(qMax(0, start - 1), length);
}

void SingleLineEdit::type(const QString &text)
{
    // The focus is taken even when the text cannot change, as a click on a read-only field would
    // take it.
    focus();
    if (isReadOnly() || !isEnabled()) return;
    // Selecting everything first makes the insert replace the whole text, as typing over a
    // selected field does.
    selectAll();
    insert(text);
    userEdited();
}

// ---- EditMask

void EditMask::setMask(const QString &mask)
{
    // Translates the definition's mask into the widget's mask language. Characters that carry
    // meaning there are escaped as literals. For example "###-!xx" becomes "000\->xx", and the
    // replacements below turn it into "000->xx".
    QString qt;
    for (QChar c : mask) {
        switch (c.unicode()) {
        case '#': qt += QLatin1Char('0'); break;
        case 'a': qt += QLatin1Char('n'); break;
        case 'x': qt += QLatin1Char('x'); break;
        case '!': qt += QLatin1Char('>'); break;
        case '^': qt += QLatin1Char('<'); break;
        case '0': case '9': case 'A': case 'N': case 'X': case 'H': case 'B': case 'D': case 'h':
        case 'd': case 'b': case 'n': case '>': case '<': case '\\': case '[': case ']': case '{':
        case '}': case '.': case ',': case ':': case ';': case '-': case '/':
            qt += QLatin1Char('\\');
            qt += c;
            break;
        default: qt += c;
        }
    }
    // Separators keep their meaning in the mask language of the widget.
    qt.replace(QLatin1String("\\."), QLatin1String("."));
    // '.', ':', '-' and '/' are unescaped again after the loop, so they stay unescaped in the
    // final mask.
    qt.replace(QLatin1String("\\:"), QLatin1String(":"));
    qt.replace(QLatin1String("\\-"), QLatin1String("-"));
    qt.replace(QLatin1String("\\/"), QLatin1String("/"));
    setInputMask(qt);
}

// ---- MultiLineEdit

MultiLineEdit::MultiLineEdit()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    // Tab moves to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // scripted_ separates the textChanged that setText itself causes from a change the
        // operator made.
        if (!scripted_) userEdited();
    });
}

void MultiLineEdit::setText(const QString &text)
{
    // The flag is raised only for the duration of setPlainText, which emits textChanged
    // synchronously.
    scripted_ = true;
    setPlainText(text);
    scripted_ = false;
    scriptEdited();
}

void MultiLineEdit::type(const QString &text)
{
    focus();
    if (isReadOnly() || !isEnabled()) return;
    selectAll();
    // A limit of 0 means no limit; only typed text is cut to the limit here.
    insertPlainText(limit_ > 0 ? text.left(limit_) : text);
    userEdited();
}

// Zero and negative values both store 0, meaning unlimited.
void MultiLineEdit::setLimit(int characters) { limit_ = characters > 0 ? characters : 0; }

void MultiLineEdit::setScrollBars(bool vertical, bool horizontal)
{
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // With a horizontal scroll bar the lines run on without wrapping; without one they wrap at the
    // widget's width.
    setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

// ---- StaticText

StaticText::StaticText()
{
    setFocusPolicy(Qt::NoFocus);
    // Default placement is top-left with wrapping; setTextAlign replaces it and also centres the
    // text vertically.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

void StaticText::setTextAlign(TextAlign a)
{
    const Qt::Alignment h = a == TextAlign::Center ? Qt::AlignHCenter : a == TextAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
}

void StaticText::click() { fire("clicked", onClicked); }

void StaticText::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // The click fires only for a left-button release inside the control, so dragging off the
    // control before releasing cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}

void StaticText::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLabel::mouseDoubleClickEvent(e);
    fire("doubleclicked", onDoubleClicked);
}

// ---- buttons

CommandButton::CommandButton()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    // The button never becomes a dialog's default; Enter reaches it only through keyScripts below.
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] { fire("clicked", onClicked); });
}

bool CommandButton::keyScripts(QKeyEvent *e)
{
    // Key scripts run for every key; the base result is ignored because the button decides for
    // itself whether to keep the key.
    Control::keyScripts(e);
    // Arrows stop here so the button's own handling does not move the focus as well.
    if (keepArrowKey(e)) return true;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    Window *w = parentWindow();
    // Qt's own button leaves Enter alone unless it is a dialog's default; here a focused
    // button takes Enter as its click, unless its key script closed the window.
    if (enter && enterClicks_ && isEnabled() && (!w || w->isOpen())) {
        e->accept();
        QPushButton::click();
        return true;
    }
    return false;
}

CheckBox::CheckBox()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QCheckBox::clicked, this, [this] { fire("clicked", onClicked); });
}

RadioButton::RadioButton()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QRadioButton::clicked, this, [this] { fire("clicked", onClicked); });
}

void RadioButton::setChecked(bool on)
{
    QButtonGroup *g = group();
    // The plain call is enough when checking, outside a group, in a non-exclusive group, or when
    // the button is already unchecked.
    if (on || !g || !g->exclusive() || !isChecked()) {
        QRadioButton::setChecked(on);
        return;
    }
    // An exclusive group keeps one button checked against unchecking: let go of it meanwhile.
    g->setExclusive(false);
    QRadioButton::setChecked(false);
    g->setExclusive(true);
}

GroupBox::GroupBox()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::NoFocus);
}

// ---- Rectangle and Line

namespace {

void decoration(QWidget *w)
{
    // Rectangles and lines never take the focus, and clicks pass through to whatever lies under
    // them.
    w->setFocusPolicy(Qt::NoFocus);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

Rectangle::Rectangle() { decoration(this); }

void Rectangle::setLineWidth(int pixels)
{
    // Widths below 1 are raised to 1.
    lineWidth_ = std::max(1, pixels);
    update();
}

void Rectangle::paintEvent(QPaintEvent *)
{
    // The line lies inside the control's area, so the control is as large as what it draws.
    QPainter p(this);
    // An odd width adds half a pixel so the pen is centred on whole pixels. Width 3 gives inset
    // 1.5 and covers pixels 0 to 2; width 2 gives inset 1 and covers pixels 0 to 1.
    const int inset = lineWidth_ / 2;
    p.setPen(QPen(palette().color(QPalette::WindowText), lineWidth_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(inset + (lineWidth_ % 2 ? 0.5 : 0.0), inset + (lineWidth_ % 2 ? 0.5 : 0.0),
                      width() - lineWidth_, height() - lineWidth_));
}

Line::Line() { decoration(this); }

void Line::setLineWidth(int pixels)
{
    // The ends are read under the current geometry so setEnds can lay the same ends out again
    // after the width changes.
    const QPoint begin = BeginPoint(), end = EndPoint();
    lineWidth_ = std::max(1, pixels);
    setEnds(begin, end);
}

void Line::setEnds(const QPoint &begin, const QPoint &end)
{
    // The geometry keeps only the covered rectangle, so the corner where the line begins is stored
    // separately. Begin (50,10) with end (10,40) gives beginsRight_ true and beginsBottom_ false,
    // and BeginPoint returns (50,10) again.
    beginsRight_ = begin.x() > end.x();
    beginsBottom_ = begin.y() > end.y();
    const int m = margin();
    const QRect covered(QPoint(std::min(begin.x(), end.x()), std::min(begin.y(), end.y())),
                        QPoint(std::max(begin.x(), end.x()), std::max(begin.y(), end.y())));
    // The margin is added on every side of the box the line covers.
    setGeometry(covered.adjusted(-m, -m, m, m));
    update();
}

QPoint Line::BeginPoint() const
{
    const QRect r = geometry().adjusted(margin(), margin(), -margin(), -margin());
    return QPoint(beginsRight_ ? r.right() : r.left(), beginsBottom_ ? r.bottom() : r.top());
}

QPoint Line::EndPoint() const
{
    const QRect r = geometry().adjusted(margin(), margin(), -margin(), -margin());
    return QPoint(beginsRight_ ? r.left() : r.right(), beginsBottom_ ? r.top() : r.bottom());
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), lineWidth_, Qt::SolidLine, Qt::FlatCap));
    // The end points are in parent coordinates; subtracting the position turns them into the
    // widget's own coordinates.
    const QPoint at = pos();
    p.drawLine(BeginPoint() - at, EndPoint() - at);
}

// ---- Picture

Picture::Picture()
{
    setFocusPolicy(Qt::NoFocus);
    // Pictures stretch to the control by default; setOriginalSize(true) stops scaling and pins the
    // picture to the top left.
    setScaledContents(true);
}

void Picture::setPictureName(const QString &name)
{
    pictureName_ = name;
    setPixmap(loadPicture(name));
}

void Picture::setOriginalSize(bool on)
{
    setScaledContents(!on);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Picture::setFocusPictureName(const QString &name)
{
    focusName_ = name;
    // Whatever picture is shown now becomes the unfocused one, so the normal picture must be set
    // before this call.
    unfocusedName_ = pictureName_;
}

void Picture::focusInEvent(QFocusEvent *e)
{
    // The picture is swapped before the base handling runs the get-focus script, so that script
    // sees the focused picture.
    if (!focusName_.isEmpty() && e->reason() != Qt::PopupFocusReason) setPictureName(focusName_);
    ScriptControlOf<QLabel>::focusInEvent(e);
}

void Picture::focusOutEvent(QFocusEvent *e)
{
    if (!focusName_.isEmpty() && e->reason() != Qt::PopupFocusReason) setPictureName(unfocusedName_);
    ScriptControlOf<QLabel>::focusOutEvent(e);
}

void Picture::click() { fire("clicked", onClicked); }

void Picture::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}

void Picture::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLabel::mouseDoubleClickEvent(e);
    fire("doubleclicked", onDoubleClicked);
}

// ---- DropDownListBox

DropDownListBox::DropDownListBox()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    setInsertPolicy(QComboBox::NoInsert);
    // activated comes from the user's choice in the list, and also when the text typed into
    // an editable list matches an item as the field is left or Enter is pressed; only the
    // choice is a selection change.
    QObject::connect(this, &QComboBox::activated, this, [this](int row) {
        // picking_ is raised by the popup, the arrow and page keys, the wheel and chooseIndex, and
        // lowered by typing. In a non-editable list every activation counts as a choice.
        const bool picked = !isEditable() || picking_;
        picking_ = false;
        if (picked && onSelectionChanged) fire("selectionchanged", [&] { onSelectionChanged(row + 1); });
    });
}

void DropDownListBox::showPopup()
{
    // Opening the list marks the next activation as the operator's choice.
    picking_ = true;
    ScriptControlOf<QComboBox>::showPopup();
}

void DropDownListBox::focusOutEvent(QFocusEvent *e)
{
    ScriptControlOf<QComboBox>::focusOutEvent(e);
    // The typing line leaves its cursor after a chosen item, or after the text typed or tabbed
    // over, and so shows the end of a long text; a list the operator has gone on from shows the
    // beginning, as it does when a script fills it. Its own drop-down and another window take
    // the focus without the operator leaving the list: there the cursor stays where it was.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) showBeginning();
}

void DropDownListBox::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        picking_ = true;
        break;
    default:
        break;
    }
    ScriptControlOf<QComboBox>::keyPressEvent(e);
}

void DropDownListBox::wheelEvent(QWheelEvent *e)
{
    picking_ = true;
    ScriptControlOf<QComboBox>::wheelEvent(e);
}

void DropDownListBox::setAllowEdit(bool on)
{
    setEditable(on);
    // A list that becomes editable starts with an empty typing line. Typing lowers picking_, so a
    // typed text that matches an item does not count as a selection.
    if (on && lineEdit()) {
        lineEdit()->setText(QString());
        QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            userEdited();
            picking_ = false;
        });
    }
}

int DropDownListBox::insertAt(const QString &item, int row)
{
    const int selected = currentIndex();
    const QString typed = isEditable() ? currentText() : QString();
    // Inserting into an empty combo box selects the new item, so the lines below restore "no
    // selection" and any text already typed.
    insertItem(row, item);
    // Adding an item never selects one.
    if (selected < 0) setCurrentIndex(-1);
    if (isEditable() && selected < 0) setEditText(typed);
    // Returns the new item's 1-based position.
    return row + 1;
}

int DropDownListBox::AddItem(const QString &item)
{
    int row = count();
    if (sorted_) row = sortedPlace(count(), item, [this](int r) { return itemText(r); });
    return insertAt(item, row);
}

int DropDownListBox::InsertItem(const QString &item, int index)
{
    if (sorted_) return AddItem(item);
    // An index of 0, a negative index or one past the end appends. With 3 items, index 5 adds row
    // 3 and returns 4. In a sorted list the index is ignored.
    const int row = index <= 0 || index > count() ? count() : index - 1;
    return insertAt(item, row);
}

int DropDownListBox::DeleteItem(int index)
{
    // Returns the number of items left, or -1 when the index is out of range.
    if (index < 1 || index > count()) return -1;
    removeItem(index - 1);
    return count();
}

int DropDownListBox::Reset()
{
    clear();
    if (isEditable()) setEditText(QString());
    // Emptying the list is a script change, which also guards against a later modified event.
    scriptEdited();   // emptied by the script: no modified event follows from it
    return 1;
}

int DropDownListBox::FindItem(const QString &text, int start) const
{
    if (text.isEmpty() || count() == 0) return -1;
    // The 0-based row used equals the 1-based start, so the search begins after item start and
    // wraps around. With Apple, Banana, Apricot, FindItem("ap", 1) checks Banana, then Apricot,
    // and returns 3. A start beyond count wraps to row 0.
    const int first = qBound(0, start, count());
    for (int i = 0; i < count(); ++i) {
        const int row = (first + i) % count();
        if (beginsWith(itemText(row), text)) return row + 1;
    }
    return -1;
}

int DropDownListBox::SelectItem(const QString &text, int start)
{
    scriptEdited();
    const int found = FindItem(text, start);
    if (found < 0) {
        // When nothing matches, the selection is cleared and the result is 0, not the -1 that
        // FindItem returns.
        setCurrentIndex(-1);
        return 0;
    }
    setCurrentIndex(found - 1);
    showBeginning();
    return found;
}

int DropDownListBox::SelectItem(int index)
{
    // Index 0 is accepted and clears the selection, since setCurrentIndex(-1) selects nothing.
    if (index < 0 || index > count()) return -1;
    scriptEdited();
    setCurrentIndex(index - 1);
    showBeginning();
    return index;
}

QString DropDownListBox::Text() const
{
    // An editable list reports its typed text; otherwise the selected item, or "" when none is
    // selected.
    if (isEditable()) return currentText();
    return currentIndex() < 0 ? QString(QLatin1String("")) : itemText(currentIndex());
}

QString DropDownListBox::Text(int index) const
{
    if (index < 1 || index > count()) return QString(QLatin1String(""));
    return itemText(index - 1);
}

void DropDownListBox::setText(const QString &text)
{
    if (isEditable()) {
        setEditText(text);
        showBeginning();
        scriptEdited();
        return;
    }
    // findText gives -1 for a text that is not an item, which clears the selection.
    setCurrentIndex(findText(text));
}

void DropDownListBox::showBeginning()
{
    // A text longer than the box shows its beginning, where the operator starts reading, as a
    // single-line edit does (the typing line would put the cursor after the text and show its end).
    if (isEditable() && lineEdit()) lineEdit()->setCursorPosition(0);
}

void DropDownListBox::chooseIndex(int index)
{
    // picking_ is raised before activated is emitted, so the handler treats this as the operator's
    // choice and fires selectionchanged.
    focus();
    if (!isEnabled() || index < 1 || index > count()) return;
    setCurrentIndex(index - 1);
    picking_ = true;
    emit activated(index - 1);
}

void DropDownListBox::choose(const QString &text)
{
    // Only an item whose text findText matches is chosen; otherwise nothing happens.
    const int row = findText(text);
    if (row >= 0) chooseIndex(row + 1);
}

void DropDownListBox::type(const QString &text)
{
    focus();
    if (!isEditable() || !isEnabled()) return;
    // Typing is not a choice, so an activation caused by the typed text does not fire
    // selectionchanged.
    picking_ = false;
    lineEdit()->selectAll();
    lineEdit()->insert(text);
    userEdited();
}

// ---- ListBox

ListBox::ListBox()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
        // itemClicked comes only from the operator or chooseIndex, so a script's SelectItem fires
        // no selection script.
        if (onSelectionChanged) fire("selectionchanged", [&] { onSelectionChanged(row(it) + 1); });
    });
    QObject::connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *it) {
        if (onDoubleClicked) fire("doubleclicked", [&] { onDoubleClicked(row(it) + 1); });
    });
}

void ListBox::setScrollBars(bool vertical, bool horizontal)
{
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ListBox::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int ListBox::AddItem(const QString &item)
{
    int r = count();
    if (sorted_) r = sortedPlace(count(), item, [this](int i) { return this->item(i)->text(); });
    insertItem(r, item);
    return r + 1;
}

int ListBox::InsertItem(const QString &item, int index)
{
    if (sorted_) return AddItem(item);
    const int r = index <= 0 || index > count() ? count() : index - 1;
    insertItem(r, item);
    return r + 1;
}

int ListBox::DeleteItem(int index)
{
    if (index < 1 || index > count()) return -1;
    // takeItem hands the item over to the caller, so it is deleted here.
    delete takeItem(index - 1);
    return count();
}

int ListBox::Reset()
{
    clear();
    return 1;
}

int ListBox::TotalSelected() const { return int(selectedItems().size()); }

int ListBox::FindItem(const QString &text, int start) const
{
    if (text.isEmpty() || count() == 0) return -1;
    const int first = qBound(0, start, count());
    for (int i = 0; i < count(); ++i) {
        const int r = (first + i) % count();
        if (beginsWith(item(r)->text(), text)) return r + 1;
    }
    return -1;
}

int ListBox::SelectItem(const QString &text, int start)
{
    const int found = FindItem(text, start);
    // The selection is cleared even when nothing matches, and the result is then 0.
    clearSelection();
    if (found < 0) return 0;
    setCurrentRow(found - 1);
    item(found - 1)->setSelected(true);
    return found;
}

int ListBox::SelectItem(int index)
{
    if (index < 0 || index > count()) return -1;
    clearSelection();
    // Index 0 only clears the selection and returns 0.
    if (index > 0) {
        setCurrentRow(index - 1);
        item(index - 1)->setSelected(true);
    }
    return index;
}

int ListBox::SelectedIndex() const
{
    // Returns the first selected row in order, 1-based, or 0 when none is selected.
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected()) return r + 1;
    return 0;
}

QString ListBox::SelectedItem() const
{
    const int i = SelectedIndex();
    return i > 0 ? item(i - 1)->text() : QString(QLatin1String(""));
}

QString ListBox::Text(int index) const
{
    if (index < 1 || index > count()) return QString(QLatin1String(""));
    return item(index - 1)->text();
}

int ListBox::SetState(int index, bool selected)
{
    if (index < 1 || index > count()) return -1;
    item(index - 1)->setSelected(selected);
    return 1;
}

bool ListBox::State(int index) const
{
    return index >= 1 && index <= count() && item(index - 1)->isSelected();
}

void ListBox::chooseIndex(int index, bool extend)
{
    focus();
    if (!isEnabled() || index < 1 || index > count()) return;
    QListWidgetItem *it = item(index - 1);
    // A multi-select list toggles the item when extending; any other case replaces the selection
    // with this single item.
    if (extend && selectionMode() == QAbstractItemView::ExtendedSelection) it->setSelected(!it->isSelected());
    else {
        clearSelection();
        it->setSelected(true);
    }
    // NoUpdate moves the current item without disturbing the selection set just above.
    setCurrentItem(it, QItemSelectionModel::NoUpdate);
    // Emitting itemClicked runs the selection-changed script through the connection made in the
    // constructor.
    emit itemClicked(it);
}

void ListBox::doubleClick(int index)
{
    if (index < 1 || index > count()) return;
    // The first click of a double click focuses and selects, as a real one would, before the
    // double-click script runs.
    chooseIndex(index);
    emit itemDoubleClicked(item(index - 1));
}

} // namespace rt
