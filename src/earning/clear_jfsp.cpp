/*
 * Builds the clearing of the points goods pick list from a confirmation prompt, a delete of every
 * jfsp row, and an insert of "无" with frist 1, all handed to clear_pick_list.
 */
#include "earning/clear_jfsp.h"

Clearing clear_jfsp()
{
    return clear_pick_list(QStringLiteral("即将清理零时积分商品信息，请确认？"),
                           QStringLiteral("delete from jfsp where 1 =1"),
                           QStringLiteral("insert into jfsp ( jfsp , frist ) values ( '无' , 1 )"));
}
