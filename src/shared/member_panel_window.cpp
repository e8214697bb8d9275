/*
 * Holds the panel logic shared by the points windows. Lookups by name, ID number or mobile number
 * resolve to a card number and feed the card field. That field's handler writes the normalised
 * number into vg_cardno and calls the window's own load_member. Loads read through read_card, and
 * every refusal goes through refuse, which forgets the loaded card, disables entry and clears the
 * panel before its box. The receipt checkbox saves its choice in the settings.
 */
#include "shared/member_panel_window.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/sql_error.h"
#include "card/card_number.h"
#include "shared/member_lookup.h"
#include "shared/receipt.h"
#include "runtime/messagebox.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"

void MemberPanelWindow::bind_member_panel()
{
    bind(p_1.onClicked, &MemberPanelWindow::p_1_clicked);
    bind(sle_1.onModified, &MemberPanelWindow::sle_1_modified);
    bind(sle_2.onModified, &MemberPanelWindow::sle_2_modified);
    bind(sle_zjhm.onModified, &MemberPanelWindow::sle_zjhm_modified);
    bind(sle_13.onModified, &MemberPanelWindow::sle_13_modified);
    bind(cbx_1.onClicked, &MemberPanelWindow::cbx_1_clicked);
    bind(cb_1.onClicked, &MemberPanelWindow::cb_1_clicked);
}

void MemberPanelWindow::refuse(const char *title, const char *text, rt::Icon icon, bool close)
{
    // Forgetting the card first leaves loadedCard() empty, so nothing can be posted to the earlier
    // member.
    loaded_.clear();
    set_entry_enabled(false);
    clear_member(*this);
    rt::messagebox(QString::fromUtf8(title), QString::fromUtf8(text), icon);
    if (close) rt::Close(this);
}

bool MemberPanelWindow::read_card(Refusal refusal, MemberRecord &m)
{
    // The bad-swipe number is refused only at opening; a lookup passes it on to the database read.
    if (refusal == Refusal::Close && vg_cardno == QLatin1String("FFFFFF")) {
        refuse("错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign, true);
        return false;
    }
    const long code = read_member(vg_cardno, m);
    sql_error();
    if (code == 100) {
        refuse("提示", "卡号不存在!", rt::Icon::Information, refusal == Refusal::Close);
        if (refusal == Refusal::Stay) sle_1.SetFocus();
        return false;
    }
    // Any other nonzero code counts as a database fault and closes the window, during a lookup as
    // well.
    if (code != 0) {
        refuse("错误", "数据库操作错!", rt::Icon::Information, true);
        return false;
    }
    return true;
}

void MemberPanelWindow::sle_1_modified()
{
    p_4.SetVisible(false);
    p_6.SetVisible(false);
    if (sle_1.Text().trimmed().isEmpty()) return;
    // The field also shows the normalised number, and vg_cardno must hold that number before
    // load_member runs, since the load reads the card from there.
    sle_1.setText(chg_cardno(sle_1.Text()));
    vg_cardno = sle_1.Text();
    load_member(Refusal::Stay);
}

void MemberPanelWindow::search_member(rt::SingleLineEdit &field, const char *column, const QString &none,
                                      const QString &several)
{
    const std::optional<QString> cardno = find_member_card(field.Text(), column, none, several);
    if (!cardno) {
        // A failed search empties a non-blank field, so the rejected text is not left on show.
        if (!field.Text().trimmed().isEmpty()) field.setText(QString());
        return;
    }
    sle_1.setText(*cardno);
    sle_1_modified();
}

void MemberPanelWindow::sle_2_modified()
{
    search_member(sle_2, "name", QStringLiteral("系统中未找到该姓名的客户！"),
                  QStringLiteral("输入的姓名在系统中存在重复，请用其他信息查询！"));
}

void MemberPanelWindow::sle_zjhm_modified()
{
    search_member(sle_zjhm, "zjhm", QStringLiteral("系统中无该证件号码的客户！"),
                  QStringLiteral("该证件号码在系统中存在重复值，请用其他信息查询！"));
}

void MemberPanelWindow::sle_13_modified()
{
    search_member(sle_13, "shouji", QStringLiteral("系统中未找到该手机号码的客户！"),
                  QStringLiteral("系统中存在相同该手机号码的客户，请用其他信息查询！"));
}

void MemberPanelWindow::cbx_1_clicked()
{
    const bool on = cbx_1.Checked();
    write_setting(ini::PrintFlag, on ? QStringLiteral("1") : QStringLiteral("0"));
    cb_1.SetVisible(on);
}

void MemberPanelWindow::cb_1_clicked() { print_receipt(dw_1); }

void MemberPanelWindow::p_1_clicked() { rt::Close(this); }
