// The points-balance distribution: the width preselected from the highest balance, the
// sections and the custom comparison written, committed and shown, and every refusal.
#include "stats/w_tjcard.h"

#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "stats_fixture.h"

namespace {

class Distribution : public statstest::StatsTest {
protected:
    w_tjcard &open_window() { return harness.open<w_tjcard>(); }
    // Runs the sections mode with width `width`.
    void run_sections(w_tjcard &w, const char *width)
    {
        w.ddlb_1.choose(QString::fromUtf8(width));
        w.cb_1.click();
    }
    void run_custom(w_tjcard &w, const char *op, const QString &value)
    {
        if (!w.cbx_zdy.Checked()) w.cbx_zdy.click();
        w.ddlb_2.choose(QString::fromUtf8(op));
        w.sle_1.type(value);
        w.cb_1.click();
    }
    QString rows() const { return committed_rows("tjcardmsg_tmp1", "quduan || '|' || renshu || '|' || zhanbi"); }
};

TEST_F(Distribution, OpeningRecreatesAnEmptyTableInSectionsMode)
{
    run(QStringLiteral("CREATE TABLE tjcardmsg_tmp1 (quduan varchar(40), renshu long, zhanbi currency)"));
    run(QStringLiteral("insert into tjcardmsg_tmp1 values ('old', 1, 1)"));
    cards({"5"});
    auto &w = open_window();
    EXPECT_EQ(committed("select count(*) from tjcardmsg_tmp1"), "0");
    EXPECT_EQ(w.dw_1.RowCount(), 0);
    EXPECT_TRUE(w.cbx_tjqj.Checked());
    EXPECT_FALSE(w.cbx_zdy.Checked());
    EXPECT_TRUE(w.ddlb_1.Enabled());
    EXPECT_FALSE(w.ddlb_2.Enabled());
    EXPECT_FALSE(w.sle_1.Enabled());
    EXPECT_FALSE(w.mc_3.Visible());
    EXPECT_EQ(w.v_zhongshu, 1);
    EXPECT_TRUE(harness.boxes().empty());
}

// The highest balance of the cards that are not closed picks the width; both bounds of each
// range count, and what falls outside every range gets "100000".
TEST_F(Distribution, TheHighestBalancePreselectsTheWidth)
{
    const struct { std::initializer_list<const char *> balances; const char *item; } cases[] = {
        {{}, "100000"},
        {{"0", "0"}, "10"},
        {{"100"}, "10"},
        {{"100.005"}, "100000"},
        {{"100.01"}, "100"},
        {{"1000"}, "100"},
        {{"3500"}, "1000"},
        {{"100000"}, "10000"},
        {{"1000000"}, "100000"},
        {{"2000000"}, "100000"},
        {{"-5"}, "100000"},
        {{nullptr}, "100000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        run(QStringLiteral("delete from sell_user"));
        cards(c.balances);
        auto &w = open_window();
        EXPECT_EQ(w.ddlb_1.Text(), QString::fromUtf8(c.item));
        w.cb_2.click();
        EXPECT_FALSE(w.isOpen());
    }
    // A closed card's balance counts for nothing.
    run(QStringLiteral("delete from sell_user"));
    card(QStringLiteral("000001"), QStringLiteral("5"));
    card(QStringLiteral("000002"), QStringLiteral("50000"), 3);
    auto &w = open_window();
    EXPECT_EQ(w.ddlb_1.Text(), "10");
    EXPECT_EQ(w.v_zhongshu, 1);
}

TEST_F(Distribution, SectionsRunUpToTheFirstAboveTheHighestBalance)
{
    const struct {
        std::initializer_list<const char *> balances;
        const char *width;
        int rows;
        const char *first;
        const char *last;
    } cases[] = {
        {{"0", "0"}, "10", 1, "0 - 10|2|1", "0 - 10|2|1"},
        {{"100", "5", "15"}, "10", 11, "0 - 10|1|0.3333", "100 - 110|0|0"},
        {{"1000"}, "10", 100, "0 - 10|0|0", "990 - 1000|1|1"},
        {{"495"}, "10", 50, "0 - 10|0|0", "490 - 500|1|1"},
        {{"500"}, "10", 51, "0 - 10|0|0", "500 - 510|0|0"},
        {{"3500"}, "1000000", 1, "0 - 1000000|1|1", "0 - 1000000|1|1"},
        // Above -1 counts in the first section; -1 and below and no balance in none, yet all
        // four cards are the denominator.
        {{"-0.5", "-1", nullptr, "20"}, "10", 3, "0 - 10|1|0.25", "20 - 30|0|0"},
        // No balance at all: the full hundred sections.
        {{nullptr, nullptr}, "100000", 100, "0 - 100000|0|0", "9900000 - 10000000|0|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        run(QStringLiteral("delete from sell_user"));
        cards(c.balances);
        auto &w = open_window();
        run_sections(w, c.width);
        EXPECT_TRUE(harness.boxes().empty());
        const QStringList written = rows().split(u';');
        ASSERT_EQ(written.size(), c.rows);
        EXPECT_EQ(written.first(), QString::fromUtf8(c.first));
        EXPECT_EQ(written.last(), QString::fromUtf8(c.last));
        EXPECT_EQ(w.dw_1.RowCount(), c.rows);
        w.cb_2.click();
    }
}

TEST_F(Distribution, TheShareShowsAsAPercentage)
{
    cards({"5", "15", "25"});
    auto &w = open_window();
    run_sections(w, "10");
    EXPECT_EQ(shown(w.dw_1, {"quduan", "renshu", "zhanbi"}),
              QStringList({"0 - 10|1|33.33%", "10 - 20|1|33.33%", "20 - 30|1|33.33%"}));
}

TEST_F(Distribution, RefusalsLeaveTableAndGridAsTheyWere)
{
    cards({"1000.01", "5"});
    auto &w = open_window();
    run_sections(w, "100");
    const QString before = rows();
    ASSERT_EQ(w.dw_1.RowCount(), 11);
    const struct { const char *width; const char *op; const char *value; const char *box; bool focusValue; } cases[] = {
        {"10", nullptr, nullptr, "提示！ / 区间过于小，划分区间大于100个！请重新选择区间！", false},
        {nullptr, ">=", "", "提示！ / 请输入积分数值作为查询条件！", true},
        {nullptr, ">=", "   ", "提示！ / 请输入积分数值作为查询条件！", true},
        {nullptr, ">=", "abc", "提示！ / 请输入积分数值作为查询条件！", true},
        // Typed text never reaches the statement: what is not a number is refused.
        {nullptr, ">=", "0 or 1=1", "提示！ / 请输入积分数值作为查询条件！", true},
        {nullptr, "<", "1e3", "提示！ / 请输入积分数值作为查询条件！", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        harness.clear_boxes();
        harness.answer_next("提示！", rt::Ok);
        if (c.width) {
            if (!w.cbx_tjqj.Checked()) w.cbx_tjqj.click();
            run_sections(w, c.width);
        } else {
            run_custom(w, c.op, QString::fromUtf8(c.value));
        }
        EXPECT_EQ(box_texts(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_EQ(harness.boxes().back().icon, rt::Icon::Information);
        if (c.focusValue) { EXPECT_TRUE(w.sle_1.isFocused()); }
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(w.dw_1.RowCount(), 11);
    }
}

TEST_F(Distribution, NoCardThatIsNotClosedRefusesTheRun)
{
    card(QStringLiteral("000001"), QStringLiteral("5"), 3);
    auto &w = open_window();
    EXPECT_EQ(w.ddlb_1.Text(), "100000");
    harness.answer_next("提示！", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(last_box(), "提示！ / 系统中没有有效的卡信息！");
    EXPECT_EQ(committed("select count(*) from tjcardmsg_tmp1"), "0");
}

TEST_F(Distribution, CustomComparisonWritesOneRowLabelledAsTyped)
{
    cards({"0", "0", "100", "250"});
    auto &w = open_window();
    w.cbx_zdy.click();
    EXPECT_FALSE(w.cbx_tjqj.Checked());
    EXPECT_FALSE(w.ddlb_1.Enabled());
    EXPECT_TRUE(w.ddlb_2.Enabled());
    EXPECT_TRUE(w.sle_1.Enabled());
    EXPECT_EQ(w.ddlb_2.Text(), ">=");
    const struct { const char *op; const char *value; const char *row; } cases[] = {
        {"=", "0", "积分余额 = 0|2|0.5"},
        {">=", "100", "积分余额 >= 100|2|0.5"},
        {">", "100", "积分余额 > 100|1|0.25"},
        {"<", "100", "积分余额 < 100|2|0.5"},
        {"<=", "250.00", "积分余额 <= 250.00|4|1"},
        // A leading blank stays in the label.
        {">=", " 100", "积分余额 >=  100|2|0.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        run_custom(w, c.op, QString::fromUtf8(c.value));
        EXPECT_EQ(rows(), QString::fromUtf8(c.row));
        EXPECT_EQ(w.dw_1.RowCount(), 1);
    }
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_EQ(w.dw_1.getDisplayText(1, "zhanbi"), "50.00%");
}

// A click that unticks a box changes nothing else; with neither box ticked a run empties the
// table and the grid.
TEST_F(Distribution, UntickingLeavesTheControlsAndARunWritesNothing)
{
    cards({"5"});
    auto &w = open_window();
    run_sections(w, "10");
    ASSERT_EQ(w.dw_1.RowCount(), 1);
    w.cbx_tjqj.click();
    EXPECT_FALSE(w.cbx_tjqj.Checked());
    EXPECT_FALSE(w.cbx_zdy.Checked());
    EXPECT_TRUE(w.ddlb_1.Enabled());
    EXPECT_EQ(w.ddlb_1.Text(), "10");
    w.cb_1.click();
    EXPECT_EQ(committed("select count(*) from tjcardmsg_tmp1"), "0");
    EXPECT_EQ(w.dw_1.RowCount(), 0);
    // Ticking the custom box, then unticking it, keeps the custom controls enabled.
    w.cbx_zdy.click();
    w.cbx_zdy.click();
    EXPECT_TRUE(w.sle_1.Enabled());
    EXPECT_FALSE(w.ddlb_1.Enabled());
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(Distribution, AFailedRecreationIsToldRolledBackAndClosesTheWindow)
{
    // A view of that name can be neither dropped as a table nor created over.
    run(QStringLiteral("create view tjcardmsg_tmp1 as select id from sell_user"));
    harness.answer_next("错误!", rt::Ok);
    harness.open(QStringLiteral("w_tjcard"));
    EXPECT_EQ(box_texts(), QStringList{"错误! / 重建统计积分卡信息表错误!"});
    EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
    EXPECT_FALSE(harness.is_open(QStringLiteral("w_tjcard")));
}

// A count that fails is told once, and neither a row nor the emptying is kept.
TEST_F(Distribution, AFailedCountKeepsThePreviousResult)
{
    cards({"5", "15"});
    auto &w = open_window();
    run_sections(w, "10");
    const QString before = rows();
    run(QStringLiteral("alter table sell_user rename to sell_user_away"));
    harness.answer_next("数据库错误", rt::Ok);
    run_sections(w, "10");
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(w.dw_1.RowCount(), 2);
    harness.answer_next("数据库错误", rt::Ok);
    run_custom(w, "=", QStringLiteral("5"));
    EXPECT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(rows(), before);
}

} // namespace
