// The send procedure in batches and per member, the birthday page, the list moves and the
// filtered-customer page, against the gateway simulator.
#include "sms_fixture.h"

#include "sms/sms_send.h"

namespace {

using smstest::SmsTest;

// Adds two helpers to the shared fixture: one fills the all-customer page with many chosen
// members, and one counts the numbers on each line of a result file.
class SendTest : public SmsTest {
protected:
    // `n` members 000001.. with mobile numbers 139000000001.., all chosen on the all-customer
    // page of an open, logged-in window.
    w_sms &all_chosen(int n)
    {
        // Ids are padded to six digits and numbers are "139" plus a nine-digit index. For example,
        // i = 7 gives member 000007 with number 139000000007, so any n up to 999999999 keeps every
        // id and number distinct.
        for (int i = 1; i <= n; ++i)
            member(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("139%1").arg(i, 9, 10, QLatin1Char('0')));
        auto &w = open_sms();
        log_in(w);
        // Tab 2 is the all-customer page, and the "all" button moves every listed candidate into
        // the chosen list.
        w.tab_1.chooseTab(2);
        w.cb_rightall.click();
        return w;
    }
    // Each CR LF line of a result file holds one call's numbers. The piece after the final CR LF
    // is dropped, and a bare line counts 0 because empty parts are skipped. For example,
    // "a,b\r\n\r\n" splits into "a,b", "" and "", the last is removed, and the result is {2, 0}.
    static std::vector<int> counts_per_line(const QString &text)
    {
        std::vector<int> out;
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        for (const QString &l : lines) out.push_back(int(l.split(QLatin1Char(','), Qt::SkipEmptyParts).size()));
        return out;
    }
};

// ---- The send procedure

TEST_F(SendTest, WithoutSalutationTheNumbersGoInBatchesOfFifty)
{
    // The expected label of 880 rests on the simulator charging one point for each number it
    // accepts: 1000 minus 120.
    sim.command(QStringLiteral("balance 1000"));
    // With 120 chosen members and no salutation, the expectation is three calls carrying 50, 50
    // and 20 numbers.
    auto &w = all_chosen(120);
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_3.click();
    EXPECT_EQ(last_box(), "提示！ / 发送短信完成！");
    EXPECT_EQ(sim.stat("sends"), 3);
    QStringList numbers = sim.numbers();
    EXPECT_EQ(numbers.size(), 120);
    // The count staying at 120 after duplicates are removed shows that no number went to the
    // gateway twice across the batches.
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 120);
    EXPECT_EQ(counts_per_line(file("succsms.txt")), std::vector<int>({50, 50, 20}));
    // The fail file has one empty line for each call, so nobody refused still leaves three lines.
    EXPECT_EQ(counts_per_line(file("failsms.txt")), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(w.st_ye.Text(), "880 点");
}

// Calls the send procedure directly rather than through the window. The last callback receives
// (numbers done, total) after each gateway call, so 120 items report 50, 100 and then 120.
TEST_F(SendTest, ProgressIsToldAfterEveryCall)
{
    auto &w = open_sms();
    log_in(w);
    SendJob job;
    // Each item has the list-box form number|name|sex that the pages put in their chosen lists.
    for (int i = 1; i <= 120; ++i) job.items << QStringLiteral("139%1|王五|男").arg(i, 9, 10, QLatin1Char('0'));
    job.text = QStringLiteral("你好");
    std::vector<std::pair<int, int>> told;
    // The procedure ends with a closing box, so an answer for that box is queued before the call.
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    EXPECT_TRUE(
        sms_send(job, [](const QString &) {}, [&](int done, int count) { told.push_back({done, count}); }));
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{50, 120}, {100, 120}, {120, 120}}));
}

