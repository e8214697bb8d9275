// Saves in which one statement fails as a full disk makes it fail: the database refuses the
// statement, or ends the whole transaction with it (SQLite may roll back by itself then). The
// statement is a step of the save's change whatever runs it (a grid's save, the remembering of
// a unit or an address), so no COMMIT follows it as a success: the save says so in the boxes
// its failures show, no box waits for the operator while the write is pending, nothing is left
// pending, and the file keeps nothing of the save.
#include "cardissue/w_sellcard.h"
#include "core/globals.h"
#include "core/sql_error.h"
#include "earning/w_setautopoints.h"
#include "members/w_dgy.h"
#include "members/w_updusermsg.h"
#include "runtime/application.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "settings/w_updxtcs.h"
#include "support/session.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The texts of every success box of these saves.
const QStringList kSuccesses = {"磁卡发售成功!", "客户信息修改成功!", "提交成功!", "更改系统参数成功!"};

// Every table these saves may write.
const char *const kTables[] = {"sell_user", "lsz", "dgy", "autopoints", "sell_dw", "sell_zz", "xtcs"};

class FailedStep : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        g_hkbz = "1";
        // A grid's failed statement would be told as the program tells it.
        rt::setDbErrorHandler([](long, const QString &, const QString &) { sql_error(); });
        support::member("000123").set("name", "王五").set("dw", "一厂").set("zz", "一号路").insert();
        support::member("000124").set("name", "赵六").set("dw", "二厂").set("zz", "二号路").insert();
        run("insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1')");
        // Every box is recorded with whether a write was still pending when it showed.
        previous_ = rt::setMessageBoxHandler(nullptr);
        rt::setMessageBoxHandler([this](const QString &title, const QString &text, rt::Icon icon, rt::Buttons buttons,
                                        int def) {
            if (!sqlite3_get_autocommit(rt::sqlca().handle())) pending_at_box_ << title;
            return previous_(title, text, icon, buttons, def);
        });
    }
    void TearDown() override { rt::setMessageBoxHandler(previous_); }

    QString file_contents() const
    {
        QString out;
        for (const char *table : kTables) out += QString::fromLatin1(table) + ":\n" + support::committedRows(harness.database(), table);
        return out;
    }

    rt::MessageBoxHandler previous_;
    QStringList pending_at_box_;
};

struct Case {
    const char *what;
    // The statement that fails: a trigger's event ("insert on sell_dw").
    const char *failing;
    // Opens the window and fills it, up to its save.
    std::function<void(support::Harness &)> prepare;
    // The save; `fail` makes the statement fail from then on.
    std::function<void(support::Harness &, const std::function<void()> &fail)> save;
    // The titles of the save's boxes, in order (each answered with its default).
    QStringList titles;
    // ... when the database ended the whole transaction, where they differ: a statement whose
    // failure took the pending work with it is a failure of the database, never a refusal of
    // the values it carried.
    QStringList titlesRolledBack = {};
};

