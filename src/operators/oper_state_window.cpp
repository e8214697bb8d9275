/*
 * Sets one operator's state by code, with the title, prompt, state value and action wording taken
 * from Texts. Typing a code checks its length and that the operator exists. The confirm button
 * writes the state and commits, and the window closes only when that succeeds.
 */
#include "operators/oper_state_window.h"

#include "core/change.h"
#include "core/style.h"
#include "operators/oper.h"
#include "operators/operator_windows.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

oper_state_window::oper_state_window(const Texts &texts) : rt::Window(rt::WindowKind::Response), texts_(texts)
{
    setTitle(texts_.title);
    setSizeUnits(1152, 672);
    setBackColor(style::window_blue);
    // Both pictures keep their image while they have the focus.
    create({
        RT_CONTROL(p_2).at(233, 384, 297, 92).picture(QStringLiteral("image\\lt_button.gif"))
            .focusPicture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(599, 384, 297, 92).picture(QStringLiteral("image\\lt_exit.gif"))
            .focusPicture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(sle_1).at(393, 236, 370, 88).font(style::arial(10)).textColor(style::window_text).tab(10),
        RT_CONTROL(st_1).at(242, 120, texts_.promptWidth, 100).text(texts_.prompt)
            .font(style::new_song(11)).textColor(style::caption_yellow)
            .backColor(style::window_blue),
        RT_CONTROL(gb_1).at(37, 4, 1070, 560).backColor(style::window_blue),
    });
    bind(sle_1.onModified, &oper_state_window::sle_1_modified);
    bind(p_2.onClicked, &oper_state_window::p_2_clicked);
    bind(p_1.onClicked, &oper_state_window::p_1_clicked);
}

void oper_state_window::open() { sle_1.SetFocus(); }

void oper_state_window::sle_1_modified()
{
    // A code that is not exactly 4 characters stops here with its own box; only after that is the
    // table read.
    if (!oper_code_length_ok(sle_1)) return;
    rt::Value name;
    rt::sqlca().select_into(QStringLiteral("select name from oper where ") + QString::fromUtf8(oper_id_match),
                            {{QStringLiteral("id"), oper_code(sle_1.Text())}}, {&name});
    // Any non-zero sqlcode, whether no row or a failed read, gives the same box and puts the focus
    // back with the code selected.
    if (rt::sqlca().sqlcode != 0) {
        rt::messagebox(QStringLiteral("提示："), QStringLiteral("操作员不存在!"));
        refocus_selected(sle_1);
    }
}

void oper_state_window::p_2_clicked()
{
    sle_1.SetFocus();
    // The code is trimmed, so the boxes below show it without its blanks.
    const QString o_operno = oper_code(sle_1.Text());
    // The state value is written into the SQL text from texts_.flag; only the code is bound as a
    // parameter.
    Change change;
    // A code that matches no operator changed nothing: that is no success.
    change.exec(QStringLiteral("update oper set flag ='%1' where ").arg(texts_.flag) + QString::fromUtf8(oper_id_match),
                {{QStringLiteral("id"), o_operno}}, Rows::Some);
    // On failure the window stays open so the code can be corrected. On success the box names the
    // code and the window closes.
    if (!change.commit()) {
        rt::messagebox(QStringLiteral("Asdfasdf"), texts_.action + o_operno + QStringLiteral("失败!"));
        return;
    }
    rt::messagebox(QStringLiteral("提示："), texts_.action + o_operno + QStringLiteral("成功!"));
    rt::Close(this);
}

void oper_state_window::p_1_clicked() { rt::Close(this); }
