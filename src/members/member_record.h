#pragma once
// One member row of sell_user, read by card number: the twenty columns the member windows, the
// card data window, the points windows and the query window read, in one statement, and the
// texts they show them as.
#include "runtime/decimal.h"

#include <QDateTime>
#include <QString>

struct MemberRecord {
    QString name, xb, nl, zz, dw, gddh, shouji, qtxx, zjlx, zjhm, srlx, dgy;
    rt::Decimal scye, ye;
    QDateTime shengri, khrq, scfsrq, valid;
    long jfcs = 0;
    QString bz;
    // Which of the number and date columns were NULL (the value itself then reads as 0 or no
    // date); the points windows show an unset figure as empty.
    bool shengriNull = false, khrqNull = false, scfsrqNull = false, validNull = false, jfcsNull = false,
         scyeNull = false, yeNull = false;

    // The card is in the normal state (bz 0), the only one that shows, takes or gives points;
    // an absent state is not.
    bool normal() const { return bz.trimmed() == QLatin1String("0"); }
    // The card is closed (bz 3).
    bool closed() const { return bz.trimmed() == QLatin1String("3"); }
    // A card expires after its validity date; a card that expires today is still valid, and
    // 1899-12-31 or no date means it never expires.
    bool expired() const;
    // The expiry as "yyyy-mm-dd"; empty for the no-date value or none.
    QString expiry_text() const;
    // Month and day of the birthday without leading zeros; empty for the no-date year or none.
    QString birth_month() const;
    QString birth_day() const;
};

// Reads the member of card `id` into `m` on sqlca and returns its SQL code: 0 found, 100 no such
// card, -1 a failure. `m` keeps its values on 100 and -1. Reports nothing: a caller that tells
// the operator of a failed statement calls sql_error.
long read_member(const QString &id, MemberRecord &m);

// "yyyy-mm-dd" of a date column, empty when none.
QString date_text(const QDateTime &d);

// Shows member `m` of card `cardno` in the fields every window with a member panel names alike:
// card, personal data, opening date, identity, notes.
template <class W>
void show_member_identity(W &w, const QString &cardno, const MemberRecord &m)
{
    w.sle_1.setText(cardno);
    w.sle_2.setText(m.name);
    w.sle_3.setText(m.xb);
    w.sle_4.setText(m.nl);
    w.sle_5.setText(m.zz);
    w.sle_6.setText(m.dw);
    w.sle_12.setText(m.gddh);
    w.sle_13.setText(m.shouji);
    w.sle_16.setText(date_text(m.khrq));
    w.sle_zjhm.setText(m.zjhm);
    w.sle_zjlx.setText(m.zjlx);
    w.mle_1.setText(m.qtxx);
}

// Shows member `m` of card `cardno` in the fields both member windows name alike: the fields
// above, points figures, last transaction, expiry, birthday month and day.
template <class W>
void show_member_fields(W &w, const QString &cardno, const MemberRecord &m)
{
    show_member_identity(w, cardno, m);
    // A figure never recorded is shown as no figure, not as a zero.
    w.sle_7.setText(m.jfcsNull ? QString() : QString::number(m.jfcs));
    w.sle_8.setText(m.scyeNull ? QString() : m.scye.toString());
    w.sle_9.setText(m.yeNull ? QString() : m.ye.toString());
    w.sle_11.setText(date_text(m.scfsrq));
    w.sle_10.setText(m.expiry_text());
    if (!m.birth_month().isEmpty()) {
        w.sle_15.setText(m.birth_month());
        w.sle_14.setText(m.birth_day());
    }
}
