// Columns shown through objects of other names, Evaluate, and the definition text its readers
// search.
#include "dwtestutil.h"
#include "runtime/datawindow/datawindow.h"

#include <QMap>
#include <gtest/gtest.h>

using rt::DataWindow;
using rt::Value;

namespace {

class CardListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dwtest::addFolders();
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_cardlist")));
        struct Row { const char *id, *name, *zjlx, *zjhm; int bz; const char *valid; };
        const Row rows[] = {
            {"000001", "张三", "身份证", "110101198005170011", 0, "2013-06-30 00:00:00"},
            {"000002", "李四", "护照", "G12345678", 1, "1899-12-31 00:00:00"},
            {"000003", "王五", "军官证", "军字001", 0, "2012-12-31 00:00:00"},
        };
        for (const Row &r : rows) {
            const long row = dw.InsertRow(0);
            dw.SetItem(row, QStringLiteral("id"), Value(r.id));
            dw.SetItem(row, QStringLiteral("name"), Value(r.name));
            dw.SetItem(row, QStringLiteral("zjlx"), Value(r.zjlx));
            dw.SetItem(row, QStringLiteral("zjhm"), Value(r.zjhm));
            dw.SetItem(row, QStringLiteral("bz"), Value(r.bz));
            dw.SetItem(row, QStringLiteral("valid"), Value(r.valid));
        }
        dw.ResetUpdate();
    }

    QStringList column(const QString &name)
    {
        QStringList out;
        for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, name);
        return out;
    }

    // The header-click sort routine: the clicked header names its column ("<column>_t"), every
    // header of "#n.name" loses its mark, the clicked one gets "▲".
    void headerSort(const QString &clicked)
    {
        const QString col = clicked.left(clicked.indexOf(QStringLiteral("_t")));
        const int count = dw.Describe(QStringLiteral("datawindow.column.count")).toInt();
        for (int n = 1; n <= count; ++n) {
            const QString header = dw.Describe(QStringLiteral("#%1.name").arg(n)) + QStringLiteral("_t");
            QString caption = dw.Describe(header + QStringLiteral(".text"));
            if (caption.endsWith(u'▲') || caption.endsWith(u'▼')) caption.chop(1);
            dw.Modify(header + QStringLiteral(".text='") + caption + u'\'');
        }
        dw.SetSort(col + QStringLiteral(" A"));
        dw.Sort();
        QString caption = dw.Describe(clicked + QStringLiteral(".text"));
        if (caption.endsWith(u'▲') || caption.endsWith(u'▼')) caption.chop(1);
        dw.Modify(clicked + QStringLiteral(".text='") + caption + QStringLiteral("▲'"));
    }

    DataWindow dw;
};

} // namespace

// zjlx is shown through the object zjlx_1: both names reach the column everywhere.
TEST_F(CardListTest, ObjectAndColumnNamesBothReachTheColumn)
{
    for (const char *name : {"zjlx", "zjlx_1"}) {
        SCOPED_TRACE(name);
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(dw.GetItemString(2, n), QStringLiteral("护照"));
        EXPECT_EQ(dw.evaluate(n + QStringLiteral(" + '/'"), 2).toString(), QStringLiteral("护照/"));
        EXPECT_EQ(dw.Find(n + QStringLiteral(" = '军官证'"), 1, dw.RowCount()), 3);
        EXPECT_EQ(dw.getDisplayText(1, n), QStringLiteral("身份证"));
        // 护照 (hu), 军官证 (jun), 身份证 (shen).
        ASSERT_EQ(dw.SetSort(n + QStringLiteral(" D")), 1);
        dw.Sort();
        EXPECT_EQ(column(QStringLiteral("id")), QStringList({"000001", "000003", "000002"}));
        ASSERT_EQ(dw.SetSort(n + QStringLiteral(" A")), 1);
        dw.Sort();
        EXPECT_EQ(column(QStringLiteral("id")), QStringList({"000002", "000003", "000001"}));
        dw.SetSort(QStringLiteral("id A"));
        dw.Sort();
    }
    EXPECT_EQ(dw.SetItem(3, QStringLiteral("zjlx_1"), Value("护照")), 1);
    EXPECT_EQ(dw.GetItemString(3, QStringLiteral("zjlx")), QStringLiteral("护照"));
    EXPECT_EQ(dw.Describe(QStringLiteral("zjhm.x")), QStringLiteral("877"));
}

