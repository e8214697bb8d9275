// The rectangles and lines the windows draw on their surface: each is drawn where its
// definition puts it, in its line colour, over the group box it lies in.
#include "runtime/controls.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(WindowDrawings, EachWindowDrawsItsRectanglesAndLines)
{
    support::Harness harness;
    const struct {
        const char *window, *control;
        rt::ControlKind kind;
    } drawings[] = {
        {"w_sellcard", "r_1", rt::ControlKind::Rectangle},
        {"w_manage", "r_1", rt::ControlKind::Rectangle},
        {"w_jfql", "ln_1", rt::ControlKind::Line},
        {"w_sms", "r_1", rt::ControlKind::Rectangle},
    };
    for (const auto &d : drawings) {
        SCOPED_TRACE(d.window);
        std::unique_ptr<rt::Window> w(rt::createWindow(QString::fromUtf8(d.window)));
        ASSERT_NE(w, nullptr);
        rt::Control *c = w->control(QString::fromUtf8(d.control));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->kind(), d.kind);
        const QImage shown = w->grab().toImage();
        const QColor line = c->widget()->palette().color(QPalette::WindowText);
        QPoint at;
        if (auto *l = dynamic_cast<rt::Line *>(c)) at = (l->BeginPoint() + l->EndPoint()) / 2;
        else at = c->widget()->geometry().topLeft();
        EXPECT_EQ(shown.pixelColor(at), line) << at.x() << "," << at.y();
    }
}

} // namespace
