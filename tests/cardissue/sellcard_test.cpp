// The card-issue window headless: its opening, field entry, posting and completion, in
// typed-entry mode and in swipe mode through the reader simulator.
#include "sellcard_fixture.h"

#include "card/card_write.h"
#include "cardissue/w_setvalid.h"
#include "runtime/clock.h"
#include "runtime/messagebox.h"
#include "runtime/picture.h"

#include <sqlite3.h>

using cardissue_test::SellCard;

namespace {

// Joins the list's items with '|', reading indices 1 through TotalItems(); an empty list gives an
// empty string, so a comparison with one item also proves that it is the only one.
QString items(const rt::DropDownListBox &l)
{
    QStringList out;
    for (int i = 1; i <= l.TotalItems(); ++i) out << l.Text(i);
    return out.join('|');
}

} // namespace

// --- Opening --------------------------------------------------------------------------------

TEST_F(SellCard, OpeningPutsThePlaceholdersBackAndCommitsThem)
{
    // Both lists are emptied and committed first, so the window's opening finds no rows and has to
    // insert the placeholder itself.
    rt::sqlca().execute("delete from sell_dw");
    rt::sqlca().execute("delete from sell_zz");
    rt::sqlca().commit();
    auto &w = harness.open<w_sellcard>();
    EXPECT_EQ(items(w.ddlb_1), "无");
    EXPECT_EQ(w.ddlb_1.Text(), "无");
    EXPECT_EQ(w.ddlb_2.Text(), "无");
    // count() reads committed rows, so a placeholder that the opening inserted but left pending
    // would give "0" here.
    EXPECT_EQ(count("sell_dw", "dw = '无'"), "1");
    EXPECT_EQ(count("sell_zz", "jtzz = '无'"), "1");
    EXPECT_EQ(w.ddlb_3.Text(), "女");
}

TEST_F(SellCard, TheStaffListIsTrimmedAndShowsTheMarkedName)
{
    // Every mark is cleared, then one name with trailing blanks and one marked name are added;
    // FindItem on the bare name only matches if the loaded items were trimmed.
    rt::sqlca().execute("update dgy set frist = 0");
    rt::sqlca().execute("insert into dgy (id, dgy, frist) values (2, '王五  ', 0), (3, '赵六', 1)");
    rt::sqlca().commit();
    auto &w = harness.open<w_sellcard>();
    EXPECT_EQ(items(w.ddlb_6).split('|').size(), 3);
    EXPECT_NE(w.ddlb_6.FindItem("王五"), -1);
    EXPECT_EQ(w.ddlb_6.Text(), "赵六");
}

TEST_F(SellCard, TheValidityKeysSetTheSwitchAndTheDefaultExpiry)
{
    // Each case gives the three SHOW keys, the expected switch and the expected offset in days.
    // Going by the expectations, years count 365 days and months count 30 days: "2" and "6" give
    // 730 + 180 = 910, and a non-number year such as "x" counts as none, so "x" and "3" give 90.
    struct Case { const char *valid, *years, *months; bool on; int days; };
    const Case cases[] = {
        {"1", "2", "6", true, 910},
        {"0", "1", "0", false, 365},
        {"", "", "", false, 0},
        {"1", "x", "3", true, 90},
    };
    // The keys are read when the window opens, so each case opens its own window and closes it
    // before the next one rewrites the keys.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.valid);
        set_show("Valid", c.valid);
        set_show("Valid_Year", c.years);
        set_show("Valid_Month", c.months);
        auto &w = harness.open<w_sellcard>();
        EXPECT_EQ(w.cbx_2.Checked(), c.on);
        // The picker is enabled exactly when the switch is on. Its date is still set from the keys
        // when the switch is off, as in the "0","1","0" case, which expects 365.
        EXPECT_EQ(w.dp_1.Enabled(), c.on);
        EXPECT_EQ(w.dp_1.Value(), rt::today().addDays(c.days));
        rt::Close(&w);
    }
}

// --- Field entry ----------------------------------------------------------------------------