TEST_F(FailedStep, AFailedStatementInASaveIsToldAndNothingOfTheSaveIsKept)
{
    const Case cases[] = {
        {"scheme editor, the grid's save", "insert on autopoints",
         [](support::Harness &h) { h.open<w_setautopoints>().cb_2.click(); },
         [](support::Harness &h, const std::function<void()> &fail) {
             fail();
             dynamic_cast<w_setautopoints *>(h.window("w_setautopoints"))->cb_1.click();
         },
         {"数据库出错"}},
        {"staff list, the grid's save", "insert on dgy",
         [](support::Harness &h) {
             auto &w = h.open<w_dgy>();
             w.cb_2.click();
             w.dw_1.SetItem(w.dw_1.RowCount(), "dgy", rt::Value("孙七"));
         },
         [](support::Harness &h, const std::function<void()> &fail) {
             fail();
             dynamic_cast<w_dgy *>(h.window("w_dgy"))->cb_1.click();
         },
         {"数据库错误", "数据库出错"}},
        {"system parameters, the grid's save", "update on xtcs",
         [](support::Harness &h) {
             auto *w = dynamic_cast<w_updxtcs *>(h.open("w_updxtcs"));
             ASSERT_NE(w, nullptr);
             ASSERT_EQ(w->dw_1.editItem(1, "name", "西门店"), 1);
         },
         [](support::Harness &h, const std::function<void()> &fail) {
             fail();
             dynamic_cast<w_updxtcs *>(h.window("w_updxtcs"))->p_1.click();
         },
         {"数据库错误", "错误!"}},
        {"card issue, the unit remembered", "insert on sell_dw",
         [](support::Harness &h) {
             auto &w = h.open<w_sellcard>();
             w.sle_1.type("000456");
             w.sle_1.pressEnter();
             w.sle_2.type("李四");
             w.ddlb_1.type("新单位");
         },
         [](support::Harness &h, const std::function<void()> &fail) {
             fail();
             dynamic_cast<w_sellcard *>(h.window("w_sellcard"))->p_2.click();
         },
         {"错误!"},
         {"数据库错误", "错误!"}},
        {"card issue in swipe mode, the address remembered once the card is written", "insert on sell_zz",
         [](support::Harness &h) {
             g_hkbz = "0";
             auto &w = h.open<w_sellcard>();
             w.sle_1.type("000456");
             w.sle_1.pressEnter();
             w.sle_2.type("李四");
             w.ddlb_2.type("新地址");
         },
         [](support::Harness &h, const std::function<void()> &fail) {
             // The statement fails only after the trial before the write has passed.
             h.on_open("w_writecard", [fail](rt::Window &cw) {
                 fail();
                 rt::Close(&cw);
                 vg_w_flag = 1;
             });
             dynamic_cast<w_sellcard *>(h.window("w_sellcard"))->p_2.click();
             h.tick();
         },
         {"提示！", "数据库错误", "错误!"}},
        {"member editor saving, the address remembered", "insert on sell_zz",
         [](support::Harness &h) { h.open<w_updusermsg>("000123").sle_5.setText("新地址"); },
         [](support::Harness &h, const std::function<void()> &fail) {
             fail();
             dynamic_cast<w_updusermsg *>(h.window("w_updusermsg"))->p_2.click();
         },
         {"数据库错误", "错误!"}},
        {"member editor loading, the unit remembered", "insert on sell_dw", [](support::Harness &) {},
         [](support::Harness &h, const std::function<void()> &fail) {
             fail();
             h.open<w_updusermsg>("000124");
         },
         {"数据库错误"}},
    };
    // How the database fails the statement: it refuses the statement alone, or it ends the
    // whole transaction with it.
    for (const char *end : {"abort", "rollback"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + end);
            c.prepare(harness);
            const QString before = file_contents();
            harness.clear_boxes();
            pending_at_box_.clear();
            const QStringList &expected =
                QString(end) == "rollback" && !c.titlesRolledBack.isEmpty() ? c.titlesRolledBack : c.titles;
            for (const QString &title : expected) harness.answer_next(title, title == "提示！" ? rt::Yes : rt::Ok);
            c.save(harness, [&] {
                run(QString("create trigger failing before %1 begin select raise(%2, 'database or disk is full'); end")
                        .arg(c.failing, end));
            });
            QStringList titles;
            for (const support::Box &b : harness.boxes()) {
                titles << b.title;
                EXPECT_FALSE(kSuccesses.contains(b.text)) << b.text.toStdString();
            }
            EXPECT_EQ(titles, expected) << box_texts().join('\n').toStdString();
            EXPECT_EQ(harness.unused_answers(), 0u);
            EXPECT_TRUE(pending_at_box_.isEmpty()) << "shown while the write was pending: "
                                                   << pending_at_box_.join(", ").toStdString();
            EXPECT_TRUE(sqlite3_get_autocommit(rt::sqlca().handle())) << "work left pending";
            EXPECT_EQ(file_contents(), before);
            const std::vector<rt::Window *> open = rt::Application::instance().openWindows();
            for (rt::Window *w : open) rt::Close(w);
            run("drop trigger if exists failing");
            g_hkbz = "1";
            vg_w_flag = 0;
        }
    }
}

} // namespace
