// The row walk and its progress window: which report rows the bands get, pages that a group
// starts, and what the operator sees while the export runs.
#include "export_fixture.h"

#include "export/report/n_dwr_service.h"
#include "export/report/w_dwr_service_progress.h"
#include "runtime/keyboard.h"

#include <QFile>

using namespace exporttest;

namespace {

class WalkTest : public ExportTest {
protected:
    void SetUp() override
    {
        if (!xlstest::havePythonModule(QStringLiteral("xlrd"))) GTEST_SKIP() << "/usr/bin/python3 lacks xlrd";
        file = harness.path(QStringLiteral("t.xls"));
    }
    // Each sheet row as its cells' values joined by "|".
    QStringList sheetRows(int columns)
    {
        const auto sheet = read(file);
        if (!sheet) return {};
        QStringList rows;
        for (int r = 0; r < sheet->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) {
                const QJsonObject cell = sheet->cell(r, c);
                cells << (cell["type"].toString() == u"number" ? QString::number(cell["value"].toDouble()) : cell["value"].toString());
            }
            rows << cells.join(u'|');
        }
        return rows;
    }
    QString file;
};

// Two report rows a detail: the second column shows its value of the detail's second row.
TEST_F(WalkTest, RowsPerDetailTakeTheirValuesFromTheRowInDetail)
{
    ASSERT_TRUE(dw.Create(QStringLiteral(R"(datawindow(units=0 processing=0)
header(height=60)
detail(height=60 rows_per_detail=2)
table(column=(type=long name=n dbname="t.n")
 column=(type=long name=m dbname="t.m"))
text(band=header name=n_t text="号" x=0 y=0 width=320 height=60)
column(band=detail id=1 name=n row_in_detail=1 x=0 y=0 width=320 height=60)
column(band=detail id=2 name=m row_in_detail=2 x=320 y=0 width=320 height=60)
)")));
    for (long r = 1; r <= 3; ++r) {
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("n"), r);
        dw.SetItem(row, QStringLiteral("m"), r * 10);
    }
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    // Rows 1 and 2 make the first detail, row 3 the second (the row after it does not exist).
    EXPECT_EQ(sheetRows(2), (QStringList{"号|", "1|20", "3|"}));
}

// A group printed on a page of its own repeats the page heading at each later group.
TEST_F(WalkTest, AGroupOnANewPageRepeatsThePageHeader)
{
    QFile f(QStringLiteral(POINTS_SOURCE_DIR "/tests/export/report/t_grouped.dw"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dw.Create(QString::fromUtf8(f.readAll()).replace(QStringLiteral("newpage=no"), QStringLiteral("newpage=yes"))));
    addRow({{"czy", "管理员"}, {"user_name", "张三"}, {"fse", rt::Decimal::fromString("10")}});
    addRow({{"czy", "收银一"}, {"user_name", "王五"}, {"fse", rt::Decimal::fromString("-5")}});
    runProgressWindow();
    ASSERT_EQ(uf_dw_as_excel(dw, file), 1);
    EXPECT_EQ(sheetRows(3), (QStringList{"操作员积分汇总||", "操作员|姓名|积分", "管理员||", "|张三|10", "|小计|10",
                                         "操作员积分汇总||", "操作员|姓名|积分", "收银一||", "|王五|-5", "|小计|-5",
                                         "合计||5"}));
}

TEST_F(WalkTest, WithoutTheProgressWindowTheWalkRunsDirectly)
{
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    addRow({{"lsh", 1}, {"user_name", "张三"}});
    n_dwr_service_parm parm;
    parm.ib_show_progress = false;
    harness.strict_boxes(true);
    ASSERT_EQ(uf_dw_as_excel_parm(dw, file, &parm), 1);
    EXPECT_TRUE(harness.opened().empty());
    EXPECT_EQ(sheetRows(3).size(), 2);
}

TEST(DwrProgress, ShowsThePercentageWithTwoDigitsAtLeast)
{
    support::Harness harness(support::Options{false, false});
    w_dwr_service_progress w;
    struct Case { int progress; const char *text; };
    for (const Case &c : {Case{0, "已导出:00%"}, Case{7, "已导出:07%"}, Case{42, "已导出:42%"}, Case{100, "已导出:100%"}}) {
        w.ue_show_progress(c.progress);
        EXPECT_EQ(w.st_remain.Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(w.uo_bar.Position(), c.progress);
    }
    EXPECT_EQ(w.cb_cancel.Text(), "取消(&C)");
}

// The window posts the walk when it opens; Enter presses its cancel button before the walk
// gets its turn, so the export stops and the file stays as it was.
TEST_F(WalkTest, EnterPressesCancel)
{
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    addRow({{"lsh", 1}});
    harness.on_open(QStringLiteral("w_dwr_service_progress"), [this](rt::Window &w) {
        EXPECT_EQ(w.Title(), "保存EXECL");
        auto &progress = dynamic_cast<w_dwr_service_progress &>(w);
        progress.cb_cancel.focus();
        harness.press(rt::KeyEnter);
        harness.settle();
    });
    EXPECT_EQ(uf_dw_as_excel(dw, file), -1);
    EXPECT_FALSE(harness.is_open(QStringLiteral("w_dwr_service_progress")));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
