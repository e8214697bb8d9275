/*
 * Exports one report-grid field (a column, a computed field or a text) to spreadsheet cells: it
 * reads the field's properties through describe, which caches each answer, and turns them into a
 * type code, a display type and a base cell format. of_register must run before of_init, because
 * of_init already asks the grid for properties, the row count and a workbook format. of_init fills
 * the type, text, row count and display type, then calls of_setformat. of_setformat's property
 * readers record which properties carry per-row expressions, in the ib_*_expr flags and is_*_expr
 * texts. Per-row calls (of_getvalue, the row geometry, of_get_visible, of_get_format) first map an
 * export row to a grid row through report_row. The expressions they need are compiled on first use
 * and kept, and the formats they make are cached by the answers that produced them.
 */
#include "export/report/n_dwr_field.h"

#include "runtime/datawindow/dwformat.h"

#include "export/report/dwr_text_ops.h"
#include "export/report/n_dwr_colors.h"
#include "export/xlsbase/n_xls_format.h"
#include "export/xlsbase/n_xls_workbook.h"
#include "runtime/datawindow/datawindow.h"

#include <cstdlib>

using namespace dwr;

namespace {

// "!" and "?" are the report's answers for a property or an evaluation that has no value; the
// empty text counts alike for a property.
bool no_value(const QString &s) { return s == u"!" || s == u"?"; }
bool no_property_value(const QString &s) { return s.isEmpty() || no_value(s); }

// Italic and underline are on for "yes" in any letter case and for "1".
bool is_on(const QString &s) { return s.toLower() == u"yes" || s == u"1"; }

// Maps the grid's alignment codes 0 to 3 to sheet keywords. Any other text, including the "-1"
// that of_descr_alignment passes when the property is missing, gives left.
QString alignment_keyword(const QString &value)
{
    if (value == u"0") return QStringLiteral("left");
    if (value == u"1") return QStringLiteral("right");
    if (value == u"2") return QStringLiteral("center");
    if (value == u"3") return QStringLiteral("justify");
    return QStringLiteral("left");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Report access

QString n_dwr_field::describe(const QString &request) const
{
    // Requests that begin with evaluate( go to the grid every time. Every other request is asked
    // once and then answered from described_, so later changes to the grid's properties are not
    // seen.
    if (request.startsWith(QStringLiteral("evaluate("))) return idw_dw->Describe(request);
    auto it = described_.constFind(request);
    if (it == described_.constEnd()) it = described_.insert(request, idw_dw->Describe(request));
    return *it;
}

std::optional<QString> n_dwr_field::evaluate(const QString &expression, qint32 row) const
{
    // The grid's "!" and "?" answers become no answer, so callers see a missing value rather than
    // those marks.
    const QString answer = idw_dw->evaluateText(expression, row);
    if (no_value(answer)) return std::nullopt;
    return answer;
}

n_dwr_field::compiled_expression n_dwr_field::compile(const QString &expression) const
{
    return idw_dw->compiledExpression(expression);
}

std::optional<QString> n_dwr_field::answer_text(const compiled_expression &expression, const rt::dw::EVal &value)
{
    // A null or invalid compiled expression gives no answer. A Bool answer becomes "true" or
    // "false" instead of its generic text, and "!" or "?" is still no answer.
    if (!expression || !expression->isValid()) return std::nullopt;
    QString text;
    if (value.t == rt::dw::EVal::Bool) text = value.n ? QStringLiteral("true") : QStringLiteral("false");
    else text = value.toQString();
    if (no_value(text)) return std::nullopt;
    return text;
}

const QString &n_dwr_field::text_of(std::string_view utf8)
{
    // Names, operators and goods repeat down a journal: a text met lately is not decoded again.
    // The slot is chosen by the bytes and confirmed against a copy of them, never by where the
    // grid happens to keep them.
    // A column whose texts hardly ever come back (times, telephone numbers) is decoded cell by
    // cell: after 256 texts with fewer than 32 met again, the field stops looking.
    if (!remember_texts_) {
        decoded_ = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        return decoded_;
    }
    // The 61-slot table is allocated only for fields that reach this point, so columns that gave
    // up remembering hold no table.
    if (!recent_texts_) recent_texts_ = std::make_unique<std::array<recent_text, 61>>();
    const size_t h = std::hash<std::string_view>{}(utf8);
    recent_text &slot = (*recent_texts_)[h % recent_texts_->size()];
    // Both the hash and the bytes must match. A different text that lands in the same slot (h %
    // 61) overwrites it instead of being served.
    if (slot.hash != h || slot.utf8 != utf8) {
        slot.hash = h;
        slot.utf8.assign(utf8.data(), utf8.size());
        slot.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    } else {
        ++texts_met_again_;
    }
    // The test runs once, exactly at the 256th lookup. For example, 256 texts with 20 repeats
    // turns remembering off, while 40 repeats keeps it on for the rest of the export, since the
    // count never equals 256 again.
    if (++texts_looked_up_ == 256 && texts_met_again_ < 32) {
        remember_texts_ = false;
        // The text is copied into decoded_ before the table is freed, because the returned
        // reference would otherwise point into freed memory. Either reference stays valid only
        // until the next call.
        decoded_ = slot.text;
        recent_texts_.reset();
        return decoded_;
    }
    return slot.text;
}

std::optional<qint32> n_dwr_field::report_row(qint32 al_row) const
{
    // With ii_row_in_detail 3, export row 1 is grid row 3. Rows past il_dw_row_count, the count
    // captured in of_init, give no row, and callers turn that into a null value, 0 or the base
    // format.
    const qint32 row = al_row + ii_row_in_detail - 1;
    if (row > il_dw_row_count) return std::nullopt;
    return row;
}

// ---------------------------------------------------------------------------------------------
// Model and property access

int n_dwr_field::of_register(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, n_dwr_colors *anvo_colors)
{
    // These three pointers are used by of_init, of_setformat and every colour reader, so this must
    // be called first. The call always reports success.
    idw_dw = adw_dw;
    invo_writer = anvo_writer;
    invo_colors = anvo_colors;
    return 1;
}

QString n_dwr_field::of_get_item_coltype()
{
    // The size in brackets is cut off and kept. For "decimal(10,2)" the 1-based pos finds "(" at 8
    // and "," at 11, so ii_colsize becomes 10 and the type becomes "decimal". For "char(40)" the
    // ")" at 8 ends the size, giving 40.
    QString type = trim_blanks(describe(is_dwo_name + QStringLiteral(".coltype")).toLower());
    const qint32 open = pos(type, QStringLiteral("("));
    if (open > 0) {
        qint32 close = pos(type, QStringLiteral(","), open);
        if (close == 0) close = pos(type, QStringLiteral(")"), open);
        ii_colsize = int(to_whole(mid(type, open + 1, close - open - 1)));
        type = trim_blanks(left(type, open - 1));
    }
    // The type becomes a code: s text, n number, d date, dt datetime, t time. Anything else is
    // "-", which later gives no value.
    if (type == u"char") return QStringLiteral("s");
    // Every numeric type a grid declares is a number, so no figure is exported blank.
    static const QStringList numbers = {"decimal", "int", "integer", "long", "number", "real", "ulong", "double", "float"};
    if (numbers.contains(type)) return QStringLiteral("n");
    if (type == u"date") return QStringLiteral("d");
    if (type == u"datetime" || type == u"timestamp") return QStringLiteral("dt");
    if (type == u"time") return QStringLiteral("t");
    return QStringLiteral("-");
}

int n_dwr_field::of_get_column_display_type()
{
    // The display types are: 1 plain, 2 check box, 3 drop-down grid, 4 drop-down list, 5 edit with
    // code table. The first property found wins, so a field with both a check box and a code table
    // counts as 2. Radio buttons with columns stay plain.
    if (ii_dwo_type == compute_type || ii_dwo_type == text_type) return 1;
    if (!no_property_value(describe(is_dwo_name + QStringLiteral(".CheckBox.On")))) return 2;
    if (!no_property_value(describe(is_dwo_name + QStringLiteral(".DDDW.Name")))) return 3;
    if (!no_property_value(describe(is_dwo_name + QStringLiteral(".DDLB.Required")))) return 4;
    const QString radio = describe(is_dwo_name + QStringLiteral(".RadioButtons.Columns"));
    if (!no_property_value(radio) && radio != u"0") return 1;
    if (describe(is_dwo_name + QStringLiteral(".Edit.CodeTable")).toLower() == u"yes") return 5;
    return 1;
}

QString n_dwr_field::of_unquote(const QString &as_str)
{
    QString s = as_str;
    // The outer quotes are removed only from a text that spans lines. A one-line quoted text keeps
    // its quotes.
    if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"') && (s.contains(u'\r') || s.contains(u'\n')))
        s = s.mid(1, s.size() - 2);
    // "~~\"" unquotes to "~\"": one escape taken off each pair, left to right, never rescanning
    // the quote just restored.
    qsizetype i = 0;
    while ((i = s.indexOf(QStringLiteral("~\""), i)) >= 0) {
        s.remove(i, 1);
        ++i;
    }
    return s;
}

int n_dwr_field::of_check_property(const QString &as_property_name, bool &ab_is_expression, QString &as_expression, QString &as_value)
{
    // Describe answers a property either as a plain value or as `"default<tab>expression"`. For
    // `"255<tab>if(x>0,255,0)"` the tab is at 5, the expression is taken without its closing
    // quote, and the value is 255. The flag and expression outputs are written only when a tab is
    // present, and nothing is written when -1 is returned.
    QString str = describe(is_dwo_name + u'.' + as_property_name);
    if (no_property_value(str)) return -1;
    const qint32 tab = pos(str, QStringLiteral("\t"));
    if (tab >= 1) {
        as_expression = right(str, qint32(str.size()) - tab);
        if (as_expression.endsWith(u'"')) as_expression.chop(1);
        ab_is_expression = !trim_blanks(as_expression).isEmpty();
        str = left(str, tab - 1);
        if (str.startsWith(u'"')) str.remove(0, 1);
    }
    as_value = str;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Value of a row

void n_dwr_field::of_find_value_source()
{
    // The flag is set first, so this decision is made once per field. It fixes how of_getvalue
    // reads each row: through the display expression, through a text column or compiled name, or
    // through the item number.
    value_source_known_ = true;
    if (is_coltype == u"s") value_kind_ = kind_text;
    else if (is_coltype == u"n") value_kind_ = kind_number;
    else if (is_coltype == u"d") value_kind_ = kind_date;
    else if (is_coltype == u"dt") value_kind_ = kind_datetime;
    else if (is_coltype == u"t") value_kind_ = kind_time;
    else value_kind_ = kind_none;
    if (ii_dwo_type != column_type && ii_dwo_type != compute_type) return;
    if (ii_column_display_type != 1) {
        display_expr_ = compile(QStringLiteral("LookUpDisplay(") + is_dwo_name + u')');
        // The expression takes a column and nothing else: its text is read from the column's
        // code table directly, without passing through the expression's own text form.
        if (display_expr_->isValid()) display_column_ = idw_dw->resolveName(is_dwo_name);
    } else if (is_coltype == u"s") {
        // A positive .id reads the column directly. A field without one, such as a computed field,
        // is evaluated by its compiled name.
        text_column_ = to_int16(describe(is_dwo_name + QStringLiteral(".id")));
        if (text_column_ <= 0) computed_expr_ = compile(is_dwo_name);
    } else {
        item_number_ = idw_dw->resolveName(is_dwo_name);
        // Only non-number fields with a format expression keep it compiled. of_getvalue and
        // of_eval_numformat then write the grid's own text for rows whose format answer is no
        // picture.
        if (ib_format_expr && value_kind_ != kind_number) shown_format_expr_ = compile(is_format_expr);
    }
}

bool n_dwr_field::is_picture(const QString &format) const
{
    // Letter case does not matter. "[General]" counts as a picture because of its bracket. For
    // numbers only 0 and # count, so "#,##0.00" is a picture and "General" is not. For dates and
    // times any of the letters y m d h s f counts, so "yyyy-mm-dd" is a picture.
    const QString f = format.toLower();
    if (f.contains(u'[')) return true;
    const char *letters = value_kind_ == kind_number ? "0#" : "ymdhsf";
    for (const char *c = letters; *c; ++c)
        if (f.contains(QLatin1Char(*c))) return true;
    return false;
}

rt::Value n_dwr_field::of_getvalue(qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return {};
    if (ii_dwo_type == column_type || ii_dwo_type == compute_type) {
        if (!value_source_known_) of_find_value_source();
        // Fields with a non-plain display type export the text the user sees, not the stored code.
        if (ii_column_display_type != 1) {
            if (display_column_ > 0) {
                // A null item still writes a text cell, as the expression's empty answer does.
                const QString shown = idw_dw->codeTableText(*row, display_column_);
                return no_value(shown) ? rt::Value() : rt::Value(shown);
            }
            const auto shown = answer_text(display_expr_, idw_dw->evaluateCompiled(*display_expr_, *row));
            return shown ? rt::Value(*shown) : rt::Value();
        }
        if (value_kind_ == kind_text) {
            if (text_column_ > 0) {
                const rt::dw::EVal item = idw_dw->itemValue(*row, text_column_);
                // String items go through the text_of cache; rt::Value copies the text before the
                // next lookup can overwrite it. Other types export their own string form.
                if (item.t == rt::dw::EVal::Str) return rt::Value(text_of(item.str()));
                const rt::Value v = item.toValue();
                return v.isNull() ? rt::Value() : rt::Value(v.toString());
            }
            const auto computed = answer_text(computed_expr_, idw_dw->evaluateCompiled(*computed_expr_, *row));
            return computed ? rt::Value(*computed) : rt::Value();
        }
        // A column by its number; a computed field by its name, as the grid reads it.
        const rt::Value item = item_number_ > 0 ? idw_dw->GetItem(*row, item_number_) : idw_dw->GetItem(*row, is_dwo_name);
        if (item.isNull()) return {};
        if (shown_format_expr_ && shown_format_expr_->isValid()) {
            // A format answer that is no picture is the row's text in the grid, and so in the
            // sheet: a birthday shown "03月15日", a no-date value shown as blanks.
            const auto format = answer_text(shown_format_expr_, idw_dw->evaluateCompiled(*shown_format_expr_, *row));
            // An answer that is a picture, or no answer at all, leaves the value typed so that the
            // cell format applies. A non-picture answer writes the grid's formatted text, and an
            // all-blank result becomes null.
            if (format && !is_picture(*format)) {
                const QString shown = rt::dw::formatValue(rt::dw::EVal::fromValue(item), *format);
                return shown.trimmed().isEmpty() ? rt::Value() : rt::Value(shown);
            }
        }
        // The value is converted to the field's kind. A field of unknown type ("-") exports null
        // on every row.
        switch (value_kind_) {
        case kind_number: return item.toDecimal();
        case kind_date: return item.toDate();
        case kind_datetime: return item.toDateTime();
        case kind_time: return item.toTime();
        default: return {};
        }
    }
    // A text field gives its unquoted text on every row within the grid.
    if (ii_dwo_type == text_type) return is_text;
    return {};
}

qint32 n_dwr_field::of_describe_expr(const QString &as_expr, qint32 al_row)
{
    // A plain numeric property is returned as is. With a tab, the default before it is ignored:
    // the text after it, less its last character, is evaluated at al_row. No answer or a
    // non-number answer gives -1.
    QString val = describe(as_expr);
    const qint32 tab = pos(val, QStringLiteral("\t"));
    if (tab > 0) {
        const QString expression = mid(val, tab + 1, qint32(val.size()) - tab - 1);
        val = evaluate(expression, al_row).value_or(QString());
    }
    return is_number(val) ? to_long(val) : -1;
}

// ---------------------------------------------------------------------------------------------
// Geometry and visibility

qint32 n_dwr_field::of_get_x1() { return of_describe_expr(is_dwo_name + QStringLiteral(".x"), 1); }

// The row-less variants read grid row 1 directly, without report_row. Both parts can be -1, which
// makes a sum of -2 or less.
qint32 n_dwr_field::of_get_x2()
{
    return of_describe_expr(is_dwo_name + QStringLiteral(".x"), 1) + of_describe_expr(is_dwo_name + QStringLiteral(".width"), 1);
}

qint32 n_dwr_field::of_get_y1() { return of_describe_expr(is_dwo_name + QStringLiteral(".y"), 1); }

qint32 n_dwr_field::of_get_y2()
{
    return of_describe_expr(is_dwo_name + QStringLiteral(".y"), 1) + of_describe_expr(is_dwo_name + QStringLiteral(".height"), 1);
}

// The row variants evaluate at the mapped grid row and give 0 for rows past the grid.
qint32 n_dwr_field::of_get_y1(qint32 al_row)
{
    const auto row = report_row(al_row);
    return row ? of_describe_expr(is_dwo_name + QStringLiteral(".y"), *row) : 0;
}

qint32 n_dwr_field::of_get_y2(qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return 0;
    return of_describe_expr(is_dwo_name + QStringLiteral(".y"), *row) + of_describe_expr(is_dwo_name + QStringLiteral(".height"), *row);
}

// The property is described and compiled once. A constant is read as a number, or as -1 when it is
// none, and returned for every row.
int n_dwr_field::of_get_visible(qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return 0;
    if (!visible_known_) {
        visible_known_ = true;
        const QString val = describe(is_dwo_name + QStringLiteral(".visible"));
        const qint32 tab = pos(val, QStringLiteral("\t"));
        if (tab > 0) visible_expr_ = compile(mid(val, tab + 1, qint32(val.size()) - tab - 1));
        else visible_constant_ = qint16(is_number(val) ? to_long(val) : -1);
    }
    if (!visible_expr_) return visible_constant_;
    const rt::dw::EVal v = idw_dw->evaluateCompiled(*visible_expr_, *row);
    // A number's whole part, as its text would read; any other answer is no number.
    if (v.t == rt::dw::EVal::Num && visible_expr_->isValid()) return qint16(qint32(v.n / 10000));
    // A Num reaches this line only when the expression is invalid, and answer_text then gives no
    // text, hence -1. Str answers are parsed, and every other answer type gives -1.
    if (v.t == rt::dw::EVal::Num || v.t == rt::dw::EVal::Str) {
        const QString text = answer_text(visible_expr_, v).value_or(QString());
        return qint16(is_number(text) ? to_long(text) : -1);
    }
    return qint16(-1);
}

// ---------------------------------------------------------------------------------------------
// Initialisation and the base format

int n_dwr_field::of_init(const QString &as_dwo_name, int ai_dwo_type)
{
    // The name is stored first because every describe call builds on it. A type that is neither
    // column, computed field nor text keeps whatever is_coltype held before.
    is_dwo_name = as_dwo_name;
    ii_dwo_type = ai_dwo_type;
    if (ii_dwo_type == column_type || ii_dwo_type == compute_type) {
        is_coltype = of_get_item_coltype();
    } else if (ii_dwo_type == text_type) {
        is_coltype = QStringLiteral("s");
        is_text = of_unquote(describe(as_dwo_name + QStringLiteral(".text")));
    }
    // Rows added to the grid after this call are outside report_row.
    il_dw_row_count = qint32(idw_dw->RowCount());
    ii_column_display_type = of_get_column_display_type();
    return of_setformat();
}

int n_dwr_field::of_setformat()
{
    // Each field gets its own base format from the workbook. Without a writer or a new format the
    // field reports -1 and has no base format.
    invo_format = invo_writer ? invo_writer->of_addformat() : nullptr;
    if (!invo_format) return -1;
    QString format = of_descr_numformat();
    // An empty Format property becomes [General], which of_change_format then turns into the
    // default for the column type.
    if (format.isEmpty()) format = QStringLiteral("[General]");
    format = of_change_format(format, is_coltype);
    invo_format->of_set_num_format(format);
    invo_format->of_set_font(of_descr_font_face());
    invo_format->of_set_size(int(of_descr_font_height()));
    invo_format->of_set_italic(of_descr_font_italic());
    invo_format->of_set_underline(of_descr_font_underline());
    invo_format->of_set_bold(of_descr_font_weight());
    invo_format->of_set_align(of_descr_alignment());
    // Every cell of the export is aligned to the top.
    invo_format->of_set_align(QStringLiteral("top"));
    // Text cells wrap, so multi-line texts show whole.
    if (is_coltype == u"s") invo_format->of_set_text_wrap(true);
    int colorIndex = of_descr_color();
    if (colorIndex > 0) invo_format->of_set_color(colorIndex);
    colorIndex = of_descr_bg_color();
    if (colorIndex > 0) invo_format->of_set_bg_color(colorIndex);

    const QString border = describe(is_dwo_name + QStringLiteral(".Border"));
    // A positive numeric Border property, or a grid whose Processing is 1, gives every cell of the
    // field a border of 1.
    if (is_number(border) && to_int16(border) > 0) invo_format->of_set_border(1);
    else if (to_int16(describe(QStringLiteral("Datawindow.Processing"))) == 1) invo_format->of_set_border(1);
    // This must follow the readers above, because they set the ib_*_expr flags through
    // of_check_property. Otherwise of_get_format would always return the base format.
    ib_custom_format = ib_color_expr || ib_bg_color_expr || ib_alignment_expr || ib_font_face_expr || ib_font_height_expr
        || ib_font_italic_expr || ib_font_underline_expr || ib_font_weight_expr || ib_format_expr;
    return 1;
}

int n_dwr_field::of_descr_color()
{
    QString value;
    // A missing or non-numeric Color gives -1. The grid's colour value is mapped through
    // of_get_color and then to a palette index.
    if (of_check_property(QStringLiteral("Color"), ib_color_expr, is_color_expr, value) != 1 || !is_number(value)) return -1;
    return invo_colors->of_get_custom_color_index(invo_colors->of_get_color(to_long(value)));
}

int n_dwr_field::of_descr_bg_color()
{
    const QString mode = describe(is_dwo_name + QStringLiteral(".Background.Mode"));
    // A transparent background sets no colour, and its colour expression is never evaluated.
    if (mode == u"1") return -1;
    QString value;
    if (of_check_property(QStringLiteral("Background.Color"), ib_bg_color_expr, is_bg_color_expr, value) != 1 || !is_number(value))
        return -1;
    return invo_colors->of_get_custom_color_index(invo_colors->of_get_color(to_long(value)));
}

// ---------------------------------------------------------------------------------------------
// Format of a row

n_xls_format *n_dwr_field::of_get_format(qint32 al_row)
{
    const auto row = report_row(al_row);
    // Fields without property expressions, and rows past the grid, share the base format.
    if (!ib_custom_format || !row) return invo_format;
    // The format of a row follows from the answers of its property expressions alone: rows
    // that answer alike share one format, which the workbook keeps once.
    if (!format_exprs_known_) {
        format_exprs_known_ = true;
        // The order of this list fixes the order of the answers inside format_key_.
        const std::pair<bool, const QString *> expressions[] = {
            {ib_bg_color_expr, &is_bg_color_expr}, {ib_color_expr, &is_color_expr}, {ib_format_expr, &is_format_expr},
            {ib_font_face_expr, &is_font_face_expr}, {ib_font_underline_expr, &is_font_underline_expr},
            {ib_font_italic_expr, &is_font_italic_expr}, {ib_font_weight_expr, &is_font_weight_expr},
            {ib_alignment_expr, &is_alignment_expr}, {ib_font_height_expr, &is_font_height_expr}};
        for (const auto &[on, expression] : expressions)
            if (on) format_exprs_.push_back(compile(*expression));
    }
    // The answers' values as the engine holds them: equal values give equal texts, so rows
    // whose key is known share the format their texts made.
    format_key_.clear();
    // Each expression adds one type byte. A string then adds a 4-byte length and its bytes, any
    // other non-null answer adds the raw bytes of n, and an invalid expression adds '!'. The
    // length prefix keeps "ab" followed by "c" apart from "a" followed by "bc".
    for (const auto &expression : format_exprs_) {
        if (!expression->isValid()) {
            format_key_.push_back('!');
            continue;
        }
        const rt::dw::EVal v = idw_dw->evaluateCompiled(*expression, *row);
        format_key_.push_back(char(v.t));
        if (v.t == rt::dw::EVal::Str) {
            const auto text = v.str();
            const quint32 size = quint32(text.size());
            format_key_.append(reinterpret_cast<const char *>(&size), sizeof size);
            format_key_.append(text.data(), text.size());
        } else if (v.t != rt::dw::EVal::Null) {
            format_key_.append(reinterpret_cast<const char *>(&v.n), sizeof v.n);
        }
    }
    // fromRawData makes no copy, so this key serves only the lookup. The insert below stores a
    // copy because format_key_ is rebuilt on the next row.
    const QByteArray key = QByteArray::fromRawData(format_key_.data(), qsizetype(format_key_.size()));
    if (n_xls_format *known = formats_by_answers_.value(key)) return known;
    // One scratch format is made once and reused as the workspace for every new answer set: the
    // base is copied in, then each evaluator applies its row's answer.
    if (!scratch_format_) scratch_format_ = invo_writer->of_addformat();
    n_xls_format *format = scratch_format_;
    if (!format) return nullptr;
    format->of_copy(invo_format);
    if (ib_bg_color_expr) of_eval_bg_color(format, al_row);
    if (ib_color_expr) of_eval_color(format, al_row);
    if (ib_format_expr) of_eval_numformat(format, al_row);
    if (ib_font_face_expr) of_eval_font_face(format, al_row);
    if (ib_font_underline_expr) of_eval_font_underline(format, al_row);
    if (ib_font_italic_expr) of_eval_font_italic(format, al_row);
    if (ib_font_weight_expr) of_eval_font_weight(format, al_row);
    if (ib_alignment_expr) of_eval_alignment(format, al_row);
    if (ib_font_height_expr) of_eval_font_height(format, al_row);
    // Different answers may still make the same format (two colours mapped to one entry).
    n_xls_format *&shared = formats_by_key_[format->of_get_format_key()];
    if (!shared) {
        shared = invo_writer->of_addformat();
        if (!shared) return nullptr;
        shared->of_copy(format);
    }
    formats_by_answers_.insert(QByteArray(format_key_.data(), qsizetype(format_key_.size())), shared);
    return shared;
}

// The answer is used as a palette colour directly, without of_get_color. A negative value, no
// answer or a row past the grid set nothing, yet the method still returns 1.
int n_dwr_field::of_set_bg_color(n_xls_format *a_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return 1;
    const auto answer = evaluate(is_bg_color_expr, *row);
    if (!answer) return 1;
    const qint32 color = to_long(*answer);
    if (color >= 0) {
        const int index = invo_colors->of_get_custom_color_index(color);
        if (index > 0) a_format->of_set_bg_color(index);
    }
    return 1;
}

int n_dwr_field::of_set_color(n_xls_format *a_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return 1;
    const auto answer = evaluate(is_color_expr, *row);
    if (!answer) return 1;
    const qint32 color = to_long(*answer);
    if (color >= 0) {
        const int index = invo_colors->of_get_custom_color_index(color);
        if (index > 0) a_format->of_set_color(index);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Font, alignment and colour readers

QString n_dwr_field::of_descr_font_face()
{
    QString value;
    // A missing font face property gives Arial.
    if (of_check_property(QStringLiteral("Font.Face"), ib_font_face_expr, is_font_face_expr, value) != 1)
        return QStringLiteral("Arial");
    return value;
}

qint32 n_dwr_field::of_descr_font_height()
{
    QString value;
    // A missing or non-numeric height gives 10. A negative height such as -12 gives 12.
    if (of_check_property(QStringLiteral("Font.Height"), ib_font_height_expr, is_font_height_expr, value) != 1) return 10;
    if (!is_number(value)) return 10;
    return std::abs(int(to_int16(value)));
}

bool n_dwr_field::of_descr_font_italic()
{
    QString value;
    if (of_check_property(QStringLiteral("Font.Italic"), ib_font_italic_expr, is_font_italic_expr, value) != 1) return false;
    return is_on(value);
}

int n_dwr_field::of_descr_font_underline()
{
    QString value;
    if (of_check_property(QStringLiteral("font.underline"), ib_font_underline_expr, is_font_underline_expr, value) != 1) return 0;
    return is_on(value) ? 1 : 0;
}

bool n_dwr_field::of_descr_font_weight()
{
    QString value;
    if (of_check_property(QStringLiteral("font.weight"), ib_font_weight_expr, is_font_weight_expr, value) != 1) return false;
    // Only a weight of 700 or -700 is bold; any other weight, such as 400 or 900, is not.
    return is_number(value) && std::abs(int(to_int16(value))) == 700;
}

QString n_dwr_field::of_descr_alignment()
{
    QString value = QStringLiteral("-1");
    // of_check_property leaves value untouched when it fails; the reset makes a missing alignment
    // fall to left.
    if (of_check_property(QStringLiteral("alignment"), ib_alignment_expr, is_alignment_expr, value) != 1)
        value = QStringLiteral("-1");
    return alignment_keyword(value);
}

// Gives -1 for a row past the grid, for no answer, for a non-numeric answer, and for a palette
// index below 1. Callers then leave the copied base colour in place.
int n_dwr_field::eval_color_index(const QString &expression, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(expression, *row);
    if (!answer || !is_number(*answer)) return -1;
    const int index = invo_colors->of_get_custom_color_index(invo_colors->of_get_color(to_long(*answer)));
    return index < 1 ? -1 : index;
}

int n_dwr_field::of_eval_bg_color(n_xls_format *anvo_format, qint32 al_row)
{
    const int index = eval_color_index(is_bg_color_expr, al_row);
    if (index < 1) return -1;
    anvo_format->of_set_bg_color(index);
    return 1;
}

int n_dwr_field::of_eval_color(n_xls_format *anvo_format, qint32 al_row)
{
    const int index = eval_color_index(is_color_expr, al_row);
    if (index < 1) return -1;
    anvo_format->of_set_color(index);
    return 1;
}

int n_dwr_field::of_eval_font_face(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_font_face_expr, *row);
    if (!answer) return -1;
    // A blank answer keeps the font face copied from the base format.
    const QString face = trim_blanks(*answer);
    if (face.isEmpty()) return -1;
    anvo_format->of_set_font(face);
    return 1;
}

int n_dwr_field::of_eval_font_height(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_font_height_expr, *row);
    if (!answer || !is_number(*answer)) return -1;
    // A negative height is made positive, as in of_descr_font_height.
    anvo_format->of_set_size(std::abs(int(to_int16(*answer))));
    return 1;
}

int n_dwr_field::of_eval_font_italic(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_font_italic_expr, *row);
    if (!answer) return -1;
    anvo_format->of_set_italic(is_on(*answer));
    return 1;
}

int n_dwr_field::of_eval_font_underline(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_font_underline_expr, *row);
    if (!answer) return -1;
    anvo_format->of_set_underline(is_on(*answer) ? 1 : 0);
    return 1;
}

int n_dwr_field::of_eval_font_weight(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_font_weight_expr, *row);
    if (!answer) return -1;
    // A non-numeric answer, or any weight but 700 or -700, clears bold, which may undo a bold base
    // format.
    anvo_format->of_set_bold(is_number(*answer) && std::abs(int(to_int16(*answer))) == 700);
    return 1;
}

