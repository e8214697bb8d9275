#pragma once
// Conversion between the program's text and UTF-16LE byte strings, and from UTF-16LE to the
// text a Windows code page can hold.
//
// The program's text already is UTF-16, so text to UTF-16LE with code page 0 is a lossless
// copy: no character of a member's name is lost on its way into the file. Only the way back to
// a code page (of_unicode2ansi) replaces what that code page lacks, with "?" or the given
// character.
#include <QByteArray>
#include <QString>

class n_cst_unicode {
public:
    // UTF-16LE bytes of the text, no terminating zero unit; an empty text gives an empty (not
    // null) byte string.
    QByteArray of_ansi2unicode(const QString &as_value);
    // The same into `out`, whose memory is used again: the cell writers convert every text.
    static void to_utf16le(const QString &as_value, QByteArray &out);
    // With a code page other than 0: the text's bytes in the ANSI code page, read as text of
    // `ai_codepage`, so that bytes written for that code page show as its characters; 0 is
    // the lossless copy above.
    QByteArray of_ansi2unicode(const QString &as_value, int ai_codepage);
    // UTF-16LE bytes (a last odd byte ignored) to text through the code page: a character it
    // lacks becomes `ac_default_char` ("?" in the shorter forms); the bytes are read back as
    // text of the ANSI code page.
    QString of_unicode2ansi(const QByteArray &a_value, int ai_codepage, char ac_default_char);
    QString of_unicode2ansi(const QByteArray &a_value, int ai_codepage);
    QString of_unicode2ansi(const QByteArray &a_value);
};
