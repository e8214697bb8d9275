// The field renderer's readers on small definitions: column types, display types, property
// values with expressions, unquoting, number formats, font and alignment readers, evaluators,
// rows of a multi-row detail, and evaluations that fail.
#include "report_fixture.h"

#include <gtest/gtest.h>

using reporttest::ReportGrid;
using reporttest::typed;

namespace {

// A grid made from definition text, with the given objects after a fixed table.
struct SyntaxGrid : ReportGrid {
    // Builds the definition from a fixed header and a six-column table, appends the given objects,
    // creates the grid, fills `rows` rows and renders. Row r holds c_text "t<r>", c_dec r*10,
    // c_long r, date 2012-06-r, time 08:r:00 and c_flag "1" for odd r and "0" for even r. The
    // tests read row 2 back as c_dec 20, c_long 2 and date 2012-06-02.
    explicit SyntaxGrid(const QString &objects, int rows = 3)
    {
        // The table's column order fixes the ids that column objects use: id=1 is c_text and id=6
        // is c_flag. c_flag's value list pairs a display text with each stored "1" and "0", which
        // the check box and code-table tests read back.
        const QString syntax = QStringLiteral(
            "datawindow(processing=0 color=16777215)\n"
            "header(height=72)\ndetail(height=68)\nsummary(height=0)\nfooter(height=0)\n"
            "table(column=(type=char(40) name=c_text dbname=\"t.c_text\")\n"
            " column=(type=decimal(2) name=c_dec dbname=\"t.c_dec\")\n"
            " column=(type=long name=c_long dbname=\"t.c_long\")\n"
            " column=(type=date name=c_date dbname=\"t.c_date\")\n"
            " column=(type=time name=c_time dbname=\"t.c_time\")\n"
            " column=(type=char(1) name=c_flag dbname=\"t.c_flag\" values=\"是~t1/否~t0/\")\n"
            " retrieve=\"SELECT t.c_text, t.c_dec, t.c_long, t.c_date, t.c_time, t.c_flag FROM t\")\n")
            + objects;
        QString error;
        // A failed Create is only recorded and its error text printed, so the constructor still
        // goes on to insert rows and render.
        created = dw.Create(syntax, &error);
        EXPECT_TRUE(created) << error.toStdString();
        for (int r = 1; r <= rows; ++r) {
            const long row = dw.InsertRow(0);
            dw.SetItem(row, QStringLiteral("c_text"), rt::Value(QStringLiteral("t%1").arg(r)));
            dw.SetItem(row, QStringLiteral("c_dec"), rt::Value(rt::Decimal(r * 10)));
            dw.SetItem(row, QStringLiteral("c_long"), rt::Value(r));
            dw.SetItem(row, QStringLiteral("c_date"), rt::Value(QDate(2012, 6, r)));
            dw.SetItem(row, QStringLiteral("c_time"), rt::Value(QTime(8, r, 0)));
            dw.SetItem(row, QStringLiteral("c_flag"), rt::Value(r % 2 ? "1" : "0"));
        }
        // Renders only after every row holds its values, so the fields and per-row formats the
        // tests inspect come from the filled grid.
        render();
    }
    // Stays false unless Create succeeds.
    bool created = false;
};

TEST(FieldModel, ColumnTypesAndSizes)
{
    // Each case pairs a coltype spelling with the type code and column size the field should
    // derive from it.
    struct Case {
        const char *coltype;
        const char *code;
        int size;
    } cases[] = {
        {"char(40)", "s", 40}, {"Char(10)", "s", 10}, {" char(10) ", "s", 10}, {"decimal(2)", "n", 2},
        {"number", "n", 0}, {"long", "n", 0}, {"int", "n", 0}, {"real", "n", 0}, {"ulong", "n", 0},
        {"double", "n", 0}, {"float", "n", 0}, {"date", "d", 0}, {"datetime", "dt", 0},
        {"timestamp", "dt", 0}, {"time", "t", 0}, {"blob", "-", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.coltype);
        // Each spelling gets a fresh grid holding one compute. Case and surrounding blanks make no
        // difference, and a number in parentheses becomes the size: "decimal(2)" gives "n" with
        // size 2. A type without one gives 0, and "blob" gives "-".
        SyntaxGrid g(QStringLiteral("compute(band=detail name=c_x expression=\"1\" coltype=\"%1\" x=0 y=0 width=10 height=10)\n")
                         .arg(QString::fromUtf8(c.coltype)));
        n_dwr_field &f = g.field("c_x");
        EXPECT_EQ(f.is_coltype, QString::fromUtf8(c.code));
        EXPECT_EQ(f.ii_colsize, c.size);
    }
}

TEST(FieldModel, DisplayTypes)
{
    // Where an object carries two styles, one wins: check box over code table gives 2, and a
    // drop-down data window over a drop-down list gives 3. Radio buttons with two columns stay 1,
    // but zero columns with a code table give 5, and "YES" counts as yes. Computes and texts stay
    // 1 even with a code table.
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=6 name=c_flag checkbox.on=\"1\" checkbox.off=\"0\" edit.codetable=yes x=0 y=0 width=10 height=10)\n"
        "column(band=detail id=1 name=c_text dddw.name=\"d_x\" ddlb.required=no x=20 y=0 width=10 height=10)\n"
        "column(band=detail id=2 name=c_dec ddlb.required=no x=40 y=0 width=10 height=10)\n"
        "column(band=detail id=3 name=c_long radiobuttons.columns=\"2\" edit.codetable=yes x=60 y=0 width=10 height=10)\n"
        "column(band=detail id=4 name=c_date radiobuttons.columns=\"0\" edit.codetable=YES x=80 y=0 width=10 height=10)\n"
        "column(band=detail id=5 name=c_time x=100 y=0 width=10 height=10)\n"
        "compute(band=detail name=c_sum expression=\"c_long * 2\" edit.codetable=yes x=120 y=0 width=10 height=10)\n"
        "text(band=header name=t_1 text=\"x\" x=0 y=0 width=10 height=10)\n"));
    EXPECT_EQ(g.field("c_flag").ii_column_display_type, 2);
    EXPECT_EQ(g.field("c_text").ii_column_display_type, 3);
    EXPECT_EQ(g.field("c_dec").ii_column_display_type, 4);
    EXPECT_EQ(g.field("c_long").ii_column_display_type, 1) << "radio buttons export their stored value";
    EXPECT_EQ(g.field("c_date").ii_column_display_type, 5);
    EXPECT_EQ(g.field("c_time").ii_column_display_type, 1);
    EXPECT_EQ(g.field("c_sum").ii_column_display_type, 1);
    EXPECT_EQ(g.field("t_1").ii_column_display_type, 1);
    // A radio-button column exports its stored number; a computed number its decimal.
    EXPECT_EQ(typed(g.field("c_long").of_getvalue(2)), "n 2");
    EXPECT_EQ(typed(g.field("c_sum").of_getvalue(3)), "n 6");
    EXPECT_EQ(typed(g.field("c_time").of_getvalue(1)), "t 08:01:00");
    // A check box exports the display text of its value.
    EXPECT_EQ(typed(g.field("c_flag").of_getvalue(1)), "s 是");
    EXPECT_EQ(typed(g.field("c_flag").of_getvalue(2)), "s 否");
}

