// The sales-staff statistics: the all-time and the period run over the journal, what is
// committed in `dgtj` and shown, the date refusals, the calendars and the grid's print buttons.
#include "stats/w_tjdgy.h"

#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "stats_fixture.h"

namespace {

const QDateTime kJune5(QDate(2012, 6, 5), QTime(10, 0));

class StaffSales : public statstest::StatsTest {
protected:
    w_tjdgy &open_window() { return harness.open<w_tjdgy>(); }
    QString rows() const
    {
        return committed_rows("dgtj", "dgy || '|' || ifnull(khs, '') || '|' || ifnull(ffjfcs, '') || '|' || ifnull(ffjfe, '') "
                                      "|| '|' || ifnull(syjfcs, '') || '|' || ifnull(syjfe, '')");
    }
    static QStringList grid(w_tjdgy &w) { return shown(w.dw_1, {"dgy", "khs", "ffjfcs", "ffjfe", "syjfcs", "syjfe"}); }
    void period(w_tjdgy &w, const char *from, const char *to)
    {
        w.rb_4.click();
        w.sle_7.type(QString::fromUtf8(from));
        w.sle_8.type(QString::fromUtf8(to));
        w.cb_1.click();
    }
};

TEST_F(StaffSales, OpensOnTheAllTimeChoiceWithAnEmptyGrid)
{
    staff_row(QStringLiteral("小王"), 6, "0", kJune5);
    auto &w = open_window();
    EXPECT_TRUE(w.rb_2.Checked());
    EXPECT_FALSE(w.rb_4.Checked());
    EXPECT_FALSE(w.sle_7.Enabled());
    EXPECT_EQ(w.sle_7.Text(), "起始日期");
    EXPECT_EQ(w.sle_8.Text(), "终止日期");
    EXPECT_FALSE(w.mc_3.Visible());
    EXPECT_FALSE(w.mc_4.Enabled());
    EXPECT_EQ(w.dw_1.RowCount(), 0);
    EXPECT_EQ(w.Title(), "统计导购员销售情况");
}

TEST_F(StaffSales, AllTimeRunCountsEveryStaffNameWithReversalsTakenOff)
{
    const QString wang = QStringLiteral("小王"), li = QStringLiteral("小李"), zhang = QStringLiteral("老张");
    // 小王: two cards opened, 100 points issued and reversed.
    staff_row(wang, 6, "0", kJune5);
    staff_row(wang, 6, "0", kJune5);
    staff_row(wang, 2, "100", kJune5);
    staff_row(wang, 4, "-100", kJune5);
    // 小李: 100 and 33.3333 issued, 30 used twice and once reversed.
    staff_row(li, 2, "100", kJune5);
    staff_row(li, 2, "33.3333", kJune5);
    staff_row(li, 1, "30", kJune5);
    staff_row(li, 1, "30", kJune5);
    staff_row(li, 3, "-30", kJune5);
    // 老张: only reversals (of postings counted elsewhere): they are taken off all the same.
    staff_row(zhang, 4, "-10", kJune5);
    staff_row(zhang, 3, "-5", kJune5);
    // No name, and the clearing and transfer rows under '无', count under nobody.
    staff_row(QString(), 2, "50", kJune5);
    for (int code : {7, 8, 9}) staff_row(QStringLiteral("无"), code, "1", kJune5);
    auto &w = open_window();
    w.cb_1.click();
    EXPECT_TRUE(harness.boxes().empty());
    QStringList committedRows = rows().split(u';');
    committedRows.sort();
    EXPECT_EQ(committedRows, QStringList({"小李||2|133.3333|1|30", "小王|2|0|0||", "老张||-1|-10|-1|-5"}));
    QStringList shownRows = grid(w);
    shownRows.sort();
    EXPECT_EQ(shownRows, QStringList({"小李||2|133.33|1|30", "小王|2|0|0.00||", "老张||-1|-10.00|-1|-5"}));
}

// The staff are listed by the pinyin of their names: 老张 (lao) before 小李 (xiao li) before
// 小王 (xiao wang).
TEST_F(StaffSales, TheStaffAreListedByTheirNamesInPinyinOrder)
{
    for (const char *name : {"小王", "老张", "小李"}) staff_row(QString::fromUtf8(name), 2, "1", kJune5);
    auto &w = open_window();
    w.cb_1.click();
    QStringList names;
    for (long r = 1; r <= w.dw_1.RowCount(); ++r) names << w.dw_1.GetItemString(r, "dgy");
    EXPECT_EQ(names, QStringList({"老张", "小李", "小王"}));
}

// The period counts from the start day's first moment through midnight after the end day;
// every staff name of the journal is listed, blank where it has no row in the period.
TEST_F(StaffSales, PeriodRunCountsTheDaysFromStartThroughEnd)
{
    const QString wang = QStringLiteral("小王");
    staff_row(wang, 2, "1", QDateTime(QDate(2012, 6, 2), QTime(23, 59, 59)));
    staff_row(wang, 2, "10", QDateTime(QDate(2012, 6, 3), QTime(0, 0)));
    staff_row(wang, 2, "100", QDateTime(QDate(2012, 6, 3), QTime(18, 0)));
    staff_row(wang, 2, "1000", QDateTime(QDate(2012, 6, 4), QTime(0, 0)));
    staff_row(wang, 2, "10000", QDateTime(QDate(2012, 6, 4), QTime(0, 0, 1)));
    staff_row(QStringLiteral("小李"), 6, "0", QDateTime(QDate(2012, 5, 1), QTime(9, 0)));
    // A reversal in the period of points issued before it: counted on the day it was made.
    staff_row(QStringLiteral("小赵"), 2, "100", QDateTime(QDate(2012, 5, 1), QTime(9, 0)));
    staff_row(QStringLiteral("小赵"), 4, "-100", QDateTime(QDate(2012, 6, 3), QTime(12, 0)));
    auto &w = open_window();
    period(w, "2012-06-03", "2012-06-03");
    EXPECT_TRUE(harness.boxes().empty());
    QStringList committedRows = rows().split(u';');
    committedRows.sort();
    EXPECT_EQ(committedRows, QStringList({"小李|||||", "小王||3|1110||", "小赵||-1|-100||"}));
    period(w, "2012-6-1", "2012-06-30");
    committedRows = rows().split(u';');
    committedRows.sort();
    EXPECT_EQ(committedRows, QStringList({"小李|||||", "小王||5|11111||", "小赵||-1|-100||"}));
    EXPECT_EQ(w.dw_1.RowCount(), 3);
}

// A refused period leaves the table as the last run committed it and the grid as it was.
TEST_F(StaffSales, DateRefusalsKeepTheLastResult)
{
    staff_row(QStringLiteral("小王"), 6, "0", kJune5);
    auto &w = open_window();
    w.cb_1.click();
    const QString before = rows();
    ASSERT_EQ(before, "小王|1||||");
    const struct { const char *from; const char *to; const char *box; bool focusEnd; } cases[] = {
        {"起始日期", "终止日期", "错误! / 输入日期错误!请输入 yyyy-mm-dd 格式!", false},
        {"2012-02-30", "2012-06-01", "错误! / 输入日期错误!请输入 yyyy-mm-dd 格式!", false},
        {"2012-06-05", "终止日期", "错误! / 输入日期错误!请输入 yyyy-mm-dd 格式!", true},
        {"2012-06-05", "2012-06-04", "错误! / 输入日期错误!终止日期应该 >= 起始日期!", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        harness.clear_boxes();
        harness.answer_next("错误!", rt::Ok);
        period(w, c.from, c.to);
        EXPECT_EQ(box_texts(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
        rt::SingleLineEdit &field = c.focusEnd ? w.sle_8 : w.sle_7;
        EXPECT_TRUE(field.isFocused());
        EXPECT_EQ(field.SelectedText(), field.Text());
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(w.dw_1.RowCount(), 1);
    }
}

// A statement that fails is told once; the run's statements are rolled back and the last
// result stays committed and shown.
TEST_F(StaffSales, AFailedStatementKeepsTheLastResult)
{
    staff_row(QStringLiteral("小王"), 2, "5", kJune5);
    staff_row(QStringLiteral("小李"), 2, "7", kJune5);
    auto &w = open_window();
    w.cb_1.click();
    const QString before = rows();
    run(QStringLiteral("create trigger refuse_issue before update of ffjfe on dgtj when new.dgy = '小李' "
                       "begin select raise(abort, 'refused'); end"));
    harness.answer_next("数据库错误", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(w.dw_1.RowCount(), 2);
}

// Counts are whole numbers of any size.
TEST_F(StaffSales, ACountAboveThirtyTwoThousandIsKeptWhole)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute(QStringLiteral("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, dgy) "
                                 "values ('2012-06-05 10:00:00', 6, '000001', '张三', 0, 0, 0, '小王')"));
    ASSERT_EQ(sqlca.sqlcode, 0);
    for (int i = 0; i < 15; ++i) {
        sqlca.execute(QStringLiteral("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, dgy) "
                                     "select rq, tsncode, user_id, user_name, fse, ye, bz, dgy from lsz where dgy = '小王'"));
        ASSERT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
    }
    sqlca.commit();
    auto &w = open_window();
    w.cb_1.click();
    EXPECT_EQ(rows(), "小王|32768||||");
}

TEST_F(StaffSales, CalendarsActOnlyForAPeriodAndFillTheDateFields)
{
    auto &w = open_window();
    w.p_5.click();
    EXPECT_FALSE(w.mc_3.Visible());
    w.rb_4.click();
    EXPECT_TRUE(w.sle_7.Enabled());
    EXPECT_TRUE(w.sle_8.Enabled());
    EXPECT_TRUE(w.sle_7.isFocused());
    EXPECT_EQ(w.sle_7.SelectedText(), "起始日期");
    w.p_5.click();
    EXPECT_TRUE(w.mc_3.Visible());
    EXPECT_TRUE(w.mc_3.Enabled());
    w.p_5.click();
    EXPECT_FALSE(w.mc_3.Visible());
    w.p_5.click();
    w.mc_3.pick(QDate(2012, 6, 3));
    EXPECT_FALSE(w.mc_3.Visible());
    EXPECT_EQ(w.sle_7.Text(), "2012-06-03");
    EXPECT_TRUE(w.p_6.isFocused());
    // Enter on the focused calendar picture opens its calendar, as a click does.
    w.p_6.pressKey(rt::KeyEnter);
    EXPECT_TRUE(w.mc_4.Visible());
    w.mc_4.pick(QDate(2012, 12, 25));
    EXPECT_EQ(w.sle_8.Text(), "2012-12-25");
    EXPECT_TRUE(w.cb_1.isFocused());
    // Back to all time: the fields are disabled, an open calendar stays open and still fills.
    w.p_6.click();
    w.rb_2.click();
    EXPECT_FALSE(w.sle_8.Enabled());
    EXPECT_TRUE(w.mc_4.Visible());
    w.mc_4.pick(QDate(2013, 1, 9));
    EXPECT_EQ(w.sle_8.Text(), "2013-01-09");
    w.cb_2.click();
    EXPECT_FALSE(w.isOpen());
}

TEST_F(StaffSales, GridButtonsPrintAndPreview)
{
    staff_row(QStringLiteral("小王"), 6, "0", kJune5);
    auto &w = open_window();
    w.cb_1.click();
    w.dw_1.click(0, QStringLiteral("b_1"));
    ASSERT_EQ(harness.printer().jobs().size(), 1u);
    EXPECT_EQ(harness.printer().pages(), 1);
    w.dw_1.click(0, QStringLiteral("b_2"));
    EXPECT_TRUE(w.dw_1.inPreview());
    w.dw_1.click(0, QStringLiteral("b_2"));
    EXPECT_FALSE(w.dw_1.inPreview());
    // A machine without a printer prints nothing and the window goes on.
    harness.printer().refuse_jobs();
    harness.answer_next("打印提示", rt::Ok);
    w.dw_1.click(0, QStringLiteral("b_1"));
    EXPECT_EQ(harness.printer().refused(), 1);
    EXPECT_EQ(last_box(), "打印提示 / 没有可用的打印机!");
}

} // namespace
