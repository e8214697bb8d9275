/*
 * Tests the runtime's controls as a user and as scripts would drive them, in a w_entry window
 * opened afresh by each test's SetUp. The window logs its controls' events into log and every key
 * reaching its key() override into keys, and the tests compare those lists with expected
 * sequences. Helpers such as type(), pressEnter(), leave(), choose() and click() act as the user,
 * while setText(), SelectItem() and SetFocus() act as a script; the tests check that only user
 * actions raise modified and selection events. Focus is read back through focusedControl(), and
 * tab order, list sorting and searching, and layout units are checked along the way.
 */
#include "runtime/controls.h"
#include "runtime/keyboard.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// An entry window: two fields, a list and a picture, tab order differing from creation order.
class w_entry : public rt::Window {
public:
    w_entry()
    {
        // Creation order differs from tab order: sle_2 is created before sle_1 but has tab 20
        // after sle_1's 10. st_1 and sle_3 have no tab, and Tab never reaches them.
        create({
            RT_CONTROL(st_1).at(10, 10, 300, 60).text("卡号"),
            RT_CONTROL(sle_2).at(400, 200, 400, 80).tab(20),
            RT_CONTROL(sle_1).at(400, 100, 400, 80).tab(10),
            RT_CONTROL(ddlb_1).at(400, 300, 400, 300).tab(30),
            RT_CONTROL(sle_3).at(400, 400, 400, 80),
            RT_CONTROL(p_1).at(400, 500, 300, 120).picture("image\\ok.png").tab(40),
        });
        // Each handler logs the text at the moment modified fires, so a case can tell which text
        // was reported.
        sle_1.onModified = [this] { log << "sle_1.modified:" + sle_1.Text(); };
        sle_2.onModified = [this] { log << "sle_2.modified:" + sle_2.Text(); };
        ddlb_1.onSelectionChanged = [this](int i) { log << QStringLiteral("ddlb_1.selected:%1").arg(i); };
        p_1.onClicked = [this] { log << "p_1.clicked"; };
        // enterSeen is overwritten on every key, so it records only whether the latest key script
        // ran with Enter held.
        sle_1.onKey = [this](int) {
            enterSeen = rt::KeyDown(rt::KeyEnter);
            if (rt::KeyDown(rt::KeyEnter)) log << "sle_1.enter";
        };
    }
    rt::StaticText st_1;
    rt::SingleLineEdit sle_1, sle_2, sle_3;
    rt::DropDownListBox ddlb_1;
    rt::PictureButton p_1;
    QStringList log;
    bool enterSeen = false;
    QStringList keys;
protected:
    // The window's key script receives the code of each key pressed in its controls, once each,
    // and keys pressed on the window itself.
    void key(int k) override { keys << QString::number(k); }
};
RT_REGISTER_WINDOW(w_entry);

QString focusName(rt::Window &w)
{
    rt::Control *c = w.focusedControl();
    // Returns "(none)" when no control has the focus, so comparisons still produce a readable
    // failure.
    return c ? c->name() : QStringLiteral("(none)");
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ok.png is blue and ok1.png yellow. The picture button shows ok1.png while focused, a
        // name it derives from its own picture, so both files must exist before the window opens.
        QImage img(20, 20, QImage::Format_RGB32);
        QDir().mkpath("image");
        img.fill(Qt::blue);
        img.save("image/ok.png");
        img.fill(Qt::yellow);
        img.save("image/ok1.png");
        w = &harness.open<w_entry>();
    }
    support::Harness harness;
    w_entry *w = nullptr;
};