// With the salutation box ticked, each member's text carries his own name and title, so the batch
// of three becomes three calls.
TEST_F(SendTest, WithSalutationEveryMemberGetsACallOfHisOwn)
{
    member("000001", "13900000001", QStringLiteral("王五"), QStringLiteral("男"));
    member("000002", "13900000002", QStringLiteral("赵六"), QStringLiteral("女"));
    member("000003", "13900000003", QStringLiteral("王五"), QStringLiteral(""));
    auto &w = open_sms();
    log_in(w);
    w.tab_1.chooseTab(2);
    w.cb_rightall.click();
    // The blanks around the text are expected to be gone in every sent message.
    w.mle_sms.type(QStringLiteral(" 你好 "));
    // Ticking the salutation box shows a hint box first, which needs its own queued answer.
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cbx_3.click();
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_3.click();
    const auto sent = sim.messages();
    ASSERT_EQ(sent.size(), 3u);
    // Member 000003 has an empty sex, so the name stands without a title. The male and female
    // members get their titles after the name.
    EXPECT_EQ(sent[0].text, "王五:你好");       // newest card first: 000003
    EXPECT_EQ(sent[1].text, "赵六女士:你好");
    EXPECT_EQ(sent[2].text, "王五先生:你好");
    EXPECT_EQ(sim.stat("sends"), 3);
    // Each single-member call writes its own line, holding one number.
    EXPECT_EQ(counts_per_line(file("succsms.txt")), std::vector<int>({1, 1, 1}));
}

// The simulator lets the first batch through and refuses the second call. After the refusal the
// run stops, so the third batch of 20 is never sent.
TEST_F(SendTest, AGatewayFailingInTheMiddleLeavesFilesThatSayWhoGotIt)
{
    sim.command(QStringLiteral("fail-send 1 10"));
    auto &w = all_chosen(120);
    // The balance label is read before the send so the test can show that a failed run leaves it
    // unchanged.
    const QString balance = w.st_ye.Text();
    harness.answer_next(QStringLiteral("发送短信失败！"), rt::Ok);
    w.cb_3.click();
    EXPECT_EQ(last_box(), "发送短信失败！ / 服务器忙，请稍后再试");
    const QStringList got = sim.numbers();
    EXPECT_EQ(got.size(), 50);
    // The success file must name exactly the numbers the simulator received, in the same order.
    EXPECT_EQ(file_numbers("succsms.txt"), got);
    const QStringList refused = file_numbers("failsms.txt");
    EXPECT_EQ(refused.size(), 50);
    // The 50 refused numbers must not overlap the delivered ones. The last 20 numbers appear in
    // neither file.
    for (const QString &n : refused) EXPECT_FALSE(got.contains(n)) << n.toStdString();
    EXPECT_EQ(w.st_ye.Text(), balance);
}

// The blank text goes to the gateway's content check before any emptiness test, so the refusal
// comes from the simulator. Only after the chosen list is emptied does the page's own no-numbers
// box appear.
TEST_F(SendTest, TheContentCheckComesBeforeTheEmptyTextOnTheBatchPages)
{
    auto &w = all_chosen(2);
    w.mle_sms.type(QStringLiteral("   "));
    harness.answer_next(QStringLiteral("短信内容非法！"), rt::Ok);
    w.cb_3.click();   // the simulator refuses a text of blanks itself
    EXPECT_EQ(last_box(), "短信内容非法！ / 短信内容为空或过长4");
    // Moving every chosen member back leaves the page with no recipients for the second click.
    w.cb_leftall.click();
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_3.click();
    EXPECT_EQ(last_box(), "提示！ / 没有可发送的手机信息！");
    EXPECT_EQ(sim.stat("sends"), 0);
    // The file helper returns "<missing>" for an absent file, so "" here means both files exist
    // and are empty.
    EXPECT_EQ(file("succsms.txt"), "");
    EXPECT_EQ(file("failsms.txt"), "");
}

