// The expression language as filters, colour expressions and computed fields use it.
#include "dwtestutil.h"
#include "runtime/clock.h"
#include "runtime/datawindow/dwexpression.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the expression cases: every test gets a fresh grid with the d_lsz definition and
// four sample journal rows, evaluated against a clock held at 2012-06-23 09:30.
class ExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dwtest::addFolders();
        // A fixed clock makes today() and now() repeatable: daysafter(today(), date('2012-06-30'))
        // is 7 because today is the 23rd, and string(now(), 'hh:mm') is 09:30.
        rt::setClock([] { return QDateTime(QDate(2012, 6, 23), QTime(9, 30)); });
        // An ASSERT failing in SetUp ends the test before its body, so no case runs against a grid
        // without a definition.
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
        // The expected values below depend on these rows: row 3 holds a null fse and a null czy,
        // and row 1 has lsh 1, as rgb(1, 2, lsh) = 1 + 2*256 + 1*65536 = 66049 shows.
        dwtest::fillSampleJournal(dw, 4);
    }
    // Removes the fixed clock so the 2012 date does not carry over into tests that never set one.
    void TearDown() override { rt::setClock(nullptr); }

    // Evaluates one expression on one row and returns it as text, with null written as "<null>".
    // An empty string therefore still reads as empty, which keeps a null apart from a result of
    // ''.
    QString eval(const QString &expr, long row)
    {
        const rt::Value v = dw.evaluate(expr, row);
        if (v.isNull()) return QStringLiteral("<null>");
        return v.toString();
    }

    rt::DataWindow dw;
};

// One table row of a case: the expression text, the 1-based row it is evaluated on, and the
// expected text from eval().
struct Case { const char *expr; long row; const char *expected; };

