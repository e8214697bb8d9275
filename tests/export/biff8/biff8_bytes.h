#pragma once
// Byte helpers of the workbook and format tests: records are compared as hex strings that
// gtest prints readably.
#include "support/xlstest.h"

#include <QByteArray>
#include <QString>
#include <string>

namespace biff8test {

using xlstest::utf16;

// "31 00 1A 00 ..." upper case, one blank between bytes.
inline std::string hex(const QByteArray &bytes)
{
    return xlstest::hex(bytes).toStdString();
}

inline std::string hex_utf16(const QString &text)
{
    return hex(utf16(text));
}

inline QByteArray unhex(const char *text)
{
    return xlstest::unhex(QString::fromLatin1(text));
}

} // namespace biff8test