TEST(FieldModel, DatesAndTimesExportAsTheirKinds)
{
    // A date column without a format still exports as kind "d" with the base format "yyyy-mm-dd".
    // "[time]" on the time column gives "hh:mm:ss".
    SyntaxGrid g(QStringLiteral("column(band=detail id=4 name=c_date x=0 y=0 width=10 height=10)\n"
                                "column(band=detail id=5 name=c_time format=\"[time]\" x=20 y=0 width=10 height=10)\n"));
    EXPECT_EQ(typed(g.field("c_date").of_getvalue(2)), "d 2012-06-02");
    EXPECT_EQ(static_cast<n_xls_format_v97 *>(g.field("c_date").invo_format)->is_num_format, "yyyy-mm-dd");
    EXPECT_EQ(typed(g.field("c_time").of_getvalue(3)), "t 08:03:00");
    EXPECT_EQ(static_cast<n_xls_format_v97 *>(g.field("c_time").invo_format)->is_num_format, "hh:mm:ss");
}

TEST(FieldModel, CheckPropertySplitsConstantAndExpression)
{
    // "~t" in a property splits the constant before it from the expression after it. The
    // background colour's expression part holds only blanks.
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=1 name=c_text color=\"0~tif(c_long > 1, 255, 0)\" background.color=\"255~t   \" x=0 y=0 width=10 height=10)\n"));
    n_dwr_field &f = g.field("c_text");
    bool expr = false;
    QString expression = QStringLiteral("keep"), value = QStringLiteral("keep");
    // A property the object lacks leaves everything as it was.
    EXPECT_EQ(f.of_check_property(QStringLiteral("Nothing.Here"), expr, expression, value), -1);
    EXPECT_FALSE(expr);
    EXPECT_EQ(expression, "keep");
    EXPECT_EQ(value, "keep");
    EXPECT_EQ(f.of_check_property(QStringLiteral("Color"), expr, expression, value), 1);
    EXPECT_TRUE(expr);
    EXPECT_EQ(expression, "if(c_long > 1, 255, 0)");
    EXPECT_EQ(value, "0");
    // Only blanks after the tab: no expression.
    bool blankExpr = true;
    // blankExpr starts true, so the reader really clears the flag when only blanks follow the tab.
    EXPECT_EQ(f.of_check_property(QStringLiteral("Background.Color"), blankExpr, expression, value), 1);
    EXPECT_FALSE(blankExpr);
    EXPECT_EQ(value, "255");
    // A constant leaves the expression pair alone.
    bool constant = false;
    QString none;
    EXPECT_EQ(f.of_check_property(QStringLiteral("x"), constant, none, value), 1);
    EXPECT_EQ(value, "0");
    EXPECT_FALSE(constant);
    // ib_custom_format is raised here although the object has no format property. In the
    // constant-only cases further down it stays false, so an evaluated colour is enough to raise
    // it.
    EXPECT_TRUE(f.ib_color_expr);
    EXPECT_TRUE(f.ib_custom_format);
}

