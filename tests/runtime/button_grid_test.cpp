// Enter on a focused command button, and a grid's database error when no error handler is set.
#include "runtime/controls.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/keyboard.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "runtime/value.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <gtest/gtest.h>

namespace {

// What the buttons did; kept outside the window, which a click may close.
QStringList events;

// One single-line edit and two command buttons in tab order 10, 20, 30; the cases press keys on
// cb_1 and cb_2.
class w_buttons : public rt::Window {
public:
    w_buttons()
    {
        create({
            RT_CONTROL(sle_1).at(10, 10, 400, 80).tab(10),
            RT_CONTROL(cb_1).at(10, 100, 300, 90).text("确定").tab(20),
            RT_CONTROL(cb_2).at(320, 100, 300, 90).text("退出").tab(30),
        });
        cb_1.onClicked = [] { events << "cb_1.clicked"; };
        // The event is logged before rt::Close, so the entry outlives the window because events is
        // a global.
        cb_2.onClicked = [this] { events << "cb_2.clicked"; rt::Close(this); };
    }
    rt::SingleLineEdit sle_1;
    rt::CommandButton cb_1, cb_2;
};
RT_REGISTER_WINDOW(w_buttons);

TEST(CommandButtonKeys, EnterClicksTheFocusedButtonOnce)
{
    // setup runs on the freshly opened window before focus and Enter; log is the exact expected
    // sequence, order included, so {} means nothing at all may happen.
    struct Case {
        const char *what;
        void (*setup)(w_buttons &);
        QStringList log;
    };
    const Case cases[] = {
        {"Enter clicks", [](w_buttons &) {}, {"cb_1.clicked"}},
        {"a key script that acts on Enter itself turns the click off",
         [](w_buttons &w) {
             // With the click turned off, only the key script's own entry may appear.
             w.cb_1.setEnterActsAsClick(false);
             w.cb_1.onKey = [](int) { if (rt::KeyDown(rt::KeyEnter)) events << "cb_1.enter"; };
         },
         {"cb_1.enter"}},
        {"the key script sees Enter before the click",
         [](w_buttons &w) { w.cb_1.onKey = [](int) { if (rt::KeyDown(rt::KeyEnter)) events << "cb_1.enter"; }; },
         {"cb_1.enter", "cb_1.clicked"}},
        {"a disabled button does nothing", [](w_buttons &w) { w.cb_1.SetEnabled(false); }, {}},
        {"a key script that closes the window leaves no click",
         [](w_buttons &w) { w.cb_1.onKey = [&w](int) { if (rt::KeyDown(rt::KeyEnter)) rt::Close(&w); }; }, {}},
    };
    // Each case gets its own harness and a cleared log, so a window closed by one case or an event
    // it logged cannot reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        support::Harness harness;
        events.clear();
        w_buttons &w = harness.open<w_buttons>();
        c.setup(w);
        w.cb_1.focus();
        // Enter goes to the focused button; the log is compared only after settle() has run.
        w.cb_1.pressKey(rt::KeyEnter);
        harness.settle();
        EXPECT_EQ(events, c.log);
    }
}

TEST(CommandButtonKeys, OtherKeysDoNotClick)
{
    support::Harness harness;
    events.clear();
    w_buttons &w = harness.open<w_buttons>();
    w.cb_1.focus();
    // A right arrow and a letter must log nothing on the focused button.
    for (int key : {int(rt::KeyRightArrow), int('A')}) w.cb_1.pressKey(key);
    EXPECT_TRUE(events.isEmpty());
    // Enter on the exit button closes the window through its own click.
    w.cb_2.focus();
    w.cb_2.pressKey(rt::KeyEnter);
    harness.settle();
    EXPECT_EQ(events, QStringList{"cb_2.clicked"});
    // cb_2's handler closed the window with rt::Close, so the harness no longer lists it by name.
    EXPECT_FALSE(harness.is_open("w_buttons"));
}

// The test harness starts from a clean slate without a grid error handler: a grid's failed
// update then shows the default database-error box instead of failing on an empty handler.
TEST(GridErrors, AFailedUpdateWithoutAHandlerShowsTheDatabaseErrorBox)
{
    support::Harness harness;
    // The shared sqlca transaction is pointed at the harness database; a failed connect stops the
    // test and prints sqlerrtext.
    rt::Transaction &t = rt::sqlca();
    t.database = harness.database();
    t.connect();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    t.execute(QStringLiteral("CREATE TABLE t_pair (id integer primary key, name varchar(20))"));
    t.execute(QStringLiteral("INSERT INTO t_pair VALUES (1, 'pen')"));
    t.commit();

    rt::DataWindow dw;
    QString error;
    // The grid's definition names id as the updatable key of t_pair, and its retrieve reads both
    // columns; Create fills error when the text does not parse.
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(units=0 processing=1)\n"
        "detail(height=68)\n"
        "table(column=(type=long name=id dbname=\"t_pair.id\" key=yes update=yes)\n"
        " column=(type=char(20) name=name dbname=\"t_pair.name\" update=yes)\n"
        " retrieve=\"SELECT t_pair.id, t_pair.name FROM t_pair\" update=\"t_pair\" updatewhere=0)\n"
        "column(band=detail id=1 name=id x=9 y=4 width=200 height=60)\n"
        "column(band=detail id=2 name=name x=218 y=4 width=400 height=60)\n"), &error))
        << error.toStdString();
    dw.SetTransObject(t);
    // Only the committed row (1, 'pen') is in the table, so Retrieve returns 1.
    ASSERT_EQ(dw.Retrieve(), 1);
    // The new row gets id 1, which the retrieved row already holds, so the INSERT that Update
    // sends breaks the primary key.
    const long row = dw.InsertRow(0);
    dw.SetItem(row, QStringLiteral("id"), rt::Value(1));   // the key is taken
    dw.SetItem(row, QStringLiteral("name"), rt::Value(QStringLiteral("ink")));

    // The next box with this title is answered with Ok; the asserts after Update expect it to be
    // the only box, with a non-empty message.
    harness.answer_next("数据库错误", rt::Ok);
    EXPECT_EQ(dw.Update(), -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes().front().title, QStringLiteral("数据库错误"));
    EXPECT_FALSE(harness.boxes().front().text.isEmpty());
    // sqlca outlives this test, so its open work is rolled back and it is disconnected here.
    t.rollback();
    t.disconnect();
}

} // namespace
