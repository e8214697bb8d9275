/*
 * Pages of a tab control, numbered from 1 while QTabWidget counts from 0. holds() moves window
 * controls onto a page, keeping their geometry and visibility. The scripted_ flag, raised around
 * addPage and SelectTab, keeps those index changes from firing onSelectionChanged, so only the
 * user's choices reach it, chooseTab's included.
 */
#include "runtime/tabcontrol.h"

#include "runtime/window.h"

#include <QTabBar>

namespace rt {

TabPage::TabPage() { setAutoFillBackground(true); }

void TabPage::holds(std::initializer_list<Control *> controls)
{
    for (Control *c : controls) {
        QWidget *w = c->widget();
        // Qt's setParent hides the widget, so its shown state is read first and restored after the
        // move.
        const bool shown = !w->isHidden();
        const QRect place = w->geometry();
        w->setParent(this);
        w->setGeometry(place);
        w->setVisible(shown);
    }
}

Tab::Tab()
{
    setFocusPolicy(Qt::StrongFocus);
    tabBar()->setExpanding(false);
    QObject::connect(this, &QTabWidget::currentChanged, this, [this](int i) {
        if (scripted_ || i < 0 || !onSelectionChanged) return;
        fire("selectionchanged", [&] { onSelectionChanged(i + 1); });
    });
}

void Tab::addPage(TabPage &page, const QString &caption)
{
    scripted_ = true;
    page.caption_ = caption;
    addTab(page.widget(), caption);
    scripted_ = false;
}

int Tab::SelectTab(int index)
{
    if (index < 1 || index > count()) return -1;
    scripted_ = true;
    setCurrentIndex(index - 1);
    scripted_ = false;
    return index;
}

void Tab::chooseTab(int index)
{
    if (!isEnabled() || index < 1 || index > count()) return;
    focus();
    setCurrentIndex(index - 1);
}

} // namespace rt
