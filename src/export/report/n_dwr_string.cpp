/*
 * Implements the string service's text operations using the 1-based pos, mid, left, right, replace
 * and blank-trimming helpers of the dwr namespace. Most members check their optional arguments
 * first, so a null input gives a null result (or 0, -1 or false where the return type is not
 * optional) before any work is done. Case-insensitive operations search lowered or uppercased
 * copies but cut and copy from the original text, so results keep the source's letter case.
 * Several overloads only supply default flags and forward to the fullest form. The
 * report-definition conversions are built by chaining of_parsetoarray, of_righttrim and
 * of_globalreplace.
 */
#include "export/report/n_dwr_string.h"

#include "export/report/dwr_text_ops.h"

using namespace dwr;

// ---------------------------------------------------------------------------------------------
// Splitting, joining, replacing

dwr_long n_dwr_string::of_parsetoarray(const dwr_text &as_source, const dwr_text &as_delimiter, std::vector<QString> &as_array)
{
    if (!as_source || !as_delimiter) return std::nullopt;
    if (trim_blanks(*as_source).isEmpty()) return 0;
    const QString &src = *as_source;
    // The delimiter is found in any letter case because matching runs on uppercased copies, but
    // each piece is cut from the original source and keeps its own case.
    const QString upperSource = src.toUpper();
    const QString upperDelimiter = as_delimiter->toUpper();
    const qint32 delimiterLength = qint32(as_delimiter->size());
    // Grows the array only when a piece lands past its end and never shrinks it; count is 1-based,
    // so piece n goes to element n - 1.
    auto store = [&](qint32 count, const QString &piece) {
        if (as_array.size() < size_t(count)) as_array.resize(size_t(count));
        as_array[size_t(count - 1)] = piece;
    };
    qint32 found = pos(upperSource, upperDelimiter, 1);
    // With no delimiter at all, the whole source becomes element 1 and the count is 1.
    if (found == 0) {
        store(1, src);
        return 1;
    }
    qint32 count = 0;
    qint32 start = 1;
    // Empty pieces between two delimiters, or before a leading one, are stored. Example with
    // delimiter ",": ",a,,b" gives "", "a", "" and "b", count 4.
    while (found > 0) {
        store(++count, mid(src, start, found - start));
        start = found + delimiterLength;
        found = pos(upperSource, upperDelimiter, start);
    }
    // Only an empty piece after the last delimiter is dropped, so "a,b," gives 2 pieces, not 3.
    const QString last = mid(src, start);
    if (!last.isEmpty()) store(++count, last);
    return count;
}

dwr_text n_dwr_string::of_gettoken(dwr_text &as_source, const dwr_text &as_separator)
{
    if (!as_source || !as_separator) return std::nullopt;
    const qint32 p = pos(*as_source, *as_separator, 1);
    // When no separator is found, the whole source is the token and the source is emptied, which
    // is what ends of_stringtoarray's loop.
    if (p == 0) {
        const QString result = *as_source;
        as_source = QString();
        return result;
    }
    const QString result = left(*as_source, p - 1);
    // Keeps what follows the separator: source length minus separator position minus separator
    // length plus 1 characters. Example: "ab,cd" with "," gives p 3, token "ab", and right(5 - 3 -
    // 1 + 1 = 2) leaves "cd".
    as_source = right(*as_source, qint32(as_source->size()) - p - qint32(as_separator->size()) + 1);
    return result;
}

int n_dwr_string::of_stringtoarray(const dwr_text &as_source, const dwr_text &as_separator, std::vector<QString> &as_result)
{
    // The result is cleared first, so a null or empty source gives 0 and an empty array.
    as_result.clear();
    dwr_text copy = as_source;
    // Without a separator the whole source is the one token (taking tokens would never shorten it).
    if (copy && !copy->isEmpty() && !as_separator) {
        as_result.push_back(*copy);
        return 1;
    }
    int count = 0;
    // Each of_gettoken call removes at least the separator or the rest of the text, so the loop
    // ends. Consecutive separators give empty tokens: "a,,b" gives "a", "" and "b".
    while (copy && !copy->isEmpty()) {
        as_result.push_back(of_gettoken(copy, as_separator).value_or(QString()));
        ++count;
    }
    return count;
}

