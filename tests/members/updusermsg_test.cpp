// The member editor headless: loading a member with its refusals, the typed-number entry,
// keys, and the save that commits before it reports success.
#include "core/globals.h"
#include "members/w_updusermsg.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class MemberEditor : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        // The staff value is stored with trailing blanks and the expiry as 1899-12-31, so the load
        // must trim the one and show the other as empty.
        support::member("000123")
            .set("name", "王小明").set("xb", "男").set("nl", "35").set("zz", "新地址").set("dw", "新单位")
            .set("shengri", QDateTime(QDate(1980, 3, 7), QTime(0, 0))).set("srlx", "农历").set("dgy", "无  ")
            .set("valid", QDateTime(QDate(1899, 12, 31), QTime(0, 0))).set("zjlx", "驾驶证")
            .insert();
    }
    // Builds a select of one column of member 000123 and returns it as text through committed();
    // the column may be an expression such as a substr(...).
    QString member(const char *column)
    {
        return committed((QString("select ") + column + " from sell_user where id = '000123'").toUtf8());
    }
};

TEST_F(MemberEditor, LoadingFillsTheBoxesAndRemembersTheUnitAndAddress)
{
    auto &w = harness.open<w_updusermsg>("000123");
    EXPECT_EQ(w.sle_1.Text(), "000123");
    EXPECT_TRUE(w.sle_1.DisplayOnly());
    EXPECT_EQ(w.sle_2.Text(), "王小明");
    EXPECT_EQ(w.sle_3.Text(), "男");
    // sle_15 and sle_14 get the month and day of the stored birthday, so 1980-03-07 gives 3 and 7
    // with no leading zero.
    EXPECT_EQ(w.sle_15.Text(), "3");
    EXPECT_EQ(w.sle_14.Text(), "7");
    EXPECT_TRUE(w.cbx_1.Checked());
    EXPECT_EQ(w.sle_10.Text(), "");
    EXPECT_EQ(w.sle_zjlx.Text(), "驾驶证");
    EXPECT_EQ(w.sle_6.Text(), "新单位");
    // The loaded unit is also put in the sle_6 list, and the unit and address each get one row in
    // sell_dw and sell_zz.
    EXPECT_NE(w.sle_6.FindItem("新单位"), -1);
    EXPECT_EQ(w.ddlb_6.Text(), "无");
    EXPECT_TRUE(w.p_2.Enabled());
    EXPECT_EQ(committed("select count(*) from sell_dw where dw = '新单位'"), "1");
    EXPECT_EQ(committed("select count(*) from sell_zz where jtzz = '新地址'"), "1");
}

TEST_F(MemberEditor, ARefusedLoadLeavesTheSaveDisabled)
{
    // bz 2 is not the normal state 0, so opening this member must be refused.
    support::member("000124").set("bz", 2).insert();
    struct Case { const char *parm; const char *box; bool editable; };
    // Numbers that are not six characters long load nothing but leave sle_1 open for typing; an
    // unknown number or a card not in state 0 raises a box and locks sle_1. In every case the save
    // p_2 stays disabled.
    const Case cases[] = {
        {"00012", nullptr, true},
        {"", nullptr, true},
        {"000999", "卡号不存在!", false},
        {"000124", "卡状态错!", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parm);
        // Queues the Ok answer for the box titled 提示 that the open raises.
        if (c.box) harness.answer_next("提示", rt::Ok);
        auto &w = harness.open<w_updusermsg>(c.parm);
        if (c.box) { EXPECT_EQ(harness.boxes().back().text, c.box); }
        EXPECT_EQ(w.sle_1.DisplayOnly(), !c.editable);
        EXPECT_EQ(w.sle_2.Text(), "");
        EXPECT_FALSE(w.p_2.Enabled());
        rt::Close(&w);
    }
}

