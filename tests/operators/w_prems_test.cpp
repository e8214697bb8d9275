// The operator editor: level presets, the code check and load, and both saves.
#include "operator_window_fixture.h"

#include "operators/w_prems.h"
#include "runtime/message.h"

namespace {

using optest::Boxes;

class Editor : public optest::OperatorWindows {
protected:
    w_prems &open_editor(const char *mode)
    {
        // The mode word travels as the window's parm.
        auto *editor = dynamic_cast<w_prems *>(harness.open(QStringLiteral("w_prems"), QString::fromLatin1(mode)));
        if (!editor) throw std::runtime_error("w_prems did not open");
        return *editor;
    }
    // Writes one character per box, 1 if ticked and 0 if not, followed by x when the box is
    // disabled. So eight locked, ticked boxes read "1x" eight times.
    static QString boxes_text(w_prems &w)
    {
        QString s;
        for (rt::CheckBox *c : {&w.cbx_1, &w.cbx_2, &w.cbx_3, &w.cbx_4, &w.cbx_5, &w.cbx_6, &w.cbx_7, &w.cbx_8})
        {
            s += c->Checked() ? u'1' : u'0';
            if (!c->Enabled()) s += u'x';
        }
        return s;
    }
    void fill(w_prems &w, const char *code, const char *name, const char *pwd, const char *pwd2, const char *level)
    {
        w.sle_1.setText(QString::fromUtf8(code));
        w.sle_2.setText(QString::fromUtf8(name));
        w.sle_3.setText(QString::fromUtf8(pwd));
        w.sle_4.setText(QString::fromUtf8(pwd2));
        // An empty level deselects through SelectItem(0), which is what the missing-level refusal
        // relies on.
        if (*level) w.ddlb_1.choose(QString::fromUtf8(level));
        else w.ddlb_1.SelectItem(0);
    }
};

TEST_F(Editor, TheModeWordNamesTheWindow)
{
    const struct { const char *mode, *title; } cases[] = {
        {"oper_add", "增加操作员"}, {"oper_upd", "修改操作员信息"}, {"", "操作员设置"},
    };
    for (const auto &c : cases) {
        w_prems &w = open_editor(c.mode);
        EXPECT_EQ(w.Title(), QString::fromUtf8(c.title));
        rt::Close(&w);
    }
}

TEST_F(Editor, ALevelPresetsAndLocksItsPermissions)
{
    w_prems &w = open_editor("oper_add");
    // The administrator level ticks and locks all eight boxes, and the query clerk clears and
    // locks them. The other two presets leave the boxes enabled, and the last row shows that
    // choosing supervisor after query clerk unlocks them again.
    const struct { const char *level, *boxes; } cases[] = {
        {"管理员", "1x1x1x1x1x1x1x1x"},
        {"主管", "11110000"},
        {"操作员", "10100000"},
        {"查询员", "0x0x0x0x0x0x0x0x"},
        {"主管", "11110000"},   // unlocked again
    };
    for (const auto &c : cases) {
        w.ddlb_1.choose(QString::fromUtf8(c.level));
        EXPECT_EQ(boxes_text(w), QString::fromLatin1(c.boxes)) << c.level;
    }
}

TEST_F(Editor, AddModeChecksTheCodeWhenItIsLeft)
{
    w_prems &w = open_editor("oper_add");
    // The reply is scripted before typing. "123" has three characters and draws the length
    // refusal.
    harness.answer_next(QStringLiteral("错误!"), rt::Ok);
    w.sle_1.type(QStringLiteral("123"));
    w.sle_1.pressEnter();
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    // type replaces the text. " 001" has four characters but matches no stored code, so the focus
    // moves on to the name.
    w.sle_1.type(QStringLiteral(" 001"));   // four characters, and " 001" is no operator
    w.sle_1.pressEnter();
    EXPECT_TRUE(w.sle_2.isFocused());
    w.sle_1.type(QStringLiteral("0001"));
    w.sle_1.pressEnter();
    EXPECT_EQ(shown(), (Boxes{{"错误!", "操作员号码必须为4位!"}, {"提示：", "操作员已存在，重新增加"}}));
    EXPECT_TRUE(w.sle_1.isFocused());
    // The existing code is left selected in the code field for retyping.
    EXPECT_EQ(w.sle_1.SelectedText(), QStringLiteral("0001"));
}

TEST_F(Editor, TheSaveRefusesIncompleteEntriesInOrder)
{
    w_prems &w = open_editor("oper_add");
    // The checks run in order: code, name, password, level, then confirmation. Fields holding only
    // blanks count as empty, so "  " stops at the password before the confirmation is compared.
    const struct { const char *code, *name, *pwd, *pwd2, *level, *text; } cases[] = {
        {" ", "n", "p", "p", "主管", "请填写操作员代码！"},
        {"0100", " ", "p", "p", "主管", "请填写操作员姓名！"},
        {"0100", "n", "  ", "", "主管", "请设置操作员密码！"},
        {"0100", "n", "p", "p", "", "请填写操作员级别！"},
        {"0100", "n", "p", "", "主管", "两次密码不一致，请重新填写！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        harness.clear_boxes();
        fill(w, c.code, c.name, c.pwd, c.pwd2, c.level);
        harness.answer_next(QStringLiteral("错误！"), rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(shown(), (Boxes{{"错误！", QString::fromUtf8(c.text)}}));
        EXPECT_TRUE(w.isOpen());
    }
    // None of the refusals stored row 0100.
    EXPECT_EQ(oper("count(*)", "0100"), "0");
}

TEST_F(Editor, AnAddStoresThePermissionsOfTheLevelAndCommits)
{
    // Stored strings have eight characters. The supervisor preset 11110000 with boxes 2 and 3
    // unticked gives 10010000.
    const struct { const char *level, *lev, *prems; } cases[] = {
        {"管理员", "9", "11111111"},
        {"查询员", "1", "00000000"},
        {"主管", "0", "10010000"},   // the boxes ticked below
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        w_prems &w = open_editor("oper_add");
        // The zero-padded counter gives codes 0101, 0102 and 0103.
        const QString code = QStringLiteral("01%1").arg(++n, 2, 10, QLatin1Char('0'));
        // Name and password are stored trimmed. The confirmation "pw" equals the trimmed " pw ",
        // so trimming happens before the comparison.
        fill(w, code.toUtf8().constData(), " 新人 ", " pw ", "pw", c.level);
        if (QString::fromUtf8(c.level) == u"主管") {
            for (rt::CheckBox *b : {&w.cbx_2, &w.cbx_3}) b->click();   // untick two of the preset
        }
        harness.clear_boxes();
        harness.answer_next(QStringLiteral("提示："), rt::Ok);
        w.cb_1.click();
        EXPECT_EQ(shown(), (Boxes{{"提示：", "已成功添加操作员新人"}}));
        EXPECT_FALSE(w.isOpen());
        const QByteArray id = code.toUtf8();
        EXPECT_EQ(oper("name", id), "新人");
        EXPECT_EQ(oper("passwd", id), "pw");
        EXPECT_EQ(oper("lev", id), c.lev);
        EXPECT_EQ(oper("flag", id), "0");
        EXPECT_EQ(oper("prems", id), c.prems);
        // kkdate takes the harness's date set in the fixture.
        EXPECT_EQ(oper("substr(kkdate, 1, 10)", id), "2026-03-04");
    }
}

// The existence test looks for the code as the insert stores it.
TEST_F(Editor, AnAddOfATakenCodeIsRefusedEvenWithBlanksAround)
{
    w_prems &w = open_editor("oper_add");
    // The leading blank is trimmed as the insert would trim it, so 0001 is found taken.
    fill(w, " 0001", "x", "p", "p", "主管");
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(shown(), (Boxes{{"提示：", "操作员0001已存在，重新增加!"}}));
    // Focus returns to the code, and the existing row keeps its name.
    EXPECT_TRUE(w.sle_1.isFocused());
    EXPECT_EQ(oper("name", "0001"), "张三");
}

TEST_F(Editor, UpdateModeLoadsAnOperatorAndLocksTheCode)
{
    w_prems &w = open_editor("oper_upd");
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.sle_1.type(QStringLiteral("7777"));
    w.sle_1.pressEnter();
    EXPECT_EQ(shown(), (Boxes{{"提示：", "操作员不存在，重新输入"}}));
    // An unknown code leaves the field editable for another try.
    EXPECT_TRUE(w.sle_1.Enabled());

    // 0002's seven-character string leaves box 8 unticked. 0003's NULL string loads as all
    // unticked with no box. Levels 1 and 9 lock their preset boxes.
    const struct { const char *code, *name, *level, *boxes; } cases[] = {
        {"0002", "李四", "主管", "11110000"},        // seven-character string
        {"0003", "王五", "主管", "00000000"},        // NULL string
        {"0004", "赵六", "查询员", "0x0x0x0x0x0x0x0x"},
        {"9999", "系统管理员", "管理员", "1x1x1x1x1x1x1x1x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // The first case reuses the window still open after the 7777 refusal.
        w_prems &e = c.code == std::string("0002") ? w : open_editor("oper_upd");
        e.sle_1.type(QString::fromLatin1(c.code));
        e.sle_1.pressEnter();
        EXPECT_FALSE(e.sle_1.Enabled());
        EXPECT_EQ(e.sle_2.Text(), QString::fromUtf8(c.name));
        EXPECT_EQ(e.ddlb_1.Text(), QString::fromUtf8(c.level));
        EXPECT_EQ(boxes_text(e), QString::fromLatin1(c.boxes));
        // The confirmation is filled to match the loaded password, so a save without retyping
        // passes the confirmation check.
        EXPECT_EQ(e.sle_3.Text(), e.sle_4.Text());
        EXPECT_TRUE(e.sle_2.isFocused());
        rt::Close(&e);
    }
}

// A change reported as done is committed: a later rollback anywhere cannot undo it.
TEST_F(Editor, AnUpdateIsCommittedBeforeItIsReported)
{
    w_prems &w = open_editor("oper_upd");
    w.sle_1.type(QStringLiteral("0001"));
    w.sle_1.pressEnter();
    w.sle_2.setText(QStringLiteral("张三丰"));
    w.ddlb_1.choose(QStringLiteral("主管"));
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(shown(), (Boxes{{"提示：", "已成功修改操作员信息【张三丰】"}}));
    EXPECT_FALSE(w.isOpen());
    // The rollback comes after the report and cannot undo the update. The permissions follow the
    // supervisor preset, while flag and kkdate keep their old values.
    rt::sqlca().rollback();
    EXPECT_EQ(oper("name", "0001"), "张三丰");
    EXPECT_EQ(oper("prems", "0001"), "11110000");
    EXPECT_EQ(oper("lev", "0001"), "0");
    EXPECT_EQ(oper("flag", "0001"), "0");
    EXPECT_EQ(oper("substr(kkdate, 1, 10)", "0001"), "2020-01-02");
}

TEST_F(Editor, AnUpdateThatChangesNoOperatorIsAFailure)
{
    // No operator was loaded: the code in the field names nobody.
    w_prems &w = open_editor("oper_upd");
    // fill sets the code without pressing Enter, so no operator is loaded and the update matches
    // no row.
    fill(w, "7777", "x", "p", "p", "主管");
    harness.answer_next(QStringLiteral("提示："), rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(shown(), (Boxes{{"提示：", "修改操作员信息不成功！"}}));
    EXPECT_EQ(harness.boxes().back().icon, rt::Icon::Exclamation);
    // Even the failed update closes the window.
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(oper("count(*)", "7777"), "0");
}

TEST_F(Editor, WithoutAModeWordNothingIsWritten)
{
    // With no mode word the save neither writes nor shows a box.
    w_prems &w = open_editor("");
    fill(w, "0100", "n", "p", "p", "主管");
    w.cb_1.click();
    EXPECT_TRUE(harness.boxes().empty());
    EXPECT_TRUE(w.isOpen());
    EXPECT_EQ(oper("count(*)", "0100"), "0");
}

} // namespace
