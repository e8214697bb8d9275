#include "export/xlsbase/n_cst_unicode.h"

#include "runtime/codepage.h"

QByteArray n_cst_unicode::of_ansi2unicode(const QString &as_value)
{
    return of_ansi2unicode(as_value, 0);
}

void n_cst_unicode::to_utf16le(const QString &as_value, QByteArray &out)
{
    // The units are read in place: the text is never copied to give it a terminator.
    out.resize(as_value.size() * 2);
    const QChar *in = as_value.constData();
    char *p = out.data();
    for (qsizetype i = 0; i < as_value.size(); ++i) {
        const char16_t u = in[i].unicode();
        p[2 * i] = char(u & 0xFF);
        p[2 * i + 1] = char(u >> 8);
    }
}

QByteArray n_cst_unicode::of_ansi2unicode(const QString &as_value, int ai_codepage)
{
    // The program's text is UTF-16 already: code page 0 copies it unit for unit, so nothing a
    // member typed is lost. Another code page reads the ANSI bytes of the text in that page.
    if (ai_codepage == 0 || ai_codepage == rt::AnsiCodePage) {
        QByteArray out(0, Qt::Uninitialized);
        to_utf16le(as_value, out);
        return out;
    }
    return rt::toUtf16le(rt::fromCodePage(rt::toCodePage(as_value, 0), ai_codepage));
}

QString n_cst_unicode::of_unicode2ansi(const QByteArray &a_value, int ai_codepage, char ac_default_char)
{
    const QByteArray bytes = rt::toCodePage(rt::fromUtf16le(a_value), ai_codepage, ac_default_char);
    return rt::fromCodePage(bytes, 0);
}

QString n_cst_unicode::of_unicode2ansi(const QByteArray &a_value, int ai_codepage)
{
    return of_unicode2ansi(a_value, ai_codepage, '?');
}

QString n_cst_unicode::of_unicode2ansi(const QByteArray &a_value)
{
    return of_unicode2ansi(a_value, 0);
}
