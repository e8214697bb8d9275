// The settings hub: which buttons the operator may use, what each opens, and the word its
// exit picture leaves for main.
#include "settings_fixture.h"

#include "core/globals.h"
#include "mainwindow/main.h"
#include "runtime/message.h"
#include "settings/w_setup.h"
#include "settings/w_updxtcs.h"

#include <QApplication>
#include <QWindow>

namespace {

using settingstest::Settings;

// Tests drive the settings hub window w_setup through the fixture: each test opens it, clicks its
// buttons or its exit picture, and checks what the harness recorded. Whether each button is
// enabled depends on the global level g_lev and the SETUP/FLAG ini key, and both must be set
// before the window opens. The Hub fixture adds a helper that lists disabled buttons by name, so
// the expected state can be compared as one list. The last test starts from main, which opens the
// hub, passes through the parameters window and leaves by the exit picture, and then checks main's
// title.
class Hub : public Settings {
protected:
    QStringList disabled(w_setup &w) const
    {
        QStringList out;
        // Buttons are visited in this fixed order, so each expected list in the cases must follow
        // it, as in cb_3, cb_7, cb_4.
        for (rt::CommandButton *b : {&w.cb_2, &w.cb_3, &w.cb_1, &w.cb_7, &w.cb_4, &w.cb_6, &w.cb_8})
            if (!b->Enabled()) out << b->name();
        return out;
    }
};

TEST_F(Hub, TheLevelAndTheFlagDecideWhichButtonsAreEnabled)
{
    const QString unset;   // no level: nobody logged in
    // Level "9" with FLAG exactly "U" enables every button. Any other flag, even lowercase or
    // doubled, disables only cb_4. Any set level other than "9", including an empty one, disables
    // cb_3, cb_7 and cb_4 whatever the flag. A null level acts like "9".
    const struct {
        QString level;
        const char *flag;   // nullptr: no key
        QStringList disabled;
    } cases[] = {
        {"9", "U", {}},
        {"9", nullptr, {"cb_4"}},
        {"9", "", {"cb_4"}},
        {"9", "u", {"cb_4"}},
        {"9", "UU", {"cb_4"}},
        {"8", "U", {"cb_3", "cb_7", "cb_4"}},
        {"0", "U", {"cb_3", "cb_7", "cb_4"}},
        {"1", nullptr, {"cb_3", "cb_7", "cb_4"}},
        {"", "U", {"cb_3", "cb_7", "cb_4"}},
        {unset, "U", {}},
        {unset, nullptr, {"cb_4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.level.isNull() ? QStringLiteral("<unset>") : c.level).toStdString() + " / "
                     + (c.flag ? c.flag : "<no key>"));
        // The ini file is removed on each pass so that a flag from an earlier case cannot leak
        // into a no-key case.
        QFile::remove(harness.ini_file());
        if (c.flag) set_ini("SETUP", "FLAG", QString::fromUtf8(c.flag));
        g_lev = c.level;
        w_setup &w = open_window<w_setup>("w_setup");
        EXPECT_EQ(disabled(w), c.disabled);
        EXPECT_TRUE(w.cb_2.isFocused());
        // The window is closed so the next pass opens a fresh one that reads the new level and
        // flag.
        rt::Close(&w);
    }
}

TEST_F(Hub, EachButtonOpensItsSettingsWindow)
{
    set_ini("SETUP", "FLAG", "U");
    // These three are closed as soon as they open, so the click returns and is_open reports false
    // for them.
    for (const char *modal : {"w_sethkq", "w_magopr", "w_chgpwd"})
        harness.on_open(QString::fromLatin1(modal), [](rt::Window &w) { rt::Close(&w); });
    w_setup &w = open_window<w_setup>("w_setup");
    EXPECT_EQ(w.Title(), " :::设置:::");
    const struct { rt::CommandButton *button; const char *caption, *window; bool staysOpen; } cases[] = {
        {&w.cb_2, "划卡器设置", "w_sethkq", false},
        {&w.cb_3, "操作员管理", "w_magopr", false},
        {&w.cb_1, "修改密码", "w_chgpwd", false},
        {&w.cb_7, "发卡参数设置", "w_setzkcs", true},
        {&w.cb_4, "修改系统参数", "w_updxtcs", true},
        {&w.cb_6, "FTP参数配置", "w_setftp", true},
        {&w.cb_8, "数据备份/恢复", "w_backup", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(c.button->Text(), QString::fromUtf8(c.caption));
        c.button->click();
        EXPECT_EQ(harness.opened().back(), c.window);
        EXPECT_EQ(harness.is_open(QString::fromLatin1(c.window)), c.staysOpen);
        EXPECT_TRUE(w.isOpen());
    }
    // The hub looks at no word the windows leave.
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_TRUE(harness.boxes().empty());
}

// The hub is modal; the windows it opens without waiting belong to it, so that they stand
// above it and take input beside it.
TEST_F(Hub, TheWindowsItOpensWithoutWaitingBelongToIt)
{
    set_ini("SETUP", "FLAG", "U");
    w_setup &w = open_window<w_setup>("w_setup");
    // The ownership checks below only mean something if the hub is the active modal window.
    ASSERT_EQ(QApplication::activeModalWidget(), &w);
    for (rt::CommandButton *b : {&w.cb_7, &w.cb_4, &w.cb_6, &w.cb_8}) {
        b->click();
        rt::Window *opened = harness.window(harness.opened().back());
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened->windowHandle(), nullptr);
        EXPECT_EQ(opened->windowHandle()->transientParent(), w.windowHandle()) << opened->name().toStdString();
    }
}

TEST_F(Hub, TheExitPictureTellsMainToRefreshTheTitleBar)
{
    // The word is cleared first so one left by an earlier window cannot satisfy the check.
    rt::message().StringParm.clear();
    w_setup &w = open_window<w_setup>("w_setup");
    w.p_2.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(rt::message().StringParm, "insert_ok");

    // Closed from its title bar it leaves no word.
    rt::message().StringParm.clear();
    w_setup &again = open_window<w_setup>("w_setup");
    rt::Close(&again);
    EXPECT_EQ(rt::message().StringParm, "");
}

// The shop's name changed in the system parameters reaches main's title when the hub is left.
TEST_F(Hub, MainsSettingsPictureLeadsToTheParametersAndMainShowsTheNewName)
{
    set_ini("SETUP", "FLAG", "U");
    main &m = harness.open<main>();
    ASSERT_EQ(m.st_1.Text(), "会员客户积分管理系统");
    // This handler runs inside main's click on p_6, so the whole edit and exit happen before that
    // click returns.
    harness.on_open<w_setup>([this](w_setup &hub) {
        hub.cb_4.click();
        auto *params = dynamic_cast<w_updxtcs *>(harness.window("w_updxtcs"));
        ASSERT_NE(params, nullptr);
        ASSERT_EQ(params->dw_1.editItem(1, "name", "东门店"), 1);
        // The answer is queued before p_1 is clicked so the box that saving raises is answered
        // with Ok.
        harness.answer_next("提示", rt::Ok);
        params->p_1.click();
        hub.p_2.click();
    });
    m.p_6.click();
    EXPECT_EQ(last_box(), "提示 / 更改系统参数成功!");
    EXPECT_EQ(xt_name, "东门店");
    // main's title changes only after a tick, not at the moment the hub closes.
    harness.tick();
    EXPECT_EQ(m.st_1.Text(), "东门店客户积分管理系统");
    // By now the word the exit picture left has been cleared.
    EXPECT_EQ(rt::message().StringParm, "");
}

} // namespace
