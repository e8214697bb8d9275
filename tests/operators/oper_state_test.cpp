// Disabling and re-enabling operators, and the add-operator window.
#include "operator_window_fixture.h"

#include "operators/w_addczy.h"
#include "operators/w_retireczy.h"
#include "operators/w_reuseczy.h"

namespace {

using optest::Boxes;

// Both the disable and the enable window are expected to be an oper_state_window, so one fixture
// drives them through sle_1, p_1 and p_2.
class OperState : public optest::OperatorWindows {
protected:
    oper_state_window &open_window(const char *name)
    {
        // A window that fails to open or has another type throws, so a case stops there instead of
        // using a null window.
        auto *w = dynamic_cast<oper_state_window *>(harness.open(QString::fromLatin1(name)));
        if (!w) throw std::runtime_error("window did not open");
        return *w;
    }
};

TEST_F(OperState, TheCodeIsCheckedWhenItIsLeft)
{
    oper_state_window &w = open_window("w_retireczy");
    EXPECT_EQ(w.Title(), QStringLiteral(" :::停用操作员::: "));
    EXPECT_TRUE(w.sle_1.isFocused());
    // Codes of three and five characters fail the length check with an error box; four-character
    // codes that match no operator get a notice box.
    const struct { const char *code, *title, *text; } cases[] = {
        {"123", "错误!", "操作员号码必须为4位!"},
        {"12345", "错误!", "操作员号码必须为4位!"},
        {"一二三四", "提示：", "操作员不存在!"},   // four characters pass the length rule
        {"7777", "提示：", "操作员不存在!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        harness.clear_boxes();
        harness.answer_next(QString::fromUtf8(c.title), rt::Ok);
        w.sle_1.type(QString::fromUtf8(c.code));
        w.sle_1.pressEnter();
        EXPECT_EQ(shown(), (Boxes{{c.title, c.text}}));
        // After each refusal sle_1 keeps the focus with the whole code selected, so the next entry
        // types over it.
        EXPECT_TRUE(w.sle_1.isFocused());
        EXPECT_EQ(w.sle_1.SelectedText(), QString::fromUtf8(c.code));
    }
    harness.clear_boxes();
    // An existing code passes with no box.
    w.sle_1.type(QStringLiteral("0001"));
    w.sle_1.pressEnter();
    EXPECT_TRUE(harness.boxes().empty());
}

TEST_F(OperState, DisablingAndEnablingWriteTheStateAndCommit)
{
    // Blanks around the code are trimmed before the update; disabling writes flag 2 and enabling
    // writes 0, whatever the flag was before.
    const struct { const char *window, *code, *flag, *text; } cases[] = {
        {"w_retireczy", " 0001 ", "2", "停用操作员 0001成功!"},
        {"w_retireczy", "0003", "2", "停用操作员 0003成功!"},   // disabled already
        {"w_reuseczy", "0002", "0", "启用操作员 0002成功!"},    // closed: enabled all the same
        {"w_reuseczy", "0001", "0", "启用操作员 0001成功!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.window) + c.code);
        harness.clear_boxes();
        oper_state_window &w = open_window(c.window);
        w.sle_1.setText(QString::fromUtf8(c.code));
        harness.answer_next(QStringLiteral("提示："), rt::Ok);
        w.p_2.click();
        EXPECT_EQ(shown(), (Boxes{{"提示：", c.text}}));
        EXPECT_FALSE(w.isOpen());
        // The id is trimmed the same way before it is read back.
        const QByteArray id = QString::fromUtf8(c.code).trimmed().toUtf8();
        EXPECT_EQ(oper("flag", id), c.flag);
    }
}

// A code that matches no operator changed nothing and is not reported as done.
TEST_F(OperState, ACodeOfNoOperatorIsAFailureAndRollsBack)
{
    // An uncommitted change to another operator comes first; finding it undone shows that the
    // failed save rolled back the whole transaction.
    rt::sqlca().execute("update oper set name = 'pending' where id = '0001'");
    oper_state_window &w = open_window("w_reuseczy");
    w.sle_1.setText(QStringLiteral("7777"));
    harness.answer_next(QStringLiteral("Asdfasdf"), rt::Ok);
    w.p_2.click();
    EXPECT_EQ(shown(), (Boxes{{"Asdfasdf", "启用操作员 7777失败!"}}));
    // Unlike a success, a failure keeps the window open with the code still in sle_1.
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(w.sle_1.Text(), QStringLiteral("7777"));
    EXPECT_EQ(oper("name", "0001"), "张三");
    // The window goes on: the next code is tried without reopening it.
    w.sle_1.setText(QStringLiteral("0003"));
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.p_2.click();
    EXPECT_EQ(oper("flag", "0003"), "0");
}

TEST_F(OperState, LeavingWritesNothing)
{
    oper_state_window &w = open_window("w_retireczy");
    w.sle_1.setText(QStringLiteral("0001"));
    // p_1 closes without saving, so 0001 keeps flag 0.
    w.p_1.click();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(oper("flag", "0001"), "0");
}

class AddOperator : public optest::OperatorWindows {
protected:
    w_addczy &open_window()
    {
        auto *w = dynamic_cast<w_addczy *>(harness.open(QStringLiteral("w_addczy")));
        if (!w) throw std::runtime_error("w_addczy did not open");
        return *w;
    }
    // The text expected when sle_3 gains focus from another field, and again after a refused
    // level.
    static QString help() { return QStringLiteral("请选择 \r0.高级操作员(无使用积分功能；有添加积分、有积分卡发放功能) \r1.查询(只有查询功能)\r8.一般操作员(无使用积分、无添加积分功能；有积分卡发放功能)\r9.主管(系统所有功能)"); }
};

TEST_F(AddOperator, TheLevelHelpComesUpOnEnteringTheLevelFieldOnly)
{
    w_addczy &w = open_window();
    EXPECT_TRUE(w.sle_1.isFocused());
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.sle_3.focus();
    EXPECT_EQ(shown(), (Boxes{{"提示：", help()}}));
    w.sle_3.onGetFocus();   // the focus coming back from the box: no second box
    EXPECT_EQ(harness.boxes().size(), 1u);
    // Leaving for sle_2 and coming back counts as a new entry, so the help appears a second time.
    w.sle_2.focus();
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.sle_3.focus();
    EXPECT_EQ(harness.boxes().size(), 2u);
}

TEST_F(AddOperator, ALevelOtherThan0189IsRefusedAndTheHelpShownAgain)
{
    w_addczy &w = open_window();
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.sle_3.focus();
    // Each of these, 09 and a included, is accepted without a box and stays in the field as typed.
    for (const char *ok : {"0", "1", "8", "9", "09", "a"}) {
        w.sle_3.type(QString::fromLatin1(ok));
        w.sle_3.pressEnter();
        EXPECT_EQ(w.sle_3.Text(), QString::fromLatin1(ok));
    }
    EXPECT_EQ(harness.boxes().size(), 1u);
    harness.clear_boxes();
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    // 5 is refused with a box that ends in the level list, then the help shows again; after that
    // the field is emptied and keeps the focus.
    w.sle_3.type(QStringLiteral("5"));
    w.sle_3.pressEnter();
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_TRUE(harness.boxes()[0].text.endsWith(QStringLiteral("9.主管(系统所有功能)，重新输入!")));
    EXPECT_EQ(harness.boxes()[1].text, help());
    EXPECT_EQ(w.sle_3.Text(), QString());
    EXPECT_TRUE(w.sle_3.isFocused());
}

TEST_F(AddOperator, TheSaveRefusesIncompleteEntries)
{
    w_addczy &w = open_window();
    // Each case leaves exactly one entry wrong; a level of a single blank counts as missing.
    const struct { const char *code, *name, *lev, *pwd, *pwd2, *text; } cases[] = {
        {"", "n", "8", "p", "p", "请填写操作员代码！"},
        {"0100", "", "8", "p", "p", "请填写操作员姓名！"},
        {"0100", "n", " ", "p", "p", "请填写操作员级别！"},
        {"0100", "n", "8", "", "", "请设置操作员密码！"},   // an empty password locks the operator out
        {"0100", "n", "8", "p", "q", "两次密码不一致，请重新填写！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        harness.clear_boxes();
        w.sle_1.setText(QString::fromUtf8(c.code));
        w.sle_2.setText(QString::fromUtf8(c.name));
        w.sle_3.setText(QString::fromUtf8(c.lev));
        w.sle_4.setText(QString::fromUtf8(c.pwd));
        w.sle_5.setText(QString::fromUtf8(c.pwd2));
        harness.answer_next(QStringLiteral("错误！"), rt::Ok);
        w.p_2.click();
        EXPECT_EQ(shown(), (Boxes{{"错误！", c.text}}));
        EXPECT_TRUE(w.isOpen());
    }
    // None of the refused saves added operator 0100.
    EXPECT_EQ(oper("count(*)", "0100"), "0");
}

TEST_F(AddOperator, AnAddStoresTheTrimmedValuesAndNoPermissionString)
{
    w_addczy &w = open_window();
    // Blanks around every entry, passwords included, are trimmed: " pw" and "pw " match and store
    // pw, and " 09 " stores 09.
    w.sle_1.setText(QStringLiteral(" 0100 "));
    w.sle_2.setText(QStringLiteral(" 小王 "));
    w.sle_3.setText(QStringLiteral(" 09 "));
    w.sle_4.setText(QStringLiteral(" pw"));
    w.sle_5.setText(QStringLiteral("pw "));
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.p_2.click();
    EXPECT_EQ(shown(), (Boxes{{"提示：", "已成功添加操作员小王"}}));
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(oper("name", "0100"), "小王");
    EXPECT_EQ(oper("passwd", "0100"), "pw");
    EXPECT_EQ(oper("lev", "0100"), "09");
    EXPECT_EQ(oper("flag", "0100"), "0");
    // The add writes no prems value; oper() reads it back as <null>.
    EXPECT_EQ(oper("prems", "0100"), "<null>");
    // Only the date part of kkdate is compared.
    EXPECT_EQ(oper("substr(kkdate, 1, 10)", "0100"), "2026-03-04");
}

TEST_F(AddOperator, ATakenCodeIsRefusedWithBlanksAroundIt)
{
    w_addczy &w = open_window();
    // The leading blank is trimmed before the taken-code check, so the message shows 0001, and the
    // existing operator's name is left untouched.
    w.sle_1.setText(QStringLiteral(" 0001"));
    w.sle_2.setText(QStringLiteral("x"));
    w.sle_3.setText(QStringLiteral("8"));
    w.sle_4.setText(QStringLiteral("p"));
    w.sle_5.setText(QStringLiteral("p"));
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.p_2.click();
    EXPECT_EQ(shown(), (Boxes{{"提示：", "操作员0001已存在，重新增加!"}}));
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(oper("name", "0001"), "张三");
}

} // namespace