int n_dwr_string::of_arraytostring(const std::vector<QString> &as_source, const dwr_text &as_delimiter, QString &as_ref_string)
{
    if (!as_delimiter || as_source.empty()) return -1;
    as_ref_string = QString();
    for (const QString &element : as_source) {
        // Empty elements add neither text nor a delimiter: ["a", "", "b"] with "," gives "a,b". If
        // every element is empty, the result is "" and the return value is still 1.
        if (element.isEmpty()) continue;
        if (as_ref_string.isEmpty()) as_ref_string = element;
        else as_ref_string += *as_delimiter + element;
    }
    return 1;
}

dwr_text n_dwr_string::of_globalreplace(const dwr_text &as_source, const dwr_text &as_old, const dwr_text &as_new, const dwr_bool &ab_ignorecase)
{
    if (!as_source || !as_old || !as_new || !ab_ignorecase) return std::nullopt;
    QString source = *as_source;
    const qint32 newLength = qint32(as_new->size());
    // When ignoring case, both texts are lowered only to find matches; the replacement is made in
    // the original source, so text outside the matches keeps its case.
    const QString old = *ab_ignorecase ? as_old->toLower() : *as_old;
    QString search = *ab_ignorecase ? source.toLower() : source;
    qint32 p = pos(search, old, 1);
    while (p > 0) {
        source = replace(source, p, qint32(as_old->size()), *as_new);
        search = *ab_ignorecase ? source.toLower() : source;
        // The next search starts after the inserted text, so a new value that contains the old one
        // is not replaced again. Example: "aXa", old "x", new "xx", ignoring case: the match at 2
        // gives "axxa", the search resumes at 4 and finds nothing, and the result is "axxa".
        p = pos(search, old, p + newLength);
    }
    return source;
}

dwr_text n_dwr_string::of_globalreplace(const dwr_text &as_source, const dwr_text &as_old, const dwr_text &as_new)
{
    if (!as_source || !as_old || !as_new) return std::nullopt;
    return of_globalreplace(as_source, as_old, as_new, true);
}

// ---------------------------------------------------------------------------------------------
// Searching and counting

dwr_long n_dwr_string::of_lastpos(const dwr_text &as_source, const dwr_text &as_target, const dwr_long &al_start)
{
    if (!as_source || !as_target || !al_start) return std::nullopt;
    if (as_source->isEmpty()) return 0;
    // A start of 0 means the last character.
    qint32 start = *al_start == 0 ? qint32(as_source->size()) : *al_start;
    for (qint32 cnt = start; cnt >= 1; --cnt)
        if (pos(*as_source, *as_target, cnt) == cnt) return cnt;
    return 0;
}

dwr_long n_dwr_string::of_lastpos(const dwr_text &as_source, const dwr_text &as_target)
{
    if (!as_source || !as_target) return std::nullopt;
    // Starting at the text's length searches the whole text, as a start of 0 does.
    return of_lastpos(as_source, as_target, qint32(as_source->size()));
}

dwr_long n_dwr_string::of_countoccurrences(const dwr_text &as_source, const dwr_text &as_target)
{
    if (!as_source || !as_target) return std::nullopt;
    // Without the flag, counting ignores letter case.
    return of_countoccurrences(as_source, as_target, true);
}

