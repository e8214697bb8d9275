#include "members/member_lists.h"

#include "core/sql_error.h"
#include "runtime/controls.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

namespace {

bool remember(const QString &selectSql, const QString &insertSql, const QString &text)
{
    rt::Transaction &t = rt::sqlca();
    QString found;
    t.select_into(selectSql, {{QStringLiteral("v"), text}}, {&found});
    sql_error();
    if (t.sqlcode != 100) return true;
    t.execute(insertSql, {{QStringLiteral("v"), text}});
    return t.sqlcode == 0;
}

// Reads every row of `sql` (its text in column `column`) into `list`, trimmed when asked,
// reporting a failed open or first fetch; then commits.
void fill_list(rt::DropDownListBox &list, const QString &sql, int column, bool trim)
{
    rt::Transaction &t = rt::sqlca();
    auto cur = t.declare(sql);
    cur->open();
    sql_error();
    QString text;
    long id = 0;
    auto fetch = [&] {
        if (column == 0) cur->fetch({&text});
        else cur->fetch({&id, &text});
    };
    fetch();
    sql_error();
    while (t.sqlcode == 0) {
        list.AddItem(trim ? text.trimmed() : text);
        fetch();
    }
    cur->close();
    t.commit();
}

} // namespace

bool clear_pick_list(const QString &question, const QString &deleteSql, const QString &insertSql)
{
    if (rt::messagebox(QStringLiteral("提示"), question, rt::Icon::Exclamation, rt::Buttons::OkCancel, 1) != rt::Ok)
        return false;
    rt::Transaction &t = rt::sqlca();
    // The clear is saved at once, on its own, so that no write waits in the window while the
    // operator goes on. The placeholder goes in only once the old rows are gone, so that the
    // list never holds it twice; a failure of either statement takes back both (and nothing
    // else).
    const bool cleared = t.runApart([&] {
        t.execute(deleteSql);
        if (t.sqlcode != 0) return false;
        t.execute(insertSql);
        return t.sqlcode == 0;
    });
    if (!cleared) sql_error();
    return cleared;
}

bool clear_zz()
{
    return clear_pick_list(QStringLiteral("即将清理零时住址信息，请确认？"), QStringLiteral("delete from sell_zz where 1 =1"),
               QStringLiteral("insert into sell_zz ( jtzz ) values ( '无' )"));
}

bool clear_dw()
{
    return clear_pick_list(QStringLiteral("即将清理零时单位信息，请确认？"), QStringLiteral("delete from sell_dw where 1 =1"),
               QStringLiteral("insert into sell_dw ( dw ) values ( '无' )"));
}

bool clear_dgy()
{
    return clear_pick_list(QStringLiteral("即将清理零时导购员信息，请确认？"), QStringLiteral("delete from dgy where 1 =1"),
               QStringLiteral("insert into dgy ( dgy , frist ) values ( '无' , 1 )"));
}

bool remember_unit(const QString &text)
{
    return remember(QStringLiteral("select dw from sell_dw where dw = :v"),
                    QStringLiteral("insert into sell_dw ( dw ) values ( :v )"), text);
}

bool remember_address(const QString &text)
{
    return remember(QStringLiteral("select jtzz from sell_zz where jtzz = :v"),
                    QStringLiteral("insert into sell_zz ( jtzz ) values ( :v )"), text);
}

void fill_unit_list(rt::DropDownListBox &list)
{
    fill_list(list, QStringLiteral("SELECT dw FROM sell_dw"), 0, false);
}

void fill_address_list(rt::DropDownListBox &list)
{
    fill_list(list, QStringLiteral("SELECT jtzz FROM sell_zz"), 0, false);
}

void fill_staff_list(rt::DropDownListBox &list)
{
    fill_list(list, QStringLiteral("SELECT id , dgy FROM dgy order by id DESC"), 1, true);
}

QString marked_staff()
{
    QString name;
    rt::sqlca().select_into(QStringLiteral("select dgy.dgy from dgy where frist =1"), {}, {&name});
    return rt::sqlca().sqlcode == 0 ? name : QString();
}

void choose_pick(const char *table, const QString &name, bool add_missing)
{
    const QString t = QString::fromLatin1(table);
    rt::Transaction &sqlca = rt::sqlca();
    // The choice is saved at once, on its own: the window keeps no write pending while the
    // operator goes on, and a failure takes back the choice only.
    const bool kept = sqlca.runApart([&] {
        sqlca.execute(QStringLiteral("update %1 set frist =0 where 1 =1").arg(t));
        if (sqlca.sqlcode < 0) return false;
        if (add_missing) {
            QString found;
            sqlca.select_into(QStringLiteral("select %1 from %1 where %1 = :name").arg(t), {{QStringLiteral("name"), name}},
                              {&found});
            if (sqlca.sqlcode < 0) return false;
            if (sqlca.sqlcode == 100) {
                sqlca.execute(QStringLiteral("insert into %1 ( %1 , frist ) values ( :name , '1' )").arg(t),
                              {{QStringLiteral("name"), name}});
                return sqlca.sqlcode == 0;
            }
        }
        sqlca.execute(QStringLiteral("update %1 set frist =1 where %1 = :name").arg(t), {{QStringLiteral("name"), name}});
        return sqlca.sqlcode == 0;
    });
    if (!kept) sql_error();
}
