/*
 * Small steps shared by the operator windows: code-field checks with refocusing, mapping level
 * names back to codes, building the permission string, the notice and refusal boxes, and adding an
 * operator row.
 */
#include "operators/operator_windows.h"

#include "operators/oper.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"

void refocus_selected(rt::SingleLineEdit &field)
{
    field.SetFocus();
    // The selection starts at position 1 and runs for the text's length.
    field.SelectText(1, int(field.Text().size()));
}

bool oper_code_length_ok(rt::SingleLineEdit &field)
{
    // The raw text is measured, so " 999" passes here even though oper_code trims it to three
    // characters for lookup and storage.
    if (field.Text().size() == 4) return true;
    rt::messagebox(QStringLiteral("错误!"), QStringLiteral("操作员号码必须为4位!"), rt::Icon::StopSign, rt::Buttons::Ok);
    refocus_selected(field);
    return false;
}

QString oper_lev_of_name(const QString &name)
{
    // Each level is mapped back through get_levname, so "主管" gives "0". "未知" matches none of the
    // four level names and gives a null text.
    for (const QString &lev : {oper_lev::admin, oper_lev::supervisor, oper_lev::clerk, oper_lev::query}) {
        if (get_levname(lev) == name) return lev;
    }
    return {};
}

QString oper_prems_string(const QString &lev, const std::array<bool, 8> &boxes)
{
    // The administrator and query strings ignore the boxes. Other levels get eight characters, one
    // per Prem position; boxes 1 and 3 on give "10100000".
    if (lev == oper_lev::admin) return QStringLiteral("11111111");
    if (lev == oper_lev::query) return QStringLiteral("00000000");
    QString prems;
    for (bool on : boxes) prems += on ? u'1' : u'0';
    return prems;
}

void oper_notice(const QString &text, rt::Icon icon)
{
    rt::messagebox(QStringLiteral("提示："), text, icon, rt::Buttons::Ok);
}

bool add_operator(rt::SingleLineEdit &code_field, const QString &code, const QString &name, const QString &password,
                  const QString &lev, const rt::Value &prems)
{
    // oper_id_taken trims the code before the lookup, so a code that differs only by blanks counts
    // as taken.
    if (oper_id_taken(code)) {
        oper_notice(QStringLiteral("操作员") + code + QStringLiteral("已存在，重新增加!"));
        code_field.SetFocus();
        return false;
    }
    Change insert;
    insert.exec(QStringLiteral("insert into oper (id, name, passwd, kkdate, lev, flag, prems) "
                               "values (:id, :name, :passwd, :kkdate, :lev, :flag, :prems)"),
                {{QStringLiteral("id"), code}, {QStringLiteral("name"), name},
                 {QStringLiteral("passwd"), password}, {QStringLiteral("kkdate"), rt::today()},
                 {QStringLiteral("lev"), lev}, {QStringLiteral("flag"), oper_flag::active},
                 {QStringLiteral("prems"), prems}});
    if (!insert.commit()) {
        oper_notice(QStringLiteral("增加操作员不成功，重新增加"), rt::Icon::Exclamation);
        return false;
    }
    oper_notice(QStringLiteral("已成功添加操作员") + name);
    return true;
}

void oper_refusal(const QString &text)
{
    rt::messagebox(QStringLiteral("错误！"), text, rt::Icon::StopSign, rt::Buttons::Ok);
}
