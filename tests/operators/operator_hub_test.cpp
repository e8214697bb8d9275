// The operator management hub, the operator list and the password change.
#include "operator_window_fixture.h"

#include "operators/w_chgpwd.h"
#include "operators/w_magopr.h"
#include "operators/w_viewczy.h"
#include "runtime/message.h"

namespace {

using optest::Boxes;

// Adds nothing to the fixture: each test runs in the seeded session logged in as 9999.
class Hub : public optest::OperatorWindows {};

TEST_F(Hub, EachButtonOpensItsWindowWithItsModeWord)
{
    std::vector<QString> seen;
    for (const char *name : {"w_prems", "w_retireczy", "w_reuseczy"}) {
        // Each hooked window records its name and its parm and is closed at once, so the hub takes
        // the next click.
        harness.on_open(QString::fromLatin1(name), [&seen](rt::Window &w) {
            seen.push_back(w.name() + u' ' + w.parm());
            rt::Close(&w);
        });
    }
    // The dynamic_cast checks that the name builds a w_magopr, and a null result stops the test.
    auto *hub = dynamic_cast<w_magopr *>(harness.open(QStringLiteral("w_magopr")));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->Title(), QStringLiteral("操作员管理"));
    EXPECT_TRUE(hub->cb_3.isFocused());   // the first button of the column
    // Click order cb_1, cb_4, cb_2, cb_5 matches the expected list: add and update both open
    // w_prems and differ only by mode word, while retire and reuse get an empty parm, hence the
    // trailing space.
    hub->cb_1.click();
    hub->cb_4.click();
    hub->cb_2.click();
    hub->cb_5.click();
    EXPECT_EQ(seen, (std::vector<QString>{"w_prems oper_add", "w_prems oper_upd", "w_retireczy ", "w_reuseczy "}));

    // The list is modeless: the hub stays usable beside it.
    hub->cb_3.click();
    // w_viewczy was not hooked, so it stays open beside the hub.
    EXPECT_TRUE(harness.is_open(QStringLiteral("w_viewczy")));
    EXPECT_TRUE(hub->isOpen());
    // p_2 closes the hub itself.
    hub->p_2.click();
    EXPECT_FALSE(hub->isOpen());
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(Hub, TheListShowsLevelAndStateByNameAndNoSecrets)
{
    auto *list = dynamic_cast<w_viewczy *>(harness.open(QStringLiteral("w_viewczy")));
    ASSERT_NE(list, nullptr);
    rt::DataWindow &dw = list->dw_1;
    // Five rows: 9999 plus the four rows seeded by the fixture.
    ASSERT_EQ(dw.RowCount(), 5);
    std::map<QString, QString> rows;
    // Rows are keyed by raw id. The display text turns the lev and flag codes into names, so row
    // 0002, with level 0 and state 1, shows the supervisor and closed-account names.
    for (long r = 1; r <= dw.RowCount(); ++r)
        rows[dw.GetItemString(r, "id")] = dw.getDisplayText(r, "name") + u'|' + dw.getDisplayText(r, "lev") + u'|'
                                          + dw.getDisplayText(r, "flag");
    EXPECT_EQ(rows["9999"], "系统管理员|管理员|正常");
    EXPECT_EQ(rows["0001"], "张三|操作员|正常");
    EXPECT_EQ(rows["0002"], "李四|主管|销户");
    EXPECT_EQ(rows["0003"], "王五|主管|停用");
    EXPECT_EQ(rows["0004"], "赵六|查询员|正常");
    // Describe answers "!" for a column the list's data object lacks, so neither the password nor
    // the permission string is retrieved.
    EXPECT_EQ(dw.Describe("passwd.name"), "!");
    EXPECT_EQ(dw.Describe("prems.name"), "!");
    list->p_1.click();
    EXPECT_FALSE(list->isOpen());
}

TEST_F(Hub, AnEmptyTableGivesAnEmptyList)
{
    // The delete is committed before the window opens, so the list retrieves from an empty table.
    rt::sqlca().execute("delete from oper");
    rt::sqlca().commit();
    auto *list = dynamic_cast<w_viewczy *>(harness.open(QStringLiteral("w_viewczy")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dw_1.RowCount(), 0);
}

class PasswordChange : public optest::OperatorWindows {
protected:
    w_chgpwd &open_window()
    {
        // It throws rather than using ASSERT, because a gtest ASSERT cannot appear in a function
        // that returns a reference.
        auto *w = dynamic_cast<w_chgpwd *>(harness.open(QStringLiteral("w_chgpwd")));
        if (!w) throw std::runtime_error("w_chgpwd did not open");
        return *w;
    }
    // sle_3 takes the old password, sle_1 the new one and sle_2 the confirmation. p_2 submits.
    void attempt(w_chgpwd &w, const char *old, const char *new1, const char *new2)
    {
        w.sle_3.setText(QString::fromUtf8(old));
        w.sle_1.setText(QString::fromUtf8(new1));
        w.sle_2.setText(QString::fromUtf8(new2));
        w.p_2.click();
    }
};

TEST_F(PasswordChange, RefusalsKeepTheWindowAndThePassword)
{
    // The old password is compared untrimmed, so a trailing blank is wrong. The confirmation
    // mismatch also counts a trailing blank. A new password of blanks only is refused as empty.
    // Titles differ in their exclamation mark, so each scripted answer names its exact title.
    const struct { const char *old, *new1, *new2, *title, *text, *focus; } cases[] = {
        {"407362 ", "n", "n", "错误!", "原密码错误!", "sle_3"},    // the old one compared as typed
        {"407362", "n", "n ", "错误!", "两次密码输入不一致!", "sle_2"},
        {"407362", "", "", "错误！", "请设置操作员密码！", "sle_1"},   // would lock the operator out
        {"407362", "  ", "  ", "错误！", "请设置操作员密码！", "sle_1"},
    };
    w_chgpwd &w = open_window();
    EXPECT_TRUE(w.sle_3.isFocused());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        harness.clear_boxes();
        harness.answer_next(QString::fromUtf8(c.title), rt::Ok);
        attempt(w, c.old, c.new1, c.new2);
        EXPECT_EQ(shown(), (Boxes{{c.title, c.text}}));
        EXPECT_TRUE(w.isOpen());
        // After each refusal the focus moves to the field at fault.
        EXPECT_EQ(w.focusedControl() ? w.focusedControl()->name() : QString(), QString::fromLatin1(c.focus));
    }
    // The stored password is unchanged after all four refusals.
    EXPECT_EQ(oper("passwd", "9999"), "407362");
}

TEST_F(PasswordChange, TheNewPasswordIsStoredTrimmedAndIsTheOldOneNextTime)
{
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w_chgpwd &w = open_window();
    // The trailing blank is trimmed before storing, and identical entries pass the confirmation
    // check.
    attempt(w, "407362", "new ", "new ");
    EXPECT_EQ(shown(), (Boxes{{"提示：", "修改操作员密码 成功!"}}));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(oper("passwd", "9999"), "new");

    harness.clear_boxes();
    harness.answer_next(QStringLiteral("错误!"), rt::Ok);
    w_chgpwd &again = open_window();
    // The earlier password is now refused. The window stays open and is reused for the next
    // attempt.
    attempt(again, "407362", "x", "x");
    EXPECT_EQ(shown(), (Boxes{{"错误!", "原密码错误!"}}));
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    attempt(again, "new", "x", "x");
    EXPECT_EQ(oper("passwd", "9999"), "x");
}

TEST_F(PasswordChange, ANullStoredPasswordLetsAnyOldOneThrough)
{
    // Row 0004 was seeded with a NULL password, so any old entry is accepted.
    g_oprid = QStringLiteral("0004");
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    attempt(open_window(), "anything", "p4", "p4");
    EXPECT_EQ(oper("passwd", "0004"), "p4");
}

TEST_F(PasswordChange, AnOperatorWhoseRowIsGoneIsToldItFailed)
{
    // No row 0404 exists, and g_passwd is cleared so the empty old entry matches. The update then
    // changes nothing, the failure is reported and the window still closes.
    g_oprid = QStringLiteral("0404");
    g_passwd = QString();
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w_chgpwd &w = open_window();
    attempt(w, "", "p", "p");
    EXPECT_EQ(shown(), (Boxes{{"提示：", "修改操作员密码失败!"}}));
    EXPECT_FALSE(w.isOpen());
}

TEST_F(PasswordChange, LeavingWritesNothing)
{
    w_chgpwd &w = open_window();
    w.sle_3.setText(QStringLiteral("407362"));
    w.sle_1.setText(QStringLiteral("n"));
    w.sle_2.setText(QStringLiteral("n"));
    // p_1 leaves without a box or a write.
    w.p_1.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(oper("passwd", "9999"), "407362");
    EXPECT_TRUE(harness.boxes().empty());
}

} // namespace