TEST(FieldModel, Unquote)
{
    // A single default-constructed field serves every case.
    n_dwr_field f;
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"\"two\r\nlines\"", "two\r\nlines"},
        {"\"one line\"", "\"one line\""},
        {"say ~\"hi~\"", "say \"hi\""},
        {"~~\"", "~\""},
        {"a~~~\"b", "a~~\"b"},
        {"plain", "plain"},
        {"\"", "\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.of_unquote(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Each case gives the text the format becomes for a column type and size.
TEST(FieldModel, ChangeFormatByColumnType)
{
    const struct {
        const char *format;
        const char *type;
        int colsize;
        const char *out;
    } cases[] = {
        {"[General]", "d", 0, "yyyy-mm-dd"},
        {"[general]", "dt", 0, "yyyy-mm-dd hh:mm:ss"},
        {"[GENERAL]", "t", 0, "hh:mm:ss"},
        {"[General]", "s", 0, "@"},
        {"[General]", "n", 0, "@"},
        {"[General]", "-", 0, "@"},
        {"[currency]", "n", 0, "$#,##0.00"},
        {"[shortdate]", "dt", 0, "yyyy-mm-dd"},
        {"[date]", "d", 0, "yyyy-mm-dd"},
        {"[time]", "t", 0, "hh:mm:ss"},
        {"[shortdate] [time]", "dt", 0, "yyyy-mm-dd hh:mm:ss"},
        {"x@y", "s", 0, "@"},
        {"x@y", "d", 0, "yyyy-mm-dd"},
        {"[General];0.00", "s", 0, "General;0.00"},
        {"[General];0.00", "n", 0, "General;0.00"},
        {"[General];0.00", "d", 0, "yyyy-mm-dd;0.00"},
        {"#,##0.00", "n", 0, "#,##0.00"},
        {"yyyy-mm-dd", "s", 255, "yyyy-mm-dd"},
        {"0;-0;0;0.0", "n", 0, "0;-0;0"},
        {"0;-0;0;0.0", "s", 0, "0;-0;0;0.0"},
        {"#,##0;;0", "n", 0, "#,##0;0"},
        {"'a'0;'b'0", "n", 0, "\"a\"0;\"b\"0"},
        {"'a'0", "n", 0, "'a'0"},
        {"[red]0.00", "n", 0, "[red]0.00"},
        {"0.00", "s", 256, ""},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh field, whose type and size drive the conversion.
        n_dwr_field f;
        f.is_coltype = QString::fromUtf8(c.type);
        f.ii_colsize = c.colsize;
        QString format = QString::fromUtf8(c.format);
        const QString result = f.of_change_format(format, f.is_coltype);
        EXPECT_EQ(result, QString::fromUtf8(c.out)) << c.format << " " << c.type;
        // of_change_format both rewrites its argument and returns the result.
        EXPECT_EQ(format, result) << "converted in place";
    }
}

TEST(FieldReaders, ConstantFontAndAlignmentValues)
{
    const struct {
        const char *props;
        int height;
        bool italic;
        int underline;
        bool bold;
        const char *align;
        const char *face;
    } cases[] = {
        {"font.height=\"-10\" font.italic=\"Yes\" font.underline=\"yes\" font.weight=\"700\" alignment=\"3\" font.face=\"黑体\"", 10, true, 1, true, "justify", "黑体"},
        {"font.height=\"12\" font.italic=\"YES\" font.underline=\"1\" font.weight=\"-700\" alignment=\"2\"", 12, true, 1, true, "center", "宋体"},
        {"font.height=\"abc\" font.italic=\"1\" font.underline=\"0\" font.weight=\"800\" alignment=\"4\"", 10, true, 0, false, "left", "宋体"},
        {"font.italic=\"y\" font.weight=\"400\" alignment=\" 2\" font.face=\"\"", 9, false, 0, false, "left", "Arial"},
        {"font.italic=\"0\" font.weight=\"\" alignment=\"1\"", 9, false, 0, false, "right", "宋体"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.props);
        SyntaxGrid g(QStringLiteral("column(band=detail id=1 name=c_text x=0 y=0 width=10 height=10 %1)\n").arg(QString::fromUtf8(c.props)));
        n_dwr_field &f = g.field("c_text");
        EXPECT_EQ(f.of_descr_font_height(), c.height);
        EXPECT_EQ(f.of_descr_font_italic(), c.italic);
        EXPECT_EQ(f.of_descr_font_underline(), c.underline);
        EXPECT_EQ(f.of_descr_font_weight(), c.bold);
        EXPECT_EQ(f.of_descr_alignment(), QString::fromUtf8(c.align));
        EXPECT_EQ(f.of_descr_font_face(), QString::fromUtf8(c.face));
        // None of these definitions has an expression, so no custom format is raised.
        EXPECT_FALSE(f.ib_custom_format);
    }
}

TEST(FieldReaders, ExpressionsEvaluatedPerRow)
{
    // Row 2 picks the values padded with blanks, negative numbers and "Yes". Row 1 picks the plain
    // branch. Row 3 answers empty face and weight texts.
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=1 name=c_text x=0 y=0 width=10 height=10"
        " font.face=\"宋体~tif(c_long = 2, '  黑体  ', if(c_long = 3, '', '楷体'))\""
        " font.height=\"-9~tif(c_long = 2, -14, 12)\""
        " font.italic=\"0~tif(c_long = 2, 'Yes', '0')\""
        " font.underline=\"0~tif(c_long = 2, 1, 0)\""
        " font.weight=\"400~tif(c_long = 2, -700, if(c_long = 3, '', 600))\""
        " alignment=\"0~tif(c_long = 2, ' 2 ', '1')\""
        " format=\"[general]~tif(c_long = 2, '0.00', '  ')\")\n"));
    n_dwr_field &f = g.field("c_text");
    EXPECT_TRUE(f.ib_custom_format);
    auto *row2 = g.format("c_text", 2);
    // Evaluated answers are trimmed, so "  黑体  " and " 2 " count. -14 gives 14, and -700 gives
    // 700.
    EXPECT_EQ(row2->is_font, "黑体");
    EXPECT_EQ(row2->ii_size, 14);
    EXPECT_EQ(row2->ii_italic, 1);
    EXPECT_EQ(row2->ii_underline, 1);
    EXPECT_EQ(row2->ii_bold, 700);
    EXPECT_EQ(reporttest::h_align(row2->ii_text_h_align), "center");
    EXPECT_EQ(row2->is_num_format, "0.00");
    auto *row1 = g.format("c_text", 1);
    EXPECT_EQ(row1->is_font, "楷体");
    EXPECT_EQ(row1->ii_size, 12);
    EXPECT_EQ(row1->ii_italic, 0);
    // A weight of 600 is not bold, so it falls to 400.
    EXPECT_EQ(row1->ii_bold, 400);
    EXPECT_EQ(reporttest::h_align(row1->ii_text_h_align), "right");
    // c_text is a char column, so a blank answer becomes "@".
    EXPECT_EQ(row1->is_num_format, "@") << "blanks convert as [General]";
    // An empty face is no face: the base format's stays.
    auto *row3 = g.format("c_text", 3);
    EXPECT_EQ(row3->is_font, "宋体");
    EXPECT_EQ(row3->ii_bold, 400);
    // The base format carries the defaults before the tabs.
    EXPECT_EQ(f.invo_format->of_get_format_key(), g.format("c_text", 4)->of_get_format_key());
    EXPECT_EQ(static_cast<n_xls_format_v97 *>(f.invo_format)->ii_size, 9);
}