// The state column is shown through bz_1 with its code table.
TEST_F(CardListTest, EvaluateOfLookUpDisplayGivesTheCodeTablesText)
{
    EXPECT_EQ(dw.evaluate(QStringLiteral("LookUpDisplay(bz_1)"), 2).toString(), QStringLiteral("挂失"));
    EXPECT_EQ(dw.Describe(QStringLiteral("Evaluate('LookUpDisplay(bz_1)', 2)")), QStringLiteral("挂失"));
    EXPECT_EQ(dw.Describe(QStringLiteral("Evaluate('LookUpDisplay(bz)', 1)")), QStringLiteral("正常"));
}

// Clicking 证件类型 sorts by it, and the next click elsewhere clears its mark.
TEST_F(CardListTest, HeaderSortFindsTheHeaderOfARenamedColumn)
{
    headerSort(QStringLiteral("zjlx_1_t"));
    EXPECT_EQ(dw.Describe(QStringLiteral("zjlx_1_t.text")), QStringLiteral("证件类型▲"));
    EXPECT_EQ(column(QStringLiteral("zjlx")), QStringList({"护照", "军官证", "身份证"}));
    headerSort(QStringLiteral("name_t"));
    EXPECT_EQ(column(QStringLiteral("name")), QStringList({"李四", "王五", "张三"}));
    EXPECT_EQ(dw.Describe(QStringLiteral("zjlx_1_t.text")), QStringLiteral("证件类型"));
    EXPECT_EQ(dw.Describe(QStringLiteral("name_t.text")), QStringLiteral("姓名▲"));
    EXPECT_EQ(dw.Describe(QStringLiteral("#1.name")), QStringLiteral("id"));
    EXPECT_EQ(dw.Describe(QStringLiteral("#4.name")), QStringLiteral("zjhm_1"));
}

// Names sort by their pinyin; rows of one name go on to the next key, also in a column of so
// many different names that the grid stores each row's text apart.
TEST_F(CardListTest, EqualNamesGoOnToTheNextKey)
{
    for (int i = 0; i < 5000; ++i) {
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("id"), Value(QStringLiteral("1%1").arg(i, 5, 10, QChar(u'0'))));
        dw.SetItem(row, QStringLiteral("name"), Value(QStringLiteral("会员%1").arg(i)));
    }
    for (const char *id : {"900003", "900001", "900002"}) {
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("id"), Value(id));
        dw.SetItem(row, QStringLiteral("name"), Value("张三"));
    }
    ASSERT_EQ(dw.SetSort(QStringLiteral("name D, id A")), 1);
    dw.Sort();
    const QStringList sorted = column(QStringLiteral("name")).mid(0, 5);
    EXPECT_EQ(sorted, QStringList({"张三", "张三", "张三", "张三", "王五"}));
    EXPECT_EQ(column(QStringLiteral("id")).mid(0, 4), QStringList({"000001", "900001", "900002", "900003"}));
}

