/*
 * Builds the operator management window: five command buttons each open another operator window by
 * its registered name, and the exit picture closes this one. Adding and changing open the same
 * editor, w_prems, and differ only in the parm text passed, "oper_add" or "oper_upd"; viewing,
 * disabling and enabling open their windows without a parm.
 */
#include "operators/w_magopr.h"

#include "core/style.h"
#include "operators/operator_windows.h"

RT_REGISTER_WINDOW(w_magopr);

namespace {
const rt::Font xinsong10 = style::new_song(10);
}

w_magopr::w_magopr() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("操作员管理"));
    setSizeUnits(1509, 1092);
    setBackColor(style::window_blue);
    // The tab values 10 to 50 follow the buttons' top-to-bottom positions (view, add, change,
    // disable, enable), not the order the controls are listed in here.
    create({
        RT_CONTROL(cb_5).at(114, 628, 498, 88).text(QStringLiteral("启用操作员")).font(xinsong10).tab(50),
        RT_CONTROL(cb_4).at(114, 352, 498, 88).text(QStringLiteral("修改操作员")).font(xinsong10).tab(30),
        // The exit picture stays highlighted once it has had the focus.
        RT_CONTROL(p_2).at(603, 856, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(cb_3).at(119, 92, 498, 88).text(QStringLiteral("查看操作员")).font(xinsong10).tab(10),
        RT_CONTROL(p_1).at(759, 148, 585, 512).picture(QStringLiteral("image\\set_user.gif")).naturalSize()
            .border(rt::Border::Box),
        RT_CONTROL(cb_2).at(114, 488, 498, 88).text(QStringLiteral("停用操作员")).font(xinsong10).tab(40),
        RT_CONTROL(cb_1).at(114, 220, 498, 88).text(QStringLiteral("增加操作员")).font(xinsong10).tab(20),
        RT_CONTROL(gb_1).at(41, 0, 1435, 796).backColor(style::window_blue),
    });
    p_2.setKeepHighlight(true);
    bind(cb_3.onClicked, &w_magopr::cb_3_clicked);
    bind(cb_1.onClicked, &w_magopr::cb_1_clicked);
    bind(cb_4.onClicked, &w_magopr::cb_4_clicked);
    bind(cb_2.onClicked, &w_magopr::cb_2_clicked);
    bind(cb_5.onClicked, &w_magopr::cb_5_clicked);
    bind(p_2.onClicked, &w_magopr::p_2_clicked);
}

void w_magopr::cb_3_clicked() { rt::Open(QStringLiteral("w_viewczy")); }

// The parm must equal w_prems's kAdd exactly; any other text leaves the editor's code check and
// save doing nothing.
void w_magopr::cb_1_clicked() { rt::OpenWithParm(QStringLiteral("w_prems"), QStringLiteral("oper_add")); }

void w_magopr::cb_4_clicked() { rt::OpenWithParm(QStringLiteral("w_prems"), QStringLiteral("oper_upd")); }

void w_magopr::cb_2_clicked() { rt::Open(QStringLiteral("w_retireczy")); }

void w_magopr::cb_5_clicked() { rt::Open(QStringLiteral("w_reuseczy")); }

void w_magopr::p_2_clicked() { rt::Close(this); }