// A format expression answers either a picture for the value or the very text the grid shows
// for the row (a birthday as "06月02日", blanks for no date): that text is the cell. A number
// whose answer has no places for it shows in general form, as the grid shows it.
TEST(FieldReaders, AFormatExpressionThatAnswersATextGivesThatText)
{
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=4 name=c_date x=0 y=0 width=10 height=10"
        " format=\"[general]~tif(c_long = 1, 'yyyy-mm-dd', if(c_long = 2, string(c_date, 'mm月dd日'), ' '))\")\n"
        "column(band=detail id=2 name=c_dec x=20 y=0 width=10 height=10"
        " format=\"0.00~tif(c_long = 2, '满额', '#,##0.0')\")\n"));
    const struct {
        const char *field;
        long row;
        const char *value;
        const char *format;
    } cases[] = {
        {"c_date", 1, "d 2012-06-01", "yyyy-mm-dd"},
        {"c_date", 2, "s 06月02日", "@"},
        {"c_date", 3, "null", "@"},
        {"c_dec", 1, "n 10", "#,##0.0"},
        {"c_dec", 2, "n 20", "@"},
        {"c_dec", 3, "n 30", "#,##0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.row));
        // The fixture's row is long, while of_getvalue takes a qint32.
        EXPECT_EQ(typed(g.field(c.field).of_getvalue(qint32(c.row))), QString::fromUtf8(c.value));
        EXPECT_EQ(g.format(c.field, c.row)->is_num_format, QString::fromUtf8(c.format));
    }
}

