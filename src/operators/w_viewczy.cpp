/*
 * A popup listing operators through the d_oper data object in dw_1; the rows are fetched once in
 * open over the shared transaction, and the picture button closes the window.
 */
#include "operators/w_viewczy.h"

#include "core/style.h"
#include "operators/operator_windows.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_viewczy);

w_viewczy::w_viewczy() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral(" :::查看操作员::: "));
    setSizeUnits(2162, 1152);
    setBackColor(style::window_blue);
    create({
        RT_CONTROL(p_1).at(942, 900, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(dw_1).at(110, 88, 1938, 772).text(QStringLiteral("d_oper")).border(rt::Border::Lowered).tab(10),
        RT_CONTROL(gb_1).at(46, 20, 2062, 1004).font(style::new_song(10))
            .backColor(style::window_blue),
    });
    bind(p_1.onClicked, &w_viewczy::p_1_clicked);
}

void w_viewczy::open()
{
    // The transaction has to be set before Retrieve, which reads through it.
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
}

void w_viewczy::p_1_clicked() { rt::Close(this); }
