// The control table: each line names its control once and sets only what differs; the window
// opens with the focus on its first control in tab order; controls keep their event rules.
#include "runtime/application.h"
#include "runtime/controls.h"
#include "runtime/keyboard.h"
#include "runtime/layout.h"
#include "runtime/runtimeerror.h"
#include "runtime/window.h"
#include "support/harness.h"

#include "runtime/datawindow/datawindow.h"

#include <QApplication>
#include <QPainter>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Scripts cannot reach the widget under a control: the inherited clear() would change the text
// behind the modified rule's back.
template <class T>
concept WidgetClear = requires(T &c) { c.clear(); };
template <class T>
concept WidgetFocus = requires(T &c) { c.setFocus(); };
template <class T>
concept ScriptText = requires(T &c) { c.setText(QString()); };
// Compile-time check of the three concepts: a single-line edit offers no clear() and a command
// button no setFocus(), while the edit still offers setText(). If a control class gains or loses
// one of these members, the build fails here rather than in a test.
static_assert(!WidgetClear<rt::SingleLineEdit> && !WidgetFocus<rt::CommandButton> && ScriptText<rt::SingleLineEdit>);

// A window of every setting the tables use.
class w_settings : public rt::Window {
public:
    w_settings()
    {
        setBackColor(1073741824L);   // the window background of the desktop
        // create() takes the whole table at once. Each RT_CONTROL entry names a member and chains
        // only the settings that differ from that kind's defaults. Tab values set the focus order,
        // and tab(0) keeps sle_1 out of it. The colour arguments are long codes resolved as the
        // SystemColors table below checks.
        create({
            RT_CONTROL(st_1).at(10, 10, 300, 60).text("卡号").textColor(65535).backColor(536870912),
            RT_CONTROL(sle_1).at(400, 100, 400, 80).displayOnly().backColor(134217750).tab(0),
            RT_CONTROL(sle_hidden).at(400, 200, 400, 80).hidden().tab(5),
            RT_CONTROL(sle_off).at(400, 300, 400, 80).disabled().tab(6),
            RT_CONTROL(sle_pw).at(400, 400, 400, 80).password().limit(6).textCase(rt::TextCase::Upper).tab(10),
            RT_CONTROL(mle_1).at(400, 500, 400, 200).border(rt::Border::None).vScroll().tab(20),
            RT_CONTROL(ddlb_1).at(900, 100, 400, 300).allowEdit().tab(30),
            RT_CONTROL(ddlb_2).at(900, 500, 400, 300).unsorted().tab(40),
            RT_CONTROL(lb_1).at(900, 900, 400, 300).multiSelect().tab(50),
            RT_CONTROL(p_1).at(10, 900, 82, 72).picture("image\\pen.png").naturalSize(),
            RT_CONTROL(cbx_1).at(10, 1000, 300, 60).text("打印交易结果").checked(),
            RT_CONTROL(cb_1).at(10, 1100, 300, 90).text("确定").tab(60),
        });
    }
    // Member names must match the names written in RT_CONTROL, because control("sle_pw") returns
    // these very objects.
    rt::StaticText st_1;
    rt::SingleLineEdit sle_1, sle_hidden, sle_off, sle_pw;
    rt::MultiLineEdit mle_1;
    rt::DropDownListBox ddlb_1, ddlb_2;
    rt::ListBox lb_1;
    rt::Picture p_1;
    rt::CheckBox cbx_1;
    rt::CommandButton cb_1;
};
// Registers the class by its name so harness.open and rt::Open can build it.
// AWindowNameIsRegisteredOnce shows the name is matched without regard to case.
RT_REGISTER_WINDOW(w_settings);

template <class W>
W *widgetOf(rt::Control &c)
{
    // qobject_cast yields nullptr when the widget is not a W, so the caller must know which Qt
    // class a control kind is built on.
    return qobject_cast<W *>(c.widget());
}

class ControlTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The harness member is constructed before SetUp runs, so these relative paths land in the
        // harness's own working folder. The table's picture settings load the image by path, so
        // the file must exist before any window opens.
        QDir().mkpath("image");
        QImage(18, 18, QImage::Format_RGB32).save("image/pen.png");
    }
    support::Harness harness;
};

