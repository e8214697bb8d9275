/*
 * Holds every property of one cell format and turns them into keys and record-ready values.
 * Setters store plain numbers and check ranges where the record allows only a fixed set. Colours
 * go through adjust_color, and alignment and colour names are matched in the keyword tables after
 * lowercasing and trimming. Names and number formats are kept twice, as text and as UTF-16 bytes,
 * and the keys prefer the bytes. of_prepare_xf runs last before writing: it reports which property
 * groups differ from their defaults, then rewrites default colours and fills in place.
 */
#include "export/xlsbase/n_xls_format_cell.h"

#include "export/xlsbase/text_trim.h"
#include "export/xlsbase/xls_record.h"
#include "runtime/codepage.h"

#include <array>
#include <utility>

namespace {

// One entry of a name table: the lower-case name and the code a setter stores for it.
struct Keyword {
    const char *name;
    qint16 code;
};

// Horizontal keywords are tried before vertical ones.
constexpr std::array<Keyword, 8> h_align_keywords{{{"left", 1},
                                                   {"centre", 2},
                                                   {"center", 2},
                                                   {"right", 3},
                                                   {"fill", 4},
                                                   {"justify", 5},
                                                   {"merge", 6},
                                                   {"equal_space", 7}}};
// Vertical codes start at 0; of_prepare_xf counts any vertical code other than 2 ("bottom") as a
// used alignment.
constexpr std::array<Keyword, 6> v_align_keywords{{{"top", 0},
                                                   {"vcentre", 1},
                                                   {"vcenter", 1},
                                                   {"bottom", 2},
                                                   {"vjustify", 3},
                                                   {"vequal_space", 4}}};
// Two names may share a code (aqua and cyan, gray and grey, magenta and fuchsia); a name not
// listed makes of_get_color return -1.
constexpr std::array<Keyword, 18> color_names{{{"aqua", 15},
                                               {"cyan", 15},
                                               {"black", 8},
                                               {"blue", 12},
                                               {"brown", 16},
                                               {"magenta", 14},
                                               {"fuchsia", 14},
                                               {"gray", 23},
                                               {"grey", 23},
                                               {"green", 17},
                                               {"lime", 11},
                                               {"navy", 18},
                                               {"orange", 53},
                                               {"purple", 20},
                                               {"red", 10},
                                               {"silver", 22},
                                               {"white", 9},
                                               {"yellow", 13}}};

// Lower case, then trimmed of blanks on both ends.
QString keyword_of(const QString &text)
{
    // Lowering before trimming lets " Center " and "CENTER" both match the entry "center".
    return xls_trim_blanks(text.toLower());
}

// A number written with at least `digits` digits; a negative value keeps its sign in front.
QString number_piece(qint64 value, int digits)
{
    // Pads the absolute value, then puts the sign in front: number_piece(7, 3) is "007" and
    // number_piece(-7, 3) is "-007". A value with more digits than `digits` keeps all of them.
    QString s = QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + s : s;
}

// A text piece: its length in UTF-16 units, then the text itself. The length keeps
// neighbouring pieces apart, so the text goes in unchanged.
QString text_piece(const QString &text)
{
    // For "Arial" the piece is "005Arial".
    return number_piece(text.size(), 3) + text;
}

// The text a key holds for a name or a number format: the file's own UTF-16 form when there is
// one, so that two texts the ANSI code page renders alike (a byte setter keeps "?" for what
// the code page lacks) still make different keys.
QString key_text(const QString &text, const QByteArray &utf16)
{
    // An empty byte form, as after of_set_num_format with a built-in number, falls back to the
    // text.
    return utf16.isEmpty() ? text : rt::fromUtf16le(utf16);
}

} // namespace

n_xls_format_cell::n_xls_format_cell()
{
    // The default font name gets its byte form here, so the key sees the same name in both forms
    // before any of_set_font call.
    ib_font = invo_sub->to_unicode(is_font);
}

