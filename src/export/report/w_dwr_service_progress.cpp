/*
 * Runs the export's modal progress window. open_for passes the controller through a file-level
 * pointer that is set only while rt::Open runs. open() picks that pointer up, registers the window
 * with the controller and posts the controller's work step. The window then closes either when the
 * controller calls close_after_walk or through the cancel button.
 */
#include "export/report/w_dwr_service_progress.h"

#include "export/report/n_dwr_service.h"
#include "runtime/keyboard.h"

#include <QPointer>
#include <QTimer>

RT_REGISTER_WINDOW(w_dwr_service_progress);

namespace {

// The controller handed to the window that is being opened.
n_dwr_service *opening_controller = nullptr;

const rt::Font ms_sans_serif{QStringLiteral("MS Sans Serif"), 8, 400};

} // namespace

w_dwr_service_progress::w_dwr_service_progress() : rt::Window(rt::WindowKind::Response)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSizeUnits(1883, 456);
    setBackColor(palette().color(QPalette::Button));
    create({
        RT_CONTROL(uo_bar).at(50, 84, 1769, 68),
        RT_CONTROL(st_remain).at(55, 192, 1303, 76).font(ms_sans_serif),
        RT_CONTROL(cb_cancel).at(1426, 172, 393, 108).text(QStringLiteral("取消(&C)")).font(ms_sans_serif).tab(20),
    });
    st_remain.SetEnabled(false);
    bind(cb_cancel.onClicked, &w_dwr_service_progress::cb_cancel_clicked);
}

void w_dwr_service_progress::open_for(n_dwr_service &controller)
{
    // open() reads this pointer during rt::Open. Clearing it afterwards means an open that does
    // not go through open_for finds null and starts nothing.
    opening_controller = &controller;
    rt::Open(QStringLiteral("w_dwr_service_progress"));
    opening_controller = nullptr;
}

void w_dwr_service_progress::open()
{
    setTitle(QStringLiteral("保存EXECL"));
    parm = opening_controller;
    if (!parm) return;
    parm->iw_progress = this;
    // Queued: the walk starts once the window is open and shown.
    QPointer<w_dwr_service_progress> self(this);
    // The QPointer and the checks skip the step if the window was destroyed, closed or cancelled
    // before the timer fired.
    QTimer::singleShot(0, this, [self] {
        if (self && self->isOpen() && self->parm) self->parm->ue_process_work();
    });
}

void w_dwr_service_progress::ue_show_progress(int ai_progress)
{
    uo_bar.setPosition(ai_progress);
    // Width 2 is only a minimum, so 7 shows as 07% and 100 as 100%.
    st_remain.setText(QStringLiteral("已导出:") + QStringLiteral("%1").arg(ai_progress, 2, 10, QLatin1Char('0')) + u'%');
}

void w_dwr_service_progress::close_after_walk()
{
    // The controller is forgotten before closing, so a pending queued step or a later cancel no
    // longer reaches it.
    parm = nullptr;
    rt::Close(this);
}

void w_dwr_service_progress::key(int key)
{
    // The cancel button is the window's default button.
    if (key == rt::KeyEnter && cb_cancel.Enabled()) cb_cancel.click();
}

void w_dwr_service_progress::cb_cancel_clicked()
{
    // The controller hears of the cancel before the window drops it and closes.
    if (parm) parm->of_cancel();
    parm = nullptr;
    rt::Close(this);
}
