#pragma once
// Byte helpers of the workbook and format tests: records are compared as hex strings.
#include <QByteArray>
#include <QString>
#include <string>

namespace biff8test {

// "31 00 1A 00 ..." upper case, one blank between bytes.
inline std::string hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

// The bytes of a hex string; blanks are ignored.
inline QByteArray unhex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// UTF-16LE bytes of a text.
inline QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

inline std::string hex_utf16(const QString &text)
{
    return hex(utf16(text));
}

} // namespace biff8test