TEST(FieldReaders, AFailedEvaluationIsNoValue)
{
    // The expressions are broken, so every evaluation answers the report's failure mark.
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=1 name=c_text x=0 y=0 width=10 height=10 font.face=\"宋体~tif(c_long = , 'a')\""
        " font.weight=\"700~tif(c_long = , 1)\" font.italic=\"1~tif(c_long = , 1)\" alignment=\"1~tif(c_long = , 1)\""
        " format=\"0.00~tif(c_long = , 1)\" color=\"255~tif(c_long = , 1)\" background.mode=\"0\" background.color=\"65280~tif(c_long = , 1)\")\n"));
    // Stops the test unless the broken expression really evaluates to "!", since every check below
    // relies on that mark.
    ASSERT_EQ(g.dw.Describe(QStringLiteral("evaluate(\"if(c_long = , 'a')\", 1)")), "!");
    auto *fmt = g.format("c_text", 1);
    // Each property falls back to its constant before the tab. Colour 255 reads as "255,0,0" and
    // 65280 as "0,255,0", and background.mode "0" lets the background colour apply.
    EXPECT_EQ(fmt->is_font, "宋体") << "never a mark as the font name";
    EXPECT_EQ(fmt->ii_bold, 700);
    EXPECT_EQ(fmt->ii_italic, 1);
    EXPECT_EQ(reporttest::h_align(fmt->ii_text_h_align), "right");
    EXPECT_EQ(fmt->is_num_format, "0.00");
    EXPECT_EQ(g.rgb(fmt->ii_color), "255,0,0");
    EXPECT_EQ(g.rgb(fmt->ii_bg_color), "0,255,0");
}