// Every page, the custom-number page and the three list pages, shows the balance left in the
// balance label before it says the send is done: the operator reads the new balance while the
// closing box stands. The simulator's account loses one message a number.
TEST_F(SmsTest, TheBalanceLabelShowsTheNewBalanceBeforeTheClosingBox)
{
    // Each page below sends to a single number, and the simulator charges one point per number, so
    // the expected label drops by one for each page: 99, 98, 97 and then 96.
    sim.command(QStringLiteral("balance 100"));
    member("000001", "13900000001");
    birthday("000001", "13900000001", QStringLiteral("王五"), 0);
    auto &w = open_sms();
    log_in(w);
    ASSERT_EQ(w.st_ye.Text(), "100 点");
    struct Page {
        const char *name;
        int tab;
        std::function<void()> choose;   // the page's recipients, chosen
        rt::CommandButton &send;
    };
    // Pages are visited in tab order 1 to 4. Each entry's lambda fills that page's recipients and
    // names the button that sends them.
    const Page pages[] = {
        {"custom numbers", 1, [&] { w.ie_2.type(QStringLiteral("13900000001")); w.ie_1.type(QStringLiteral("你好")); },
         w.cb_8},
        {"all customers", 2, [&] { w.cb_rightall.click(); }, w.cb_3},
        {"birthdays", 3, [&] { w.lb_dangri.chooseIndex(1); w.cb_2.click(); }, w.cb_7},
        {"filtered customers", 4, [&] { w.cb_14.click(); w.cb_11.click(); }, w.cb_9},
    };
    QString shown_at_box;
    // Setting the handler to null returns the one in force. It is kept so the wrapper below can
    // pass every box on to it and it can be put back at the end.
    const auto boxes = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        // Only the completion box triggers the capture: the label text is read at the moment that
        // box is raised.
        if (x == QStringLiteral("发送短信完成！")) shown_at_box = w.st_ye.Text();
        return boxes(t, x, i, b, d);
    });
    long left = 100;
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        w.tab_1.chooseTab(page.tab);
        page.choose();
        // This placeholder stays in place if a page never raises the completion box, so the
        // comparison below fails for that page.
        shown_at_box = QStringLiteral("(no closing box)");
        harness.answer_next(QStringLiteral("提示！"), rt::Ok);
        page.send.click();
        ASSERT_EQ(last_box(), "提示！ / 发送短信完成！");
        --left;
        // The label must already show the decremented balance while the box stands, and must still
        // show it afterwards.
        EXPECT_EQ(shown_at_box.toStdString(), QStringLiteral("%1 点").arg(left).toStdString());
        EXPECT_EQ(w.st_ye.Text().toStdString(), QStringLiteral("%1 点").arg(left).toStdString());
    }
    rt::setMessageBoxHandler(boxes);
}

// ---- Birthday page

class BirthdayPageTest : public SmsTest {
protected:
    // Today's birthdays 000001..: every one of them chosen.
    w_sms &chosen_birthdays(int n)
    {
        // The index is not padded, so the numbers stay 11 digits only while i is a single digit.
        // Callers here ask for at most 5 rows. A day count of 0 puts each row in today's list.
        for (int i = 1; i <= n; ++i)
            birthday(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("1390000000%1").arg(i),
                     QStringLiteral("寿星%1").arg(i), 0);
        auto &w = open_sms();
        log_in(w);
        // Tab 3 is the birthday page.
        w.tab_1.chooseTab(3);
        // Each move takes the first item out of today's list, so index 1 is always the next
        // birthday. After n moves, all of them are chosen in order.
        for (int i = 1; i <= n; ++i) {
            w.lb_dangri.chooseIndex(1);
            w.cb_2.click();
        }
        return w;
    }
};

