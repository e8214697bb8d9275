/*
 * Reports a failed statement on sqlca through a message box that is shown after the current unit
 * apart ends.
 */
#include "core/sql_error.h"

#include "runtime/messagebox.h"
#include "runtime/transaction.h"

int sql_error()
{
    rt::Transaction &sqlca = rt::sqlca();
    // Only a negative code shows a box, so a success or a positive code such as no row passes
    // silently.
    if (sqlca.sqlcode < 0)
        sqlca.afterUnitApart([text = sqlca.sqlerrtext] {
            rt::messagebox(QStringLiteral("数据库错误"), text, rt::Icon::Information, rt::Buttons::Ok);
        });
    return 0;
}
