// The query window: its start state and hint, the kinds, the card-number and date entry, the
// runs by click and by Enter, the points per card in tjcardmsg_tmp, and the result grid's
// sorting, row click, export and statistics buttons.
#include "query/w_query.h"

#include "core/globals.h"
#include "export/report/f_dw2excel.h"
#include "mainwindow/main.h"
#include "members/w_usermsg.h"
#include "runtime/desktop.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Stands in for a window another part of the system builds, when it is not linked here.
class stand_in : public rt::Window {
public:
    explicit stand_in(rt::WindowKind kind) : rt::Window(kind) {}
};

class QueryTest : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        // The clock is fixed before any window opens, so every date the window derives from today
        // is the same on each run.
        harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(10, 30, 5)));
    }

    // The window is owned by the harness; tests that open it again first close it with rt::Close,
    // as the first test does.
    w_query &open_query() { return harness.open<w_query>(); }

    // Both lev and prems are written and committed before the window opens, so the window reads
    // them from the database; g_lev is set as well so the global level agrees with the stored one.
    void set_oper(const char *lev, const rt::Value &prems)
    {
        rt::sqlca().execute("update oper set lev = :lev, prems = :prems where id = '9999'", {{"lev", lev}, {"prems", prems}});
        rt::sqlca().commit();
        g_lev = QString::fromUtf8(lev);
    }

    // Rows are numbered from 1 to RowCount inclusive, and the values come back in grid order, so
    // tests that check order can compare the list directly.
    static QStringList column(const rt::DataWindow &dw, const char *name)
    {
        QStringList out;
        for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, QString::fromUtf8(name));
        return out;
    }

    // A card, its journal rows (time, code, points, balance after).
    struct Posting { const char *rq; int code; const char *fse, *ye; };
    // The member is inserted first, then one journal row per Posting in list order, so journal
    // numbers follow that order. fse and ye go through rt::Decimal to keep amounts exact. Passing
    // rt::Value() as the name inserts a member with no name.
    void card_with(const QString &id, std::initializer_list<Posting> rows, const rt::Value &name = "张三")
    {
        support::member(id).set("name", name).insert();
        for (const Posting &p : rows)
            support::journal(id)
                .set("rq", QString::fromUtf8(p.rq)).set("tsncode", p.code)
                .set("fse", rt::Decimal::fromString(QString::fromUtf8(p.fse))).set("ye", rt::Decimal::fromString(QString::fromUtf8(p.ye)))
                .insert();
    }

    // The kind is clicked before typing because only a period kind enables sle_3 and sle_4; with
    // rb_1 chosen, both fields are disabled.
    void choose_period(w_query &w, rt::RadioButton &kind, const QString &start, const QString &end)
    {
        kind.click();
        w.sle_3.type(start);
        w.sle_4.type(end);
    }
};

// ---- The window's shell ------------------------------------------------------------------

TEST_F(QueryTest, OpensWithTheCardSearchChosenAndTheAllCardsKindForPermittedOperatorsOnly)
{
    // Each case gives the operator's lev and prems, whether rb_3 ends up enabled, and the error
    // box text expected at opening (or null for none). A null prems both raises the box and
    // enables rb_3; a seven-character prems at level 8 disables rb_3.
    struct Case { const char *lev; rt::Value prems; bool allCards; const char *box; };
    const Case cases[] = {
        {"9", "00000000", true, nullptr},
        {"9", rt::Value(), true, "操作员权限设置错误！请管理员重新设置该操作员权限！"},
        {"1", "11111111", false, nullptr},
        {"8", "1111111", false, nullptr},   // shorter than eight characters
        {"8", "00000001", true, nullptr},
        {"0", "11111110", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lev) + " " + c.prems.toString().toStdString());
        set_oper(c.lev, c.prems);
        // Old boxes are cleared so that last_box reflects only this opening. The answer is queued
        // before opening because the box appears while the window opens.
        harness.clear_boxes();
        if (c.box) harness.answer_next("错误！", rt::Ok);
        auto &w = open_query();
        EXPECT_EQ(w.rb_3.Enabled(), c.allCards);
        // last_box is empty when no box was shown; otherwise it reads "title / text".
        EXPECT_EQ(last_box(), c.box ? QString("错误！ / ") + c.box : QString());
        EXPECT_TRUE(w.rb_1.Checked());
        EXPECT_FALSE(w.p_7.Visible());
        EXPECT_EQ(w.sle_1.SelectedText(), "请输入卡号/姓名/手机号");
        EXPECT_FALSE(w.sle_2.Enabled());
        EXPECT_EQ(w.dw_1.dataObject(), "");
        EXPECT_EQ(w.Title(), " ::: 数据、帐务查询 ::: ");
        // Each case closes its window so that the next case opens a fresh one, which reads the new
        // operator row.
        rt::Close(&w);
    }
}

