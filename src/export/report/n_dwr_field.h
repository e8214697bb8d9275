#pragma once
// One object of a report band (a column, a computed field or a text) rendered as one cell per
// report row: where it lies, whether it shows in a row, the value of a row and the cell format
// of a row. Everything that does not depend on the row is read once in of_init; properties the
// report defines as per-row expressions are evaluated for each row on a copy of the base format.
//
// The field refers to, but does not own, the DataWindow, the workbook and the colour mapper;
// the formats it obtains belong to the workbook. Call order: of_register, of_init, then any
// number of per-row calls. Row arguments are the band's rows: the report row is
// al_row + ii_row_in_detail - 1, and a report row past the row count taken in of_init has no
// value (null, 0 or -1 as each operation says).
//
// An evaluation that fails ("!" or "?") is no value: the cell is written blank with its format,
// and no property takes the mark as its setting.
#include "export/report/n_dwr_string.h"
#include "runtime/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt { class DataWindow; }
namespace rt::dw { class Expression; struct EVal; }
class n_xls_workbook;
class n_xls_format;
class n_dwr_colors;

class n_dwr_field {
public:
    // Object types handed to of_init.
    enum { column_type = 1, compute_type = 2, text_type = 3 };

    // The value of the band's row: a decimal for numbers, a string for text and display texts,
    // a date, datetime or time; null for no value.
    rt::Value of_getvalue(qint32 al_row);
    int of_register(rt::DataWindow *adw_dw, n_xls_workbook *anvo_writer, n_dwr_colors *anvo_colors);
    int of_setformat();
    qint32 of_get_x1();
    qint32 of_get_x2();
    qint32 of_get_y1(qint32 al_row);
    qint32 of_get_y2(qint32 al_row);
    qint32 of_get_y1();
    // 1 when the object shows in the band's row; 0 past the report's rows.
    int of_get_visible(qint32 al_row);
    qint32 of_get_y2();
    int of_init(const QString &as_dwo_name, int ai_dwo_type);
    // "s", "n", "d", "dt", "t" or "-"; sets ii_colsize.
    QString of_get_item_coltype();
    // A property path's value for a report row (its expression evaluated): -1 when not a number.
    qint32 of_describe_expr(const QString &as_expr, qint32 al_row);
    n_xls_format *of_get_format(qint32 al_row);
    int of_set_bg_color(n_xls_format *a_format, qint32 al_row);
    // 1 and the constant part in as_value; -1 (nothing changed) when the property has no value.
    int of_check_property(const QString &as_property_name, bool &ab_is_expression, QString &as_expression, QString &as_value);
    QString of_descr_numformat();
    qint32 of_descr_font_height();
    bool of_descr_font_italic();
    int of_descr_font_underline();
    bool of_descr_font_weight();
    QString of_descr_alignment();
    int of_descr_bg_color();
    int of_eval_bg_color(n_xls_format *anvo_format, qint32 al_row);
    int of_eval_font_face(n_xls_format *anvo_format, qint32 al_row);
    int of_eval_numformat(n_xls_format *anvo_format, qint32 al_row);
    int of_eval_font_height(n_xls_format *anvo_format, qint32 al_row);
    int of_eval_font_italic(n_xls_format *anvo_format, qint32 al_row);
    int of_eval_font_underline(n_xls_format *anvo_format, qint32 al_row);
    int of_eval_font_weight(n_xls_format *anvo_format, qint32 al_row);
    // 1 as stored, 2 check box, 3 drop-down DataWindow, 4 drop-down list, 5 code table.
    int of_get_column_display_type();
    QString of_unquote(const QString &as_str);
    QString of_descr_font_face();
    int of_descr_color();
    int of_eval_alignment(n_xls_format *anvo_format, qint32 al_row);
    // Converts a display format into a number format in place and returns it.
    QString of_change_format(QString &as_format, const QString &as_type);
    int of_eval_color(n_xls_format *anvo_format, qint32 al_row);
    int of_set_color(n_xls_format *a_format, qint32 al_row);

