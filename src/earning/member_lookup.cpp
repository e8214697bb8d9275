/*
 * Reads one sell_user row by card number into a MemberRow, judges the card's expiry, and finds a
 * card number from the value of another column. Nullable dates and numbers come back with a flag
 * beside each one, and card_expired and the panel template read the flag before the value.
 * find_member_card counts the matches first and reads the id only when exactly one open card
 * matches. It commits after each of its two selects.
 */
#include "earning/member_lookup.h"

#include "app/sql_error.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

int read_member(const QString &cardno, MemberRow &m)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.select_into(
        QStringLiteral("select sell_user.name , sell_user.xb , sell_user.nl , sell_user.zz , sell_user.dw , "
                       "sell_user.gddh , sell_user.shouji , sell_user.shengri , sell_user.qtxx , sell_user.jfcs , "
                       "sell_user.scye , sell_user.ye , sell_user.khrq , sell_user.scfsrq , sell_user.valid , "
                       "sell_user.bz , sell_user.zjlx , sell_user.zjhm , sell_user.srlx from sell_user "
                       "where sell_user.id = :id"),
        {{QStringLiteral("id"), cardno}},
        {&m.name, &m.xb, &m.nl, &m.zz, &m.dw, &m.gddh, &m.shouji, {&m.shengri, &m.shengriNull}, &m.qtxx,
         {&m.jfcs, &m.jfcsNull}, {&m.scye, &m.scyeNull}, {&m.ye, &m.yeNull}, {&m.khrq, &m.khrqNull},
         {&m.scfsrq, &m.scfsrqNull}, {&m.valid, &m.validNull}, &m.bz, &m.zjlx, &m.zjhm, &m.srlx});
    sql_error();
    return int(sqlca.sqlcode);
}

bool card_expired(const MemberRow &m)
{
    // Only the date part is compared, so any time stored with the validity date plays no part.
    return !m.validNull && m.valid.isValid() && m.valid.date() < rt::today()
           && m.valid.toString(QStringLiteral("yyyy-MM-dd")) != QLatin1String("1899-12-31");
}

std::optional<QString> find_member_card(const QString &text, const char *column, const QString &none,
                                        const QString &several)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    rt::Transaction &sqlca = rt::sqlca();
    // The column name goes into the SQL text itself and must be a column of sell_user; only the
    // searched value is a bound parameter.
    const QString where = QStringLiteral(" from sell_user where ") + QString::fromLatin1(column)
                          + QStringLiteral(" = :v and bz <> 3");
    long count = 0;
    sqlca.select_into(QStringLiteral("select count ( * )") + where, {{QStringLiteral("v"), text}}, {&count});
    sql_error();
    sqlca.commit();
    // A count of 0 shows `none`, and 2 or more shows `several`; both return before the id is read.
    if (count != 1) {
        rt::messagebox(QStringLiteral("提示！"), count == 0 ? none : several);
        return std::nullopt;
    }
    QString cardno;
    sqlca.select_into(QStringLiteral("select id") + where, {{QStringLiteral("v"), text}}, {&cardno});
    sql_error();
    sqlca.commit();
    return cardno;
}
