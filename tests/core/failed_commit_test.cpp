// Every window that saves, with another program reading the file so that the COMMIT cannot
// write it: no success box, nothing left pending, the database-error box, and the file as it
// was.
#include "app/yearly_job.h"
#include "cardissue/w_rwrite.h"
#include "cardissue/w_sellcard.h"
#include "core/globals.h"
#include "earning/w_addvalue.h"
#include "earning/w_delauto.h"
#include "earning/w_setautopoints.h"
#include "members/w_dgy.h"
#include "members/w_updusermsg.h"
#include "operators/oper_state_window.h"
#include "operators/w_addczy.h"
#include "operators/w_chgpwd.h"
#include "operators/w_prems.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"
#include "spending/w_usepoint.h"
#include "support/session.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The texts of every success box of these windows.
const QStringList kSuccesses = {
    "磁卡发售成功!", "改写卡信息资料成功!", "客户信息修改成功!", "提交成功!", "删除导购员 2成功!",
    "删除自动积分序号 1成功!", "已成功添加操作员新人", "已成功修改操作员信息【张三丰】", "停用操作员 0001成功!",
    "修改操作员密码 成功!",
};

// Every table a save may write.
const char *const kTables[] = {"sell_user", "lsz", "oper", "dgy", "autopoints", "sell_dw", "sell_zz", "jfsp",
                               "jfdhsp", "xtcs"};

// Fixture whose SetUp seeds the rows the cases act on: member 000001 with 25 in ye and scye for
// the points cases, member 000123 for the card-data and member-editor cases, staff row 2, the unit
// 百货公司, the goods 毛巾, scheme 1 and operator 0001 for the deletion, change and retirement cases.
class FailedCommit : public support::SessionTest {
protected:
    void SetUp() override
    {
        // Each case runs as operator 9999; the password case types g_passwd back as the current
        // password.
        login_as("9999");
        // With g_hkbz at "1" the card-issue cases take typed entry; the swipe case sets "0" and
        // the loop restores "1" after every case.
        g_hkbz = "1";
        support::member("000001").set("ye", rt::Decimal(25)).set("scye", rt::Decimal(25)).insert();
        support::member("000123").set("name", "王五").insert();
        run("insert into dgy (id, dgy, frist) values (2, '王五', 0)");
        run("insert into sell_dw (dw) values ('百货公司')");
        run("insert into jfsp (jfsp, frist) values ('毛巾', 0)");
        run("insert into autopoints (id, class, org, chang, weishu) values (1, 1, 10, 1, '1')");
        run("insert into oper (id, name, passwd, kkdate, lev, flag, prems) values "
            "('0001', '张三', 'Abc', '2020-01-02 00:00:00', '8', '0', '10100000')");
    }