TEST_F(SellCard, TheCardNumberIsNormalisedAndCheckedAsItIsConfirmed)
{
    // 000777 already exists, so the fourth case is refused by the duplicate check only after "777"
    // has been padded to six digits.
    support::member("000777").insert();
    // A null box means that no error box is expected and that the focus should move on.
    struct Case { const char *typed, *shown; const char *box; bool passes; };
    const Case cases[] = {
        {"123", "000123", nullptr, true},
        {";000456?", "000456", nullptr, true},
        {"1234567", "1234567", "卡号必须为6位!", false},
        {"777", "000777", "该卡号已使用!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto &w = harness.open<w_sellcard>();
        // The reply is queued before the Enter that raises the box, so the modal box does not
        // block the loop.
        if (c.box) harness.answer_next("错误!", rt::Ok);
        w.sle_1.type(c.typed);
        w.sle_1.pressEnter();
        EXPECT_EQ(w.sle_1.Text(), c.shown);
        if (c.box) { EXPECT_EQ(harness.boxes().back().text, c.box); }
        // Whether the check passed is seen by where the focus goes: on to sle_2 when it passes,
        // held back when it does not.
        EXPECT_EQ(w.sle_2.isFocused(), c.passes);
        rt::Close(&w);
    }
}

TEST_F(SellCard, ALongNumberSendsTheFocusToTheExitWhereEnterClosesWithInsertOk)
{
    auto &w = harness.open<w_sellcard>();
    harness.answer_next("错误!", rt::Ok);
    w.sle_1.type("1234567");
    w.sle_1.pressEnter();
    // After the refused length the focus goes to p_1. Enter there closes the window and leaves
    // "insert_ok" in the shared message's StringParm.
    EXPECT_TRUE(w.p_1.isFocused());
    w.p_1.pressEnter();
    EXPECT_FALSE(harness.is_open("w_sellcard"));
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

TEST_F(SellCard, TheChosenStaffMemberIsTheOnlyOneMarked)
{
    rt::sqlca().execute("insert into dgy (id, dgy, frist) values (2, '王五', 0), (3, '赵六', 0)");
    rt::sqlca().commit();
    auto &w = harness.open<w_sellcard>();
    // Choosing a second name has to take the mark off the first one, so that group_concat over
    // frist = 1 returns a single name.
    w.ddlb_6.choose("王五");
    w.ddlb_6.choose("赵六");
    // Saved at once: the window waits for the rest of the entry with no write pending.
    EXPECT_EQ(committed("select group_concat(dgy) from dgy where frist = 1"), "赵六");
    // A nonzero autocommit on the window's connection means it holds no open transaction after the
    // choice, so other connections are not locked out.
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0);
}

TEST_F(SellCard, ClearingAListEmptiesItOnOkAndKeepsItOnCancel)
{
    rt::sqlca().execute("insert into sell_dw (dw) values ('百货公司')");
    rt::sqlca().execute("insert into sell_zz (jtzz) values ('北京路1号')");
    rt::sqlca().commit();
    auto &w = harness.open<w_sellcard>();
    // On Cancel each list keeps its two items, the placeholder and the inserted row.
    harness.answer_next("提示", rt::Cancel);
    w.p_3.click();
    EXPECT_EQ(w.ddlb_1.TotalItems(), 2);
    harness.answer_next("提示", rt::Cancel);
    w.p_4.click();
    EXPECT_EQ(w.ddlb_2.TotalItems(), 2);
    EXPECT_EQ(harness.boxes().back().text, "即将清理零时住址信息，请确认？");

    harness.answer_next("提示", rt::Ok);
    w.p_3.click();
    EXPECT_EQ(items(w.ddlb_1), "无");
    harness.answer_next("提示", rt::Ok);
    w.p_4.click();
    EXPECT_EQ(items(w.ddlb_2), "无");
    // Whatever the clearing left pending on the shared connection is committed here, so the
    // committed counts below show what the Ok answers did.
    rt::sqlca().commit();
    EXPECT_EQ(count("sell_dw", "1=1"), "1");
    EXPECT_EQ(count("sell_zz", "1=1"), "1");
}

TEST_F(SellCard, TheValidityDialogSetsThePeriodAndTheTimerTheDate)
{
    // The dialog chooses "1" and "2" and confirms. By the expectation below that comes to 365 + 2
    // × 30 = 425 days.
    harness.on_open<w_setvalid>([](w_setvalid &d) {
        d.ddlb_1.choose("1");
        d.ddlb_2.choose("2");
        d.p_2.click();
    });
    auto &w = harness.open<w_sellcard>();
    w.cbx_2.click();
    EXPECT_TRUE(w.dp_1.Enabled());
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "Valid", ""), "1");
    EXPECT_EQ(g_valid, 1);
    // The new date only appears after a timer tick, not at the click, and the tick leaves no
    // StringParm behind.
    harness.tick();
    EXPECT_EQ(w.dp_1.Value(), rt::today().addDays(365 + 60));
    EXPECT_EQ(rt::message().StringParm, "");
    // A second click turns the switch off again and writes "0" back to the Valid key.
    w.cbx_2.click();
    EXPECT_FALSE(w.dp_1.Enabled());
    EXPECT_EQ(rt::ProfileString(ini_file, "SHOW", "Valid", ""), "0");
}

