// What a window's control table says beyond place and look: where a text stands, the pointer,
// the focus a picture takes and the picture it then shows, list items, grid scroll bars, the
// keys that move on, and a line drawn above the others; the calendar, and the wait pointer.
#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/hourglass.h"
#include "runtime/keyboard.h"
#include "runtime/monthcalendar.h"
#include "runtime/runtimeerror.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A window with one control for each table setting under test; the tab values set the order that
// Enter moves through.
class w_lines : public rt::Window {
public:
    w_lines()
    {
        create({
            RT_CONTROL(st_left).at(10, 10, 300, 60).text("左").align(rt::TextAlign::Left),
            RT_CONTROL(st_mid).at(10, 80, 300, 60).text("中").align(rt::TextAlign::Center).pointer(rt::Pointer::Hand),
            RT_CONTROL(p_1).at(10, 160, 82, 72).picture("image\\ok.png").clickFocus().focusPicture("image\\ok1.png"),
            RT_CONTROL(p_2).at(110, 160, 82, 72).picture("image\\ok.png"),
            RT_CONTROL(sle_1).at(400, 100, 400, 80).moveOn(rt::MoveOn::Enter).tab(10),
            RT_CONTROL(sle_2).at(400, 200, 400, 80).moveOn(rt::MoveOn::EnterOrRight).tab(20),
            RT_CONTROL(ddlb_1).at(400, 300, 400, 300).items({"乙", "甲"}).unsorted().moveOn(rt::MoveOn::Enter).tab(30),
            RT_CONTROL(sle_3).at(400, 400, 400, 80).tab(40),
            RT_CONTROL(sle_jump).at(400, 500, 400, 80).tab(50),
            RT_CONTROL(sle_lead).at(400, 600, 400, 80).tab(60),
            RT_CONTROL(dw_1).at(900, 100, 600, 400).scrollBars(rt::ScrollBar::Never, rt::ScrollBar::Always).tab(70),
            RT_CONTROL(mc_1).at(900, 600, 600, 300).hidden().tab(80),
            RT_CONTROL(gb_1).at(0, 0, 1600, 1000),
            RT_CONTROL(st_hint).at(10, 900, 300, 60).text("提示").onTop(),
        });
        // Enter on sle_jump hands the focus to sle_2, on sle_lead to sle_1.
        sle_jump.onKey = [this](int) { if (rt::KeyDown(rt::KeyEnter)) sle_2.SetFocus(); };
        // sle_lead's script moves the focus to sle_1, whose own Enter setting then carries it on
        // to sle_2, as the last Enter case expects.
        sle_lead.onKey = [this](int) { if (rt::KeyDown(rt::KeyEnter)) sle_1.SetFocus(); };
        // Each pick appends the selected date's text, which the calendar test reads back.
        mc_1.onDateSelected = [this] { picked << mc_1.SelectedDateText(); };
    }
    rt::StaticText st_left, st_mid, st_hint;
    rt::Picture p_1, p_2;
    rt::SingleLineEdit sle_1, sle_2, sle_3, sle_jump, sle_lead;
    rt::DropDownListBox ddlb_1;
    rt::DataWindowControl dw_1;
    rt::MonthCalendar mc_1;
    rt::GroupBox gb_1;
    QStringList picked;
};
RT_REGISTER_WINDOW(w_lines);

class TableSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window's pictures name image\ok.png and image\ok1.png relative to the working
        // folder, so the files are made before the window opens.
        QDir().mkpath("image");
        QImage img(20, 20, QImage::Format_RGB32);
        img.save("image/ok.png");
        img.save("image/ok1.png");
        w = &harness.open<w_lines>();
    }
    QString focusName() const
    {
        rt::Control *c = w->focusedControl();
        // '(none)' keeps the failure message readable when no control has the focus.
        return c ? c->name() : QStringLiteral("(none)");
    }
    support::Harness harness;
    w_lines *w = nullptr;
};

