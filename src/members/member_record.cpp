/*
 * Reads a sell_user row into MemberRecord with one select_into on sqlca, keeping null flags for
 * the date and number columns. It also derives the texts the windows show: the expiry, the birth
 * month and day, and whether the card has expired.
 */
#include "members/member_record.h"

#include "core/journal.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"

QString date_text(const QDateTime &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool MemberRecord::expired() const
{
    // A null flag or an invalid date both mean no expiry. The empty expiry_text catches the stored
    // no-date value, so 1899-12-31 never counts as expired although it lies in the past.
    return !validNull && valid.isValid() && valid.date() < rt::today() && !expiry_text().isEmpty();
}

QString MemberRecord::expiry_text() const
{
    const QString t = date_text(valid);
    return t == QLatin1String(no_date_text) ? QString() : t;
}

QString MemberRecord::birth_month() const
{
    // Year 1899 marks the no-date value, so such a birthday shows no month; birth_day does the
    // same.
    return shengri.isValid() && shengri.date().year() != 1899 ? QString::number(shengri.date().month()) : QString();
}

QString MemberRecord::birth_day() const
{
    return shengri.isValid() && shengri.date().year() != 1899 ? QString::number(shengri.date().day()) : QString();
}

long read_member(const QString &id, MemberRecord &m)
{
    rt::Transaction &t = rt::sqlca();
    t.select_into(QStringLiteral(
                      "SELECT sell_user.name , sell_user.xb , sell_user.nl , sell_user.zz , sell_user.dw , "
                      "sell_user.gddh , sell_user.shouji , sell_user.shengri , sell_user.qtxx , sell_user.jfcs , "
                      "sell_user.scye , sell_user.ye , sell_user.khrq , sell_user.scfsrq , sell_user.valid , "
                      "sell_user.bz , sell_user.zjlx , sell_user.zjhm , sell_user.srlx , sell_user.dgy "
                      "FROM sell_user WHERE sell_user.id = :id"),
                  {{QStringLiteral("id"), id}},
                  {&m.name, &m.xb, &m.nl, &m.zz, &m.dw, &m.gddh, &m.shouji, {&m.shengri, &m.shengriNull}, &m.qtxx,
                   {&m.jfcs, &m.jfcsNull}, {&m.scye, &m.scyeNull}, {&m.ye, &m.yeNull}, {&m.khrq, &m.khrqNull},
                   {&m.scfsrq, &m.scfsrqNull}, {&m.valid, &m.validNull}, &m.bz, &m.zjlx, &m.zjhm, &m.srlx, &m.dgy});
    return t.sqlcode;
}
