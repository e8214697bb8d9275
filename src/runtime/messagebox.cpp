#include "runtime/messagebox.h"

#include "runtime/application.h"
#include "runtime/controlstyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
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

// The box is wide enough for its whole title beside the title bar's icon and close button.
void widenForTitle(QMessageBox &box, const QString &title)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid) return;
    const int width = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + 120;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

int showRealBox(const QString &title, const QString &text, Icon icon, Buttons buttons, int defaultButton)
{
    QMessageBox box;
    box.setWindowTitle(title);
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
    widenForTitle(box, title);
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