    // Every committed row of every table a save may write, as text.
    QString file_contents() const
    {
        // Builds one string per table: the table name and ':', then each value followed by '|' and
        // each row ended by a newline, so a table lsz holding one row (a, b) adds "lsz:a|b|\n".
        QString out;
        sqlite3 *db = nullptr;
        // A separate read-only connection sees only committed rows, never the session's pending
        // transaction, so the text shows what the file itself holds.
        sqlite3_open_v2(QFile::encodeName(harness.database()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (const char *table : kTables) {
            out += QString::fromLatin1(table) + ':';
            sqlite3_stmt *st = nullptr;
            // Ordering by rowid keeps two snapshots of unchanged tables textually equal.
            sqlite3_prepare_v2(db, (std::string("select * from ") + table + " order by rowid").c_str(), -1, &st, nullptr);
            // If the prepare fails, for example on a table the schema lacks, st stays null and the
            // table adds only its name, in both snapshots alike.
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    out += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))) + '|';
                out += '\n';
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
};

// One save under test: prepare runs before the read lock is taken, save runs while it is held.
struct Case {
    const char *what;
    // Opens the window and fills it, up to its save (another program may still write then).
    std::function<void(FailedCommit &, support::Harness &)> prepare;
    // The save, and the answers its boxes take besides the database-error box.
    std::function<void(support::Harness &)> save;
};

// Each case must end with no success box, a database-error box, no open transaction on the
// program's connection and committed contents identical to those before the save.
TEST_F(FailedCommit, NoSaveTellsASuccessOrLeavesWorkPending)
{
    const Case cases[] = {
        {"card issue, typed entry",
         [](FailedCommit &, support::Harness &h) {
             auto &w = h.open<w_sellcard>();
             w.sle_1.type("000456");
             w.sle_1.pressEnter();
             w.sle_2.type("李四");
         },
         [](support::Harness &h) {
             // The window's own error box comes besides the database-error box that the loop
             // queues for every case.
             h.answer_next("错误!", rt::Ok);
             dynamic_cast<w_sellcard *>(h.window("w_sellcard"))->p_2.click();
         }},
        {"card issue, swipe mode",
         [](FailedCommit &, support::Harness &h) {
             g_hkbz = "0";
             auto &w = h.open<w_sellcard>();
             w.sle_1.type("000456");
             w.sle_1.pressEnter();
             w.sle_2.type("李四");
             // The stripe is written.
             h.on_open("w_writecard", [](rt::Window &cw) {
                 rt::Close(&cw);
                 vg_w_flag = 1;
             });
         },
         [](support::Harness &h) {
             // The question box is answered Yes so the save goes on to write the card; the error
             // answer is queued only after the click because the commit happens during the tick
             // that follows.
             h.answer_next("提示！", rt::Yes);
             dynamic_cast<w_sellcard *>(h.window("w_sellcard"))->p_2.click();
             h.answer_next("错误!", rt::Ok);
             h.tick();
         }},
        {"card data",
         [](FailedCommit &, support::Harness &h) {
             auto &w = h.open<w_rwrite>("updcard");
             w.sle_1.type("000123");
             w.sle_1.pressEnter();
             w.sle_2.setText("王大明");
         },
         [](support::Harness &h) {
             h.answer_next("错误!", rt::Ok);
             dynamic_cast<w_rwrite *>(h.window("w_rwrite"))->p_2.click();
         }},
        {"member editor",
         [](FailedCommit &, support::Harness &h) { h.open<w_updusermsg>("000123").sle_2.setText("王大明"); },
         [](support::Harness &h) {
             h.answer_next("错误!", rt::Ok);
             dynamic_cast<w_updusermsg *>(h.window("w_updusermsg"))->p_2.click();
         }},
        {"staff list",
         [](FailedCommit &, support::Harness &h) {
             auto &w = h.open<w_dgy>();
             w.cb_2.click();
             // cb_2 has just appended a row, so RowCount() is the index of that new row, which
             // gets the name typed in.
             w.dw_1.SetItem(w.dw_1.RowCount(), "dgy", rt::Value("孙七"));
         },
         [](support::Harness &h) { dynamic_cast<w_dgy *>(h.window("w_dgy"))->cb_1.click(); }},
        {"staff deletion",
         [](FailedCommit &, support::Harness &h) { h.open<w_delyuangong>().sle_1.setText("2"); },
         [](support::Harness &h) {
             h.answer_next("提示：", rt::Ok);
             dynamic_cast<w_delyuangong *>(h.window("w_delyuangong"))->p_2.click();
         }},
        {"clear of the unit list",
         [](FailedCommit &, support::Harness &h) { h.open<w_sellcard>(); },
         [](support::Harness &h) {
             h.answer_next("提示", rt::Ok);
             auto *w = dynamic_cast<w_sellcard *>(h.window("w_sellcard"));
             w->p_3.click();
             // The list still shows what the table kept.
             EXPECT_NE(w->ddlb_1.FindItem("百货公司"), -1);
         }},
        {"clear of the goods list",
         [](FailedCommit &, support::Harness &h) { h.open<w_addvalue>("000001"); },
         [](support::Harness &h) {
             h.answer_next("提示", rt::Ok);
             dynamic_cast<w_addvalue *>(h.window("w_addvalue"))->p_3.click();
         }},
        {"add points",
         [](FailedCommit &, support::Harness &h) { h.open<w_addvalue>("000001").sle_10.type("10"); },
         [](support::Harness &h) {
             h.answer_next("提示", rt::Ok);
             h.answer_next("错误", rt::Ok);
             dynamic_cast<w_addvalue *>(h.window("w_addvalue"))->p_2.click();
         }},
        {"use points",
         [](FailedCommit &, support::Harness &h) { h.open<w_usepoint>("000001").sle_10.type("5"); },
         [](support::Harness &h) {
             h.answer_next("提示", rt::Ok);
             h.answer_next("错误", rt::Ok);
             dynamic_cast<w_usepoint *>(h.window("w_usepoint"))->p_2.click();
         }},
        {"scheme editor",
         [](FailedCommit &, support::Harness &h) {
             auto &w = h.open<w_setautopoints>();
             w.cb_2.click();
         },
         [](support::Harness &h) { dynamic_cast<w_setautopoints *>(h.window("w_setautopoints"))->cb_1.click(); }},
        {"scheme deletion",
         [](FailedCommit &, support::Harness &h) { h.open<w_delauto>().sle_1.setText("1"); },
         [](support::Harness &h) {
             h.answer_next("提示：", rt::Ok);
             dynamic_cast<w_delauto *>(h.window("w_delauto"))->p_2.click();
         }},
        {"new operator",
         [](FailedCommit &, support::Harness &h) {
             auto &w = h.open<w_addczy>();
             w.sle_1.setText("0101");
             w.sle_2.setText("新人");
             w.sle_3.setText("8");
             w.sle_4.setText("pw");
             w.sle_5.setText("pw");
         },
         [](support::Harness &h) {
             h.answer_next("提示：", rt::Ok);
             dynamic_cast<w_addczy *>(h.window("w_addczy"))->p_2.click();
         }},
        {"operator editor, new operator",
         [](FailedCommit &, support::Harness &h) {
             auto &w = dynamic_cast<w_prems &>(*h.open("w_prems", "oper_add"));
             w.sle_1.setText("0102");
             w.sle_2.setText("新人");
             w.sle_3.setText("pw");
             w.sle_4.setText("pw");
             w.ddlb_1.choose("管理员");
         },
         [](support::Harness &h) {
             h.answer_next("提示：", rt::Ok);
             dynamic_cast<w_prems *>(h.window("w_prems"))->cb_1.click();
         }},
        {"operator editor, change",
         [](FailedCommit &, support::Harness &h) {
             auto &w = dynamic_cast<w_prems &>(*h.open("w_prems", "oper_upd"));
             w.sle_1.type("0001");
             w.sle_1.pressEnter();
             w.sle_2.setText("张三丰");
         },
         [](support::Harness &h) {
             h.answer_next("提示：", rt::Ok);
             dynamic_cast<w_prems *>(h.window("w_prems"))->cb_1.click();
         }},
        {"operator retired",
         [](FailedCommit &, support::Harness &h) {
             dynamic_cast<oper_state_window &>(*h.open("w_retireczy")).sle_1.setText("0001");
         },
         [](support::Harness &h) {
             h.answer_next("", rt::Ok);
             dynamic_cast<oper_state_window *>(h.window("w_retireczy"))->p_2.click();
         }},
        {"password change",
         [](FailedCommit &, support::Harness &h) {
             auto &w = h.open<w_chgpwd>();
             w.sle_3.setText(g_passwd);
             w.sle_1.setText("neu");
             w.sle_2.setText("neu");
         },
         [](support::Harness &h) {
             h.answer_next("提示：", rt::Ok);
             dynamic_cast<w_chgpwd *>(h.window("w_chgpwd"))->p_2.click();
         }},
        {"yearly job",
         [](FailedCommit &, support::Harness &) {},
         [](support::Harness &h) {
             // The yearly job has no window; its data step is called directly for today's date and
             // must report failure.
             h.answer_next("年度处理失败", rt::Ok);   // which step failed, and what to do
             EXPECT_EQ(yearly_job_data(rt::today()), yearly_outcome::failed);
         }},
    };
    // Cases run one after another in the same session, so each must leave no window open, no
    // trigger of its own and g_hkbz back at "1".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Prepare runs before the snapshot, so rows it writes while no lock is held count as part
        // of the file's earlier state.
        c.prepare(*this, harness);
        const QString before = file_contents();
        // Boxes shown while preparing are dropped, so only the save's boxes are checked below.
        harness.clear_boxes();
        {
            // Another program reads the file, so a COMMIT cannot write it.
            support::HeldReadLock reader(harness.database());
            // Without the lock the commit would succeed and the case would test nothing; ASSERT
            // stops the whole test rather than pass a case that never failed.
            ASSERT_TRUE(reader.held());
            // Every case expects exactly one database-error box, answered with Ok.
            harness.answer_next("数据库错误", rt::Ok);
            c.save(harness);
            // Checked inside the lock's scope: autocommit being true means the save rolled back
            // instead of keeping its transaction open to retry later.
            EXPECT_TRUE(sqlite3_get_autocommit(rt::sqlca().handle())) << "work left pending";
        }
        QStringList titles;
        for (const support::Box &b : harness.boxes()) {
            titles << b.title;
            // A success box, even one followed by the error box, would tell the operator of a save
            // the file never kept.
            EXPECT_FALSE(kSuccesses.contains(b.text)) << b.text.toStdString();
        }
        // On failure the message lists every box text shown, to see which path the save took.
        EXPECT_TRUE(titles.contains("数据库错误")) << box_texts().join('\n').toStdString();
        // The read lock is released by now, so this snapshot reads the file as any later reader
        // would.
        EXPECT_EQ(file_contents(), before);
        // An answer never consumed means a box the case expected never appeared, so the save
        // stopped earlier or took another path.
        EXPECT_EQ(harness.unused_answers(), 0u);
        // Windows left open by a case are closed so the next case opens a fresh one; window()
        // returns null for those not open.
        for (const char *name : {"w_sellcard", "w_rwrite", "w_updusermsg", "w_dgy", "w_delyuangong", "w_addvalue",
                                    "w_usepoint", "w_setautopoints", "w_delauto", "w_addczy", "w_prems",
                                    "w_retireczy", "w_chgpwd"})
            if (rt::Window *w = harness.window(name)) rt::Close(w);
        g_hkbz = "1";
    }
}

} // namespace