TEST_F(ExpressionTest, EvaluatesTheGridsExpressions)
{
    // rgb(r, g, b) is r + g*256 + b*65536, so rgb(120,240,233) is 120 + 61440 + 15269888 =
    // 15331448 and rgb(255,0,0) is 255. A result outside the exact range turns null. The null
    // lines expect the whole if() to be null when its condition is null, while an OR with a true
    // side stays true.
    const Case cases[] = {
        // colour and background expressions of the journal grid
        {"if( tsncode =1,rgb(120,240,233),rgb(255,255,255)) ", 1, "15331448"},
        {"if( tsncode =1,rgb(120,240,233),rgb(255,255,255)) ", 2, "16777215"},
        {"if( tsncode =3  or tsncode = 4 or tsncode = 7,rgb(255,0,0),rgb(0,0,0)) ", 2, "255"},
        {"if( tsncode =3  or tsncode = 4 or tsncode = 7,rgb(255,0,0),rgb(0,0,0)) ", 4, "0"},
        {"if( fse < 0 or tsncode = 7 ,rgb(255,0,0),rgb(0,0,0))", 2, "255"},
        {"if( fse < 0 or tsncode = 7 ,rgb(255,0,0),rgb(0,0,0))", 1, "0"},
        {"if( bz = 1 ,rgb(255,0,0),rgb(0,0,0))", 2, "255"},
        {"rgb(0, 0, 255) + 1", 1, "16711681"},
        {"rgb(1, 2, lsh)", 1, "66049"},
        {"rgb(99999999999999, 99999999999999, 99999999999999)", 1, "<null>"},   // beyond the exact range
        {"if(isnull(rgb(99999999999999, 0, 0) * 100000), 'none', 'some')", 1, "<null>"},   // the whole answer
        // NULL: arithmetic and comparisons with NULL are not true; OR with a true side is true
        {"if( fse < 0 or tsncode = 7 ,rgb(255,0,0),rgb(0,0,0))", 3, "255"},
        {"fse + 1", 3, "<null>"},
        {"fse > 0", 3, "<null>"},
        {"isnull(fse > 0)", 3, "true"},
        {"if(fse > 0, 'pos', 'other')", 3, "other"},
        {"if(not (fse > 0), 'neg', 'other')", 3, "other"},
        {"isnull(czy)", 3, "true"},
        {"'操作员:' + czy", 3, "<null>"},
        {"len(czy) > 0 or bz = 0", 3, "true"},
        {"fse > 0 and tsncode = 2", 3, "false"},
        // text, numbers, formats
        {"string(fse, '0.00')", 1, "12.50"},
        {"string(12345.5, '#,##0.00')", 1, "12,345.50"},
        {"string(0.256, '0.00%')", 1, "25.60%"},
        {"string(-3.333, '0.00')", 1, "-3.33"},
        {"'积分' + fse", 1, "积分12.5"},
        {"len(user_name)", 1, "2"},
        {"left(rq, 10)", 1, "2012-06-23"},
        {"mid(rq, 6, 2)", 1, "06"},
        {"right(rq, 8)", 1, "10:00:00"},
        {"upper('ab') + lower('CD') + trim('  x  ')", 1, "ABcdx"},
        {"pos(rq, '-')", 1, "5"},
        {"number('12.5') * 2", 1, "25"},
        {"10 / 4", 1, "2.5"},
        {"1 / 0", 1, "<null>"},
        {"(1 + 2) * 3 - -1", 1, "10"},
        // dates
        {"year(date(rq))", 1, "2012"},
        {"month(date(left(rq, 10)))", 1, "6"},
        {"day(date('2012-06-23'))", 1, "23"},
        {"daysafter(date('2012-06-01'), date('2012-06-23'))", 1, "22"},
        {"string(relativedate(date('2012-06-23'), 8), 'yyyy-mm-dd')", 1, "2012-07-01"},
        {"daysafter(today(), date('2012-06-30'))", 1, "7"},
        {"string(date(rq), 'mm月dd日')", 1, "06月23日"},
        {"month(date(rq)) + '月' + day(date(rq)) + '日'", 1, "6月23日"},
        {"string(now(), 'hh:mm')", 1, "09:30"},
        {"string(datetime(rq), '[shortdate] [time]')", 1, "2012-06-23 10:00:00"},
        {"string(datetime(rq), 'yyyy-mm-dd hh:mm')", 1, "2012-06-23 10:00"},
        {"string(date(rq), '[general]')", 1, "2012-06-23"},
        // code tables, rows, aggregates, letter case of functions
        {"lookupdisplay(tsncode)", 2, "使用积分冲正"},
        {"LookUpDisplay(bz)", 2, "失败"},
        {"sum(fse for all)", 1, "10.833"},
        {"count(fse for all)", 1, "3"},
        {"cumulativeSum(fse for all)", 2, "7.5"},
        {"MOD(GETROW(), 2)", 3, "1"},
        {"IF(BZ = 1, 'x', 'y')", 2, "x"},
        // quotes inside literals
        {"czy = 'O~'Brien'", 2, "true"},
        {"czy = \"O'Brien\"", 2, "true"},
        {"'say ~\"hi~\"'", 1, "say \"hi\""},
        // the journal period filter compares the time as text
        {"rq >= '2012-06-01' and rq <= '2012-06-24'", 2, "true"},
        {"rq >= '2012-06-01' and rq <= '2012-06-24'", 4, "false"},
        {"rq >= '' and rq <= '2012-06-24'", 3, "true"},
    };
    // EXPECT rather than ASSERT lets every case run and report, and the streamed expression and
    // row name the failing line.
    for (const Case &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr), c.row), QString::fromUtf8(c.expected)) << c.expr << " row " << c.row;
}

// A refused expression must both report itself invalid and carry a non-empty error text, so
// callers can show why.
TEST_F(ExpressionTest, RefusesMalformedExpressions)
{
    // One of each fault: an unknown column, an unclosed parenthesis, an unclosed quote, an unknown
    // function, left() with one argument instead of two, and an operator with no right side.
    for (const char *bad : {"nosuchcolumn = 1", "left(rq", "'open", "nosuch(1)", "left(rq)", "1 +"}) {
        const auto e = rt::dw::Expression::compile(QString::fromUtf8(bad), dw);
        EXPECT_FALSE(e.isValid()) << bad;
        EXPECT_FALSE(e.error().isEmpty()) << bad;
    }
}

