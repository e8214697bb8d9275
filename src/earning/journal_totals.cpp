/*
 * Turns journal transaction codes and status flags into display texts, and totals the fse column
 * over the successful rows (bz = 0) of lsz whose tsncode is in a given list. Both totals go
 * through net_points. It counts the matching rows first and sums them only when at least one
 * exists, so -1 stands for either no row or a failed statement.
 */
#include "earning/journal_totals.h"

#include "core/sql_error.h"
#include "runtime/transaction.h"

QString chg_tcode(std::optional<int> in_tcode)
{
    // An absent code counts as 0, which no case takes, so it falls to the default text.
    switch (in_tcode.value_or(0)) {
    case 1: return QStringLiteral("使用积分");
    case 2: return QStringLiteral("添加积分");
    case 3: return QStringLiteral("使用积分冲正");
    case 4: return QStringLiteral("添加积分冲正");
    case 5: return QStringLiteral("销户");
    case 6: return QStringLiteral("开户");
    default: return QStringLiteral("其他交易");
    }
}

QString chg_bz(std::optional<int> in_bz)
{
    // An empty optional compares unequal to both 0 and 1, so a missing status reaches the last
    // text.
    if (in_bz == 0) return QStringLiteral("成功");
    if (in_bz == 1) return QStringLiteral("失败");
    return QStringLiteral("不确定交易");
}

namespace {

std::optional<rt::Decimal> net_points(const char *codes)
{
    const rt::Decimal failed(-1);
    rt::Transaction &sqlca = rt::sqlca();
    // The code list is pasted into the SQL text as given, so "1 , 3" becomes "tsncode in ( 1 , 3
    // )".
    const QString where = QStringLiteral(" from lsz where bz = 0 and tsncode in ( ") + QString::fromLatin1(codes)
                          + QStringLiteral(" )");
    // The journal may well hold more rows than a small integer counts.
    long long lsz_ljrc = 0;
    bool countNull = false;
    sqlca.select_into(QStringLiteral("select count ( * )") + where, {}, {{&lsz_ljrc, &countNull}});
    sql_error();
    // A null or zero count gives -1 just as a failing select does, so callers cannot tell these
    // apart.
    if (sqlca.sqlcode != 0 || countNull || lsz_ljrc <= 0) return failed;
    rt::Decimal sum;
    bool sumNull = false;
    sqlca.select_into(QStringLiteral("select SUM ( fse )") + where, {}, {{&sum, &sumNull}});
    sql_error();
    if (sqlca.sqlcode != 0) return failed;
    if (sumNull) return std::nullopt;
    return sum;
}

} // namespace

std::optional<rt::Decimal> lsz_ljje() { return net_points("1 , 3"); }

std::optional<rt::Decimal> get_czje() { return net_points("2 , 4"); }
