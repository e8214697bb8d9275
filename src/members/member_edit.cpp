/*
 * Checks a member edit and writes it as one UPDATE of sell_user. birthday_entry supplies the three
 * birthday columns, expiry_value decides whether valid is set, and the window's own columns come
 * first. Both checks run before any Change exists, so a refused input writes nothing at all.
 */
#include "members/member_edit.h"

#include "core/change.h"
#include "members/birthday_entry.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/messagebox.h"

#include <QDateTime>
#include <QStringList>

namespace {

// The stored expiry the field asks for; a null value keeps the stored one. false for a text
// that is neither a date nor empty.
bool expiry_value(const QString &text, rt::Value *valid)
{
    rt::DateTextParts d;
    // For the two no-date texts it returns true and leaves *valid null, so the caller adds no
    // valid column.
    if (rt::readDateText(text, &d) == rt::DateShape::Valid) {
        if (text != QLatin1String("1899-12-31") && text != QLatin1String("1900-01-01"))
            *valid = rt::Value(QDateTime(QDate(d.year, d.month, d.day), QTime(0, 0)));
        return true;
    }
    return text.trimmed().isEmpty();
}

} // namespace

MemberEditOutcome save_member_edit(const MemberEdit &e, const std::function<void(Change &)> &before_update)
{
    const BirthdayEntry bday = birthday_entry(e.birth_month, e.birth_day, e.lunar, rt::today());
    if (!bday.valid) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("出生日期输入有误!"), rt::Icon::StopSign);
        return MemberEditOutcome::BadBirthday;
    }
    rt::Value valid;
    if (!expiry_value(e.expiry, &valid)) {
        rt::messagebox(QStringLiteral("错误!"), QStringLiteral("输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd"),
                       rt::Icon::StopSign);
        return MemberEditOutcome::BadExpiry;
    }

    rt::Params params = e.columns;
    params.emplace_back(QStringLiteral("shengri"), bday.shengri);
    params.emplace_back(QStringLiteral("srlx"), bday.srlx);
    params.emplace_back(QStringLiteral("changshengri"), bday.changshengri);
    if (!valid.isNull()) params.emplace_back(QStringLiteral("valid"), valid);
    QStringList set;
    // Each column becomes "col = :col", for example "name = :name , xb = :xb , shengri =
    // :shengri". id is appended after this loop, so it binds only the WHERE clause.
    for (const auto &[column, value] : params) set << column + QStringLiteral(" = :") + column;
    params.emplace_back(QStringLiteral("id"), e.cardno);

    Change change;
    // Runs before exec, so its steps come first in the same change and share its outcome.
    if (before_update) before_update(change);
    change.exec(QStringLiteral("UPDATE sell_user SET ") + set.join(QStringLiteral(" , ")) + QStringLiteral(" WHERE id = :id"),
                params, Rows::One);
    return change.commit() ? MemberEditOutcome::Saved : MemberEditOutcome::Failed;
}
