#pragma once
// A command button on which the arrow keys do nothing by themselves: they reach the key
// scripts only, as on the original platform. (Qt's own buttons move the focus on arrow keys,
// which would add a second move to the one the login's scripts make.)
#include "runtime/controls.h"

class PlainArrowButton : public rt::CommandButton {
protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            keyScripts(e);
            e->accept();
            return;
        default:
            rt::CommandButton::keyPressEvent(e);
        }
    }
};