int n_dwr_field::of_eval_alignment(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_alignment_expr, *row);
    if (!answer) return -1;
    // An answer that is not a code from 0 to 3 aligns left.
    const QString ls_align = alignment_keyword(trim_blanks(*answer));
    anvo_format->of_set_align(ls_align);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Display format conversion

QString n_dwr_field::of_descr_numformat()
{
    QString value;
    // Without a Format property the result is empty, and of_setformat substitutes [General].
    if (of_check_property(QStringLiteral("Format"), ib_format_expr, is_format_expr, value) != 1) return QString();
    return value;
}

int n_dwr_field::of_eval_numformat(n_xls_format *anvo_format, qint32 al_row)
{
    const auto row = report_row(al_row);
    if (!row) return -1;
    const auto answer = evaluate(is_format_expr, *row);
    if (!answer) return -1;
    // of_get_format can run before of_getvalue for a row, so the value source is settled here to
    // know value_kind_ and shown_format_expr_.
    if ((ii_dwo_type == column_type || ii_dwo_type == compute_type) && !value_source_known_) of_find_value_source();
    // The row's date cell holds the grid's text (see of_getvalue): it is formatted as text. A
    // number the answer has no places for shows in general form, as in the grid.
    if (shown_format_expr_ && !is_picture(*answer)) {
        // The text format "@" matches the text value of_getvalue writes for such rows.
        anvo_format->of_set_num_format(QStringLiteral("@"));
        return 1;
    }
    QString format = trim_blanks(*answer);
    // A number answer without 0 or # falls back to General.
    if (value_kind_ == kind_number && !is_picture(format)) format.clear();
    if (format.isEmpty()) format = QStringLiteral("[General]");
    anvo_format->of_set_num_format(of_change_format(format, is_coltype));
    return 1;
}

