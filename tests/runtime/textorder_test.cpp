// The reader's order of texts: Chinese by pinyin, blanks and punctuation, digits and Latin
// letters before Chinese, and only equal texts equal.
#include "runtime/textorder.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// The places textRanks gives, as the texts in that order.
QStringList byRanks(const QStringList &texts)
{
    // The string_views made below point into these UTF-8 arrays, so all of them are built before
    // any view is taken, and they live until textRanks has returned.
    std::vector<QByteArray> utf8;
    for (const QString &t : texts) utf8.push_back(t.toUtf8());
    std::vector<std::string_view> views;
    for (const QByteArray &b : utf8) views.emplace_back(b.constData(), size_t(b.size()));
    const std::vector<std::uint32_t> rank = rt::textRanks(views);
    // Sorts the indexes 0..n-1 by rank, not the texts. stable_sort keeps the given order among
    // equal ranks. For example, ranks {3,1,3,2,0} give the order 4,1,3,0,2.
    std::vector<int> order(size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    QStringList out;
    for (int i : order) out << texts[i];
    return out;
}

QStringList byCompare(QStringList texts)
{
    // std::sort may reorder texts that compare equal, but compareText makes only identical texts
    // equal, so the result can still be checked against the expected list.
    std::sort(texts.begin(), texts.end(), rt::textLess);
    return texts;
}

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts) out << QString::fromUtf8(t);
    return out;
}

} // namespace

// Each case gives a and b with the expected sign of compareText(a, b), and "why" names the rule it
// checks.
TEST(TextOrder, PairsCompareAsAReaderLooksThemUp)
{
    struct Case { const char *a, *b; int order; const char *why; };
    const Case cases[] = {
        {"冯", "何", -1, "feng before he (code points put 何 first)"},
        {"刘", "王", -1, "liu before wang (code points put 王 first)"},
        {"张", "张三", -1, "a name before its longer names"},
        {"张三", "张四", -1, "san before si"},
        {"李四", "刘一", -1, "the surname decides first"},
        {" 张", "张", -1, "a blank before every letter"},
        {"9", "A", -1, "digits before Latin letters"},
        {"Zoe", "阿", -1, "Latin letters before Chinese"},
        {"9号", "阿", -1, "digits before Chinese"},
        {"10", "9", -1, "digits are compared one by one"},
        {"000123", "000124", -1, "card numbers keep their order"},
        {"2012-06-01 23:00:00", "2012-06-02 01:00:00", -1, "journal times keep their order"},
        {"abc", "ABC", -1, "small letters just before capitals"},
        {"ABC", "abd", -1, "letter case only after the letters"},
        {"a", "ａ", -1, "the half-width letter just before the full-width one"},
        {"ａ", "b", -1, "width only after the letters"},
        {"e\u0301", "\u00e9", -1, "texts that read the same: code points decide"},
        {"张三", "张三", 0, "equal texts"},
        {"", "", 0, "two empty texts"},
        {"", " ", -1, "the empty text first"},
    };
    // Each pair is checked both ways, so a case also proves the reversed comparison gives the
    // opposite sign (0 stays 0), and that textLess holds exactly when the sign is negative.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(rt::compareText(a, b), c.order);
        EXPECT_EQ(rt::compareText(b, a), -c.order);
        EXPECT_EQ(rt::textLess(a, b), c.order < 0);
    }
}