// The exact range runs from -922337203685477.5808 to 922337203685477.5807 in steps of 0.0001. Any
// result or count that leaves it, or a length too large to build, must come back null. Values just
// inside the range still give a number, for example round(..., 2) and the percent formats.
TEST_F(ExpressionTest, ReachableExtremesGiveAValueOrNullNeverAWrappedNumberOrACrash)
{
    const Case cases[] = {
        // the smallest number modulo minus the smallest step once ended the program
        {"mod(-922337203685477.5808, -0.0001)", 1, "<null>"},
        {"mod(-922337203685477.5807, -0.0001)", 1, "0"},
        {"mod(7, 2)", 1, "1"},
        // counts that would take all memory or all night
        {"space(1000000000000)", 1, "<null>"},
        {"fill('ab', 2000000000)", 1, "<null>"},
        {"fill('ab', 4294967301)", 1, "<null>"},
        {"len(fill('ab', 5)) + len(space(3))", 1, "8"},
        {"len(space(1000000) + space(1000000))", 1, "<null>"},
        {"replace('abc', 2, 4294967297, 'x')", 1, "<null>"},
        {"left('abc', 4294967298)", 1, "<null>"},
        {"date(4294969308, 6, 23)", 1, "<null>"},
        // numbers beyond the exact range
        {"922337203685477 + 1", 1, "<null>"},
        {"-922337203685477 - 1", 1, "<null>"},
        {"-(-922337203685477.5807 - 0.0001)", 1, "<null>"},
        {"922337203685477 * 10", 1, "<null>"},
        {"922337203685477 / 0.0001", 1, "<null>"},
        {"10 ^ 300", 1, "<null>"},
        {"sum(500000000000000 for all)", 1, "<null>"},
        {"avg(500000000000000 for all)", 1, "<null>"},
        {"round(922337203685477.5807, 0)", 1, "<null>"},
        {"round(922337203685477.5807, 2)", 1, "922337203685477.58"},
        {"rgb(0, 0, 922337203685477)", 1, "<null>"},
        // a percent format shows the hundredfold even where it leaves the exact range
        {"string(9223372036855, '0%')", 1, "922337203685500%"},
        {"string(-922337203685477.5807, '#,##0.00%')", 1, "-92,233,720,368,547,758.07%"},
        {"string(-0.00005, '0.00%;(0.00%)')", 1, "(0.01%)"},
        {"rgb(255, 255, 255)", 1, "16777215"},
        // dates moved beyond the calendar
        {"relativedate(date('2012-06-23'), 922337203685477)", 1, "<null>"},
        {"relativedate(date('2012-06-23'), -922337203685477)", 1, "<null>"},
        {"date('2012-06-23') + 922337203685477", 1, "<null>"},
        {"datetime('2012-06-23 10:00:00') - 922337203685477", 1, "<null>"},
        {"string(relativedate(date('2012-06-23'), -23), 'yyyy-mm-dd')", 1, "2012-05-31"},
    };
    // Same reporting loop as the first table: every extreme case runs even when an earlier one
    // fails.
    for (const Case &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expr), c.row), QString::fromUtf8(c.expected)) << c.expr << " row " << c.row;
}

// Each text here nests or chains 100000 deep, past what the parser accepts. Both places where
// typed text becomes an expression must refuse it: SetFilter returns -1, and Describe returns "!".
TEST_F(ExpressionTest, NestingAndChainsBeyondTheLimitAreRefusedWhereTypedTextEntersThem)
{
    // 100000 opening parentheses around 1 and as many closing ones.
    const QString deepParens = QString(100000, u'(') + u'1' + QString(100000, u')');
    const QString deepSigns = QString(100000, u'-') + u'1';
    const QString deepNots = QString(QStringLiteral("not ")).repeated(100000) + QStringLiteral("true");
    // 100000 nested abs( calls, closed by the same number of parentheses.
    const QString deepCalls = QString(QStringLiteral("abs(")).repeated(100000) + u'1' + QString(100000, u')');
    QString longChain = QStringLiteral("lsh = 0");
    // A flat chain of 100000 comparisons joined by or, with no nesting at all, which must be
    // refused as well.
    for (int i = 1; i < 100000; ++i) longChain += QStringLiteral(" or lsh = ") + QString::number(i);
    for (const QString &text : {deepParens, deepSigns, deepNots, deepCalls, longChain}) {
        // Only the first 20 characters go into the trace, since the full texts run to hundreds of
        // thousands of characters.
        SCOPED_TRACE(text.left(20).toStdString());
        EXPECT_EQ(dw.SetFilter(text), -1);
        // The text is wrapped in single quotes inside Evaluate('...', 1). None of these texts
        // contains a quote, so each one arrives as a single literal.
        EXPECT_EQ(dw.Describe(QStringLiteral("Evaluate('") + text + QStringLiteral("', 1)")), QStringLiteral("!"));
    }
    // What a filter of the program holds stays well inside.
    QString chain = QStringLiteral("lsh = 0");
    // 200 comparisons joined by or, far below the refused size, must still compile.
    for (int i = 1; i < 200; ++i) chain += QStringLiteral(" or lsh = ") + QString::number(i);
    EXPECT_EQ(dw.SetFilter(chain), 1);
    // 50 levels of parentheses are likewise accepted, so SetFilter returns 1.
    EXPECT_EQ(dw.SetFilter(QString(50, u'(') + QStringLiteral("lsh > 0") + QString(50, u')')), 1);
}