TEST_F(CardListTest, ComputedDatetimeReadsAsADatetime)
{
    EXPECT_EQ(dw.GetItemDateTime(1, QStringLiteral("compute_2")), QDateTime(QDate(2013, 6, 30), QTime(0, 0)));
    EXPECT_EQ(dw.GetItemDateTime(2, QStringLiteral("compute_2")), QDateTime(QDate(2099, 12, 31), QTime(0, 0)));
    EXPECT_EQ(dw.GetItemDate(3, QStringLiteral("compute_2")), QDate(2012, 12, 31));
    EXPECT_EQ(dw.evaluate(QStringLiteral("compute_2"), 3).toDateTime(), QDateTime(QDate(2012, 12, 31), QTime(0, 0)));
    // A computed text in a date form is read as that moment.
    EXPECT_EQ(dw.GetItemString(3, QStringLiteral("compute_3")), QStringLiteral("2012/12/31 0:00"));
    EXPECT_EQ(dw.GetItemDateTime(3, QStringLiteral("compute_3")), QDateTime(QDate(2012, 12, 31), QTime(0, 0)));
}

// The readers of DataWindow.Syntax take a group's definition from "group(level=N" to the ")"
// after its by=(...), and a column's row_in_detail up to the next blank: whatever order the
// definition file wrote them in, they find them.
TEST(DefinitionText, ReadersFindNewPageAndRowInDetail)
{
    DataWindow dw;
    QString error;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0)\n"
        "detail(height=160 rows_per_detail=2)\n"
        "group(level=1 header.height=60 trailer.height=0 by=(\"lev\") header.color=\"0~tif(lev = '1', rgb(255,0,0), 0)\" newpage=yes)\n"
        "table(column=(type=char(6) name=id dbname=\"card.id\")\n"
        " column=(type=char(1) name=lev dbname=\"card.lev\")\n"
        " retrieve=\"SELECT id, lev FROM card\")\n"
        "column(band=detail id=1 x=9 y=4 width=200 height=60 name=id row_in_detail=1)\n"
        "column(band=detail id=2 x=9 y=84 width=200 height=60 name=lev row_in_detail=2)\n"), &error))
        << error.toStdString();
    const QString syntax = dw.Describe(QStringLiteral("datawindow.syntax"));

    // The group, as its reader takes it.
    const qsizetype g = syntax.indexOf(QStringLiteral("group(level=1"));
    ASSERT_GE(g, 0);
    const qsizetype by = syntax.indexOf(QStringLiteral("by=("), g);
    ASSERT_GE(by, 0);
    const qsizetype byEnd = syntax.indexOf(u')', by + 3);
    const qsizetype groupEnd = syntax.indexOf(u')', byEnd + 1);
    ASSERT_GE(groupEnd, 0);
    EXPECT_TRUE(syntax.mid(g, groupEnd - g + 1).toLower().contains(QStringLiteral("newpage=y"))) << syntax.toStdString();
    // Also when read only up to the first ")".
    EXPECT_TRUE(syntax.mid(g, byEnd - g + 1).toLower().contains(QStringLiteral("newpage=y"))) << syntax.toStdString();

    // Each column line, as its reader takes it.
    QMap<QString, int> rowInDetail;
    for (const QString &line : syntax.split(QStringLiteral("\r\n"))) {
        if (!line.startsWith(QStringLiteral("column("))) continue;
        const qsizetype n = line.indexOf(QStringLiteral("name="));
        const qsizetype nEnd = line.indexOf(u' ', n + 5);
        const qsizetype r = line.indexOf(QStringLiteral("row_in_detail="));
        const qsizetype rEnd = line.indexOf(u' ', r + 14);
        if (n < 0 || nEnd < 0 || r < 0 || rEnd < 0) continue;
        rowInDetail[line.mid(n + 5, nEnd - n - 5)] = line.mid(r + 14, rEnd - r - 14).toInt();
    }
    EXPECT_EQ(rowInDetail.value(QStringLiteral("id")), 1) << syntax.toStdString();
    EXPECT_EQ(rowInDetail.value(QStringLiteral("lev")), 2) << syntax.toStdString();

    // And the text still reads back as the same definition.
    DataWindow again;
    ASSERT_TRUE(again.Create(syntax, &error)) << error.toStdString();
    EXPECT_EQ(again.Describe(QStringLiteral("datawindow.syntax")), syntax);
}