// Each chosen member gets his own call, in the order chosen. The two checks are the content check
// made up front and the one made again just before the members are sent.
TEST_F(BirthdayPageTest, EveryChosenMemberGetsTheGreetingInACallOfHisOwn)
{
    auto &w = chosen_birthdays(3);
    ASSERT_EQ(w.lb_shouji.TotalItems(), 3);
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_7.click();
    EXPECT_EQ(last_box(), "提示！ / 发送短信完成！");
    EXPECT_EQ(sim.stat("sends"), 3);
    EXPECT_EQ(sim.numbers(), QStringList({"13900000001", "13900000002", "13900000003"}));
    EXPECT_TRUE(sim.messages()[0].text.endsWith("XXXX祝你生日快乐！"));
    EXPECT_EQ(sim.stat("checks"), 2);
}

// The simulator refuses the third call. The run stops there, so members four and five are never
// sent.
TEST_F(BirthdayPageTest, TheThirdOfFiveFailingStopsTheRunAfterTwo)
{
    auto &w = chosen_birthdays(5);
    // The label is read before the run so the test can show a failed run leaves it as it was.
    const QString balance = w.st_ye.Text();
    sim.command(QStringLiteral("fail-send 2 10"));
    harness.answer_next(QStringLiteral("发送短信失败！"), rt::Ok);
    w.cb_7.click();
    EXPECT_EQ(last_box(), "发送短信失败！ / 服务器忙，请稍后再试");
    EXPECT_EQ(sim.numbers(), QStringList({"13900000001", "13900000002"}));
    // Each call writes one line to both files. A delivered member leaves an empty line in the fail
    // file, and the refused one leaves an empty line in the success file.
    EXPECT_EQ(file("succsms.txt"), "13900000001\r\n13900000002\r\n\r\n");
    EXPECT_EQ(file("failsms.txt"), "\r\n\r\n13900000003\r\n");
    EXPECT_EQ(w.st_ye.Text(), balance);
}

// The text is checked again right before the members are sent: refused then, nobody is sent.
TEST_F(BirthdayPageTest, ASecondContentCheckThatRefusesSendsNothing)
{
    // The simulator passes the first content check and refuses the next one, giving the quoted
    // reason. That reason then becomes the text of the box.
    auto &w = chosen_birthdays(2);
    sim.command(QStringLiteral("refuse-text-after 1 5 含有禁止发送的词语"));
    harness.answer_next(QStringLiteral("短信内容非法！"), rt::Ok);
    w.cb_7.click();
    EXPECT_EQ(last_box(), "短信内容非法！ / 含有禁止发送的词语");
    EXPECT_EQ(sim.stat("sends"), 0);
    // The success file exists but is empty, because nothing was sent.
    EXPECT_EQ(file("succsms.txt"), "");
}

// A greeting of blanks is refused by the page itself. The check count of zero shows that the
// gateway was never asked.
TEST_F(BirthdayPageTest, AnEmptyGreetingIsRefusedBeforeTheGatewayIsAsked)
{
    auto &w = chosen_birthdays(1);
    w.ie_shengrisms.type(QStringLiteral("  "));
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_7.click();
    EXPECT_EQ(last_box(), "提示！ / 没有可发送的短信信息！");
    EXPECT_EQ(sim.stat("checks"), 0);
}

// Moving works without a login. An item taken from tomorrow's list and sent back with the button
// beside today's list lands at the end of today's list, so tomorrow's list stays empty.
TEST_F(BirthdayPageTest, MovesAddAtTheEndAndForgetWhereAnItemCameFrom)
{
    birthday("000001", "13900000001", QStringLiteral("今天"), 0);
    birthday("000002", "13900000002", QStringLiteral("明天"), 1);
    auto &w = open_sms();
    w.tab_1.chooseTab(3);
    w.lb_ciri.chooseIndex(1);
    w.cb_4.click();
    EXPECT_EQ(w.lb_shouji.Text(1), "13900000002|明天|女");
    w.lb_shouji.chooseIndex(1);
    w.cb_5.click();                                   // the "<" beside today's list
    ASSERT_EQ(w.lb_dangri.TotalItems(), 2);
    EXPECT_EQ(w.lb_dangri.Text(2), "13900000002|明天|女");
    EXPECT_EQ(w.lb_ciri.TotalItems(), 0);
    // The chosen list emptied, so the item double-clicked here becomes its first and only row.
    w.lb_dangri.doubleClick(1);
    EXPECT_EQ(w.lb_shouji.Text(1), "13900000001|今天|女");
}

