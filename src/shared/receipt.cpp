/*
 * Prints the receipt of the newest journal row. The row is selected into the given DataWindow and
 * retrieved, then sent to a print job, with a box for each outcome.
 */
#include "shared/receipt.h"

#include "runtime/datawindow/datawindow.h"
#include "runtime/datawindow/dwprint.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

void print_receipt(rt::DataWindow &dw_1)
{
    rt::messagebox(QStringLiteral("打印提示"), QStringLiteral("请准备好打印机，按确定后打印"));
    rt::Transaction &sqlca = rt::sqlca();
    // The newest row of the whole journal: right after a posting it is that posting's row.
    long long lsh_tmp = 0;
    // A null maximum, as from an empty journal, becomes "lsh = NULL", which matches no row in SQL,
    // so nothing is retrieved.
    bool lsh_null = false;
    sqlca.select_into(QStringLiteral("select MAX ( lsh ) from lsz"), {}, {{&lsh_tmp, &lsh_null}});
    const QString userselect =
        QStringLiteral("select lsz.lsh,lsz.rq,lsz.tsncode,lsz.user_id,lsz.user_name,lsz.fse,lsz.ye,lsz.beiyong1,"
                       "lsz.dgy from lsz where lsh = ")
        + (lsh_null ? QStringLiteral("NULL") : QString::number(lsh_tmp));
    dw_1.SetSQLSelect(userselect);
    dw_1.SetTransObject(sqlca);
    dw_1.Retrieve();

    const long n_job = rt::PrintOpen(QStringLiteral("交易清单打印"));
    // No job was opened, so there is nothing to close.
    if (n_job == -1) {
        rt::messagebox(QStringLiteral("打   印   出   错"),
                       QStringLiteral("错误：   打印交易清单出错！可能是没有安装打印机。"), rt::Icon::StopSign);
        return;
    }
    const int n_er = rt::PrintDataWindow(n_job, dw_1);
    if (n_er == -1) {
        rt::messagebox(QStringLiteral("打   印   出   错"), QStringLiteral("错误 ：   打印交易清单出错！"),
                       rt::Icon::StopSign);
        // The job did open, so it is closed on this failing path too.
        rt::PrintClose(n_job);
        return;
    }
    rt::messagebox(QStringLiteral("打   印   完   成"), QStringLiteral("数据送入打印机结束！"));
    rt::PrintClose(n_job);
}
