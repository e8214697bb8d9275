// The engine on rows set in memory: the journal filter, sort, items, describe and modify.
#include "dwtestutil.h"
#include "runtime/datawindow/dwexpression.h"
#include "runtime/datawindow/dwsyntax.h"

#include <gtest/gtest.h>

using rt::DataWindow;

namespace {

// Each test gets a fresh grid loaded with the d_lsz definition and five sample journal rows, so
// every expected row order below rests on that fill.
class JournalGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dwtest::addFolders();
        // A fatal failure here stops the fixture, and gtest then skips the test body rather than
        // running it on an unloaded grid.
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
        dwtest::fillSampleJournal(dw, 5);
    }

    // Reads lsh from rows 1..RowCount in their current order, so the result shows the effect of
    // both Filter and Sort; rows that a filter hides are left out. Each value is cut to a whole
    // number by the long() conversion.
    std::vector<long> journalNumbers()
    {
        std::vector<long> out;
        for (long r = 1; r <= dw.RowCount(); ++r) out.push_back(long(dw.GetItemNumber(r, QStringLiteral("lsh"))));
        return out;
    }

    DataWindow dw;
};

TEST_F(JournalGridTest, PeriodFilterShowsTheMonthUpToTomorrowsBareDate)
{
    // "本月交易" on 2012-06-23 with every operator.
    ASSERT_EQ(dw.SetFilter(QStringLiteral(" rq >= '2012-06-01' and rq <= '2012-06-24'")), 1);
    // SetFilter only stores the expression; Filter applies it. Rows 3 and 4 fall outside the range
    // and rows 1, 2 and 5 stay in their original order.
    ASSERT_EQ(dw.Filter(), 1);
    EXPECT_EQ(journalNumbers(), (std::vector<long>{1, 2, 5}));
    // FilteredCount counts the hidden rows: 5 rows minus the 3 shown leaves 2.
    EXPECT_EQ(dw.FilteredCount(), 2);
    // An empty start admits every earlier row.
    dw.SetFilter(QStringLiteral(" rq >= '' and rq <= '2012-06-24'"));
    // Every text compares greater than or equal to '', so only the upper bound still applies. Row
    // 3 comes back and row 4 stays out.
    dw.Filter();
    EXPECT_EQ(journalNumbers(), (std::vector<long>{1, 2, 3, 5}));
    // No filter brings every row back, in the order they stood.
    dw.SetFilter(QString());
    dw.Filter();
    // With the filter cleared, all five rows are back and none count as filtered.
    EXPECT_EQ(dw.RowCount(), 5);
    EXPECT_EQ(dw.FilteredCount(), 0);
}

// The operator name holds a single quote, which ends a quoted literal in a filter expression
// unless it is escaped.
TEST_F(JournalGridTest, OperatorNameWithAQuoteFiltersWhenEscaped)
{
    const QString name = QStringLiteral("O'Brien");
    // Inserted unchanged the name ends the literal early: the filter is refused and the grid
    // keeps its rows instead of showing a wrong selection.
    EXPECT_EQ(dw.SetFilter(QStringLiteral(" rq >= '' and rq <= '2012-06-24' and czy = '") + name + QStringLiteral("' ")), -1);
    // Five rows remain because the refused filter replaced nothing; the fixture had set no filter
    // before.
    EXPECT_EQ(dw.RowCount(), 5);
    ASSERT_EQ(dw.SetFilter(QStringLiteral(" rq >= '' and rq <= '2012-06-24' and czy = '")
                           + rt::dw::escapeExprLiteral(name) + QStringLiteral("' ")), 1);
    dw.Filter();
    EXPECT_EQ(journalNumbers(), (std::vector<long>{2}));
}

