/*
 * Each conversion forwards its arguments unchanged to the member invo_uc, so the overloads without
 * a code page or replacement character leave that choice to invo_uc.
 */
#include "export/xlsbase/n_xls_subroutines_v97.h"

QByteArray n_xls_subroutines_v97::to_unicode(const QString &as_value)
{
    return invo_uc.of_ansi2unicode(as_value);
}

QByteArray n_xls_subroutines_v97::to_unicode(const QString &as_value, int ai_codepage)
{
    return invo_uc.of_ansi2unicode(as_value, ai_codepage);
}

QString n_xls_subroutines_v97::to_ansi(const QByteArray &ab_value, int ai_codepage)
{
    return invo_uc.of_unicode2ansi(ab_value, ai_codepage);
}

QString n_xls_subroutines_v97::to_ansi(const QByteArray &ab_value)
{
    return invo_uc.of_unicode2ansi(ab_value);
}

QString n_xls_subroutines_v97::to_ansi(const QByteArray &ab_value, int ai_codepage, char ac_defaultchar)
{
    return invo_uc.of_unicode2ansi(ab_value, ai_codepage, ac_defaultchar);
}