    int ii_dwo_type = 0;
    QString is_dwo_name;
    QString is_coltype;
    int ii_colsize = 0;
    qint32 il_xsplit_ind_from = 0;
    qint32 il_xsplit_ind_to = 0;
    qint32 il_ysplit_ind_from = 0;
    qint32 il_ysplit_ind_to = 0;
    QString is_text;
    rt::DataWindow *idw_dw = nullptr;
    int ii_column_display_type = 0;
    n_xls_format *invo_format = nullptr;
    n_xls_workbook *invo_writer = nullptr;
    n_dwr_colors *invo_colors = nullptr;
    bool ib_color_expr = false;
    bool ib_bg_color_expr = false;
    bool ib_format_expr = false;
    bool ib_font_face_expr = false;
    bool ib_font_height_expr = false;
    bool ib_font_italic_expr = false;
    bool ib_font_underline_expr = false;
    bool ib_font_weight_expr = false;
    bool ib_alignment_expr = false;
    QString is_color_expr;
    QString is_bg_color_expr;
    QString is_format_expr;
    QString is_font_face_expr;
    QString is_font_height_expr;
    QString is_font_italic_expr;
    QString is_font_underline_expr;
    QString is_font_weight_expr;
    QString is_alignment_expr;
    bool ib_custom_format = false;
    int ii_row_in_detail = 1;
    qint32 il_dw_row_count = 0;
    // The band's shared format of the last format this field gave (the pool's answer for it
    // does not change).
    n_xls_format *last_format_ = nullptr;
    n_xls_format *last_shared_format_ = nullptr;

private:
    // The report's answer to a property path. A path's answer does not change while the report
    // is exported, so each is asked once; evaluations are row-dependent and always asked.
    QString describe(const QString &request) const;
    mutable QHash<QString, QString> described_;
    // Formats by their key, and the scratch format a new row's values are first applied to.
    QHash<QString, n_xls_format *> formats_by_key_;
    n_xls_format *scratch_format_ = nullptr;
    // The report's answer to evaluating `expression` for a report row; nullopt when the
    // evaluation fails ("!", "?").
    std::optional<QString> evaluate(const QString &expression, qint32 row) const;
    // The report row of a band row, nullopt past the report's rows.
    std::optional<qint32> report_row(qint32 al_row) const;
    // The palette index of an evaluated colour, -1 for none.
    int eval_color_index(const QString &expression, qint32 al_row);

    // What a field asks of every row is worked out on the first row and kept for the export:
    // the field is made afresh for each export, and the report does not change while one runs.
    using compiled_expression = std::shared_ptr<const rt::dw::Expression>;
    compiled_expression compile(const QString &expression) const;
    // The text evaluateText gives for the value; nullopt where it gives no value ("!", "?").
    static std::optional<QString> answer_text(const compiled_expression &expression, const rt::dw::EVal &value);
    // The visible property: a constant, or the expression it is evaluated from per row.
    bool visible_known_ = false;
    qint16 visible_constant_ = 0;
    compiled_expression visible_expr_;
    // Where a row's value comes from: the column number of a text column (0 none), the
    // column or computed field of the other kinds, the display-text and computed expressions.
    bool value_source_known_ = false;
    // is_coltype as a number, so a cell does not compare texts.
    enum { kind_none, kind_text, kind_number, kind_date, kind_datetime, kind_time };
    int value_kind_ = kind_none;
    int text_column_ = 0;
    int item_number_ = 0;
    int display_column_ = 0;
    compiled_expression display_expr_;
    compiled_expression computed_expr_;
    // The format expression of a date or time column, for the rows whose format answer is no
    // picture but the text to show.
    compiled_expression shown_format_expr_;
    void of_find_value_source();
    // Whether a format answer is a picture of the field's kind ("yyyy-mm-dd", "0.00",
    // "[time]"); any other answer ("03月15日", blanks) is what the grid shows for the row.
    bool is_picture(const QString &format) const;
    // The text of a column's item, decoded once for the texts this field met lately.
    struct recent_text {
        size_t hash = 0;
        std::string utf8;
        QString text;
    };
    // Made on the first text: most fields of a report are never asked for one.
    std::unique_ptr<std::array<recent_text, 61>> recent_texts_;
    bool remember_texts_ = true;
    int texts_looked_up_ = 0;
    int texts_met_again_ = 0;
    QString decoded_;
    const QString &text_of(std::string_view utf8);
    // The property expressions of the format, compiled, in the order the format applies them,
    // and the key a row's answers make (kept between rows, so looking a format up allocates
    // nothing).
    std::vector<compiled_expression> format_exprs_;
    bool format_exprs_known_ = false;
    std::string format_key_;
    QHash<QByteArray, n_xls_format *> formats_by_answers_;
};
