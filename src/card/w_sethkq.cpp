/*
 * Lets the operator choose the card reader's serial port, line speed, track and family from four
 * drop-down lists, and stores them. The constructor fills the lists, and open selects each stored
 * value in its list by exact text. The confirm picture writes the texts of all four lists back and
 * then closes; the exit picture closes without writing.
 */
#include "card/w_sethkq.h"

#include "core/globals.h"
#include "core/settings.h"
#include "card/reader_access.h"
#include "core/style.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"

RT_REGISTER_WINDOW(w_sethkq);

// Items are numbered from 1, and the first item whose text equals `text` exactly is selected, so
// of two equal items the lower one wins; with no match, item 0 is selected. For example "COM3" in
// the list COM1 to COM9 selects item 3, while " COM3" or "com3" matches nothing.
void select_exact(rt::DropDownListBox &list, const QString &text)
{
    for (int i = 1; i <= list.TotalItems(); ++i) {
        if (list.Text(i) == text) {
            list.SelectItem(i);
            return;
        }
    }
    list.SelectItem(0);
}

w_sethkq::w_sethkq() : rt::Window(rt::WindowKind::Response)
{
    setTitle(QStringLiteral(" ::: 划卡器设置 :::"));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setBackColor(style::window_blue);
    setSizeUnits(1700, 1250);
    const rt::Font label = style::arial(10);
    const long yellow = style::caption_yellow, back = style::window_blue;
    create({
        RT_CONTROL(st_1).at(150, 110, 420, 80).text(QStringLiteral("划卡器端口")).font(label).textColor(yellow).backColor(back),
        RT_CONTROL(ddlb_1).at(620, 100, 880, 400).unsorted().allowEdit().vScroll().tab(10),
        RT_CONTROL(st_2).at(150, 290, 420, 80).text(QStringLiteral("连接速率")).font(label).textColor(yellow).backColor(back),
        RT_CONTROL(ddlb_2).at(620, 280, 880, 400).unsorted().tab(20),
        RT_CONTROL(st_3).at(150, 470, 420, 80).text(QStringLiteral("读写磁道")).font(label).textColor(yellow).backColor(back),
        RT_CONTROL(ddlb_3).at(620, 460, 880, 300).unsorted().tab(30),
        RT_CONTROL(st_4).at(150, 650, 420, 80).text(QStringLiteral("划卡器类型")).font(label).textColor(yellow).backColor(back),
        RT_CONTROL(ddlb_4).at(620, 640, 880, 300).unsorted().tab(40),
        RT_CONTROL(gb_1).at(60, 20, 1580, 800).backColor(back),
        RT_CONTROL(p_2).at(420, 900, 380, 140).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(900, 900, 380, 140).picture(QStringLiteral("image\\lt_exit.gif")),
    });
    // The port list is editable, so a port beyond COM9 can be typed in, and that typed text is
    // what the save writes.
    for (int i = 1; i <= 9; ++i) ddlb_1.AddItem(QStringLiteral("COM%1").arg(i));
    for (const char *speed : {"9600", "3600", "2400", "1200"}) ddlb_2.AddItem(QString::fromLatin1(speed));
    for (const char *track : {"1", "2", "3"}) ddlb_3.AddItem(QString::fromLatin1(track));
    ddlb_4.AddItem(reader_family_1);
    ddlb_4.AddItem(reader_family_2);
    bind(p_2.onClicked, &w_sethkq::p_2_clicked);
    bind(p_1.onClicked, &w_sethkq::p_1_clicked);
}

void w_sethkq::open()
{
    const QString serial = read_setting(ini::CardSerial), track = read_setting(ini::CardTrack),
                  baudrate = read_setting(ini::CardBaudrate), type = read_setting(ini::CardType);
    select_exact(ddlb_1, serial);
    select_exact(ddlb_2, baudrate);
    select_exact(ddlb_3, track);
    select_exact(ddlb_4, type);
}

void w_sethkq::p_2_clicked()
{
    // write_setting reports success as 1; any other result counts as a failed write.
    const auto set = [](const IniKey &key, const QString &value) { return write_setting(key, value) == 1; };
    // All four are written whatever the earlier writes gave.
    const bool serial = set(ini::CardSerial, ddlb_1.Text());
    const bool track = set(ini::CardTrack, ddlb_3.Text());
    const bool baudrate = set(ini::CardBaudrate, ddlb_2.Text());
    const bool type = set(ini::CardType, ddlb_4.Text());
    // The success box needs all four writes to have given 1. The window closes either way, so a
    // failed save has to be redone from a fresh open.
    if (serial && track && baudrate && type)
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("更改划卡器设置成功!"));
    else
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("更改划卡器设置失败!"), rt::Icon::StopSign);
    rt::Close(this);
}

void w_sethkq::p_1_clicked() { rt::Close(this); }
