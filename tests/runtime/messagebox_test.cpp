// The width of a message box: its whole title stands on the window manager's title bar beside
// the bar's buttons, and a box whose title fits is no wider than its text makes it.
#include "runtime/controlstyle.h"
#include "runtime/messagebox.h"
#include "runtime/titlebar.h"
#include "support/harness.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Shown {
    QString title, text;
    rt::Icon icon;
    rt::Buttons buttons;
};

// The width of the box the program shows, taken once it stands on the screen, then closed.
int shownWidth(const Shown &s)
{
    support::app();
    const auto scripted = rt::setMessageBoxHandler(nullptr);
    int width = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        width = box->width();
        box->reject();
    });
    rt::messagebox(s.title, s.text, s.icon, s.buttons, 1);
    rt::setMessageBoxHandler(scripted);
    return width;
}

// The width of a plain box with the same contents and style, fitted to its text alone.
int widthForTextAlone(const Shown &s, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    support::app();
    QMessageBox box;
    box.setWindowTitle(s.title);
    box.setText(s.text);
    box.setIcon(icon);
    box.setStandardButtons(buttons);
    rt::useControlStyle(&box);
    box.show();
    QCoreApplication::processEvents();
    const int width = box.width();
    box.hide();
    return width;
}

int measured(const QString &title) { return QFontMetrics(rt::TitleBar::font()).horizontalAdvance(title); }

// The widest title text (as `measured`) that openbox shows whole on the bar of a window
// `windowWidth` wide: the title's place on the bar.
int titlePlace(int windowWidth) { return windowWidth - rt::TitleBar::aroundTitle(); }

TEST(MessageBox, AShortTextUnderALongTitleGivesABoxThatShowsTheWholeTitle)
{
    const Shown cases[] = {
        {QStringLiteral("备份数据库"), QStringLiteral("用户取消备份!"), rt::Icon::Information, rt::Buttons::Ok},
        {QStringLiteral("恢复数据库"), QStringLiteral("失败!"), rt::Icon::StopSign, rt::Buttons::Ok},
        {QStringLiteral("请确认是否删除当前选中的会员资料"), QStringLiteral("删除?"), rt::Icon::Question,
         rt::Buttons::YesNo},
        {QStringLiteral("Backup of the database"), QStringLiteral("OK"), rt::Icon::None, rt::Buttons::Ok},
    };
    for (const auto &c : cases) {
        const int width = shownWidth(c);
        ASSERT_GT(width, 0) << c.title.toStdString() << ": no box was shown";
        EXPECT_GE(titlePlace(width), measured(c.title))
            << c.title.toStdString() << ": a box " << width << " wide cuts its title";
    }
}

TEST(MessageBox, ABoxWhoseTitleFitsIsAsWideAsItsTextMakesIt)
{
    const Shown wide{QStringLiteral("提示"),
                     QStringLiteral("积分清零将是一个不可恢复的操作，请确认数据已备份！是否继续？"), rt::Icon::Question,
                     rt::Buttons::YesNo};
    const int textAlone = widthForTextAlone(wide, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    ASSERT_GE(titlePlace(textAlone), measured(wide.title)) << "the title does not fit the text's box";
    const int width = shownWidth(wide);
    ASSERT_GT(width, 0) << "no box was shown";
    EXPECT_EQ(width, textAlone);
}

} // namespace