TEST_F(JournalGridTest, SortKeysAndDirections)
{
    struct Case { const char *keys; std::vector<long> order; };
    // Each key is a column name or #N for the column with id N, followed by A or D, with several
    // keys joined by commas. The orders also fix where NULLs go: first when ascending and last
    // when descending.
    const Case cases[] = {
        {"rq D", {4, 1, 5, 2, 3}},
        {"#5 A", {3, 2, 5, 1, 4}},
        {"user_id A, lsh D", {4, 1, 2, 3, 5}},
        {"fse A", {3, 2, 5, 4, 1}},   // NULL first
        {"czy D, lsh A", {1, 4, 5, 2, 3}},   // NULL last when descending
    };
    for (const Case &c : cases) {
        // SetSort only checks and stores the keys; Sort reorders. Each case sorts the rows left by
        // the previous case, so ties depend on that earlier order.
        ASSERT_EQ(dw.SetSort(QString::fromUtf8(c.keys)), 1) << c.keys;
        dw.Sort();
        EXPECT_EQ(journalNumbers(), c.order) << c.keys;
    }
    // A key that names no column is refused with -1.
    EXPECT_EQ(dw.SetSort(QStringLiteral("nosuch A")), -1);
}

TEST_F(JournalGridTest, ItemsAndDisplayTexts)
{
    EXPECT_EQ(dw.GetItemString(2, QStringLiteral("czy")), QStringLiteral("O'Brien"));
    EXPECT_EQ(dw.GetItemDecimal(1, QStringLiteral("fse")), rt::Decimal::fromUnits(125000));
    EXPECT_TRUE(dw.GetItem(3, QStringLiteral("fse")).isNull());
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("fse")), QStringLiteral("12.50"));
    // tsncode and bz show text from their code tables instead of the stored value.
    EXPECT_EQ(dw.getDisplayText(2, QStringLiteral("tsncode")), QStringLiteral("使用积分冲正"));
    EXPECT_EQ(dw.getDisplayText(2, QStringLiteral("bz")), QStringLiteral("失败"));
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("rq")), QStringLiteral("2012-06-23 10:00:00"));
    // Given a row, objectProperty evaluates the colour expression for that row. On row 2 the red
    // branch is taken, and rgb(255,0,0) packs to 255.
    EXPECT_EQ(dw.objectProperty(dw.objectIndex(QStringLiteral("fse")), QStringLiteral("color"), 2), QStringLiteral("255"));
    // Row 1 has tsncode = 1, so the expression gives rgb(120,240,233) = 120 + 240·256 + 233·65536
    // = 15331448.
    EXPECT_EQ(dw.objectProperty(dw.objectIndex(QStringLiteral("lsh")), QStringLiteral("background.color"), 1), QStringLiteral("15331448"));
    // Text that is not a number is refused for a decimal column, and so is row 9, which lies
    // beyond the five rows. Both calls return -1.
    EXPECT_EQ(dw.SetItem(1, QStringLiteral("fse"), rt::Value("abc")), -1);
    EXPECT_EQ(dw.SetItem(9, QStringLiteral("fse"), rt::Value(1)), -1);
    // Inside a Find expression, ~' stands for a quote within the literal.
    EXPECT_EQ(dw.Find(QStringLiteral("czy = 'O~'Brien'"), 1, dw.RowCount()), 2);
    // A start greater than the end searches backwards. Row 1 is still found, and a search with no
    // match returns 0.
    EXPECT_EQ(dw.Find(QStringLiteral("lsh = 1"), dw.RowCount(), 1), 1);
    EXPECT_EQ(dw.Find(QStringLiteral("lsh = 99"), 1, dw.RowCount()), 0);
}

