#include "spending/clear_jfdhsp.h"

#include "core/pick_list.h"

void clear_jfdhsp()
{
    clear_pick_list(QStringLiteral("即将清理零时积分兑换商品信息，请确认？"),
                    QStringLiteral("delete from jfdhsp where 1 =1"),
                    QStringLiteral("insert into jfdhsp ( jfdhsp , frist ) values ( '无' , 1 )"));
}
