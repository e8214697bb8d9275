// The points-clearing window: its three modes and their fields, the checks of the bounds, and
// the two clearing runs, each committed whole or not at all.
#include "cardmgmt/w_jfql.h"
#include "cardmgmt_fixture.h"

#include "runtime/keyboard.h"

namespace cardmgmttest {
namespace {

class Jfql : public CardMgmt {
protected:
    // Each field's text is prefixed with "-" when the field is disabled, so one list shows both
    // which fields a mode enables and what they display, for example "-起始卡号" for a greyed sle_3
    // still showing its label.
    QStringList fields(const w_jfql &w) const
    {
        QStringList out;
        for (const rt::SingleLineEdit *e : {&w.sle_1, &w.sle_2, &w.sle_3, &w.sle_4, &w.sle_5})
            out << (e->Enabled() ? QString() : QStringLiteral("-")) + e->Text();
        return out;
    }
    // Fills the fields of a mode as the operator types them.
    w_jfql &in_range(const QString &from, const QString &to)
    {
        // Clicking rb_2 enables the card-number fields before they are typed into; typing into a
        // greyed field would be meaningless.
        auto &w = harness.open<w_jfql>();
        w.rb_2.click();
        w.sle_3.type(from);
        w.sle_4.type(to);
        return w;
    }
    // The mode is passed as a member pointer so one helper serves both date modes: rb_1 fills the
    // start and end dates, and any other mode fills only sle_5 with first and ignores last.
    w_jfql &by_date(rt::RadioButton w_jfql::*mode, const QString &first, const QString &last = {})
    {
        auto &w = harness.open<w_jfql>();
        (w.*mode).click();
        if (mode == &w_jfql::rb_1) {
            w.sle_1.type(first);
            w.sle_2.type(last);
        } else {
            w.sle_5.type(first);
        }
        return w;
    }
};

TEST_F(Jfql, OpensInTheOpeningDateModeWithTheFieldNames)
{
    auto &w = harness.open<w_jfql>();
    EXPECT_TRUE(w.rb_1.Checked());
    EXPECT_EQ(fields(w), (QStringList{"起始日期", "终止日期", "-起始卡号", "-终止卡号", "-最后交易日期"}));
    // The window opens with the focus on sle_1 and its label selected, so the operator's first
    // keystrokes replace the label.
    EXPECT_EQ(w.focusedControl(), &w.sle_1);
    EXPECT_EQ(w.sle_1.SelectedText(), "起始日期");
}

TEST_F(Jfql, EachModeEnablesItsFieldsAndGreysTheOthers)
{
    auto &w = harness.open<w_jfql>();
    // A date is typed first so the rb_1 case shows that coming back to the mode replaces it with
    // the "yyyy-mm-dd" hint rather than keeping it.
    w.sle_1.type("2012-01-01");
    struct Case { rt::RadioButton *mode; QStringList shown; rt::Control *focus; };
    const Case cases[] = {
        {&w.rb_3, {"-起始日期", "-终止日期", "-起始卡号", "-终止卡号", "yyyy-mm-dd"}, &w.sle_5},
        {&w.rb_1, {"yyyy-mm-dd", "终止日期", "-起始卡号", "-终止卡号", "-最后交易日期"}, &w.sle_1},
        {&w.rb_2, {"-起始日期", "-终止日期", "xxxxxx", "终止卡号", "-最后交易日期"}, &w.sle_3},
        {&w.rb_2, {"-起始日期", "-终止日期", "xxxxxx", "终止卡号", "-最后交易日期"}, &w.sle_3},
    };
    // rb_2 appears twice: clicking the mode that is already checked must give the same fields and
    // focus again, with the hint "xxxxxx" of six characters in sle_3.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode->name().toStdString());
        c.mode->click();
        EXPECT_TRUE(c.mode->Checked());
        EXPECT_EQ(fields(w), c.shown);
        EXPECT_EQ(w.focusedControl(), c.focus);
    }
}

TEST_F(Jfql, TheEndFieldsTakeTheirValueWhenTheyGetTheFocus)
{
    auto &w = harness.open<w_jfql>();
    w.sle_1.type("2012-01-01");
    // sle_2 swaps in the format hint only while it still holds its label; once a date is typed,
    // leaving and refocusing keeps it (2012-02-01 survives).
    w.sle_2.focus();
    EXPECT_EQ(w.sle_2.Text(), "yyyy-mm-dd");
    w.sle_2.type("2012-02-01");
    w.sle_1.focus();
    w.sle_2.focus();
    EXPECT_EQ(w.sle_2.Text(), "2012-02-01");
    w.rb_2.click();
    w.sle_3.type("000123");
    // sle_4 copies sle_3 and selects it on every focus, even over a value the operator typed:
    // "000200" is replaced by "000123" on the next visit.
    w.sle_4.focus();
    EXPECT_EQ(w.sle_4.Text(), "000123");
    EXPECT_EQ(w.sle_4.SelectedText(), "000123");
    w.sle_4.type("000200");
    w.sle_3.focus();
    w.sle_4.focus();
    EXPECT_EQ(w.sle_4.Text(), "000123");
}

TEST_F(Jfql, BoundsThatAreWrongAreRefusedWithTheFieldToCorrect)
{
    // mode 1 is rb_1, 2 is the card range and 3 is rb_3; focus names the field that must receive
    // the focus and shown its text and selection afterwards.
    struct Case { int mode; const char *a, *b, *box; rt::SingleLineEdit w_jfql::*focus; const char *shown; };
    const Case cases[] = {
        {1, "2012-13-01", "2012-01-01", "输入日期错误!请输入 yyyy-mm-dd 格式!", &w_jfql::sle_1, "2012-13-01"},
        {1, "2012-01-01", "yyyy-mm-dd", "输入日期错误!请输入 yyyy-mm-dd 格式!", &w_jfql::sle_2, "yyyy-mm-dd"},
        {1, "2012-02-01", "2012-01-31", "输入日期错误!终止日期应该 >= 起始日期!", &w_jfql::sle_2, "2012-01-31"},
        {2, "00098", "000102", "输入卡号错误!请输入6位卡号!", &w_jfql::sle_3, "00098"},
        {2, "000098", "0001020", "输入卡号错误!请输入6位卡号!", &w_jfql::sle_4, "000098"},
        {2, "00009a", "000102", "输入卡号错误!请输入6位卡号!", &w_jfql::sle_3, "00009a"},
        {2, "000102", "000098", "输入错误!终止卡号应该 >= 起始卡号!", &w_jfql::sle_3, "000102"},
        {3, "2012-02-30", "", "输入日期错误!请输入 yyyy-mm-dd 格式!", &w_jfql::sle_5, "2012-02-30"},
    };
    // This card lies inside the ranges tried, so its unchanged balance at the end proves that no
    // refused case cleared anything.
    card("000099", "50");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box + std::string(" ") + c.a);
        // For mode 3 the empty second bound is passed on but ignored by by_date.
        auto &w = c.mode == 2 ? in_range(c.a, c.b) : by_date(c.mode == 1 ? &w_jfql::rb_1 : &w_jfql::rb_3, c.a, c.b);
        // A single queued Ok answers the error box; no confirmation question may appear before it.
        harness.answer_next("错误!", rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(last_box(), QStringLiteral("错误! / ") + c.box);
        EXPECT_EQ(w.focusedControl(), &(w.*c.focus));
        // The focus rules run as the focus arrives: the text then selected is the new one.
        EXPECT_EQ((w.*c.focus).Text(), c.shown);
        EXPECT_EQ((w.*c.focus).SelectedText(), c.shown);
        EXPECT_TRUE(harness.is_open("w_jfql"));
        // Each case closes its window so that the next one starts from a freshly opened one.
        rt::Close(&w);
    }
    EXPECT_EQ(balance("000099"), "50");
}