TEST_F(JournalGridTest, DescribeAnswersTheExportsPaths)
{
    struct Case { const char *path; const char *answer; };
    // An answer of "!" means the object or property is unknown and "?" means the property exists
    // but has no value. Expressions come back as default, tab, expression inside double quotes.
    const Case cases[] = {
        {"lsh.coltype", "long"}, {"rq.coltype", "char(40)"}, {"fse.coltype", "decimal(4)"},
        {"tsncode.coltype", "number"}, {"czy.id", "11"}, {"lsh.id", "1"}, {"lsh_t.id", "!"},
        {"lsh_t.text", "流水号"}, {"czy_t.text", "操作员"}, {"lsh_t.band", "header"}, {"lsh.band", "detail"},
        {"lsh.x", "9"}, {"lsh.y", "4"}, {"lsh.width", "263"}, {"lsh.height", "60"}, {"lsh.visible", "1"},
        {"lsh.Border", "0"}, {"lsh.Background.Mode", "0"}, {"rq.Background.Mode", "1"},
        {"lsh.Background.Color", "\"16777215\tif( tsncode =1,rgb(120,240,233),rgb(255,255,255)) \""},
        {"fse.Color", "\"0\tif( fse < 0 or tsncode = 7 ,rgb(255,0,0),rgb(0,0,0))\""},
        {"rq.Color", "0"}, {"fse.Format", "0.00"}, {"rq.Format", "[general]"},
        {"lsh.Font.Face", "宋体"}, {"lsh.Font.Height", "-9"}, {"lsh.Font.Italic", "0"},
        {"lsh.font.underline", "0"}, {"lsh.font.weight", "400"}, {"fse.alignment", "1"},
        {"tsncode.Edit.CodeTable", "yes"}, {"lsh.Edit.CodeTable", "no"}, {"lsh.CheckBox.On", "?"},
        {"lsh.DDDW.Name", "?"}, {"tsncode.DDLB.Required", "no"}, {"lsh.RadioButtons.Columns", "?"},
        {"lsh.type", "column"}, {"lsh_t.type", "text"}, {"nosuch.x", "!"}, {"lsh.nosuch", "!"},
        // What the engine neither reads nor draws has no answer.
        {"lsh.font.charset", "!"}, {"lsh.pointer", "!"}, {"lsh.edit.limit", "!"}, {"lsh_t.font.pitch", "!"},
        {"DataWindow.Processing", "1"}, {"datawindow.bands", "header\tdetail\tsummary\tfooter"},
        {"datawindow.header.1.Height", "!"}, {"datawindow.detail.height", "68"},
        {"DataWindow.rows_per_detail", "1"}, {"DataWindow.Column.Count", "12"}, {"#11.Name", "czy"},
        {"#12.name", "sell_user_shouji"}, {"#13.name", "!"},
        {"evaluate(\"lookupdisplay(tsncode)\", 2)", "使用积分冲正"},
        {"Evaluate('LookUpDisplay(bz)', 2)", "失败"}, {"Evaluate('fse', 1)", "12.5"},
        {"Evaluate('czy', 3)", ""}, {"evaluate('rowheight()',2)", "68"},
        {"evaluate(\"if( bz = 1 ,rgb(255,0,0),rgb(0,0,0))\", 2)", "255"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dw.Describe(QString::fromUtf8(c.path)), QString::fromUtf8(c.answer)) << c.path;

    // DataWindow.Objects is a tab-separated list of all object names; lsh_t comes first.
    const QStringList objects = dw.Describe(QStringLiteral("DataWindow.Objects")).split(u'\t');
    EXPECT_EQ(objects.size(), 24);
    EXPECT_EQ(objects.first(), QStringLiteral("lsh_t"));
    EXPECT_TRUE(objects.contains(QStringLiteral("sell_user_shouji")));
}

TEST_F(JournalGridTest, SyntaxCarriesEveryColumnLine)
{
    const QString syntax = dw.Describe(QStringLiteral("DataWindow.Syntax"));
    EXPECT_TRUE(syntax.startsWith(QStringLiteral("datawindow("))) << syntax.left(40).toStdString();
    // Each object is written on its own line after CRLF, with band and id ahead of name.
    EXPECT_TRUE(syntax.contains(QStringLiteral("\r\ncolumn(band=detail id=11 name=czy ")));
    EXPECT_TRUE(syntax.contains(QStringLiteral("dbname=\"lsz.beiyong1\"")));
    // One column line for each of the 12 columns that DataWindow.Column.Count reports.
    EXPECT_EQ(syntax.count(QStringLiteral("\r\ncolumn(")), 12);
    // The text is a definition again: creating from it gives the same answers.
    DataWindow copy;
    // Create parses the written text, and the copy gives the same Describe answers for an
    // expression property and a code table.
    ASSERT_TRUE(copy.Create(syntax));
    EXPECT_EQ(copy.Describe(QStringLiteral("fse.Color")), dw.Describe(QStringLiteral("fse.Color")));
    EXPECT_EQ(copy.Describe(QStringLiteral("tsncode.values")), dw.Describe(QStringLiteral("tsncode.values")));
}

TEST_F(JournalGridTest, ModifyChangesTextsAndProperties)
{
    // One Modify call can carry several property assignments separated by blanks. An empty return
    // means success; any other return is error text.
    EXPECT_EQ(dw.Modify(QStringLiteral("lsh_t.text='流水号▲' lsh_t.tag='D'")), QString());
    EXPECT_EQ(dw.Describe(QStringLiteral("lsh_t.text")), QStringLiteral("流水号▲"));
    EXPECT_EQ(dw.Describe(QStringLiteral("lsh_t.tag")), QStringLiteral("D"));
    // In Modify text ~t becomes the tab between the default and the expression. Row 1 holds 12.5,
    // which is greater than 10, so the colour evaluates to 255.
    EXPECT_EQ(dw.Modify(QStringLiteral("fse.Color=\"0~tif(fse > 10, 255, 0)\"")), QString());
    EXPECT_EQ(dw.objectProperty(dw.objectIndex(QStringLiteral("fse")), QStringLiteral("color"), 1), QStringLiteral("255"));
    EXPECT_EQ(dw.Modify(QStringLiteral("czy.visible=0")), QString());
    EXPECT_EQ(dw.Describe(QStringLiteral("czy.visible")), QStringLiteral("0"));
    EXPECT_EQ(dw.Modify(QStringLiteral("DataWindow.Table.Select='SELECT 1'")), QString());
    EXPECT_EQ(dw.GetSQLSelect(), QStringLiteral("SELECT 1"));
    // The receipt puts its own SELECT in at run time: quotes inside come through the tilde.
    EXPECT_EQ(dw.Modify(QStringLiteral("DataWindow.Table.Select=\"SELECT lsh FROM lsz WHERE czy = 'O''Brien' AND jfsp = ~\"x~~~\"\"")), QString());
    EXPECT_EQ(dw.GetSQLSelect(), QStringLiteral("SELECT lsh FROM lsz WHERE czy = 'O''Brien' AND jfsp = \"x~\""));
    // An unterminated quote, an unknown object and an assignment with no value each return error
    // text.
    EXPECT_FALSE(dw.Modify(QStringLiteral("lsh_t.text='open")).isEmpty());
    EXPECT_FALSE(dw.Modify(QStringLiteral("nosuch.text='x'")).isEmpty());
    EXPECT_FALSE(dw.Modify(QStringLiteral("lsh_t.text")).isEmpty());
}

TEST_F(JournalGridTest, TypedAmountBeyondTheExactRangeIsRefusedLikeOtherBadNumbers)
{
    // The exact range is a signed 64-bit count of 1/10000 units, so its largest value is
    // 922337203685477.5807. The first entry is above it, the second is below the smallest value
    // and also has five decimals, and the third is far outside.
    for (const char *typed : {"922337203685477.9999", "-922337203685477.58085", "99999999999999999999"}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(dw.SetItem(1, QStringLiteral("fse"), rt::Value(QString::fromLatin1(typed))), -1);
        // Each refused entry leaves the stored 12.5 unchanged.
        EXPECT_EQ(dw.GetItemDecimal(1, QStringLiteral("fse")), rt::Decimal::fromUnits(125000));
    }
    // The largest value itself is accepted and stored as kMaxUnits.
    EXPECT_EQ(dw.SetItem(1, QStringLiteral("fse"), rt::Value(QStringLiteral("922337203685477.5807"))), 1);
    EXPECT_EQ(dw.GetItemDecimal(1, QStringLiteral("fse")), rt::Decimal::fromUnits(rt::Decimal::kMaxUnits));
}

TEST_F(JournalGridTest, ModifyRefusesWhatTheDefinitionCouldNotReadBackAndKeepsItAsItWas)
{
    const QString before = dw.Describe(QStringLiteral("DataWindow.Syntax"));
    // Each entry has an unbalanced parenthesis, a missing property name, a stray quote or an
    // unknown object, including cases where a valid assignment comes before the bad one.
    for (const char *bad : {"lsh_t.x=5)", "lsh_t.x=(5", "lsh_t.x(=5", "lsh_t.=5", "lsh_t.x\"=5",
                            "lsh_t.tag='D' lsh_t.y=1)", "lsh_t.tag='D' nosuch.x=1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(dw.Modify(QString::fromLatin1(bad)).isEmpty());
        // Modify applies all of its assignments or none: even the valid lsh_t.tag='D' ahead of the
        // bad part leaves the definition text as it was.
        EXPECT_EQ(dw.Describe(QStringLiteral("DataWindow.Syntax")), before);
    }
    // A value with balanced parentheses is a value (a column type, a list).
    EXPECT_EQ(dw.Modify(QStringLiteral("lsh_t.tag=char(25)")), QString());
    EXPECT_EQ(dw.Describe(QStringLiteral("lsh_t.tag")), QStringLiteral("char(25)"));
    DataWindow copy;
    // The accepted value with parentheses still gives a definition text that Create can parse.
    EXPECT_TRUE(copy.Create(dw.Describe(QStringLiteral("DataWindow.Syntax"))));
}

TEST_F(JournalGridTest, NewDataObjectResetsFilterSortSelectionAndMarks)
{
    dw.SetFilter(QStringLiteral("bz = 0"));
    dw.SetSort(QStringLiteral("rq D"));
    dw.SelectRow(1, true);
    dw.Modify(QStringLiteral("lsh_t.text='流水号▲'"));
    // Loading a definition again drops the rows, filter, sort, selection and earlier Modify
    // changes, and the header text comes back from the definition.
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    EXPECT_EQ(dw.filterText(), QString());
    EXPECT_EQ(dw.sortText(), QString());
    EXPECT_EQ(dw.RowCount(), 0);
    EXPECT_EQ(dw.Describe(QStringLiteral("lsh_t.text")), QStringLiteral("流水号"));
    // A definition name that is not found returns false and leaves the grid with no columns, not
    // with the previous definition.
    EXPECT_FALSE(dw.setDataObject(QStringLiteral("d_nosuch")));
    EXPECT_EQ(dw.columnCount(), 0);
}

TEST_F(JournalGridTest, SelectionAndCurrentRow)
{
    dw.SelectRow(2, true);
    dw.SelectRow(4, true);
    EXPECT_TRUE(dw.IsSelected(2));
    EXPECT_FALSE(dw.IsSelected(3));
    // GetSelectedRow(n) returns the first selected row after row n, so from 2 it finds 4. After
    // SelectRow(0, false) clears every selection, it returns 0.
    EXPECT_EQ(dw.GetSelectedRow(2), 4);
    dw.SelectRow(0, false);
    EXPECT_EQ(dw.GetSelectedRow(0), 0);
    // A row beyond the end is clamped to the last row (5), which becomes the current row, and the
    // call still reports 1.
    EXPECT_EQ(dw.ScrollToRow(99), 1);
    EXPECT_EQ(dw.GetRow(), 5);
    // Row 0 is not a valid current row.
    EXPECT_EQ(dw.SetRow(0), -1);
}

// Readers of the definition text search it as plain text: "group(level=N", the column list
// after "by=(", and on a column line "name=" and "row_in_detail=" each up to the next blank.
TEST(DefinitionText, HasTheShapeItsReadersSearch)
{
    DataWindow dw;
    // The input lists the group attributes in an unusual order, quotes the column name "id", and
    // gives the id column before the lev column.
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0 rows_per_detail=2)\n"
        "detail(height=200)\n"
        "group(header.height=60 by=(\"lev\") newpage=Yes level=1)\n"
        "table(column=(type=char(1) name=lev dbname=\"card.lev\") column=(type=char(6) name=id dbname=\"card.id\")"
        " retrieve=\"SELECT lev, id FROM card\")\n"
        "column(x=9 y=4 width=100 height=60 row_in_detail=2 band=detail id=2 name=\"id\" dddw.name=d_x)\n"
        "column(band=detail id=1 x=9 y=4 width=100 height=60 name=lev row_in_detail=1)\n")));
    const QString syntax = dw.Describe(QStringLiteral("DataWindow.Syntax"));
    // The written group line begins with level, so "group(level=1 " can be found as plain text.
    const int g = syntax.indexOf(QStringLiteral("group(level=1 "));
    ASSERT_GE(g, 0) << syntax.toStdString();
    const int by = syntax.indexOf(QStringLiteral("by=("), g);
    // The first ')' after by=( closes the column list and the next one closes the group, so the
    // slice covers the whole group line for the case-insensitive newpage check.
    const int end = syntax.indexOf(u')', syntax.indexOf(u')', by) + 1);
    EXPECT_TRUE(syntax.mid(g, end - g + 1).toLower().contains(QStringLiteral("newpage=y")));
    // Each column line: the text after the first "name=" up to a blank is the column's name.
    QStringList names;
    for (int at = syntax.indexOf(QStringLiteral("\r\ncolumn(")); at >= 0; at = syntax.indexOf(QStringLiteral("\r\ncolumn("), at + 2)) {
        // at + 2 skips the CRLF, and the line runs up to the next CRLF.
        const QString line = syntax.mid(at + 2, syntax.indexOf(QStringLiteral("\r\n"), at + 2) - at - 2);
        const int n = line.indexOf(QStringLiteral("name="));
        // "name=" is 5 characters long; the name runs from after it up to the next blank, so a
        // name written in quotes would keep its quotes.
        names << line.mid(n + 5, line.indexOf(u' ', n + 5) - n - 5);
    }
    // Names come back bare and in the order of the definition: id first, then lev.
    EXPECT_EQ(names, QStringList({QStringLiteral("id"), QStringLiteral("lev")}));
}

