/*
 * A popup that shows the dw_tongji report in one grid, read once at opening, with a single button
 * that closes it.
 */
#include "stats/w_jytongji.h"

#include "core/style.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_jytongji);

w_jytongji::w_jytongji() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral("交易统计"));
    setIconPicture(QStringLiteral("image\\tongji.ico"));
    setSizeUnits(3150, 1780);
    setCentered(true);
    setBackColor(style::window_blue);
    create({
        RT_CONTROL(cb_1).at(1372, 1616, 402, 112).text("关  闭").font(style::tahoma(10)).tab(20),
        RT_CONTROL(dw_1).at(69, 64, 3008, 1500).text("dw_tongji").border(rt::Border::Lowered).tab(10),
        RT_CONTROL(gb_1).at(37, 4, 3072, 1592).backColor(style::window_blue),
    });
    bind(cb_1.onClicked, &w_jytongji::cb_1_clicked);
}

void w_jytongji::cb_1_clicked() { rt::Close(this); }

void w_jytongji::open()
{
    // The transaction is set before Retrieve, so the grid reads through the shared sqlca.
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
}
