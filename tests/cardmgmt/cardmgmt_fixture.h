#pragma once
// A session of operator 9999 in typed-entry mode (card numbers of 6 characters) on a fixed
// day, with helpers that put members in and read what has been committed.
#include "core/globals.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <gtest/gtest.h>

namespace cardmgmttest {

class CardMgmt : public support::TypedEntryTest {
protected:
    // A member card with a balance, cumulative points and a state.
    static void card(const QString &id, const char *ye, const char *scye = "0", int bz = 0)
    {
        support::member(id)
            .set("ye", rt::Decimal::fromString(QString::fromUtf8(ye)))
            .set("scye", rt::Decimal::fromString(QString::fromUtf8(scye)))
            .set("bz", bz)
            .insert();
    }

    // One committed value; money and other numbers as their shortest text ("120.5", "0").
    QString value(const QString &sql) const
    {
        return support::committedValue(harness.database(), sql.toUtf8().constData());
    }
    QString number(const QString &expression, const QString &from) const
    {
        return value(QStringLiteral("select printf('%g', %1) from %2").arg(expression, from));
    }
    QString member_value(const char *column, const QString &id) const
    {
        return value(QStringLiteral("select %1 from sell_user where id = '%2'").arg(QString::fromUtf8(column), id));
    }
    QString balance(const QString &id) const
    {
        return number(QStringLiteral("ye"), QStringLiteral("sell_user where id = '%1'").arg(id));
    }
    // The balance of the card's newest journal row.
    QString journal_balance(const QString &id) const
    {
        return number(QStringLiteral("ye"), QStringLiteral("lsz where user_id = '%1' order by lsh desc limit 1").arg(id));
    }
    QString rows(const QString &where) const { return value(QStringLiteral("select count(*) from ") + where); }
};

} // namespace cardmgmttest