// Each list given in its order is shuffled, then put in order by compareText and by textRanks.
TEST(TextOrder, ListsSortInTheReadersOrderByEitherWay)
{
    struct Case { const char *what; QStringList sorted; };
    const Case cases[] = {
        {"surnames", list({"阿", "白", "陈", "冯", "何", "李", "刘", "王", "张"})},
        {"names", list({"李四", "刘一", "王五", "王小明", "张", "张三", "张四"})},
        {"mixed", list({" 张三", "(甲)", "1", "10", "2", "9号", "a", "A", "Amy", "Bob", "阿", "张三"})},
        {"numbers as text", list({"000001", "000010", "000100", "010-1", "010-12", "13800000001"})},
        {"times", list({"2012-06-01 09:00:00", "2012-06-01 10:00:00", "2012-06-23 08:00:00", "2013-01-01 00:00:00"})},
        {"equal texts", list({"王五", "王五", "张三", "张三"})},
        {"reading the same", list({"e\u0301", "\u00e9", "f"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The mix is fixed, not random: reversing then rotating by a third turns the nine surnames
        // into 李,何,冯,陈,白,阿,张,王,刘. For a list of two, size/3 is 0, so only the reversal applies.
        QStringList shuffled = c.sorted;
        std::reverse(shuffled.begin(), shuffled.end());
        std::rotate(shuffled.begin(), shuffled.begin() + shuffled.size() / 3, shuffled.end());
        // Both ways of sorting must give back the list exactly as written, including the order of
        // equal and same-reading texts.
        EXPECT_EQ(byCompare(shuffled), c.sorted);
        EXPECT_EQ(byRanks(shuffled), c.sorted);
    }
}

TEST(TextOrder, RanksAreEqualOnlyForEqualTexts)
{
    // Two texts are identical, and two differ only in how é is encoded. The empty text is included
    // to check that it ranks first.
    const QStringList texts = list({"张三", "e\u0301", "张三", "\u00e9", ""});
    std::vector<QByteArray> utf8;
    for (const QString &t : texts) utf8.push_back(t.toUtf8());
    const std::vector<std::string_view> views(utf8.begin(), utf8.end());
    const std::vector<std::uint32_t> rank = rt::textRanks(views);
    // Ranks run densely from 0 in sorted order: "" 0, the decomposed é 1, the precomposed é 2, and
    // 张三 3 for both copies.
    EXPECT_EQ(rank, (std::vector<std::uint32_t>{3, 1, 3, 2, 0}));
    // An empty list of texts gives an empty list of ranks.
    EXPECT_TRUE(rt::textRanks({}).empty());
}

// Texts without letters or Chinese (times, numbers, telephone numbers) are ranked without the
// collation: the same order, checked on many random texts of every blank, digit and punctuation
// mark, on texts of one shape (digits in the same places, the same marks between them), and on
// both beside a Chinese text.
TEST(TextOrder, TextsWithoutLettersRankAsTheyCompare)
{
    // A fixed seed makes every run build the same texts, so a failure can be repeated.
    std::mt19937 random(20121223);
    QString alphabet;
    // Printable ASCII from the blank up to '~', minus the letters: blanks, digits and punctuation
    // only.
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (!QChar(c).isLetter()) alphabet += QChar(c);
    const auto made = [&](auto next) {
        QStringList texts;
        for (int i = 0; i < 3000; ++i) texts << next();
        return texts;
    };
    // Picks `length` characters from that alphabet, using the random number modulo its size.
    const auto anyOf = [&](int length) {
        QString t;
        for (int k = 0; k < length; ++k) t += alphabet[int(random() % unsigned(alphabet.size()))];
        return t;
    };
    const struct { const char *what; QStringList texts; } cases[] = {
        {"any length", made([&] { return anyOf(int(random() % 6)); })},
        {"one length", made([&] { return anyOf(3); })},
        {"one shape", made([&] {
             QString t = QStringLiteral("2012-06-23 10:00:00 (+1)");
             // Every digit of the template is replaced at random, while marks and blanks stay in
             // place, so all texts share one shape.
             for (int k = 0; k < t.size(); ++k)
                 if (t[k].isDigit()) t[k] = QChar(u'0' + char16_t(random() % 10));
             return t;
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList texts = c.texts;
        EXPECT_EQ(byRanks(texts), byCompare(texts));
        // This text is a strict prefix of the one-shape texts. It must come before every text it
        // begins.
        texts << QStringLiteral("2012-06-23 10:00:0");
        EXPECT_EQ(byRanks(texts), byCompare(texts));
        // With a Chinese text in the list, the ranks must still agree with compareText for the
        // whole mixed list.
        texts << QStringLiteral("张三");
        EXPECT_EQ(byRanks(texts), byCompare(texts));
    }
}
