#pragma once
// A picture that serves as a button: it takes the focus (by Tab or a click), shows its
// highlighted image while it has the focus and its normal image otherwise, and Enter on it acts
// as a click. The highlighted image is the picture of the same name with "1" before the
// extension ("image\lt_button.gif" -> "image\lt_button1.gif") unless one is given; without a
// highlighted image of its own a focused picture button draws the focus mark. Arrow keys reach
// the key scripts only, as on command buttons, so the focus moves once, where the script says.
#include "runtime/control.h"

#include <QAbstractButton>
#include <QPixmap>

namespace rt {

class PictureButton : public ScriptControlOf<QAbstractButton> {
public:
    PictureButton();
    ControlKind kind() const override { return ControlKind::PictureButton; }

    void setPictureName(const QString &normal);
    void setHighlightName(const QString &highlighted);
    QString PictureName() const { return normalName_; }
    QString HighlightName() const { return highlightName_; }
    // The name of the image shown now.
    QString shownPicture() const { return highlighted_ ? highlightName_ : normalName_; }
    bool highlighted() const { return highlighted_; }
    // Keeps the highlighted image after the focus has left (until set back).
    void setKeepHighlight(bool on);
    // Enter acts as a click (default); a window whose picture has its own Enter script turns
    // it off and handles the key in onKey.
    void setEnterActsAsClick(bool on) { enterClicks_ = on; }

    QString Text() const override { return text(); }
    void setText(const QString &t) override { QAbstractButton::setText(t); }

    std::function<void()> onClicked;
    // Test driving.
    void click() { clickAsUser([this] { QAbstractButton::click(); }); }
    void pressEnter() { pressKey(13); }

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showHighlighted(bool on);
    QString normalName_, highlightName_;
    QPixmap normal_, highlight_;
    bool highlighted_ = false;
    bool keep_ = false;
    bool enterClicks_ = true;
};

} // namespace rt
