/*
 * Implements the window base: a table of ControlDef lines becomes placed, stacked, tab-ordered and
 * radio-grouped controls, and windows are opened and closed by a registered name whose letter case
 * does not matter. openImpl finds the factory, builds the window, records its name and parameter
 * through WindowAccess, centres it and runs the open script. It then shows the window and, for a
 * response window, waits in a nested event loop until WindowAccess::close quits it. Each event
 * script (open, closequery, close, timer, key, activate, deactivate) runs through runNamedScript
 * under the name scriptName gives, gated by the window's open_ and closing_ flags.
 */
#include "runtime/window.h"

#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/keyboard.h"
#include "runtime/message.h"
#include "runtime/picture.h"
#include "runtime/runtimeerror.h"
#include "runtime/screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMoveEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <map>

namespace rt {

namespace {

// One registry entry: the name with its letter case as registered (what findOpen and
// registeredWindows see), the factory that builds the window, and an optional type for
// registeredName.
struct Registered {
    QString name;
    WindowFactory factory;
    const std::type_info *type = nullptr;
};

// Keyed by the lowercased name, so every lookup ignores letter case. A function-local static is
// built on first use, so registrations made by static initialisers in other files find it
// constructed.
std::map<QString, Registered> &registry()
{
    static std::map<QString, Registered> r;
    return r;
}

// Empty until setWindowOpenedHook; openImpl tests it before each call.
WindowOpenedHook &openedHook()
{
    static WindowOpenedHook h;
    return h;
}

} // namespace

// Gives the free functions Open and Close access to a window's private state; opening must come
// before runOpen so the open script already sees its name and parm.
struct WindowAccess {
    static void opening(Window *w, const QString &name, const QString &parm)
    {
        w->name_ = name;
        w->parm_ = parm;
        w->open_ = true;
    }
    static void runOpen(Window *w)
    {
        // The control first in tab order has the focus when the open script starts; the
        // script may give it to another. It shows once the window is active.
        w->focusFirst();
        // The open script may close the window itself, which is why open_ is checked again before
        // the timer starts.
        runNamedScript(scriptName(w, {}, QLatin1String("open")), [w] { w->open(); });
        // A timer set before the window opened starts now.
        if (w->open_ && w->timerSeconds_ > 0 && !w->qtimer_->isActive()) w->Timer(w->timerSeconds_);
    }
    // Runs a nested event loop until close, discard or the destructor quits it through modalLoop_;
    // the pointer is only valid while exec runs, so it is cleared afterwards.
    static void wait(Window *w)
    {
        QEventLoop loop;
        w->modalLoop_ = &loop;
        loop.exec();
        w->modalLoop_ = nullptr;
    }
    // Returns -1 for a null window, one not open, or one already closing; closing_ makes a Close
    // called from the close script, or the close box pressed meanwhile, do nothing. Only a
    // closequery result of exactly 1 refuses. The result word reaches the message record before
    // the close script runs, the timer is stopped, and the modal loop is quit last so that Open of
    // a response window returns only after the window is hidden.
    static int close(Window *w, const QString *result)
    {
        if (!w || !w->open_ || w->closing_) return -1;
        ScriptScope scope;
        int refused = 0;
        runNamedScript(scriptName(w, {}, QLatin1String("closequery")), [&] { refused = w->closequery(); });
        if (refused == 1) return -1;
        w->closing_ = true;
        if (result) message().StringParm = *result;
        runNamedScript(scriptName(w, {}, QLatin1String("close")), [w] { w->close_event(); });
        w->Timer(0);
        w->open_ = false;
        w->hide();
        if (w->modalLoop_) w->modalLoop_->quit();
        Application::instance().windowClosed(w);
        return 1;
    }
};

// A child window gets no window flags and stays a plain widget inside its parent. The timer is
// parented to the window, so it goes with it, and each timeout goes through fireTimer and its
// guards.
Window::Window(WindowKind kind, QWidget *parent) : QWidget(parent), kind_(kind)
{
    if (kind != WindowKind::Child) {
        // A title bar with the control menu and the close box; an independent window can be
        // minimised. No window is maximised or resized by the operator: its controls are laid
        // out for its size.
        const Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                      | Qt::WindowCloseButtonHint;
        setWindowFlags(kind == WindowKind::Response ? (Qt::Dialog | frame)
                                                    : (Qt::Window | frame | Qt::WindowMinimizeButtonHint));
        if (kind == WindowKind::Response) setWindowModality(Qt::ApplicationModal);
        setTitle(QString());
    }
    qtimer_ = new QTimer(this);
    connect(qtimer_, &QTimer::timeout, this, [this] { fireTimer(); });
}

// Quits a modal loop still running, so an Open waiting on a destroyed response window returns.
Window::~Window()
{
    open_ = false;
    if (modalLoop_) modalLoop_->quit();
    Application::instance().windowDestroyed(this);
}

void Window::setTitle(const QString &title)
{
    title_ = title;
    // The desktop names a window whose title is empty after the program file: an untitled
    // window is handed a blank title instead, which shows as nothing.
    setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
}

// Keeps the size in layout units and resizes the working area to the pixels unitsToPixelsX and
// unitsToPixelsY give.
void Window::setSizeUnits(int width, int height)
{
    sizeUnits_ = QSize(width, height);
    resize(unitsToPixelsX(width), unitsToPixelsY(height));
}

// An invalid colour leaves the background as it was; autoFillBackground makes the palette's Window
// colour actually paint the background.
void Window::setBackColor(const QColor &c)
{
    if (!c.isValid()) return;
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
}

// A picture that fails to load leaves the icon as it was.
void Window::setIconPicture(const QString &picture)
{
    const QPixmap px = loadPicture(picture);
    if (!px.isNull()) setWindowIcon(QIcon(px));
}

void Window::setDefaultFont(const Font &f) { setFont(f.apply(font())); }

// The scaled size is the working area without the frame: a 400 by 300 window at ratio 1.5 becomes
// 600 by 450. Control positions and sizes truncate, so (10, 20, 101, 30) becomes (15, 30, 151,
// 45).
void Window::scaleBy(double ratio)
{
    hide();
    const int borderW = frameGeometry().width() - width();
    const int borderH = frameGeometry().height() - height();
    const QSize scaled(int((frameGeometry().width() - borderW) * ratio), int((frameGeometry().height() - borderH) * ratio));
    // A window the operator cannot resize keeps its fixed size, now the scaled one.
    if (minimumSize() == maximumSize()) setFixedSize(scaled);
    else resize(scaled);
    for (Control *c : controls_) {
        QWidget *w = c->widget();
        const QRect g = w->geometry();
        w->setGeometry(int(g.x() * ratio), int(g.y() * ratio), int(g.width() * ratio), int(g.height() * ratio));
        // These kinds keep their fonts; the others have a 9-point font become 13 points at ratio
        // 1.5. A font sized in pixels reports no point size and is left alone.
        switch (c->kind()) {
        case ControlKind::DataWindow:
        case ControlKind::Picture:
        case ControlKind::MonthCalendar:
        case ControlKind::DatePicker:
        case ControlKind::ProgressBar:
        case ControlKind::Rectangle:
        case ControlKind::Line:
        case ControlKind::Other: continue;
        default: break;
        }
        QFont f = w->font();
        if (f.pointSize() > 0) f.setPointSize(int(f.pointSize() * ratio));
        w->setFont(f);
    }
    show();
}

void Window::create(std::initializer_list<ControlDef> defs) { create(std::vector<ControlDef>(defs)); }

// Order matters: every control is placed before any stacking, drawings are lifted before onTop
// controls are raised, so an onTop control ends above them too, and radio buttons are grouped
// last, once every geometry is final.
void Window::create(const std::vector<ControlDef> &defs)
{
    for (const ControlDef &d : defs) place(d);
    // The first control of the list lies on top.
    for (auto it = defs.rbegin(); it != defs.rend(); ++it)
        if (it->control) it->control->widget()->raise();
    liftDrawingsOverGroupBoxes();
    for (const ControlDef &d : defs)
        if (d.control && d.has_.onTop) d.control->widget()->raise();
    // Tab order: controls with a number, in its order; the others only take a click.
    std::vector<Control *> tab;
    for (Control *c : controls_) {
        if (c->tabOrder() > 0) tab.push_back(c);
        else if (c->widget()->focusPolicy() & Qt::TabFocus) c->widget()->setFocusPolicy(Qt::ClickFocus);
    }
    // stable_sort keeps table order among equal numbers: tabs 10, 30, 10 run first 10, second 10,
    // then 30.
    std::stable_sort(tab.begin(), tab.end(), [](Control *a, Control *b) { return a->tabOrder() < b->tabOrder(); });
    for (size_t i = 1; i < tab.size(); ++i) QWidget::setTabOrder(tab[i - 1]->widget(), tab[i]->widget());
    groupRadioButtons();
}

// The parent's children list runs bottom to top and is read afresh for each drawing, so earlier
// moves count. over is the highest stack index among overlapping group boxes of the same parent.
void Window::liftDrawingsOverGroupBoxes()
{
    // A rectangle or a line is drawn on the window's surface, which a group box leaves
    // showing: one that lies under a group box it overlaps goes just above the highest such box.
    for (Control *c : controls_) {
        if (c->kind() != ControlKind::Rectangle && c->kind() != ControlKind::Line) continue;
        QWidget *drawing = c->widget();
        QWidget *parent = drawing->parentWidget();
        if (!parent) continue;
        QList<QWidget *> stack;   // bottom to top
        for (QObject *o : parent->children())
            if (auto *w = qobject_cast<QWidget *>(o)) stack.append(w);
        int over = -1;
        for (Control *g : controls_)
            if (g->kind() == ControlKind::GroupBox && g->widget()->parentWidget() == parent
                && g->widget()->geometry().intersects(drawing->geometry()))
                over = std::max(over, int(stack.indexOf(g->widget())));
        const int at = int(stack.indexOf(drawing));
        if (over < 0 || at > over) continue;
        // Stacking under the widget just above the highest box puts the drawing directly above
        // that box; when the box is topmost, raising gives the same.
        if (over + 1 < stack.size()) drawing->stackUnder(stack[over + 1]);
        else drawing->raise();
    }
}

namespace {

// Throws a BadArgument RuntimeError naming the control and the setting; being noreturn, the cast
// pointer used after each check is never null.
[[noreturn]] void refuseSetting(const QString &control, const char *setting)
{
    throw RuntimeError(RuntimeError::BadArgument,
                       QStringLiteral("control %1 cannot take the setting %2").arg(control, QLatin1String(setting)));
}

} // namespace

// Refuses a control already placed, or a second one whose name equals another's letter case aside.
// The font is applied before a drop-down list's height is cut, because the size hint depends on
// the font. A colour code of -1 means no colour given. Each setting accepts only the kinds listed
// under it and throws for the others.
void Window::place(const ControlDef &d)
{
    Control *c = d.control;
    if (!c) return;
    for (Control *other : controls_)
        if (other == c || other->name().compare(d.name, Qt::CaseInsensitive) == 0)
            throw RuntimeError(RuntimeError::BadArgument,
                               QStringLiteral("control %1 stands twice in the control table").arg(d.name));
    QWidget *w = c->widget();
    w->setParent(this);
    c->setName(d.name);
    w->setGeometry(unitsToPixels(d.x, d.y, d.width, d.height));
    if (d.font_.isSet()) w->setFont(d.font_.apply(w->font()));
    // A drop-down list's height includes its dropped-down list: the closed box is only as high
    // as one line, so it covers nothing below it.
    if (dynamic_cast<DropDownListBox *>(c)) w->resize(w->width(), std::min(w->height(), w->sizeHint().height()));
    if (d.textColor_ >= 0) c->SetTextColor(d.textColor_);
    if (d.backColor_ >= 0) c->SetBackColor(d.backColor_);
    if (d.has_.border) c->SetBorder(d.border_);

    auto *sle = dynamic_cast<SingleLineEdit *>(c);
    auto *mle = dynamic_cast<MultiLineEdit *>(c);
    auto *ddlb = dynamic_cast<DropDownListBox *>(c);
    auto *lb = dynamic_cast<ListBox *>(c);
    auto *pic = dynamic_cast<Picture *>(c);
    auto *pb = dynamic_cast<PictureButton *>(c);
    // Settings that change what the text means come before the text.
    if (!d.mask_.isEmpty()) {
        auto *em = dynamic_cast<EditMask *>(c);
        if (!em) refuseSetting(d.name, "mask");
        em->setMask(d.mask_);
    }
    if (d.has_.password) {
        if (!sle) refuseSetting(d.name, "password");
        sle->setPassword(true);
    }
    if (d.limit_ >= 0) {
        if (sle) sle->setLimit(d.limit_);
        else if (mle) mle->setLimit(d.limit_);
        else refuseSetting(d.name, "limit");
    }
    if (d.has_.textCase) {
        if (!sle) refuseSetting(d.name, "textCase");
        sle->setTextCase(d.case_);
    }
    if (d.has_.displayOnly) {
        if (sle) sle->setDisplayOnly(true);
        else if (mle) mle->setDisplayOnly(true);
        else refuseSetting(d.name, "displayOnly");
    }
    if (d.has_.unsorted) {
        if (ddlb) ddlb->setSorted(false);
        else if (lb) lb->setSorted(false);
        else refuseSetting(d.name, "unsorted");
    }
    if (d.has_.allowEdit) {
        if (!ddlb) refuseSetting(d.name, "allowEdit");
        ddlb->setAllowEdit(true);
    }
    if (d.has_.multiSelect) {
        if (!lb) refuseSetting(d.name, "multiSelect");
        lb->setMultiSelect(true);
    }
    // A single-line edit takes a horizontal scroll bar without effect and only a vertical one is
    // refused; a drop-down list takes both without effect.
    if (d.has_.vScroll || d.has_.hScroll) {
        if (mle) mle->setScrollBars(d.has_.vScroll, d.has_.hScroll);
        else if (lb) lb->setScrollBars(d.has_.vScroll, d.has_.hScroll);
        else if (ddlb) { /* the dropped-down list scrolls whenever it is longer than its box */ }
        else if (!sle || d.has_.vScroll) refuseSetting(d.name, "scroll bars");
    }
    if (d.has_.naturalSize) {
        if (!pic) refuseSetting(d.name, "naturalSize");
        pic->setOriginalSize(true);
    }
    if (d.has_.items) {
        if (ddlb) for (const QString &item : d.items_) ddlb->AddItem(item);
        else if (lb) for (const QString &item : d.items_) lb->AddItem(item);
        else refuseSetting(d.name, "items");
    }
    if (d.has_.align) {
        auto *st = dynamic_cast<StaticText *>(c);
        if (!st) refuseSetting(d.name, "align");
        st->setTextAlign(d.align_);
    }
    if (d.has_.scrollBars) {
        // Both checks are needed: the widget must be a scroll area and the control must be of the
        // DataWindow kind.
        auto *grid = dynamic_cast<QAbstractScrollArea *>(w);
        if (!grid || c->kind() != ControlKind::DataWindow) refuseSetting(d.name, "scrollBars");
        const auto policy = [](ScrollBar b) {
            return b == ScrollBar::Always ? Qt::ScrollBarAlwaysOn : b == ScrollBar::Never ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        };
        grid->setHorizontalScrollBarPolicy(policy(d.hBar_));
        grid->setVerticalScrollBarPolicy(policy(d.vBar_));
    }
    if (d.lineWidth_ > 0) {
        if (auto *r = dynamic_cast<Rectangle *>(c)) r->setLineWidth(std::max(1, unitsToPixelsX(d.lineWidth_)));
        else if (auto *l = dynamic_cast<Line *>(c)) l->setLineWidth(std::max(1, unitsToPixelsX(d.lineWidth_)));
        else refuseSetting(d.name, "lineWidth");
    }
    // A line runs from (x, y) to (x + width, y + height).
    if (auto *l = dynamic_cast<Line *>(c))
        l->setEnds(QPoint(unitsToPixelsX(d.x), unitsToPixelsY(d.y)),
                   QPoint(unitsToPixelsX(d.x + d.width), unitsToPixelsY(d.y + d.height)));
    if (d.has_.pointer) c->SetPointer(d.pointer_);
    if (d.has_.clickFocus) c->setClickFocusOnly();
    c->setMoveOn(d.moveOn_);
    if (d.has_.checked) {
        if (auto *cbx = dynamic_cast<CheckBox *>(c)) cbx->setChecked(true);
        else if (auto *rb = dynamic_cast<RadioButton *>(c)) rb->setChecked(true);
        else refuseSetting(d.name, "checked");
    }
    if (!d.text_.isNull()) c->setText(d.text_);
    if (!d.picture_.isEmpty()) {
        if (pb) pb->setPictureName(d.picture_);
        else if (pic) pic->setPictureName(d.picture_);
        else refuseSetting(d.name, "picture");
    }
    if (!d.focusPicture_.isEmpty()) {
        if (pb) pb->setHighlightName(d.focusPicture_);
        else if (pic) pic->setFocusPictureName(d.focusPicture_);
        else refuseSetting(d.name, "focusPicture");
    }
    // The control is added to controls_ only after every setting succeeded, so one whose line
    // throws is never listed.
    c->setTabOrder(d.tabOrder_);
    w->setVisible(d.visible_);
    w->setEnabled(d.enabled_);
    controls_.push_back(c);
}

// Ties go to the earlier control of the table because only a strictly lower number replaces the
// best. isVisibleTo(this) lets it work before the window itself is shown.
Control *Window::firstInTabOrder() const
{
    Control *best = nullptr;
    for (Control *c : controls_) {
        const QWidget *w = c->widget();
        if (c->tabOrder() <= 0 || !w->isVisibleTo(this) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!best || c->tabOrder() < best->tabOrder()) best = c;
    }
    return best;
}

// The attribute marks the change as made from the keyboard, so together with the Tab reason the
// control shows its focus as after pressing Tab.
void Window::focusFirst()
{
    if (Control *c = firstInTabOrder()) {
        setAttribute(Qt::WA_KeyboardFocusChange, true);
        c->widget()->setFocus(Qt::TabFocusReason);
    }
}

// Each radio button joins the group of the innermost group box holding its whole geometry; buttons
// in no box share one loose group. With box A at (0, 0, 500, 500) holding box B at (10, 10, 200,
// 200), a button at (20, 20, 50, 20) lies in both and goes to B, because A contains B.
void Window::groupRadioButtons()
{
    std::map<QWidget *, QButtonGroup *> groups;
    QButtonGroup *loose = nullptr;
    for (Control *c : controls_) {
        if (!dynamic_cast<RadioButton *>(c)) continue;
        auto *rb = qobject_cast<QAbstractButton *>(c->widget());
        QWidget *best = nullptr;
        for (Control *g : controls_) {
            if (!dynamic_cast<GroupBox *>(g)) continue;
            QWidget *gb = g->widget();
            if (!gb->geometry().contains(rb->geometry())) continue;
            if (!best || best->geometry().contains(gb->geometry())) best = gb;
        }
        // A reference into the map or to loose, so the group created just below is stored where
        // the next button of that box finds it.
        QButtonGroup *&group = best ? groups[best] : loose;
        if (!group) {
            group = new QButtonGroup(this);
            group->setExclusive(true);
        }
        // Auto-exclusivity is off so that only the button group decides which button stays
        // checked.
        rb->setAutoExclusive(false);
        group->addButton(rb);
    }
}

// A linear search that ignores letter case; place keeps names unique, so at most one matches.
Control *Window::control(const QString &name) const
{
    for (Control *c : controls_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

// Walks up from the focus widget, so focus held by an inner widget of a control still maps to that
// control; the walk stops at the window.
Control *Window::focusedControl() const
{
    QWidget *f = focusWidget();
    for (; f && f != this; f = f->parentWidget())
        for (Control *c : controls_)
            if (c->widget() == f) return c;
    return nullptr;
}

// Such a widget is not added to controls_, so it takes no part in tab order, radio grouping or
// scaleBy.
void Window::placeUnits(QWidget *w, int x, int y, int width, int height)
{
    w->setParent(this);
    w->setGeometry(unitsToPixels(x, y, width, height));
    w->show();
}

// A negative interval counts as 0. The seconds are kept even when the timer cannot start (window
// not open, or manual timers), so runOpen starts it later. Milliseconds are rounded: 1.5 s gives
// 1500 ms, 0.2504 s gives 250 ms.
void Window::Timer(double seconds)
{
    timerSeconds_ = seconds > 0 ? seconds : 0;
    qtimer_->stop();
    if (timerSeconds_ > 0 && open_ && !Application::instance().manualTimers())
        qtimer_->start(int(timerSeconds_ * 1000 + 0.5));
}

// Drops a tick while closed, stopped or inside its own timer script. Reset clears inTimer_ in its
// destructor, so a script that throws does not block every later tick.
void Window::fireTimer()
{
    if (!open_ || inTimer_ || timerSeconds_ <= 0) return;
    inTimer_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{inTimer_};
    runNamedScript(scriptName(this, {}, QLatin1String("timer")), [this] { timer(); });
}

// Recording the event lets keyPressEvent recognise it, should the control pass it on, as already
// given to the key script.
void Window::controlKeyPressed(QKeyEvent *e, Control *from)
{
    handledKey_ = e;
    dispatchKey(virtualKey(e->key()));
    moveOnAfterKey(from);
}

// A control set to EnterOrRight moves on from either key; otherwise only the focused control set
// to Enter does. The open_ check covers a key script that closed the window.
void Window::moveOnAfterKey(Control *from)
{
    if (!open_) return;
    if (from && from->moveOn() == MoveOn::EnterOrRight) {
        if (KeyDown(KeyEnter) || KeyDown(KeyRightArrow)) PostKeyDown(from->widget(), KeyTab);
        return;
    }
    Control *c = focusedControl();
    if (c && c->moveOn() == MoveOn::Enter && KeyDown(KeyEnter)) PostKeyDown(c->widget(), KeyTab);
}

void Window::controlKeyDone(QKeyEvent *e)
{
    // A key the control kept goes no further; one it passed on reaches keyPressEvent next.
    if (e->isAccepted() && handledKey_ == e) handledKey_ = nullptr;
}

// The Qt key is turned into the program's virtual key number before the key script gets it.
void Window::dispatchKey(int k)
{
    if (!open_) return;
    runNamedScript(scriptName(this, {}, QLatin1String("key")), [this, k] { key(k); });
}

void Window::activate_for_test()
{
    if (!isVisible() && open_) show();
    activateWindow();
    QApplication::setActiveWindow(this);
}

// Closes without closequery or close scripts and without windowClosed; the destructor still calls
// windowDestroyed. The window must have been created with new, as factories do, and the caller
// must not touch it afterwards.
void Window::discard()
{
    open_ = false;
    qtimer_->stop();
    if (modalLoop_) modalLoop_->quit();
    hide();
    delete this;
}

// Ignoring the event keeps Qt from hiding the window itself; WindowAccess::close hides it only if
// closequery allows. A window not open is let close.
void Window::closeEvent(QCloseEvent *e)
{
    // The close box closes through the scripts (closequery may refuse).
    if (!open_) {
        e->accept();
        return;
    }
    e->ignore();
    if (!closing_) WindowAccess::close(this, nullptr);
}

// handledKey_ is cleared either way, so it matches only the one event it was set for.
void Window::keyPressEvent(QKeyEvent *e)
{
    // Keys the focused control has passed on were given to the key script already.
    if (e != handledKey_) {
        dispatchKey(virtualKey(e->key()));
        moveOnAfterKey(nullptr);
    }
    handledKey_ = nullptr;
    QWidget::keyPressEvent(e);
}

// Activation scripts run only while the window is open and not closing, so hiding it during close
// runs no deactivate script.
void Window::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && open_ && !closing_) {
        if (isActiveWindow()) runNamedScript(scriptName(this, {}, QLatin1String("activate")), [this] { activate(); });
        else runNamedScript(scriptName(this, {}, QLatin1String("deactivate")), [this] { deactivate(); });
    }
}

// The key is lowercased and the name keeps its spelling: registering "W_Login" after "w_login"
// throws.
void registerWindow(const QString &name, WindowFactory factory, const std::type_info *type)
{
    const QString key = name.toLower();
    if (registry().count(key))
        throw RuntimeError(RuntimeError::BadArgument, QStringLiteral("window %1 is registered twice").arg(name));
    registry()[key] = Registered{name, std::move(factory), type};
}

// The static copy is taken on the first call only; that call and every later one put back exactly
// the windows registered before it, dropping any added since.
void resetWindowRegistry()
{
    static const std::map<QString, Registered> atLoad = registry();
    registry() = atLoad;
}

bool windowRegistered(const QString &name) { return registry().count(name.toLower()) > 0; }

// Entries registered without a type are skipped; several matches return the first by lowercased
// name.
QString registeredName(const std::type_info &type)
{
    for (const auto &[key, r] : registry())
        if (r.type && *r.type == type) return r.name;
    return {};
}

// The map is ordered by lowercased name, so names come in that order.
std::vector<QString> registeredWindows()
{
    std::vector<QString> names;
    for (const auto &[key, r] : registry()) names.push_back(r.name);
    return names;
}

// Only the factory runs; nothing is registered as open, placed or shown.
Window *createWindow(const QString &name)
{
    auto it = registry().find(name.toLower());
    return it == registry().end() || !it->second.factory ? nullptr : it->second.factory();
}

void setWindowOpenedHook(WindowOpenedHook hook) { openedHook() = std::move(hook); }

namespace {

// The frame the window manager draws around a window (title bar and borders), as last seen.
QMargins &knownFrame()
{
    // Zero until a moveEvent records a frame; shared by every window, since all share the window
    // manager's frame.
    static QMargins m;
    return m;
}

// Centres the window with its frame on the screen; a window taller or wider than the screen
// keeps its title bar on it.
void placeCentred(QWidget *w)
{
    // On a 1024 by 768 screen a 600 by 400 window with frame margins 4, 30, 4, 4 is 608 by 434
    // outside and moves to (208, 167); a window wider than the screen goes to x = 0.
    const QSize screen = screenSize();
    if (!screen.isValid()) return;
    const QMargins f = knownFrame();
    const int width = w->width() + f.left() + f.right(), height = w->height() + f.top() + f.bottom();
    w->move(std::max(0, (screen.width() - width) / 2), std::max(0, (screen.height() - height) / 2));
}

} // namespace

// The frame is the difference between the outer and inner geometry: outer (100, 70)-(707, 503) and
// inner (104, 100)-(703, 499) give margins 4, 30, 4, 4. A null frame, seen before the window
// manager decorates the window, is ignored.
void Window::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    if (!isWindow() || !isVisible()) return;
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (frame.isNull()) return;
    knownFrame() = frame;
    // Once its frame is known, a window opened before any frame was seen is centred again.
    if (!framePlaced_) {
        framePlaced_ = true;
        placeCentred(this);
    }
}

