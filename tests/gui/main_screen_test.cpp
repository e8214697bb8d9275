// The program on a screen of 1024 x 768: the keyboard login opens the main window, every
// control of it lies inside the screen, a header click sorts and the exit picture asks its
// question. A screenshot is kept in the build folder (main_1024x768.png). Under CTest this runs
// offscreen and, when Xvfb is installed, once more on a real X screen (test gui_on_xvfb).
#include "core/globals.h"
#include "app/mossgate.h"
#include "mainwindow/main.h"
#include "runtime/application.h"
#include "runtime/profile.h"
#include "runtime/transaction.h"
#include "support/harness.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_globals();
        rt::Transaction &sqlca = rt::sqlca();
        if (sqlca.isConnected()) sqlca.disconnect();
        harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(10, 30, 5)));
        // A day's journal for the screenshot: members and rows of today.
        sqlca.database = harness.database();
        sqlca.connect();
        const struct { const char *id; const char *name; int code; const char *fse; const char *time; } rows[] = {
            {"000001", "张三", 6, "0", "08:30:12"}, {"000001", "张三", 2, "120", "09:02:45"}, {"000002", "李四", 2, "35.5", "09:40:03"},
            {"000002", "李四", 1, "20", "10:05:30"}, {"000003", "王五", 2, "88", "10:12:09"}, {"000003", "王五", 4, "-88", "10:13:40"},
        };
        for (const auto &r : rows) {
            sqlca.execute(QStringLiteral("insert or ignore into sell_user (id, name, xb, shouji, scye, ye, bz) values (:id, :name, '男', '13812345678', 500, 300, 0)"),
                          {{"id", r.id}, {"name", QString::fromUtf8(r.name)}});
            sqlca.execute(QStringLiteral("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) values "
                                         "(:rq, :code, :id, :name, :fse, 300, 0, '系统管理员')"),
                          {{"rq", QStringLiteral("2012-06-23 ") + QString::fromUtf8(r.time)}, {"code", r.code}, {"id", r.id},
                           {"name", QString::fromUtf8(r.name)}, {"fse", QString::fromUtf8(r.fse)}});
            ASSERT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
        }
        sqlca.commit();
        sqlca.disconnect();
    }
    void TearDown() override
    {
        rt::Application::instance().reset();
        rt::Transaction &sqlca = rt::sqlca();
        if (sqlca.isConnected()) {
            sqlca.rollback();
            sqlca.disconnect();
        }
    }

    // Keys as the keyboard sends them, to the control that has the focus.
    void type(const QString &text)
    {
        for (QChar c : text) key(Qt::Key(c.unicode()), QString(c));
    }
    void key(Qt::Key k, const QString &text = QString())
    {
        settle();
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no control has the focus";
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        settle();
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    support::Harness harness;
};

TEST_F(MainScreenTest, KeyboardLoginShowsTheWholeMainWindowSortsAndAsksOnExit)
{
    harness.start([] {
        the_application().create();
        the_application().open(QString());
    });
    rt::Window *login = harness.window("w_login");
    ASSERT_NE(login, nullptr);
    login->show();
    login->activate_for_test();
    settle();
    rt::Control *code = login->control("sle_1");
    code->SetFocus();
    type("9999");
    key(Qt::Key_Return, "\r");
    type("407362");
    key(Qt::Key_Return, "\r");
    key(Qt::Key_Return, "\r");
    auto *w = dynamic_cast<main *>(harness.window("main"));
    ASSERT_NE(w, nullptr) << "the login did not open main";
    w->show();
    w->activate_for_test();
    settle();

    // Every control lies inside a screen of 1024 x 768 and the texts are filled.
    const QRect screen(0, 0, 1024, 768);
    for (rt::Control *c : w->controls()) {
        if (c == &w->p_1) continue;   // the background picture is larger than the window
        const QWidget *cw = c->widget();
        const QRect r(cw->mapTo(w, QPoint(0, 0)), cw->size());
        EXPECT_TRUE(screen.contains(r.translated(w->geometry().topLeft() - w->pos()))) << c->name().toStdString();
        EXPECT_TRUE(cw->isVisible()) << c->name().toStdString();
    }
    EXPECT_LE(w->width(), 1024);
    EXPECT_LE(w->height(), 768);
    EXPECT_EQ(w->st_1.Text(), "会员客户积分管理系统");
    EXPECT_EQ(w->st_11.Text(), "系统管理员");
    EXPECT_EQ(w->dw_1.RowCount(), 6);
    EXPECT_EQ(w->st_14.Text(), "3  人");

    QPixmap shot = QGuiApplication::platformName() == QLatin1String("offscreen")
                       ? w->grab()
                       : QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1024, 768);
    EXPECT_TRUE(shot.save(QStringLiteral(POINTS_BINARY_DIR "/main_1024x768.png")));

    // A click on the header of the time column sorts by it, marked ascending.
    const int header = w->dw_1.objectIndex("rq_t");
    ASSERT_GE(header, 0);
    const QPoint at = w->dw_1.objectRect(header, 0).center();
    QWidget *viewport = w->dw_1.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &release);
    settle();
    EXPECT_EQ(w->dw_1.Describe("rq_t.text"), "日期／时间▲");
    EXPECT_EQ(w->dw_1.sortText(), "rq A");

    // The statistics link and the birthday line open their windows; pictures of them are kept
    // beside the main window's.
    w->phl_3.click();
    w->st_12.click();
    for (const char *name : {"w_jytongji", "w_birthdaybook"}) {
        rt::Window *opened = harness.window(name);
        ASSERT_NE(opened, nullptr) << name;
        settle();
        EXPECT_TRUE(opened->grab().save(QStringLiteral(POINTS_BINARY_DIR "/") + name + QStringLiteral(".png")));
        rt::Close(opened);
    }

    // Leaving without a backup in the last week asks whether to back up first.
    rt::SetProfileString(ini_file, "BACKUP_WRING", "WringDate", "");
    const size_t before = harness.opened().size();
    w->p_7.click();
    ASSERT_GT(harness.opened().size(), before);
    EXPECT_EQ(harness.opened().back(), "w_exit");
    EXPECT_TRUE(w->isOpen());
}

} // namespace
