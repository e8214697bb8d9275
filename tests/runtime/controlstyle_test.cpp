// Group boxes drawn where the window definitions expect their frame.
#include "runtime/controls.h"
#include "support/harness.h"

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

} // namespace