// Trace: the hint is visible at opening and the first tick hides it, since card search is chosen.
// After rb_3, seven ticks give +-+-+++, which alternates four times and then stays shown. Moving
// focus off rb_3 resets i_notes to 1, so blinking restarts with a hide. Choosing rb_2 hides the
// hint on the next tick.
TEST_F(QueryTest, TheSortingHintBlinksWhileAllCardsAreChosenThenStays)
{
    auto &w = open_query();
    EXPECT_TRUE(w.st_notes.Visible());
    harness.tick();
    EXPECT_FALSE(w.st_notes.Visible());   // card search chosen
    w.rb_3.click();
    QString seen;
    for (int i = 0; i < 7; ++i) {
        harness.tick();
        seen += w.st_notes.Visible() ? u'+' : u'-';
    }
    EXPECT_EQ(seen, "+-+-+++");
    w.dw_1.focus();   // the focus leaves rb_3: blinking starts again
    EXPECT_EQ(w.i_notes, 1);
    harness.tick();
    EXPECT_FALSE(w.st_notes.Visible());
    harness.tick();
    EXPECT_TRUE(w.st_notes.Visible());
    w.rb_2.click();
    harness.tick();
    EXPECT_FALSE(w.st_notes.Visible());
}

TEST_F(QueryTest, EscapeAndTheExitPictureCloseAtOnce)
{
    auto &w = open_query();
    w.rb_3.click();
    w.dw_1.focus();
    // Escape is reported as held while an unrelated key reaches the window. It is released
    // straight away so the held state does not carry into later steps or tests.
    rt::Keyboard::setDown(rt::KeyEscape, true);
    harness.press(rt::KeyEnter);   // any key reaching the window while Escape is held
    rt::Keyboard::setDown(rt::KeyEscape, false);
    EXPECT_FALSE(harness.is_open("w_query"));
    auto &again = open_query();
    // The exit picture closes a freshly opened window too, with no kind chosen beforehand.
    again.p_1.click();
    EXPECT_FALSE(harness.is_open("w_query"));
}

TEST_F(QueryTest, TheMainWindowsQueryPictureOpensTheWindow)
{
    bool seen = false;
    // The callback runs as w_query opens: it records that card search is chosen and closes the
    // window, so main's picture click can return.
    harness.on_open<w_query>([&](w_query &w) {
        seen = w.rb_1.Checked();
        rt::Close(&w);
    });
    auto &m = harness.open<main>();
    m.p_8.click();
    EXPECT_TRUE(seen);
}

// ---- Kinds ---------------------------------------------------------------------------------

TEST_F(QueryTest, EachKindEnablesItsFieldsAndClearsTheOtherGroup)
{
    auto &w = open_query();
    // Each case gives the kind to click, the expected enabled state of sle_1, sle_2 and both date
    // fields, whether p_7 is visible, and the control expected to hold focus (null means focus is
    // not checked).
    struct Case { rt::RadioButton *kind; bool sle1, sle2, dates, export_; const char *focus; };
    const Case cases[] = {
        {&w.rb_3, false, false, false, true, nullptr},
        {&w.rb_2, false, true, true, true, "sle_2"},       // the export picture stays as it was
        {&w.cbx_1, false, false, true, true, nullptr},
        {&w.rb_4, false, false, true, true, nullptr},
        {&w.rb_1, true, false, false, false, "sle_1"},
    };
    // The cases run in order on one window, so each click starts from the state the previous case
    // left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind->name().toStdString());
        c.kind->click();
        EXPECT_EQ(w.sle_1.Enabled(), c.sle1);
        EXPECT_EQ(w.sle_2.Enabled(), c.sle2);
        EXPECT_EQ(w.sle_3.Enabled(), c.dates);
        EXPECT_EQ(w.sle_4.Enabled(), c.dates);
        EXPECT_EQ(w.p_7.Visible(), c.export_);
        int checked = 0;
        // The six buttons are counted together: exactly one is checked, whichever group it belongs
        // to.
        for (rt::RadioButton *b : {&w.rb_1, &w.rb_2, &w.rb_3, &w.rb_4, &w.rb_5, &w.cbx_1}) checked += b->Checked();
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(c.kind->Checked());
        if (c.focus) {
            ASSERT_NE(w.focusedControl(), nullptr);
            EXPECT_EQ(w.focusedControl()->name(), c.focus);
        }
    }
    // After returning to rb_1, the search field again holds its hint text fully selected.
    EXPECT_EQ(w.sle_1.SelectedText(), "请输入卡号/姓名/手机号");
}

TEST_F(QueryTest, AllCardsAreListedAtTheChoiceAndTheRunOnlyPointsToThem)
{
    // The members are inserted out of order; the list must still come back sorted by card number.
    for (const char *id : {"000003", "000001", "000002"}) support::member(id).insert();
    auto &w = open_query();
    w.rb_3.click();
    EXPECT_EQ(w.dw_1.dataObject(), "d_allcardmsgnew");
    EXPECT_EQ(column(w.dw_1, "id"), QStringList({"000001", "000002", "000003"}));
    // Deleting a member between two choices shows that choosing rb_3 reads the cards again rather
    // than reusing the first list.
    run("delete from sell_user where id = '000002'");
    w.rb_3.click();   // a second choice reads the cards again
    EXPECT_EQ(w.dw_1.RowCount(), 2);
    harness.answer_next("注意！", rt::Ok);
    // Under rb_3, the query picture only shows a notice; the row count stays 2, so nothing is read
    // again.
    w.p_2.click();
    EXPECT_EQ(last_box(), "注意！ / 全部用户信息已经显示，请注意查看！");
    EXPECT_EQ(w.dw_1.RowCount(), 2);
}

