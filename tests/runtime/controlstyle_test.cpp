// Group boxes drawn where the window definitions expect their frame.
#include "runtime/controls.h"
#include "support/harness.h"

#include <QApplication>
#include <QImage>
#include <QStyleOptionGroupBox>
#include <gtest/gtest.h>

namespace {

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
