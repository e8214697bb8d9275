#include "runtime/textorder.h"

#include <unicode/ucol.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <QByteArray>
#include <algorithm>
#include <array>
#include <numeric>

namespace rt {

namespace {

// The Chinese (China) collation orders Chinese by pinyin but puts Chinese ahead of the Latin
// letters; the lists here read digits and Latin letters first (a name "Amy" before "阿"), so
// Latin is moved in front of Chinese. Made once; one collator serves every thread as long as
// nobody changes it. Without the collation data texts keep the order of their code points.
const UCollator *readerCollator()
{
    static const UCollator *const collator = []() -> const UCollator * {
        UErrorCode e = U_ZERO_ERROR;
        UCollator *c = ucol_open("zh_CN", &e);
        if (U_FAILURE(e)) return nullptr;
        const int32_t scripts[] = {USCRIPT_LATIN, USCRIPT_HAN};
        ucol_setReorderCodes(c, scripts, 2, &e);
        if (U_FAILURE(e)) {
            ucol_close(c);
            return nullptr;
        }
        return c;
    }();
    return collator;
}

bool isPlain(unsigned char b)
{
    return b >= 0x20 && b < 0x7F && !((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// Blanks, punctuation and digits each read as one distinct step of the order, with nothing of
// case or width about them; a text made of them alone reads as the sequence of its characters'
// places. The places, from 1, of those characters (0 for every other byte).
const std::array<std::uint8_t, 256> &plainPlaces()
{
    static const std::array<std::uint8_t, 256> places = [] {
        std::array<std::uint8_t, 256> p{};
        std::vector<QString> chars;
        for (int b = 0; b < 256; ++b)
            if (isPlain(std::uint8_t(b))) chars.push_back(QString(QChar(b)));
        std::stable_sort(chars.begin(), chars.end(), [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
        for (size_t i = 0; i < chars.size(); ++i) p[chars[i].at(0).unicode()] = std::uint8_t(i + 1);
        return p;
    }();
    return places;
}

// Appends the collation key of a text: zero-terminated without a zero inside, so a shorter key
// never stands as the prefix of another.
void appendKey(const UCollator *c, std::string_view utf8, QByteArray &out)
{
    thread_local std::vector<UChar> wide;
    wide.resize(utf8.size() + 1);
    int32_t length = 0;
    UErrorCode e = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), int32_t(wide.size()), &length, utf8.data(), int32_t(utf8.size()), 0xFFFD,
                         nullptr, &e);
    if (U_FAILURE(e)) length = 0;
    const qsizetype at = out.size();
    int32_t room = length * 4 + 16;
    for (;;) {
        out.resize(at + room);
        const int32_t n = ucol_getSortKey(c, wide.data(), length, reinterpret_cast<uint8_t *>(out.data() + at), room);
        if (n <= room) {
            out.resize(at + n);
            return;
        }
        room = n;
    }
}

} // namespace

int compareText(const QString &a, const QString &b)
{
    if (a == b) return 0;
    if (const UCollator *c = readerCollator()) {
        const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                                reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
        if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
    }
    // Texts that read the same: their code points decide, which their UTF-8 bytes follow
    // (UTF-16 units do not, past U+FFFF).
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x < y ? -1 : 1;
}

namespace {

// Texts of one shape: plain, of one length, with the same characters in the same places except
// digits, which may differ (journal times, card numbers). Between two of them the first
// difference is a digit, so their bytes give their order.
bool oneShape(const std::vector<std::string_view> &texts)
{
    if (texts.empty()) return true;
    const std::string_view first = texts.front();
    const auto digit = [](char b) { return b >= '0' && b <= '9'; };
    if (!std::all_of(first.begin(), first.end(), [](char b) { return isPlain(std::uint8_t(b)); })) return false;
    return std::all_of(texts.begin(), texts.end(), [&](std::string_view t) {
        if (t.size() != first.size()) return false;
        for (size_t k = 0; k < t.size(); ++k)
            if (t[k] != first[k] && !(digit(t[k]) && digit(first[k]))) return false;
        return true;
    });
}

// Puts the entries in order and numbers them: equal ranks where `compare` finds them equal,
// unless the texts are known to be distinct.
template <class Entry, class Compare>
std::vector<std::uint32_t> rankSorted(std::vector<Entry> &order, Compare compare, bool distinct)
{
    std::sort(order.begin(), order.end(), [&](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    std::vector<std::uint32_t> rank(order.size(), 0);
    std::uint32_t r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && (distinct || compare(order[i - 1], order[i]) != 0)) ++r;
        rank[order[i].text] = r;
    }
    return rank;
}

} // namespace

std::vector<std::uint32_t> textRanks(const std::vector<std::string_view> &texts, bool distinct)
{
    const size_t n = texts.size();
    if (oneShape(texts)) {
        struct Text { std::uint32_t text; };
        std::vector<Text> order(n);
        for (size_t i = 0; i < n; ++i) order[i].text = std::uint32_t(i);
        return rankSorted(order, [&](Text a, Text b) { return texts[a.text].compare(texts[b.text]); }, distinct);
    }
    struct Entry { std::string_view key; std::uint32_t text; };
    std::vector<Entry> order(n);
    const bool plain = std::all_of(texts.begin(), texts.end(), [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char b) { return isPlain(std::uint8_t(b)); });
    });
    // One key per text, all in one buffer: for plain texts their characters' places, else the
    // collation key; both compare byte by byte.
    QByteArray keys;
    std::vector<qsizetype> at(n + 1, 0);
    if (plain) {
        const auto &places = plainPlaces();
        for (size_t i = 0; i < n; ++i) at[i + 1] = at[i] + qsizetype(texts[i].size());
        keys.resize(at[n]);
        char *out = keys.data();
        for (const std::string_view t : texts)
            for (const char b : t) *out++ = char(places[std::uint8_t(b)]);
    } else {
        const UCollator *c = readerCollator();
        for (size_t i = 0; i < n; ++i) {
            at[i] = keys.size();
            if (c) appendKey(c, texts[i], keys);
        }
        at[n] = keys.size();
    }
    for (size_t i = 0; i < n; ++i)
        order[i] = {std::string_view(keys.constData() + at[i], size_t(at[i + 1] - at[i])), std::uint32_t(i)};
    // Texts that read the same are told apart by their code points (their UTF-8 bytes).
    return rankSorted(order, [&](const Entry &a, const Entry &b) {
        const int k = a.key.compare(b.key);
        return k != 0 ? k : texts[a.text].compare(texts[b.text]);
    }, distinct);
}

} // namespace rt