dwr_long n_dwr_string::of_countoccurrences(const dwr_text &as_source, const dwr_text &as_target, const dwr_bool &ab_ignorecase)
{
    if (!as_source || !as_target || !ab_ignorecase) return std::nullopt;
    const QString source = *ab_ignorecase ? as_source->toLower() : *as_source;
    const QString target = *ab_ignorecase ? as_target->toLower() : *as_target;
    const qint32 length = qint32(target.size());
    qint32 count = 0;
    qint32 p = pos(source, target, 1);
    while (p > 0) {
        ++count;
        // Resuming past each match counts only non-overlapping occurrences: "aaaa" holds "aa" 2
        // times (at 1 and 3), not 3.
        p = pos(source, target, p + length);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Character classes

namespace {

// True when every character of a non-empty text passes; false for the empty text.
template <typename Test>
dwr_bool every_character(const dwr_text &s, Test test)
{
    if (!s) return std::nullopt;
    if (s->isEmpty()) return false;
    for (QChar c : *s)
        if (!test(c.unicode())) return false;
    return true;
}

bool is_letter(char16_t c) { return (c >= 65 && c <= 90) || (c >= 97 && c <= 122); }
bool is_digit(char16_t c) { return c >= 48 && c <= 57; }
bool is_printable(char16_t c) { return c >= 32 && c <= 126; }
bool is_white(char16_t c) { return (c >= 8 && c <= 13) || c == 32; }

} // namespace

dwr_bool n_dwr_string::of_islower(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    // Compares the text with its lowered copy, so a text without letters such as "123", or the
    // empty text, counts as both lower and upper case. The every_character tests instead give
    // false for "".
    return as_source->toLower() == *as_source;
}

dwr_bool n_dwr_string::of_isupper(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    return as_source->toUpper() == *as_source;
}

dwr_bool n_dwr_string::of_iswhitespace(const dwr_text &as_source) { return every_character(as_source, is_white); }

dwr_bool n_dwr_string::of_isalpha(const dwr_text &as_source) { return every_character(as_source, is_letter); }

dwr_bool n_dwr_string::of_isalphanum(const dwr_text &as_source)
{
    return every_character(as_source, [](char16_t c) { return is_letter(c) || is_digit(c); });
}

dwr_bool n_dwr_string::of_isspace(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    if (as_source->isEmpty()) return false;
    // Blank here means whatever trim_blanks removes, not of_iswhitespace's code set. The empty
    // text gives false, matching every_character.
    return trim_blanks(*as_source).isEmpty();
}

dwr_bool n_dwr_string::of_ispunctuation(const dwr_text &as_source)
{
    return every_character(as_source, [](char16_t c) {
        return c == 33 || c == 34 || c == 39 || c == 44 || c == 46 || c == 58 || c == 59 || c == 63;
    });
}

// The only class test that returns a plain bool: a null text counts as empty.
bool n_dwr_string::of_isempty(const dwr_text &as_source) { return !as_source || as_source->isEmpty(); }

dwr_bool n_dwr_string::of_isprintable(const dwr_text &as_source) { return every_character(as_source, is_printable); }

dwr_bool n_dwr_string::of_isformat(const dwr_text &as_source)
{
    // Accepts printable characters other than code 32, letters and digits, so a space makes the
    // text fail even though is_printable accepts it.
    return every_character(as_source, [](char16_t c) { return c >= 33 && c <= 126 && !is_letter(c) && !is_digit(c); });
}

dwr_bool n_dwr_string::of_iscomparisonoperator(const dwr_text &as_source)
{
    return every_character(as_source, [](char16_t c) { return c == 60 || c == 61 || c == 62; });
}

dwr_bool n_dwr_string::of_isarithmeticoperator(const dwr_text &as_source)
{
    return every_character(as_source, [](char16_t c) {
        return c == 40 || c == 41 || c == 42 || c == 43 || c == 45 || c == 47 || c == 94;
    });
}

dwr_bool n_dwr_string::of_isnum(const dwr_text &as_source) { return every_character(as_source, is_digit); }

// ---------------------------------------------------------------------------------------------
// Trimming and padding

dwr_text n_dwr_string::of_padleft(const dwr_text &as_source, const dwr_long &al_length)
{
    if (!as_source || !al_length) return std::nullopt;
    // A text at least as long as the requested length is returned whole, never cut; a zero or
    // negative length also returns the source. Example: "ab" padded to 5 becomes three spaces
    // followed by "ab".
    if (as_source->size() >= *al_length) return as_source;
    return QString(*al_length - as_source->size(), u' ') + *as_source;
}

dwr_text n_dwr_string::of_padright(const dwr_text &as_source, const dwr_long &al_length)
{
    if (!as_source || !al_length) return std::nullopt;
    if (as_source->size() >= *al_length) return as_source;
    return *as_source + QString(*al_length - as_source->size(), u' ');
}

dwr_text n_dwr_string::of_lefttrim(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    // The shorter overloads remove blanks and keep nonprinting characters.
    return of_lefttrim(as_source, true, false);
}

dwr_text n_dwr_string::of_lefttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces)
{
    if (!as_source || !ab_remove_spaces) return std::nullopt;
    return of_lefttrim(as_source, ab_remove_spaces, false);
}

namespace {

// Drops characters from one end while `drop` holds for the end character.
template <typename Drop>
QString trim_end(QString s, bool atLeft, Drop drop)
{
    // Stops at the first character that drop rejects, or when the text runs out, so a text made
    // only of droppable characters becomes "".
    while (!s.isEmpty()) {
        const char16_t c = (atLeft ? s.front() : s.back()).unicode();
        if (!drop(c)) break;
        if (atLeft) s.remove(0, 1);
        else s.chop(1);
    }
    return s;
}

QString trim_one_end(const QString &s, bool atLeft, bool spaces, bool nonprint)
{
    if (spaces && nonprint)   // stops at the first character from 33 to 126
        return trim_end(s, atLeft, [](char16_t c) { return !is_printable(c) || c == u' '; });
    // Blanks alone are trimmed by dwr's helpers; with neither flag set, the text is returned
    // unchanged.
    if (spaces) return atLeft ? dwr::trim_left_blanks(s) : dwr::trim_right_blanks(s);
    if (nonprint) return trim_end(s, atLeft, [](char16_t c) { return !is_printable(c); });
    return s;
}

} // namespace

dwr_text n_dwr_string::of_lefttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces, const dwr_bool &ab_remove_nonprint)
{
    if (!as_source || !ab_remove_spaces || !ab_remove_nonprint) return std::nullopt;
    return trim_one_end(*as_source, true, *ab_remove_spaces, *ab_remove_nonprint);
}

