/*
 * Builds a small response window for deleting one autopoints scheme: the operator types its number
 * into sle_1 and confirms with p_2. When the field is modified, it checks that the number exists
 * and selects the text again if it does not. The deletion runs as a Change that must commit before
 * success is told. Both the confirm and the exit picture close with DEL_END, which the scheme
 * editor's timer watches for to retrieve its grid again.
 */
#include "earning/w_delauto.h"

#include "core/change.h"
#include "core/sql_error.h"
#include "core/style.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_delauto);

namespace {
const long kBack = style::window_blue, kYellow = style::caption_yellow, kWindowText = style::window_text;

// A text as a whole number; text that is not one gives 0.
long toLong(const QString &text)
{
    bool ok = false;
    const long n = text.toLong(&ok);
    return ok ? n : 0;
}
} // namespace

w_delauto::w_delauto() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::确认删除积分换算方案::: "));
    setIconPicture(QStringLiteral("UserObject5!"));
    setBackColor(rt::colorFromLong(kBack));
    setSizeUnits(1152, 672);
    const rt::Font song11 = style::new_song(11);
    create({
        RT_CONTROL(p_2).at(247, 384, 297, 92).picture(QStringLiteral("image\\lt_button.gif")).naturalSize(),
        RT_CONTROL(p_1).at(613, 384, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")).naturalSize(),
        RT_CONTROL(sle_1).at(512, 244, 151, 88).font(style::arial(10)).textColor(kWindowText).tab(10),
        RT_CONTROL(st_1).at(265, 124, 677, 88).text(QStringLiteral("请输入要删除的序号")).font(song11)
            .textColor(kYellow).backColor(kBack),
        RT_CONTROL(gb_1).at(37, 4, 1070, 540).font(song11).backColor(kBack),
    });
    bind(sle_1.onModified, &w_delauto::sle_1_modified);
    bind(p_2.onClicked, &w_delauto::p_2_clicked);
    bind(p_1.onClicked, &w_delauto::p_1_clicked);
}

void w_delauto::open() { sle_1.SetFocus(); }

void w_delauto::sle_1_modified()
{
    // Text that is no whole number is checked as id 0.
    const long in_id = toLong(sle_1.Text());
    long o_oldname = 0;
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.select_into(QStringLiteral("select id from autopoints where id = :id"), {{QStringLiteral("id"), in_id}},
                      {&o_oldname});
    // A found row is enough; the id read back is not used.
    if (sqlca.sqlcode == 0) return;
    rt::messagebox(QStringLiteral("提示："), QStringLiteral("该序号不存在!"));
    sle_1.SetFocus();
    // With the wrong number selected, the next typing replaces it.
    sle_1.SelectText(1, int(sle_1.Text().size()));
}

void w_delauto::p_2_clicked()
{
    sle_1.SetFocus();
    // The text is trimmed before parsing: "12 " gives 12 and "abc" gives 0. The boxes show the
    // parsed number, not the text as typed.
    const long o_operno = toLong(sle_1.Text().trimmed());
    const QString number = QString::number(o_operno);
    // A number that names no scheme deleted nothing: that is no success. The success is told
    // only once the deletion is committed.
    Change deletion;
    deletion.exec(QStringLiteral("delete from autopoints where id = :id"), {{QStringLiteral("id"), o_operno}}, Rows::Some);
    if (!deletion.commit()) {
        // The window stays open after a failure, so another number can be tried.
        rt::messagebox(QStringLiteral("提示："), QStringLiteral("删除自动积分序号 ") + number + QStringLiteral("失败!"));
        return;
    }
    rt::messagebox(QStringLiteral("提示："), QStringLiteral("删除自动积分序号 ") + number + QStringLiteral("成功!"));
    rt::CloseWithReturn(this, QStringLiteral("DEL_END"));
}

void w_delauto::p_1_clicked() { rt::CloseWithReturn(this, QStringLiteral("DEL_END")); }