// Worked examples: 2 becomes 10, 40 stays 40, 64 and above become -1, and -12 becomes -4 and is
// rejected. `result` is written only on success, so a rejected call leaves the caller's field as
// it was.
bool n_xls_format_cell::adjust_color(qint32 index, qint16 &result)
{
    if (index < 8)
        index += 8;
    if (index > 63)
        index = -1;
    // Below -1 nothing is left that a record could carry.
    if (index < -1)
        return false;
    result = qint16(index);
    return true;
}

int n_xls_format_cell::of_set_font(const QString &as_fontname)
{
    is_font = as_fontname;
    // Keeps the text and its UTF-16 bytes in step; the font key reads the bytes.
    ib_font = invo_sub->to_unicode(as_fontname);
    return 1;
}

int n_xls_format_cell::of_set_font(const QByteArray &ab_fontname)
{
    // The bytes are kept exactly as given. The text is their ANSI rendering and may hold "?" where
    // the code page lacks a character, so the key is built from the bytes.
    ib_font = ab_fontname;
    is_font = invo_sub->to_ansi(ab_fontname);
    return 1;
}

int n_xls_format_cell::of_set_size(int ai_size)
{
    ii_size = ai_size;
    return 1;
}

int n_xls_format_cell::of_set_color(qint32 al_colorindex)
{
    // A rejected index returns -1 and leaves ii_color unchanged; an index above 63 becomes -1 and
    // stores automatic_color.
    qint16 c;
    if (!adjust_color(al_colorindex, c))
        return -1;
    // The FONT record has no default colour of its own: the default is the automatic colour.
    ii_color = c < 0 ? automatic_color : quint16(c);
    return 1;
}

int n_xls_format_cell::of_set_color(const QString &as_color)
{
    // The name is looked up first; a name not in the table is passed on as -1 to the index form.
    return of_set_color(qint32(of_get_color(as_color)));
}

int n_xls_format_cell::of_set_bold(bool ab_bold)
{
    ii_bold = ab_bold ? 700 : 400;
    return 1;
}

int n_xls_format_cell::of_set_italic(bool ab_italic)
{
    ii_italic = ab_italic ? 1 : 0;
    return 1;
}

int n_xls_format_cell::of_set_num_format(int ai_builtin_format)
{
    // Clearing the byte form makes the format key fall back to is_num_format.
    ii_num_format = ai_builtin_format;
    ib_num_format.clear();
    return 1;
}

int n_xls_format_cell::of_set_num_format(const QString &as_num_format)
{
    ib_num_format = invo_sub->to_unicode(as_num_format);
    is_num_format = as_num_format;
    // A custom format resets the built-in number to 0, and a built-in number clears the custom
    // bytes, so these setters never leave both set.
    ii_num_format = 0;
    return 1;
}

int n_xls_format_cell::of_set_num_format(const QByteArray &ab_num_format)
{
    ib_num_format = ab_num_format;
    is_num_format = invo_sub->to_ansi(ab_num_format);
    ii_num_format = 0;
    return 1;
}

int n_xls_format_cell::of_set_align(const QString &as_align)
{
    // An unrecognised name returns -1 and changes neither alignment. "merge" selects code 6, the
    // same code of_set_merge sets.
    const QString key = keyword_of(as_align);
    for (const Keyword &k : h_align_keywords)
        if (key == QLatin1String(k.name))
            return of_set_text_h_align(quint16(k.code));
    for (const Keyword &k : v_align_keywords)
        if (key == QLatin1String(k.name))
            return of_set_text_v_align(quint16(k.code));
    return -1;
}

int n_xls_format_cell::of_set_text_wrap(bool ab_text_wrap)
{
    ii_text_wrap = ab_text_wrap ? 1 : 0;
    return 1;
}

int n_xls_format_cell::of_set_bg_color(const QString &as_color)
{
    of_set_bg_color(qint32(of_get_color(as_color)));
    return 1;
}

int n_xls_format_cell::of_set_bg_color(qint32 al_colorindex)
{
    return adjust_color(al_colorindex, ii_bg_color) ? 1 : -1;
}

int n_xls_format_cell::of_set_border(int ai_border_style)
{
    // Sets all four sides to the same style; the side setters accept any number.
    of_set_left(ai_border_style);
    of_set_right(ai_border_style);
    of_set_top(ai_border_style);
    of_set_bottom(ai_border_style);
    return 1;
}

