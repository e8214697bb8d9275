#include "core/pick_list.h"

#include "core/change.h"
#include "core/sql_error.h"
#include "runtime/controls.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

void fill_pick_list(rt::DropDownListBox &list, const QString &sql, PickText text)
{
    list.Reset();
    rt::sqlca().for_each_row(sql, {}, [&](const rt::Row &r) {
        const QString name = r.value(0).toString();
        list.AddItem(text == PickText::Trimmed ? name.trimmed() : name);
    });
    sql_error();
}

QString preselected_pick(const char *table)
{
    const QString t = QString::fromLatin1(table);
    QString name;
    rt::sqlca().select_into(QStringLiteral("select %1.%1 from %1 where frist =1").arg(t), {}, {&name});
    return rt::sqlca().sqlcode == 0 ? name : QString();
}

void fill_marked_pick_list(rt::DropDownListBox &list, const char *table, PickText text)
{
    fill_pick_list(list, QStringLiteral("SELECT %1 FROM %1 order by id DESC").arg(QString::fromLatin1(table)), text);
    list.SelectItem(preselected_pick(table), 1);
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

Clearing clear_pick_list(const QString &question, const QString &deleteSql, const QString &insertSql)
{
    if (rt::messagebox(QStringLiteral("提示"), question, rt::Icon::Exclamation, rt::Buttons::OkCancel, 1) != rt::Ok)
        return Clearing::Cancelled;
    // The placeholder goes in only once the old rows are gone, so that the list never holds
    // it twice; a failure of either statement or of the commit takes back both.
    Change c;
    c.exec(deleteSql);
    c.exec(insertSql);
    return c.commit() ? Clearing::Cleared : Clearing::Refused;
}

void show_placeholder_only(rt::DropDownListBox &list)
{
    list.Reset();
    list.AddItem(QStringLiteral("无"));
    list.SelectItem(1);
}