namespace {

// An unknown name returns null before the message record is touched. A parameter reaches the
// message record even when the window is open already, but such a window only comes to the front:
// its own parm and its open script are untouched.
Window *openImpl(const QString &name, const QString *parm, Window *parent)
{
    ScriptScope scope;
    auto it = registry().find(name.toLower());
    if (it == registry().end() || !it->second.factory) return nullptr;
    if (parm) message().StringParm = *parm;
    if (Window *w = Application::instance().findOpen(it->second.name)) {
        w->activateWindow();
        return w;
    }
    Window *w = it->second.factory();
    if (!w) return nullptr;
    if (w->kind() == WindowKind::Child && parent) w->setParent(parent);
    // A main or popup window opened from a response window belongs to it: it stands above it
    // and takes input, which the response window would otherwise keep from every other window.
    if (w->kind() == WindowKind::Main || w->kind() == WindowKind::Popup) {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // winId() creates the native window, so windowHandle() exists for the transient parent
            // to be set.
            w->winId();
            if (w->windowHandle() && modal->windowHandle()) w->windowHandle()->setTransientParent(modal->windowHandle());
        }
    }
    WindowAccess::opening(w, it->second.name, parm ? *parm : QString());
    Application::instance().windowOpened(w);
    if (w->kind() != WindowKind::Child) placeCentred(w);
    WindowAccess::runOpen(w);
    // The open script closed the window: it is never shown, and the hook still sees it.
    if (!w->isOpen()) {
        if (openedHook()) openedHook()(*w);
        return w;
    }
    // Fixed after the open script, so a size the script set is the one kept.
    if (w->kind() != WindowKind::Child) w->setFixedSize(w->size());
    w->show();
    w->activateWindow();
    if (openedHook() && openedHook()(*w)) return w;
    if (w->kind() == WindowKind::Response && w->isOpen()) WindowAccess::wait(w);
    return w;
}

} // namespace

// Passes no parameter, so the message record is left alone and the window's parm() is empty.
Window *Open(const QString &name, Window *parent) { return openImpl(name, nullptr, parent); }

Window *OpenWithParm(const QString &name, const QString &parm, Window *parent)
{
    return openImpl(name, &parm, parent);
}

// Returns 1 once closed, -1 when not open, already closing, or refused.
int Close(Window *w) { return WindowAccess::close(w, nullptr); }

int CloseWithReturn(Window *w, const QString &result) { return WindowAccess::close(w, &result); }

} // namespace rt