// A double-click that reaches a list with nothing selected moves nothing: no empty item.
TEST_F(BirthdayPageTest, ADoubleClickWithNothingSelectedDoesNothing)
{
    // Selecting row 0 clears the selection. The double-click handlers are then called directly,
    // with no row selected in either list.
    birthday("000001", "13900000001", QStringLiteral("今天"), 0);
    auto &w = open_sms();
    w.tab_1.chooseTab(3);
    w.lb_dangri.SelectItem(0);
    w.lb_dangri.onDoubleClicked(1);
    w.lb_ciri.onDoubleClicked(0);
    EXPECT_EQ(w.lb_shouji.TotalItems(), 0);
    EXPECT_EQ(w.lb_dangri.TotalItems(), 1);
}

// ---- Filtered-customer page

class FilterTest : public SmsTest {
protected:
    // Six members cover the filter's edges. Member 000002's name has blanks around it, 000003's
    // balance sits just under 50, and 000004 has flag 3. Member 000005 has no mobile number, and
    // 000006 has no name or sex.
    void SetUp() override
    {
        SmsTest::SetUp();
        member("000001", "13900000001", QStringLiteral("王五"), QStringLiteral("男"), 0, "100");
        member("000002", "13900000002", QStringLiteral(" 赵六 "), QStringLiteral("女"), 1, "50");
        member("000003", "13900000003", QStringLiteral("张三"), QStringLiteral("男"), 0, "49.99");
        member("000004", "13900000004", QStringLiteral("关闭"), QStringLiteral("男"), 3, "500");
        member("000005", "", QStringLiteral("无号"), QStringLiteral("男"), 0, "500");
        member("000006", "13900000006", rt::Value(), rt::Value(), 2, "60");
    }
    // Rows are 1-based. Sorting makes the comparison independent of the order the filter lists
    // them in.
    QStringList items(rt::ListBox &lb)
    {
        QStringList out;
        for (int i = 1; i <= lb.TotalItems(); ++i) out << lb.Text(i);
        out.sort();
        return out;
    }
};

TEST_F(FilterTest, ABalanceEqualToTheThresholdIsListedAndAMemberWithoutNameToo)
{
    auto &w = open_sms();
    w.tab_1.chooseTab(4);
    w.cbx_jf.click();
    w.sle_3.type(QStringLiteral("50"));
    w.cb_14.click();
    EXPECT_EQ(items(w.lb_2), QStringList({"13900000001|王五|男", "13900000002|赵六|女", "13900000006||"}));
    // Adding the sex filter narrows the same query to the one female member, with her name
    // trimmed.
    w.cbx_xb.click();
    w.ddlb_xb.choose(QStringLiteral("女"));
    w.cb_14.click();
    EXPECT_EQ(items(w.lb_2), QStringList({"13900000002|赵六|女"}));
}

// Without the points box, the threshold field is reset to 0.00, and the four members with a number
// and a flag other than 3 are all listed.
TEST_F(FilterTest, WithoutThePointsBoxTheThresholdBecomesZero)
{
    auto &w = open_sms();
    w.tab_1.chooseTab(4);
    w.sle_3.type(QStringLiteral("1000"));
    w.cb_14.click();
    EXPECT_EQ(w.sle_3.Text(), "0.00");
    EXPECT_EQ(w.lb_2.TotalItems(), 4);
}

