#pragma once
// A logged-in administrator with cards and journal rows of chosen balances and staff names,
// for the two statistics windows.
#include "runtime/decimal.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace statstest {

class StatsTest : public support::SessionTest {
protected:
    void SetUp() override { login_as("9999"); }

    // A card with balance `ye` (none: a NULL balance) and card state `bz` (3 closed).
    void card(const QString &id, const std::optional<QString> &ye, int bz = 0)
    {
        support::member(id).set("ye", ye ? rt::Value(rt::Decimal::fromString(*ye)) : rt::Value()).set("bz", bz).insert();
    }
    // Cards 000001, 000002, ... with the balances given.
    void cards(std::initializer_list<const char *> balances)
    {
        int n = 0;
        for (const char *b : balances)
            card(QStringLiteral("%1").arg(++n, 6, 10, QLatin1Char('0')),
                 b ? std::optional<QString>(QString::fromUtf8(b)) : std::nullopt);
    }
    // A journal row of staff member `dgy`.
    void staff_row(const QString &dgy, int tsncode, const char *fse, const QDateTime &rq)
    {
        support::journal(QStringLiteral("000001")).set("dgy", dgy).set("tsncode", tsncode)
            .set("fse", rt::Decimal::fromString(QString::fromUtf8(fse))).set("rq", rq).insert();
    }
    // Committed rows of a work table, one "a|b|c" text a row in the table's order.
    QString committed_rows(const char *table, const char *columns) const
    {
        const QString sql = QStringLiteral("select group_concat(r, ';') from (select ") + QString::fromUtf8(columns)
                            + QStringLiteral(" as r from ") + QString::fromUtf8(table) + QStringLiteral(" order by rowid)");
        return support::committedValue(harness.database(), sql.toUtf8().constData());
    }
    // What a grid shows, row by row, its columns' display texts joined by "|".
    static QStringList shown(rt::DataWindow &dw, std::initializer_list<const char *> columns)
    {
        QStringList out;
        for (long r = 1; r <= dw.RowCount(); ++r) {
            QStringList cells;
            for (const char *c : columns) cells << dw.getDisplayText(r, QString::fromUtf8(c));
            out << cells.join(u'|');
        }
        return out;
    }
};

} // namespace statstest