// escapeExprLiteral puts ~ before each ', " and ~. Thus a"b~c becomes a~"b~~c, and the text cannot
// end its literal early. quoteExprLiteral wraps the text in single quotes.
TEST(ExpressionEscape, KeepsTypedTextOneLiteral)
{
    EXPECT_EQ(rt::dw::escapeExprLiteral(QStringLiteral("O'Brien")), QStringLiteral("O~'Brien"));
    EXPECT_EQ(rt::dw::escapeExprLiteral(QStringLiteral("a\"b~c")), QStringLiteral("a~\"b~~c"));
    EXPECT_EQ(rt::dw::quoteExprLiteral(QStringLiteral("张三")), QStringLiteral("'张三'"));
}

// The member form and list: a format given by an expression, colour expressions over dates, and
// the no-date value 1899-12-31 shown blank.
TEST(MemberLayout, FormatAndColourExpressionsFollowTheRow)
{
    // Today is 2024-03-10 for this test, so a valid date of 2024-03-09 gives daysafter(today(),
    // valid) = -1, and daysafter(valid, today()) = 1 > 0 gives red.
    rt::setClock([] { return QDateTime(QDate(2024, 3, 10), QTime(10, 0)); });
    rt::DataWindow dw;
    QString error;
    // In color and format, the text after ~t is an expression evaluated for each row, and its
    // result decides that row's colour or format.
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0)\n"
        "detail(height=100)\n"
        "table(column=(type=char(10) name=srlx dbname=\"card.srlx\") column=(type=datetime name=shengri dbname=\"card.shengri\")\n"
        " column=(type=datetime name=valid dbname=\"card.valid\") retrieve=\"SELECT srlx, shengri, valid FROM card\")\n"
        "column(band=detail id=1 name=srlx x=1 y=1 width=10 height=10 color=\"0~tif(  srlx  = '农历' ,rgb(255,0,0),rgb(0,0,0))\")\n"
        "column(band=detail id=2 name=shengri x=20 y=1 width=10 height=10"
        " format=\"[general]~tif(  string(shengri,'yyyy-mm-dd') <> '1899-12-31' ,string( shengri ,'mm月dd日') ,' ')\")\n"
        "column(band=detail id=3 name=valid x=40 y=1 width=10 height=10 format=\"[shortdate] \""
        " color=\"0~tif(   daysafter(  valid , today() ) > 0 ,rgb(255,0,0),rgb(0,0,0))\")\n"
        "compute(band=detail name=compute_djs expression=\"daysafter( today(),  valid  )\" format=\"[GENERAL]\" x=1 y=1 width=10 height=10)\n"
        "compute(band=detail name=compute_1 expression=\"if(  string(shengri,'yyyy-mm-dd') <> '1899-12-31' ,"
        "if(  srlx = '农历',string( shengri ,'mm月dd日') + '(农历)', string( shengri ,'mm月dd日')  ),'')\" x=1 y=1 width=10 height=10)\n"
        "compute(band=detail name=compute_2 expression=\"if(  string(valid,'yyyy-mm-dd') <> '1899-12-31' ,"
        " string(valid,'yyyy-mm-dd') ,' ')\" x=1 y=1 width=10 height=10)\n"), &error)) << error.toStdString();
    // 1899-12-31 is the date the expressions compare against as text to show blank, through
    // string(..., 'yyyy-mm-dd') <> '1899-12-31'.
    const QDateTime noDate(QDate(1899, 12, 31), QTime(0, 0));
    struct Row { const char *srlx; QDateTime shengri; QDateTime valid; };
    // Row 2 holds the no-date value in both columns. Row 4 has no valid date at all, which becomes
    // null below.
    const Row rows[] = {
        {"农历", QDateTime(QDate(1990, 5, 17), QTime(0, 0)), QDateTime(QDate(2024, 3, 9), QTime(0, 0))},
        {"阳历", noDate, noDate},
        {"阳历", QDateTime(QDate(1990, 3, 15), QTime(0, 0)), QDateTime(QDate(2024, 3, 10), QTime(0, 0))},
        {"阳历", QDateTime(QDate(1990, 3, 15), QTime(0, 0)), QDateTime()},
    };
    for (const Row &r : rows) {
        // InsertRow(0) appends, so the row number n matches rows[n-1] in the expected tables.
        const long n = dw.InsertRow(0);
        dw.SetItem(n, QStringLiteral("srlx"), rt::Value(QString::fromUtf8(r.srlx)));
        dw.SetItem(n, QStringLiteral("shengri"), rt::Value(r.shengri));
        // An invalid QDateTime is stored as a null Value, not as a date.
        dw.SetItem(n, QStringLiteral("valid"), r.valid.isValid() ? rt::Value(r.valid) : rt::Value());
    }
    struct Case { long row; const char *object; const char *text; };
    // Row 2 shengri shows " " because its format expression yields ' ' for 1899-12-31. compute_djs
    // on row 4 is "" because daysafter with a null date is null. The valid column's "[shortdate] "
    // format leaves a trailing space.
    const Case texts[] = {
        {1, "shengri", "05月17日"}, {2, "shengri", " "}, {3, "shengri", "03月15日"},
        {1, "compute_1", "05月17日(农历)"}, {2, "compute_1", ""}, {3, "compute_1", "03月15日"},
        {1, "compute_2", "2024-03-09"}, {2, "compute_2", " "}, {4, "compute_2", " "},
        {1, "compute_djs", "-1"}, {3, "compute_djs", "0"}, {4, "compute_djs", ""},
        {2, "valid", "1899-12-31 "}, {3, "valid", "2024-03-10 "},
    };
    for (const Case &c : texts)
        EXPECT_EQ(dw.objectText(dw.objectIndex(QString::fromUtf8(c.object)), c.row), QString::fromUtf8(c.text))
            << c.object << " row " << c.row;
    // For row 2, daysafter(1899-12-31, 2024-03-10) is positive, so it is red (255). For row 4 the
    // null comparison is not true, so it is black (0).
    const Case colours[] = {
        {1, "srlx", "255"}, {2, "srlx", "0"},
        {1, "valid", "255"}, {2, "valid", "255"}, {3, "valid", "0"}, {4, "valid", "0"},
    };
    for (const Case &c : colours)
        EXPECT_EQ(dw.objectProperty(dw.objectIndex(QString::fromUtf8(c.object)), QStringLiteral("color"), c.row),
                  QString::fromUtf8(c.text)) << c.object << " row " << c.row;
    // The count of days is a number although the first row has none.
    dw.SetSort(QStringLiteral("#3 A"));
    dw.Sort();
    ASSERT_TRUE(dw.GetItem(1, QStringLiteral("valid")).isNull());
    // With the null-dated row now first, compute_djs must still report number and not derive its
    // type from that empty first value.
    EXPECT_EQ(dw.Describe(QStringLiteral("compute_djs.coltype")), QStringLiteral("number"));
    EXPECT_EQ(dw.Describe(QStringLiteral("compute_1.coltype")), QStringLiteral("char(255)"));
    rt::setClock(nullptr);
}

} // namespace

