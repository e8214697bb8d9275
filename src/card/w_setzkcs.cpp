/*
 * Edits the shop code and the card batch number, which are kept with the card validity, and saves
 * all three. open reads the stored values into the two edits and the hidden year and month lists,
 * and remembers both the stored values and what the controls then showed. The save compares the
 * controls against what they showed, so an untouched field writes back its stored value.
 */
#include "card/w_setzkcs.h"

#include "core/globals.h"
#include "core/settings.h"
#include "card/w_sethkq.h"
#include "core/style.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"

RT_REGISTER_WINDOW(w_setzkcs);

w_setzkcs::w_setzkcs() : rt::Window(rt::WindowKind::Main)
{
    setTitle(QStringLiteral("发卡参数设置"));
    setIconPicture(QStringLiteral("image\\setup.ico"));
    setBackColor(style::window_blue);
    setDefaultFont(style::tahoma(9));
    setSizeUnits(1900, 1300);
    const rt::Font label = style::tahoma(10), note = style::tahoma(9), small = style::tahoma(8);
    const long yellow = style::caption_yellow, red = style::red, white = style::white, back = style::window_blue;
    // The validity row and its hint are never shown: the operator changes only the shop code
    // and the batch, and the hidden lists carry the stored validity to the save.
    create({
        RT_CONTROL(st_1).at(140, 130, 420, 80).text(QStringLiteral("商户编号")).font(label).textColor(yellow).backColor(back),
        RT_CONTROL(sle_1).at(600, 120, 700, 90).font(label).limit(7).tab(10),
        RT_CONTROL(st_6).at(1340, 130, 300, 80).text(QStringLiteral("7位数")).font(note).textColor(red).backColor(back),
        RT_CONTROL(st_9).at(600, 230, 1100, 70).text(QStringLiteral("开始发卡后，商户编号不要改变")).font(small)
            .textColor(red).backColor(back),
        RT_CONTROL(st_2).at(140, 370, 420, 80).text(QStringLiteral("制卡批次号")).font(label).textColor(yellow).backColor(back),
        RT_CONTROL(sle_2).at(600, 360, 700, 90).font(label).limit(3).tab(20),
        RT_CONTROL(st_7).at(1340, 370, 300, 80).text(QStringLiteral("3位数")).font(note).textColor(red).backColor(back),
        RT_CONTROL(st_4).at(140, 560, 420, 80).text(QStringLiteral("有效年月")).font(label).textColor(yellow)
            .backColor(back).hidden(),
        RT_CONTROL(ddlb_1).at(600, 550, 260, 400).font(label).unsorted().vScroll().hidden().tab(40),
        RT_CONTROL(st_3).at(880, 560, 100, 80).text(QStringLiteral("年")).font(label).textColor(white).backColor(back).hidden(),
        RT_CONTROL(ddlb_2).at(1000, 550, 260, 400).font(label).unsorted().vScroll().hidden().tab(50),
        RT_CONTROL(st_5).at(1280, 560, 100, 80).text(QStringLiteral("月")).font(label).textColor(white).backColor(back).hidden(),
        RT_CONTROL(st_8).at(600, 670, 1100, 70).text(QStringLiteral("两位年份,如2015年到期则选15")).font(small)
            .textColor(red).backColor(back).hidden(),
        RT_CONTROL(gb_1).at(60, 20, 1760, 800).backColor(back),
        RT_CONTROL(p_2).at(500, 930, 380, 140).picture(QStringLiteral("image\\lt_button.gif")),
        RT_CONTROL(p_1).at(1000, 930, 380, 140).picture(QStringLiteral("image\\lt_exit.gif")),
    });
    // The year list holds "10" and then "12" through "30", and the month list holds "01" through
    // "12" zero-padded, so a stored validity such as "1506" finds both of its parts.
    ddlb_1.AddItem(QStringLiteral("10"));
    for (int year = 12; year <= 30; ++year) ddlb_1.AddItem(QString::number(year));
    for (int month = 1; month <= 12; ++month) ddlb_2.AddItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    bind(p_2.onClicked, &w_setzkcs::p_2_clicked);
    bind(p_1.onClicked, &w_setzkcs::p_1_clicked);
}

void w_setzkcs::open()
{
    const QString shop = read_setting(ini::CardShopCode), batch = read_setting(ini::CardBatchNo),
                  valid = read_setting(ini::CardValDate);
    sle_1.setText(shop);
    sle_2.setText(batch);
    // A part that is no item of its list leaves the list empty, and the save then refuses.
    select_exact(ddlb_1, valid.mid(0, 2));
    select_exact(ddlb_2, valid.mid(2, 2));
    stored_shop_ = shop;
    stored_batch_ = batch;
    stored_valid_ = valid;
    // These are taken from the controls after setText, so the comparison in the save sees exactly
    // what the fields held, including a value cut by the edit's limit.
    shown_shop_ = sle_1.Text();
    shown_batch_ = sle_2.Text();
    shown_valid_ = ddlb_1.Text() + ddlb_2.Text();
    p_1.SetFocus();
}

void w_setzkcs::p_2_clicked()
{
    // A value the operator did not edit is saved as stored, and checked as stored.
    const QString shop = sle_1.Text() == shown_shop_ ? stored_shop_ : sle_1.Text();
    const QString batch = sle_2.Text() == shown_batch_ ? stored_batch_ : sle_2.Text();
    const QString valid = ddlb_1.Text() + ddlb_2.Text();
    // Lengths are checked after trimming and on the values that will be written. An untouched shop
    // code stored with eight characters fails here, although its field shows seven. The year and
    // month are checked as the lists show them, so an empty list left by an unmatched stored
    // validity also fails.
    if (shop.trimmed().size() != 7 || batch.trimmed().size() != 3
        || ddlb_1.Text().trimmed().size() != 2 || ddlb_2.Text().trimmed().size() != 2) {
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("请检查参数设置!"), rt::Icon::StopSign);
        return;
    }
    const auto set = [](const IniKey &key, const QString &value) { return write_setting(key, value) == 1; };
    const bool shopSet = set(ini::CardShopCode, shop);
    const bool batchSet = set(ini::CardBatchNo, batch);
    // With the lists as open left them, "15" + "06" equals shown_valid_, and the stored text is
    // written back unchanged.
    const bool validSet = set(ini::CardValDate, valid == shown_valid_ ? stored_valid_ : valid);
    // All three writes run before the outcome is judged; one box reports them together, and the
    // window closes either way.
    if (shopSet && batchSet && validSet)
        rt::messagebox(QStringLiteral("提示"), QStringLiteral("更改制卡参数设置成功!"));
    else
        rt::messagebox(QStringLiteral("错误"), QStringLiteral("更改制卡参数设置失败!"), rt::Icon::StopSign);
    rt::Close(this);
}

void w_setzkcs::p_1_clicked() { rt::Close(this); }
