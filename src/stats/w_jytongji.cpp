#include "stats/w_jytongji.h"

#include "runtime/transaction.h"

RT_REGISTER_WINDOW(w_jytongji);

w_jytongji::w_jytongji() : rt::Window(rt::WindowKind::Popup)
{
    setTitle(QStringLiteral("交易统计"));
    setIconPicture(QStringLiteral("image\\tongji.ico"));
    setSizeUnits(3150, 1780);
    setCentered(true);
    setBackColor(rt::rgb(73, 155, 228));
    using K = rt::ControlKind;
    create({
        {K::CommandButton, &cb_1, QStringLiteral("cb_1"), 1372, 1616, 402, 112, QStringLiteral("关  闭"),
         {QStringLiteral("Tahoma"), 10, 400}, {}, {}, {}, 20},
        {K::DataWindow, &dw_1, QStringLiteral("dw_1"), 69, 64, 3008, 1500, QStringLiteral("dw_tongji"), {}, {}, {}, {}, 10},
        {K::GroupBox, &gb_1, QStringLiteral("gb_1"), 37, 4, 3072, 1592, {}, {}, {}, rt::rgb(73, 155, 228)},
    });
    dw_1.setFrameShape(QFrame::Panel);
    dw_1.setFrameShadow(QFrame::Sunken);
    cb_1.onClicked = [this] { rt::Close(this); };
}

void w_jytongji::open()
{
    dw_1.SetTransObject(rt::sqlca());
    dw_1.Retrieve();
}