TEST_F(Controls, EditModifiedOnlyAfterTheUserChangedTheTextAndPressedEnterOrLeft)
{
    struct Case {
        const char *name;
        std::function<void(w_entry &)> act;
        QStringList log;
    };
    // Modified needs a user change (type) followed by Enter or leaving the field. A script's
    // setText never counts and cancels a pending user change. Once modified has fired, a second
    // Enter with nothing new typed fires nothing.
    const Case cases[] = {
        {"typed then Enter", [](w_entry &w) { w.sle_2.type("12"); w.sle_2.pressEnter(); }, {"sle_2.modified:12"}},
        {"typed then left", [](w_entry &w) { w.sle_2.type("12"); w.sle_2.leave(); }, {"sle_2.modified:12"}},
        {"typed, no Enter, no leave", [](w_entry &w) { w.sle_2.type("12"); }, {}},
        {"set by a script, then Enter", [](w_entry &w) { w.sle_2.setText("12"); w.sle_2.pressEnter(); }, {}},
        {"set by a script, then left", [](w_entry &w) { w.sle_2.setText("12"); w.sle_2.leave(); }, {}},
        {"typed, then set by a script", [](w_entry &w) { w.sle_2.type("1"); w.sle_2.setText("12"); w.sle_2.leave(); }, {}},
        {"Enter twice fires once", [](w_entry &w) { w.sle_2.type("7"); w.sle_2.pressEnter(); w.sle_2.pressEnter(); }, {"sle_2.modified:7"}},
        {"focus passes without typing", [](w_entry &w) { w.sle_2.focus(); w.sle_2.leave(); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves every case. Emptying the text by script also clears any user change
        // left from the previous case, as the "typed, then set by a script" case shows.
        w->sle_2.setText("");
        w->log.clear();
        c.act(*w);
        EXPECT_EQ(w->log, c.log);
    }
}

TEST_F(Controls, DropDownSelectionEventOnlyForTheUsersChoice)
{
    for (const char *s : {"操作员", "管理员", "主管"}) w->ddlb_1.AddItem(QString::fromUtf8(s));
    // Items are numbered from 1, and 0 means nothing is selected.
    EXPECT_EQ(w->ddlb_1.SelectedIndex(), 0);   // adding selects nothing
    // SelectItem by text returns the number of the item it selected, the same number FindItem
    // reports.
    EXPECT_EQ(w->ddlb_1.SelectItem("主管", 0), w->ddlb_1.FindItem("主管", 0));
    w->ddlb_1.SelectItem(1);
    w->ddlb_1.setText("管理员");
    // SelectItem and setText are script actions, so no selection event was logged.
    EXPECT_TRUE(w->log.isEmpty());
    // choose() is the user's pick, the only action here that logs ddlb_1.selected, carrying the
    // index after the choice.
    w->ddlb_1.choose("操作员");
    EXPECT_EQ(w->ddlb_1.Text(), "操作员");
    EXPECT_EQ(w->log, QStringList{QStringLiteral("ddlb_1.selected:%1").arg(w->ddlb_1.SelectedIndex())});
}

TEST_F(Controls, DropDownKeepsSortedOrderUnlessUnsorted)
{
    rt::DropDownListBox &d = w->ddlb_1;
    for (const char *s : {"c", "a", "b"}) d.AddItem(s);
    // Sorted by default, items added as c, a, b read back as abc.
    EXPECT_EQ(d.Text(1) + d.Text(2) + d.Text(3), "abc");
    d.Reset();
    d.setSorted(false);
    for (const char *s : {"c", "a", "b"}) d.AddItem(s);
    EXPECT_EQ(d.Text(1) + d.Text(2) + d.Text(3), "cab");
    EXPECT_EQ(d.TotalItems(), 3);
    // DeleteItem returns the number of items left, 2 of 3, and -1 for a number past the end.
    EXPECT_EQ(d.DeleteItem(1), 2);
    EXPECT_EQ(d.DeleteItem(9), -1);
}

// Both list kinds place a name by its pinyin, whatever the order or the place it is added at;
// digits and Latin letters come first.
TEST_F(Controls, SortedListsPlaceNamesByTheirPinyin)
{
    rt::ListBox lb;
    const QStringList added = {"张三", "何", "Amy", "冯", "阿", "王", "9号", "李", "白", "刘", "陈", "张三"};
    // Odd positions are inserted at 1 and even ones appended, so the final order must come from
    // sorting, not from where each went.
    for (int i = 0; i < added.size(); ++i) {
        if (i % 2) {
            w->ddlb_1.InsertItem(added[i], 1);
            lb.InsertItem(added[i], 1);
        } else {
            w->ddlb_1.AddItem(added[i]);
            lb.AddItem(added[i]);
        }
    }
    // Digits, then Latin letters, then Chinese by pinyin; the duplicate 张三 is kept twice.
    const QStringList expected = {"9号", "Amy", "阿", "白", "陈", "冯", "何", "李", "刘", "王", "张三", "张三"};
    QStringList dropDown, list;
    for (int i = 1; i <= int(expected.size()); ++i) {
        dropDown << w->ddlb_1.Text(i);
        list << lb.Text(i);
    }
    EXPECT_EQ(dropDown, expected);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(w->ddlb_1.FindItem("冯"), 6);
}

TEST_F(Controls, SelectItemByTextSearchesAfterTheStartAndFromTheTopAgain)
{
    rt::DropDownListBox &d = w->ddlb_1;
    d.setSorted(false);
    for (const char *s : {"1、10元换算1分", "2、按5%换算积分", "12、100元换算20分", "COM1"}) d.AddItem(QString::fromUtf8(s));
    struct Case { const char *text; int start; int selected; };
    // Matching is by the start of the text, ignoring case ("com1" finds COM1). "1" from start 1
    // skips item 2 and finds item 3 ("12、..."); from start 3 it wraps to item 1. A failed search
    // returns 0 and leaves nothing selected.
    const Case cases[] = {
        {"2、", 0, 2},     {"2、", 1, 2},    {"1", 1, 3},   {"1", 3, 1},   // after item 3 the search wraps
        {"1、", 1, 1},     {"com1", 0, 4},   {"9", 0, 0},   {"", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(d.SelectItem(QString::fromUtf8(c.text), c.start), c.selected);
        EXPECT_EQ(d.SelectedIndex(), c.selected);
    }
    // Selections made by SelectItem are script actions and log nothing.
    EXPECT_TRUE(w->log.isEmpty());
}

TEST_F(Controls, TabFollowsTheTabOrderOfTheTableAndSkipsOrderZero)
{
    w->sle_1.focus();
    ASSERT_EQ(focusName(*w), "sle_1");
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        // PostKeyDown queues a Tab for the focused widget. settle() lets it be handled before the
        // focus is read.
        rt::PostKeyDown(w->focusedControl()->widget(), rt::KeyTab);
        harness.settle();
        seen << focusName(*w);
    }
    // The cycle follows the tab numbers 10, 20, 30, 40 and then wraps round to sle_1.
    EXPECT_EQ(seen, (QStringList{"sle_2", "ddlb_1", "p_1", "sle_1"}));
}

TEST_F(Controls, TheUsersTabAndShiftTabMoveAlongTheTabOrder)
{
    w->sle_2.focus();
    harness.press(rt::KeyTab);
    EXPECT_EQ(focusName(*w), "ddlb_1");
    // Shift is held while a Tab press (flag 0) and release (flag 2) are injected. settle() runs
    // before Shift is released, so the Tab is handled with Shift still down.
    harness.hold(rt::KeyShift);
    rt::keybd_event(rt::KeyTab, 0, 0, 0);
    rt::keybd_event(rt::KeyTab, 0, 2, 0);
    harness.settle();
    harness.release(rt::KeyShift);
    EXPECT_EQ(focusName(*w), "sle_2");
}

TEST_F(Controls, PostedTabMovesFocusAfterTheScriptAndRaisesNoKeyScript)
{
    w->sle_1.onKey = [this](int) {
        // The Tab is only queued, so the focus moves after this script returns.
        if (rt::KeyDown(rt::KeyEnter)) rt::PostKeyDown(w->sle_1.widget(), rt::KeyTab);
        // Posted: the focus has not moved yet while the script runs.
        EXPECT_EQ(focusName(*w), "sle_1");
    };
    w->sle_1.pressEnter();
    harness.settle();
    EXPECT_EQ(focusName(*w), "sle_2");
    // The key script saw only the Enter (13); the posted Tab produced no key-script entry.
    EXPECT_EQ(w->keys, QStringList{"13"});
}

TEST_F(Controls, KeybdEventTabPressAndReleaseMovesTheFocus)
{
    w->sle_2.focus();
    rt::keybd_event(rt::KeyTab, 0, 0, 0);
    // Flag 0 marks the key as held at once, and flag 2 releases it. The focus moves only once the
    // queued events are processed.
    EXPECT_TRUE(rt::KeyDown(rt::KeyTab));
    rt::keybd_event(rt::KeyTab, 0, 2, 0);
    EXPECT_FALSE(rt::KeyDown(rt::KeyTab));
    harness.settle();
    EXPECT_EQ(focusName(*w), "ddlb_1");
}

TEST_F(Controls, KeyIsHeldWhileItsScriptsRun)
{
    w->sle_1.pressKey(rt::KeyEnter);
    EXPECT_TRUE(w->enterSeen);
    // The key counts as held only while its scripts run; after pressKey returns, it is released.
    EXPECT_FALSE(rt::KeyDown(rt::KeyEnter));
    w->sle_1.pressKey(rt::KeyDownArrow);
    // The down-arrow's key script ran without Enter held, so enterSeen was reset.
    EXPECT_FALSE(w->enterSeen);
    harness.hold(rt::KeyEnter);
    EXPECT_TRUE(rt::KeyDown(rt::KeyEnter));
    harness.release(rt::KeyEnter);
    EXPECT_FALSE(rt::KeyDown(rt::KeyEnter));
    // The window's key script sees every key pressed in its controls.
    EXPECT_EQ(w->keys, (QStringList{"13", "40"}));
}

TEST_F(Controls, PictureButtonHighlightsWhileFocusedAndEnterClicks)
{
    EXPECT_EQ(w->p_1.shownPicture(), "image\\ok.png");
    w->p_1.focus();
    // Focused, the button shows the picture named after its own with "1" added before the
    // extension.
    EXPECT_EQ(w->p_1.shownPicture(), "image\\ok1.png");
    w->p_1.pressEnter();
    EXPECT_EQ(w->log, QStringList{"p_1.clicked"});
    w->sle_1.focus();
    EXPECT_EQ(w->p_1.shownPicture(), "image\\ok.png");
    w->p_1.SetEnabled(false);
    // Disabled, the button ignores the click, so the log keeps its single entry.
    w->p_1.click();
    EXPECT_EQ(w->log.size(), 1);
}

TEST_F(Controls, AClickLeavesTheFieldFirst)
{
    w->sle_2.type("000123");
    // The click first takes the focus from sle_2, so sle_2's modified is logged before the click.
    w->p_1.click();
    EXPECT_EQ(w->log, (QStringList{"sle_2.modified:000123", "p_1.clicked"}));
}

TEST_F(Controls, PictureButtonCanLeaveEnterToItsOwnScript)
{
    // With Enter no longer acting as a click, Enter reaches only p_1's key script, and no
    // p_1.clicked is logged.
    w->p_1.setEnterActsAsClick(false);
    w->p_1.onKey = [this](int) { if (rt::KeyDown(rt::KeyEnter)) w->log << "p_1.enter"; };
    w->p_1.pressEnter();
    EXPECT_EQ(w->log, QStringList{"p_1.enter"});
}

// A text longer than its field, display-only or not, shows its beginning, where the operator
// starts reading: the field looks, up to the end of the first characters, as it looks holding
// those characters alone.
TEST_F(Controls, ATextLongerThanItsFieldShowsItsBeginning)
{
    const QString unit = QStringLiteral("深圳市华强北电子世界有限公司"), beginning = unit.left(3);
    QWidget *field = w->sle_3.widget();
    ASSERT_GT(field->fontMetrics().horizontalAdvance(unit), field->width()) << "the text fits the field";
    // The first characters must fit well inside half the field, so the compared strip lies within
    // the visible part.
    const int shown = field->width() / 2;
    ASSERT_LT(field->fontMetrics().horizontalAdvance(beginning), shown);
    // The focus is put elsewhere, so sle_3 is grabbed without the focus in both images.
    w->sle_1.focus();
    for (bool displayOnly : {true, false}) {
        SCOPED_TRACE(displayOnly ? "display only" : "editable");
        w->sle_3.setDisplayOnly(displayOnly);
        w->sle_3.setText(beginning);
        const QImage alone = field->grab().toImage();
        w->sle_3.setText(unit);
        const QImage whole = field->grab().toImage();
        int differing = 0;
        // Only the columns the first three characters occupy are compared; past them the two
        // images differ by design.
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < field->fontMetrics().horizontalAdvance(beginning); ++x)
                if (alone.pixel(x, y) != whole.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

// The same for an editable drop-down list, whether a script types the text into it or selects
// an item holding it, and once the operator has chosen or typed it and gone on to another field.
TEST_F(Controls, AnEditableListShowsTheBeginningOfALongText)
{
    const QString unit = QStringLiteral("深圳市华强北电子世界有限公司"), beginning = unit.left(3);
    w->ddlb_1.setAllowEdit(true);
    w->ddlb_1.AddItem(unit);
    auto *box = qobject_cast<QComboBox *>(w->ddlb_1.widget());
    ASSERT_TRUE(box && box->lineEdit());
    const QLineEdit *field = box->lineEdit();
    ASSERT_GT(field->fontMetrics().horizontalAdvance(unit), field->width()) << "the text fits the list";
    // The strip is placed at the line edit's position inside the box, because the grab covers the
    // whole combo box.
    const QRect first(field->geometry().topLeft(),
                      QSize(field->fontMetrics().horizontalAdvance(beginning), field->height()));
    w->sle_1.focus();
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"setText", [&] { w->ddlb_1.setText(unit); }},
        {"SelectItem by text", [&] { w->ddlb_1.SelectItem(unit); }},
        {"SelectItem by number", [&] { w->ddlb_1.SelectItem(1); }},
        {"chosen, then left", [&] { w->ddlb_1.chooseIndex(1); w->sle_1.focus(); }},
        {"typed, then left", [&] { w->ddlb_1.type(unit); w->sle_1.focus(); }},
    };
    for (const auto &[name, put] : ways) {
        SCOPED_TRACE(name);
        // Each way starts from the short text, so the reference image shows only the first
        // characters.
        w->ddlb_1.setText(beginning);
        const QImage alone = box->grab().toImage();
        put();
        ASSERT_EQ(w->ddlb_1.Text(), unit);
        const QImage whole = box->grab().toImage();
        int differing = 0;
        for (int y = first.top(); y <= first.bottom(); ++y)
            for (int x = first.left(); x <= first.right(); ++x)
                if (alone.pixel(x, y) != whole.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(Controls, ControlsTakeTheirPlaceInLayoutUnits)
{
    // 400 units across become 88 pixels and 100 units down become 25, so the rectangle (400, 100,
    // 400, 80) lands at (88, 25, 88, 20).
    EXPECT_EQ(w->sle_1.widget()->geometry(), QRect(88, 25, 88, 20));
    // control() finds a control by name without regard to case.
    EXPECT_EQ(w->control("SLE_1"), &w->sle_1);
    EXPECT_EQ(w->st_1.Text(), "卡号");
}

} // namespace

namespace {

TEST_F(Controls, WindowKeyScriptSeesKeysOfItsControlsOnceAndKeysOfTheWindowItself)
{
    w->sle_1.pressKey(rt::KeyEscape);
    w->ddlb_1.pressKey(rt::KeyEnter);
    w->p_1.pressKey(rt::KeyEnter);   // kept by the picture as its click
    w->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    // Escape (27), Enter from ddlb_1, and Enter from p_1 each arrive once, p_1's even though it
    // also clicks. F1 sent to the window as a Qt event arrives as 112.
    EXPECT_EQ(w->keys, (QStringList{"27", "13", "13", "112"}));
}

} // namespace