// --- Posting --------------------------------------------------------------------------------

// Without a stripe write the issue is committed before the operator is told it succeeded.
TEST_F(SellCard, ATypedEntryIssueIsCommittedBeforeItsSuccessBox)
{
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000321");
    w.ddlb_1.type("新单位");
    QString member_at_box, journal_at_box;
    // Passing nullptr returns the installed handler, and the wrapper installed next delegates to
    // it. The wrapper takes committed counts at the moment the success box appears, which shows
    // the order of commit and box. The handler is restored once the click has returned.
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        // A new member starts with bz, jfcs and ye at zero and with khrq equal to scfsrq.
        member_at_box = count("sell_user", "id = '000321' and bz = 0 and jfcs = 0 and ye = 0 and khrq = scfsrq");
        // The opening journal row has tsncode '6' and records the logged-in g_name in beiyong1.
        journal_at_box = count("lsz", "user_id = '000321' and tsncode = '6' and beiyong1 = '" + g_name + "'");
        return previous(t, x, i, b, d);
    });
    harness.answer_next("提示!", rt::Ok);
    w.p_2.click();
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(harness.boxes().back().text, "磁卡发售成功!");
    EXPECT_EQ(member_at_box, "1");
    EXPECT_EQ(journal_at_box, "1");
    EXPECT_EQ(count("sell_dw", "dw = '新单位'"), "1");
    // No expiry is stored here: the validity switch is off and valid reads as "<null>".
    EXPECT_EQ(committed("select valid from sell_user where id = '000321'"), "<null>");
    // The journal row copies the name and the unit, has zero amounts, and falls back to the staff
    // placeholder when no staff name is chosen.
    EXPECT_EQ(committed("select user_name || '/' || user_dw || '/' || fse || '/' || ye || '/' || bz || '/' || dgy "
                        "from lsz where user_id = '000321'"),
              "李四/新单位/0/0/0/无");
    EXPECT_EQ(g_message, "sell_ok");
    // Ready for the next card.
    EXPECT_EQ(w.sle_1.Text(), "");
    EXPECT_EQ(w.sle_2.Text(), "无");
    EXPECT_EQ(w.ddlb_1.Text(), "新单位");
}

