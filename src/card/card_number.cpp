/*
 * Turns a typed card number into its stored form and names card state codes; both are pure
 * functions of their input and g_cardlen.
 */
#include "card/card_number.h"

#include "core/globals.h"

QString chg_cardno(QString in_sletext)
{
    QString text = in_sletext.trimmed();
    const auto ends_with_sentinel = [&text] {
        // The length of at least 2 keeps mid(1, size - 2) valid. The halfwidth and fullwidth
        // sentinels pair in any mix: ";123？" gives "123".
        return text.size() >= 2 && (text.endsWith(QLatin1Char('?')) || text.endsWith(QChar(0xFF1F)));
    };
    if (text.startsWith(QLatin1Char(';')) && ends_with_sentinel())
        text = text.mid(1, text.size() - 2);
    else if (text.startsWith(QChar(0xFF1B)) && ends_with_sentinel())
        text = text.mid(1, text.size() - 2);

    // With g_cardlen 6, "123" gives 3 and becomes "000123". A longer text gives a negative value
    // and stays as it is.
    const qsizetype missing = g_cardlen - text.size();
    if (missing >= 1) text.prepend(QString(missing, QLatin1Char('0')));
    return text;
}

QString get_cardbz(const QString &vf_card_bz)
{
    if (vf_card_bz == QLatin1String("0")) return QStringLiteral("正常");
    if (vf_card_bz == QLatin1String("1")) return QStringLiteral("冻结");
    if (vf_card_bz == QLatin1String("2")) return QStringLiteral("挂失");
    if (vf_card_bz == QLatin1String("3")) return QStringLiteral("销户");
    return QStringLiteral("卡状态错");
}
