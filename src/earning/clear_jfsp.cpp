#include "earning/clear_jfsp.h"

#include "app/sql_error.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

void clear_jfsp()
{
    if (rt::messagebox(QStringLiteral("提示"), QStringLiteral("即将清理零时积分商品信息，请确认？"), rt::Icon::Exclamation,
                       rt::Buttons::OkCancel, 1)
        != rt::Ok)
        return;
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute(QStringLiteral("delete from jfsp where 1 =1"));
    sql_error();
    sqlca.execute(QStringLiteral("insert into jfsp ( jfsp , frist ) values ( '无' , 1 )"));
    sql_error();
}
