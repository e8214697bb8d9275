#include "cardissue/w_setvalid.h"

#include "app/globals.h"
#include "runtime/layout.h"
#include "runtime/profile.h"

RT_REGISTER_WINDOW(w_setvalid);

w_setvalid::w_setvalid() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral("发卡有效期设置"));
    setIconPicture(QStringLiteral("Form!"));
    setBackColor(rt::rgb(73, 155, 228));
    setSizeUnits(1300, 700);
    const QColor yellow = rt::rgb(255, 255, 0), back = rt::rgb(73, 155, 228);
    const rt::Font arial10{QStringLiteral("Arial"), 10};
    create({
        RT_CONTROL(st_1).at(120, 150, 160, 80).text(QStringLiteral("年")).font(arial10).textColor(yellow).backColor(back),
        RT_CONTROL(ddlb_1).at(300, 140, 250, 500).font(arial10).unsorted().vScroll().tab(10),
        RT_CONTROL(st_2).at(620, 150, 160, 80).text(QStringLiteral("月")).font(arial10).textColor(yellow).backColor(back),
        RT_CONTROL(ddlb_2).at(800, 140, 250, 500).font(arial10).unsorted().vScroll().tab(20),
        RT_CONTROL(p_2).at(480, 420, 297, 92).picture(QStringLiteral("image\\lt_button.gif")).tab(30),
        RT_CONTROL(gb_1).at(60, 40, 1160, 320).textColor(rt::rgb(255, 255, 255)).backColor(back),
    });
    for (int i = 0; i <= 12; ++i) {
        ddlb_1.AddItem(QString::number(i));
        ddlb_2.AddItem(QString::number(i));
    }
    bind(ddlb_1.onSelectionChanged, &w_setvalid::ddlb_1_selectionchanged);
    bind(ddlb_2.onSelectionChanged, &w_setvalid::ddlb_2_selectionchanged);
    bind(p_2.onClicked, &w_setvalid::p_2_clicked);
}

void w_setvalid::open()
{
    ddlb_1.setText(rt::ProfileString(ini_file, QStringLiteral("SHOW"), QStringLiteral("Valid_Year"), QString()));
    ddlb_2.setText(rt::ProfileString(ini_file, QStringLiteral("SHOW"), QStringLiteral("Valid_Month"), QString()));
}

void w_setvalid::ddlb_1_selectionchanged()
{
    rt::SetProfileString(ini_file, QStringLiteral("SHOW"), QStringLiteral("Valid_Year"), ddlb_1.Text());
}

void w_setvalid::ddlb_2_selectionchanged()
{
    rt::SetProfileString(ini_file, QStringLiteral("SHOW"), QStringLiteral("Valid_Month"), ddlb_2.Text());
}

void w_setvalid::p_2_clicked()
{
    g_valid = 1;
    rt::CloseWithReturn(this, QStringLiteral("setvalid_ok"));
}
