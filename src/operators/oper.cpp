#include "operators/oper.h"

#include "core/globals.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

int check_prems(int in_point)
{
    QString v_lev = QStringLiteral("");
    QString v_prems = QStringLiteral("");
    bool lev_null = false, prems_null = false;
    rt::sqlca().select_into(
        QStringLiteral("select lev , prems from oper where ") + QString::fromUtf8(oper_id_match),
        {{QStringLiteral("id"), oper_code(g_oprid)}},
        {rt::HostVar(&v_lev, &lev_null), rt::HostVar(&v_prems, &prems_null)});
    // A missing row or a failed read leaves both texts empty: refused, without a box.
    if (rt::sqlca().sqlcode != 0) return 0;

    if (prems_null || v_prems.isNull()) {
        rt::messagebox(QStringLiteral("错误！"),
                       QStringLiteral("操作员权限设置错误！请管理员重新设置该操作员权限！"),
                       rt::Icon::StopSign, rt::Buttons::Ok);
        return -1;
    }
    if (!lev_null && v_lev == oper_lev::admin) return 1;
    if (!lev_null && v_lev == oper_lev::query) return 0;

    const QString prems = v_prems.trimmed();
    if (in_point < 1 || in_point > prems.size()) return 0;
    const QChar c = prems.at(in_point - 1);
    // A position that holds no digit reads as refused; another digit is its own value,
    // which callers treat as a refusal since only 1 allows.
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0;
}

QString get_levname(const QString &in_lev)
{
    if (in_lev.isNull()) return QStringLiteral("未知");
    if (in_lev == oper_lev::admin) return QStringLiteral("管理员");
    if (in_lev == oper_lev::supervisor) return QStringLiteral("主管");
    if (in_lev == oper_lev::clerk) return QStringLiteral("操作员");
    if (in_lev == oper_lev::query) return QStringLiteral("查询员");
    return QStringLiteral("未知");
}

QString oper_default_prems(const QString &lev)
{
    // Seven characters: the eighth position of such a string reads as refused.
    if (lev == oper_lev::admin) return QStringLiteral("1111111");
    if (lev == oper_lev::query) return QStringLiteral("0000000");
    if (lev == oper_lev::supervisor) return QStringLiteral("1111000");
    if (lev == oper_lev::clerk) return QStringLiteral("1010000");
    return {};
}

QString oper_code(const QString &typed)
{
    return typed.trimmed();
}

bool oper_id_taken(const QString &code)
{
    rt::Value found;
    rt::sqlca().select_into(
        QStringLiteral("select count(*) from oper where ") + QString::fromUtf8(oper_id_match),
        {{QStringLiteral("id"), oper_code(code)}}, {&found});
    return rt::sqlca().sqlcode == 0 && found.toInt() > 0;
}
