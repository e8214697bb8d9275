// The yearly job's window, the business-date setting and the backup reminder on leaving.
#include "app_fixture.h"

#include "app/w_exit.h"
#include "app/w_start.h"
#include "app/w_startwork.h"
#include "runtime/application.h"
#include "runtime/message.h"
#include "runtime/profile.h"
#include "support/files.h"
#include "support/session.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QWindow>
#include <memory>

namespace {

using Boxes = std::vector<std::pair<QString, QString>>;

// A session logged in as 9999 in the first days of 2026, the business date still in 2025.
class FrameWindows : public support::SessionTest {
protected:
    // Fixes the clock in early 2026 while the business date is 2025-12-20, so the years differ. It
    // also stores one member aged 30 with a solar-calendar birthday and one journal row with jdbz
    // '3'.
    void SetUp() override
    {
        harness.set_now(QDateTime(QDate(2026, 1, 5), QTime(9, 30, 15)));
        apptest::prepare_database(harness.database(),
            "UPDATE xtcs SET current_data = '2025-12-20 00:00:00', jdbz = '3';"
            "INSERT INTO sell_user (id, name, nl, shengri, srlx) VALUES ('000001', 'a', '30', '1980-05-12 00:00:00', '公历');"
            "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) VALUES ('2025-12-01 10:00:00', 2, '000001', 'a', 5, 5);");
        login_as(QStringLiteral("9999"));
    }
    // Reduces each recorded box to its title and text, so a whole run can be compared with one
    // literal list.
    Boxes shown() const
    {
        Boxes r;
        for (const auto &b : harness.boxes()) r.emplace_back(b.title, b.text);
        return r;
    }
    // Opens a window by name and casts it to its class. It throws when the window did not open or
    // has another class, so the test fails instead of using a null pointer.
    template <class W>
    W &open_window(const char *name)
    {
        auto *w = dynamic_cast<W *>(harness.open(QString::fromLatin1(name)));
        if (!w) throw std::runtime_error(std::string(name) + " did not open");
        return *w;
    }
};

TEST_F(FrameWindows, TheYearlyJobRunsAtItsFirstTickThenOpensMain)
{
    w_start &w = open_window<w_start>("w_start");
    // The bar starts at 50 and no member has been changed before the first timer tick.
    EXPECT_EQ(w.hpb_1.Position(), 50);
    EXPECT_EQ(committed("select nl from sell_user"), "30");   // nothing before the tick
    w.fireTimer();
    EXPECT_FALSE(w.isOpen());
    EXPECT_TRUE(harness.is_open(QStringLiteral("main")));
    // The bar moved from 50 to 60 for the one member in the table.
    EXPECT_EQ(w.hpb_1.Position(), 60);   // one member visited
    EXPECT_EQ(committed("select nl from sell_user"), "31");
    // The member's next birthday is his 1980-05-12 birthday moved into the current year 2026, and
    // his age rose from 30 to 31.
    EXPECT_EQ(committed("select substr(changshengri, 1, 10) from sell_user"), "2026-05-12");
    w.fireTimer();   // the timer stopped at the first tick: the job never runs twice
    EXPECT_EQ(committed("select nl from sell_user"), "31");
}

// The picture is the window's background: it shows at its own size from the window's top
// left, under the bar and the waiting text.
TEST_F(FrameWindows, TheYearlyJobsWindowShowsItsBackgroundPicture)
{
    w_start &w = open_window<w_start>("w_start");
    const QImage picture(harness.path("image/loadingbg.jpg"));
    ASSERT_FALSE(picture.isNull());
    const QImage shown = w.grab().toImage();
    // Points near the top left, inside the picture, and near the picture's own bottom right must
    // match the file pixel for pixel. That only holds if the picture is drawn unscaled from the
    // window's origin and nothing covers those spots.
    for (const QPoint at : {QPoint(2, 2), QPoint(30, 45), QPoint(picture.width() - 3, picture.height() - 3)})
        EXPECT_EQ(shown.pixel(at), picture.pixel(at)) << at.x() << "," << at.y();
}

// The yearly job's window carries the program's own icon, main's, and no title: its title bar
// shows nothing, not even the program file's name, which the desktop puts on a window whose
// title is empty.
TEST_F(FrameWindows, TheYearlyJobsWindowHasTheProgramsIconAndNoTitle)
{
    w_start &w = open_window<w_start>("w_start");
    EXPECT_EQ(w.Title(), "");
    ASSERT_NE(w.windowHandle(), nullptr);
    // The window's own title is empty, yet the native title must be non-empty and consist only of
    // blanks. A blank title keeps the desktop from showing the program name.
    const QString bar = w.windowHandle()->title();
    EXPECT_FALSE(bar.isEmpty()) << "an empty title is shown as the program's name";
    EXPECT_TRUE(bar.trimmed().isEmpty()) << bar.toStdString();
    // main is created only to read its icon. The unique_ptr deletes it at the end of the test.
    const std::unique_ptr<rt::Window> main(rt::createWindow(QStringLiteral("main")));
    ASSERT_NE(main, nullptr);
    const QSize size(32, 32);
    // Both icons are compared as 32 by 32 images, since QIcon objects cannot be compared directly.
    const QImage program = main->windowIcon().pixmap(size).toImage();
    ASSERT_FALSE(program.isNull());
    EXPECT_TRUE(w.windowIcon().pixmap(size).toImage() == program) << "not the program's icon";
}

TEST_F(FrameWindows, AYearlyJobThatFailsEndsTheRunWithTheOldYear)
{
    // The trigger aborts every update of xtcs, so the job's write of the new business date fails.
    // It is committed so that it is in force for the job.
    rt::sqlca().execute("create trigger no_new_year before update on xtcs begin select raise(abort, 'read only'); end");
    rt::sqlca().commit();
    // Two boxes are expected in order: the database error first, then the failure notice.
    harness.answer_next(QStringLiteral("数据库错误"), rt::Ok);
    harness.answer_next(QStringLiteral("年度处理失败"), rt::Ok);
    // The hook fires the timer as soon as w_start opens, so the job runs inside start.
    harness.on_open(QStringLiteral("w_start"), [](rt::Window &w) { w.fireTimer(); });
    harness.start([] { rt::Open(QStringLiteral("w_start")); });
    EXPECT_FALSE(harness.is_open(QStringLiteral("main")));
    EXPECT_TRUE(harness.run_ended());
    // After the failure the member's age and the business date are both still the old ones.
    EXPECT_EQ(committed("select nl from sell_user"), "30");
    EXPECT_EQ(committed("select current_data from xtcs"), "2025-12-20 00:00:00");
}

TEST_F(FrameWindows, ConfirmingTheBusinessDateStartsAFreshJournal)
{
    w_startwork &w = open_window<w_startwork>("w_startwork");
    // g_srtx still holds '0' before the date is confirmed.
    EXPECT_EQ(g_srtx, "0");
    // The date field starts at today's date taken from the fixed clock, and the confirm button has
    // the focus.
    EXPECT_EQ(w.sle_1.Text(), "2026-01-05");
    EXPECT_TRUE(w.p_2.isFocused());
    harness.answer_next(QStringLiteral("提示!"), rt::Ok);
    w.p_2.click();
    EXPECT_EQ(shown(), (Boxes{{"提示!", "营业日期已设定，请开始刷卡营业!"}}));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
    // Confirming stores the current time along with the date, sets jdbz to 'p', empties the
    // journal and sets the two globals.
    EXPECT_EQ(committed("select current_data from xtcs"), "2026-01-05 09:30:15");
    EXPECT_EQ(committed("select jdbz from xtcs"), "p");
    EXPECT_EQ(committed("select count(*) from lsz"), "0");
    EXPECT_EQ(g_srtx, "p");
    EXPECT_EQ(vg_open_flag, "w_post");

    // Again, on the journal it left empty: an empty journal is no failure.
    harness.clear_boxes();
    rt::message().StringParm.clear();
    harness.answer_next(QStringLiteral("提示!"), rt::Ok);
    open_window<w_startwork>("w_startwork").p_2.click();
    EXPECT_EQ(shown(), (Boxes{{"提示!", "营业日期已设定，请开始刷卡营业!"}}));
    EXPECT_EQ(rt::message().StringParm, "insert_ok");
}

TEST_F(FrameWindows, ABusinessDateThatFailsChangesNothingAndReportsNoResult)
{
    w_startwork &w = open_window<w_startwork>("w_startwork");
    harness.answer_next(QStringLiteral("错误!"), rt::Ok);
    // Month 13 is refused when Enter is pressed. The text stays in the field, fully selected,
    // ready to be typed over.
    w.sle_1.type(QStringLiteral("2026-13-01"));
    w.sle_1.pressEnter();
    EXPECT_EQ(shown(), (Boxes{{"错误!", "日期不正确!"}}));
    EXPECT_EQ(w.sle_1.SelectedText(), "2026-13-01");

    harness.clear_boxes();
    harness.answer_next(QStringLiteral("错误!"), rt::Ok);
    // Confirming with the bad date fails. The window closes without the insert_ok result, and the
    // database and the globals are left as they were.
    w.p_2.click();
    EXPECT_EQ(shown(), (Boxes{{"错误!", "修改系统参数失败!"}}));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_EQ(committed("select jdbz from xtcs"), "3");
    EXPECT_EQ(committed("select count(*) from lsz"), "1");
    EXPECT_EQ(g_srtx, "0");
    EXPECT_EQ(vg_open_flag, "");
}

TEST_F(FrameWindows, LeavingTheBusinessDateChangesNothing)
{
    w_startwork &w = open_window<w_startwork>("w_startwork");
    // p_1 closes the window without touching xtcs or the journal.
    w.p_1.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(committed("select jdbz from xtcs"), "3");
    EXPECT_EQ(committed("select count(*) from lsz"), "1");
}

class ExitReminder : public FrameWindows {
protected:
    QString ini(const char *key) const
    {
        return rt::ProfileString(harness.ini_file(), "BACKUP_WRING", QString::fromLatin1(key), "<none>");
    }
};

TEST_F(ExitReminder, TheBoxSilencesTheReminderForAWeek)
{
    w_exit &w = open_window<w_exit>("w_exit");
    EXPECT_FALSE(w.cbx_1.Checked());
    // Ticking writes Checked=1 and today's date. Unticking writes both keys back as empty strings
    // rather than removing them.
    w.cbx_1.click();
    EXPECT_EQ(ini("Checked"), "1");
    EXPECT_EQ(ini("WringDate"), "2026-01-05");
    w.cbx_1.click();
    EXPECT_EQ(ini("Checked"), "");
    EXPECT_EQ(ini("WringDate"), "");
    w.cbx_1.click();
    EXPECT_EQ(ini("WringDate"), "2026-01-05");
    // The ticks alone neither close the window nor show a box.
    EXPECT_TRUE(w.isOpen());
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(ExitReminder, LeavingWithoutABackupClosesMainAndEndsTheRun)
{
    harness.start([] {
        rt::Open(QStringLiteral("main"));
        rt::Open(QStringLiteral("w_exit"));
    });
    auto *w = dynamic_cast<w_exit *>(harness.window(QStringLiteral("w_exit")));
    ASSERT_NE(w, nullptr);
    // cb_2 leaves without a backup, which also closes main and ends the run.
    w->cb_2.click();
    EXPECT_FALSE(harness.is_open(QStringLiteral("main")));
    EXPECT_TRUE(harness.run_ended());
}

TEST_F(ExitReminder, ABackupCopiesTheCommittedDatabaseAndLeavesBothWindowsOpen)
{
    const QString folder = harness.path("bak");
    QDir().mkpath(folder);
    harness.start([] {
        rt::Open(QStringLiteral("main"));
        rt::Open(QStringLiteral("w_exit"));
    });
    auto *w = dynamic_cast<w_exit *>(harness.window(QStringLiteral("w_exit")));
    ASSERT_NE(w, nullptr);
    const QString before = committed("select name from sell_user");
    // An uncommitted change, used to show that the backup copies only committed data.
    rt::sqlca().execute("update sell_user set name = 'pending'");
    // The queued answer fills in the folder chooser, and the queued reply confirms the success
    // box.
    harness.answer_dialog(folder);
    harness.answer_next(QStringLiteral("备份数据库"), rt::Ok);
    w->cb_1.click();
    EXPECT_EQ(shown(), (Boxes{{"备份数据库", "备份数据库文件成功!"}}));
    // The file name is the fixed prefix followed by the current time as yyMMddhhmm. For 2026-01-05
    // 09:30 that gives 2601050930.
    const QString file = folder + QStringLiteral("/数据备份2601050930.bak");
    EXPECT_EQ(support::committedValue(file, "PRAGMA integrity_check"), "ok");
    // Work a window has pending is not in the copy, and stays pending.
    EXPECT_EQ(support::committedValue(file, "select name from sell_user"), before);
    // The chosen folder is saved under DIRECTORY and is offered as the starting folder next time.
    EXPECT_EQ(ini("DIRECTORY"), folder);
    ASSERT_EQ(harness.dialogs().size(), 1u);
    EXPECT_EQ(harness.dialogs()[0].title, "请选择备份文件夹");
    EXPECT_TRUE(w->isOpen());
    EXPECT_TRUE(harness.is_open(QStringLiteral("main")));
    // After the copy the connection is still open, and the pending update can still be committed.
    ASSERT_TRUE(rt::sqlca().isConnected());
    rt::sqlca().commit();
    EXPECT_EQ(committed("select name from sell_user"), "pending");

    // The folder is offered first next time.
    harness.clear_boxes();
    // Cancelling the chooser shows the cancelled-backup box and makes no copy.
    harness.cancel_dialog();
    harness.answer_next(QStringLiteral("备份数据库"), rt::Ok);
    w->cb_1.click();
    EXPECT_EQ(shown(), (Boxes{{"备份数据库", "用户取消备份!"}}));
    EXPECT_EQ(harness.dialogs().back().path, folder);
}

TEST_F(ExitReminder, ABackupIntoAFolderThatCannotBeWrittenSaysSo)
{
    harness.start([] { rt::Open(QStringLiteral("w_exit")); });
    auto *w = dynamic_cast<w_exit *>(harness.window(QStringLiteral("w_exit")));
    ASSERT_NE(w, nullptr);
    // A folder that does not exist, so writing the copy fails.
    harness.answer_dialog(harness.path("no such folder"));
    harness.answer_next(QStringLiteral("备份数据库"), rt::Ok);
    w->cb_1.click();
    ASSERT_EQ(harness.boxes().size(), 1u);
    // Only the start of the text is checked, since failure detail may follow the fixed message.
    EXPECT_TRUE(harness.boxes()[0].text.startsWith("备份数据库文件失败!")) << harness.boxes()[0].text.toStdString();
    EXPECT_TRUE(w->isOpen());
    EXPECT_TRUE(rt::sqlca().isConnected());
}

} // namespace

namespace {

TEST_F(FrameWindows, EachWindowShowsItsTitleAndCaptions)
{
    // Titles are compared exactly, surrounding blanks and colons included.
    const struct { const char *window, *title; std::vector<std::pair<const char *, const char *>> texts; } cases[] = {
        {"w_start", "", {{"st_1", "正在生成年度生日提醒表，请稍后几分钟......"}}},
        {"w_startwork", " :::工作准备::: ", {{"st_1", "请设定本次营业日期"}}},
        {"w_exit", " :::数据备份提示:::", {{"cbx_1", "一周之内不再提醒我"}, {"st_3", "注意：备份请选择其他盘符，或移动存储设备！"},
                                            {"cb_2", "不备份,直接退出"}, {"cb_1", "是的,我要备份"},
                                            {"st_1", "退出前需要备份数据吗？"}, {"st_2", "友情提示："}}},
    };
    // Each window is closed again after its checks, so the next one opens on its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        rt::Window *w = harness.open(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        for (const auto &[control, text] : c.texts) {
            rt::Control *ctl = w->control(QString::fromLatin1(control));
            ASSERT_NE(ctl, nullptr) << control;
            EXPECT_EQ(ctl->Text(), QString::fromUtf8(text)) << control;
        }
        rt::Close(w);
    }
}

} // namespace