TEST_F(SellCard, TheBirthdayIsStoredWithThisYearsSolarDate)
{
    // Each case gives the pinned date, the chosen month and day, the lunar box, and the three
    // stored values. shengri keeps the chosen month and day in 1980, while changshengri is this
    // year's solar date: 29 February in 2013 becomes 28 February. The lunar 8/15 in 2012 becomes
    // 2012-09-30. With no month and no day both columns are 1899-12-31.
    struct Case { QDate today; const char *month, *day; bool lunar; const char *shengri, *changshengri, *srlx; };
    const Case cases[] = {
        {QDate(2012, 6, 1), "5", "3", false, "1980-05-03", "2012-05-03", "公历"},
        {QDate(2013, 6, 1), "2", "29", false, "1980-02-29", "2013-02-28", "公历"},
        {QDate(2012, 6, 1), "8", "15", true, "1980-08-15", "2012-09-30", "农历"},
        {QDate(2012, 6, 1), "", "", true, "1899-12-31", "1899-12-31", "农历"},
    };
    // Each case gets a fresh number, 000101 to 000104, so no case collides with an earlier one.
    int n = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shengri);
        // Pinning the date fixes which year changshengri is computed for.
        harness.set_today(c.today);
        const QString cardno = QString("000%1").arg(++n);
        auto &w = harness.open<w_sellcard>();
        enter_card(w, cardno);
        if (*c.month) w.ddlb_4.choose(c.month);
        if (*c.day) w.ddlb_5.choose(c.day);
        if (c.lunar) w.cbx_1.click();
        harness.answer_next("提示!", rt::Ok);
        w.p_2.click();
        const QString where = "from sell_user where id = '" + cardno + "'";
        EXPECT_EQ(committed(("select substr(shengri, 1, 10) " + where).toUtf8()), c.shengri);
        EXPECT_EQ(committed(("select substr(changshengri, 1, 10) " + where).toUtf8()), c.changshengri);
        EXPECT_EQ(committed(("select srlx " + where).toUtf8()), c.srlx);
        rt::Close(&w);
    }
}

TEST_F(SellCard, ABirthdayThatIsNoDayIsRefusedBeforeAnythingIsWritten)
{
    struct Case { const char *month, *day; bool lunar; };
    // The refused cases are lunar 2/30, solar 4/31, lunar 3/31, a month alone and a day alone.
    const Case cases[] = {{"2", "30", true}, {"4", "31", false}, {"3", "31", true}, {"3", "", false}, {"", "7", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.month) + "-" + c.day);
        auto &w = harness.open<w_sellcard>();
        enter_card(w, "000555");
        if (*c.month) w.ddlb_4.choose(c.month);
        if (*c.day) w.ddlb_5.choose(c.day);
        if (c.lunar) w.cbx_1.click();
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "出生日期输入有误!");
        EXPECT_TRUE(w.ddlb_4.isFocused());
        EXPECT_EQ(w.sle_4.Text(), "0");
        rt::Close(&w);
    }
    // Anything left pending is committed first, so a partial write that was not taken back would
    // be counted.
    rt::sqlca().commit();
    EXPECT_EQ(count("sell_user", "id = '000555'"), "0");
}

// A refused member or journal row takes the whole save back: no member without its opening
// journal row, and no unit or address remembered for a card that was not issued.
TEST_F(SellCard, ARefusedRowTakesTheWholeIssueBack)
{
    // setText puts the existing number in without the Enter check. The save then refuses it with
    // the box for incomplete input, sends the focus to p_1, and must not keep the unit that was
    // typed.
    support::member("000888").insert();
    {
        auto &w = harness.open<w_sellcard>();
        w.sle_1.setText("000888");   // a number the check would have refused
        w.ddlb_1.type("单位一");
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "输入信息不全或格式有误!");
        EXPECT_TRUE(w.p_1.isFocused());
        rt::Close(&w);
    }
    // The trigger aborts every lsz insert, so the member insert succeeds and the journal insert
    // fails. The whole save, including the address typed into ddlb_2, has to be taken back.
    rt::sqlca().execute("create trigger no_journal before insert on lsz begin select raise(abort, 'refused'); end");
    rt::sqlca().commit();
    {
        auto &w = harness.open<w_sellcard>();
        enter_card(w, "000999");
        w.ddlb_2.type("地址二");
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "磁卡发售错误!");
        rt::Close(&w);
    }
    rt::sqlca().commit();
    EXPECT_EQ(count("sell_user", "id = '000999'"), "0");
    EXPECT_EQ(count("sell_dw", "dw = '单位一'"), "0");
    EXPECT_EQ(count("sell_zz", "jtzz = '地址二'"), "0");
}

