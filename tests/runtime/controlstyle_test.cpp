// Group boxes drawn where the window definitions expect their frame; the focus shown by a
// frame on every kind of control that takes it.
#include "runtime/controls.h"
#include "runtime/datepicker.h"
#include "runtime/dialogs.h"
#include "runtime/messagebox.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One control of each kind that takes the focus, on the window blue, as the windows lay them
// out; `sle_away` holds the focus while a control is seen without it.
class w_focuskinds : public rt::Window {
public:
    w_focuskinds()
    {
        setBackColor(rt::colorFromLong(14981961));
        const long white = 16777215, red = 255, blue = 14981961, light3d = 134217750;
        rt::Font link{QStringLiteral("新宋体"), 10, 400};
        link.underline = true;
        create({
            RT_CONTROL(cb_1).at(40, 20, 640, 104).text("积分卡测试").tab(10),
            RT_CONTROL(pb_1).at(40, 150, 640, 104).text("积分卡挂失换卡").font(link).textColor(red).tab(20),
            RT_CONTROL(cbx_1).at(40, 280, 560, 84).text("打印交易结果").textColor(white).backColor(blue).tab(30),
            RT_CONTROL(rb_1).at(40, 380, 560, 84).text("查询全部卡").textColor(white).backColor(blue).tab(40),
            RT_CONTROL(sle_1).at(40, 480, 640, 100).tab(50),
            RT_CONTROL(sle_2).at(40, 600, 640, 100).backColor(light3d).displayOnly().tab(60),
            RT_CONTROL(ddlb_1).at(40, 720, 640, 300).items({QStringLiteral("张三"), QStringLiteral("李四")}).tab(70),
            RT_CONTROL(mle_1).at(800, 20, 640, 300).tab(80),
            RT_CONTROL(lb_1).at(800, 340, 640, 300).items({QStringLiteral("张三"), QStringLiteral("李四")}).tab(90),
            RT_CONTROL(dp_1).at(800, 660, 500, 100).tab(100),
            RT_CONTROL(sle_away).at(800, 800, 400, 100).tab(110),
        });
        sle_1.setText(QStringLiteral("000001"));
        sle_2.setText(QStringLiteral("张三"));
        mle_1.setText(QStringLiteral("其他信息"));
    }
    rt::CommandButton cb_1;
    rt::PictureButton pb_1;
    rt::CheckBox cbx_1;
    rt::RadioButton rb_1;
    rt::SingleLineEdit sle_1, sle_2, sle_away;
    rt::DropDownListBox ddlb_1;
    rt::MultiLineEdit mle_1;
    rt::ListBox lb_1;
    rt::DatePicker dp_1;
};
RT_REGISTER_WINDOW(w_focuskinds);

// Whether two colours differ as plainly as a picture button's two images do, not as a tint.
bool plainlyDifferent(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) >= 96;
}

// How much of a frame two pixels wide the focus adds to a control: the pixels that changed
// plainly between the control without and with the focus are boxed, and the share of that box's
// two-pixel border among them is returned (1 is a closed frame; a tint or a one-pixel line gives
// far less). A box smaller than half the control counts as no frame.
double focusFrame(const QImage &without, const QImage &with)
{
    QRect box;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (plainlyDifferent(without.pixel(x, y), with.pixel(x, y))) box |= QRect(x, y, 1, 1);
    if (box.width() < with.width() / 2 || box.height() < with.height() / 2) return 0;
    int border = 0, changed = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool inBorder = x - box.left() < 2 || box.right() - x < 2 || y - box.top() < 2 || box.bottom() - y < 2;
            if (!inBorder) continue;
            ++border;
            if (plainlyDifferent(without.pixel(x, y), with.pixel(x, y))) ++changed;
        }
    return double(changed) / border;
}