namespace {

// A numeric column's code table whose codes are written in several ways: a number's display
// text is the first code that reads as the same number, whatever the code's own spelling, and a
// code that is no number never matches a number.
TEST(CodeTableTest, ANumberFindsTheFirstCodeOfTheSameValue)
{
    // The code table lists display~tcode pairs split by /. Both 1.00 and 1 read as the number 1,
    // and the first of them wins. The code x reads as no number.
    rt::DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "detail(height=68)\n"
        "table(column=(type=number name=kind dbname=\"t.kind\" values=\"一点零~t1.00/一~t1/文字~tx/零~t0/半~t0.5/\")"
        " retrieve=\"SELECT kind FROM t\")\n"
        "column(band=detail id=1 x=9 y=4 width=100 height=60 name=kind edit.codetable=yes)\n")));
    struct Case { const char *value; const char *shown; };
    // The expected texts: 1 shows 一点零 (the first code equal to 1) rather than 一; 7 and -1 have no
    // code, so they show as themselves; the null row shows "".
    const Case cases[] = {{"1", "一点零"}, {"0", "零"}, {"0.5", "半"}, {"7", "7"}, {"-1", "-1"}, {nullptr, ""}};
    for (const Case &c : cases) {
        const long row = dw.InsertRow(0);
        // The last case has no value, so its row is left null.
        if (c.value) dw.SetItem(row, QStringLiteral("kind"), rt::Decimal::fromString(QString::fromUtf8(c.value)));
    }
    for (long row = 1; row <= dw.RowCount(); ++row) {
        // Rows were appended in table order, so row n checks cases[n-1].
        const Case &c = cases[row - 1];
        // LookUpDisplay, the column's display text and codeTableText must all give the same answer
        // for each row.
        EXPECT_EQ(dw.evaluateText(QStringLiteral("LookUpDisplay(kind)"), row), QString::fromUtf8(c.shown)) << row;
        EXPECT_EQ(dw.getDisplayText(row, QStringLiteral("kind")), QString::fromUtf8(c.shown)) << row;
        EXPECT_EQ(dw.codeTableText(row, 1), QString::fromUtf8(c.shown)) << row;
    }
    // A value changed after the codes were read finds its own text.
    dw.SetItem(4, QStringLiteral("kind"), rt::Decimal::fromString(QStringLiteral("0")));
    EXPECT_EQ(dw.evaluateText(QStringLiteral("LookUpDisplay(kind)"), 4), QStringLiteral("零"));
}

