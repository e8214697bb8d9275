#include "core/sql_error.h"

#include "runtime/messagebox.h"
#include "runtime/transaction.h"

int sql_error()
{
    if (rt::sqlca().sqlcode < 0)
        rt::messagebox(QStringLiteral("数据库错误"), rt::sqlca().sqlerrtext,
                       rt::Icon::Information, rt::Buttons::Ok);
    return 0;
}