// Every control that takes the focus shows it by a frame the eye finds at once, whichever way
// the focus came; the desktop style's own marks are a faint tint, or none.
TEST(ControlStyle, TheControlWithTheFocusShowsAPlainFrame)
{
    support::Harness harness;
    auto &w = harness.open<w_focuskinds>();
    w.activate_for_test();
    for (const char *name : {"cb_1", "pb_1", "cbx_1", "rb_1", "sle_1", "sle_2", "ddlb_1", "mle_1", "lb_1", "dp_1"}) {
        SCOPED_TRACE(name);
        rt::Control *c = w.control(QString::fromUtf8(name));
        ASSERT_NE(c, nullptr);
        w.sle_away.focus();
        QCoreApplication::processEvents();
        const QImage without = c->widget()->grab().toImage();
        c->focus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c->isFocused());
        const QImage with = c->widget()->grab().toImage();
        EXPECT_GE(focusFrame(without, with), 0.9);
    }
}

// The frame each of `controls` shows while it has the focus, as focusFrame measures it; the
// focus is moved among them by the script, in the active dialog `dialog`.
std::vector<double> focusFrames(QWidget *dialog, const std::vector<QWidget *> &controls)
{
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    std::vector<double> frames;
    for (size_t i = 0; i < controls.size(); ++i) {
        QWidget *c = controls[i];
        controls[(i + 1) % controls.size()]->setFocus();
        QCoreApplication::processEvents();
        const QImage without = c->grab().toImage();
        c->setFocus();
        QCoreApplication::processEvents();
        frames.push_back(c->hasFocus() ? focusFrame(without, c->grab().toImage()) : -1);
    }
    return frames;
}

// A message box and a file dialog show the focus by the same frame as the windows' controls:
// on the points-clearing question the operator sees which button Enter presses, 否 as the box
// opens and 是 after Tab, and in a file dialog which field or button the keys act on.
TEST(ControlStyle, BoxesAndFileDialogsShowTheFocusByTheSameFrame)
{
    support::Harness harness;
    const auto scriptedBoxes = rt::setMessageBoxHandler(nullptr);
    const auto scriptedDialogs = rt::setFileDialogHandler(nullptr);
    bool noFocusedAtFirst = false;
    std::vector<double> boxFrames, dialogFrames;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) return;
        QAbstractButton *yes = box->button(QMessageBox::Yes), *no = box->button(QMessageBox::No);
        noFocusedAtFirst = no && box->focusWidget() == no;
        if (yes && no) boxFrames = focusFrames(box, {yes, no});
        box->reject();
    });
    rt::messagebox(QStringLiteral("提示！"), QStringLiteral("积分清零将是一个不可恢复的操作，请确认数据已备份！是否继续？"),
                   rt::Icon::Question, rt::Buttons::YesNo, rt::No);
    EXPECT_TRUE(noFocusedAtFirst) << "the default button has not the focus as the box opens";
    ASSERT_EQ(boxFrames.size(), 2u);
    EXPECT_GE(boxFrames[0], 0.9) << "是";
    EXPECT_GE(boxFrames[1], 0.9) << "否";

    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d) return;
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (name && buttons && buttons->buttons().size() == 2)
            dialogFrames = focusFrames(d, {name, buttons->buttons()[0], buttons->buttons()[1]});
        d->reject();
    });
    QString path = QStringLiteral("积分.xls"), file;
    EXPECT_EQ(rt::GetFileSaveName(QStringLiteral("导出"), path, file, QStringLiteral("xls"),
                                  QStringLiteral("Excel Files (*.xls),*.xls"), harness.dir()), 0);
    ASSERT_EQ(dialogFrames.size(), 3u);
    EXPECT_GE(dialogFrames[0], 0.9) << "the file name";
    EXPECT_GE(dialogFrames[1], 0.9) << "the first button";
    EXPECT_GE(dialogFrames[2], 0.9) << "the second button";
    rt::setMessageBoxHandler(scriptedBoxes);
    rt::setFileDialogHandler(scriptedDialogs);
}