// An empty bare value once came out as "name= text=..." and took the next property for itself.
TEST(DefinitionText, WhatTheSyntaxWritesReadsBackToTheSameObjects)
{
    const QString text = QStringLiteral("text(text=\"a\" name=)");
    rt::dw::Syntax first;
    // name= has an empty bare value, and the written text must keep it as its own property.
    ASSERT_TRUE(first.parse(text));
    rt::dw::Syntax back;
    ASSERT_TRUE(back.parse(first.toText())) << first.toText().toStdString();
    ASSERT_EQ(back.items.size(), 1u);
    // Reading the text back must give the same number of properties, each with the same value, and
    // writing it again must give identical text.
    ASSERT_EQ(back.items[0].attrs.size(), first.items[0].attrs.size()) << first.toText().toStdString();
    for (const rt::dw::Attr &a : first.items[0].attrs) EXPECT_EQ(back.items[0].get(a.key), a.value) << a.key.toStdString();
    EXPECT_EQ(back.toText(), first.toText());

    DataWindow dw, copy;
    ASSERT_TRUE(dw.Create(text));
    ASSERT_TRUE(copy.Create(dw.Describe(QStringLiteral("DataWindow.Syntax"))));
    // One text object with its text intact shows that the empty name did not take the text
    // property.
    ASSERT_EQ(copy.objectCount(), 1);
    EXPECT_EQ(copy.objectText(0, 1), QStringLiteral("a"));
}

