/*
 * Clears the jfdhsp pick list through clear_pick_list: the confirmation prompt, the emptying
 * delete, then the reseeding insert.
 */
#include "spending/clear_jfdhsp.h"

Clearing clear_jfdhsp()
{
    return clear_pick_list(QStringLiteral("即将清理零时积分兑换商品信息，请确认？"),
                           QStringLiteral("delete from jfdhsp where 1 =1"),
                           QStringLiteral("insert into jfdhsp ( jfdhsp , frist ) values ( '无' , 1 )"));
}