TEST_F(TableSettings, StaticTextStandsWhereItsLineSays)
{
    EXPECT_EQ(qobject_cast<QLabel *>(w->st_left.widget())->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(qobject_cast<QLabel *>(w->st_mid.widget())->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(w->st_mid.widget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w->st_left.widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TableSettings, APictureTakesAClicksFocusOnlyWhenItsLineSaysAndShowsItsFocusPictureMeanwhile)
{
    EXPECT_EQ(w->p_1.widget()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(w->p_2.widget()->focusPolicy(), Qt::NoFocus);
    // While p_1 has the focus it shows its focus picture, and leaving restores the ordinary one;
    // PictureName keeps the backslash form from the table.
    w->p_1.focus();
    EXPECT_EQ(w->p_1.PictureName(), "image\\ok1.png");
    w->p_1.leave();
    EXPECT_EQ(w->p_1.PictureName(), "image\\ok.png");
}

TEST_F(TableSettings, ListItemsAndGridScrollBarsComeFromTheTable)
{
    EXPECT_EQ(w->ddlb_1.TotalItems(), 2);
    // unsorted keeps the table's order, so item 1 is the first item listed there.
    EXPECT_EQ(w->ddlb_1.Text(1), "乙");
    auto *grid = qobject_cast<QAbstractScrollArea *>(w->dw_1.widget());
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(TableSettings, ALineOnTopIsDrawnAboveTheLinesBeforeIt)
{
    const QObjectList &order = w->children();   // bottom first
    // In table order the last line, st_hint, would lie at the bottom; onTop must raise it above
    // gb_1 and st_left.
    EXPECT_GT(order.indexOf(w->st_hint.widget()), order.indexOf(w->gb_1.widget()));
    EXPECT_GT(order.indexOf(w->st_hint.widget()), order.indexOf(w->st_left.widget()));
}

TEST_F(TableSettings, EnterMovesOnFromTheControlsWhoseLineSaysSo)
{
    struct Case {
        rt::SingleLineEdit *edit;   // the edit that gets the key (null: the list)
        int key;
        const char *focus;             // after the key and the moves it posts
    } cases[] = {
        {&w->sle_1, rt::KeyEnter, "sle_2"},
        {&w->sle_1, rt::KeyRightArrow, "sle_1"},
        {&w->sle_2, rt::KeyEnter, "ddlb_1"},
        {&w->sle_2, rt::KeyRightArrow, "ddlb_1"},
        {nullptr, rt::KeyEnter, "sle_3"},
        {&w->sle_3, rt::KeyEnter, "sle_3"},
        // A key script moved the focus: Enter-or-Right counts for the control that got the key
        // only, Enter for the control that has the focus once the scripts have run.
        {&w->sle_jump, rt::KeyEnter, "sle_2"},
        {&w->sle_lead, rt::KeyEnter, "sle_2"},
    };
    for (const Case &c : cases) {
        // A null edit stands for the drop-down list, which is reached through its Control base.
        rt::Control &from = c.edit ? static_cast<rt::Control &>(*c.edit) : w->ddlb_1;
        SCOPED_TRACE(from.name().toStdString() + " " + std::to_string(c.key));
        from.pressKey(c.key);
        // settle lets the posted focus moves run before the focus is read.
        harness.settle();
        EXPECT_EQ(focusName(), c.focus);
    }
}

TEST_F(TableSettings, TheCalendarOpensOverItsNeighboursAndAPickClosesIt)
{
    // toggle opens the hidden calendar, enabled and raised to the last child so it covers its
    // neighbours; a second toggle hides and disables it again.
    w->mc_1.toggle();
    EXPECT_TRUE(w->mc_1.Visible());
    EXPECT_TRUE(w->mc_1.Enabled());
    const QObjectList &order = w->children();
    EXPECT_EQ(order.indexOf(w->mc_1.widget()), order.size() - 1);
    w->mc_1.toggle();
    EXPECT_FALSE(w->mc_1.Visible());
    EXPECT_FALSE(w->mc_1.Enabled());

    w->mc_1.toggle();
    // A pick reports the date as yyyy-MM-dd through onDateSelected; putAway then hides and
    // disables the calendar.
    w->mc_1.pick(QDate(2012, 3, 5));
    EXPECT_EQ(w->picked, QStringList{"2012-03-05"});
    w->mc_1.putAway();
    EXPECT_FALSE(w->mc_1.Visible());
    EXPECT_FALSE(w->mc_1.Enabled());
}

TEST_F(TableSettings, TheCalendarsDateSelectedIsANamedScript)
{
    harness.show_script_errors();
    w->mc_1.onDateSelected = [] { throw rt::RuntimeError(rt::RuntimeError::BadArgument, QStringLiteral("bad")); };
    harness.answer_next("系统错误", rt::Ok);
    w->mc_1.pick(QDate(2012, 3, 5));
    ASSERT_EQ(harness.boxes().size(), 1u);
    // The box names the calendar's script with the event in lower case: dateselected.
    EXPECT_TRUE(harness.boxes()[0].text.startsWith("w_lines.mc_1.dateselected: ")) << harness.boxes()[0].text.toStdString();
}

TEST_F(TableSettings, TheWaitPointerGoesWhenAScriptEndsInAnError)
{
    harness.show_script_errors();
    harness.answer_next("系统错误", rt::Ok);
    rt::runNamedScript(QStringLiteral("w_lines.long_run"), [] {
        // While the Hourglass lives the override cursor is set; the throw unwinds it, so no
        // override cursor is left after the error box.
        const rt::Hourglass hourglass;
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw rt::RuntimeError(rt::RuntimeError::BadArgument, QStringLiteral("bad"));
    });
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