TEST_F(ControlTable, EachLineSetsWhatItNames)
{
    auto &w = harness.open<w_settings>();
    // The code 1073741824 set on the window resolves to the desktop palette's Window colour, the
    // same pairing the SystemColors table checks.
    EXPECT_EQ(w.palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Window));
    EXPECT_EQ(w.control("sle_pw"), &w.sle_pw);
    // textColor(65535) is read as a colour code; per the SystemColors table it gives rgb(255, 255,
    // 0).
    EXPECT_EQ(w.st_1.widget()->palette().color(QPalette::WindowText), rt::rgb(255, 255, 0));
    // backColor(536870912) is the transparent code, so the label does not fill its own background.
    EXPECT_FALSE(w.st_1.widget()->autoFillBackground());   // transparent: the window shows through
    EXPECT_TRUE(w.sle_1.DisplayOnly());
    // The code 134217750 maps to Midlight and lands on the edit's Base role, which is the field's
    // fill.
    EXPECT_EQ(w.sle_1.widget()->palette().color(QPalette::Base),
              QGuiApplication::palette().color(QPalette::Midlight));
    EXPECT_FALSE(w.sle_hidden.Visible());
    EXPECT_FALSE(w.sle_off.Enabled());
    EXPECT_EQ(widgetOf<QLineEdit>(w.sle_pw)->echoMode(), QLineEdit::Password);
    // type() feeds characters as a user would. limit(6) drops the last two and textCase Upper
    // turns the rest to capitals, so "abcdefgh" becomes "ABCDEF".
    w.sle_pw.type("abcdefgh");
    EXPECT_EQ(w.sle_pw.Text(), "ABCDEF");
    EXPECT_EQ(widgetOf<QPlainTextEdit>(w.mle_1)->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(widgetOf<QComboBox>(w.ddlb_1)->isEditable());
    // Drop-down lists sort by default; only unsorted() turns sorting off, as ddlb_2 shows.
    EXPECT_TRUE(w.ddlb_1.sorted());
    EXPECT_FALSE(w.ddlb_2.sorted());
    // multiSelect() is carried out as Qt's ExtendedSelection mode.
    EXPECT_EQ(widgetOf<QListWidget>(w.lb_1)->selectionMode(), QAbstractItemView::ExtendedSelection);
    // naturalSize() keeps the picture at its own size instead of stretching it to the control.
    EXPECT_FALSE(widgetOf<QLabel>(w.p_1)->hasScaledContents());
    EXPECT_TRUE(w.cbx_1.Checked());
    // at() is in layout units, converted to pixels by unitsToPixels. A button keeps the full
    // rectangle, unlike the drop-down list tested further down.
    EXPECT_EQ(w.cb_1.widget()->geometry(), rt::unitsToPixels(10, 1100, 300, 90));
}

