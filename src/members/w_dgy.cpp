/*
 * Two response windows for the sales-staff table dgy. w_dgy shows the grid d_dgy on sqlca, adds
 * rows with the next number, saves the grid as one Change and closes with SET_OK. Its delete
 * button opens w_delyuangong, which deletes one number and closes with DEL_END. w_dgy's timer,
 * started on open, re-reads the grid when it finds DEL_END in the message parameter, then clears
 * it, so the grid follows a deletion.
 */
#include "members/w_dgy.h"

#include "core/change.h"
#include "core/style.h"
#include "runtime/layout.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <algorithm>

RT_REGISTER_WINDOW(w_dgy);
RT_REGISTER_WINDOW(w_delyuangong);

w_dgy::w_dgy() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("营销员工设置"));
    setIconPicture(QStringLiteral("Structure5!"));
    setBackColor(style::window_blue);
    setSizeUnits(1400, 1300);
    const rt::Font tahoma9 = style::tahoma(9);
    create({
        RT_CONTROL(dw_1).at(80, 80, 1240, 900).text(QStringLiteral("d_dgy")).tab(10),
        RT_CONTROL(cb_2).at(100, 1060, 260, 100).text(QStringLiteral("新增")).font(tahoma9).tab(30),
        RT_CONTROL(cb_4).at(410, 1060, 260, 100).text(QStringLiteral("删除")).font(tahoma9).tab(30),
        RT_CONTROL(cb_1).at(720, 1060, 260, 100).text(QStringLiteral("保存")).font(tahoma9).tab(20),
        RT_CONTROL(cb_3).at(1030, 1060, 260, 100).text(QStringLiteral("退出")).font(tahoma9).tab(40),
        RT_CONTROL(gb_1).at(40, 20, 1320, 1000).backColor(style::window_blue),
    });
    bind(cb_2.onClicked, &w_dgy::cb_2_clicked);
    bind(cb_4.onClicked, &w_dgy::cb_4_clicked);
    bind(cb_1.onClicked, &w_dgy::cb_1_clicked);
    bind(cb_3.onClicked, &w_dgy::cb_3_clicked);
}

void w_dgy::open()
{
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
    // Starts the periodic timer whose handler watches for the DEL_END the delete dialog leaves.
    Timer(0.5);
}

// A deletion in the dialog shows in the grid again.
void w_dgy::timer()
{
    rt::Message &msg = rt::message();
    if (msg.StringParm == QLatin1String("DEL_END")) {
        dw_1.SetTransObject(rt::sqlca());
        dw_1.Retrieve();
        // Cleared so that each DEL_END causes one re-read, not one per tick.
        msg.StringParm.clear();
    }
}

// A new staff member takes the highest number shown plus one, so that no number repeats
// after a deletion.
void w_dgy::cb_2_clicked()
{
    long highest = 0;
    // Scans the rows shown, unsaved ones included. Two clicks on a grid whose highest id is 7
    // therefore give 8, then 9.
    for (long r = 1; r <= dw_1.RowCount(); ++r)
        highest = std::max(highest, long(dw_1.GetItemNumber(r, QStringLiteral("id"))));
    // InsertRow(0) appends the new row after the last one.
    const long row = dw_1.InsertRow(0);
    dw_1.SetItem(row, QStringLiteral("id"), highest + 1);
    dw_1.SetRow(row);
    dw_1.SetFocus();
    dw_1.ScrollToRow(row);
}

void w_dgy::cb_4_clicked() { rt::Open(QStringLiteral("w_delyuangong"), this); }

void w_dgy::cb_1_clicked()
{
    // The grid's rows are the change; "提交成功!" only once they are committed. A statement the
    // database refused is told in the database-error box once it has been taken back, then
    // with its number and reason.
    Change change;
    if (change.update(dw_1)) {
        if (change.commit()) rt::messagebox(QStringLiteral("提示信息"), QStringLiteral("提交成功!"));
    } else {
        const QString text = QStringLiteral("错误号=") + QString::number(change.error_code()) + QStringLiteral("原因为：")
                             + change.error_text();
        change.roll_back_and_tell();
        rt::messagebox(QStringLiteral("数据库出错"), text);
    }
    // The window closes with SET_OK whatever the outcome, so a failed save is not offered again
    // here.
    rt::CloseWithReturn(this, QStringLiteral("SET_OK"));
}

void w_dgy::cb_3_clicked() { rt::CloseWithReturn(this, QStringLiteral("SET_OK")); }

QString w_dgy::creat_ygid(int i_cishu)
{
    rt::Transaction &t = rt::sqlca();
    int n = 0;
    t.select_into(QStringLiteral("select count ( *) from dgy"), {}, {&n});
    // For example, 12 rows with i_cishu 0 give "00013". rightJustified does not truncate by
    // default, so a count past 99999 comes out longer than five digits.
    return QString::number(n + i_cishu + 1).rightJustified(5, u'0');
}

// ---- The delete dialog --------------------------------------------------------------------

w_delyuangong::w_delyuangong() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::删除导购员::: "));
    setIconPicture(QStringLiteral("UserObject5!"));
    setBackColor(style::window_blue);
    setSizeUnits(1300, 640);
    const rt::Font song11 = style::new_song(11);
    create({
        RT_CONTROL(st_1).at(80, 120, 560, 90).text(QStringLiteral("请输入导购员编号")).font(song11)
            .textColor(style::caption_yellow).backColor(style::window_blue),
        RT_CONTROL(sle_1).at(660, 110, 480, 100).font(style::arial(10)).tab(10),
        RT_CONTROL(p_2).at(300, 420, 297, 92).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(700, 420, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(gb_1).at(40, 20, 1220, 320).font(song11).backColor(style::window_blue).tab(10),
    });
    bind(p_2.onClicked, &w_delyuangong::p_2_clicked);
    bind(p_1.onClicked, &w_delyuangong::p_1_clicked);
}

void w_delyuangong::open() { sle_1.SetFocus(); }

void w_delyuangong::p_2_clicked()
{
    sle_1.SetFocus();
    bool ok = false;
    // Text that is not a number falls back to 0, so the delete then looks for id 0.
    long id = sle_1.Text().trimmed().toLong(&ok);
    if (!ok) id = 0;
    // A number no staff member carries deleted nothing: that is no success. The success is
    // told only once the deletion is committed.
    Change deletion;
    // Under Rows::Some, a delete that matched no row fails the change, so commit returns false and
    // the failure box shows.
    deletion.exec(QStringLiteral("delete from dgy where id = :id"), {{QStringLiteral("id"), id}}, Rows::Some);
    if (deletion.commit()) {
        rt::messagebox(QStringLiteral("提示："), QStringLiteral("删除导购员 %1成功!").arg(id));
        rt::CloseWithReturn(this, QStringLiteral("DEL_END"));
    } else {
        rt::messagebox(QStringLiteral("提示："), QStringLiteral("删除导购员 %1失败!").arg(id));
    }
}

// Cancel also returns DEL_END, so w_dgy re-reads its grid even when nothing was deleted.
void w_delyuangong::p_1_clicked() { rt::CloseWithReturn(this, QStringLiteral("DEL_END")); }
