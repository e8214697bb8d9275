// The values an operator reads in the fields, at their largest, show whole at the fields' own
// fonts on the screen the test runs on (offscreen, and on the X screen under gui_on_xvfb).
#include "earning/autopoints.h"
#include "mainwindow/main_figures.h"
#include "runtime/controls.h"
#include "runtime/decimal.h"
#include "runtime/window.h"
#include "support/harness.h"
#include "support/layout_check.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// An identity card number: eighteen characters, the last one a check digit that may be "X",
// wider than any digit.
const QString kIdNumber = QStringLiteral("11010519491231002X");

// The largest values the figures of the main window's bottom band stand for:
// - members: 999,999, as a shop that has issued cards for years counts them in tens of
//   thousands;
// - the points of every card together: below a hundred million;
// - the birthday line: within the reminder's nine days a 40,000-member shop counts some 1,000,
//   about 110 of them today, and one of 999,999 members some 25,000, so five digits on both
//   sides; without any, the line names the days. Once a line with birthdays made it semi-bold
//   it stays so, whatever it says later;
// - the operator: the ten characters an operator's name has room for.
const rt::Decimal kLargestBalance = rt::Decimal::fromString(QStringLiteral("99999999.99"));
constexpr long kMostMembers = 999999;
const QString kLongestOperator = QStringLiteral("欧阳慕容司马上官诸葛");

struct Value {
    const char *window;
    const char *control;
    QString text;
    int weight = 0;   // the weight a script gives the control for this value; 0 keeps it
};

QString describe(const Value &v)
{
    return QStringLiteral("%1.%2 \"%3\"").arg(QString::fromUtf8(v.window), QString::fromUtf8(v.control), v.text);
}

void expect_values_fit(const std::vector<Value> &values)
{
    support::Harness harness;
    for (const Value &v : values) {
        std::unique_ptr<rt::Window> w(rt::createWindow(QString::fromUtf8(v.window)));
        ASSERT_NE(w, nullptr) << v.window;
        rt::Control *c = w->control(QString::fromUtf8(v.control));
        ASSERT_NE(c, nullptr) << describe(v).toStdString();
        if (v.weight) c->SetWeight(v.weight);
        if (const auto f = support::clipped_value(*c, v.text)) ADD_FAILURE() << v.window << ": " << f->toStdString();
    }
}

// No two of `controls` of `window` cover one another: a figure that shows whole in its own room
// may still stand over its neighbour's label.
void expect_apart(const char *window, const std::vector<const char *> &controls)
{
    support::Harness harness;
    std::unique_ptr<rt::Window> w(rt::createWindow(QString::fromUtf8(window)));
    ASSERT_NE(w, nullptr) << window;
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const rt::Control *a = w->control(QString::fromUtf8(controls[i])), *b = w->control(QString::fromUtf8(controls[j]));
            ASSERT_TRUE(a && b) << controls[i] << ", " << controls[j];
            EXPECT_FALSE(a->widget()->geometry().intersects(b->widget()->geometry()))
                << window << ": " << controls[i] << " and " << controls[j] << " cover one another";
        }
}

TEST(FieldValues, TheMainWindowsFiguresAndOperatorShowWholeAtTheirLargest)
{
    expect_apart("main", {"p_9", "st_7", "st_12", "st_13", "st_14", "st_15", "st_16", "st_10", "st_11"});
    expect_values_fit({
        // The bottom band, each figure on one line; a birthday line with birthdays is semi-bold.
        {"main", "st_16", balance_text(kLargestBalance)},
        {"main", "st_14", member_count_text(kMostMembers)},
        {"main", "st_12", QStringLiteral("99999人 今日 99999人"), 600},
        {"main", "st_12", QStringLiteral("99999人 今日无"), 600},
        {"main", "st_12", QStringLiteral("9日内无人过生日")},
        {"main", "st_12", QStringLiteral("9日内无人过生日"), 600},
        {"main", "st_11", kLongestOperator},
        // The operator list under the journal.
        {"main", "ddlb_2", kLongestOperator},
    });
}

TEST(FieldValues, AnIdNumberShowsWholeInEveryWindowThatShowsOrTakesIt)
{
    expect_values_fit({
        {"w_sellcard", "sle_3", kIdNumber},
        {"w_rwrite", "sle_zjhm", kIdNumber},
        {"w_updusermsg", "sle_zjhm", kIdNumber},
        {"w_usermsg", "sle_zjhm", kIdNumber},
        {"w_addvalue", "sle_zjhm", kIdNumber},
        {"w_usepoint", "sle_zjhm", kIdNumber},
    });
}

// A member's name of ten characters, the most the member table holds, in the member panel of
// the two points windows, the member detail window and the member editor.
TEST(FieldValues, AMembersNameOfTenCharactersShowsWholeInEveryMemberWindow)
{
    const QString name = QStringLiteral("欧阳娜娜娜娜娜娜娜娜");
    expect_values_fit({
        {"w_addvalue", "sle_2", name},
        {"w_usepoint", "sle_2", name},
        {"w_usermsg", "sle_2", name},
        {"w_updusermsg", "sle_2", name},
    });
}

TEST(FieldValues, TheLongestBirthdayMonthAndDayShowWhole)
{
    expect_values_fit({
        {"w_sellcard", "ddlb_4", QStringLiteral("12")},
        {"w_sellcard", "ddlb_5", QStringLiteral("31")},
        {"w_rwrite", "ddlb_4", QStringLiteral("12")},
        {"w_rwrite", "ddlb_5", QStringLiteral("31")},
        {"w_updusermsg", "sle_15", QStringLiteral("12")},
        {"w_updusermsg", "sle_14", QStringLiteral("31")},
    });
}

// A scheme's number, its unit amount and its points or percentage as a shop sets them: up to 99
// schemes, up to 999 yuan a unit, up to 99.99 points a unit or a percentage below 100.
TEST(FieldValues, TheLongestConversionSchemeShowsWholeInTheAddPointsList)
{
    expect_values_fit({
        {"w_addvalue", "ddlb_3", scheme_item(QStringLiteral("99"), 1, 999, rt::Decimal::fromString(QStringLiteral("99.99")))},
        {"w_addvalue", "ddlb_3", scheme_item(QStringLiteral("99"), 2, 0, rt::Decimal::fromString(QStringLiteral("99.99")))},
    });
}

} // namespace

// The gateway's port is typed into its list when it is none of the three given: up to 65535.
TEST(FieldValues, TheLargestGatewayPortShowsWholeInItsList)
{
    expect_values_fit({{"w_sms", "ddlb_2", QStringLiteral("65535")}});
}