// The height a drop-down list is given includes its dropped-down list: the closed box is one
// line high, so it covers none of the controls below it.
// Rectangles and lines are drawn on the window's surface: over the group box they lie in
// (listed after it, so below it in the table's order), in the line colour and width of their
// line, a rectangle's inside showing the window unless it has a colour of its own. They take
// neither the focus nor a click.
TEST_F(ControlTable, RectanglesAndLinesAreDrawnOverTheirGroupBox)
{
    // A local window class that is never registered, built directly and shown so grab() has
    // something to render.
    struct w_drawings : rt::Window {
        w_drawings()
        {
            setBackColor(rt::rgb(73, 155, 228));
            // st_1 lies inside r_1's area but is listed first. The probe on its top-right corner
            // still finds white, so the rectangle is drawn under real controls, not over them.
            create({
                RT_CONTROL(st_1).at(400, 400, 400, 80).text("卡号").backColor(rt::rgb(255, 255, 255)),
                RT_CONTROL(gb_1).at(20, 20, 2000, 1200).text("信息").backColor(rt::rgb(73, 155, 228)),
                RT_CONTROL(r_1).at(100, 200, 1000, 400).lineWidth(4),
                RT_CONTROL(r_2).at(1200, 200, 600, 400).lineWidth(20).textColor(255).backColor(rt::rgb(0, 255, 0)),
                RT_CONTROL(ln_1).at(1800, 1000, -1600, 0).lineWidth(20).textColor(255),
                RT_CONTROL(ln_2).at(100, 700, 320, 280),
            });
        }
        rt::StaticText st_1;
        rt::GroupBox gb_1;
        rt::Rectangle r_1, r_2;
        rt::Line ln_1, ln_2;
    } w;
    w.show();
    const QImage shown = w.grab().toImage();
    const QColor blue = rt::rgb(73, 155, 228), red = rt::rgb(255, 0, 0), black = rt::rgb(0, 0, 0);
    const QRect r1 = rt::unitsToPixels(100, 200, 1000, 400), r2 = rt::unitsToPixels(1200, 200, 600, 400);
    EXPECT_EQ(w.r_1.widget()->geometry(), r1);
    // Line width is set in layout units and read back in pixels: 4 units become 1 pixel and 20
    // units become 4.
    EXPECT_EQ(w.r_1.LineWidth(), 1);
    EXPECT_EQ(w.r_2.LineWidth(), 4);
    // Each probe names its spot, so a failure in the loop reports which part was drawn wrong.
    // r_1's 1-pixel black line leaves row 1 already showing the window blue. r_2's 4-pixel red
    // line covers rows 0 to 3, and row 4 is its own green. The point 6 pixels below ln_1 is past
    // its 4-pixel width.
    const struct {
        const char *what;
        QPoint at;
        QColor color;
    } pixels[] = {
        {"rectangle's line", r1.topLeft() + QPoint(30, 0), black},
        {"rectangle's inside", r1.topLeft() + QPoint(30, 1), blue},
        {"the text above the rectangle", rt::unitsToPixels(400, 400, 400, 80).topRight() + QPoint(-2, 2), rt::rgb(255, 255, 255)},
        {"wide line, outer edge", r2.topLeft() + QPoint(20, 0), red},
        {"wide line, inner edge", r2.topLeft() + QPoint(20, 3), red},
        {"coloured inside", r2.topLeft() + QPoint(20, 4), rt::rgb(0, 255, 0)},
        {"line", QPoint(rt::unitsToPixelsX(1000), rt::unitsToPixelsY(1000)), red},
        {"beside the line", QPoint(rt::unitsToPixelsX(1000), rt::unitsToPixelsY(1000) + 6), blue},
        {"slanting line", (w.ln_2.BeginPoint() + w.ln_2.EndPoint()) / 2, black},
    };
    for (const auto &p : pixels) EXPECT_EQ(shown.pixelColor(p.at), p.color) << p.what;
    EXPECT_EQ(w.ln_1.BeginPoint(), QPoint(rt::unitsToPixelsX(1800), rt::unitsToPixelsY(1000)));
    EXPECT_EQ(w.ln_1.EndPoint(), QPoint(rt::unitsToPixelsX(200), rt::unitsToPixelsY(1000)));
    EXPECT_EQ(w.ln_2.EndPoint(), QPoint(rt::unitsToPixelsX(420), rt::unitsToPixelsY(980)));
    // Both casts give the braced list one element type, which it needs to deduce its type.
    // Drawings take no focus, and mouse events pass through them to whatever lies underneath.
    for (rt::Control *c : {static_cast<rt::Control *>(&w.r_1), static_cast<rt::Control *>(&w.ln_1)}) {
        EXPECT_EQ(c->widget()->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(c->widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(ControlTable, ADropDownListsClosedBoxIsOneLineHigh)
{
    auto &w = harness.open<w_settings>();
    // ddlb_2 was given 300 units of height. The widget keeps the position and width, but its
    // height is its one-line sizeHint; the rest is room for the dropped-down list.
    const QRect given = rt::unitsToPixels(900, 500, 400, 300);
    const QRect box = w.ddlb_2.widget()->geometry();
    EXPECT_EQ(box.topLeft(), given.topLeft());
    EXPECT_EQ(box.width(), given.width());
    EXPECT_LT(box.height(), given.height());
    EXPECT_EQ(box.height(), w.ddlb_2.widget()->sizeHint().height());
}

TEST_F(ControlTable, ASettingTheKindCannotTakeIsRefusedNamingTheControl)
{
    struct w_bad : rt::Window {
        rt::SingleLineEdit sle_1;
        rt::CommandButton cb_1;
    } w;
    struct Case {
        const char *name;
        std::function<void()> create;
        const char *message;
    };
    // All cases use the same w. The expected messages quote the RT_CONTROL argument as written
    // (w.sle_1), along with the name of the refused setting.
    const Case cases[] = {
        {"sorted edit", [&] { w.create({RT_CONTROL(w.sle_1).unsorted()}); }, "w.sle_1 cannot take the setting unsorted"},
        {"password button", [&] { w.create({RT_CONTROL(w.cb_1).password()}); }, "w.cb_1 cannot take the setting password"},
        {"picture on an edit", [&] { w.create({RT_CONTROL(w.sle_1).picture("image\\x.gif")}); },
         "w.sle_1 cannot take the setting picture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case fails if create() returns normally. The message is matched as a substring, so the
        // text around it may vary.
        try {
            c.create();
            ADD_FAILURE() << "accepted";
        } catch (const rt::RuntimeError &e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

TEST_F(ControlTable, AControlStandsInTheTableOnce)
{
    struct w_twice : rt::Window {
        rt::SingleLineEdit sle_1;
    } w;
    // The same member twice in one table is refused with a RuntimeError, even with no settings on
    // either entry.
    EXPECT_THROW(w.create({RT_CONTROL(w.sle_1), RT_CONTROL(w.sle_1)}), rt::RuntimeError);
}

TEST_F(ControlTable, AWindowNameIsRegisteredOnce)
{
    // w_settings is already registered by RT_REGISTER_WINDOW above, so "W_SETTINGS" collides
    // because names are compared without regard to case.
    EXPECT_THROW(rt::registerWindow<w_settings>("W_SETTINGS"), rt::RuntimeError);
    // The same class may be registered a second time under a different name.
    rt::registerWindow<w_settings>("w_settings_copy");
    EXPECT_TRUE(rt::windowRegistered("w_settings_copy"));
    rt::resetWindowRegistry();   // a test's own registrations end with the test
    EXPECT_FALSE(rt::windowRegistered("w_settings_copy"));
    // The reset removes only later registrations; the ones made at start-up by RT_REGISTER_WINDOW
    // stay.
    EXPECT_TRUE(rt::windowRegistered("w_settings"));
}

TEST_F(ControlTable, TheFirstVisibleEnabledControlInTabOrderHasTheFocusAtOpen)
{
    // sle_hidden (5) is hidden and sle_off (6) disabled: sle_pw (10) is the first.
    auto &w = harness.open<w_settings>();
    // sle_1 (tab 0) is visible and enabled but outside the tab order, so it does not take the
    // focus either.
    EXPECT_EQ(QApplication::focusWidget(), w.sle_pw.widget());
}

// A window whose open script gives the focus elsewhere: the script wins.
class w_refocus : public rt::Window {
public:
    w_refocus()
    {
        create({RT_CONTROL(sle_1).at(0, 0, 300, 80).tab(10), RT_CONTROL(sle_2).at(0, 100, 300, 80).tab(20)});
        // bind ties the event to a member function, so the counter shows whether sle_1 ever
        // received the focus, even briefly.
        bind(sle_1.onGetFocus, &w_refocus::sle_1_getfocus);
    }
    rt::SingleLineEdit sle_1, sle_2;
    int sle_1_focus = 0;

protected:
    // open() runs as the window opens. The counter staying at zero shows the first control in tab
    // order is not focused first and then left.
    void open() override { sle_2.SetFocus(); }
    void sle_1_getfocus() { ++sle_1_focus; }
};
RT_REGISTER_WINDOW(w_refocus);

TEST_F(ControlTable, TheOpenScriptMayGiveTheFocusToAnotherControl)
{
    auto &w = harness.open<w_refocus>();
    EXPECT_EQ(QApplication::focusWidget(), w.sle_2.widget());
    EXPECT_EQ(w.sle_1_focus, 0);
}

// A response window opened by a script: its first control in tab order has the focus too.
class w_ask : public rt::Window {
public:
    // WindowKind::Response makes this a response window. cb_1 is listed first but has tab 20, so
    // by tab order the focus goes to sle_1 (tab 10).
    w_ask() : rt::Window(rt::WindowKind::Response)
    {
        create({RT_CONTROL(cb_1).at(0, 200, 300, 80).text("确定").tab(20), RT_CONTROL(sle_1).at(0, 0, 300, 80).tab(10)});
    }
    rt::CommandButton cb_1;
    rt::SingleLineEdit sle_1;
};
RT_REGISTER_WINDOW(w_ask);

TEST_F(ControlTable, AResponseWindowOpensWithTheFocusOnItsFirstControl)
{
    auto &w = harness.open<w_settings>();
    bool checked = false;
    // on_open runs the callback when a w_ask opens. It checks the focus there and closes the
    // window; checked proves the callback really ran.
    harness.on_open<w_ask>([&](w_ask &ask) {
        EXPECT_EQ(QApplication::focusWidget(), ask.sle_1.widget());
        checked = true;
        rt::Close(&ask);
    });
    // runNamedScript runs the lambda as w_settings.cb_1's clicked script, so Open is called from a
    // script as in the program.
    rt::runNamedScript("w_settings.cb_1.clicked", [] { rt::Open("w_ask"); });
    EXPECT_TRUE(checked);
    // Closing the response window leaves the window that opened it still open.
    EXPECT_TRUE(w.isOpen());
}

TEST_F(ControlTable, AFocusedCommandButtonShowsItsFocus)
{
    auto &w = harness.open<w_settings>();
    // grab() renders the widget to an image. Comparing images only shows that the focused look
    // differs, not how it differs.
    const QImage unfocused = w.cb_1.widget()->grab().toImage();
    w.cb_1.SetFocus();
    // An assertion, because comparing images means nothing if the focus did not arrive.
    ASSERT_TRUE(w.cb_1.isFocused());
    EXPECT_NE(w.cb_1.widget()->grab().toImage(), unfocused);
}

TEST_F(ControlTable, TextAScriptSetsAfterTheUserTypedRaisesNoModified)
{
    struct Case {
        const char *name;
        std::function<void(w_settings &)> act;
    };
    const Case cases[] = {
        {"edit emptied", [](w_settings &w) { w.sle_pw.type("12"); w.sle_pw.setText(QString()); w.sle_pw.leave(); }},
        {"editable list reset", [](w_settings &w) { w.ddlb_1.type("茶"); w.ddlb_1.Reset(); w.ddlb_1.leave(); }},
        {"editable list selected", [](w_settings &w) {
             // The list starts empty, so 茶杯 becomes item 1 and SelectItem(1) replaces the typed 茶
             // by script.
             w.ddlb_1.AddItem("茶杯");
             w.ddlb_1.type("茶");
             w.ddlb_1.SelectItem(1);
             w.ddlb_1.leave();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens w_settings after the reset, so no typed text or handler from the
        // previous case carries over.
        rt::Application::instance().reset();
        auto &w = harness.open<w_settings>();
        int modified = 0;
        w.sle_pw.onModified = [&] { ++modified; };
        w.ddlb_1.onModified = [&] { ++modified; };
        c.act(w);
        // The typing counts as a user change, but the script change after it cancels that, so
        // leaving raises nothing.
        EXPECT_EQ(modified, 0);
    }
}

// Picture buttons whose arrow-key scripts move the focus, as the points windows' do.
class w_arrows : public rt::Window {
public:
    w_arrows()
    {
        // p_2 is listed first but has tab 50, so sle_10 (tab 10) is first in tab order and takes
        // the focus as the window opens.
        create({
            RT_CONTROL(p_2).at(0, 0, 297, 92).picture("image\\pen.png").tab(50),
            RT_CONTROL(p_1).at(400, 0, 297, 92).picture("image\\pen.png").tab(70),
            RT_CONTROL(sle_10).at(0, 200, 300, 80).tab(10),
        });
        bind(p_2.onKey, &w_arrows::p_2_on_keydown);
    }
    rt::PictureButton p_2, p_1;
    rt::SingleLineEdit sle_10;

protected:
    // KeyDown reads the keys held while this script runs. Right moves the focus to p_1 and left to
    // sle_10; any other key leaves it where it is.
    void p_2_on_keydown()
    {
        if (rt::KeyDown(rt::KeyRightArrow)) p_1.SetFocus();
        if (rt::KeyDown(rt::KeyLeftArrow)) sle_10.SetFocus();
    }
};
RT_REGISTER_WINDOW(w_arrows);

TEST_F(ControlTable, PictureButtonsLeaveArrowKeysToTheirScripts)
{
    auto &w = harness.open<w_arrows>();
    const struct {
        int key;
        const char *focus;
    } cases[] = {{rt::KeyRightArrow, "p_1"}, {rt::KeyLeftArrow, "sle_10"}, {rt::KeyDownArrow, "p_2"}, {rt::KeyUpArrow, "p_2"}};
    // The down case expects p_2 even though the left case moved the focus to sle_10, so pressKey
    // gives p_2 the focus first. Down and up reach the script, which ignores them, and nothing
    // moves the focus.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        w.p_2.pressKey(c.key);
        ASSERT_NE(w.focusedControl(), nullptr);
        EXPECT_EQ(w.focusedControl()->name(), c.focus);
    }
}

TEST_F(ControlTable, AFocusedPictureButtonWithoutAFocusPictureShowsTheFocusMark)
{
    auto &w = harness.open<w_arrows>();
    // p_2 is unfocused here, since sle_10 took the focus at open. Only a plain picture is set, so
    // any visible change must be the focus mark.
    const QImage unfocused = w.p_2.widget()->grab().toImage();
    w.p_2.SetFocus();
    EXPECT_NE(w.p_2.widget()->grab().toImage(), unfocused);
}

TEST(SystemColors, CodesFollowTheDesktopPalette)
{
    support::Harness harness;
    const QPalette pal = QGuiApplication::palette();
    // Codes below 16777216 are read as colours with red in the lowest byte. 65535 is 0x00FFFF,
    // giving rgb(255, 255, 0), and 14981961 is 0xE49B49, giving rgb(73, 155, 228). The larger
    // codes stand for desktop palette roles or transparency.
    const struct {
        long code;
        QColor color;
    } cases[] = {
        {14981961, rt::rgb(73, 155, 228)},
        {65535, rt::rgb(255, 255, 0)},
        {33554432, pal.color(QPalette::WindowText)},
        {67108864, pal.color(QPalette::Button)},
        {1073741824, pal.color(QPalette::Window)},
        {268435456, pal.color(QPalette::Mid)},
        {134217728 + 5, pal.color(QPalette::Base)},
        {134217728 + 15, pal.color(QPalette::Button)},
        {134217728 + 19, pal.color(QPalette::Midlight)},   // an inactive caption's text: light
        {134217750, pal.color(QPalette::Midlight)},
        {536870912, QColor(Qt::transparent)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(rt::colorFromLong(c.code), c.color);
    }
    // These codes fit none of the accepted forms and give an invalid QColor rather than a fallback
    // colour.
    for (long bad : {-1L, 16777216L, 134217728L + 31, 2147483647L}) EXPECT_FALSE(rt::colorFromLong(bad).isValid()) << bad;
}

TEST(SystemColors, TheDataWindowDrawsThemAsWindowsDo)
{
    support::Harness harness;
    rt::DataWindow dw;
    // The header band takes the transparent code and the detail band the window-background code.
    // The heading text paints its own background with the code that the table above maps to the
    // button colour.
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "header(height=72 color=\"536870912\")\n"
        "detail(height=68 color=\"1073741824\")\n"
        "table(column=(type=char(6) name=id))\n"
        "text(band=header text=\"卡号\" x=0 y=0 width=300 height=60 background.mode=\"2\" background.color=\"67108864\" name=id_t)\n"
        "column(band=detail id=1 name=id x=300 y=4 width=300 height=60)\n")));
    dw.SetItem(dw.InsertRow(0), QStringLiteral("id"), rt::Value("000001"));
    const QPalette pal = QGuiApplication::palette();
    const struct {
        const char *band;
        QPoint at;
        QColor color;
    } cases[] = {
        {"header", QPoint(2, 2), pal.color(QPalette::Button)},    // the heading's button face
        {"header", QPoint(150, 5), QColor(Qt::black)},            // the transparent band
        {"detail", QPoint(2, 2), pal.color(QPalette::Window)},    // the window background
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.band);
        // The image is filled black first, so a transparent band leaves black showing while a
        // painted one replaces it.
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        // Paints one band for row 1 at the image's origin.
        dw.paintBand(p, QString::fromLatin1(c.band), 1, QPointF(0, 0));
        p.end();
        EXPECT_EQ(QColor(image.pixel(c.at)), c.color);
    }
}

} // namespace

namespace {

TEST(Definitions, TheDeliveredOnesAreCompiledIntoTheProgram)
{
    support::Harness harness;   // a working folder of its own, no definition folder added
    for (const char *name : {"d_lsz", "d_oper"}) {
        SCOPED_TRACE(name);
        // With no definition folder added, both names resolve to the Qt resource path
        // :/dw/<name>.dw, that is, definitions built into the executable.
        EXPECT_EQ(rt::DataWindow::findDefinition(QString::fromLatin1(name)), QStringLiteral(":/dw/%1.dw").arg(name));
        rt::DataWindow dw;
        // Loading the definition by name must succeed as well, not just finding its path.
        EXPECT_TRUE(dw.setDataObject(QString::fromLatin1(name)));
    }
}

} // namespace
