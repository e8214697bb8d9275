/*
 * Tests that scripted changes to controls raise no events and that each user action raises its
 * event once. w_kinds builds seven controls and gives them handlers that append to a shared log,
 * and every test opens a fresh window through a Harness. The first test runs a table of actions on
 * one window, clearing the log before each action and comparing what was logged. The other tests
 * check where Tab moves focus from the editable drop-down, and the list box's item and selection
 * calls.
 */
#include "runtime/controls.h"
#include "runtime/keyboard.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace {

// One control of each kind whose events only the user raises.
class w_kinds : public rt::Window {
public:
    w_kinds()
    {
        // Tab values run from 10 on mle_1 to 60 on ddlb_1, and st_1 gets none, so the tab test
        // expects focus to wrap from ddlb_1 back to mle_1.
        create({
            RT_CONTROL(mle_1).at(10, 10, 600, 300).tab(10),
            RT_CONTROL(cbx_1).at(10, 400, 300, 60).text("打印小票").tab(20),
            RT_CONTROL(lb_1).at(700, 10, 600, 500).tab(30),
            RT_CONTROL(cb_1).at(10, 600, 300, 90).text("确定").tab(40),
            RT_CONTROL(em_1).at(10, 800, 300, 80).tab(50),
            RT_CONTROL(ddlb_1).at(700, 600, 400, 300).tab(60),
            RT_CONTROL(st_1).at(700, 900, 400, 60).text("成功号码"),
        });
        mle_1.onModified = [this] { log << "mle_1.modified"; };
        // The handler reads Checked() after the click has toggled the box; the script ticks the
        // box first, so the user's click is expected to log 0.
        cbx_1.onClicked = [this] { log << QStringLiteral("cbx_1.clicked:%1").arg(cbx_1.Checked()); };
        lb_1.onSelectionChanged = [this](int i) { log << QStringLiteral("lb_1.selected:%1").arg(i); };
        lb_1.onDoubleClicked = [this](int i) { log << QStringLiteral("lb_1.double:%1").arg(i); };
        cb_1.onClicked = [this] { log << "cb_1.clicked"; };
        em_1.onModified = [this] { log << "em_1.modified:" + em_1.Text(); };
        ddlb_1.onModified = [this] { log << "ddlb_1.modified:" + ddlb_1.Text(); };
        st_1.onClicked = [this] { log << "st_1.clicked"; };
        // Editing is allowed so that type() can put free text such as "无" into the drop-down.
        ddlb_1.setAllowEdit(true);
        // Unsorted keeps insertion order, so the 1-based indices are 1 for ...0001 and 2 for
        // ...0002.
        lb_1.setSorted(false);
        for (const char *s : {"13900000001|张三|1", "13900000002|李四|0"}) lb_1.AddItem(QString::fromUtf8(s));
    }
    rt::MultiLineEdit mle_1;
    rt::CheckBox cbx_1;
    rt::ListBox lb_1;
    rt::CommandButton cb_1;
    rt::EditMask em_1;
    rt::DropDownListBox ddlb_1;
    rt::StaticText st_1;
    // Shared by every handler, and cleared by the tests before each action so that an entry can be
    // traced to one action.
    QStringList log;
};
RT_REGISTER_WINDOW(w_kinds);