TEST_F(Jfql, BalancesInACardRangeAreClearedWithOneJournalRowEach)
{
    // Only 000099 is both inside the range and above zero: the negative and zero balances, the
    // card above the range and the short number "99" are all left alone, which gives the count of
    // 1.
    card("000098", "-5");
    card("000099", "50", "70", 1);
    card("000101", "0");
    card("000103", "30");
    card("99", "30");
    auto &w = in_range("000098", "000102");
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("提示！", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(box_texts(), (QStringList{"提示！ / 积分清零将是一个不可恢复的操作，请确认数据已备份！是否继续？",
                                        "提示！ / 积分清理完成，共清理【1】户"}));
    EXPECT_FALSE(harness.is_open("w_jfql"));
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(balance("000099"), "0");
    // Clearing sets the last-transaction time to the session time but keeps the cumulative points
    // and the state.
    EXPECT_EQ(member_value("scfsrq || '|' || printf('%g', scye) || '|' || bz", "000099"), "2012-06-23 10:30:05|70|1");
    // The single journal row records the cleared amount (50) as fse and the new balance (0) as ye,
    // with tsncode 7 and the operator name in beiyong1.
    EXPECT_EQ(value("select user_id || '|' || tsncode || '|' || user_name || '|' || printf('%g', fse) || '|' || "
                    "printf('%g', ye) || '|' || bz || '|' || dgy || '|' || jfdhsp || '|' || beiyong1 || '|' || rq "
                    "from lsz"),
              "000099|7|张三|50|0|0|无|无|系统管理员|2012-06-23 10:30:05");
    EXPECT_EQ(rows("lsz"), "1");
    // The untouched cards still carry the last-transaction time they were inserted with.
    for (const char *untouched : {"000098", "000101", "000103", "99"})
        EXPECT_EQ(member_value("scfsrq", untouched), "2012-06-23 00:00:00") << untouched;

    harness.clear_boxes();
    // A second run over the same range finds 000099 already at 0, so it reports no matching
    // records and adds no journal row.
    auto &again = in_range("000098", "000102");
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("提示！", rt::Ok);
    again.cb_1.click();
    EXPECT_EQ(last_box(), "提示！ / 没有满足条件的记录！");
    EXPECT_EQ(rows("lsz"), "1");
}

TEST_F(Jfql, CumulativePointsAreClearedByOpeningDateOrLastTransaction)
{
    // 000001 opened a minute before the end day ends, so it is cleared; its balance of 5 is kept.
    support::member("000001").set("scye", rt::Decimal(80)).set("ye", rt::Decimal(5))
        .set("khrq", QDateTime(QDate(2012, 1, 31), QTime(23, 59))).set("scfsrq", QDateTime(QDate(2012, 6, 1), QTime(8, 0)))
        .insert();
    // 000002 opened at midnight of the day after, which still counts, and its null points stay
    // null while the row is still counted and stamped.
    support::member("000002").set("scye", rt::Value()).set("khrq", QDateTime(QDate(2012, 2, 1), QTime(0, 0)))
        .set("scfsrq", QDateTime(QDate(2012, 6, 2), QTime(0, 0))).insert();
    // 000003 opened one minute after that midnight, so it falls outside and keeps 9; cumulative
    // clearing writes no journal rows.
    support::member("000003").set("scye", rt::Decimal(9)).set("khrq", QDateTime(QDate(2012, 2, 1), QTime(0, 1)))
        .set("scfsrq", QDateTime(QDate(2012, 6, 3), QTime(0, 0))).insert();
    // Opened from 2012-01-01 to 2012-01-31: the end day whole and midnight of the day after.
    auto &w = by_date(&w_jfql::rb_1, "2012-01-01", "2012-01-31");
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("提示！", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(box_texts(), (QStringList{"提示！ / 累计积分清零将是一个不可恢复的操作，请确认数据已备份！是否继续？",
                                        "提示！ / 累计积分清理完成，共清理【2】户"}));
    EXPECT_EQ(member_value("printf('%g', scye) || '|' || printf('%g', ye) || '|' || scfsrq", "000001"),
              "0|5|2012-06-23 10:30:05");
    EXPECT_EQ(member_value("coalesce(scye, '<null>') || '|' || scfsrq", "000002"), "<null>|2012-06-23 10:30:05");
    EXPECT_EQ(member_value("printf('%g', scye)", "000003"), "9");
    EXPECT_EQ(rows("lsz"), "0");

    harness.clear_boxes();
    // After the first run only 000003 still has an old last-transaction time, at midnight of the
    // given day, and it is cleared, giving the count of 1.
    auto &last = by_date(&w_jfql::rb_3, "2012-06-03");
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("提示！", rt::Ok);
    last.cb_2.click();
    EXPECT_EQ(box_texts(), (QStringList{"提示！ / 此次操作将清理【2012-06-03】以前没有交易的积分卡累计积分，"
                                        "请确认数据已备份！是否继续？",
                                        "提示！ / 累计积分清理完成，共清理【1】户"}));
    EXPECT_EQ(member_value("printf('%g', scye)", "000003"), "0");
}

TEST_F(Jfql, NoToTheQuestionWritesNothingAndTheExitLeavesInsertOk)
{
    card("000099", "50");
    auto &w = in_range("000099", "000099");
    harness.answer_next("提示！", rt::No);
    w.cb_1.click();
    // The question's default is its second button, so pressing Enter at it declines.
    EXPECT_EQ(harness.boxes().back().defaultButton, 2);
    EXPECT_TRUE(harness.is_open("w_jfql"));
    EXPECT_EQ(w.sle_3.Text(), "000099");
    EXPECT_EQ(balance("000099"), "50");
    // cb_3 closes the window and leaves "insert_ok" as the word for the caller.
    w.cb_3.click();
    EXPECT_FALSE(harness.is_open("w_jfql"));
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

// The run is one change: when its COMMIT fails nobody is cleared, and no count is reported.
TEST_F(Jfql, AFailedCommitClearsNobodyAndReportsNoCount)
{
    card("000001", "10");
    card("000002", "20");
    // Last-transaction mode with the session day selects both cards.
    auto &w = by_date(&w_jfql::rb_3, "2012-06-23");
    // The held reader lock makes the run's COMMIT fail; held() is asserted so the test cannot pass
    // without the lock in place.
    support::HeldReadLock reader(harness.database());
    ASSERT_TRUE(reader.held());
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("数据库错误", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(harness.boxes().back().title, "数据库错误");
    EXPECT_TRUE(harness.is_open("w_jfql"));
    EXPECT_EQ(balance("000001"), "10");
    EXPECT_EQ(balance("000002"), "20");
    EXPECT_EQ(rows("lsz"), "0");
}

} // namespace
} // namespace cardmgmttest