dwr_text n_dwr_string::of_righttrim(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    return of_righttrim(as_source, true, false);
}

dwr_text n_dwr_string::of_righttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces)
{
    if (!as_source || !ab_remove_spaces) return std::nullopt;
    return of_righttrim(as_source, ab_remove_spaces, false);
}

dwr_text n_dwr_string::of_righttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces, const dwr_bool &ab_remove_nonprint)
{
    if (!as_source || !ab_remove_spaces || !ab_remove_nonprint) return std::nullopt;
    return trim_one_end(*as_source, false, *ab_remove_spaces, *ab_remove_nonprint);
}

dwr_text n_dwr_string::of_trim(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    return of_trim(as_source, true, false);
}

dwr_text n_dwr_string::of_trim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces)
{
    if (!as_source || !ab_remove_spaces) return std::nullopt;
    return of_trim(as_source, ab_remove_spaces, false);
}

dwr_text n_dwr_string::of_trim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces, const dwr_bool &ab_remove_nonprint)
{
    if (!as_source || !ab_remove_spaces || !ab_remove_nonprint) return std::nullopt;
    // With nonprinting removal, each end is trimmed separately through the one-sided forms.
    // Otherwise blanks are trimmed from both ends at once, and with neither flag set the source is
    // returned unchanged.
    if (*ab_remove_nonprint) {
        const dwr_text l = of_lefttrim(as_source, ab_remove_spaces, ab_remove_nonprint);
        return of_righttrim(l, ab_remove_spaces, ab_remove_nonprint);
    }
    if (*ab_remove_spaces) return trim_blanks(*as_source);
    return as_source;
}

dwr_text n_dwr_string::of_removenonprint(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    QString s;
    // Keeps only codes 32 to 126, so control characters and every code above 126 are removed.
    for (QChar c : *as_source)
        if (is_printable(c.unicode())) s += c;
    return s;
}

