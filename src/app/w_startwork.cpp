#include "app/w_startwork.h"

#include "core/change.h"
#include "core/globals.h"
#include "core/journal.h"
#include "core/style.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"

#include <QRegularExpression>

RT_REGISTER_WINDOW(w_startwork);

namespace {

bool is_date(const QString &text)
{
    static const QRegularExpression ymd(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const auto m = ymd.match(text);
    return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

} // namespace

w_startwork::w_startwork() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::工作准备::: "));
    setSizeUnits(1225, 676);
    const long back = style::window_blue;
    setBackColor(back);
    create({
        RT_CONTROL(p_2).at(297, 480, 297, 92).picture(QStringLiteral("image\\lt_button.gif")).tab(20),
        RT_CONTROL(p_1).at(640, 480, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")).tab(30),
        RT_CONTROL(sle_1).at(448, 260, 521, 96).font(style::new_song(12)).tab(10),
        RT_CONTROL(st_1).at(110, 140, 800, 80).text(QStringLiteral("请设定本次营业日期"))
            .font(style::new_song(12)).textColor(style::caption_yellow).backColor(back),
        RT_CONTROL(gb_1).at(46, 40, 1125, 400).backColor(back),
    });
    // The confirm picture shows its pressed face once clicked, not while it has the focus.
    p_2.setHighlightName(QStringLiteral("image\\lt_button.gif"));
    bind(sle_1.onModified, &w_startwork::sle_1_modified);
    bind(p_2.onClicked, &w_startwork::p_2_clicked);
    bind(p_1.onClicked, &w_startwork::p_1_clicked);
}

void w_startwork::open()
{
    g_srtx = QStringLiteral("0");
    sle_1.setText(rt::today().toString(QStringLiteral("yyyy-MM-dd")));
    p_2.SetFocus();
}

void w_startwork::sle_1_modified()
{
    if (is_date(sle_1.Text())) return;
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("日期不正确!"), rt::Icon::StopSign, rt::Buttons::Ok);
    sle_1.SetFocus();
    sle_1.SelectText(1, int(sle_1.Text().size()));
}

void w_startwork::p_2_clicked()
{
    p_2.setPictureName(QStringLiteral("image\\lt_button1.gif"));
    const QString v_jdbz = QStringLiteral("p");
    const QString v_curdate = sle_1.Text() + u' ' + rt::now().toString(QStringLiteral("HH:mm:ss"));

    // The date, the state and the fresh journal (from its one creation text, with its index)
    // are committed together. An empty journal is no failure: only a statement that fails
    // ends the confirm.
    Change change;
    change.exec(QStringLiteral("update xtcs set current_data =:d, jdbz =:j"),
                {{QStringLiteral("d"), v_curdate}, {QStringLiteral("j"), v_jdbz}});
    change.exec(QStringLiteral("delete from lsz "));
    change.exec(QStringLiteral("DROP TABLE LSZ;"));
    for (const QString &sql : lsz_create_statements()) change.exec(sql);
    // A date the database refuses was typed wrong; the box of the window says that. A file
    // that cannot be written is told with the driver's text first.
    if (!change.commit(Change::DatabaseBox::ShownByCaller)) {
        if (change.database_failed() && !refused_for_its_values(change.error_code()))
            show_database_error(change.error_text());
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("修改系统参数失败!"), rt::Icon::StopSign, rt::Buttons::Ok);
        rt::Close(this);
        return;
    }
    g_srtx = v_jdbz.left(1);
    vg_open_flag = QStringLiteral("w_post");
    rt::messagebox(QStringLiteral("提示!"), QStringLiteral("营业日期已设定，请开始刷卡营业!"));
    rt::CloseWithReturn(this, QStringLiteral("insert_ok"));
}

void w_startwork::p_1_clicked() { rt::Close(this); }
