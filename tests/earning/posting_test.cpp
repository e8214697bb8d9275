// Posting added points: the member row, the journal row, the commit, the refusals and the
// receipt, driven through the add-points window as the operator uses it.
#include "earning_fixture.h"

#include "earning/add_points.h"
#include "runtime/clock.h"
#include "runtime/datawindow/dwprint.h"
#include "runtime/keyboard.h"
#include "support/waits.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

using earningtest::Earning;

class Posting : public Earning {
protected:
    void SetUp() override
    {
        Earning::SetUp();
        harness.set_now(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
        support::member("000001")
            .set("dw", "百货公司").set("xb", "女").set("name", "李四")
            .set("ye", rt::Decimal(25)).set("scye", rt::Decimal(40)).set("jfcs", 3)
            .set("scfsrq", QDateTime(QDate(2024, 1, 2), QTime(9, 0)))
            .insert();
    }
    QString member(const char *column) const
    {
        return committed(QByteArray("select ") + column + " from sell_user where id = '000001'");
    }
    QString newest(const char *column) const
    {
        return committed(QByteArray("select ") + column + " from lsz order by lsh desc limit 1");
    }
    QString journal_rows() const { return committed("select count(*) from lsz"); }
};

// Additions, reversals and zero: the member's figures and the journal row they leave, and
// the window closes with "insert_ok".
TEST_F(Posting, AdditionReversalAndZeroUpdateTheMemberAndWriteOneJournalRow)
{
    struct Case {
        const char *entry, *ye, *scye, *jfcs, *scfsrq, *tsncode, *fse;
    } cases[] = {
        {"10", "35", "50", "4", "2024-03-05 10:20:30", "2", "10"},
        {"-10", "15", "30", "2", "2024-01-02 09:00:00", "4", "-10"},
        {"0", "25", "40", "4", "2024-03-05 10:20:30", "2", "0"},
        {"-30", "-5", "10", "2", "2024-01-02 09:00:00", "4", "-30"},
        {"1.2345", "26.2345", "41.2345", "4", "2024-03-05 10:20:30", "2", "1.2345"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        run("update sell_user set ye = 25, scye = 40, jfcs = 3, scfsrq = '2024-01-02 09:00:00' where id = '000001'");
        rt::message().StringParm.clear();
        auto &w = open_on("000001");
        ASSERT_TRUE(w.p_2.Enabled());
        post(w, c.entry);
        EXPECT_EQ(harness.boxes().back().text, QString("请再次确认积分充值额:[") + c.entry + "]分?");
        EXPECT_FALSE(harness.is_open("w_addvalue"));
        EXPECT_EQ(rt::message().StringParm, "insert_ok");
        EXPECT_EQ(member("ye"), c.ye);
        EXPECT_EQ(member("scye"), c.scye);
        EXPECT_EQ(member("jfcs"), c.jfcs);
        EXPECT_EQ(member("scfsrq"), c.scfsrq);
        EXPECT_EQ(newest("tsncode"), c.tsncode);
        EXPECT_EQ(newest("fse"), c.fse);
        EXPECT_EQ(newest("ye"), c.ye);
        EXPECT_EQ(newest("rq"), "2024-03-05 10:20:30");
        EXPECT_EQ(newest("user_id"), "000001");
        EXPECT_EQ(newest("bz"), "0");
        harness.clear_boxes();
    }
}

// The journal keeps who the member is: the name shown and the member's work unit (not the
// sex), the goods and staff chosen and the operator.
TEST_F(Posting, TheJournalRowNamesTheMemberTheWorkUnitTheGoodsTheStaffAndTheOperator)
{
    run("insert into jfsp (jfsp, frist) values ('毛巾', 0)");
    run("insert into dgy (id, dgy, frist) values (2, '王五', 0)");
    auto &w = open_on("000001");
    w.ddlb_2.choose("毛巾");
    w.ddlb_1.choose("王五");
    post(w, "5");
    EXPECT_EQ(newest("user_name"), "李四");
    EXPECT_EQ(newest("user_dw"), "百货公司");
    EXPECT_EQ(newest("jfsp"), "毛巾");
    EXPECT_EQ(newest("dgy"), "王五");
    EXPECT_EQ(newest("beiyong1"), g_name);
    // The choices were committed with the posting.
    EXPECT_EQ(committed("select frist from jfsp where jfsp = '毛巾'"), "1");
    EXPECT_EQ(committed("select frist from dgy where dgy = '王五'"), "1");
}

// An entry that is no number stops before the confirmation; Cancel stops after it; neither
// touches the database and the window stays as it was.
TEST_F(Posting, EntriesThatAreNoNumberAndCancelChangeNothing)
{
    auto &w = open_on("000001");
    for (const char *entry : {"", "abc", "1O", "--1"}) {
        SCOPED_TRACE(entry);
        harness.clear_boxes();
        w.sle_10.setText(entry);
        harness.answer_next("错误", rt::Ok);
        w.p_2.click();
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_EQ(last_box(), "错误 / 输入必须是数字!");
        EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
    }
    harness.clear_boxes();
    post(w, "10", rt::Cancel);
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_TRUE(harness.is_open("w_addvalue"));
    EXPECT_EQ(member("ye"), "25");
    EXPECT_EQ(journal_rows(), "0");
}

// Every failed posting rolls back and says "积分充值失败!"; the window stays for a correction:
// points with more decimals than the balance keeps, a balance changed since it was shown,
// a card frozen since it was loaded.
TEST_F(Posting, AFailedPostingRollsBackAndLeavesTheWindowOpen)
{
    struct Case {
        const char *what, *entry, *meanwhile;
    } cases[] = {
        {"five decimals", "1.00005", ""},
        {"balance changed elsewhere", "10", "update sell_user set ye = 26 where id = '000001'"},
        {"card frozen since the load", "10", "update sell_user set bz = 1 where id = '000001'"},
        {"a balance beyond the money range", "922337203685477", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run("update sell_user set ye = 25, bz = 0 where id = '000001'");
        harness.clear_boxes();
        auto &w = open_on("000001");
        if (*c.meanwhile) run(c.meanwhile);
        const QString ye = member("ye");
        harness.answer_next("错误", rt::Ok);
        post(w, c.entry);
        EXPECT_EQ(last_box(), "错误 / 积分充值失败!");
        EXPECT_TRUE(harness.is_open("w_addvalue"));
        EXPECT_EQ(member("ye"), ye);
        EXPECT_EQ(journal_rows(), "0");
        EXPECT_NE(rt::message().StringParm, "insert_ok");
        w.p_1.click();
    }
}

// The commit's own outcome decides: a commit that cannot write is rolled back and reported,
// and no receipt and no "insert_ok" follow.
TEST_F(Posting, ACommitThatFailsIsReportedAndNothingIsPrintedOrReported)
{
    set_ini("PRINT", "PRINT_FLAG", "1");
    auto &w = open_on("000001");
    {
        // Another program reads the file, so the commit cannot write it.
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        harness.answer_next("错误", rt::Ok);
        post(w, "10");
        EXPECT_EQ(harness.boxes().end()[-2].title, "数据库错误");
        EXPECT_EQ(last_box(), "错误 / 积分充值失败!");
        EXPECT_TRUE(harness.is_open("w_addvalue"));
        EXPECT_TRUE(harness.printer().jobs().empty());
    }
    EXPECT_EQ(member("ye"), "25");
    EXPECT_EQ(journal_rows(), "0");
}

// The receipt after a posting: its boxes, its print job, and the window closes with
// "insert_ok" whatever the printer did.
TEST_F(Posting, TheReceiptFollowsTheCommitAndItsOutcomeNeverUndoesThePosting)
{
    set_ini("PRINT", "PRINT_FLAG", "1");
    struct Case {
        const char *what;
        bool refuse;
        int failPage;
        QStringList boxes;
    } cases[] = {
        {"printed", false, 0, {"打印提示 / 请准备好打印机，按确定后打印", "打   印   完   成 / 数据送入打印机结束！"}},
        {"no printer", true, 0,
         {"打印提示 / 请准备好打印机，按确定后打印", "打   印   出   错 / 错误：   打印交易清单出错！可能是没有安装打印机。"}},
        {"page fails", false, 1,
         {"打印提示 / 请准备好打印机，按确定后打印", "打   印   出   错 / 错误 ：   打印交易清单出错！"}},
    };
    int posted = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        harness.clear_boxes();
        rt::message().StringParm.clear();
        harness.printer().refuse_jobs(c.refuse);
        if (c.failPage) harness.printer().fail_page(c.failPage);
        auto &w = open_on("000001");
        EXPECT_TRUE(w.cb_1.Visible());
        harness.answer_next("打印提示", rt::Ok);
        harness.answer_next(c.boxes.back().section(" / ", 0, 0), rt::Ok);
        post(w, "1");
        ++posted;
        QStringList shown = box_texts();
        shown.removeFirst();   // the confirmation
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(rt::message().StringParm, "insert_ok");
        EXPECT_EQ(member("ye"), QString::number(25 + posted));
    }
    // The printed and the failed job were closed; the refused one was never opened.
    ASSERT_EQ(harness.printer().jobs().size(), 2u);
    EXPECT_EQ(harness.printer().jobs()[0].name, "交易清单打印");
    EXPECT_EQ(harness.printer().jobs()[0].pages, 1);
    EXPECT_TRUE(harness.printer().jobs()[0].closed);
    EXPECT_TRUE(harness.printer().jobs()[1].closed);
    EXPECT_EQ(harness.printer().refused(), 1);
}

// The reprint prints the newest journal row of any member and kind, through d_printlsz: its
// title, its code-table text and its money formats on paper.
TEST_F(Posting, TheReprintPrintsTheNewestJournalRowOfAnyMember)
{
    set_ini("PRINT", "PRINT_FLAG", "1");
    support::journal("000001").set("fse", rt::Decimal(7)).set("ye", rt::Decimal(32)).insert();
    support::journal("000777").set("tsncode", 4).set("user_name", "赵六")
        .set("fse", rt::Decimal::fromString("-1234.5")).set("ye", rt::Decimal::fromString("98765.4321")).insert();
    QTemporaryDir pdfDir;
    const QString pdf = pdfDir.filePath("receipt.pdf");
    rt::setPrinterStandIn(nullptr);
    rt::setPrintTarget(pdf);
    auto &w = open_on("000001");
    harness.answer_next("打印提示", rt::Ok);
    harness.answer_next("打   印   完   成", rt::Ok);
    w.cb_1.click();
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(support::wait_ms(30000)));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *expected : {"积分交易清单", "添加积分冲正", "000777", "赵六", "-1,234.50", "98,765.43", "流水号:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("000001")) << text.toStdString();
    EXPECT_TRUE(harness.is_open("w_addvalue"));
}

// Keys on the two pictures: Enter posts or exits, the arrows move between them.
TEST_F(Posting, EnterOnTheConfirmPicturePostsAndTheArrowsMoveBetweenThePictures)
{
    auto &w = open_on("000001");
    w.p_2.focus();
    for (int key : {rt::KeyLeftArrow, rt::KeyDownArrow}) {
        w.p_2.pressKey(key);
        EXPECT_TRUE(w.p_2.isFocused()) << key;
    }
    w.p_2.pressKey(rt::KeyRightArrow);
    EXPECT_TRUE(w.p_1.isFocused());
    for (int key : {rt::KeyUpArrow, rt::KeyDownArrow, rt::KeyLeftArrow, rt::KeyRightArrow}) {
        w.p_1.focus();
        w.p_1.pressKey(key);
        EXPECT_TRUE(w.p_2.isFocused()) << key;
    }
    w.sle_10.type("3");
    w.p_2.focus();
    harness.answer_next("提示", rt::Ok);
    w.p_2.pressEnter();
    EXPECT_EQ(member("ye"), "28");
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

TEST_F(Posting, EnterOnTheExitPictureClosesWithoutAResultWord)
{
    auto &w = open_on("000001");
    w.p_1.focus();
    w.p_1.pressEnter();
    EXPECT_FALSE(harness.is_open("w_addvalue"));
    // The record still holds what the opener handed over.
    EXPECT_EQ(rt::message().StringParm, "000001");
}

} // namespace
