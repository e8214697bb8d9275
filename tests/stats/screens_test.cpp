// Both statistics windows as they stand on the screen with a result: no caption is cut short,
// no two controls overlap (the group box holds its controls, the calendars are hidden), and a
// picture of each is kept in the build folder (w_tjcard.png, w_tjdgy.png).
#include "stats/w_tjcard.h"
#include "stats/w_tjdgy.h"
#include "stats_fixture.h"

#include <QAbstractButton>
#include <QPixmap>

namespace {

class Screens : public statstest::StatsTest {
protected:
    void check_layout(rt::Window &w)
    {
        std::vector<rt::Control *> placed;
        for (rt::Control *c : w.controls()) {
            QWidget *widget = c->widget();
            if (!widget->isVisible() || c->kind() == rt::ControlKind::GroupBox) continue;
            placed.push_back(c);
            // A caption that needs more room than its control has is cut off on the screen.
            if (qobject_cast<QAbstractButton *>(widget) || c->kind() == rt::ControlKind::StaticText) {
                EXPECT_LE(widget->minimumSizeHint().width(), widget->width()) << c->name().toStdString();
            }
            EXPECT_TRUE(w.rect().contains(widget->geometry())) << c->name().toStdString();
        }
        for (size_t i = 0; i < placed.size(); ++i)
            for (size_t j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(placed[i]->widget()->geometry().intersects(placed[j]->widget()->geometry()))
                    << placed[i]->name().toStdString() << " and " << placed[j]->name().toStdString();
    }
};

TEST_F(Screens, BalanceDistributionWithItsSections)
{
    cards({"5", "15", "15", "28.5", nullptr});
    auto &w = harness.open<w_tjcard>();
    w.show();
    w.ddlb_1.choose(QStringLiteral("10"));
    w.cb_1.click();
    ASSERT_EQ(w.dw_1.RowCount(), 3);
    check_layout(w);
    EXPECT_TRUE(w.grab().save(QStringLiteral(POINTS_BINARY_DIR "/w_tjcard.png")));
}

TEST_F(Screens, StaffSalesWithItsFigures)
{
    const QDateTime day(QDate(2012, 6, 5), QTime(10, 0));
    for (const char *name : {"小王", "欧阳晓明", "Lee"}) {
        staff_row(QString::fromUtf8(name), 6, "0", day);
        staff_row(QString::fromUtf8(name), 2, "128.5", day);
        staff_row(QString::fromUtf8(name), 1, "20", day);
    }
    auto &w = harness.open<w_tjdgy>();
    w.show();
    w.cb_1.click();
    ASSERT_EQ(w.dw_1.RowCount(), 3);
    check_layout(w);
    EXPECT_TRUE(w.grab().save(QStringLiteral(POINTS_BINARY_DIR "/w_tjdgy.png")));
    // The start calendar opens over the grid beside its date row.
    w.rb_4.click();
    w.p_5.click();
    EXPECT_TRUE(w.grab().save(QStringLiteral(POINTS_BINARY_DIR "/w_tjdgy_calendar.png")));
}

} // namespace
