#pragma once
// Code-page conversion between the program's text (UTF-16) and the byte forms of Windows code
// pages, through iconv. Code page 0 stands for the system's ANSI code page, which for this
// system is 936 (simplified Chinese, GBK).
#include <QByteArray>
#include <QString>

namespace rt {

constexpr int AnsiCodePage = 936;

// The iconv name of a Windows code page (0 = the ANSI code page); empty when unknown.
QByteArray codePageName(int codepage);

// Text to the bytes of `codepage`. A character the code page lacks becomes `defaultChar`, once
// per character (a pair of surrogates counts as one), and sets *usedDefault when given.
// An unknown code page converts nothing and gives an empty result.
QByteArray toCodePage(const QString &text, int codepage = 0, char defaultChar = '?',
                      bool *usedDefault = nullptr);

// Bytes of `codepage` to text. A byte sequence the code page does not define becomes U+FFFD.
QString fromCodePage(const QByteArray &bytes, int codepage = 0);

// UTF-16LE bytes (two per unit, low byte first, a last odd byte ignored) to text and back.
QString fromUtf16le(const QByteArray &bytes);
QByteArray toUtf16le(const QString &text);

} // namespace rt
