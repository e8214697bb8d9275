/*
 * Edits the autopoints conversion schemes in the grid dw_1. Opening retrieves them sorted on the
 * first column, a new row takes the next free number, and saving commits the grid as a Change and
 * then closes with CHG_AUTOPOINTS for the add-points window. Deletion goes through the w_delauto
 * dialog, whose DEL_END reply is caught by the timer started at opening, which retrieves the grid
 * again. A typed id is checked against every row of the grid for a duplicate.
 */
#include "earning/w_setautopoints.h"

#include "core/change.h"
#include "core/style.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

#include <algorithm>

RT_REGISTER_WINDOW(w_setautopoints);

w_setautopoints::w_setautopoints() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("自动换算积分设置"));
    setIconPicture(QStringLiteral("Function!"));
    setBackColor(style::window_blue);
    setSizeUnits(2103, 1204);
    const rt::Font tahoma9 = style::tahoma(9), tahoma12 = style::tahoma(12);
    create({
        RT_CONTROL(cb_4).at(585, 948, 421, 96).text(QStringLiteral("删除换算方案")).font(tahoma9).tab(30),
        RT_CONTROL(cb_3).at(1545, 948, 421, 96).text(QStringLiteral("放弃退出")).font(tahoma9).tab(40),
        RT_CONTROL(cb_2).at(105, 948, 421, 96).text(QStringLiteral("新增换算方案")).font(tahoma9).tab(30),
        RT_CONTROL(cb_1).at(1070, 948, 421, 96).text(QStringLiteral("保存退出")).font(tahoma9).tab(20),
        RT_CONTROL(dw_1).at(64, 92, 1957, 776).text(QStringLiteral("d_autopoints")).tab(10),
        RT_CONTROL(gb_1).at(23, 16, 2039, 880).font(tahoma12).textColor(style::window_text)
            .backColor(style::window_blue).tab(10),
    });
    // A failed save names its error in its own box.
    dw_1.onDbError = [](long, const QString &) { return 1; };
    bind(cb_1.onClicked, &w_setautopoints::cb_1_clicked);
    bind(cb_2.onClicked, &w_setautopoints::cb_2_clicked);
    bind(cb_3.onClicked, &w_setautopoints::cb_3_clicked);
    bind(cb_4.onClicked, &w_setautopoints::cb_4_clicked);
    bind(dw_1.onItemChanged, &w_setautopoints::dw_1_itemchanged);
}

void w_setautopoints::open()
{
    dw_1.SetTransObject(rt::sqlca());
    // The sort is set before Retrieve, so the rows arrive already in order of the first column.
    dw_1.SetSort(QStringLiteral("#1 A"));
    dw_1.Sort();
    dw_1.Retrieve();
    Timer(0.5);
}

void w_setautopoints::timer()
{
    // Any other parm is left untouched for whoever else reads it.
    if (rt::message().StringParm != QLatin1String("DEL_END")) return;
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
    // The parm is cleared so that one DEL_END retrieves only once.
    rt::message().StringParm.clear();
}

void w_setautopoints::cb_2_clicked()
{
    // A new scheme takes the number after the highest one in the list, so it never repeats
    // the number of a scheme that stays after an earlier deletion.
    long rsm = 0;
    // Rows count from 1. Example: ids 1, 2 and 5 give 6, and an empty grid gives 1.
    for (long i = 1; i <= dw_1.RowCount(); ++i)
        rsm = std::max<long>(rsm, long(dw_1.GetItem(i, QStringLiteral("id")).toInt()));
    ++rsm;
    const long row = dw_1.InsertRow(0);
    dw_1.SetItem(row, QStringLiteral("id"), rsm);
    dw_1.ScrollToRow(row);
    dw_1.SetRow(row);
    dw_1.SetFocus();
}

void w_setautopoints::cb_1_clicked()
{
    // The grid's rows are the change; "提交成功!" only once they are committed. A commit that
    // fails has shown the database-error box; the window stays open with the rows, still to be
    // saved.
    Change change;
    // When the update fails, its error code and text are read before roll_back and then shown in
    // one box, and the window stays open.
    if (!change.update(dw_1)) {
        const QString str = QStringLiteral("错误号=") + QString::number(change.error_code()) + QStringLiteral("原因为：")
                            + change.error_text();
        change.roll_back();
        rt::messagebox(QStringLiteral("数据库出错"), str);
        return;
    }
    // A failed commit neither closes the window nor reports success here.
    if (change.commit()) {
        rt::messagebox(QStringLiteral("提示信息"), QStringLiteral("提交成功!"));
        rt::CloseWithReturn(this, QStringLiteral("CHG_AUTOPOINTS"));
    }
}

void w_setautopoints::cb_3_clicked() { rt::Close(this); }

void w_setautopoints::cb_4_clicked() { rt::Open(QStringLiteral("w_delauto")); }

int w_setautopoints::dw_1_itemchanged(long, const QString &column, const QString &data)
{
    if (column != QLatin1String("id")) return 0;
    // The typed text is read as a whole number and compared with the id of every row, the edited
    // row included. Example: typing 3 while row 2 holds id 3 names 第2条 in the box and returns 2.
    const long entered = long(rt::Decimal::fromString(data).toInt64());
    const long num = dw_1.RowCount();
    for (long i = 1; i <= num; ++i) {
        if (dw_1.GetItem(i, QStringLiteral("id")).toInt() != entered) continue;
        rt::messagebox(QStringLiteral("错误信息"),
                       QStringLiteral("当前ID号与第") + QString::number(i) + QStringLiteral("条记录的ID号重复"),
                       rt::Icon::StopSign);
        // Focus is set back on the grid's current column after the box.
        dw_1.SetColumn(dw_1.GetColumn());
        return 2;
    }
    return 0;
}