int n_xls_format_cell::of_set_border_color(qint32 al_color_index)
{
    // Checks the index once before touching any side, so a rejected index changes none of the four
    // colours.
    qint16 probe;
    if (!adjust_color(al_color_index, probe))
        return -1;
    of_set_left_color(al_color_index);
    of_set_right_color(al_color_index);
    of_set_top_color(al_color_index);
    of_set_bottom_color(al_color_index);
    return 1;
}

int n_xls_format_cell::of_set_border_color(const QString &as_color)
{
    // Each side looks the name up again. The result is 1 whatever the side setters returned.
    of_set_left_color(as_color);
    of_set_right_color(as_color);
    of_set_top_color(as_color);
    of_set_bottom_color(as_color);
    return 1;
}

int n_xls_format_cell::of_set_bottom(int ai_border_style)
{
    ii_bottom = ai_border_style;
    return 1;
}

int n_xls_format_cell::of_set_right(int ai_border_style)
{
    ii_right = ai_border_style;
    return 1;
}

int n_xls_format_cell::of_set_left(int ai_border_style)
{
    ii_left = ai_border_style;
    return 1;
}

int n_xls_format_cell::of_set_top(int ai_border_style)
{
    ii_top = ai_border_style;
    return 1;
}

int n_xls_format_cell::of_set_bottom_color(qint32 al_color_index)
{
    return adjust_color(al_color_index, ii_bottom_color) ? 1 : -1;
}

int n_xls_format_cell::of_set_bottom_color(const QString &as_color)
{
    of_set_bottom_color(qint32(of_get_color(as_color)));
    return 1;
}

int n_xls_format_cell::of_set_left_color(qint32 al_color_index)
{
    return adjust_color(al_color_index, ii_left_color) ? 1 : -1;
}

int n_xls_format_cell::of_set_left_color(const QString &as_color)
{
    of_set_left_color(qint32(of_get_color(as_color)));
    return 1;
}

int n_xls_format_cell::of_set_right_color(qint32 al_color_index)
{
    return adjust_color(al_color_index, ii_right_color) ? 1 : -1;
}

int n_xls_format_cell::of_set_right_color(const QString &as_color)
{
    of_set_right_color(qint32(of_get_color(as_color)));
    return 1;
}

int n_xls_format_cell::of_set_top_color(qint32 al_color_index)
{
    return adjust_color(al_color_index, ii_top_color) ? 1 : -1;
}

int n_xls_format_cell::of_set_top_color(const QString &as_color)
{
    of_set_top_color(qint32(of_get_color(as_color)));
    return 1;
}

int n_xls_format_cell::of_set_underline(int ai_style)
{
    ii_underline = ai_style;
    return 1;
}

int n_xls_format_cell::of_set_rotation(int ai_rotation)
{
    // Only the codes the XF record knows: none, stacked letters, 90 and 180 degrees.
    if (ai_rotation < 0 || ai_rotation > 3)
        return -1;
    ii_rotation = ai_rotation;
    return 1;
}

int n_xls_format_cell::of_set_script(int ai_script)
{
    // Accepts 0 to 2 only; anything else returns -1 and keeps the previous script.
    if (ai_script < 0 || ai_script > 2)
        return -1;
    ii_font_script = ai_script;
    return 1;
}

int n_xls_format_cell::of_set_outline(bool ab_option)
{
    ii_font_outline = ab_option ? 1 : 0;
    return 1;
}

int n_xls_format_cell::of_set_hidden(bool ab_option)
{
    ii_hidden = ab_option ? 1 : 0;
    return 1;
}

int n_xls_format_cell::of_set_locked(bool ab_option)
{
    ii_locked = ab_option ? 1 : 0;
    return 1;
}

int n_xls_format_cell::of_set_strikeout(bool ab_option)
{
    ii_font_strikeout = ab_option ? 1 : 0;
    return 1;
}

int n_xls_format_cell::of_set_text_justlast()
{
    ii_text_justlast = 1;
    return 1;
}

