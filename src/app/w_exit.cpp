/*
 * Builds the backup reminder shown on leaving and wires its three controls. Ticking the box stores
 * a flag with today's date in the settings, and unticking clears both. The leave button closes
 * this window and then any open window named "main". The backup button hands off to
 * backup_to_chosen_folder.
 */
#include "app/w_exit.h"

#include "app/backup_copy.h"
#include "core/settings.h"
#include "core/style.h"
#include "runtime/application.h"
#include "runtime/clock.h"

RT_REGISTER_WINDOW(w_exit);

namespace {

void close_if_open(const QString &name)
{
    // Does nothing when no window of that name is open.
    if (rt::Window *w = rt::Application::instance().findOpen(name)) rt::Close(w);
}

} // namespace

w_exit::w_exit() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral(" :::数据备份提示:::"));
    setSizeUnits(1550, 932);
    const long back = style::window_blue;
    const long yellow = style::caption_yellow;
    const rt::Font song9 = style::new_song(9), song16bold = style::new_song(16, 700);
    setBackColor(back);
    // The tab values order the focus as the group box (80), the backup button (90), then the leave
    // button (100).
    create({
        RT_CONTROL(cbx_1).at(704, 680, 576, 60).text(QStringLiteral("一周之内不再提醒我")).font(song9)
            .textColor(yellow).backColor(back),
        RT_CONTROL(st_3).at(183, 576, 1166, 56).text(QStringLiteral("注意：备份请选择其他盘符，或移动存储设备！"))
            .font(song9).textColor(style::white).backColor(back),
        RT_CONTROL(cb_2).at(800, 424, 466, 100).text(QStringLiteral("不备份,直接退出")).font(song9).tab(100),
        RT_CONTROL(cb_1).at(247, 424, 439, 100).text(QStringLiteral("是的,我要备份")).font(song9).tab(90),
        RT_CONTROL(st_1).at(201, 264, 1161, 92).text(QStringLiteral("退出前需要备份数据吗？")).font(song16bold)
            .textColor(yellow).backColor(back),
        RT_CONTROL(st_2).at(119, 136, 626, 92).text(QStringLiteral("友情提示：")).font(song16bold)
            .textColor(yellow).backColor(back),
        RT_CONTROL(gb_1).at(50, 24, 1403, 760).backColor(back).tab(80),
    });
    bind(cbx_1.onClicked, &w_exit::cbx_1_clicked);
    bind(cb_2.onClicked, &w_exit::cb_2_clicked);
    bind(cb_1.onClicked, &w_exit::cb_1_clicked);
}

void w_exit::cbx_1_clicked()
{
    const bool ticked = cbx_1.Checked();
    // Both keys follow the tick: unticking writes empty text to each, so the flag and its
    // year-month-day date are set or cleared together.
    write_setting(ini::BackupChecked, ticked ? QStringLiteral("1") : QString());
    write_setting(ini::BackupWringDate, ticked ? rt::today().toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void w_exit::cb_2_clicked()
{
    rt::Close(this);
    // The main window is closed only after this reminder has closed itself.
    close_if_open(QStringLiteral("main"));
}

void w_exit::cb_1_clicked() { backup_to_chosen_folder(); }
