#include "runtime/messagebox.h"

#include "runtime/application.h"
#include "runtime/controlstyle.h"
#include "runtime/titlebar.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace rt {

namespace {

std::vector<QMessageBox::StandardButton> buttonsOf(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return {QMessageBox::Ok};
    case Buttons::OkCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case Buttons::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    case Buttons::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    }
    return {QMessageBox::Ok};
}

// A box at least as wide as the window manager's title bar needs to show its whole title: a
// short text under a long title ("用户取消备份!" under "备份数据库") would otherwise make a box
// whose title the operator cannot read. The box fits its width to its contents each time it lays
// itself out, and builds its layout anew when its style or icon changes; the row of buttons,
// which spans the box in every layout, holds the title's width through all of them.
class TitledBox : public QMessageBox {
public:
    explicit TitledBox(const QString &title) : titleWidth(TitleBar::windowWidthFor(title)) { setWindowTitle(title); }

protected:
    void showEvent(QShowEvent *e) override
    {
        holdTitleWidth();
        QMessageBox::showEvent(e);
    }

private:
    void holdTitleWidth()
    {
        auto *row = findChild<QDialogButtonBox *>();
        const QLayout *grid = layout();
        if (!row || !grid) return;
        // A title longer than the screen is wide cannot stand whole: the box stays on the screen.
        const int wanted = std::min(titleWidth, screen()->availableGeometry().width());
        const QMargins edges = grid->contentsMargins();
        row->setMinimumWidth(wanted - edges.left() - edges.right());
    }
    const int titleWidth;
};

int showRealBox(const QString &title, const QString &text, Icon icon, Buttons buttons, int defaultButton)
{
    TitledBox box(title);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::StopSign: box.setIcon(QMessageBox::Critical); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    const auto list = buttonsOf(buttons);
    QMessageBox::StandardButtons set;
    for (auto b : list) set |= b;
    box.setStandardButtons(set);
    if (defaultButton >= 1 && defaultButton <= int(list.size()))
        box.setDefaultButton(list[size_t(defaultButton - 1)]);
    // The button with the focus, the one Enter presses, is framed as in every window.
    useControlStyle(&box);
    // The box stands above the window the operator works in, which gets its place back after.
    if (QWidget *owner = Application::instance().operatorWindow()) {
        box.winId();
        if (box.windowHandle() && owner->windowHandle()) box.windowHandle()->setTransientParent(owner->windowHandle());
    }
    const auto pressed = QMessageBox::StandardButton(box.exec());
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == pressed) return int(i + 1);
    // Closing the box answers as its last button (Cancel / No), or OK for a single button.
    return int(list.size());
}

MessageBoxHandler &handler()
{
    static MessageBoxHandler h = showRealBox;
    return h;
}

} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler h)
{
    MessageBoxHandler old = std::move(handler());
    handler() = h ? std::move(h) : MessageBoxHandler(showRealBox);
    return old;
}

int messagebox(const QString &title, const QString &text, Icon icon, Buttons buttons, int defaultButton)
{
    return handler()(title, text, icon, buttons, defaultButton);
}

} // namespace rt
