// Every window of card management draws its group box under the controls it frames: a frame
// drawn on top hides the fields and labels inside it.
#include "cardmgmt_fixture.h"

#include <QWidget>
#include <memory>

namespace cardmgmttest {
namespace {

class Frames : public CardMgmt {};

TEST_F(Frames, EachGroupBoxLiesUnderTheControlsInsideIt)
{
    for (const char *name : {"w_manage", "w_updcard", "w_transfer", "w_jfql"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<rt::Window> w(rt::createWindow(QString::fromUtf8(name)));
        ASSERT_NE(w, nullptr);
        rt::Control *frame = w->control("gb_1");
        ASSERT_NE(frame, nullptr);
        const QWidget *box = frame->widget();
        const QObjectList &stack = box->parentWidget()->children();   // later ones lie on top
        const qsizetype boxAt = stack.indexOf(const_cast<QWidget *>(box));
        int inside = 0;
        for (rt::Control *c : w->controls()) {
            if (c == frame || !box->geometry().contains(c->widget()->geometry())) continue;
            ++inside;
            EXPECT_GT(stack.indexOf(c->widget()), boxAt) << c->name().toStdString();
        }
        EXPECT_GT(inside, 0);
    }
}

} // namespace
} // namespace cardmgmttest