// A file another program is writing cannot take the member row: that is a database failure,
// told in the database-error box, and no fault of what the operator typed.
TEST_F(SellCard, AFileThatCannotBeWrittenIsNoInputFault)
{
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    sqlite3 *writer = nullptr;
    // A second connection holds a write lock through BEGIN IMMEDIATE, so the window's insert finds
    // the file locked. Two boxes follow in order, the database-error box and then the issue-error
    // box.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(harness.database()).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("错误!", rt::Ok);
    w.p_2.click();
    // The lock is released before counting, so the count reads the file as the window left it.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // The second-to-last box's title, the text before " / ", is the database-error title.
    EXPECT_EQ(box_texts().mid(box_texts().size() - 2).first().section(" / ", 0, 0), "数据库错误");
    EXPECT_EQ(last_box(), "错误! / 磁卡发售错误!");
    EXPECT_EQ(count("sell_user", "id = '000456'"), "0");
}

// A number of another length that never passed the check (the field set without leaving it)
// is refused again by the save, before anything is written.
TEST_F(SellCard, TheSaveChecksTheNumbersLengthAgain)
{
    // setText avoids the Enter check, so both a five-digit and a seven-digit number reach the save
    // untouched.
    for (const char *number : {"12345", "1234567"}) {
        SCOPED_TRACE(number);
        auto &w = harness.open<w_sellcard>();
        w.sle_1.setText(number);
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "卡号必须为6位!");
        EXPECT_EQ(count("sell_user", QString("id = '%1'").arg(number)), "0");
        rt::Close(&w);
    }
}

// --- Swipe mode and completion --------------------------------------------------------------

TEST_F(SellCard, ASwipeModeIssueIsWrittenThenCommitted)
{
    // With the family-1 reader on COM1 and validity set to one year, valid should become today +
    // 365.
    CardSim &reader = swipe_reader();
    set_show("Valid", "1");
    set_show("Valid_Year", "1");
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    write_when_asked();
    // Yes to the write question opens w_writecard, which writes at once through write_when_asked.
    harness.answer_next("提示！", rt::Yes);
    w.p_2.click();
    // Written, not yet committed: the timer settles the issue.
    EXPECT_EQ(reader.card(), creat_cardno("000456"));
    EXPECT_EQ(vg_w_flag, 1);
    EXPECT_EQ(count("sell_user", "id = '000456'"), "0");
    // The tick finds vg_w_flag at 1, commits, shows success, closes with "reflash" and resets the
    // flag to 0.
    harness.answer_next("写卡信息", rt::Ok);
    harness.tick();
    EXPECT_EQ(harness.boxes().back().text, "磁卡发售成功!");
    EXPECT_FALSE(harness.is_open("w_sellcard"));
    EXPECT_EQ(rt::message().StringParm, "reflash");
    EXPECT_EQ(vg_w_flag, 0);
    EXPECT_EQ(count("sell_user", "id = '000456'"), "1");
    EXPECT_EQ(count("lsz", "user_id = '000456' and tsncode = '6'"), "1");
    EXPECT_EQ(committed("select substr(valid, 1, 10) from sell_user where id = '000456'"),
              rt::today().addDays(365).toString("yyyy-MM-dd"));
}

// While the card is swiped nothing waits in the window: another counter can write the file.
TEST_F(SellCard, NoWriteIsPendingWhileTheCardIsSwiped)
{
    swipe_reader();
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    bool pending = true;
    harness.on_open("w_writecard", [&](rt::Window &cw) {
        // When the write window opens, the window's connection must not be inside a transaction.
        // autocommit 0 would mean a write was pending during the swipe.
        pending = sqlite3_get_autocommit(rt::sqlca().handle()) == 0;
        cw.fireTimer();
    });
    harness.answer_next("提示！", rt::Yes);
    w.p_2.click();
    EXPECT_FALSE(pending);
    EXPECT_EQ(count("sell_user", "id = '000456'"), "0");
    harness.answer_next("写卡信息", rt::Ok);
    harness.tick();
    EXPECT_EQ(count("sell_user", "id = '000456'"), "1");
    EXPECT_EQ(count("lsz", "user_id = '000456' and tsncode = '6'"), "1");
}