// A compiled expression gives the values Evaluate gives, for rows changed since it was compiled.
TEST(CompiledExpressionTest, FollowsTheRowsItIsEvaluatedOn)
{
    dwtest::addFolders();
    rt::DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    dwtest::fillSampleJournal(dw, 4);
    // Compiles once; the result is used through a pointer and evaluated on any row later.
    const auto colour = dw.compiledExpression(QStringLiteral("if( tsncode =1,rgb(120,240,233),rgb(255,255,255))"));
    ASSERT_TRUE(colour->isValid());
    for (long row = 1; row <= 4; ++row)
        EXPECT_EQ(dw.evaluateCompiled(*colour, row).toQString(), dw.evaluateText(colour->text(), row)) << row;
    dw.SetItem(2, QStringLiteral("tsncode"), 1);
    // tsncode 1 now selects rgb(120,240,233) = 15331448, so the compiled form reads the current
    // row value and not the one it saw when compiled.
    EXPECT_EQ(dw.evaluateCompiled(*colour, 2).toQString(), QStringLiteral("15331448"));
    dw.SetItem(2, QStringLiteral("tsncode"), 5);
    EXPECT_EQ(dw.evaluateCompiled(*colour, 2).toQString(), QStringLiteral("16777215"));
    const auto bad = dw.compiledExpression(QStringLiteral("nosuchcolumn = 1"));
    EXPECT_FALSE(bad->isValid());
    // An expression that failed to compile evaluates to null rather than failing.
    EXPECT_TRUE(dw.evaluateCompiled(*bad, 1).isNull());
}

} // namespace

namespace {

// rowheight() is the detail band's height of the definition loaded now, however often it was
// asked of the one before.
TEST(RowHeightTest, FollowsTheLoadedDefinition)
{
    rt::DataWindow dw;
    // The same grid object is recreated with each height, 0 included, so a height from the
    // previous definition would show up as a mismatch.
    for (const int height : {68, 120, 0}) {
        ASSERT_TRUE(dw.Create(QStringLiteral("datawindow(processing=1)\n"
                                             "detail(height=%1)\n"
                                             "table(column=(type=long name=n dbname=\"t.n\") retrieve=\"SELECT n FROM t\")\n"
                                             "column(band=detail id=1 x=9 y=4 width=100 height=60 name=n)\n")
                                  .arg(height)));
        // One row is needed so rowheight() has a row 1 to be evaluated on.
        dw.InsertRow(0);
        // Asking three times checks that repeated questions keep following the current definition.
        for (int ask = 0; ask < 3; ++ask)
            EXPECT_EQ(dw.evaluateText(QStringLiteral("rowheight()"), 1), QString::number(height)) << height;
    }
}

} // namespace
