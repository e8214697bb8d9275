#pragma once
// The string cipher: the SMS window keeps the gateway password enciphered in the
// configuration file. The cipher library is an outside library (outside.h); the one this
// program brings is a reversible cipher of its own, and nothing but get_dbpwd reads its output.
#include "core/outside.h"

#include <memory>

// `in_dbpwd` enciphered under the application's fixed key: the text the library left in a
// 512-character output buffer (512 blanks when it wrote nothing).
QString set_dbpwd(const QString &in_dbpwd);
// The inverse of set_dbpwd: the deciphered text, or the 512 blanks when the library could
// not decipher the input.
QString get_dbpwd(const QString &in_dbpwd);

// The application's own cipher library: each UTF-8 byte of the input is mixed with the key and
// with the enciphered bytes before it, and the result is written as upper-case hexadecimal
// digits. The same input and key always give the same text; deciphering refuses a text that
// is not such digits (false, buffer untouched).
std::unique_ptr<CipherLibrary> make_string_cipher();
