/*
 * Runs a picture button. setPictureName loads the normal image and picks the highlighted one, the
 * focus events switch between them, and paintEvent draws whichever is current, adding a focus
 * frame when there is no separate highlighted image. Key presses go to the key scripts first;
 * Enter clicks the button only while it is enabled and its window is open.
 */
#include "runtime/picturebutton.h"

#include "runtime/application.h"
#include "runtime/controlstyle.h"
#include "runtime/picture.h"
#include "runtime/window.h"

#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace rt {

PictureButton::PictureButton()
{
    setStyle(controlStyle());
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { fire("clicked", onClicked); });
}

void PictureButton::setPictureName(const QString &normal)
{
    normalName_ = normal;
    normal_ = loadPicture(normal);
    // "name.ext" -> "name1.ext"
    const int dot = normal.lastIndexOf(QLatin1Char('.'));
    // "image\ok.gif" becomes "image\ok1.gif"; a name with no dot after its first character gets
    // the "1" at the end, so "ok" becomes "ok1" and ".gif" becomes ".gif1".
    const QString derived = dot > 0 ? normal.left(dot) + QLatin1Char('1') + normal.mid(dot) : normal + QLatin1Char('1');
    // With no file under the derived name, the highlighted name equals the normal one, which makes
    // paintEvent draw the focus frame.
    highlightName_ = picturePath(derived).isEmpty() ? normal : derived;
    highlight_ = loadPicture(highlightName_);
    update();
}

void PictureButton::setHighlightName(const QString &highlighted)
{
    highlightName_ = highlighted;
    highlight_ = loadPicture(highlighted);
    update();
}

void PictureButton::setKeepHighlight(bool on)
{
    keep_ = on;
    // A highlight kept after the focus left goes when the keep is turned off; a focused button
    // stays highlighted.
    if (!on && !isFocused()) showHighlighted(false);
}

void PictureButton::showHighlighted(bool h)
{
    highlighted_ = h;
    update();
}

QSize PictureButton::sizeHint() const { return normal_.isNull() ? QSize(32, 32) : normal_.size(); }

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An unloaded highlighted image falls back to the normal one.
    const QPixmap &px = highlighted_ && !highlight_.isNull() ? highlight_ : normal_;
    if (!px.isNull()) p.drawPixmap(rect(), px);
    if (!text().isEmpty()) p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus() && (highlight_.isNull() || highlightName_ == normalName_)) {
        QStyleOptionFocusRect o;
        o.initFrom(this);
        o.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
    }
}

void PictureButton::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // A key the scripts take ends here, without reaching keyDone.
    if (keyScripts(e)) return;
    Window *w = parentWindow();
    if (keepArrowKey(e)) {
        // kept: the key scripts have had it
    } else if (enter && enterClicks_ && isEnabled() && (!w || w->isOpen())) {
        e->accept();
        QAbstractButton::click();
    } else {
        QAbstractButton::keyPressEvent(e);
    }
    keyDone(e);
}

void PictureButton::focusInEvent(QFocusEvent *e)
{
    showHighlighted(true);
    ScriptControlOf<QAbstractButton>::focusInEvent(e);
}

void PictureButton::focusOutEvent(QFocusEvent *e)
{
    // While keep_ is set, the highlighted image outlasts the focus.
    if (!keep_) showHighlighted(false);
    ScriptControlOf<QAbstractButton>::focusOutEvent(e);
}

} // namespace rt
