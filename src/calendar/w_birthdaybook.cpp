/*
 * A popup window lists customers whose birthdays fall within the reminder days. The constructor
 * lays out a note, a confirm button that closes the window, the list dw_1 over the layout
 * "d_birthdaybooknew", and a frame around it. open then rewrites the note with the configured day
 * count, gives dw_1 its transaction, sorts it on "syts" with redraw off, and retrieves.
 */
#include "calendar/w_birthdaybook.h"

#include "core/globals.h"
#include "core/style.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_birthdaybook);

w_birthdaybook::w_birthdaybook() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral("近期生日榜"));
    setSizeUnits(3941, 1600);
    setCentered(true);
    setBackColor(style::window_blue);
    const rt::Font tahoma10 = style::tahoma(10);
    create({
        RT_CONTROL(st_1).at(105, 1372, 1143, 76).text("注：显示倒计时7天以内过生日的客户").font(tahoma10)
            .textColor(style::caption_yellow).backColor(style::window_blue),
        RT_CONTROL(cb_1).at(1810, 1352, 375, 108).text("确  定").font(tahoma10).tab(20),
        RT_CONTROL(dw_1).at(50, 52, 3813, 1240).text("d_birthdaybooknew").border(rt::Border::Lowered)
            .scrollBars(rt::ScrollBar::Never, rt::ScrollBar::AsNeeded).tab(10),
        RT_CONTROL(gb_1).at(32, 4, 3872, 1316).font(style::tahoma(9)).backColor(style::window_blue).tab(10),
    });
    bind(cb_1.onClicked, &w_birthdaybook::cb_1_clicked);
}

void w_birthdaybook::cb_1_clicked() { rt::Close(this); }

void w_birthdaybook::open()
{
    // The constructor's note names a fixed 7 days; here g_srtx replaces that number before the
    // window is shown.
    st_1.setText(QStringLiteral("注：显示倒计时") + g_srtx + QStringLiteral("天以内过生日的客户"));
    // Retrieve at the end reads through this transaction, so it must be set first.
    dw_1.SetTransObject(rt::sqlca());
    dw_1.SetRedraw(false);
    dw_1.SetSort(QStringLiteral("syts"));
    dw_1.Sort();
    dw_1.SetRedraw(true);
    dw_1.Retrieve();
}