TEST(DefinitionText, NestedBeyondTheLimitIsRefusedWithAnError)
{
    QString deep = QStringLiteral("table(");
    // 100000 nested open lists, none of them closed.
    for (int i = 0; i < 100000; ++i) deep += QStringLiteral("column=(");
    rt::dw::Syntax syntax;
    QString error;
    // Parsing fails and fills in a non-empty error text; Create refuses the same input.
    EXPECT_FALSE(syntax.parse(deep, &error));
    EXPECT_FALSE(error.isEmpty());
    DataWindow dw;
    EXPECT_FALSE(dw.Create(deep));
    // A table with its columns is two levels: well inside.
    EXPECT_TRUE(syntax.parse(QStringLiteral("table(column=(type=long name=a) retrieve=\"SELECT a FROM t\")"), &error));
}

TEST(GroupedCard, GroupsBreakWhereTheLevelChanges)
{
    dwtest::addFolders();
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_card")));
    // InsertRow(0) returns the new row's number, which SetItem then uses. The levels 0,0,1,1,1,0
    // change at rows 3 and 6.
    for (const char *lev : {"0", "0", "1", "1", "1", "0"}) {
        const long r = dw.InsertRow(0);
        dw.SetItem(r, QStringLiteral("lev"), rt::Value(lev));
    }
    // FindGroupChange(start, level) gives the first row from start on where a level-1 group
    // begins: row 1 opens the first group, 3 follows from 2, 6 follows from 4, and 0 means none
    // after row 6.
    EXPECT_EQ(dw.FindGroupChange(1, 1), 1);
    EXPECT_EQ(dw.FindGroupChange(2, 1), 3);
    EXPECT_EQ(dw.FindGroupChange(4, 1), 6);
    EXPECT_EQ(dw.FindGroupChange(7, 1), 0);
    // The one group adds header.1 and trailer.1 around detail; there is no second level, so
    // header.2 is "!".
    EXPECT_EQ(dw.Describe(QStringLiteral("datawindow.bands")), QStringLiteral("header\theader.1\tdetail\ttrailer.1\tsummary\tfooter"));
    EXPECT_EQ(dw.Describe(QStringLiteral("datawindow.header.1.Height")), QStringLiteral("60"));
    EXPECT_EQ(dw.Describe(QStringLiteral("datawindow.header.2.Height")), QStringLiteral("!"));
    EXPECT_EQ(dw.Describe(QStringLiteral("DataWindow.Processing")), QStringLiteral("0"));
    const QString syntax = dw.Describe(QStringLiteral("DataWindow.Syntax"));
    const int g = syntax.indexOf(QStringLiteral("group(level=1"));
    ASSERT_GE(g, 0);
    const int by = syntax.indexOf(QStringLiteral("by=("), g);
    ASSERT_GT(by, g);
    const int end = syntax.indexOf(u')', syntax.indexOf(u')', by) + 1);
    EXPECT_TRUE(syntax.mid(g, end - g + 1).toLower().contains(QStringLiteral("newpage=y")));
    EXPECT_EQ(dw.Describe(QStringLiteral("c_count.coltype")), QStringLiteral("char(255)"));
    // c_count is a computed field with no column id. It counts all six rows, and its type is
    // reported as char(255).
    EXPECT_EQ(dw.Describe(QStringLiteral("Evaluate('c_count', 1)")), QStringLiteral("共6张"));
    EXPECT_EQ(dw.Describe(QStringLiteral("c_count.id")), QStringLiteral("!"));
}

} // namespace
