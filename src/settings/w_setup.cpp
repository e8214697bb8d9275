/*
 * Presents the settings hub. The constructor lays out one button per settings window and binds
 * each button to a handler that opens that window by its registered name. open disables some
 * buttons according to the operator's level and the setup flag. The exit picture closes the window
 * with "insert_ok" as its return value.
 */
#include "settings/w_setup.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/style.h"

RT_REGISTER_WINDOW(w_setup);

w_setup::w_setup() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" :::设置:::"));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setSizeUnits(1509, 968);
    const long back = style::window_blue;
    setBackColor(back);
    const rt::Font caption = style::new_song(10);
    create({
        RT_CONTROL(cb_2).at(183, 100, 480, 100).text(QStringLiteral("划卡器设置")).font(caption).tab(20),
        RT_CONTROL(cb_3).at(183, 250, 480, 100).text(QStringLiteral("操作员管理")).font(caption).tab(30),
        RT_CONTROL(cb_1).at(183, 400, 480, 100).text(QStringLiteral("修改密码")).font(caption).tab(50),
        RT_CONTROL(cb_7).at(183, 550, 480, 100).text(QStringLiteral("发卡参数设置")).font(caption).tab(70),
        RT_CONTROL(cb_4).at(814, 100, 480, 100).text(QStringLiteral("修改系统参数")).font(caption).tab(60),
        RT_CONTROL(cb_6).at(814, 250, 480, 100).text(QStringLiteral("FTP参数配置")).font(caption).tab(60),
        RT_CONTROL(cb_8).at(814, 550, 480, 100).text(QStringLiteral("数据备份/恢复")).font(caption).tab(80),
        RT_CONTROL(gb_1).at(27, 12, 1422, 692).text(QStringLiteral(" 设置项目 ")).font(style::new_song(9))
            .textColor(style::white).backColor(back),
        RT_CONTROL(p_2).at(585, 748, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
    });
    // Each button is bound to the handler with the same number, so moving a button in the layout
    // keeps its window.
    bind(cb_2.onClicked, &w_setup::cb_2_clicked);
    bind(cb_3.onClicked, &w_setup::cb_3_clicked);
    bind(cb_1.onClicked, &w_setup::cb_1_clicked);
    bind(cb_7.onClicked, &w_setup::cb_7_clicked);
    bind(cb_4.onClicked, &w_setup::cb_4_clicked);
    bind(cb_6.onClicked, &w_setup::cb_6_clicked);
    bind(cb_8.onClicked, &w_setup::cb_8_clicked);
    bind(p_2.onClicked, &w_setup::p_2_clicked);
}

void w_setup::open()
{
    // Operator maintenance, the card-making parameters and the system parameters are the
    // administrator's. A session without a level (nobody logged in) is not refused here.
    if (!g_lev.isNull() && g_lev != QStringLiteral("9")) {
        // For example, a level of "3" disables these three buttons, while "9" or a null level
        // leaves them as they were created.
        cb_3.SetEnabled(false);
        cb_4.SetEnabled(false);
        cb_7.SetEnabled(false);
    }
    // The system parameters also need the shop's own consent in daru.ini.
    if (read_setting(ini::SetupFlag) != QStringLiteral("U")) cb_4.SetEnabled(false);
}

// Each handler only opens its window by name and reads no return value from it.
void w_setup::cb_2_clicked() { rt::Open(QStringLiteral("w_sethkq")); }
void w_setup::cb_3_clicked() { rt::Open(QStringLiteral("w_magopr")); }
void w_setup::cb_1_clicked() { rt::Open(QStringLiteral("w_chgpwd")); }
void w_setup::cb_7_clicked() { rt::Open(QStringLiteral("w_setzkcs")); }
void w_setup::cb_4_clicked() { rt::Open(QStringLiteral("w_updxtcs")); }
void w_setup::cb_6_clicked() { rt::Open(QStringLiteral("w_setftp")); }
void w_setup::cb_8_clicked() { rt::Open(QStringLiteral("w_backup")); }

// Every exit through this picture hands back "insert_ok", whatever was or was not changed in the
// windows opened from here.
void w_setup::p_2_clicked() { rt::CloseWithReturn(this, QStringLiteral("insert_ok")); }