TEST(FieldReaders, BandRowsOfASecondRowInTheDetail)
{
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=2 name=c_dec x=0 y=4 width=10 height=60 visible=\"1~tif(c_long = 3, 0, 1)\""
        " color=\"0~tif(c_long = 3, 255, 0)\")\n"), 5);
    n_dwr_field &f = g.field("c_dec");
    // The value is set after rendering. With 2, band row n reads report row n + 1: row 1 reads row
    // 2 (c_dec 20), and row 2 reads row 3, where c_long = 3 hides the field and turns it red.
    f.ii_row_in_detail = 2;
    EXPECT_EQ(typed(f.of_getvalue(1)), "n 20");
    EXPECT_EQ(f.of_get_visible(2), 0) << "band row 2 is report row 3";
    // Band row 3 is report row 4, where c_long is 4, so the field shows.
    EXPECT_EQ(f.of_get_visible(3), 1);
    EXPECT_EQ(g.rgb(g.format("c_dec", 2)->ii_color), "255,0,0");
    // Band row 5 would be report row 6, past the five rows. That row gives no value, the base
    // format and -1 for colour.
    EXPECT_EQ(typed(f.of_getvalue(5)), "null");
    EXPECT_EQ(f.of_get_format(5), f.invo_format);
    EXPECT_EQ(f.of_eval_color(f.invo_format, 5), -1);
}

TEST(FieldReaders, DescribedNumbersAndEdges)
{
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=3 name=c_long x=100 y=\"4~tif(c_long = 2, 20, 4)\" width=250 height=\"68\")\n"
        "text(band=header name=t_1 text=\"t\" x=7 y=1 height=5)\n"));
    n_dwr_field &f = g.field("c_long");
    // Describes the property at row 3, and an unknown property answers -1.
    EXPECT_EQ(f.of_describe_expr(QStringLiteral("c_long.x"), 3), 100);
    EXPECT_EQ(f.of_describe_expr(QStringLiteral("c_long.nothing"), 1), -1);
    EXPECT_EQ(f.of_get_x1(), 100);
    // x2 is x plus width: 100 + 250 = 350. y2 is y plus height: 4 + 68 = 72.
    EXPECT_EQ(f.of_get_x2(), 350);
    EXPECT_EQ(f.of_get_y1(), 4);
    EXPECT_EQ(f.of_get_y2(), 72);
    // For row 2 the y expression answers 20, so y2 is 20 + 68 = 88.
    EXPECT_EQ(f.of_get_y1(2), 20);
    EXPECT_EQ(f.of_get_y2(2), 88);
    // A width the definition leaves out is 0.
    EXPECT_EQ(g.field("t_1").of_get_x2(), 7);
}

TEST(FieldReaders, TextObjectsAndTransparentBackgrounds)
{
    SyntaxGrid g(QStringLiteral(
        "text(band=header name=t_1 text=\"积分 ~\"总~\"\" x=0 y=0 width=10 height=10 color=\"-5\" background.mode=\"1\""
        " background.color=\"255~tif(1 = 1, 65280, 0)\" border=\"0\")\n"));
    n_dwr_field &t = g.field("t_1");
    // The definition's ~" marks come out as plain quotes. A header text still answers null past
    // the grid's three rows.
    EXPECT_EQ(typed(t.of_getvalue(3)), "s 积分 \"总\"");
    EXPECT_EQ(typed(t.of_getvalue(4)), "null");
    EXPECT_EQ(t.is_coltype, "s");
    // background.mode "1" leaves the background as "none" even though an expression is given.
    EXPECT_FALSE(t.ib_bg_color_expr) << "a transparent background is never evaluated";
    auto *fmt = static_cast<n_xls_format_v97 *>(t.invo_format);
    EXPECT_EQ(g.rgb(fmt->ii_bg_color), "none");
    EXPECT_EQ(g.rgb(fmt->ii_color), "none") << "a negative colour is no colour";
    // No box is recorded here either.
    EXPECT_EQ(fmt->ii_left, 0) << "no border outside a grid";
    EXPECT_TRUE(g.boxes.boxes().isEmpty());
}