// After a number of the wrong length the operator types the card number; the save then
// writes that member and no other.
TEST_F(MemberEditor, ATypedNumberLoadsThatMemberAndOnlyItIsSaved)
{
    support::member("000456").set("name", "另一人").insert();
    // A two-character number has the wrong length, so the editor opens with sle_1 editable and
    // nothing loaded.
    auto &w = harness.open<w_updusermsg>("12");
    w.sle_1.type("123");
    // Enter pads the typed 123 with leading zeros to 000123 and loads that member.
    w.sle_1.pressEnter();
    EXPECT_EQ(w.sle_1.Text(), "000123");
    EXPECT_EQ(w.sle_2.Text(), "王小明");
    EXPECT_TRUE(w.sle_1.DisplayOnly());
    w.sle_2.type("王大明");
    harness.answer_next("提示!", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(member("name"), "王大明");
    // The other member's row keeps its name, so the update is limited to the number that was
    // loaded.
    EXPECT_EQ(committed("select name from sell_user where id = '000456'"), "另一人");
}

// The success box comes after the commit; the main window then refreshes on "sell_ok".
TEST_F(MemberEditor, ASaveIsCommittedBeforeItsSuccessBox)
{
    auto &w = harness.open<w_updusermsg>("000123");
    w.sle_2.type("王大明");
    w.sle_4.type("");
    // Month 5, day 3 and a cleared cbx_1 give a solar birthday of 1980-05-03; once sle_4 is
    // emptied, nl is expected to be saved as 0.
    w.sle_15.choose("5");
    w.sle_14.choose("3");
    w.cbx_1.click();   // now solar
    w.sle_10.type("2013-06-30");
    QString at_box;
    // Setting a null handler returns the current one; it is kept so the wrapper can pass each box
    // on to it and can be put back afterwards.
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        // Reading through member() at the moment the box appears shows whether the new name was
        // already committed by then.
        at_box = member("name");
        return previous(t, x, i, b, d);
    });
    harness.answer_next("提示!", rt::Ok);
    w.p_2.click();
    rt::setMessageBoxHandler(previous);
    EXPECT_EQ(harness.boxes().back().text, "客户信息修改成功!");
    EXPECT_EQ(at_box, "王大明");
    EXPECT_EQ(member("nl"), "0");
    EXPECT_EQ(member("srlx"), "公历");
    EXPECT_EQ(member("substr(shengri, 1, 10)"), "1980-05-03");
    // changshengri keeps the new month and day, 05-03, with the year 2025.
    EXPECT_EQ(member("substr(changshengri, 1, 10)"), "2025-05-03");
    // The typed expiry is stored with a midnight time.
    EXPECT_EQ(member("valid"), "2013-06-30 00:00:00");
    EXPECT_EQ(g_message, "sell_ok");
    EXPECT_EQ(rt::message().StringParm, "sell_ok");
    EXPECT_FALSE(harness.is_open("w_updusermsg"));
}

