#pragma once
// Reading a member card by its number and showing it in a points window's member panel. The
// add-points and use-points windows share the panel's control names, so both load through
// these steps.
#include "runtime/clock.h"
#include "runtime/decimal.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct MemberRow {
    QString name, xb, nl, zz, dw, gddh, shouji, qtxx, bz, zjlx, zjhm, srlx;
    QDateTime shengri, khrq, scfsrq, valid;
    bool shengriNull = false, khrqNull = false, scfsrqNull = false, validNull = false, jfcsNull = false,
         scyeNull = false, yeNull = false;
    long jfcs = 0;
    rt::Decimal scye, ye;
};

// Selects the member of `cardno` on sqlca and reports a failed statement through sql_error.
// Returns the select's SQL code: 0 found, 100 no such card, anything else a failure.
int read_member(const QString &cardno, MemberRow &m);

// A card expires after its validity date; a card that expires today is still valid, and
// 1899-12-31 or no date means it never expires.
bool card_expired(const MemberRow &m);

// Whether the card is in the normal state, the only one that takes or gives points.
inline bool card_normal(const MemberRow &m) { return m.bz.trimmed() == QLatin1String("0"); }

// Fills the member panel of window `w` with the member of card `cardno`.
template <class W>
void show_member(W &w, const QString &cardno, const MemberRow &m)
{
    const QString day = QStringLiteral("yyyy-MM-dd");
    w.sle_1.setText(cardno);
    w.sle_2.setText(m.name);
    w.sle_3.setText(m.xb);
    w.sle_4.setText(m.nl);
    w.sle_5.setText(m.zz);
    w.sle_6.setText(m.dw);
    w.sle_7.setText(m.jfcsNull ? QString() : QString::number(m.jfcs));
    w.sle_8.setText(m.scyeNull ? QString() : m.scye.toString());
    w.sle_9.setText(m.yeNull ? QStringLiteral("0") : m.ye.toString());
    w.sle_11.setText(m.scfsrqNull ? QString() : m.scfsrq.toString(day));
    w.sle_12.setText(m.gddh);
    w.sle_13.setText(m.shouji);
    w.sle_16.setText(m.khrqNull ? QString() : m.khrq.toString(day));
    w.sle_zjhm.setText(m.zjhm);
    w.sle_zjlx.setText(m.zjlx);
    const QString validText = m.validNull ? QString() : m.valid.toString(day);
    w.sle_17.setText(validText == QLatin1String("1899-12-31") ? QString() : validText);
    w.st_srlx.SetVisible(m.srlx.trimmed() == QStringLiteral("农历"));
    w.p_4.SetVisible(false);
    w.p_6.SetVisible(false);
    if (!m.shengriNull && m.shengri.isValid() && m.shengri.date().year() != 1899) {
        const QDate b = m.shengri.date(), today = rt::today();
        w.sle_15.setText(QString::number(b.month()));
        w.sle_14.setText(QString::number(b.day()));
        const bool birthday = b.month() == today.month() && b.day() == today.day();
        w.p_4.SetVisible(birthday);
        w.p_6.SetVisible(birthday);
    } else {
        w.sle_15.setText(QString());
        w.sle_14.setText(QString());
    }
    w.mle_1.setText(m.qtxx);
}

// Empties the member panel of window `w`: after a refusal nothing of an earlier member shows.
template <class W>
void clear_member(W &w)
{
    for (auto *f : {&w.sle_2, &w.sle_3, &w.sle_4, &w.sle_5, &w.sle_6, &w.sle_7, &w.sle_8, &w.sle_9, &w.sle_11,
                    &w.sle_12, &w.sle_13, &w.sle_14, &w.sle_15, &w.sle_16, &w.sle_17, &w.sle_zjhm, &w.sle_zjlx})
        f->setText(QString());
    w.mle_1.setText(QString());
    w.st_srlx.SetVisible(false);
    w.p_4.SetVisible(false);
    w.p_6.SetVisible(false);
}

// Searches the members whose `column` (name, zjhm or shouji) equals `text` as typed, closed
// cards left out. Exactly one match gives its card number; none or several show the box
// "提示！" with `none` or `several` and give nothing. An all-blank text searches nothing.
std::optional<QString> find_member_card(const QString &text, const char *column, const QString &none,
                                        const QString &several);
