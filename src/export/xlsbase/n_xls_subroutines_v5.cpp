/*
 * Packs numbers into little-endian bytes one byte at a time, folds every kind of line break into a
 * single line feed and turns capital hex text into bytes. The two file-local helpers serve these:
 * codeText gives the type code as it appears in the error boxes, and hexDigit gives the value of
 * one hex character.
 */
#include "export/xlsbase/n_xls_subroutines_v5.h"

#include "runtime/messagebox.h"

#include <cstring>

namespace {

// A zero code becomes an empty text, so the box shows '' and not a NUL character.
QString codeText(char c)
{
    return c ? QString(QChar::fromLatin1(c)) : QString();
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    // Only '0'-'9' and 'A'-'F' have a value, so "ab" packs as 0x00.
    return 0;   // small letters and anything else count 0
}

} // namespace

QString n_xls_subroutines_v5::of_str2xls(const QString &as_str)
{
    // A null text comes back as it is, so null stays distinct from empty for the caller.
    if (as_str.isNull()) return as_str;
    QString s = as_str;
    // A CR run ending in LF collapses to one LF, as repeated pair replacement from the start does.
    // Only the character before a replaced pair can form a new pair, so the search resumes there.
    qsizetype p = 0;
    while ((p = s.indexOf(QLatin1String("\r\n"), p)) >= 0) {
        s.replace(p, 2, QChar(u'\n'));
        // Worked case: "\r\r\n" matches at 1 and becomes "\r\n"; the search steps back to 0,
        // matches again and leaves "\n".
        p = qMax<qsizetype>(0, p - 1);
    }
    // Only lone CRs are left after the pair pass.
    s.replace(QChar(u'\r'), QChar(u'\n'));
    return s;
}

QByteArray n_xls_subroutines_v5::of_pack(char ac_conv_type, double ad_val)
{
    if (ac_conv_type != 'd') {
        rt::messagebox(QStringLiteral("错误"),
                       QStringLiteral("参数类型错误of_pack('") + codeText(ac_conv_type) + QStringLiteral("',double)"));
        return QByteArray(8, '\0');
    }
    quint64 bits;
    // Shifting the copied bits out low byte first gives little-endian output whatever the host
    // byte order.
    std::memcpy(&bits, &ad_val, 8);
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = char((bits >> (8 * i)) & 0xFF);
    return out;
}

QByteArray n_xls_subroutines_v5::of_pack(char ac_conv_type, quint32 al_val)
{
    int width;
    switch (ac_conv_type) {
    case 'v': width = 2; break;
    case 'V': width = 4; break;
    case 'C':
    case 'c': width = 1; break;
    default:
        rt::messagebox(QStringLiteral("错误"),
                       QStringLiteral("非法的参数类型of_pack('") + codeText(ac_conv_type) + QStringLiteral("', ulong)"));
        return QByteArray("", 0);
    }
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i) {
        // Worked case: 0x12345 with 'v' gives 0x45, 0x23; the 0x1 above two bytes is dropped.
        out[i] = char(al_val % 256);
        al_val /= 256;
    }
    return out;
}

QByteArray n_xls_subroutines_v5::of_pack_hex(const QString &as_val)
{
    if (as_val.isEmpty()) return QByteArray();
    QByteArray out;
    out.reserve((as_val.size() + 1) / 2);
    for (qsizetype i = 0; i < as_val.size(); i += 2) {
        const int hi = i + 1 < as_val.size() ? hexDigit(as_val[i]) : 0;
        // On an odd last digit hi is 0 and lo is that digit, so "ABC" gives 0xAB, 0x0C.
        const int lo = i + 1 < as_val.size() ? hexDigit(as_val[i + 1]) : hexDigit(as_val[i]);
        out.append(char(hi * 16 + lo));
    }
    return out;
}
