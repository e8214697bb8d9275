// Every window of the system as its definition builds it, measured with its own fonts on the
// screen the test runs on (offscreen, and on the X screen under gui_on_xvfb): every caption
// shows whole, no control stands on a group box's frame, and every item a drop-down list is
// built with shows whole in its closed box.
#include "runtime/window.h"
#include "support/harness.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Static texts that carry nothing: a strip 12 units high under the buttons, whose text no
// operator is meant to read.
const std::set<std::pair<QString, QString>> kCarryNothing = {
    {"w_addvalue", "st_10"}, {"w_usepoint", "st_10"}, {"w_usermsg", "st_10"},
};

TEST(WindowLayout, EveryCaptionShowsWholeAndNoControlStandsOnAGroupBoxFrame)
{
    support::Harness harness;
    const std::vector<QString> names = rt::registeredWindows();
    ASSERT_FALSE(names.empty());
    for (const QString &name : names) {
        std::unique_ptr<rt::Window> w(rt::createWindow(name));
        ASSERT_NE(w, nullptr) << name.toStdString();
        for (const QString &f : support::clipped_captions(*w)) {
            const QString control = f.section(QLatin1Char(' '), 0, 0);
            if (kCarryNothing.count({name, control})) continue;
            ADD_FAILURE() << name.toStdString() << ": " << f.toStdString();
        }
        for (const QString &f : support::controls_on_group_box_edges(*w))
            ADD_FAILURE() << name.toStdString() << ": " << f.toStdString();
    }
}

TEST(WindowLayout, EveryItemADropDownListIsBuiltWithShowsWholeInItsClosedBox)
{
    support::Harness harness;
    for (const QString &name : rt::registeredWindows()) {
        std::unique_ptr<rt::Window> w(rt::createWindow(name));
        ASSERT_NE(w, nullptr) << name.toStdString();
        for (const QString &f : support::clipped_list_items(*w))
            ADD_FAILURE() << name.toStdString() << ": " << f.toStdString();
    }
}

} // namespace
