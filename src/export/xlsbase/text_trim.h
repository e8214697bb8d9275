#pragma once
// The writers trim blanks (U+0020 only, not tabs or other white space) from both ends of
// alignment keywords, colour names, sheet names and digit texts.
#include <QString>

inline QString xls_trim_blanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}