// A number another counter issued while the card was swiped: the issue fails and says so.
TEST_F(SellCard, ANumberTakenWhileTheCardIsSwipedFailsTheIssue)
{
    swipe_reader();
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    harness.on_open("w_writecard", [&](rt::Window &cw) {
        // The number is taken by another insert during the swipe, so the tick's insert fails. The
        // database-error box and then the failure box follow, the window stays open, and no
        // transaction is left open.
        support::member("000456").insert();
        cw.fireTimer();
    });
    harness.answer_next("提示！", rt::Yes);
    w.p_2.click();
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("错误!", rt::Ok);
    harness.tick();
    EXPECT_EQ(harness.boxes().back().text, "磁卡发售失败!");
    EXPECT_TRUE(harness.is_open("w_sellcard"));
    EXPECT_EQ(count("lsz", "user_id = '000456' and tsncode = '6'"), "0");
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0);
}

TEST_F(SellCard, AFailedWriteIsRolledBackAndReportedOnce)
{
    // A family-2 reader failing its next swipe makes w_writecard raise its own box showing the
    // return value, before the issue window sees anything.
    CardSim &reader = swipe_reader(2);
    reader.fail_next_swipe();
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    write_when_asked();
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("错误!", rt::Ok);   // the card-write window's own box
    w.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "错误返回值:6");
    EXPECT_NE(vg_w_flag, 1);
    harness.answer_next("错误!", rt::Ok);
    // The first tick reports the failure and resets the flag to 0; the second tick raises no
    // further box, so the failure is reported once.
    harness.tick();
    EXPECT_EQ(harness.boxes().back().text, "磁卡发售失败!");
    EXPECT_EQ(vg_w_flag, 0);
    const size_t boxes = harness.boxes().size();
    harness.tick();
    EXPECT_EQ(harness.boxes().size(), boxes);
    EXPECT_TRUE(harness.is_open("w_sellcard"));
    // The number is kept and nothing is committed, so the same card can be issued again at once,
    // as follows.
    EXPECT_EQ(w.sle_1.Text(), "000456");
    EXPECT_EQ(count("sell_user", "id = '000456'"), "0");
    // The same number can be issued again.
    harness.answer_next("提示！", rt::Yes);
    w.p_2.click();
    harness.answer_next("写卡信息", rt::Ok);
    harness.tick();
    EXPECT_EQ(count("lsz", "user_id = '000456' and tsncode = '6'"), "1");
}

// An outcome left by an earlier card write is none of this window's business.
TEST_F(SellCard, AnOutcomeLeftBeforeTheWindowOpenedIsIgnored)
{
    // A flag of 1 set before the window opens must not be taken as this window's write: the tick
    // leaves it at 1 and the window open.
    vg_w_flag = 1;
    harness.open<w_sellcard>();
    harness.tick();
    EXPECT_TRUE(harness.is_open("w_sellcard"));
    EXPECT_EQ(vg_w_flag, 1);
}