// The first filter lists every candidate and one moves to the chosen list. A filter that then
// matches nothing raises its box and also empties the chosen list.
TEST_F(FilterTest, NoMatchEmptiesBothListsWithItsBox)
{
    auto &w = open_sms();
    w.tab_1.chooseTab(4);
    w.cb_14.click();
    w.lb_2.chooseIndex(1);
    w.cb_10.click();
    w.cbx_jf.click();
    w.sle_3.type(QStringLiteral("1000"));
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_14.click();
    EXPECT_EQ(last_box(), "提示！ / 系统中没有找到满足条件的记录！");
    EXPECT_EQ(w.lb_2.TotalItems(), 0);
    EXPECT_EQ(w.lb_3.TotalItems(), 0);
}

// The selected second candidate moves first. "All" then appends the rest in their order, and "all
// back" returns them in the chosen order.
TEST_F(FilterTest, AllAndBackKeepTheOrder)
{
    auto &w = open_sms();
    w.tab_1.chooseTab(4);
    w.cb_14.click();
    QStringList candidates;
    for (int i = 1; i <= w.lb_2.TotalItems(); ++i) candidates << w.lb_2.Text(i);
    w.lb_2.chooseIndex(2);
    w.cb_10.click();                                   // the second first
    w.cb_11.click();                                   // then the rest in their order
    QStringList expected = {candidates[1], candidates[0], candidates[2], candidates[3]};
    QStringList chosen;
    for (int i = 1; i <= w.lb_3.TotalItems(); ++i) chosen << w.lb_3.Text(i);
    EXPECT_EQ(chosen, expected);
    w.cb_13.click();
    QStringList back;
    for (int i = 1; i <= w.lb_2.TotalItems(); ++i) back << w.lb_2.Text(i);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(w.lb_3.TotalItems(), 0);
}

// The filter only reads: another window's pending work is neither committed nor rolled back.
TEST_F(FilterTest, TheFilterLeavesOtherWindowsPendingWorkPending)
{
    // The test's own connection leaves a balance of 70 uncommitted. The filter at 60 sees that
    // pending value, while the committed value is still 49.99.
    auto &w = open_sms();
    exec(QStringLiteral("update sell_user set ye = 70 where id = '000003'"));
    w.tab_1.chooseTab(4);
    w.cbx_jf.click();
    w.sle_3.type(QStringLiteral("60"));
    w.cb_14.click();
    EXPECT_TRUE(items(w.lb_2).contains("13900000003|张三|男"));
    EXPECT_EQ(committed("select ye from sell_user where id = '000003'"), "49.99");
    // The second, matchless filter raises a box, and this answer is queued for it.
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.sle_3.type(QStringLiteral("10000"));
    w.cb_14.click();
    rt::Value ye;
    // The same connection still reads 70 afterwards, so the filter rolled nothing back.
    rt::sqlca().select_into(QStringLiteral("select ye from sell_user where id = '000003'"), {}, {&ye});
    EXPECT_EQ(ye.toString(), "70");
}

// The female filter picks member 000002, whose stored name has blanks around it. Ticking the
// salutation box raises its hint, and the sent text must carry the trimmed name and the female
// title.
TEST_F(FilterTest, TheFilteredPageSendsWithTheTrimmedNameInTheSalutation)
{
    auto &w = open_sms();
    log_in(w);
    w.tab_1.chooseTab(4);
    w.cbx_xb.click();
    w.ddlb_xb.choose(QStringLiteral("女"));
    w.cb_14.click();
    w.cb_11.click();
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cbx_5.click();
    w.ie_3.type(QStringLiteral("会员日快乐"));
    harness.answer_next(QStringLiteral("提示！"), rt::Ok);
    w.cb_9.click();
    ASSERT_EQ(sim.messages().size(), 1u);
    EXPECT_EQ(sim.messages()[0].text, "赵六女士:会员日快乐");
    EXPECT_EQ(file("succsms.txt"), "13900000002\r\n");
}

} // namespace
