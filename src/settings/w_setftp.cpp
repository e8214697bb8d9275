/*
 * Edits the four FTP settings. open fills the edit fields from the stored settings, and the save
 * picture writes each field back and reports, in one box, whether all four writes succeeded.
 * Either picture closes the window, and between the load and the save nothing is held but the
 * fields' text.
 */
#include "settings/w_setftp.h"

#include "core/settings.h"
#include "core/style.h"
#include "runtime/messagebox.h"

RT_REGISTER_WINDOW(w_setftp);

w_setftp::w_setftp() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("ftp远程备份设置"));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setSizeUnits(1536, 884);
    const long back = style::window_blue;
    const long yellow = style::caption_yellow;
    setBackColor(back);
    const rt::Font tahoma = style::tahoma(10);
    // The password edit, sle_3, is created masked, and the tab order runs through the four edits
    // from host to folder.
    create({
        RT_CONTROL(p_2).at(402, 636, 297, 92).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(750, 636, 297, 92).picture(QStringLiteral("image\\lt_exit.gif")),
        RT_CONTROL(sle_1).at(613, 76, 571, 80).font(tahoma).tab(10),
        RT_CONTROL(sle_2).at(608, 200, 576, 80).font(tahoma).tab(20),
        RT_CONTROL(sle_3).at(608, 324, 576, 80).font(tahoma).password().tab(30),
        RT_CONTROL(sle_4).at(608, 444, 581, 80).font(tahoma).tab(40),
        RT_CONTROL(st_1).at(183, 80, 457, 80).text(QStringLiteral("主机IP地址")).font(tahoma).textColor(yellow).backColor(back),
        RT_CONTROL(st_2).at(183, 212, 457, 80).text(QStringLiteral("用户名称")).font(tahoma).textColor(yellow).backColor(back),
        RT_CONTROL(st_3).at(183, 336, 457, 80).text(QStringLiteral("用户密码")).font(tahoma).textColor(yellow).backColor(back),
        RT_CONTROL(st_4).at(183, 460, 457, 80).text(QStringLiteral("目标路径")).font(tahoma).textColor(yellow).backColor(back),
        RT_CONTROL(gb_1).at(41, 0, 1399, 604).backColor(back),
    });
    bind(p_2.onClicked, &w_setftp::p_2_clicked);
    bind(p_1.onClicked, &w_setftp::p_1_clicked);
}

// The stored values are loaded each time the window opens, so the form starts from what the
// settings hold rather than from earlier typing.
void w_setftp::open()
{
    sle_1.setText(read_setting(ini::FtpServerName));
    sle_2.setText(read_setting(ini::FtpUserName));
    sle_3.setText(read_setting(ini::FtpPassword));
    sle_4.setText(read_setting(ini::FtpDestDir));
}

void w_setftp::p_2_clicked()
{
    // All four are written whatever the earlier writes gave.
    const int server = write_setting(ini::FtpServerName, sle_1.Text());
    const int user = write_setting(ini::FtpUserName, sle_2.Text());
    const int password = write_setting(ini::FtpPassword, sle_3.Text());
    const int folder = write_setting(ini::FtpDestDir, sle_4.Text());
    // Success needs every write to return 1. For example, results of 1, 1, 0 and 1 give the
    // failure box, even though the other three values stay written.
    if (server == 1 && user == 1 && password == 1 && folder == 1)
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("FTP服务器信息设置成功!"));
    else
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("FTP服务器信息设置失败!"), rt::Icon::StopSign);
    // The window closes after either box, so after a failure the operator must reopen it to try
    // again.
    rt::Close(this);
}

void w_setftp::p_1_clicked() { rt::Close(this); }
