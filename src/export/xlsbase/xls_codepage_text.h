#pragma once
// Texts of the 8-bit records (BIFF5 cells, names, fonts, headers): the bytes of the text in
// the workbook's code page, cut to at most `maxBytes` bytes between two characters, so that a
// record's count field always counts the bytes that follow and a double-byte character is
// never split.
#include "runtime/codepage.h"

#include <QByteArray>
#include <QString>

namespace xls {

// A text of 7-bit characters only: its bytes are the same in every code page.
inline bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

inline QByteArray codePageBytes(const QString &text, int codepage, qsizetype maxBytes)
{
    QByteArray bytes = rt::toCodePage(text, codepage);
    if (bytes.size() <= maxBytes)
        return bytes;
    // Whole characters only: grow the text one character (a surrogate pair counts as one)
    // at a time until the next would not fit.
    QByteArray out;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype len = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QByteArray one = rt::toCodePage(text.mid(at, len), codepage);
        if (out.size() + one.size() > maxBytes)
            break;
        out.append(one);
        at += len;
    }
    return out;
}

} // namespace xls
