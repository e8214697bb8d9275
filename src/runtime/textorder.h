#pragma once
// The order in which texts are shown to the operator: the one rule behind every sorted list
// and every grid sorted by a text column.
//
// Chinese texts follow their pinyin (阿 < 白 < 陈 < 冯 < 何 < 李 < 刘 < 王 < 张), as a reader
// of a member list looks a name up. Blanks and punctuation come first, then digits, then Latin
// letters, then Chinese; letter case and full or half width are lesser differences ("abc" just
// before "ABC", both before "abd"). Digits are compared one by one, so texts of digits only
// (card numbers, mobile numbers, "yyyy-mm-dd hh:mm:ss" times) keep the order of their
// characters. Two texts that differ but read the same fall back to their code points: only
// equal texts compare equal, so a sort is the same on every run.
//
// Numbers, dates and times held as such are not texts and never come here.
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rt {

// -1, 0 or 1 as `a` comes before, is equal to or comes after `b`.
int compareText(const QString &a, const QString &b);
inline bool textLess(const QString &a, const QString &b) { return compareText(a, b) < 0; }

// The places of many texts (UTF-8) in that order at once, for sorting a grid: rank 0 for the
// first, equal ranks only for equal texts. Each text gets its collation key once instead of at
// every comparison, and texts without letters or Chinese (times, card and telephone numbers)
// are placed by their characters without the collation. `distinct`: the caller knows no two
// of the texts are equal, which spares looking for equal neighbours.
std::vector<std::uint32_t> textRanks(const std::vector<std::string_view> &texts, bool distinct = false);

} // namespace rt
