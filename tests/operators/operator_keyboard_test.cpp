// An administrator adds an operator with the keyboard alone, and the new operator logs in.
#include "operator_window_fixture.h"

#include "app/mossgate.h"
#include "operators/w_magopr.h"
#include "operators/w_prems.h"
#include "runtime/application.h"
#include "runtime/keyboard.h"

namespace {

class OperatorByKeyboard : public optest::OperatorWindows {
protected:
    QString focused(rt::Window &w) const { return w.focusedControl() ? w.focusedControl()->name() : QString(); }
    void tab(int times)
    {
        for (int i = 0; i < times; ++i) harness.press(rt::KeyTab);
    }
};

TEST_F(OperatorByKeyboard, AnOperatorAddedWithTheKeyboardLogsIn)
{
    harness.on_open(QStringLiteral("w_prems"), [this](rt::Window &w) {
        EXPECT_EQ(focused(w), "sle_1");
        harness.type_keys(QStringLiteral("0200"));
        tab(1);   // the code is free: on to the name
        EXPECT_EQ(focused(w), "sle_2");
        harness.type_keys(QStringLiteral("Li"));
        tab(1);
        harness.type_keys(QStringLiteral("pw2"));
        tab(1);
        harness.type_keys(QStringLiteral("pw2"));
        tab(4);   // the save and exit buttons, the code, then the level
        EXPECT_EQ(focused(w), "ddlb_1");
        harness.press(rt::KeyDownArrow);   // 管理员
        harness.press(rt::KeyDownArrow);   // 主管
        tab(4);   // name, password, confirmation, save
        EXPECT_EQ(focused(w), "cb_1");
        harness.answer_next(QStringLiteral("提示："), rt::Ok);
        harness.press(rt::KeySpaceBar);
    });
    harness.open(QStringLiteral("w_magopr"));
    tab(1);   // from 查看操作员 to 增加操作员
    harness.press(rt::KeySpaceBar);
    EXPECT_EQ(shown(), (optest::Boxes{{"提示：", "已成功添加操作员Li"}}));
    EXPECT_EQ(oper("lev", "0200"), "0");
    EXPECT_EQ(oper("prems", "0200"), "11110000");

    // A new run: the new operator logs in with the keyboard.
    rt::Application::instance().reset();
    rt::sqlca().disconnect();
    harness.start([] {
        the_application().create();
        the_application().open(QString());
    });
    ASSERT_TRUE(harness.is_open(QStringLiteral("w_login")));
    harness.type_keys(QStringLiteral("0200"));
    harness.press(rt::KeyEnter);
    harness.type_keys(QStringLiteral("pw2"));
    harness.press(rt::KeyEnter);
    harness.press(rt::KeyEnter);
    EXPECT_TRUE(harness.is_open(QStringLiteral("main")));
    EXPECT_EQ(g_oprid, "0200");
    EXPECT_EQ(g_name, "Li");
}

} // namespace
