/*
 * Looks up a member card by the exact value of one field, counting the matches before it fetches
 * the card number.
 */
#include "shared/member_lookup.h"

#include "core/sql_error.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"

std::optional<QString> find_member_card(const QString &text, const char *column, const QString &none,
                                        const QString &several)
{
    // A blank text returns at once, with no query and no box.
    if (text.trimmed().isEmpty()) return std::nullopt;
    rt::Transaction &sqlca = rt::sqlca();
    const QString where = QStringLiteral(" from sell_user where ") + QString::fromLatin1(column)
                          + QStringLiteral(" = :v and bz <> 3");
    long count = 0;
    sqlca.select_into(QStringLiteral("select count ( * )") + where, {{QStringLiteral("v"), text}}, {&count});
    sql_error();
    // Counting first lets the no-match and several-match cases show different boxes, and the id
    // select runs only when exactly one row matches.
    if (count != 1) {
        rt::messagebox(QStringLiteral("提示！"), count == 0 ? none : several);
        return std::nullopt;
    }
    QString cardno;
    sqlca.select_into(QStringLiteral("select id") + where, {{QStringLiteral("v"), text}}, {&cardno});
    sql_error();
    return cardno;
}
