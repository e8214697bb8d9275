#pragma once
// Integer bit work through texts of binary digits ("0" and "1", most significant digit first).
// Numbers are longs of 0 to 2,147,483,647; widths are at least 1.
#include <QString>

// The binary digits of `al_num`, without leading zeros but always at least two characters:
// 0 gives "00", 1 gives "01", 2 gives "10".
QString of_dectobin(long al_num);

// The binary digits of `al_num` fitted to `al_len` characters (see of_bintofixlen).
QString of_dectobin_fixlen(long al_num, long al_len);

// `as_num` fitted to `al_len` characters: left-padded with "0" when shorter, cut to its
// rightmost (low-order) characters when longer. The characters are not checked.
QString of_bintofixlen(const QString &as_num, long al_len);

// The value of a digit text, first character highest. A decimal digit counts its own value
// (so "12" gives 4), any other character 0; the empty text gives 0.
long of_bintodec(const QString &as_num);

// Bitwise AND and OR of two numbers, worked position by position on their digit texts.
long of_bitand(long al_first, long al_last);
long of_bitor(long al_first, long al_last);
