/*
 * Formats conversion schemes as list items whose id prefix can be read back, and converts a
 * purchase amount into points text according to the scheme's class and rounding mode.
 */
#include "earning/autopoints.h"

QString scheme_item(const QString &id, long cls, long org, rt::Decimal chang)
{
    if (cls == 1)
        return id + QStringLiteral("、") + QString::number(org) + QStringLiteral("元换算") + chang.toString(2)
               + QStringLiteral("分");
    return id + QStringLiteral("、按") + chang.toString(2) + QStringLiteral("%换算积分");
}

QString scheme_id_of_item(const QString &item)
{
    // Text that contains no "、" is returned whole as its own id.
    const qsizetype at = item.indexOf(QStringLiteral("、"));
    return at < 0 ? item : item.left(at);
}

long whole(rt::Decimal d) { return long(d.rounded(0).toInt64()); }

std::optional<QString> convert_amount(const QString &amount, const Scheme &s)
{
    const rt::Decimal a = rt::Decimal::fromString(amount);
    if (s.cls == 1) {
        if (s.org == 0) return std::nullopt;
        const rt::Decimal org(s.org);
        // The round mode rounds the count of whole units before scaling; for example, amount 25,
        // unit 10 and chang 1.5 give 2.5 rounded to 3, times 1.5.
        if (s.weishu == 1) return ((a / org).rounded(0) * s.chang).toString();
        const rt::Decimal p = a / org * s.chang;
        // For example, amount 99, unit 10 and chang 1 give 9.9, which becomes "9.90".
        const QString text = p.toString(2);
        // Dropping the fraction cuts the two-decimal text, so its rounding comes first.
        if (s.weishu == 0) return text.left(text.indexOf(u'.'));
        return text;
    }
    // By percentage the result is amount × chang / 100; for example, 250 at 3 gives 7.5.
    const rt::Decimal p = a * s.chang / rt::Decimal(100);
    if (s.weishu == 1) return p.rounded(0).toString();
    // The drop mode converts with toInt64 and does not round first.
    if (s.weishu == 0) return QString::number(p.toInt64());
    return p.toString(2);
}
