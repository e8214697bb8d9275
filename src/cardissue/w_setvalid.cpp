/*
 * Lets the operator pick a default validity period of 0 to 12 years and 0 to 12 months. Each pick
 * is stored in the settings as soon as it is made. The confirm picture closes the dialog with
 * "setvalid_ok", which the card-issue window's timer answers by recomputing its expiry date from
 * the stored settings.
 */
#include "cardissue/w_setvalid.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/style.h"
#include "runtime/layout.h"
#include "runtime/profile.h"

RT_REGISTER_WINDOW(w_setvalid);

w_setvalid::w_setvalid() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("发卡有效期设置"));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setBackColor(style::window_blue);
    setSizeUnits(1504, 592);
    const long white = style::white, yellow = style::caption_yellow, back = style::window_blue,
               text = style::window_text;
    const rt::Font tahoma10 = style::tahoma(10), tahoma12 = style::tahoma(12);
    create({
        RT_CONTROL(st_2).at(1262, 148, 110, 80).text(QStringLiteral("月")).font(tahoma12).textColor(white).backColor(back),
        RT_CONTROL(ddlb_2).at(1029, 140, 210, 500).font(tahoma10).textColor(text).unsorted().vScroll().tab(30),
        RT_CONTROL(st_3).at(119, 144, 526, 76).text(QStringLiteral("请选择有效期：")).font(tahoma12).textColor(yellow)
            .backColor(back),
        RT_CONTROL(ddlb_1).at(658, 136, 219, 500).font(tahoma10).textColor(text).unsorted().vScroll().tab(20),
        RT_CONTROL(st_1).at(910, 140, 96, 76).text(QStringLiteral("年")).font(tahoma12).textColor(white).backColor(back),
        RT_CONTROL(p_2).at(590, 368, 297, 92).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(gb_1).at(27, 0, 1440, 332).font(tahoma12).textColor(text).backColor(back).tab(10),
    });
    // The items go in as 0 to 12, and both lists are unsorted, so they stay in numeric order
    // instead of text order, where "10" would come before "2".
    for (int i = 0; i <= 12; ++i) {
        ddlb_1.AddItem(QString::number(i));
        ddlb_2.AddItem(QString::number(i));
    }
    bind(ddlb_1.onSelectionChanged, &w_setvalid::ddlb_1_selectionchanged);
    bind(ddlb_2.onSelectionChanged, &w_setvalid::ddlb_2_selectionchanged);
    bind(p_2.onClicked, &w_setvalid::p_2_clicked);
}

// A period never chosen shows as 0 and is not written back.
void w_setvalid::open()
{
    QString str_year = read_setting(ini::ValidYear);
    QString str_month = read_setting(ini::ValidMonth);
    if (str_year.isEmpty()) str_year = QStringLiteral("0");
    if (str_month.isEmpty()) str_month = QStringLiteral("0");
    ddlb_1.setText(str_year);
    ddlb_2.setText(str_month);
}

void w_setvalid::ddlb_1_selectionchanged()
{
    // This is saved right away, so the chosen period is kept even if the dialog is closed without
    // the confirm picture.
    write_setting(ini::ValidYear, ddlb_1.Text());
}

void w_setvalid::ddlb_2_selectionchanged()
{
    write_setting(ini::ValidMonth, ddlb_2.Text());
}

void w_setvalid::p_2_clicked()
{
    // This is the only place in this dialog that sets g_valid. The return string is the one
    // w_sellcard's timer tests before calling set_default_expiry and clearing the message.
    g_valid = 1;
    rt::CloseWithReturn(this, QStringLiteral("setvalid_ok"));
}