TEST_F(QueryTest, TheSwipeKindOpensTheSwipeWindowForTheCardTestAndKeepsTheOtherGroup)
{
    if (!rt::windowRegistered("w_readcard")) rt::registerWindow("w_readcard", [] { return new stand_in(rt::WindowKind::Popup); });
    auto &w = open_query();
    // cbx_1 is chosen first so the test can show that rb_5 leaves the other group's choice
    // checked.
    w.cbx_1.click();
    w.rb_5.click();
    EXPECT_EQ(vg_open_flag, "w_testcard");
    EXPECT_EQ(harness.opened().back(), "w_readcard");
    EXPECT_TRUE(w.cbx_1.Checked());
    for (rt::SingleLineEdit *e : {&w.sle_1, &w.sle_2, &w.sle_3, &w.sle_4}) EXPECT_FALSE(e->Enabled());
    EXPECT_FALSE(w.p_7.Visible());
}

// ---- Card number and search text -----------------------------------------------------------

TEST_F(QueryTest, TheJournalCardNumberIsPaddedCheckedAndSendsTheOperatorOnToTheStartDate)
{
    support::member("000123").set("bz", 3).insert();   // a closed card passes
    auto &w = open_query();
    w.rb_2.click();
    // Trace: "123" is padded to "000123", which exists, so there is no box and focus moves on to
    // p_3. "1234567" has seven characters and is refused. An empty entry is padded to "000000",
    // and ";123456?" loses its ; and ? to give "123456"; neither card exists.
    struct Case { const char *typed, *after, *box; };
    const Case cases[] = {
        {"1234567", "1234567", "卡号必须为6位!"},
        {"", "000000", "该卡号不存在!"},
        {";123456?", "123456", "该卡号不存在!"},
        {"123", "000123", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        harness.clear_boxes();
        // The answer is queued only for refused cases; on success the box list must stay empty.
        if (c.box) harness.answer_next("错误!", rt::Ok);
        w.sle_2.type(QString::fromUtf8(c.typed));
        w.sle_2.pressEnter();
        EXPECT_EQ(w.sle_2.Text(), c.after);
        if (c.box) {
            EXPECT_EQ(last_box(), QString("错误! / ") + c.box);
            EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
            EXPECT_TRUE(w.sle_2.isFocused());
            // The refused field must be focused with its text selected, up to ten characters;
            // every value here is shorter than that, so the whole text is selected.
            EXPECT_EQ(w.sle_2.SelectedText(), QString::fromUtf8(c.after).left(10));
        } else {
            EXPECT_TRUE(harness.boxes().empty());
            EXPECT_TRUE(w.p_3.isFocused());
        }
    }
}

TEST_F(QueryTest, TheSearchTextIsPaddedOnlyWhenItsMiddleIsANumber)
{
    auto &w = open_query();
    // Trace: "123" becomes "000123", while "12", the name, the eleven-digit mobile number and
    // "1a3" stay as typed. ";123456?" is stripped to "123456".
    const struct { const char *typed, *after; } cases[] = {
        {"123", "000123"}, {"12", "12"}, {"张三丰", "张三丰"}, {";123456?", "123456"}, {"13800000000", "13800000000"}, {"1a3", "1a3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        w.sle_1.type(QString::fromUtf8(c.typed));
        w.sle_1.leave();
        EXPECT_EQ(w.sle_1.Text(), c.after);
    }
    w.sle_1.focus();
    // Enter in the search field only moves focus to p_2 and swaps in its pressed picture; the grid
    // keeps no data object.
    w.sle_1.pressEnter();
    EXPECT_TRUE(w.p_2.isFocused());
    EXPECT_EQ(w.p_2.PictureName(), "image\\button_find1.gif");
    EXPECT_EQ(w.dw_1.dataObject(), "");   // Enter in the search text runs nothing
}

// ---- Dates -----------------------------------------------------------------------------------

TEST_F(QueryTest, CalendarsOpenOnlyForAPeriodKindAndWriteThePickedDay)
{
    auto &w = open_query();
    // Under card search the calendar picture is ignored.
    w.p_3.click();
    EXPECT_FALSE(w.mc_1.Visible());   // card search: no period
    w.rb_2.click();
    w.p_3.click();
    EXPECT_TRUE(w.mc_1.Visible());
    EXPECT_TRUE(w.mc_1.Enabled());
    w.p_4.click();
    EXPECT_TRUE(w.mc_2.Visible());   // both may be open at once
    // Picking writes the day as yyyy-MM-dd, hides and disables mc_1, and leaves mc_2 open; focus
    // ends on p_4.
    w.mc_1.pick(QDate(2012, 6, 3));
    EXPECT_EQ(w.sle_3.Text(), "2012-06-03");
    EXPECT_FALSE(w.mc_1.Visible());
    EXPECT_FALSE(w.mc_1.Enabled());
    EXPECT_TRUE(w.mc_2.Visible());
    EXPECT_TRUE(w.p_4.isFocused());
    w.mc_2.pick(QDate(2012, 11, 25));
    EXPECT_EQ(w.sle_4.Text(), "2012-11-25");
    EXPECT_TRUE(w.p_4.isFocused());
    w.p_3.click();
    // A second click on an open calendar's picture closes it without touching the field.
    w.p_3.click();
    EXPECT_FALSE(w.mc_1.Visible());
    EXPECT_EQ(w.sle_3.Text(), "2012-06-03");
    // An open calendar stays open over a change of kind and still fills its field.
    w.p_3.click();
    w.rb_1.click();
    // Under rb_1 this click is ignored, so mc_1 is still showing from the click made under rb_2.
    w.p_3.click();
    EXPECT_TRUE(w.mc_1.Visible());
    w.mc_1.pick(QDate(2012, 1, 9));
    EXPECT_EQ(w.sle_3.Text(), "2012-01-09");
}

// ---- Runs ------------------------------------------------------------------------------------

TEST_F(QueryTest, TheCardSearchFindsNumberNameOrMobileAndRefusesWhatNoMemberHas)
{
    card_with("000001", {});
    // "O'Brien" is the name of 000002 and the mobile number of 000003, so one search must match
    // both fields, with the quote taken as data.
    support::member("000002").set("name", "O'Brien").set("shouji", "13911112222").insert();
    support::member("000003").set("name", "李四").set("shouji", "O'Brien").insert();
    auto &w = open_query();
    struct Case { const char *text; QStringList ids; };
    // The empty cases show what finds nothing: a trailing space that is not trimmed, the hint text
    // itself, and text carrying quotes, which is matched literally and so matches no member.
    const Case cases[] = {
        {"O'Brien", {"000002", "000003"}},
        {"000001", {"000001"}},
        {"13911112222", {"000002"}},
        {"张三 ", {}},   // used untrimmed
        {"请输入卡号/姓名/手机号", {}},
        {"x' or '1'='1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        harness.clear_boxes();
        w.sle_1.type(QString::fromUtf8(c.text));
        if (c.ids.isEmpty()) harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        if (c.ids.isEmpty()) {
            EXPECT_EQ(last_box(), "错误! / 该VIP客户的信息不存在!");
            EXPECT_TRUE(w.sle_1.isFocused());
            EXPECT_EQ(w.sle_1.SelectedText(), QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
            EXPECT_EQ(w.dw_1.dataObject(), "d_cardmsg");
            QStringList ids = column(w.dw_1, "id");
            ids.sort();
            EXPECT_EQ(ids, c.ids);
            EXPECT_EQ(w.sle_1.SelectedText(), QString::fromUtf8(c.text).left(10));
        }
        // The busy cursor is restored after every run, whether the run found rows or was refused.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(QueryTest, ACardSearchWhoseCountFailsTellsTheDatabaseError)
{
    card_with("000001", {});
    auto &w = open_query();
    // With sell_user renamed, the count statement fails; exactly one database error box appears,
    // and the grid stays without a data object.
    run("alter table sell_user rename to sell_user_away");
    w.sle_1.type("000001");
    harness.answer_next("数据库错误", rt::Ok);
    w.p_2.click();
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_TRUE(last_box().startsWith("数据库错误")) << last_box().toStdString();
    EXPECT_EQ(w.dw_1.dataObject(), "");
}

TEST_F(QueryTest, PeriodRefusalsPointToTheFieldAtFault)
{
    auto &w = open_query();
    // Each case gives the kind, both dates, the refusal text and the field that must take focus.
    // In order they cover: placeholder text, month 13, an end date before the start date, and a
    // start date that carries a time.
    struct Case { rt::RadioButton *kind; const char *start, *end, *box; rt::SingleLineEdit *field; };
    const Case cases[] = {
        {&w.rb_2, "起始日期", "终止日期", "输入日期错误!请输入 yyyy-mm-dd 格式!", &w.sle_3},
        {&w.cbx_1, "2012-06-01", "2012-13-01", "输入日期错误!请输入 yyyy-mm-dd 格式!", &w.sle_4},
        {&w.rb_4, "2012-06-01", "2012-05-31", "输入日期错误!终止日期应该 >= 起始日期!", &w.sle_4},
        {&w.cbx_1, "2012-06-01 10:00", "2012-06-02", "输入日期错误!请输入 yyyy-mm-dd 格式!", &w.sle_3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        harness.clear_boxes();
        choose_period(w, *c.kind, c.start, c.end);
        harness.answer_next("错误!", rt::Ok);
        w.p_2.click();
        EXPECT_EQ(last_box(), QString("错误! / ") + c.box);
        EXPECT_TRUE(c.field->isFocused());
        EXPECT_EQ(c.field->SelectedText(), c.field->Text());
        EXPECT_EQ(w.dw_1.dataObject(), "");
        // A refused period creates no work table: the committed schema has no tjcardmsg_tmp.
        EXPECT_EQ(committed("select count(*) from sqlite_master where name = 'tjcardmsg_tmp'"), "0");
    }
}

TEST_F(QueryTest, JournalsCoverTheWholeEndDayAndNothingOfTheNext)
{
    // Trace for 2012-06-01 to 2012-06-02: 00:00:00 on the 1st and 23:59:59 on the 2nd are in;
    // 23:59:59 on 05-31 and 00:00:00 on 06-03 are out.
    card_with("000001", {{"2012-05-31 23:59:59", 2, "1", "1"}, {"2012-06-01 00:00:00", 2, "2", "3"},
                         {"2012-06-02 23:59:59", 1, "1", "2"}, {"2012-06-03 00:00:00", 2, "4", "6"}});
    card_with("O'1234", {{"2012-06-02 08:00:00", 2, "5", "5"}});
    auto &w = open_query();
    struct Case { rt::RadioButton *kind; const char *card, *start, *end; QStringList times; };
    const Case cases[] = {
        {&w.cbx_1, "", "2012-06-01", "2012-06-02", {"2012-06-01 00:00:00", "2012-06-02 08:00:00", "2012-06-02 23:59:59"}},
        {&w.cbx_1, "", "2012/6/2", "2012-6-2", {"2012-06-02 08:00:00", "2012-06-02 23:59:59"}},
        {&w.rb_2, "000001", "2012-06-01", "2012-06-02", {"2012-06-01 00:00:00", "2012-06-02 23:59:59"}},
        {&w.rb_2, "O'1234", "2012-06-01", "2012-06-02", {"2012-06-02 08:00:00"}},
        {&w.rb_2, "000001", "2012-07-01", "2012-07-01", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.card) + " " + c.start);
        choose_period(w, *c.kind, c.start, c.end);
        if (c.kind == &w.rb_2) {
            w.sle_2.type(QString::fromUtf8(c.card));
            w.sle_2.leave();
        }
        w.p_2.click();
        EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
        EXPECT_EQ(w.dw_1.dataObject(), "d_lsz");
        QStringList times = column(w.dw_1, "rq");
        // The times are sorted before comparing, so this checks which rows are shown; order is
        // checked in the next test.
        times.sort();
        EXPECT_EQ(times, c.times);
    }
}

// Both journal kinds show the journal in journal order, whatever plan the database's
// statistics lead it to (a restored file may hold them): a member's rows stand where they were
// posted among the others', and a row posted with an earlier time stays after the rows before it.
TEST_F(QueryTest, JournalsShowInJournalOrderWhereThePlannerHasStatistics)
{
    card_with("000002", {});
    card_with("000001", {});
    for (const auto &[id, rq] : {std::pair{"000002", "2012-06-01 09:00:00"}, {"000001", "2012-06-01 10:00:00"},
                                 {"000002", "2012-06-01 11:00:00"}, {"000001", "2012-06-01 08:00:00"},
                                 {"000002", "2012-06-01 07:00:00"}})
        support::journal(id).set("rq", QString::fromUtf8(rq)).insert();
    // ANALYZE gives the planner statistics, so the order shown cannot rest on the plan chosen
    // without them.
    ASSERT_EQ(support::executeRaw(harness.database(), "ANALYZE"), "");
    auto &w = open_query();
    struct Case { rt::RadioButton *kind; const char *card; const char *numbers; };
    // The journal numbers are 1 to 5 in insert order, while the times go 09, 10, 11, 08, 07;
    // listing by number proves the rows are not sorted by time.
    const Case cases[] = {
        {&w.cbx_1, "", "1,2,3,4,5"},
        {&w.rb_2, "000002", "1,3,5"},
        {&w.rb_2, "000001", "2,4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.card));
        choose_period(w, *c.kind, "2012-06-01", "2012-06-01");
        if (c.kind == &w.rb_2) {
            w.sle_2.type(QString::fromUtf8(c.card));
            w.sle_2.leave();
        }
        w.p_2.click();
        EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
        EXPECT_EQ(column(w.dw_1, "lsh").join(u',').toStdString(), c.numbers);
    }
}

TEST_F(QueryTest, PointsPerCardAreCommittedInTheWorkTableAndListedMostFirst)
{
    // Added 100, 50, 20 and reversed 50 in the period; one addition before it.
    card_with("000001", {{"2012-05-31 10:00:00", 2, "999", "999"}, {"2012-06-01 09:00:00", 2, "100", "1099"},
                         {"2012-06-01 10:00:00", 2, "50", "1149"}, {"2012-06-02 10:00:00", 2, "20", "1169"},
                         {"2012-06-02 11:00:00", 4, "-50", "1119"}, {"2012-06-02 12:00:00", 1, "19", "1100"}});
    // Only other codes: no points, the balance after its latest row.
    card_with("000002", {{"2012-06-01 08:00:00", 1, "5", "45"}, {"2012-06-02 08:00:00", 7, "-45", "0.5"}});
    // No row in the period, processed after a card with a balance.
    card_with("000003", {{"2012-06-04 00:00:01", 2, "7", "7"}});
    // A row at 00:00:00 of the day after counts; a member without a name is listed.
    card_with("000004", {{"2012-06-03 00:00:00", 2, "30", "30"}}, rt::Value());
    // More reversals than additions.
    card_with("000005", {{"2012-06-01 08:00:00", 4, "-10", "0"}});
    // A card number longer than the work table's declared width is kept whole.
    card_with("1234567890", {{"2012-06-01 08:00:00", 2, "5", "5"}});
    // Two rows at the latest time: the balance of the one posted last.
    card_with("000006", {{"2012-06-02 09:00:00", 2, "1", "10"}, {"2012-06-02 09:00:00", 2, "1", "20"}});
    auto &w = open_query();
    choose_period(w, w.rb_4, "2012-06-01", "2012-06-02");
    w.p_2.click();
    EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();

    struct Expect { const char *id, *jfcs, *ljjf, *jfye; };
    // Trace for 000001: additions of 100, 50 and 20 minus one reversal give a count of 3 - 1 = 2
    // and a total of 170 - 50 = 120. The balance, 1100, comes from the 12:00 row even though that
    // row's code adds nothing. 000005's single reversal gives -1 and -10.
    const Expect expected[] = {
        {"000001", "2", "120", "1100"}, {"000002", "0", "0", "0.5"}, {"000003", "0", "0", "0"}, {"000004", "1", "30", "30"},
        {"000005", "-1", "-10", "0"}, {"1234567890", "1", "5", "5"}, {"000006", "2", "2", "20"},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.id);
        // The card number is pasted into the text as it stands; none of these numbers contains a
        // quote.
        const std::string where = std::string(" from tjcardmsg_tmp where user_id = '") + e.id + "'";
        EXPECT_EQ(committed(("select user_jfcs" + where).c_str()), e.jfcs);
        EXPECT_EQ(committed(("select user_ljjf" + where).c_str()), e.ljjf);
        EXPECT_EQ(committed(("select user_jfye" + where).c_str()), e.jfye);
    }
    // The member inserted without a name reads back as empty in user_name.
    EXPECT_EQ(committed("select user_name from tjcardmsg_tmp where user_id = '000004'"), "");
    EXPECT_EQ(w.dw_1.dataObject(), "dw_tjcardmsgbyrq");
    const QStringList order = column(w.dw_1, "user_id");
    ASSERT_EQ(order.size(), 7);
    // The list is sorted by total points, largest first: 120, 30, 5 and 2, then the two zero
    // totals in either order, then -10 last.
    EXPECT_EQ(order.mid(0, 4), QStringList({"000001", "000004", "1234567890", "000006"}));
    EXPECT_EQ(order.mid(4, 2).contains("000002") + order.mid(4, 2).contains("000003"), 2);
    EXPECT_EQ(order[6], "000005");

    // A second run gives the same table; Enter runs the points too.
    run("delete from lsz where user_id = '000001'");
    w.p_2.focus();
    w.p_2.pressKey(rt::KeyEnter);
    // The rebuild replaces the earlier rows rather than adding to them: the table still holds
    // seven cards. 000001 now has a total of 0, so 000004, with 30, comes first.
    EXPECT_EQ(committed("select count(*) from tjcardmsg_tmp"), "7");
    EXPECT_EQ(committed("select user_ljjf from tjcardmsg_tmp where user_id = '000001'"), "0");
    EXPECT_EQ(w.dw_1.GetItemString(1, "user_id"), "000004");
}

TEST_F(QueryTest, WithoutMembersThePointsListIsEmptyAndSaysNothing)
{
    auto &w = open_query();
    // The period is typed under cbx_1 and kept when rb_4 is chosen.
    choose_period(w, w.cbx_1, "2012-06-01", "2012-06-01");
    w.rb_4.click();
    w.p_2.click();
    EXPECT_TRUE(harness.boxes().empty()) << last_box().toStdString();
    EXPECT_EQ(w.dw_1.dataObject(), "dw_tjcardmsgbyrq");
    EXPECT_EQ(w.dw_1.RowCount(), 0);
    // The count succeeds, so the work table exists even though it holds no rows.
    EXPECT_EQ(committed("select count(*) from tjcardmsg_tmp"), "0");
}

TEST_F(QueryTest, AWorkTableThatCannotBeCreatedIsRolledBackAndTold)
{
    card_with("000001", {});
    // A view already named tjcardmsg_tmp makes creating the work table fail.
    run("create view tjcardmsg_tmp as select 1 as x");
    auto &w = open_query();
    choose_period(w, w.rb_4, "2012-06-01", "2012-06-02");
    harness.answer_next("错误!", rt::Ok);
    w.p_2.click();
    EXPECT_EQ(last_box(), "错误! / 创建临时卡积分累计统计表失败!");
    // After the rollback the view is still in place, and the busy cursor is restored as well.
    EXPECT_EQ(committed("select type from sqlite_master where name = 'tjcardmsg_tmp'"), "view");
    EXPECT_EQ(w.dw_1.dataObject(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QueryTest, AFailedCommitOfTheWorkTableIsToldAndNothingIsShownAsDone)
{
    card_with("000001", {{"2012-06-01 09:00:00", 2, "100", "100"}});
    auto &w = open_query();
    choose_period(w, w.rb_4, "2012-06-01", "2012-06-02");
    {
        // Another connection holds a read lock for this scope, so the commit that follows the
        // rebuild fails. The lock is released when the block ends.
        support::HeldReadLock reader(harness.database());
        ASSERT_TRUE(reader.held());
        harness.answer_next("数据库错误", rt::Ok);
        w.p_2.click();
    }
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(w.dw_1.dataObject(), "");
    // Nothing of the failed run reaches the committed schema.
    EXPECT_EQ(committed("select count(*) from sqlite_master where name = 'tjcardmsg_tmp'"), "0");
}

// The rebuild stands apart from what another window has pending: a row the work table refuses
// is told, the rebuild alone is taken back, and the other window's work stays pending.
TEST_F(QueryTest, AFailedRebuildIsToldAndLeavesOtherWindowsPendingWorkAlone)
{
    // Two members under one card number: the work table's unique card number refuses the second.
    run("drop table sell_user");
    // The table is recreated without a unique card number, so two members can share 000001.
    run("create table sell_user (id varchar(25), name varchar(10), gddh varchar(20), shouji varchar(20), "
        "khrq datetime, bz tinyint)");
    run("insert into sell_user (id, name, bz) values ('000001', 'a', 0), ('000001', 'b', 0)");
    const QString before = committed("select name from oper where id = '9999'");
    // The update is left uncommitted on sqlca, standing for another window's pending work.
    rt::sqlca().execute("update oper set name = 'pending' where id = '9999'");
    ASSERT_EQ(rt::sqlca().sqlcode, 0);

    auto &w = open_query();
    choose_period(w, w.rb_4, "2012-06-01", "2012-06-02");
    harness.answer_next("数据库错误", rt::Ok);
    w.p_2.click();
    ASSERT_EQ(harness.boxes().size(), 1u);
    // The single box carries the database's UNIQUE refusal text.
    EXPECT_TRUE(harness.boxes()[0].text.contains("UNIQUE")) << last_box().toStdString();
    EXPECT_EQ(w.dw_1.dataObject(), "");
    QString name;
    rt::sqlca().select_into("select name from oper where id = '9999'", {}, {&name});
    EXPECT_EQ(name, "pending") << "the other window's work is still pending";
    // Seen through sqlca the name is still pending, while the committed name is unchanged: only
    // the rebuild was rolled back.
    EXPECT_EQ(committed("select name from oper where id = '9999'"), before);
    EXPECT_EQ(committed("select count(*) from sqlite_master where name = 'tjcardmsg_tmp'"), "0");
    rt::sqlca().commit();
    EXPECT_EQ(committed("select name from oper where id = '9999'"), "pending");
}

TEST_F(QueryTest, EnterOnTheQueryPictureRunsLikeAClickAndOtherKeysDoNothing)
{
    card_with("000001", {});
    auto &w = open_query();
    w.sle_1.type("000001");
    w.p_2.focus();
    w.rb_2.click();
    // The calendar is opened under rb_2, then rb_1 is chosen again, so a plain key can be shown to
    // leave the calendar open.
    w.p_3.click();
    w.rb_1.click();
    w.sle_1.type("000001");
    w.p_2.focus();
    w.p_2.pressKey(rt::KeyA);
    EXPECT_TRUE(w.mc_1.Visible());
    EXPECT_EQ(w.dw_1.dataObject(), "");
    w.p_2.pressKey(rt::KeyEnter);
    // Enter hides the open calendar and runs the card search.
    EXPECT_FALSE(w.mc_1.Visible());
    EXPECT_EQ(w.dw_1.dataObject(), "d_cardmsg");
    EXPECT_EQ(w.dw_1.RowCount(), 1);
    w.sle_1.type("nobody");
    w.p_2.focus();
    harness.answer_next("错误!", rt::Ok);
    w.p_2.pressKey(rt::KeyEnter);
    EXPECT_EQ(last_box(), "错误! / 该VIP客户的信息不存在!");
}

// ---- Result grid -----------------------------------------------------------------------------

// Names sort by their pinyin, as the operator looks a member up, whatever their card numbers.
TEST_F(QueryTest, HeadersSortTheListWithAMarkAndAlternate)
{
    const char *names[] = {"张", "何", "冯", "阿", "王", "李", "白", "刘", "陈"};
    // Card numbers 000001 to 000009 follow the list order, which differs from pinyin order, so
    // sorting by name shows up as a change of row order.
    for (int i = 0; i < 9; ++i) support::member(QStringLiteral("00000%1").arg(i + 1)).set("name", names[i]).insert();
    auto &w = open_query();
    w.rb_3.click();
    // Row 0 is the header band.
    w.dw_1.click(0, "name_t");
    EXPECT_EQ(w.dw_1.Describe("name_t.text"), "姓名▲");
    const QStringList up = column(w.dw_1, "name");
    EXPECT_EQ(up, QStringList({"阿", "白", "陈", "冯", "何", "李", "刘", "王", "张"}));
    w.dw_1.click(0, "name_t");
    EXPECT_EQ(w.dw_1.Describe("name_t.text"), "姓名▼");
    QStringList down = column(w.dw_1, "name");
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(up, down);
    // Clicking another header removes the mark from name_t and sorts by that column instead.
    w.dw_1.click(0, "id_t");
    EXPECT_EQ(w.dw_1.Describe("name_t.text"), "姓名");
    EXPECT_EQ(column(w.dw_1, "id"), QStringList({"000001", "000002", "000003", "000004", "000005", "000006", "000007",
                                                 "000008", "000009"}));
}

TEST_F(QueryTest, ARowOfTheListOpensTheMemberAndTheListIsReadAgain)
{
    support::member("000001").insert();
    support::member("000002").insert();
    auto &w = open_query();
    w.rb_3.click();
    QString handed;
    // The callback reads the card number handed to the member window and changes the name while
    // that window is open, so the new name proves the list is read again afterwards.
    harness.on_open<w_usermsg>([&](w_usermsg &u) {
        handed = u.parm();
        run("update sell_user set name = '改过' where id = '000002'");
        rt::Close(&u);
    });
    w.dw_1.click(2, "name");
    EXPECT_EQ(handed, "000002");
    EXPECT_EQ(w.dw_1.GetItemString(2, "name"), "改过");
    // Hovering highlights one row at a time, over columns only.
    w.dw_1.moveMouse(1, "id");
    w.dw_1.moveMouse(2, "name");
    EXPECT_FALSE(w.dw_1.IsSelected(1));
    EXPECT_TRUE(w.dw_1.IsSelected(2));
    // compute_1 is not a column, so hovering over it keeps row 2 selected.
    w.dw_1.moveMouse(1, "compute_1");
    EXPECT_TRUE(w.dw_1.IsSelected(2));
}

TEST_F(QueryTest, TheCardFormOpensTheMemberOnlyFromItsOtherOperationsButton)
{
    support::member("000001").insert();
    auto &w = open_query();
    // Before any run, a click on the grid opens nothing.
    w.dw_1.click(1, "id");   // no result yet: nothing
    w.sle_1.type("000001");
    w.p_2.click();
    QString handed;
    harness.on_open<w_usermsg>([&](w_usermsg &u) {
        handed = u.parm();
        rt::Close(&u);
    });
    w.dw_1.click(1, "id");
    // Clicking the card number on the card form opens nothing; only b_4 does.
    EXPECT_EQ(handed, "");
    w.dw_1.click(1, "b_4");
    EXPECT_EQ(handed, "000001");
    w.dw_1.moveMouse(1, "id");
    EXPECT_FALSE(w.dw_1.IsSelected(1));
}

TEST_F(QueryTest, TheExportAsksThePermissionThenWritesTheGrid)
{
    // The export functions are registered before the export is used.
    register_export_functions();
    support::member("000001").set("name", "王小明").insert();
    auto &w = open_query();
    w.rb_3.click();
    const QString before = QDir::currentPath();

    // With this prems the export is refused with a stop sign, before any file dialog appears.
    set_oper("8", "11110111");
    harness.answer_next("提示！", rt::Ok);
    w.p_7.click();
    EXPECT_EQ(last_box(), "提示！ / 该柜员没有导出客户信息的权限！");
    EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
    EXPECT_TRUE(harness.dialogs().empty());

    set_oper("8", "11111111");
    harness.clear_boxes();
    const QString file = harness.path("cards.xls");
    // When the progress window opens, the harness settles so the export finishes within the click.
    harness.on_open("w_dwr_service_progress", [this](rt::Window &) { harness.settle(); });
    harness.answer_dialog(file);
    // The file dialog gets the path, and the question after the export is answered No.
    harness.answer_next("提示", rt::No);
    w.p_7.click();
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    EXPECT_TRUE(last_box().startsWith("提示 / \r\n报表已成功导出到< ")) << last_box().toStdString();
    EXPECT_EQ(w.p_7.PictureName(), "image\\toExcel1.gif");
    // The export leaves the working directory as it was before.
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(QueryTest, TheStatisticsButtonsOpenTheirWindows)
{
    for (const char *name : {"w_tjcard", "w_tjdgy"}) {
        if (!rt::windowRegistered(name))
            rt::registerWindow(name, [name] {
                return new stand_in(QString(name) == "w_tjcard" ? rt::WindowKind::Response : rt::WindowKind::Main);
            });
        harness.on_open(name, [](rt::Window &s) {
            if (s.kind() == rt::WindowKind::Response) rt::Close(&s);
        });
    }
    auto &w = open_query();
    w.cb_2.click();
    EXPECT_EQ(harness.opened().back(), "w_tjcard");
    w.cb_1.click();
    EXPECT_EQ(harness.opened().back(), "w_tjdgy");
    // window() may return null; w_tjdgy is closed here if it is open so that it does not outlast
    // the test.
    if (auto *d = harness.window("w_tjdgy")) rt::Close(d);
}

} // namespace
