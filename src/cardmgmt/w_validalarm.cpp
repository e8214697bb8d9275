/*
 * Read-only list window. open gives the grid sqlca, filters on compute_djs, sorts on valid, then
 * retrieves; the button only closes.
 */
#include "cardmgmt/w_validalarm.h"

#include "core/style.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_validalarm);

w_validalarm::w_validalarm() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("即将到期卡提醒"));
    setIconPicture(QStringLiteral("Information!"));
    setBackColor(style::window_blue);
    setSizeUnits(3700, 1640);
    const rt::Font tahoma10 = style::tahoma(10);
    create({
        RT_CONTROL(st_1).at(60, 1470, 2200, 80).text(QStringLiteral("none")).font(tahoma10)
            .textColor(style::white).backColor(style::window_blue),
        RT_CONTROL(dw_1).at(20, 20, 3660, 1400).text(QStringLiteral("dw_valid")).border(rt::Border::Lowered).tab(10),
        RT_CONTROL(cb_1).at(3180, 1450, 420, 112).text(QStringLiteral("确定")).font(tahoma10).tab(10),
    });
    bind(cb_1.onClicked, &w_validalarm::cb_1_clicked);
}

void w_validalarm::open()
{
    st_1.setText(QStringLiteral("注：显示一个月以内积分到期的客户"));
    // A card without an expiry date, or with the no-date value, has a countdown that is null
    // or far below 0: it is never listed.
    const QString userfilter = QStringLiteral(" compute_djs <= 30  and  compute_djs >= 0 ");
    dw_1.SetTransObject(rt::sqlca());
    dw_1.SetFilter(userfilter);
    // Redraw is off only while the filter and sort are applied.
    dw_1.SetRedraw(false);
    dw_1.Filter();
    dw_1.SetSort(QStringLiteral("valid"));
    dw_1.Sort();
    dw_1.SetRedraw(true);
    dw_1.Retrieve();
}

void w_validalarm::cb_1_clicked() { rt::Close(this); }
