#include "runtime/clock.h"
#include "runtime/controls.h"
#include "runtime/dialogs.h"
#include "runtime/functions.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace {

TEST(LayoutUnits, ConvertToPixels)
{
    struct Case { int units; int across; int down; };
    const Case cases[] = {{0, 0, 0}, {32, 7, 8}, {4690, 1026, 1173}, {2932, 641, 733}, {1495, 327, 374}, {-32, -7, -8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(rt::unitsToPixelsX(c.units), c.across);
        EXPECT_EQ(rt::unitsToPixelsY(c.units), c.down);
    }
    // main's 4,690 x 2,932 units: the full width of a 1024-pixel screen (with its frame), and
    // 768 pixels down with the title bar.
    EXPECT_NEAR(rt::unitsToPixelsX(4690), 1024, 2);
    EXPECT_EQ(rt::pixelsToUnitsX(1024), 4681);
    EXPECT_EQ(rt::pixelsToUnitsY(768), 3072);
}

TEST(LayoutUnits, ColoursAsTheDefinitionsGiveThem)
{
    EXPECT_EQ(rt::colorFromLong(14981961), rt::rgb(73, 155, 228));
    EXPECT_EQ(rt::longFromColor(rt::rgb(255, 255, 0)), 65535);
    EXPECT_FALSE(rt::colorFromLong(-1).isValid());
}

TEST(MessageBoxDouble, RecordsEveryBoxAndAnswersByTitleInOrder)
{
    support::Harness harness;
    harness.strict_boxes(false);
    harness.answer_next("提示", rt::Cancel);
    harness.answer_next("", rt::Yes);
    EXPECT_EQ(rt::messagebox("注意", "是否写卡信息？", rt::Icon::Question, rt::Buttons::YesNo, 2), rt::Yes);
    EXPECT_EQ(rt::messagebox("提示", "请再次确认积分充值额:[10]分?", rt::Icon::Question, rt::Buttons::OkCancel), rt::Cancel);
    // Unscripted: the default button, recorded as such.
    EXPECT_EQ(rt::messagebox("提示", "卡号不存在!"), rt::Ok);
    EXPECT_EQ(rt::messagebox("提示！", "?", rt::Icon::Question, rt::Buttons::YesNo, 2), rt::No);
    ASSERT_EQ(harness.boxes().size(), 4u);
    const support::Box &b = harness.boxes()[0];
    EXPECT_EQ(b.title, "注意");
    EXPECT_EQ(b.text, "是否写卡信息？");
    EXPECT_EQ(b.icon, rt::Icon::Question);
    EXPECT_EQ(b.buttons, rt::Buttons::YesNo);
    EXPECT_EQ(b.defaultButton, 2);
    EXPECT_TRUE(b.scripted);
    EXPECT_FALSE(harness.boxes()[2].scripted);
    EXPECT_EQ(harness.boxes()[2].icon, rt::Icon::Information);
    EXPECT_EQ(harness.unused_answers(), 0u);
}

TEST(MessageBoxDouble, AnUnscriptedBoxFailsTheTest)
{
    support::Harness harness;
    EXPECT_NONFATAL_FAILURE(rt::messagebox("提示", "用户号不存在!"), "用户号不存在!");
}

TEST(MessageBoxDouble, AnAnswerNoBoxUsedFailsTheTestAtItsEnd)
{
    EXPECT_NONFATAL_FAILURE(
        {
            support::Harness harness;
            harness.answer_next("打印出错", rt::Ok);
        },
        "打印出错");
}

TEST(FileDialogDouble, AnswersInOrderAndCancelsWhenUnscripted)
{
    support::Harness harness;
    harness.answer_dialog(harness.path("out"));
    QString path = "C:\\My Documents\\lsz", file;
    EXPECT_EQ(rt::GetFileSaveName("导出", path, file, "xls", "Excel Files (*.xls),*.xls"), 1);
    EXPECT_EQ(path, harness.path("out.xls"));
    EXPECT_EQ(file, "out.xls");
    QString folder = "D:\\";
    EXPECT_EQ(rt::GetFolder("备份目录", folder), 0);
    EXPECT_EQ(folder, "D:\\");
    ASSERT_EQ(harness.dialogs().size(), 2u);
    EXPECT_EQ(harness.dialogs()[0].kind, rt::FileDialogRequest::Save);
    EXPECT_EQ(harness.dialogs()[0].extension, "xls");
    EXPECT_EQ(harness.dialogs()[1].kind, rt::FileDialogRequest::Folder);
}

// The file the operator chose is named as it stands: a backslash is part of its name.
TEST(FileDialogDouble, TheChosenFileIsNamedAsItStands)
{
    support::Harness harness;
    harness.answer_dialog(harness.path("a\\b.xls"));
    QString path, file;
    EXPECT_EQ(rt::GetFileSaveName("导出", path, file, "xls", "Excel Files (*.xls),*.xls"), 1);
    EXPECT_EQ(path.toStdString(), harness.path("a\\b.xls").toStdString());
    EXPECT_EQ(file.toStdString(), "a\\b.xls");
}

TEST(ClockAndScreen, AreSetByTheTest)
{
    support::Harness harness;
    harness.set_now(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 900)));
    EXPECT_EQ(rt::now(), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    harness.advance(1);
    EXPECT_EQ(rt::today(), QDate(2025, 1, 1));
    rt::Sleep(1);
    EXPECT_EQ(rt::now(), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(harness.sleeps(), std::vector<double>{1.0});
    EXPECT_EQ(rt::screenSize(), QSize(1024, 768));
    harness.set_screen(1023, 768);
    EXPECT_EQ(rt::screenSize().width(), 1023);
}

TEST(GlobalFunctions, OneDeliverableDefinesAndTheOtherCallsByName)
{
    EXPECT_FALSE(rt::function<int(const QString &)>("f_test_export"));
    rt::defineFunction<int(const QString &)>("f_test_export", [](const QString &s) { return int(s.size()); });
    auto f = rt::function<int(const QString &)>("F_TEST_EXPORT");
    ASSERT_TRUE(f);
    EXPECT_EQ(f("abc"), 3);
    EXPECT_THROW(rt::function<int(int)>("f_test_export"), rt::RuntimeError);
    rt::defineFunction<int(const QString &)>("f_test_export", nullptr);
    EXPECT_FALSE(rt::functionExists("f_test_export"));
}

TEST(Pictures, FoundRelativeToTheWorkingFolderByTheScriptsNames)
{
    support::Harness harness{support::Options{false, false}};
    QDir().mkpath("image");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save("image/Lt_Button.png");
    EXPECT_EQ(rt::picturePath("image\\Lt_Button.png"), "image/Lt_Button.png");
    EXPECT_EQ(rt::picturePath("IMAGE\\lt_button.PNG"), harness.dir() + "/image/Lt_Button.png");
    EXPECT_FALSE(rt::loadPicture("image\\lt_button.png").isNull());
    EXPECT_EQ(rt::picturePath("image\\none.gif"), "");
}

// A backslash separates folders only in a name as the windows are written, relative to the
// working folder; a path from the root, built from the working folder or chosen by the
// operator, is taken as it stands, for a folder's name may hold a backslash.
TEST(Pictures, OnlyARelativeNameTakesItsBackslashesForSeparators)
{
    const struct {
        const char *name, *path;
    } cases[] = {
        {"image\\login.jpg", "image/login.jpg"},
        {"image\\sub\\x.gif", "image/sub/x.gif"},
        {"image/login.jpg", "image/login.jpg"},
        {"..\\image\\x.gif", "../image/x.gif"},
        {"/shop/a\\b/daru.ini", "/shop/a\\b/daru.ini"},
        {"/shop/a\\b\\c/help/index.html", "/shop/a\\b\\c/help/index.html"},
        {"/shop/trail\\", "/shop/trail\\"},
        {"/\\lead/image/x.gif", "/\\lead/image/x.gif"},
        {"/店\\积分/daru.ini", "/店\\积分/daru.ini"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt::nativePath(QString::fromUtf8(c.name)).toStdString(), c.path);
    }
}

// A window built from its table: stacking, radio groups and the table's own checks.
class w_table : public rt::Window {
public:
    w_table()
    {
        setSizeUnits(1495, 876);
        setBackColor(rt::rgb(73, 155, 228));
        create({
            RT_CONTROL(st_1).at(297, 724, 960, 56).text("缺省用户名：9999     口令：407362").font(rt::Font{"Tahoma", 9})
                .textColor(rt::rgb(255, 0, 255)).backColor(rt::rgb(166, 202, 240)),
            RT_CONTROL(rb_1).at(50, 50, 200, 60).text("男").tab(10),
            RT_CONTROL(rb_2).at(50, 150, 200, 60).text("女").tab(20),
            RT_CONTROL(rb_3).at(600, 50, 200, 60).text("公历").tab(30),
            RT_CONTROL(rb_4).at(600, 150, 200, 60).text("农历").tab(40),
            RT_CONTROL(gb_1).at(20, 10, 400, 300).text("性别"),
            RT_CONTROL(gb_2).at(560, 10, 400, 300).text("生日"),
            RT_CONTROL(p_bg).at(0, 0, 1486, 800),
        });
    }
    rt::StaticText st_1;
    rt::RadioButton rb_1, rb_2, rb_3, rb_4;
    rt::GroupBox gb_1, gb_2;
    rt::Picture p_bg;
};
RT_REGISTER_WINDOW(w_table);

TEST(WindowTable, BuildsTheWindowAsItsDefinitionReads)
{
    support::Harness harness;
    auto &w = harness.open<w_table>();
    EXPECT_EQ(w.size(), QSize(327, 219));
    // The first line of the table lies on top, the background picture at the bottom.
    EXPECT_EQ(w.childAt(w.st_1.widget()->geometry().center()), w.st_1.widget());
    EXPECT_EQ(w.childAt(QPoint(300, 150)), w.p_bg.widget());
    EXPECT_EQ(w.st_1.widget()->palette().color(QPalette::WindowText), rt::rgb(255, 0, 255));
    EXPECT_EQ(w.st_1.widget()->font().family(), "Tahoma");
    // Radio buttons in one group box exclude each other, not those of the other box.
    w.rb_1.click();
    w.rb_3.click();
    w.rb_2.click();
    EXPECT_FALSE(w.rb_1.Checked());
    EXPECT_TRUE(w.rb_2.Checked());
    EXPECT_TRUE(w.rb_3.Checked());
}

// A script may clear the checked button of a group box, so that none of it is checked; a
// click then checks one again and clears the others.
TEST(WindowTable, AScriptUnchecksTheCheckedButtonOfAGroup)
{
    support::Harness harness;
    auto &w = harness.open<w_table>();
    w.rb_2.click();
    w.rb_2.setChecked(false);
    EXPECT_FALSE(w.rb_1.Checked());
    EXPECT_FALSE(w.rb_2.Checked());
    w.rb_1.click();
    w.rb_2.setChecked(true);
    EXPECT_FALSE(w.rb_1.Checked());
    EXPECT_TRUE(w.rb_2.Checked());
}

} // namespace
