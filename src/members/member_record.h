#pragma once
// One member row of sell_user as the member windows read it: the twenty columns the detail
// window and the editor show, read in one statement, and the texts they show them as.
#include "runtime/decimal.h"

#include <QDateTime>
#include <QString>

struct MemberRecord {
    QString name, xb, nl, zz, dw, gddh, shouji, qtxx, zjlx, zjhm, srlx, dgy;
    rt::Decimal scye, ye;
    QDateTime shengri, khrq, scfsrq, valid;
    long jfcs = 0;
    QString bz;

    // The card is in the normal state (bz 0); an absent state is not.
    bool normal() const { return bz == QLatin1String("0"); }
    // The expiry as "yyyy-mm-dd"; empty for the no-date value or none.
    QString expiry_text() const;
    // Month and day of the birthday without leading zeros; empty for the no-date year or none.
    QString birth_month() const;
    QString birth_day() const;
};

// Reads the member `id` into `m`; returns the SQL code of sqlca (0, 100 or negative) after
// sql_error has reported a database failure.
long read_member(const QString &id, MemberRecord &m);

// "yyyy-mm-dd" of a date column, empty when none.
QString date_text(const QDateTime &d);