// The staff list shows the member's staff member by the whole name, and a save keeps the
// stored name unless the operator chose another, also when the name has left the list.
TEST_F(MemberEditor, TheStoredStaffNameIsKeptUnlessAnotherIsChosen)
{
    run("delete from dgy");
    run("insert into dgy ( id , dgy ) values ( 1 , '李四' )");
    run("insert into dgy ( id , dgy ) values ( 2 , '王六' )");
    // stored is the value written before opening, shown is the expected ddlb_6 text, choice is the
    // item chosen (or none), and saved is the expected value after the save. A stored name that is
    // no exact entry, such as 李 or 小李, shows empty; 李四 with a trailing blank shows 李四 but is saved
    // with the blank kept.
    struct Case { const char *stored, *shown, *choice, *saved; } cases[] = {
        {"李", "", nullptr, "李"},
        {"小李", "", nullptr, "小李"},
        {"李四 ", "李四", nullptr, "李四 "},
        {"李四", "李四", "王六", "王六"},
        {"小李", "", "李四", "李四"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored + std::string(" -> ") + c.saved);
        // The stored name is written straight into the row before each open, so every case starts
        // from its own value.
        run(QString("update sell_user set dgy = '%1' where id = '000123'").arg(c.stored).toUtf8().constData());
        auto &w = harness.open<w_updusermsg>("000123");
        EXPECT_EQ(w.ddlb_6.Text(), c.shown);
        if (c.choice) w.ddlb_6.choose(c.choice);
        harness.answer_next("提示!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, "客户信息修改成功!");
        EXPECT_EQ(member("dgy"), c.saved);
    }
}

TEST_F(MemberEditor, TheExpiryFieldKeepsOrSetsTheStoredDate)
{
    struct Case { const char *typed; const char *valid; };
    // An empty or all-blank entry keeps the stored 1899-12-31. Short forms are padded, so 2013-6-3
    // becomes 2013-06-03, and a time typed after the date is dropped.
    const Case cases[] = {
        {"", "1899-12-31 00:00:00"},
        {"   ", "1899-12-31 00:00:00"},
        {"1900-01-01", "1899-12-31 00:00:00"},
        {"1900-1-1", "1900-01-01 00:00:00"},
        // Every form a date is typed in sets the day.
        {"2013-06-30", "2013-06-30 00:00:00"},
        {"2013-6-3", "2013-06-03 00:00:00"},
        {"2013/6/30", "2013-06-30 00:00:00"},
        {"2013.06.30", "2013-06-30 00:00:00"},
        {" 2013-06-30 10:20 ", "2013-06-30 00:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        auto &w = harness.open<w_updusermsg>("000123");
        w.sle_10.type(c.typed);
        harness.answer_next("提示!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(member("valid"), c.valid);
    }
}

TEST_F(MemberEditor, ARefusedEntryWritesNothing)
{
    struct Case { const char *month, *day, *expiry, *box; };
    // April 31 is refused as a birthday and 2013-02-30 as an expiry; each refusal has its own box,
    // and the editor stays open.
    const Case cases[] = {
        {"4", "31", "", "出生日期输入有误!"},
        {"3", "7", "2013-02-30", "输入卡有效期有误或格式错误!\r应按如下格式：yyyy-mm-dd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        auto &w = harness.open<w_updusermsg>("000123");
        // A new unit is typed so that the final count can show the refused save left no row in
        // sell_dw.
        w.sle_6.type("又一单位");
        w.sle_15.choose(c.month);
        w.sle_14.choose(c.day);
        w.sle_10.type(c.expiry);
        // Both refusals come in a box titled 错误!, so one queued answer serves each case.
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(harness.boxes().back().text, c.box);
        EXPECT_TRUE(harness.is_open("w_updusermsg"));
        rt::Close(&w);
    }
    // The session is committed first, so anything a refused save left pending would now be
    // counted.
    rt::sqlca().commit();
    EXPECT_EQ(committed("select count(*) from sell_dw where dw = '又一单位'"), "0");
    EXPECT_EQ(member("name"), "王小明");
}

// A work unit and an address longer than their lists' closed boxes show their beginning, where
// the operator starts reading, as the single-line edits do: each box looks, over its first
// characters, as it looks holding those characters alone.
TEST_F(MemberEditor, ALongUnitAndAddressShowTheirBeginning)
{
    const QString unit = QStringLiteral("深圳市华强北电子世界有限公司"),
                  address = QStringLiteral("广东省深圳市福田区华强北路电子世界大厦十八楼一八零八室");
    support::member("000126").set("dw", unit).set("zz", address).insert();
    auto &w = harness.open<w_updusermsg>("000126");
    // Each pair is a list and the long text loaded into it: the unit in sle_6 and the address in
    // sle_5.
    for (const auto &[list, text] : {std::pair{&w.sle_6, unit}, std::pair{&w.sle_5, address}}) {
        SCOPED_TRACE(list->name().toStdString());
        QWidget *box = list->widget();
        const auto *combo = qobject_cast<const QComboBox *>(box);
        const QLineEdit *field = combo ? combo->lineEdit() : nullptr;
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(list->Text(), text);
        // A precondition: if the text fit the line edit, the comparison below would prove nothing.
        // The message is shown only on failure.
        ASSERT_GT(field->fontMetrics().horizontalAdvance(text), field->width()) << "the text fits the box";
        const QImage loaded = box->grab().toImage();
        // The first three characters are what is compared; the box is then grabbed again holding
        // only those.
        const QString beginning = text.left(3);
        list->setText(beginning);
        const QImage alone = box->grab().toImage();
        // first starts at the line edit's corner inside the combo, which is the area the grab
        // covers, and is as wide as the three characters; both images must match pixel for pixel
        // there.
        const QRect first(field->geometry().topLeft(),
                          QSize(field->fontMetrics().horizontalAdvance(beginning), field->height()));
        int differing = 0;
        for (int y = first.top(); y <= first.bottom(); ++y)
            for (int x = first.left(); x <= first.right(); ++x)
                if (loaded.pixel(x, y) != alone.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

// The same for a unit and an address the operator chooses from the lists: the editor stands
// behind the save's success box with each box showing the beginning of the text chosen.
TEST_F(MemberEditor, AChosenLongUnitAndAddressShowTheirBeginningAtTheSave)
{
    const QString unit = QStringLiteral("深圳市华强北电子世界有限公司第三分公司"),
                  address = QStringLiteral("广东省深圳市福田区华强北路电子世界大厦十八楼一八零八室");
    run(QStringLiteral("insert into sell_dw ( dw ) values ( '%1' )").arg(unit));
    run(QStringLiteral("insert into sell_zz ( jtzz ) values ( '%1' )").arg(address));
    auto &w = harness.open<w_updusermsg>("000123");
    struct Chosen {
        rt::DropDownListBox *list;
        QString text;
        QRect first;    // where the box draws the text's first characters
        QImage alone;   // the box holding those characters alone
        QImage atBox;   // the box as the success box shows
    };
    // The image of each box holding only the beginning is taken before anything is chosen, so the
    // later choose calls set the full text.
    std::vector<Chosen> chosen = {{&w.sle_6, unit, {}, {}, {}}, {&w.sle_5, address, {}, {}, {}}};
    for (Chosen &c : chosen) {
        const auto *field = qobject_cast<const QComboBox *>(c.list->widget())->lineEdit();
        ASSERT_GT(field->fontMetrics().horizontalAdvance(c.text), field->width()) << "the text fits the box";
        const QString beginning = c.text.left(3);
        c.first = QRect(field->geometry().topLeft(), QSize(field->fontMetrics().horizontalAdvance(beginning), field->height()));
        c.list->setText(beginning);
        c.alone = c.list->widget()->grab().toImage();
    }
    // The lists hold both long texts from the sell_dw and sell_zz rows inserted above.
    for (Chosen &c : chosen) c.list->choose(c.text);
    auto previous = rt::setMessageBoxHandler(nullptr);
    rt::setMessageBoxHandler([&](const QString &t, const QString &x, rt::Icon i, rt::Buttons b, int d) {
        // Grabbed while the success box is up, with the editor still open behind it.
        for (Chosen &c : chosen) c.atBox = c.list->widget()->grab().toImage();
        return previous(t, x, i, b, d);
    });
    harness.answer_next("提示!", rt::Ok);
    w.p_2.click();
    rt::setMessageBoxHandler(previous);
    ASSERT_EQ(harness.boxes().back().text, "客户信息修改成功!");
    EXPECT_EQ(member("dw"), unit);
    EXPECT_EQ(member("zz"), address);
    for (const Chosen &c : chosen) {
        SCOPED_TRACE(c.text.toStdString());
        // A null image means the handler never ran before the box.
        ASSERT_FALSE(c.atBox.isNull());
        int differing = 0;
        for (int y = c.first.top(); y <= c.first.bottom(); ++y)
            for (int x = c.first.left(); x <= c.first.right(); ++x)
                if (c.alone.pixel(x, y) != c.atBox.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(MemberEditor, EscapeClosesWithoutSaving)
{
    auto &w = harness.open<w_updusermsg>("000123");
    w.sle_2.type("别人");
    w.sle_4.focus();
    // Key 27 closes the editor from inside a field, and the name typed before it is not saved.
    harness.press(27);
    EXPECT_FALSE(harness.is_open("w_updusermsg"));
    EXPECT_EQ(member("name"), "王小明");
}

} // namespace

namespace {

TEST_F(MemberEditor, EnterMovesOnLikeTabAndTheExitPictureKeys)
{
    auto &w = harness.open<w_updusermsg>("000123");
    w.sle_4.focus();
    // Key 13 in sle_4 moves the focus to sle_6; settle lets the focus change finish before it is
    // checked.
    harness.press(13);
    harness.settle();
    EXPECT_TRUE(w.sle_6.isFocused());
    w.p_1.focus();
    // Key 40 on p_1 moves the focus to p_2.
    harness.press(40);
    harness.settle();
    EXPECT_TRUE(w.p_2.isFocused());
    // The save picture reacts to no key.
    harness.press(13);
    harness.settle();
    EXPECT_TRUE(harness.is_open("w_updusermsg"));
    EXPECT_TRUE(harness.boxes().empty());
    w.p_1.focus();
    // Key 13 on p_1 closes the editor.
    harness.press(13);
    EXPECT_FALSE(harness.is_open("w_updusermsg"));
}

} // namespace

namespace {

// A refused update is rolled back and told; the editor still closes with "sell_ok" for the
// main window's journal, but g_message stays as it was.
TEST_F(MemberEditor, ARefusedUpdateIsRolledBackAndTold)
{
    // The trigger aborts every update of sell_user, so the save's update statement fails.
    rt::sqlca().execute("create trigger no_update before update on sell_user begin select raise(abort, 'refused'); end");
    // Committed so that the save's rollback cannot undo the trigger.
    rt::sqlca().commit();
    g_message = "";
    auto &w = harness.open<w_updusermsg>("000123");
    w.sle_6.type("再一单位");
    // Two boxes follow: the database's text first, then the editor's failure box titled 错误!.
    harness.answer_next("数据库错误", rt::Ok);
    harness.answer_next("错误!", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(harness.boxes().back().text, "客户信息修改失败!");
    EXPECT_EQ(g_message, "");
    EXPECT_EQ(rt::message().StringParm, "sell_ok");
    EXPECT_FALSE(harness.is_open("w_updusermsg"));
    rt::sqlca().commit();
    // The unit typed before the failed save is absent, so its insert was rolled back along with
    // the update.
    EXPECT_EQ(committed("select count(*) from sell_dw where dw = '再一单位'"), "0");
}

} // namespace