TEST(FieldReaders, AnyPositiveBorderIsAThinBorder)
{
    SyntaxGrid g(QStringLiteral("text(band=header name=t_1 text=\"a\" border=\"2\" x=0 y=0 width=10 height=10)\n"
                                "text(band=header name=t_2 text=\"b\" border=\"x\" x=20 y=0 width=10 height=10)\n"));
    // A border of 2 sets both the left and bottom edges to 1. A border that isn't a number, such
    // as "x", sets none.
    EXPECT_EQ(static_cast<n_xls_format_v97 *>(g.field("t_1").invo_format)->ii_left, 1);
    EXPECT_EQ(static_cast<n_xls_format_v97 *>(g.field("t_1").invo_format)->ii_bottom, 1);
    EXPECT_EQ(static_cast<n_xls_format_v97 *>(g.field("t_2").invo_format)->ii_left, 0);
}

TEST(FieldReaders, SetColourOperationsTakeTheEvaluatedNumber)
{
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=3 name=c_long x=0 y=0 width=10 height=10 color=\"0~tif(c_long = 1, -1, if(c_long = 2, 255, 0))\""
        " background.mode=\"0\" background.color=\"0~tif(c_long = 1, -1, rgb(1, 2, 3))\")\n"));
    n_dwr_field &f = g.field("c_long");
    // Row 3's format starts with both colours from expressions answering 0. The set operations
    // then re-evaluate those expressions for other rows on this same format.
    n_xls_format_v97 *fmt = g.format("c_long", 3);
    const QString color = g.rgb(fmt->ii_color), bg = g.rgb(fmt->ii_bg_color);
    // A negative number sets nothing.
    EXPECT_EQ(f.of_set_color(fmt, 1), 1);
    EXPECT_EQ(f.of_set_bg_color(fmt, 1), 1);
    EXPECT_EQ(g.rgb(fmt->ii_color), color);
    EXPECT_EQ(g.rgb(fmt->ii_bg_color), bg);
    EXPECT_EQ(f.of_set_color(fmt, 2), 1);
    EXPECT_EQ(f.of_set_bg_color(fmt, 2), 1);
    EXPECT_EQ(g.rgb(fmt->ii_color), "255,0,0");
    // rgb(1, 2, 3) evaluated for row 2 reads back as "1,2,3".
    EXPECT_EQ(g.rgb(fmt->ii_bg_color), "1,2,3");
    // Past the last row nothing changes either.
    EXPECT_EQ(f.of_set_color(fmt, 4), 1);
    EXPECT_EQ(g.rgb(fmt->ii_color), "255,0,0");
}

TEST(FieldReaders, EvaluateRequestsCarryQuotesOfTheExpression)
{
    // The row is read from the end of the request, so double quotes inside the expression
    // reach the report unharmed.
    SyntaxGrid g(QStringLiteral(
        "column(band=detail id=1 name=c_text x=0 y=0 width=10 height=10 font.face=\"宋体~tif(c_text = ~\"t2~\", ~\"黑体~\", ~\"楷体~\")\")\n"));
    // Row 2's c_text is "t2", so only that row takes the first face.
    EXPECT_EQ(g.format("c_text", 2)->is_font, "黑体");
    EXPECT_EQ(g.format("c_text", 1)->is_font, "楷体");
}

TEST(FieldValues, LookUpDisplayOfAnObjectNamedApartFromItsColumn)
{
    // The object is named c_flag_1 but is bound to column id 6, c_flag. With a code table, its
    // display type is 5.
    SyntaxGrid g(QStringLiteral("column(band=detail id=6 name=c_flag_1 edit.codetable=yes x=0 y=0 width=10 height=10)\n"));
    n_dwr_field &f = g.field("c_flag_1");
    EXPECT_EQ(f.ii_column_display_type, 5);
    // The engine looks the value up through the object's own column.
    EXPECT_EQ(g.dw.Describe(QStringLiteral("Evaluate('LookUpDisplay(c_flag_1)', 1)")), u"是");
    // Row 1 stores "1" and row 2 stores "0", and each exports the display text from c_flag's value
    // list.
    EXPECT_EQ(typed(f.of_getvalue(1)), "s 是");
    EXPECT_EQ(typed(f.of_getvalue(2)), "s 否");
}

} // namespace
