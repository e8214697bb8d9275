// The export picture of both statistics windows: the permission to export customer
// information, the workbook written through the program's export, the working folder put
// back, the highlighted picture while focused, and Enter doing nothing.
#include "core/globals.h"
#include "export/report/f_dw2excel.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "stats/w_tjcard.h"
#include "stats/w_tjdgy.h"
#include "stats_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

namespace {

// Each entry names one statistics window and gives accessors that cast the generic window to its
// concrete class, so one test body drives both windows; a dynamic_cast to a reference throws
// std::bad_cast if the opened window is of another class.
struct Case {
    const char *window;
    // Fills the grid with one run.
    std::function<void(rt::Window &)> run;
    std::function<rt::Picture &(rt::Window &)> picture;
    std::function<rt::DataWindow &(rt::Window &)> grid;
};

// Both windows are driven alike: cb_1 runs the statistics, p_1 is the export picture and dw_1 is
// the result grid.
const Case kCases[] = {
    {"w_tjcard", [](rt::Window &w) { dynamic_cast<w_tjcard &>(w).cb_1.click(); },
     [](rt::Window &w) -> rt::Picture & { return dynamic_cast<w_tjcard &>(w).p_1; },
     [](rt::Window &w) -> rt::DataWindow & { return dynamic_cast<w_tjcard &>(w).dw_1; }},
    {"w_tjdgy", [](rt::Window &w) { dynamic_cast<w_tjdgy &>(w).cb_1.click(); },
     [](rt::Window &w) -> rt::Picture & { return dynamic_cast<w_tjdgy &>(w).p_1; },
     [](rt::Window &w) -> rt::DataWindow & { return dynamic_cast<w_tjdgy &>(w).dw_1; }},
};

class ExportPicture : public statstest::StatsTest {
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        register_export_functions();
        // One card with balance 15 and one staff journal row give each window something to show
        // once it has run.
        card(QStringLiteral("000001"), QStringLiteral("15"));
        staff_row(QStringLiteral("小王"), 2, "12.5", QDateTime(QDate(2012, 6, 5), QTime(10, 0)));
    }
    rt::Window &open_window(const Case &c)
    {
        // Opening by name yields a null pointer when the window does not open; throwing turns that
        // into a test failure rather than a null dereference.
        rt::Window *w = harness.open(QString::fromUtf8(c.window));
        if (!w) throw std::runtime_error("window not opened");
        return *w;
    }
};

TEST_F(ExportPicture, AnOperatorWithoutThePermissionIsRefused)
{
    // A clerk whose permission string leaves out the export of customer information, and one
    // whose permission string is missing: the permission test's own box comes first.
    run(QStringLiteral("insert into oper (id, name, passwd, kkdate, lev, flag, prems) "
                       "values ('0001', '小刘', '1', '2008-01-01 00:00:00', '8', '0', '11110111'), "
                       "('0002', '小陈', '1', '2008-01-01 00:00:00', '8', '0', null)"));
    const QString refusal = QStringLiteral("提示！ / 该柜员没有导出客户信息的权限！");
    // Each operator is paired with the box texts expected in order: the operator with a null
    // permission string sees the permission error before the refusal.
    const struct { const char *oper; QStringList boxes; } opers[] = {
        {"0001", {refusal}},
        {"0002", {QStringLiteral("错误！ / 操作员权限设置错误！请管理员重新设置该操作员权限！"), refusal}},
    };
    for (const auto &o : opers) {
        g_oprid = QString::fromUtf8(o.oper);
        g_lev = QStringLiteral("8");
        for (const Case &c : kCases) {
            SCOPED_TRACE(std::string(c.window) + " " + o.oper);
            rt::Window &w = open_window(c);
            c.run(w);
            // Boxes raised by the run are dropped, so only those from the picture click are
            // compared.
            harness.clear_boxes();
            // The error box is answered only when it is expected, that is for the operator with
            // two boxes, because it comes before the refusal.
            if (o.boxes.size() > 1) harness.answer_next("错误！", rt::Ok);
            harness.answer_next("提示！", rt::Ok);
            c.picture(w).click();
            EXPECT_EQ(box_texts(), o.boxes);
            // The last box, the refusal, carries the stop sign, and no file dialog may follow it.
            EXPECT_EQ(harness.boxes().back().icon, rt::Icon::StopSign);
            EXPECT_TRUE(harness.dialogs().empty());
            // Each window is closed so the next case opens a fresh one.
            rt::Close(&w);
        }
    }
}

TEST_F(ExportPicture, TheGridIsWrittenToTheChosenFile)
{
    // Each time w_dwr_service_progress opens, the harness settles before the test goes on, so the
    // click returns with the export done.
    harness.on_open(QStringLiteral("w_dwr_service_progress"), [this](rt::Window &) { harness.settle(); });
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.window);
        harness.clear_boxes();
        rt::Window &w = open_window(c);
        c.run(w);
        // The bool comparison counts as 0 or 1: w_tjcard expects 2 rows (balance 15 with width 10
        // gives the sections 0 - 10 and 10 - 20) and w_tjdgy 1 row for its single staff member.
        ASSERT_EQ(c.grid(w).RowCount(), 2 - (QString::fromUtf8(c.window) == u"w_tjdgy"));
        const QString file = harness.path(QString::fromUtf8(c.window) + QStringLiteral(".xls"));
        // The save dialog is answered with a file in the harness folder named after the window.
        harness.answer_dialog(file);
        harness.answer_next("提示", rt::No);   // not opened now
        c.picture(w).click();
        EXPECT_TRUE(QFileInfo(file).size() > 0);
        EXPECT_EQ(QDir::currentPath(), QDir(current_dir).absolutePath());
        // Exactly one box is raised, and it reports the success.
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_TRUE(harness.boxes().back().text.contains(QStringLiteral("报表已成功导出到")));
    }
}

TEST_F(ExportPicture, FocusHighlightsThePictureAndEnterDoesNothing)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.window);
        rt::Window &w = open_window(c);
        // Activating the window lets focus and key events reach the picture.
        w.activate_for_test();
        rt::Picture &p = c.picture(w);
        EXPECT_EQ(p.PictureName(), "image\\toexcel1.gif");
        p.focus();
        EXPECT_EQ(p.PictureName(), "image\\toexcel1_1.gif");
        // Enter on the focused picture must raise neither a box nor a dialog.
        p.pressKey(rt::KeyEnter);
        EXPECT_TRUE(harness.boxes().empty());
        EXPECT_TRUE(harness.dialogs().empty());
        p.leave();
        EXPECT_EQ(p.PictureName(), "image\\toexcel1.gif");
    }
}

} // namespace