int n_xls_format_cell::of_set_pattern(int ai_pattern)
{
    // Codes 0 to 18 are accepted; of_prepare_xf may later raise 0 to 1 for a solid fill.
    if (ai_pattern < 0 || ai_pattern > 18)
        return -1;
    ii_pattern = ai_pattern;
    return 1;
}

int n_xls_format_cell::of_set_fg_color(const QString &as_color)
{
    of_set_fg_color(qint32(of_get_color(as_color)));
    return 1;
}

int n_xls_format_cell::of_set_fg_color(qint32 al_colorindex)
{
    return adjust_color(al_colorindex, ii_fg_color) ? 1 : -1;
}

int n_xls_format_cell::of_set_merge()
{
    // Merging is stored as horizontal code 6, the same code the name "merge" selects in
    // of_set_align.
    return of_set_text_h_align(6);
}

int n_xls_format_cell::of_copy(n_xls_format *anvo_format)
{
    // Only another cell format can be copied; any other derived type, or null (which dynamic_cast
    // turns into null), gives -1.
    const auto *src = dynamic_cast<const n_xls_format_cell *>(anvo_format);
    if (src == nullptr)
        return -1;
    // Copying onto itself changes nothing and still returns 1.
    if (src == this)
        return 1;
    // The font index is copied as it stands. ii_xf_index and invo_sub stay this object's own.
    ii_font_index = src->ii_font_index;
    is_num_format = src->is_num_format;
    ii_num_format = src->ii_num_format;
    ib_num_format = src->ib_num_format;
    is_font = src->is_font;
    ib_font = src->ib_font;
    ii_size = src->ii_size;
    ii_bold = src->ii_bold;
    ii_italic = src->ii_italic;
    ii_color = src->ii_color;
    ii_underline = src->ii_underline;
    ii_font_strikeout = src->ii_font_strikeout;
    ii_font_outline = src->ii_font_outline;
    ii_font_shadow = src->ii_font_shadow;
    ii_font_script = src->ii_font_script;
    ii_font_family = src->ii_font_family;
    ii_font_charset = src->ii_font_charset;
    ii_hidden = src->ii_hidden;
    ii_locked = src->ii_locked;
    ii_text_h_align = src->ii_text_h_align;
    ii_text_wrap = src->ii_text_wrap;
    ii_text_v_align = src->ii_text_v_align;
    ii_text_justlast = src->ii_text_justlast;
    ii_rotation = src->ii_rotation;
    ii_fg_color = src->ii_fg_color;
    ii_bg_color = src->ii_bg_color;
    ii_pattern = src->ii_pattern;
    ii_bottom = src->ii_bottom;
    ii_top = src->ii_top;
    ii_left = src->ii_left;
    ii_right = src->ii_right;
    ii_bottom_color = src->ii_bottom_color;
    ii_top_color = src->ii_top_color;
    ii_left_color = src->ii_left_color;
    ii_right_color = src->ii_right_color;
    ii_merge_range = src->ii_merge_range;
    return 1;
}

// Each number piece is padded to its width, so different values within that width give different
// keys. Example: size 10 adds "0010" and bold adds "700".
QString n_xls_format_cell::of_get_font_key() const
{
    // Blanks stay as they are: "Times New Roman" and "Times_New_Roman" are different fonts.
    return text_piece(key_text(is_font, ib_font)) + number_piece(ii_size, 4) + number_piece(ii_font_script, 2)
        + number_piece(ii_underline, 2) + number_piece(ii_font_strikeout, 2)
        + number_piece(ii_bold, 3) + number_piece(ii_font_outline, 2)
        + number_piece(ii_font_family, 4) + number_piece(ii_font_charset, 6)
        + number_piece(ii_font_shadow, 2) + number_piece(ii_color, 3)
        + number_piece(ii_italic, 1);
}

