/*
 * Clears, remembers into and fills from the pick-list tables sell_zz, sell_dw and dgy. Each clear
 * hands clear_pick_list a prompt, a delete of every row and the insert of the placeholder.
 * remember looks a text up on sqlca and inserts it, both as steps of the caller's Change.
 */
#include "members/member_lists.h"

#include "core/change.h"
#include "runtime/transaction.h"

namespace {

bool remember(Change &c, const QString &selectSql, const QString &insertSql, const QString &text)
{
    // A change that has already failed takes no further steps.
    if (!c.ok()) return false;
    rt::Transaction &t = rt::sqlca();
    QString found;
    t.select_into(selectSql, {{QStringLiteral("v"), text}}, {&found});
    // A look-up that finds no row asks for the insert; one that fails fails the change.
    if (!c.ran_on_sqlca()) return false;
    // sqlcode 100 means no row matched. Any other code that passed the check above means the text
    // is already listed, so nothing is inserted.
    if (t.sqlcode != 100) return true;
    return c.exec(insertSql, {{QStringLiteral("v"), text}});
}

} // namespace

Clearing clear_zz()
{
    return clear_pick_list(QStringLiteral("即将清理零时住址信息，请确认？"), QStringLiteral("delete from sell_zz where 1 =1"),
                           QStringLiteral("insert into sell_zz ( jtzz ) values ( '无' )"));
}

Clearing clear_dw()
{
    return clear_pick_list(QStringLiteral("即将清理零时单位信息，请确认？"), QStringLiteral("delete from sell_dw where 1 =1"),
                           QStringLiteral("insert into sell_dw ( dw ) values ( '无' )"));
}

Clearing clear_dgy()
{
    return clear_pick_list(QStringLiteral("即将清理零时导购员信息，请确认？"), QStringLiteral("delete from dgy where 1 =1"),
                           QStringLiteral("insert into dgy ( dgy , frist ) values ( '无' , 1 )"));
}

bool remember_unit(Change &c, const QString &text)
{
    return remember(c, QStringLiteral("select dw from sell_dw where dw = :v"),
                    QStringLiteral("insert into sell_dw ( dw ) values ( :v )"), text);
}

bool remember_address(Change &c, const QString &text)
{
    return remember(c, QStringLiteral("select jtzz from sell_zz where jtzz = :v"),
                    QStringLiteral("insert into sell_zz ( jtzz ) values ( :v )"), text);
}

void fill_unit_list(rt::DropDownListBox &list) { fill_pick_list(list, QStringLiteral("SELECT dw FROM sell_dw")); }

void fill_address_list(rt::DropDownListBox &list) { fill_pick_list(list, QStringLiteral("SELECT jtzz FROM sell_zz")); }

void fill_staff_list(rt::DropDownListBox &list)
{
    // Trimmed, because w_updusermsg matches the member's trimmed dgy against these entries.
    fill_pick_list(list, QStringLiteral("SELECT dgy FROM dgy order by id DESC"), PickText::Trimmed);
}
