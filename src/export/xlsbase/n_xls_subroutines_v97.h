#pragma once
// The packing and conversion object every writer holds in its invo_sub: packing from
// n_xls_subroutines_v5, conversions through its own n_cst_unicode.
#include "export/xlsbase/n_cst_unicode.h"
#include "export/xlsbase/n_xls_subroutines_v5.h"

class n_xls_subroutines_v97 : public n_xls_subroutines_v5 {
public:
    n_cst_unicode invo_uc;

    // Lossless UTF-16LE copy of the text (see n_cst_unicode).
    virtual QByteArray to_unicode(const QString &as_value);
    virtual QByteArray to_unicode(const QString &as_value, int ai_codepage);
    // UTF-16LE to text through the code page; "?" for what it lacks.
    virtual QString to_ansi(const QByteArray &ab_value, int ai_codepage);
    virtual QString to_ansi(const QByteArray &ab_value);
    // The same with the replacement character chosen by the caller ("_" for sheet names).
    virtual QString to_ansi(const QByteArray &ab_value, int ai_codepage, char ac_defaultchar);
};
