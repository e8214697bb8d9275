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

// Shows member `m` of card `cardno` in the fields both member windows name alike: card,
// personal data, points figures, dates, identity, expiry, birthday month and day, notes.
template <class W>
void show_member_fields(W &w, const QString &cardno, const MemberRecord &m)
{
    w.sle_1.setText(cardno);
    w.sle_2.setText(m.name);
    w.sle_3.setText(m.xb);
    w.sle_4.setText(m.nl);
    w.sle_5.setText(m.zz);
    w.sle_6.setText(m.dw);
    w.sle_7.setText(QString::number(m.jfcs));
    w.sle_8.setText(m.scye.toString());
    w.sle_9.setText(m.ye.toString());
    w.sle_11.setText(date_text(m.scfsrq));
    w.sle_12.setText(m.gddh);
    w.sle_13.setText(m.shouji);
    w.sle_16.setText(date_text(m.khrq));
    w.sle_zjhm.setText(m.zjhm);
    w.sle_zjlx.setText(m.zjlx);
    w.sle_10.setText(m.expiry_text());
    if (!m.birth_month().isEmpty()) {
        w.sle_15.setText(m.birth_month());
        w.sle_14.setText(m.birth_day());
    }
    w.mle_1.setText(m.qtxx);
}