// The tool buttons of the file dialogs (the view buttons, the parent folder, the new folder)
// show the focus by the same frame round the whole button, in the dialog of each kind: the save
// of an export, the folder of a backup, the file of a restore.
TEST(ControlStyle, TheToolButtonsOfAFileDialogShowTheFocusByTheSameFrame)
{
    support::Harness harness;
    const auto scriptedDialogs = rt::setFileDialogHandler(nullptr);
    QString path = QStringLiteral("积分.xls"), file, folder = harness.dir();
    const std::pair<const char *, std::function<void()>> kinds[] = {
        {"export", [&] { rt::GetFileSaveName(QStringLiteral("导出"), path, file, QStringLiteral("xls"),
                                             QStringLiteral("Excel Files (*.xls),*.xls"), harness.dir()); }},
        {"backup", [&] { rt::GetFolder(QStringLiteral("请选择备份文件夹"), folder); }},
        {"restore", [&] { rt::GetFileOpenName(QStringLiteral("请选择已备份的文件"), path, file, QString(),
                                              QStringLiteral("备份文件(*.bak),*.bak"), harness.dir()); }},
    };
    for (const auto &[kind, show] : kinds) {
        SCOPED_TRACE(kind);
        std::vector<QString> names;
        std::vector<double> frames;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d) return;
            std::vector<QWidget *> buttons;
            for (QToolButton *b : d->findChildren<QToolButton *>())
                if (b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus) {
                    buttons.push_back(b);
                    names.push_back(b->objectName());
                }
            frames = focusFrames(d, buttons);
            d->reject();
        });
        show();
        for (const char *view : {"listModeButton", "detailModeButton"})
            EXPECT_NE(std::find(names.begin(), names.end(), QString::fromUtf8(view)), names.end()) << view;
        ASSERT_EQ(frames.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) EXPECT_GE(frames[i], 0.9) << names[i].toStdString();
    }
    rt::setFileDialogHandler(scriptedDialogs);
}

// The frame's top line runs through the middle of the caption, where the window definitions
// expect it: the first drawn pixel of the left edge is at half the caption's height.
TEST(ControlStyle, AGroupBoxFrameRunsThroughTheMiddleOfItsCaption)
{
    support::app();
    rt::GroupBox box;
    QWidget *w = box.widget();
    box.setText(QString::fromUtf8(" 输入信息栏 "));
    box.SetBackColor(14981961);
    w->resize(200, 120);
    const QImage drawn = w->grab().toImage();
    const QRgb back = drawn.pixel(100, 60);
    int top = -1;
    for (int y = 0; y < drawn.height() && top < 0; ++y)
        if (drawn.pixel(0, y) != back) top = y;
    EXPECT_EQ(top, QFontMetrics(w->font()).height() / 2);
    // The caption's own place is not crossed by the line.
    QStyleOptionGroupBox o;
    o.initFrom(w);
    o.text = box.Text();
    o.rect = w->rect();
    const QRect caption = w->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, w);
    ASSERT_FALSE(caption.isEmpty());
    int crossed = 0;
    for (int x = caption.left(); x <= caption.right(); ++x)
        if (drawn.pixel(x, top) != back && drawn.pixel(x, top - 1) == back && drawn.pixel(x, top + 2) == back) ++crossed;
    EXPECT_LT(crossed, caption.width() / 4);
}

// A disabled radio button with a coloured caption draws its caption in the disabled grey, so it
// looks as unusable as it is; enabled, it draws the caption's own colour.
TEST(ControlStyle, ADisabledControlDrawsItsTextGrey)
{
    support::app();
    rt::RadioButton rb;
    QWidget *w = rb.widget();
    rb.setText(QString::fromUtf8("查询全部卡信息资料"));
    rb.SetTextColor(65535);
    rb.SetBackColor(14981961);
    const QPalette enabled = w->palette();
    EXPECT_EQ(enabled.color(QPalette::Active, QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_NE(enabled.color(QPalette::Disabled, QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(enabled.color(QPalette::Disabled, QPalette::WindowText),
              QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    w->resize(220, 30);
    auto yellowPixels = [&] {
        const QImage img = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)) == QColor(255, 255, 0)) ++n;
        return n;
    };
    EXPECT_GT(yellowPixels(), 0);
    rb.SetEnabled(false);
    EXPECT_EQ(yellowPixels(), 0);
}

} // namespace
