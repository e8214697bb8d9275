#pragma once
// Showing a member card in a points window's member panel, and finding a card by name, ID
// number or mobile number. The add-points and use-points windows share the panel's control
// names, so both load through these steps.
#include "calendar/birthday.h"
#include "members/member_record.h"
#include "runtime/clock.h"

#include <QString>
#include <optional>

// Fills the member panel of window `w` with the member of card `cardno`.
template <class W>
void show_member(W &w, const QString &cardno, const MemberRecord &m)
{
    show_member_identity(w, cardno, m);
    w.sle_7.setText(m.jfcsNull ? QString() : QString::number(m.jfcs));
    w.sle_8.setText(m.scyeNull ? QString() : m.scye.toString());
    w.sle_9.setText(m.yeNull ? QStringLiteral("0") : m.ye.toString());
    w.sle_11.setText(date_text(m.scfsrq));
    w.sle_17.setText(m.expiry_text());
    w.st_srlx.SetVisible(m.srlx.trimmed() == QStringLiteral("农历"));
    w.p_4.SetVisible(false);
    w.p_6.SetVisible(false);
    if (!m.birth_month().isEmpty()) {
        w.sle_15.setText(m.birth_month());
        w.sle_14.setText(m.birth_day());
        // The birthday the reminder counts: a lunar one on its solar day this lunar year.
        const bool birthday = birthday_is_today(m.shengri.date(), m.srlx, rt::today());
        w.p_4.SetVisible(birthday);
        w.p_6.SetVisible(birthday);
    } else {
        w.sle_15.setText(QString());
        w.sle_14.setText(QString());
    }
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