TEST_F(SellCard, AnIssueWithoutTheWriteIsCommittedAndKeepsTheFields)
{
    swipe_reader();
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    // No to the write question commits the issue at once. The fields stay as they are, and
    // w_writecard is not the last window opened.
    harness.answer_next("提示！", rt::No);
    harness.answer_next("提示!", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(count("sell_user", "id = '000456'"), "1");
    EXPECT_EQ(count("lsz", "user_id = '000456' and tsncode = '6'"), "1");
    EXPECT_EQ(w.sle_1.Text(), "000456");
    EXPECT_EQ(g_message, "sell_ok");
    EXPECT_TRUE(harness.opened().back() != "w_writecard");
}

// A kill at any step of an issue leaves no trace of the card, or the member with its opening
// journal row: the database files as they stand at each step are opened afresh.
TEST_F(SellCard, AKillAtAnyStepLeavesTheCardWholeOrAbsent)
{
    swipe_reader();
    const char *member = "select count(*) from sell_user where id = '000456'";
    const char *journal = "select count(*) from lsz where user_id = '000456' and tsncode = '6'";
    // look() copies the database files at a step and records the member and journal counts of that
    // copy as "members/journal".
    std::vector<std::pair<QString, QString>> seen;   // step, members/journal rows after a kill
    auto look = [&](const QString &step) {
        seen.emplace_back(step, after_kill(member) + "/" + after_kill(journal));
    };
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    w.ddlb_1.type("单位三");
    auto previous = rt::setMessageBoxHandler(nullptr);
    // Every box, including the success box, is a step at which the files are copied before the box
    // is answered.
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        look("box " + x);
        return previous(t, x, i, b, d);
    });
    // The write window's timer is fired between two looks, so the files are seen both before and
    // after the card is written.
    harness.on_open("w_writecard", [&](rt::Window &cw) {
        look("before the write");
        cw.fireTimer();
        look("after the write");
    });
    look("before the save");
    harness.answer_next("提示！", rt::Yes);
    w.p_2.click();
    look("before the tick");
    harness.answer_next("写卡信息", rt::Ok);
    harness.tick();
    look("after the tick");
    rt::setMessageBoxHandler(previous);
    for (const auto &[step, rows] : seen) {
        SCOPED_TRACE(step.toStdString());
        // Each step must show either no trace of the card or the member together with its journal
        // row, never just one of them.
        EXPECT_TRUE(rows == "0/0" || rows == "1/1") << rows.toStdString();
    }
    EXPECT_EQ(seen.back().second, "1/1");
    EXPECT_EQ(after_kill("select count(*) from sell_dw where dw = '单位三'"), "1");
}

// --- Keys -----------------------------------------------------------------------------------

TEST_F(SellCard, EnterOrTheRightArrowMovesOnFromTheEntryFields)
{
    auto &w = harness.open<w_sellcard>();
    // The key codes are 13 for Enter and 39 for the right arrow; each case names the control that
    // should get the focus.
    struct Case { rt::Control *from, *to; int key; };
    const Case cases[] = {
        {&w.sle_12, &w.sle_13, 13},
        {&w.sle_12, &w.sle_13, 39},
        {&w.sle_4, &w.ddlb_4, 39},
        {&w.ddlb_7, &w.sle_3, 13},
        {&w.mle_1, &w.p_2, 13},
        {&w.mle_1, &w.p_2, 39},
    };
    // Remarks are typed first, so that leaving mle_1 by Enter can be checked for an added line
    // break.
    w.mle_1.type("老顾客");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from->name().toStdString() + " " + std::to_string(c.key));
        c.from->focus();
        harness.press(c.key);
        // settle() lets focus changes that were posted by the key handlers run before the focus is
        // checked.
        harness.settle();
        EXPECT_TRUE(c.to->isFocused());
    }
    // The remarks keep no line break from the key that left them.
    EXPECT_EQ(w.mle_1.Text(), "老顾客");
    // The card number is left only once it has passed the check.
    w.sle_1.focus();
    // With no number entered, Enter leaves the focus in sle_1.
    harness.press(13);
    harness.settle();
    EXPECT_TRUE(w.sle_1.isFocused());
}

TEST_F(SellCard, EnterOnTheSavePictureSavesAndTheArrowsGoToTheExit)
{
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000654");
    w.p_2.focus();
    // 37, the left arrow, moves from p_2 to p_1; Enter on p_2 saves at once with the success box.
    harness.press(37);
    harness.settle();
    EXPECT_TRUE(w.p_1.isFocused());
    w.p_2.focus();
    harness.answer_next("提示!", rt::Ok);
    harness.press(13);
    EXPECT_EQ(harness.boxes().back().text, "磁卡发售成功!");
    EXPECT_EQ(count("sell_user", "id = '000654'"), "1");
}