QString n_xls_format_cell::of_get_format_key()
{
    // Cell properties come first, then the whole font key, so formats that agree on cell fields
    // but differ in font get different keys. Because of_prepare_xf rewrites fields, a key taken
    // before it differs from one taken after whenever a colour or fill was rewritten.
    return number_piece(ii_num_format, 5) + text_piece(key_text(is_num_format, ib_num_format))
        + number_piece(ii_hidden, 1)
        + number_piece(ii_locked, 1) + number_piece(ii_text_h_align, 2)
        + number_piece(ii_text_wrap, 1) + number_piece(ii_text_v_align, 2)
        + number_piece(ii_text_justlast, 2) + number_piece(ii_rotation, 3)
        + number_piece(ii_fg_color, 3) + number_piece(ii_bg_color, 3)
        + number_piece(ii_pattern, 3) + number_piece(ii_bottom, 3) + number_piece(ii_top, 3)
        + number_piece(ii_left, 3) + number_piece(ii_right, 3)
        + number_piece(ii_bottom_color, 3) + number_piece(ii_top_color, 3)
        + number_piece(ii_left_color, 3) + number_piece(ii_right_color, 3)
        + number_piece(ii_merge_range, 1) + of_get_font_key();
}

int n_xls_format_cell::of_set_text_v_align(quint16 ai_align)
{
    ii_text_v_align = qint16(ai_align);
    return 1;
}

int n_xls_format_cell::of_set_text_h_align(quint16 ai_align)
{
    ii_text_h_align = qint16(ai_align);
    return 1;
}

// Marks the format as covering a merged range; the mark enters the format key as one digit.
int n_xls_format_cell::of_set_merge_range()
{
    ii_merge_range = 1;
    return 1;
}

quint16 n_xls_format_cell::of_get_xf_index() const
{
    // Gives the signed index as the unsigned value records carry.
    return quint16(ii_xf_index);
}

qint16 n_xls_format_cell::of_get_color(const QString &as_color)
{
    // Same normalisation as the alignment names: " Red " finds "red".
    const QString key = keyword_of(as_color);
    for (const Keyword &k : color_names)
        if (key == QLatin1String(k.name))
            return k.code;
    return -1;
}

n_xls_format_cell::xf_used n_xls_format_cell::of_prepare_xf()
{
    // The flags are taken before the rewriting below, so a colour still at -1 counts as differing
    // from 64 or 65.
    const xf_used used{ii_num_format != 0,
                       ii_font_index != 0,
                       ii_text_h_align != 0 || ii_text_v_align != 2 || ii_text_wrap != 0,
                       ii_bottom != 0 || ii_top != 0 || ii_left != 0 || ii_right != 0,
                       ii_fg_color != 64 || ii_bg_color != 65 || ii_pattern != 0,
                       ii_hidden != 0 || ii_locked != 1};

    // The default colour becomes the system colours of the file format.
    if (ii_fg_color == -1)
        ii_fg_color = 64;
    if (ii_bg_color == -1)
        ii_bg_color = 65;
    for (qint16 *c : {&ii_bottom_color, &ii_top_color, &ii_left_color, &ii_right_color})
        if (*c == -1)
            *c = 64;
    // A side without a line carries no colour.
    const std::pair<qint16, qint16 *> sides[] = {{ii_bottom, &ii_bottom_color},
                                                 {ii_top, &ii_top_color},
                                                 {ii_left, &ii_left_color},
                                                 {ii_right, &ii_right_color}};
    // Runs after the -1 replacement, so a side with no line ends with colour 0 whatever colour was
    // set for it.
    for (const auto &[line, color] : sides)
        if (line == 0)
            *color = 0;
    // A background or a pattern colour given alone becomes a solid fill in that colour.
    if (ii_pattern <= 1 && ii_bg_color != 65 && ii_fg_color == 64) {
        // Example: bg 10, fg 64, pattern 0 gives fg 10, bg 64, pattern 1.
        ii_fg_color = ii_bg_color;
        ii_bg_color = 64;
        ii_pattern = 1;
    }
    // The block above leaves bg at 64, so only one of the two can apply. Example: fg 12, bg 65
    // gives bg 64 and pattern 1, and fg stays 12.
    if (ii_pattern <= 1 && ii_bg_color == 65 && ii_fg_color != 64) {
        ii_bg_color = 64;
        ii_pattern = 1;
    }
    // The flags describe the fields as they were on entry, not the rewritten values.
    return used;
}
