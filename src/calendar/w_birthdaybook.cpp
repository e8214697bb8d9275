#include "calendar/w_birthdaybook.h"

#include "app/globals.h"
#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_birthdaybook);

w_birthdaybook::w_birthdaybook() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral("近期生日榜"));
    setSizeUnits(3941, 1600);
    setCentered(true);
    setBackColor(rt::rgb(73, 155, 228));
    const rt::Font tahoma10{QStringLiteral("Tahoma"), 10, 400};
    using K = rt::ControlKind;
    create({
        {K::StaticText, &st_1, QStringLiteral("st_1"), 105, 1372, 1143, 76, QStringLiteral("注：显示倒计时7天以内过生日的客户"),
         tahoma10, rt::rgb(255, 255, 0), rt::rgb(73, 155, 228)},
        {K::CommandButton, &cb_1, QStringLiteral("cb_1"), 1810, 1352, 375, 108, QStringLiteral("确  定"), tahoma10, {}, {}, {}, 20},
        {K::DataWindow, &dw_1, QStringLiteral("dw_1"), 50, 52, 3813, 1240, QStringLiteral("d_birthdaybooknew"), {}, {}, {}, {}, 10},
        {K::GroupBox, &gb_1, QStringLiteral("gb_1"), 32, 4, 3872, 1316, {}, {QStringLiteral("Tahoma"), 9, 400}, {}, rt::rgb(73, 155, 228)},
    });
    dw_1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dw_1.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_1.setFrameShape(QFrame::Panel);
    dw_1.setFrameShadow(QFrame::Sunken);
    cb_1.onClicked = [this] { rt::Close(this); };
}

void w_birthdaybook::open()
{
    st_1.setText(QStringLiteral("注：显示倒计时") + g_srtx + QStringLiteral("天以内过生日的客户"));
    dw_1.SetTransObject(rt::sqlca());
    dw_1.SetRedraw(false);
    dw_1.SetSort(QStringLiteral("syts"));
    dw_1.Sort();
    dw_1.SetRedraw(true);
    dw_1.Retrieve();
}
