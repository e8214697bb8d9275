// Window tests on a logged-in session: the login driven by the keyboard alone, the session
// fixture's globals and rows, and a receipt path through the printer double.
#include "core/globals.h"
#include "core/outside.h"
#include "app/w_login.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/keyboard.h"
#include "runtime/functions.h"
#include "runtime/message.h"
#include "runtime/messagebox.h"
#include "support/session.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The tests reach harness, login_as and committed through this fixture, which adds nothing of its
// own to support::SessionTest.
class Session : public support::SessionTest {};

TEST_F(Session, TheLoginWorksWithTheKeyboardAlone)
{
    // login_as prepares the session and sets g_oprid to "9999", as the next test checks, so after
    // it is cleared only the window's own login can fill it again.
    login_as("9999");
    g_oprid.clear();   // the login itself fills it again
    auto &w = harness.open<w_login>();
    // The code field has the focus from the start: code, Enter, password, Enter, Enter.
    ASSERT_EQ(QApplication::focusWidget(), w.sle_1.widget());
    // Each Enter moves the focus on: from the code field to the password, then to cb_1, where the
    // third Enter logs in.
    harness.type_keys("9999");
    harness.press(rt::KeyEnter);
    harness.type_keys("407362");
    harness.press(rt::KeyEnter);
    ASSERT_EQ(QApplication::focusWidget(), w.cb_1.widget());
    harness.press(rt::KeyEnter);
    // A successful login closes w_login, opens main and leaves the business date committed in
    // xtcs.
    EXPECT_EQ(g_oprid, "9999");
    EXPECT_TRUE(harness.is_open("main"));
    EXPECT_FALSE(harness.is_open("w_login"));
    EXPECT_EQ(committed("select current_data from xtcs"), "2025-06-15 00:00:00");
}

TEST_F(Session, LoginAsFillsTheOperatorAndShopGlobals)
{
    login_as("9999");
    EXPECT_EQ(g_oprid, "9999");
    EXPECT_EQ(g_name, "系统管理员");
    EXPECT_EQ(g_lev, "9");
    EXPECT_EQ(xt_name.trimmed(), "会员");
    EXPECT_EQ(g_cardlen, 6);
    EXPECT_TRUE(rt::sqlca().isConnected());
}

TEST_F(Session, MemberAndJournalRowsAreCommitted)
{
    login_as("9999");
    // The builders fill the columns not set here; the name 张三 and the valid date checked below
    // come from them.
    support::member("000001").set("ye", rt::Decimal::fromString("12.5")).insert();
    support::journal("000001").set("fse", rt::Decimal::fromString("12.5")).set("ye", rt::Decimal::fromString("12.5")).insert();
    // Each query joins its columns with "/" into one string, so one comparison checks the whole
    // row.
    EXPECT_EQ(committed("select name || '/' || ye || '/' || date(valid) from sell_user where id = '000001'"),
              "张三/12.5/2035-06-15");
    // beiyong1 holds 系统管理员, the name that login_as gave the operator.
    EXPECT_EQ(committed("select user_name || '/' || tsncode || '/' || fse || '/' || rq || '/' || beiyong1 from lsz"),
              "张三/2/12.5/2025-06-15 10:00:00/系统管理员");
}

// A receipt as the points windows print it: a failed print says "打印出错".
int print_receipt(const rt::DataWindow &dw)
{
    // Only a Print result of exactly 1 counts as success; any other value shows the box and gives
    // -1.
    if (dw.Print() == 1) return 1;
    rt::messagebox(QStringLiteral("提示"), QStringLiteral("打印出错"));
    return -1;
}

TEST_F(Session, TheReceiptPathThroughThePrinterDouble)
{
    login_as("9999");
    rt::DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0)\n"
        "detail(height=68)\n"
        "table(column=(type=char(10) name=user_id))\n"
        "column(band=detail id=1 name=user_id x=9 y=4 width=200 height=60)\n")));
    // InsertRow returns the number of the new row, and SetItem writes into that row at once.
    dw.SetItem(dw.InsertRow(0), QStringLiteral("user_id"), rt::Value("000001"));

    EXPECT_EQ(print_receipt(dw), 1);
    ASSERT_EQ(harness.printer().jobs().size(), 1u);
    EXPECT_EQ(harness.printer().jobs()[0].pages, 1);
    EXPECT_TRUE(harness.printer().jobs()[0].closed);

    // While jobs are refused, a second print neither reaches a page nor raises the count of jobs;
    // the queued Ok answers the 提示 box so the test does not wait on it.
    harness.printer().refuse_jobs();
    harness.answer_next("提示", rt::Ok);
    EXPECT_EQ(print_receipt(dw), -1);
    EXPECT_EQ(harness.boxes().back().text, "打印出错");
    EXPECT_EQ(harness.printer().refused(), 1);

    harness.printer().refuse_jobs(false);
    // When the job's first page fails, Print fails too: pages() still counts 1, the one page of
    // the first job.
    harness.printer().fail_page(1);
    harness.answer_next("提示", rt::Ok);
    EXPECT_EQ(print_receipt(dw), -1);
    EXPECT_EQ(harness.printer().pages(), 1);   // only the first job's page
}

} // namespace

namespace {

// The card-port double reports success, 1, for every call, so init_com("COM1") returns 1 until the
// reset takes away its provider.
struct PortOpens : IccardLibrary {
    short Init_com(const QString &) override { return 1; }
    short Rcard(QString &, short) override { return 1; }
    short Wcard(QString &, short) override { return 1; }
    void close_com() override {}
};

TEST(GlobalState, OneResetPutsEveryPieceBack)
{
    support::Harness harness;
    // The definition is written in the current folder, and the assert before the reset shows it is
    // the folder that harness.path("defs") names.
    QDir().mkpath("defs");
    QFile def("defs/d_extra.dw");
    ASSERT_TRUE(def.open(QIODevice::WriteOnly));
    def.write("datawindow()\n");
    def.close();

    rt::setPrintTarget(harness.path("out.pdf"));
    rt::setDbErrorHandler([](long, const QString &, const QString &) {});
    rt::DataWindow::addDefinitionFolder(harness.path("defs"));
    rt::registerWindow<w_login>("w_extra");
    rt::defineFunction<int()>("f_extra", [] { return 1; });
    provide_iccard([] { return std::make_unique<PortOpens>(); });
    g_oprid = "9999";
    rt::message().StringParm = "insert_ok";
    rt::sqlca().database = harness.database();
    rt::sqlca().connect();
    ASSERT_EQ(init_com("COM1"), 1);
    ASSERT_FALSE(rt::DataWindow::findDefinition("d_extra").isEmpty());

    support::reset_global_state();

    EXPECT_EQ(rt::printTarget(), "");
    // setDbErrorHandler returns the handler it replaces; false means the reset left none
    // installed.
    EXPECT_FALSE(rt::setDbErrorHandler(nullptr));
    EXPECT_EQ(rt::DataWindow::findDefinition("d_extra"), "");
    EXPECT_FALSE(rt::windowRegistered("w_extra"));
    // The reset drops the added registration w_extra but keeps w_login.
    EXPECT_TRUE(rt::windowRegistered("w_login"));
    EXPECT_FALSE(rt::functionExists("f_extra"));
    // With the provider gone, init_com no longer reaches the double that answers 1.
    EXPECT_NE(init_com("COM1"), 1);
    EXPECT_EQ(g_oprid, "");
    EXPECT_EQ(rt::message().StringParm, "");
    EXPECT_FALSE(rt::sqlca().isConnected());
}

} // namespace