TEST(UserEvents, ScriptsChangeControlsSilentlyAndTheUserRaisesEachEventOnce)
{
    support::Harness harness;
    auto &w = harness.open<w_kinds>();
    struct Case {
        const char *name;
        std::function<void()> act;
        QStringList log;
    };
    // The cases run in order on one window, so state carries over: item 1 is already selected when
    // item 2 is double-clicked, which is why selecting 2 is also logged.
    const Case cases[] = {
        {"script sets the multi-line text", [&] { w.mle_1.setText("a\nb"); w.mle_1.leave(); }, {}},
        {"user types multi-line text and leaves", [&] { w.mle_1.type("这是一个测试短信"); w.mle_1.leave(); }, {"mle_1.modified"}},
        {"script ticks the box", [&] { w.cbx_1.setChecked(true); }, {}},
        {"user clicks the box", [&] { w.cbx_1.click(); }, {"cbx_1.clicked:0"}},
        {"script selects list items", [&] { w.lb_1.SelectItem(2); w.lb_1.SetState(1, true); }, {}},
        {"user clicks a list item", [&] { w.lb_1.chooseIndex(1); }, {"lb_1.selected:1"}},
        {"user double-clicks a list item", [&] { w.lb_1.doubleClick(2); }, {"lb_1.selected:2", "lb_1.double:2"}},
        {"Enter on the command button clicks it", [&] { w.cb_1.pressKey(rt::KeyEnter); }, {"cb_1.clicked"}},
        {"user clicks the command button", [&] { w.cb_1.click(); }, {"cb_1.clicked"}},
        {"disabled command button", [&] { w.cb_1.SetEnabled(false); w.cb_1.click(); w.cb_1.SetEnabled(true); }, {}},
        {"edit mask typed and Enter", [&] { w.em_1.type("12"); w.em_1.pressEnter(); }, {"em_1.modified:12"}},
        {"free entry of a drop-down, then left", [&] { w.ddlb_1.type("无"); w.ddlb_1.leave(); }, {"ddlb_1.modified:无"}},
        {"drop-down text set by a script", [&] { w.ddlb_1.setText("北京"); w.ddlb_1.leave(); }, {}},
        {"label clicked", [&] { w.st_1.click(); }, {"st_1.clicked"}},
    };
    for (const Case &c : cases) {
        // Names the failing case in gtest's output.
        SCOPED_TRACE(c.name);
        w.log.clear();
        c.act();
        EXPECT_EQ(w.log, c.log);
    }
}

TEST(UserEvents, TabLeavesAnEditableDropDownForTheNextControl)
{
    support::Harness harness;
    auto &w = harness.open<w_kinds>();
    w.ddlb_1.focus();
    // The key is posted, not sent, so settle() runs before focus is read to let the key be
    // handled.
    rt::PostKeyDown(w.ddlb_1.widget(), rt::KeyTab);
    harness.settle();
    ASSERT_NE(w.focusedControl(), nullptr);
    EXPECT_EQ(w.focusedControl()->name(), "mle_1");
}

TEST(UserEvents, ListBoxItemsAndMultipleSelection)
{
    support::Harness harness;
    auto &w = harness.open<w_kinds>();
    rt::ListBox &lb = w.lb_1;
    lb.setMultiSelect(true);
    lb.chooseIndex(1);
    // The true argument adds index 2 to the selection instead of replacing index 1.
    lb.chooseIndex(2, true);
    EXPECT_EQ(lb.TotalSelected(), 2);
    // With 1 and 2 selected, the lower index is reported.
    EXPECT_EQ(lb.SelectedIndex(), 1);
    EXPECT_EQ(lb.SelectedItem(), "13900000001|张三|1");
    EXPECT_EQ(lb.DeleteItem(1), 1);
    // After item 1 is deleted, the former item 2 moves up to index 1.
    EXPECT_EQ(lb.Text(1), "13900000002|李四|0");
    // An index past the end gives an empty string, not an error.
    EXPECT_EQ(lb.Text(5), "");
    // "1390" matches the start of the remaining item; a start index of 0 searches from the first
    // item.
    EXPECT_EQ(lb.FindItem("1390", 0), 1);
    lb.Reset();
    EXPECT_EQ(lb.TotalItems(), 0);
    lb.setSorted(true);
    for (const char *s : {"b", "c", "a"}) lb.AddItem(s);
    EXPECT_EQ(lb.Text(1) + lb.Text(2) + lb.Text(3), "abc");
}

} // namespace
