#pragma once
// The string service of the report export: text operations with which the export takes report
// definitions apart and rebuilds them. It keeps no state; callers use a local instance.
//
// Texts are UTF-16; lengths count 16-bit characters, positions start at 1. A null text
// (std::nullopt) is distinct from the empty text, and most operations answer a null argument
// with a null result. Arrays are 0-based vectors whose element i is the text's element i + 1.
// An empty search text, separator or delimiter never makes an operation loop: it is found
// nowhere.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

using dwr_text = std::optional<QString>;
using dwr_bool = std::optional<bool>;
using dwr_long = std::optional<qint32>;

class n_dwr_string {
public:
    // Splitting, joining, replacing.
    // Splits at every delimiter found regardless of letter case; pieces from element 1. A blank
    // source answers 0 and leaves the array alone; elements past the pieces keep what they held.
    dwr_long of_parsetoarray(const dwr_text &as_source, const dwr_text &as_delimiter, std::vector<QString> &as_array);
    // The text before the first separator (letter case significant); the source keeps the rest.
    dwr_text of_gettoken(dwr_text &as_source, const dwr_text &as_separator);
    // The tokens of the source; a trailing separator adds no empty element.
    int of_stringtoarray(const dwr_text &as_source, const dwr_text &as_separator, std::vector<QString> &as_result);
    // Joins the non-empty elements with the delimiter: 1, or -1 for a null delimiter or no elements.
    int of_arraytostring(const std::vector<QString> &as_source, const dwr_text &as_delimiter, QString &as_ref_string);
    dwr_text of_globalreplace(const dwr_text &as_source, const dwr_text &as_old, const dwr_text &as_new, const dwr_bool &ab_ignorecase);
    // Ignores letter case.
    dwr_text of_globalreplace(const dwr_text &as_source, const dwr_text &as_old, const dwr_text &as_new);

    // Searching and counting.
    dwr_long of_lastpos(const dwr_text &as_source, const dwr_text &as_target, const dwr_long &al_start);
    dwr_long of_lastpos(const dwr_text &as_source, const dwr_text &as_target);
    dwr_long of_countoccurrences(const dwr_text &as_source, const dwr_text &as_target);
    dwr_long of_countoccurrences(const dwr_text &as_source, const dwr_text &as_target, const dwr_bool &ab_ignorecase);

    // Character classes of the whole text (codes 8 to 126 only).
    dwr_bool of_islower(const dwr_text &as_source);
    dwr_bool of_isupper(const dwr_text &as_source);
    dwr_bool of_iswhitespace(const dwr_text &as_source);
    dwr_bool of_isalpha(const dwr_text &as_source);
    dwr_bool of_isalphanum(const dwr_text &as_source);
    dwr_bool of_isspace(const dwr_text &as_source);
    dwr_bool of_ispunctuation(const dwr_text &as_source);
    bool of_isempty(const dwr_text &as_source);
    dwr_bool of_isprintable(const dwr_text &as_source);
    dwr_bool of_isformat(const dwr_text &as_source);
    dwr_bool of_iscomparisonoperator(const dwr_text &as_source);
    dwr_bool of_isarithmeticoperator(const dwr_text &as_source);
    dwr_bool of_isnum(const dwr_text &as_source);

    // Trimming and padding.
    dwr_text of_padleft(const dwr_text &as_source, const dwr_long &al_length);
    dwr_text of_padright(const dwr_text &as_source, const dwr_long &al_length);
    dwr_text of_lefttrim(const dwr_text &as_source);
    dwr_text of_lefttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces);
    dwr_text of_lefttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces, const dwr_bool &ab_remove_nonprint);
    dwr_text of_righttrim(const dwr_text &as_source);
    dwr_text of_righttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces);
    dwr_text of_righttrim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces, const dwr_bool &ab_remove_nonprint);
    dwr_text of_trim(const dwr_text &as_source);
    dwr_text of_trim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces);
    dwr_text of_trim(const dwr_text &as_source, const dwr_bool &ab_remove_spaces, const dwr_bool &ab_remove_nonprint);
    dwr_text of_removenonprint(const dwr_text &as_source);
    dwr_text of_removewhitespace(const dwr_text &as_source);

    // Key-value lists ("key=value" entries between separators), quoting, word capitals.
    dwr_text of_quote(const dwr_text &as_source);
    dwr_text of_getkeyvalue(dwr_text as_source, const dwr_text &as_keyword, const dwr_text &as_separator);
    // Replaces the value of every entry whose keyword matches: 1, -1 when none did, null for a
    // null argument (the list unchanged).
    std::optional<int> of_setkeyvalue(dwr_text &as_source, const dwr_text &as_keyword, const dwr_text &as_keyvalue, const dwr_text &as_separator);
    dwr_text of_wordcap(const dwr_text &as_source);

    // Conversions for report definitions.
    QString of_remove_last_spaces_and_empty_rows(const dwr_text &as_source);
    QString of_remove_last_spaces_empty_rows(const dwr_text &as_source);
    QString of_text_for_expression(const dwr_text &a_str);
    dwr_text of_text_for_text(const dwr_text &a_str);
    dwr_text of_win2dos(const dwr_text &str);
    dwr_text of_dos2win(const dwr_text &str);
};
