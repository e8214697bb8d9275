/*
 * Maps a result code to operator text: codes above 10000 are formatted directly, others come from
 * table sms_code with the bare code as fallback.
 */
#include "sms/sms_code.h"

#include "runtime/transaction.h"

QString sms_code(long in_code)
{
    if (in_code > 10000) return QStringLiteral("网络故障！返回错误码：") + QString::number(in_code);
    rt::Transaction &sqlca = rt::sqlca();
    QString message;
    sqlca.select_into(QStringLiteral("select message from sms_code where code = :in_code"),
                      {{QStringLiteral("in_code"), qlonglong(in_code)}}, {&message});
    if (sqlca.sqlcode == 0) return message;
    return QStringLiteral("错误码:") + QString::number(in_code);
}
