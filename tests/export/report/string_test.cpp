// The string service: splitting, joining, replacing, searching, character classes, trimming,
// key-value lists and the conversions for report definitions.
#include "export/report/n_dwr_string.h"

#include <gtest/gtest.h>

namespace {

// A dwr_text without a value. Most calls below answer it with no value, but some map it to 0, an
// empty text or true, as each test states.
const dwr_text null;

// Literals go through UTF-8 so that the Chinese cases compare as proper QStrings.
QString q(const char *utf8) { return QString::fromUtf8(utf8); }
std::vector<QString> list(std::initializer_list<const char *> items)
{
    std::vector<QString> out;
    for (const char *i : items) out.push_back(q(i));
    return out;
}

// The delimiter is matched without regard to case, so "x" splits "aXbxc" into three pieces. A
// trailing delimiter adds no empty last piece, although leading and inner empties are kept. For
// example, "," alone gives one empty piece, and "a,b," gives two.
TEST(StringSplit, ParseToArray)
{
    n_dwr_string s;
    const struct {
        const char *source, *delimiter;
        int count;
        std::initializer_list<const char *> pieces;
    } cases[] = {
        {"a,,b", ",", 3, {"a", "", "b"}},
        {",a", ",", 2, {"", "a"}},
        {"a,b,", ",", 2, {"a", "b"}},
        {",", ",", 1, {""}},
        {"a", ",", 1, {"a"}},
        {" a ", ",", 1, {" a "}},
        {"aXbxc", "x", 3, {"a", "b", "c"}},
        {"a::b", "::", 2, {"a", "b"}},
        {"a,b", "", 1, {"a,b"}},   // an empty delimiter is found nowhere
    };
    for (const auto &c : cases) {
        std::vector<QString> out;
        EXPECT_EQ(s.of_parsetoarray(q(c.source), q(c.delimiter), out), c.count) << c.source;
        EXPECT_EQ(out, list(c.pieces)) << c.source;
    }
}

// An empty or all-blank source stores nothing and returns 0. A shorter result overwrites only the
// leading slots: "a" replaces "x" and leaves "y" and "z" in place. A null source or delimiter
// gives no value.
TEST(StringSplit, ParseToArrayLeavesWhatItDoesNotStore)
{
    n_dwr_string s;
    std::vector<QString> out = list({"x", "y", "z"});
    EXPECT_EQ(s.of_parsetoarray(QString(), q(","), out), 0);
    EXPECT_EQ(s.of_parsetoarray(q("   "), q(","), out), 0);
    EXPECT_EQ(out, list({"x", "y", "z"}));
    EXPECT_EQ(s.of_parsetoarray(q("a"), q(","), out), 1);
    EXPECT_EQ(out, list({"a", "y", "z"}));
    EXPECT_FALSE(s.of_parsetoarray(null, q(","), out).has_value());
    EXPECT_FALSE(s.of_parsetoarray(q("a"), null, out).has_value());
}

// The token is cut from the source together with its separator. When the separator is absent, the
// whole source is the token and the source is left empty. This match respects case, so "x" does
// not split "abXcd".
TEST(StringSplit, GetTokenAndStringToArray)
{
    n_dwr_string s;
    const struct {
        const char *source, *separator, *token, *rest;
    } cases[] = {
        {"ab,cd", ",", "ab", "cd"}, {"ab", ",", "ab", ""}, {",cd", ",", "", "cd"},
        {"ab;;cd", ";;", "ab", "cd"}, {"abXcd", "x", "abXcd", ""}, {"ab,cd", "", "ab,cd", ""},
    };
    for (const auto &c : cases) {
        dwr_text source = q(c.source);
        EXPECT_EQ(s.of_gettoken(source, q(c.separator)), q(c.token)) << c.source;
        EXPECT_EQ(source, q(c.rest)) << c.source;
    }
    // A null separator gives no value and leaves the source as it was.
    dwr_text kept = q("a,b");
    EXPECT_FALSE(s.of_gettoken(kept, null).has_value());
    EXPECT_EQ(kept, q("a,b"));

    // Unlike of_parsetoarray, the target is replaced as a whole. The old entry goes, an empty
    // source leaves it empty, and a single blank is kept as one piece.
    std::vector<QString> out = list({"old"});
    EXPECT_EQ(s.of_stringtoarray(q("a,b,"), q(","), out), 2);
    EXPECT_EQ(out, list({"a", "b"}));
    EXPECT_EQ(s.of_stringtoarray(q("a,,b"), q(","), out), 3);
    EXPECT_EQ(out, list({"a", "", "b"}));
    EXPECT_EQ(s.of_stringtoarray(q(""), q(","), out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(s.of_stringtoarray(q(" "), q(","), out), 1);
    EXPECT_EQ(out, list({" "}));
    EXPECT_EQ(s.of_stringtoarray(null, q(","), out), 0);
    // The band list of a report, split at its tabs.
    EXPECT_EQ(s.of_stringtoarray(q("header\tdetail\tsummary\tfooter"), q("\t"), out), 4);
    // Empty and null separators end.
    EXPECT_EQ(s.of_stringtoarray(q("a,b"), q(""), out), 1);
    // A null separator still yields the whole text as one piece.
    EXPECT_EQ(s.of_stringtoarray(q("a,b"), null, out), 1);
    EXPECT_EQ(out, list({"a,b"}));
}

// An empty array or a null separator returns -1 and leaves the target untouched. Empty elements
// are skipped while joining, so {"a", "", "b"} gives "a,b" and all-empty elements give "".
TEST(StringSplit, ArrayToString)
{
    n_dwr_string s;
    QString target = q("untouched");
    EXPECT_EQ(s.of_arraytostring({}, q(","), target), -1);
    EXPECT_EQ(s.of_arraytostring(list({"a"}), null, target), -1);
    EXPECT_EQ(target, "untouched");
    EXPECT_EQ(s.of_arraytostring(list({"a", "", "b"}), q(","), target), 1);
    EXPECT_EQ(target, "a,b");
    EXPECT_EQ(s.of_arraytostring(list({"", ""}), q(","), target), 1);
    EXPECT_EQ(target, "");
}

// Without the flag, case is ignored; false makes matching respect case. Replaced text is not
// searched again, so "b" to "bb" ends as "abbc". Matches are taken left to right without overlap,
// so "aaa" with "aa" gives "ba".
TEST(StringSplit, GlobalReplace)
{
    n_dwr_string s;
    EXPECT_EQ(s.of_globalreplace(q("aAa"), q("a"), q("b")), q("bbb"));
    EXPECT_EQ(s.of_globalreplace(q("aAa"), q("a"), q("b"), false), q("bAb"));
    EXPECT_EQ(s.of_globalreplace(q("abc"), q("b"), q("bb"), false), q("abbc"));
    EXPECT_EQ(s.of_globalreplace(q("aaa"), q("aa"), q("b"), false), q("ba"));
    EXPECT_EQ(s.of_globalreplace(q("abc"), q("x"), q("y"), true), q("abc"));
    EXPECT_EQ(s.of_globalreplace(q("AbC"), q("b"), q("xBx")), q("AxBxC"));
    EXPECT_EQ(s.of_globalreplace(q("abc"), q(""), q("y")), q("abc")) << "an empty old text ends";
    EXPECT_FALSE(s.of_globalreplace(q("abc"), q("b"), null).has_value());
    EXPECT_FALSE(s.of_globalreplace(q("abc"), q("b"), q("c"), dwr_bool()).has_value());
}

// The start is a 1-based position; 0 searches from the end. In "abcabc", start 3 finds "abc" at 1
// because the match at 4 begins after the start. Start 100 is treated as the end, giving 4, while
// a negative start gives 0. The match respects case.
TEST(StringSearch, LastPositionAndCount)
{
    n_dwr_string s;
    const struct {
        const char *source, *target;
        qint32 start, pos;
    } last[] = {
        {"abcabc", "abc", 3, 1}, {"abcabc", "abc", 4, 4}, {"abcabc", "abc", 100, 4}, {"abcabc", "abc", -1, 0},
        {"abcabc", "bc", 0, 5}, {"abcabc", "cab", 3, 3}, {"ABC", "abc", 0, 0}, {"", "a", 0, 0}, {"abc", "", 0, 0},
    };
    for (const auto &c : last) EXPECT_EQ(s.of_lastpos(q(c.source), q(c.target), c.start), c.pos) << c.source << c.start;
    EXPECT_EQ(s.of_lastpos(q("abcabc"), q("abc")), 4);
    EXPECT_FALSE(s.of_lastpos(q("abc"), q("a"), dwr_long()).has_value());
    EXPECT_FALSE(s.of_lastpos(null, q("a")).has_value());

    // Occurrences do not overlap: "aaaa" holds two "aa" and "aaa" one. Case is ignored by default
    // and by true; false makes "abc" miss "Abc" and "aBC".
    EXPECT_EQ(s.of_countoccurrences(q("aaaa"), q("aa")), 2);
    EXPECT_EQ(s.of_countoccurrences(q("aaa"), q("aa")), 1);
    EXPECT_EQ(s.of_countoccurrences(q("Abc aBC"), q("abc")), 2);
    EXPECT_EQ(s.of_countoccurrences(q("Abc aBC"), q("abc"), false), 0);
    EXPECT_EQ(s.of_countoccurrences(q("Abc aBC"), q("abc"), true), 2);
    EXPECT_EQ(s.of_countoccurrences(q(""), q("a")), 0);
    EXPECT_EQ(s.of_countoccurrences(q("abc"), q("")), 0) << "an empty search text ends";
    EXPECT_FALSE(s.of_countoccurrences(q("abc"), null).has_value());
}

// Each class judges the whole text. Only lower and upper accept "", and they fail only when a
// letter of the other case appears, so digits and Chinese pass. Letters, printable and whitespace
// are limited to the characters listed: é, U+3000 and Chinese all fail. Number means digits alone,
// with no sign, point, space or separator.
TEST(StringClasses, WholeTextTests)
{
    n_dwr_string s;
    using Test = dwr_bool (n_dwr_string::*)(const dwr_text &);
    const struct {
        const char *name;
        Test test;
        std::initializer_list<const char *> pass, fail;
    } cases[] = {
        {"lower", &n_dwr_string::of_islower, {"", "abc", "12-", "中文"}, {"aB"}},
        {"upper", &n_dwr_string::of_isupper, {"", "ABC", "12", "中文"}, {"Abc"}},
        {"whitespace", &n_dwr_string::of_iswhitespace, {"\t", " \r\n\v\f\b"}, {"", "a ", "\u3000"}},
        {"alpha", &n_dwr_string::of_isalpha, {"abcXYZ"}, {"", "a1", "é", "中"}},
        {"alphanum", &n_dwr_string::of_isalphanum, {"a1"}, {"", "a_1", "中"}},
        {"space", &n_dwr_string::of_isspace, {"   "}, {"", " a "}},
        {"punctuation", &n_dwr_string::of_ispunctuation, {",.!?", "\"':;"}, {"", "a b.", "-"}},
        {"printable", &n_dwr_string::of_isprintable, {"   ", "~", "a b"}, {"", "\t", "\x7f", "中"}},
        {"format", &n_dwr_string::of_isformat, {"_", "$#,@"}, {"", "#0", "a", " "}},
        {"comparison", &n_dwr_string::of_iscomparisonoperator, {"<>", ">=", "=<", "<<<"}, {"", "!=", "< 1"}},
        {"arithmetic", &n_dwr_string::of_isarithmeticoperator, {"()*+-/^", "+-", "(("}, {"", "%", "(a+b)"}},
        {"num", &n_dwr_string::of_isnum, {"007"}, {"", "-1", "1.5", "1 2", "1,000", "1e5"}},
    };
    for (const auto &c : cases) {
        for (const char *p : c.pass) EXPECT_EQ((s.*c.test)(q(p)), true) << c.name << " '" << p << "'";
        for (const char *f : c.fail) EXPECT_EQ((s.*c.test)(q(f)), false) << c.name << " '" << f << "'";
        EXPECT_FALSE((s.*c.test)(null).has_value()) << c.name;
    }
    // Both null and "" count as empty; a single blank does not.
    EXPECT_TRUE(s.of_isempty(null));
    EXPECT_TRUE(s.of_isempty(q("")));
    EXPECT_FALSE(s.of_isempty(q(" ")));
}

TEST(StringTrim, PaddingAndTrimming)
{
    n_dwr_string s;
    // Spaces are added up to the given total length. A negative length leaves the text as it is,
    // and a null length gives no value.
    EXPECT_EQ(s.of_padleft(q("ab"), 5), q("   ab"));
    EXPECT_EQ(s.of_padright(q("ab"), 5), q("ab   "));
    EXPECT_EQ(s.of_padleft(q("ab"), -1), q("ab"));
    EXPECT_EQ(s.of_padright(q(""), 3), q("   "));
    EXPECT_FALSE(s.of_padleft(q("ab"), dwr_long()).has_value());

    const QString mixed = q("\t  \rab c\t \r\n");
    // The first flag removes spaces, and the second removes characters outside the printable
    // range, such as tab, CR, LF and Chinese. With only the second flag, the left trim of the
    // mixed text stops at its first space.
    EXPECT_EQ(s.of_lefttrim(mixed, true, true), q("ab c\t \r\n"));
    EXPECT_EQ(s.of_righttrim(mixed, true, true), q("\t  \rab c"));
    EXPECT_EQ(s.of_lefttrim(mixed, false, true), q("  \rab c\t \r\n"));
    EXPECT_EQ(s.of_righttrim(q("ab \r\n"), false, true), q("ab "));
    EXPECT_EQ(s.of_trim(mixed, true, true), q("ab c"));
    EXPECT_EQ(s.of_trim(q("中文"), true, true), q(""));
    EXPECT_EQ(s.of_trim(q("中a b文"), false, true), q("a b"));
    EXPECT_EQ(s.of_trim(q("中文"), true, false), q("中文"));
    EXPECT_EQ(s.of_trim(q("   ")), q(""));
    EXPECT_EQ(s.of_lefttrim(q("  a ")), q("a "));
    EXPECT_EQ(s.of_righttrim(q("  a ")), q("  a"));
    EXPECT_EQ(s.of_trim(q(" a "), false), q(" a "));
    EXPECT_EQ(s.of_trim(q(" a "), false, false), q(" a "));
    EXPECT_FALSE(s.of_trim(q("a"), dwr_bool(), false).has_value());
    EXPECT_FALSE(s.of_lefttrim(q("a"), false, dwr_bool()).has_value());
    // Only printable characters survive, so tabs, line breaks and Chinese go while the space
    // stays. of_removewhitespace drops the whitespace class anywhere in the text but keeps U+3000
    // and Chinese.
    EXPECT_EQ(s.of_removenonprint(q("a\tb\r\nc 中")), q("abc "));
    EXPECT_EQ(s.of_removewhitespace(q(" a\t\n\r\v\f\bb\u3000中 ")), q("ab\u3000中"));
    EXPECT_EQ(s.of_removewhitespace(q(" \t ")), q(""));
}

// Keys match without regard to case and must start the list or follow the separator directly. ";
// key=2" is therefore not found, and neither is "mykey" for "key". The value is trimmed, so "key
// = v w " gives "v w". A missing key, a key without "=" or an empty key gives "".
TEST(StringKeyValues, GetAndSet)
{
    n_dwr_string s;
    const struct {
        const char *list, *key, *separator, *value;
    } get[] = {
        {"Name=Tom;Age=3", "name", ";", "Tom"},
        {"name=Tom;AGE=3", "Age", ";", "3"},
        {"a=1;key  = v w ;b=2", "key", ";", "v w"},
        {"a=1;key=", "key", ";", ""},
        {"a=1;key=;b=2", "key", ";", ""},
        {"a=1", "key", ";", ""},
        {"key;a=1", "key", ";", ""},
        {"mykey=1;key=2", "key", ";", "2"},
        {"a=1; key=2", "key", ";", ""},
        {"a=1||key=2||b=3", "key", "||", "2"},
        {"a=1;key=2", "", ";", ""},
    };
    for (const auto &c : get) EXPECT_EQ(s.of_getkeyvalue(q(c.list), q(c.key), q(c.separator)), q(c.value)) << c.list;
    EXPECT_FALSE(s.of_getkeyvalue(null, q("a"), q(";")).has_value());

    // Setting returns 1 and replaces everything up to the next separator; an absent or empty key
    // returns -1. Unlike reading, setting also rewrites "mykey" for "key". A new value that
    // contains "key=" is written only once.
    const struct {
        const char *list, *key, *value, *separator;
        int result;
        const char *after;
    } set[] = {
        {"a=1;key=2;b=3", "key", "9", ";", 1, "a=1;key=9;b=3"},
        {"a=1;key= 2", "key", "9", ";", 1, "a=1;key=9"},
        {"mykey=1;key=2", "key", "9", ";", 1, "mykey=9;key=9"},
        {"a=1", "key", "9", ";", -1, "a=1"},
        {"a=1;key=2;b=3", "key", "", ";", 1, "a=1;key=;b=3"},
        // A value that holds its own key is not replaced again and again.
        {"key=1;b=2", "key", "key=x", ";", 1, "key=key=x;b=2"},
        {"a=1", "", "x", ";", -1, "a=1"},
    };
    for (const auto &c : set) {
        dwr_text list = q(c.list);
        EXPECT_EQ(s.of_setkeyvalue(list, q(c.key), q(c.value), q(c.separator)), c.result) << c.list;
        EXPECT_EQ(list, q(c.after)) << c.list;
    }
    // A null value gives no value and leaves the list unchanged.
    dwr_text list = q("a=1");
    EXPECT_FALSE(s.of_setkeyvalue(list, q("a"), null, q(";")).has_value());
    EXPECT_EQ(list, q("a=1"));
}

TEST(StringKeyValues, QuoteAndWordCapitals)
{
    n_dwr_string s;
    // Inner quotes are kept as they are, not escaped.
    EXPECT_EQ(s.of_quote(q("")), q("\"\""));
    EXPECT_EQ(s.of_quote(q("a\"b")), q("\"a\"b\""));
    EXPECT_FALSE(s.of_quote(null).has_value());
    const struct {
        const char *in, *out;
    } caps[] = {
        {"HELLO WORLD", "Hello World"}, {"x", "X"}, {"3abc", "3Abc"}, {"a-b.c", "A-B.C"}, {"éa", "éA"},
        {"o'brien", "O'brien"}, {"'abc", "'abc"}, {"", ""},
    };
    for (const auto &c : caps) EXPECT_EQ(s.of_wordcap(q(c.in)), q(c.out)) << c.in;
    EXPECT_FALSE(s.of_wordcap(null).has_value());
}

// Trailing spaces and trailing blank lines are removed, while leading blank lines stay. Lines are
// split at "\r\n" only: an inner blank line loses its spaces, but spaces before a lone "\n" are
// kept. Both method names give the same results, and null gives "".
TEST(StringConversions, TrailingBlanksAndEmptyLines)
{
    n_dwr_string s;
    const struct {
        const char *in, *out;
    } cases[] = {
        {"ab  \r\n   \r\n", "ab"},
        {"\r\nab", "\r\nab"},
        {"a\r\n  \r\nb", "a\r\n\r\nb"},
        {"a  \nb  ", "a  \nb"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.of_remove_last_spaces_and_empty_rows(q(c.in)), q(c.out)) << c.in;
        EXPECT_EQ(s.of_remove_last_spaces_empty_rows(q(c.in)), q(c.out)) << c.in;
    }
    EXPECT_EQ(s.of_remove_last_spaces_and_empty_rows(null), q(""));
}

TEST(StringConversions, EscapesForExpressionsAndTexts)
{
    n_dwr_string s;
    // Tilde, double and single quotes each get a tilde prefix, and null gives "". For texts, "&"
    // and "~" are doubled and a double quote gets a tilde, while a single quote stays; null gives
    // no value there.
    EXPECT_EQ(s.of_text_for_expression(null), q(""));
    EXPECT_EQ(s.of_text_for_expression(q("")), q(""));
    EXPECT_EQ(s.of_text_for_expression(q("a~b\"c'd")), q("a~~b~\"c~'d"));
    EXPECT_EQ(s.of_text_for_expression(q("~\"")), q("~~~\""));
    EXPECT_FALSE(s.of_text_for_text(null).has_value());
    EXPECT_EQ(s.of_text_for_text(q("")), q(""));
    EXPECT_EQ(s.of_text_for_text(q("a&b~c\"d'")), q("a&&b~~c~\"d'"));
}

TEST(StringConversions, CyrillicCodePages)
{
    n_dwr_string s;
    // Each case is a single UTF-16 unit, and code reads the first one back.
    auto code = [](const dwr_text &t) { return int(t->at(0).unicode()); };
    auto one = [](int c) { return QString(QChar(char16_t(c))); };
    const struct {
        int in, out;
    } win2dos[] = {{192, 128}, {239, 175}, {240, 224}, {255, 239}, {256, 240}, {220, 156}, {191, 191}, {257, 257}, {0x4E2D, 0x4E2D}, {65, 65}};
    for (const auto &c : win2dos) EXPECT_EQ(code(s.of_win2dos(one(c.in))), c.out) << c.in;
    const struct {
        int in, out;
    } dos2win[] = {{128, 192}, {175, 239}, {176, 176}, {203, 203}, {204, 220}, {223, 239}, {224, 240}, {239, 255}, {240, 256}, {241, 241}};
    for (const auto &c : dos2win) EXPECT_EQ(code(s.of_dos2win(one(c.in))), c.out) << c.in;
    // 210 goes up 16 to 226, and 226 comes back down 64 to 162.
    EXPECT_EQ(code(s.of_win2dos(s.of_dos2win(one(210)))), 162) << "204 to 223 come back 48 lower";
    EXPECT_EQ(s.of_win2dos(q("")), q(""));
    EXPECT_FALSE(s.of_dos2win(null).has_value());
}

} // namespace