QString n_dwr_field::of_change_format(QString &as_format, const QString &as_type)
{
    // Any "@" in the format replaces the whole format with [general]. The default that [general]
    // stands for comes from is_coltype, not as_type: yyyy-mm-dd for d, yyyy-mm-dd hh:mm:ss for dt,
    // hh:mm:ss for t, and "@" otherwise.
    if (as_format.contains(u'@')) as_format = QStringLiteral("[general]");
    QString general = QStringLiteral("@");
    if (is_coltype == u"d") general = QStringLiteral("yyyy-mm-dd");
    else if (is_coltype == u"dt") general = QStringLiteral("yyyy-mm-dd hh:mm:ss");
    else if (is_coltype == u"t") general = QStringLiteral("hh:mm:ss");
    // The sheet shows a time with its seconds, as the grid does.
    const std::pair<QString, QString> words[] = {
        {QStringLiteral("[general]"), general},
        {QStringLiteral("[currency]"), QStringLiteral("$#,##0.00")},
        {QStringLiteral("[shortdate]"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("[date]"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("[time]"), QStringLiteral("hh:mm:ss")},
    };
    for (const auto &[word, replacement] : words) {
        qint32 at;
        while ((at = pos(as_format.toLower(), word)) > 0) as_format = replace(as_format, at, qint32(word.size()), replacement);
    }
    // For a number column, "#,##0;(#,##0);[General];x" has first become "#,##0;(#,##0);@;x". It is
    // cut to three sections, and the "@" becomes General, giving "#,##0;(#,##0);General". Single
    // quotes become double quotes in each section.
    if (as_format.contains(u';')) {
        n_dwr_string lnv_string;
        std::vector<QString> sections;
        qint32 count = lnv_string.of_parsetoarray(as_format, QStringLiteral(";"), sections).value_or(0);
        if (as_type == u"n" && count > 3) count = 3;
        std::vector<QString> converted(size_t(std::max<qint32>(count, 0)));
        for (qint32 i = 0; i < count; ++i) {
            const dwr_text quoted = lnv_string.of_globalreplace(sections[size_t(i)], QStringLiteral("'"), QStringLiteral("\""));
            converted[size_t(i)] = lnv_string.of_globalreplace(quoted, QStringLiteral("@"), QStringLiteral("General")).value_or(QString());
        }
        lnv_string.of_arraytostring(converted, QStringLiteral(";"), as_format);
    }
    // A column whose declared size is above 255 gets an empty format.
    if (ii_colsize > 255) as_format = QString();
    return as_format;
}