namespace {

// Holds a window name, its expected title, and pairs of control name and expected text.
struct Shown {
    const char *window, *title;
    std::vector<std::pair<const char *, const char *>> texts;   // control, text
};

class OperatorWindowsOpen : public optest::OperatorWindows {};

// Each window opens by its name with its title and the captions of its table.
TEST_F(OperatorWindowsOpen, EachWindowShowsItsTitleAndCaptions)
{
    // Some titles carry blanks and colons and are compared exactly. dw_1's text is its data object
    // name.
    const Shown cases[] = {
        {"w_magopr", "操作员管理", {{"cb_3", "查看操作员"}, {"cb_1", "增加操作员"}, {"cb_4", "修改操作员"},
                                    {"cb_2", "停用操作员"}, {"cb_5", "启用操作员"}}},
        {"w_viewczy", " :::查看操作员::: ", {{"dw_1", "d_oper"}}},
        {"w_chgpwd", " :::修改操作员密码::: ", {{"st_3", "请输入原密码"}, {"st_1", "请输入新密码"}, {"st_2", "再次输入密码"}}},
        {"w_prems", "操作员设置", {{"st_1", "操作员代码"}, {"st_5", "姓名"}, {"st_2", "级别"}, {"gb_1", "权限设置 "},
                                   {"cbx_7", "磁卡重写磁"}, {"cbx_8", "查询所有卡信息"}, {"st_3", "首次输入密码"},
                                   {"st_4", "确认输入密码"}, {"cb_1", "确定"}, {"cb_2", "退出"}}},
        {"w_retireczy", " :::停用操作员::: ", {{"st_1", "请输入停用操作代码"}}},
        {"w_reuseczy", " :::启用操作员::: ", {{"st_1", "请输入启用操作代码"}}},
        {"w_addczy", " :::增加操作员::: ", {{"st_1", "操作员编号"}, {"st_2", "操作员姓名"}, {"st_3", "操作员级别"},
                                            {"st_4", "请输入密码"}, {"st_5", "再次输入密码"}}},
    };
    for (const Shown &c : cases) {
        SCOPED_TRACE(c.window);
        // Opened with no parm, so w_prems shows its default title.
        rt::Window *w = harness.open(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Title(), QString::fromUtf8(c.title));
        for (const auto &[control, text] : c.texts) {
            rt::Control *ctl = w->control(QString::fromLatin1(control));
            ASSERT_NE(ctl, nullptr) << control;
            EXPECT_EQ(ctl->Text(), QString::fromUtf8(text)) << control;
        }
        // Each window is closed before the next one opens.
        rt::Close(w);
    }
}

} // namespace