dwr_text n_dwr_string::of_removewhitespace(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    QString s;
    // Removes only the is_white codes; any other character stays, however blank it looks.
    for (QChar c : *as_source)
        if (!is_white(c.unicode())) s += c;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Key-value lists, quoting, word capitals

dwr_text n_dwr_string::of_quote(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    // Quotation marks inside the text are not escaped.
    return u'"' + *as_source + u'"';
}

dwr_text n_dwr_string::of_getkeyvalue(dwr_text as_source, const dwr_text &as_keyword, const dwr_text &as_separator)
{
    if (!as_source || !as_keyword || !as_separator) return std::nullopt;
    const QString keyword = as_keyword->toLower();
    const qint32 separatorLength = qint32(as_separator->size());
    // Each pass searches the remaining text for the keyword in any letter case, then cuts the
    // source down to what follows the keyword, so a rejected occurrence is never found again.
    while (true) {
        const qint32 at = pos(as_source->toLower(), keyword, 1);
        // When no acceptable entry is found, the result is the empty text, not null.
        if (at < 1) return QString();
        const QString before = *as_source;
        *as_source = trim_left_blanks(mid(before, at + qint32(as_keyword->size())));
        // Only an occurrence that starts the list or follows the separator directly counts.
        const qint32 sepAt = at - separatorLength;
        // The separator is compared with exact case. A keyword that ends another word, such as "a"
        // inside "ba=1" with separator ";", is skipped.
        if (sepAt > 0 && mid(before, sepAt, separatorLength) != *as_separator) continue;
        if (!as_source->startsWith(u'=')) continue;
        const qint32 end = pos(*as_source, *as_separator, 2);
        // The value runs from just after the '=' to the next separator and is trimmed. Example:
        // "a=1;b = 2", keyword "b", separator ";": the rest is "= 2", no separator follows, the
        // value is " 2" and the result is "2".
        const QString value = end > 0 ? mid(*as_source, 2, end - 2) : mid(*as_source, 2);
        return trim_blanks(value);
    }
}

std::optional<int> n_dwr_string::of_setkeyvalue(dwr_text &as_source, const dwr_text &as_keyword, const dwr_text &as_keyvalue, const dwr_text &as_separator)
{
    if (!as_source || !as_keyword || !as_keyvalue || !as_separator) return std::nullopt;
    const QString keyword = as_keyword->toLower();
    int found = -1;
    qint32 at = 0;
    do {
        // Searches from one past the last hit, in any letter case. A keyword not followed by '='
        // (after blanks) is skipped by the continue, which still tests the loop condition.
        at = pos(as_source->toLower(), keyword, at + 1);
        if (at <= 0) break;
        const QString rest = trim_left_blanks(mid(*as_source, at + qint32(as_keyword->size())));
        if (!rest.startsWith(u'=')) continue;
        // This is the first '=' after the keyword's start. The old value runs from there to the
        // next separator, which is kept, or to the end of the list.
        const qint32 equal = pos(*as_source, QStringLiteral("="), at + 1);
        const qint32 separator = pos(*as_source, *as_separator, equal + 1);
        // Example: "a=1;b=2", keyword "a", value "9", separator ";": equal is 2 and separator is
        // 4, giving "a=" + "9" + ";" + "b=2" = "a=9;b=2".
        if (separator > 0)
            *as_source = left(*as_source, equal) + *as_keyvalue + *as_separator
                + mid(*as_source, separator + qint32(as_separator->size()));
        else
            *as_source = left(*as_source, equal) + *as_keyvalue;
        found = 1;
        // The search goes on after the new value, so a value holding "keyword=" is not
        // replaced again and again.
        at = equal + qint32(as_keyvalue->size());
    } while (at > 0);
    return found;
}

dwr_text n_dwr_string::of_wordcap(const dwr_text &as_source)
{
    if (!as_source) return std::nullopt;
    if (as_source->isEmpty()) return as_source;
    // The whole text is lowered first, so "hELLO" becomes "Hello".
    QString s = as_source->toLower();
    bool capNext = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // An apostrophe does not start a word, so "don't" becomes "Don't". Any other non-letter,
        // digits included, does start one, so "3rd" becomes "3Rd".
        if (c == u'\'') capNext = false;
        else if (!is_letter(c)) capNext = true;
        else if (capNext) {
            s[i] = s[i].toUpper();
            capNext = false;
        }
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Conversions for report definitions

QString n_dwr_string::of_remove_last_spaces_and_empty_rows(const dwr_text &as_source)
{
    std::vector<QString> lines;
    // Splits at "\r\n" in any case. A null source gives "", and a blank source gives 0 lines and
    // so also "".
    const dwr_long parsed = of_parsetoarray(as_source, QStringLiteral("\r\n"), lines);
    if (!parsed) return QString();
    qint32 count = *parsed;
    bool trailing = true;
    // Works from the last line backwards: every line loses its trailing blanks, and empty lines
    // are dropped only until the first non-empty one. Example: "a \r\n\r\nb\r\n \r\n" splits into
    // "a ", "", "b", " " (the empty piece after the final break is never stored); " " trims to
    // empty and is dropped, giving "a\r\n\r\nb".
    for (qint32 i = count; i >= 1; --i) {
        lines[size_t(i - 1)] = of_righttrim(lines[size_t(i - 1)]).value_or(QString());
        if (trailing && lines[size_t(i - 1)].isEmpty()) --count;
        else trailing = false;
    }
    QString s;
    for (qint32 i = 1; i <= count; ++i) {
        if (i > 1) s += QStringLiteral("\r\n");
        s += lines[size_t(i - 1)];
    }
    return s;
}

QString n_dwr_string::of_remove_last_spaces_empty_rows(const dwr_text &as_source)
{
    // Gives the same result under a second name.
    return of_remove_last_spaces_and_empty_rows(as_source);
}

QString n_dwr_string::of_text_for_expression(const dwr_text &a_str)
{
    // Tildes are doubled first; if this ran after the quote escapes, the tildes those add would be
    // doubled too, turning ~" into ~~". A null text gives "".
    dwr_text ret = of_globalreplace(a_str, QStringLiteral("~"), QStringLiteral("~~"));
    ret = of_globalreplace(ret, QStringLiteral("\""), QStringLiteral("~\""));
    ret = of_globalreplace(ret, QStringLiteral("'"), QStringLiteral("~'"));
    return ret.value_or(QString());
}

dwr_text n_dwr_string::of_text_for_text(const dwr_text &a_str)
{
    // Ampersands and tildes are doubled before quotes are escaped, for the same reason as in
    // of_text_for_expression. Single quotes are left alone here, and a null text stays null.
    dwr_text ret = of_globalreplace(a_str, QStringLiteral("&"), QStringLiteral("&&"));
    ret = of_globalreplace(ret, QStringLiteral("~"), QStringLiteral("~~"));
    return of_globalreplace(ret, QStringLiteral("\""), QStringLiteral("~\""));
}

namespace {

// One row of a code table: codes from from to to, both included, are moved by change.
struct CodeShift {
    int from, to, change;
};

QString shift_codes(const QString &s, std::initializer_list<CodeShift> rows)
{
    QString out = s;
    for (QChar &c : out) {
        const int code = c.unicode();
        // The first row whose range holds the code applies and later rows are skipped; a code in
        // no range is kept.
        for (const CodeShift &r : rows) {
            if (code >= r.from && code <= r.to) {
                c = QChar(char16_t(code + r.change));
                break;
            }
        }
    }
    return out;
}

} // namespace

dwr_text n_dwr_string::of_win2dos(const dwr_text &str)
{
    if (!str) return std::nullopt;
    // The ranges overlap at 220 to 239, where the first row wins, so the second row only moves 240
    // to 256. Example: 200 becomes 136 and 245 becomes 229.
    return shift_codes(*str, {{192, 239, -64}, {220, 256, -16}});
}

dwr_text n_dwr_string::of_dos2win(const dwr_text &str)
{
    if (!str) return std::nullopt;
    // These ranges do not overlap. Example: 130 becomes 194 and 230 becomes 246.
    return shift_codes(*str, {{128, 175, 64}, {204, 240, 16}});
}