// The failure box of a card write comes after the outcome was cleared, so that nothing can
// act on it a second time while the box is up.
TEST_F(SellCard, TheFailedWritesOutcomeIsClearedBeforeItsBox)
{
    // The new handler is only installed after the click, so it sees only the failure box of the
    // tick. -99 shows whether it ran at all.
    swipe_reader(2).fail_next_swipe();
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    write_when_asked();
    harness.answer_next("提示！", rt::Yes);
    harness.answer_next("错误!", rt::Ok);
    w.p_2.click();
    int flag_at_box = -99;
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        flag_at_box = vg_w_flag;
        return previous(t, x, i, b, d);
    });
    harness.answer_next("错误!", rt::Ok);
    harness.tick();
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(harness.boxes().back().text, "磁卡发售失败!");
    EXPECT_EQ(flag_at_box, 0);
}

TEST_F(SellCard, AnEmptiedNameIsRefusedAndBlanksPass)
{
    auto &w = harness.open<w_sellcard>();
    harness.answer_next("错误!", rt::Ok);
    // A name emptied on leaving is refused with a box and keeps the focus, while blanks alone pass
    // without a box.
    w.sle_2.type("");
    w.sle_2.leave();
    EXPECT_EQ(harness.boxes().back().text, "必须输入姓名!");
    EXPECT_TRUE(w.sle_2.isFocused());
    const size_t boxes = harness.boxes().size();
    w.sle_2.type("  ");
    w.sle_2.leave();
    EXPECT_EQ(harness.boxes().size(), boxes);
}

// The staff window's "SET_OK" reloads the staff list with the marked name chosen; the reload
// only reads, so work another window left pending stays pending.
TEST_F(SellCard, TheStaffWindowsReturnReloadsTheStaffList)
{
    // The staff window inserts a name with a trailing blank on the shared connection without
    // committing, and returns "SET_OK".
    harness.on_open("w_dgy", [](rt::Window &d) {
        rt::sqlca().execute("insert into dgy (id, dgy, frist) values (7, '孙七 ', 0)");
        rt::CloseWithReturn(&d, "SET_OK");
    });
    swipe_reader();
    auto &w = harness.open<w_sellcard>();
    enter_card(w, "000456");
    // The issue is committed first without a write, so only the staff window's insert is left
    // pending on the connection.
    harness.answer_next("提示！", rt::No);
    harness.answer_next("提示!", rt::Ok);
    w.p_2.click();
    w.p_5.click();
    // The tick handles the return. The trimmed name is found, yet the committed count is still 0,
    // so the reload committed nothing; the rollback then drops the insert.
    harness.tick();
    EXPECT_NE(w.ddlb_6.FindItem("孙七"), -1);
    EXPECT_EQ(w.ddlb_6.Text(), "无");
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(count("dgy", "id = 7"), "0");
    rt::sqlca().rollback();
}

TEST_F(SellCard, EnterOnTheDatePickerMovesOn)
{
    // With validity on, dp_1 is enabled and can take the focus; Enter must move the focus off it.
    set_show("Valid", "1");
    auto &w = harness.open<w_sellcard>();
    w.mle_1.focus();
    w.dp_1.focus();
    harness.press(13);
    harness.settle();
    EXPECT_FALSE(w.dp_1.isFocused());
}

// --- What the operator sees -------------------------------------------------------------------

// The save picture marks its focus by its focused image, drawn on the screen: reached by Enter
// from the last field it shows that image, and left again it shows its own.
TEST_F(SellCard, TheSavePictureShowsItsFocusedImageWhileItHasTheFocus)
{
    auto &w = harness.open<w_sellcard>();
    // drawn grabs the pixels of the widget. picture loads an image file converted to the same
    // format, so that the two images can be compared.
    const auto drawn = [](rt::PictureButton &p) { return p.widget()->grab().toImage(); };
    const auto picture = [&](const char *name) {
        return rt::loadPicture(QString::fromUtf8(name)).toImage().convertToFormat(drawn(w.p_2).format());
    };
    w.mle_1.pressKey(13);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.focusedControl(), &w.p_2);
    EXPECT_EQ(drawn(w.p_2), picture("image\\lt_button1.gif"));
    // The two images differ, so the equality checks around this line show which of them is drawn.
    EXPECT_NE(picture("image\\lt_button1.gif"), picture("image\\lt_button.gif"));
    w.sle_2.focus();
    EXPECT_EQ(drawn(w.p_2), picture("image\\lt_button.gif"));
}
