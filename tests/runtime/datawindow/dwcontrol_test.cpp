// The DataWindow control: clicks, cell edits with their checks, Enter and Tab, and printing.
#include "dwtestutil.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/datawindow/dwprint.h"
#include "runtime/layout.h"
#include "runtime/messagebox.h"
#include "runtime/window.h"
#include "support/harness.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rt::DataWindowControl;
using rt::Value;

namespace {

using dwtest::pdfText;

// The fixture replaces message boxes with a recorder and restores the previous handler afterwards.
// It also clears any PDF print target a test set, so that no later test writes into it.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Widgets need a QApplication; support::app is called before any control is made.
        support::app();
        dwtest::addFolders();
        // Each box returns 1 at once and is recorded as title|text in boxes, so tests can check
        // its wording.
        previousBoxes = rt::setMessageBoxHandler([this](const QString &title, const QString &text, rt::Icon, rt::Buttons, int) {
            boxes << title + u'|' + text;
            return 1;
        });
    }
    void TearDown() override
    {
        rt::setMessageBoxHandler(previousBoxes);
        rt::setPrintTarget(QString());
    }

    // A shown journal grid with two sample rows; click, scroll and paint tests need real geometry.
    void journal(DataWindowControl &dw)
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
        dwtest::fillSampleJournal(dw, 2);
        dw.resize(900, 300);
        dw.show();
    }

    // Three item rows with ids 1..3, names item1..item3 and prices 1..3. ResetUpdate clears their
    // status, so a later edit shows up as DataModified.
    void items(DataWindowControl &dw)
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
        for (int i = 1; i <= 3; ++i) {
            const long r = dw.InsertRow(0);
            dw.SetItem(r, QStringLiteral("id"), Value(i));
            dw.SetItem(r, QStringLiteral("name"), Value(QStringLiteral("item%1").arg(i)));
            dw.SetItem(r, QStringLiteral("price"), Value(i));
        }
        dw.ResetUpdate();
        dw.resize(600, 300);
        dw.show();
    }

    rt::MessageBoxHandler previousBoxes;
    QStringList boxes;
};

TEST_F(ControlTest, StandsInAWindowFromItsControlTable)
{
    rt::Window w(rt::WindowKind::Popup);
    DataWindowControl dw_1;
    // The control table gives position and size in units, converted by unitsToPixels. The text
    // entry names the data object, and the name comes from the variable passed to RT_CONTROL.
    w.create({RT_CONTROL(dw_1).at(110, 88, 1938, 772).text(QStringLiteral("d_oper")).tab(10)});
    EXPECT_EQ(dw_1.dataObject(), QStringLiteral("d_oper"));
    EXPECT_EQ(dw_1.name(), QStringLiteral("dw_1"));
    EXPECT_EQ(dw_1.parentWidget(), &w);
    EXPECT_EQ(dw_1.geometry(), rt::unitsToPixels(110, 88, 1938, 772));
    EXPECT_EQ(dw_1.Describe(QStringLiteral("lev_t.text")), QStringLiteral("级别"));
}

TEST_F(ControlTest, ClicksNameTheRowAndTheObjectUnderThePointer)
{
    DataWindowControl dw;
    journal(dw);
    std::vector<std::pair<long, QString>> clicks;
    dw.onClicked = [&](long row, const QString &dwo) { clicks.emplace_back(row, dwo); };

    // A real mouse press on the second row's number, and one on the header of the time column.
    for (const auto &[row, name] : std::vector<std::pair<long, QString>>{{2, "lsh"}, {0, "rq_t"}}) {
        // objectRect gives the object's rectangle for a row; row 0 is the header band.
        const QRect r = dw.objectRect(dw.objectIndex(name), row);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), QPointF(dw.viewport()->mapToGlobal(r.center())),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The events go to the viewport, which is where the grid takes mouse input.
        QApplication::sendEvent(dw.viewport(), &press);
    }
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], std::make_pair(2L, QStringLiteral("lsh")));
    EXPECT_EQ(clicks[1], std::make_pair(0L, QStringLiteral("rq_t")));
    // The press on row 2 made it the current row; the header press did not change it.
    EXPECT_EQ(dw.GetRow(), 2);
    // Scrolling to the last row brings it into view at the bottom.
    for (int i = 0; i < 40; ++i) dw.InsertRow(0);
    dw.ScrollToRow(dw.RowCount());
    EXPECT_EQ(dw.GetRow(), 42);
    // The view scrolled, so the last row's cell lies fully inside the viewport.
    EXPECT_GT(dw.firstVisibleRow(), 1);
    const QRect last = dw.objectRect(dw.objectIndex(QStringLiteral("lsh")), 42);
    EXPECT_TRUE(dw.viewport()->rect().contains(last)) << last.y();
    // The journal grid takes no input: a click opens no cell.
    EXPECT_EQ(dw.GetText(), QString());
}

TEST_F(ControlTest, ItemChangedDecidesWhatAnEditDoes)
{
    DataWindowControl dw;
    items(dw);
    int answer = 0;
    std::vector<QString> seen;
    // The callback's return value decides the edit's outcome: 0 keeps the typed value, 1 refuses
    // it and keeps the cell open, and 2 refuses it and lets the focus move on.
    dw.onItemChanged = [&](long row, const QString &column, const QString &data) {
        seen.push_back(QStringLiteral("%1.%2=%3").arg(row).arg(column, data));
        return answer;
    };
    struct Case { int answer; const char *typed; int result; const char *stored; };
    const Case cases[] = {
        {0, "pen", 1, "pen"},       // accepted
        {1, "ink", -1, "pen"},      // rejected, the cell keeps the focus
        {2, "pad", 1, "pen"},       // rejected, the focus may move on
    };
    for (const Case &c : cases) {
        answer = c.answer;
        EXPECT_EQ(dw.editItem(1, QStringLiteral("name"), QString::fromUtf8(c.typed)), c.result) << c.typed;
        EXPECT_EQ(dw.GetItemString(1, QStringLiteral("name")), QString::fromUtf8(c.stored)) << c.typed;
        if (c.answer == 1) {
            // After a refusal with 1, the cell still holds the typed text.
            EXPECT_EQ(dw.GetText(), QString::fromUtf8(c.typed));
            answer = 2;
            // AcceptText passes the still-open text to the callback again. The answer is now 2, so
            // the text is dropped and "pen" stays.
            EXPECT_EQ(dw.AcceptText(), 1);
        }
    }
    EXPECT_EQ(seen.front(), QStringLiteral("1.name=pen"));
    // The grid was reset as unmodified in items, so the accepted edit marks row 1 as modified.
    EXPECT_EQ(dw.GetItemStatus(1), rt::ItemStatus::DataModified);
}

// A cell that closes leaves the focus with its grid: the window's next control never sees the
// grid left, so its lose-focus script does not run.
TEST_F(ControlTest, TheGridKeepsTheFocusWhenItsCellCloses)
{
    QWidget top;
    auto *other = new QLineEdit(&top);
    auto *dw = new DataWindowControl(&top);
    items(*dw);
    top.show();
    top.activateWindow();
    // The focus only lands once the window is active and pending events have been processed.
    dw->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dw->hasFocus());
    // The accepted edit closes the cell; processing events afterwards shows the focus stays on the
    // grid.
    EXPECT_EQ(dw->editItem(1, QStringLiteral("name"), QStringLiteral("pen")), 1);
    QApplication::processEvents();
    EXPECT_TRUE(dw->hasFocus());
    EXPECT_FALSE(other->hasFocus());
}

// The Tab key pressed on a grid moves to the next column it can type into, staying in the grid;
// a grid with no such column (a journal listing) hands the focus on to the next control.
TEST_F(ControlTest, TabStaysInAGridWithColumnsToTypeIntoAndLeavesOneWithout)
{
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "items" : "journal");
        QWidget top;
        auto *other = new QLineEdit(&top);
        auto *dw = new DataWindowControl(&top);
        if (stays) items(*dw);
        else journal(*dw);
        top.show();
        top.activateWindow();
        // A current row is set, so Tab has a row to move across.
        dw->SetRow(1);
        dw->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(dw->hasFocus());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The event goes to the control, not to its viewport.
        QApplication::sendEvent(dw, &tab);
        QApplication::processEvents();
        // The line edit gets the focus only when the grid has no column to type into.
        EXPECT_EQ(other->hasFocus(), !stays);
        if (stays) {
            EXPECT_EQ(dw->GetColumnName(), QStringLiteral("name"));
        }
    }
}

TEST_F(ControlTest, CheckBoxTurnsOverAtAClick)
{
    DataWindowControl dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1) header(height=0) detail(height=60)"
        " table(column=(type=char(1) name=flag dbname=\"t.flag\"))"
        " column(band=detail id=1 name=flag x=9 y=0 width=100 height=56 tabsequence=10 checkbox.on=\"1\" checkbox.off=\"0\")")));
    // The new row starts with the off value, which shows as an empty box.
    dw.SetItem(dw.InsertRow(0), QStringLiteral("flag"), Value("0"));
    std::vector<QString> changes;
    dw.onItemChanged = [&](long, const QString &, const QString &data) { changes.push_back(data); return 0; };
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("flag")), QStringLiteral("☐"));
    // Each click swaps the value between checkbox.on and checkbox.off and passes the new value to
    // onItemChanged, which accepts it with 0.
    dw.click(1, QStringLiteral("flag"));
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("flag")), QStringLiteral("1"));
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("flag")), QStringLiteral("☑"));
    dw.click(1, QStringLiteral("flag"));
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("flag")), QStringLiteral("0"));
    EXPECT_EQ(changes, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(dw.Describe(QStringLiteral("flag.CheckBox.On")), QStringLiteral("1"));
}

TEST_F(ControlTest, ValidationRuleRefusesWithItsMessage)
{
    DataWindowControl dw;
    items(dw);
    // The column's validation rule refuses -1: the edit returns -1 and shows exactly one box with
    // the rule's title and message.
    EXPECT_EQ(dw.editItem(2, QStringLiteral("price"), QStringLiteral("-1")), -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("提示|单价必须大于零!"));
    // Row 2 keeps its price of 2.
    EXPECT_EQ(dw.GetItemDecimal(2, QStringLiteral("price")), rt::Decimal(2));
    EXPECT_EQ(dw.editItem(2, QStringLiteral("price"), QStringLiteral("4.5")), 1);
    // 4.5 is stored as 45000 units of 1/10000. The total over all rows is 1 + 4.5 + 3 = 8.5.
    EXPECT_EQ(dw.GetItemDecimal(2, QStringLiteral("price")), rt::Decimal::fromUnits(45000));
    EXPECT_EQ(dw.Describe(QStringLiteral("Evaluate('c_total', 1)")), QStringLiteral("8.5"));
}

TEST_F(ControlTest, EnterMovesDownUnlessTheScriptTakesItAndTabMovesAcross)
{
    DataWindowControl dw;
    items(dw);
    dw.SetRow(1);
    // With no Enter script, Enter moves the current row from 1 to 2.
    dw.pressEnter();
    EXPECT_EQ(dw.GetRow(), 2);
    int enters = 0;
    // A script that returns 1 takes the key for itself, and the row stays at 2.
    dw.onEnterKey = [&] { ++enters; return 1; };
    dw.pressEnter();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(dw.GetRow(), 2);
    dw.SetColumn(QStringLiteral("name"));
    dw.pressTab();
    EXPECT_EQ(dw.GetColumnName(), QStringLiteral("price"));
    // Two more Tabs from price end on id.
    dw.pressTab();
    dw.pressTab();
    EXPECT_EQ(dw.GetColumnName(), QStringLiteral("id"));
}

TEST_F(ControlTest, RedrawOffPaintsNothingUntilItIsOn)
{
    DataWindowControl dw;
    journal(dw);
    // Lets the grid paint once before redraw is turned off.
    QApplication::processEvents();
    dw.SetRedraw(false);
    dw.SetItem(1, QStringLiteral("user_name"), Value("改名"));
    // A paint while redraw is off leaves the viewport as it stood.
    const QImage before = dw.viewport()->grab().toImage();
    dw.SetItem(1, QStringLiteral("fse"), Value(-99));
    dw.viewport()->repaint();
    // The repaint came after the amount changed, yet the image still matches the one taken before.
    EXPECT_EQ(dw.viewport()->grab().toImage(), before);
    dw.SetRedraw(true);
    QApplication::processEvents();
    // Turning redraw back on repaints, so the changes become visible.
    EXPECT_NE(dw.viewport()->grab().toImage(), before);
}

TEST_F(ControlTest, MouseMoveNamesTheObjectAndItsType)
{
    DataWindowControl dw;
    journal(dw);
    QStringList moves;
    dw.onMouseMove = [&](long row, const QString &dwo, const QString &type) { moves << QStringLiteral("%1 %2 %3").arg(row).arg(dwo, type); };
    const QRect r = dw.objectRect(dw.objectIndex(QStringLiteral("czy")), 1);
    // A move with no button pressed reports the row, the object's name and its type.
    QMouseEvent move(QEvent::MouseMove, QPointF(r.center()), QPointF(dw.viewport()->mapToGlobal(r.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dw.viewport(), &move);
    EXPECT_EQ(moves, QStringList{QStringLiteral("1 czy column")});
}

TEST_F(ControlTest, GridPrintsToPdfWithItsTexts)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    // With a print target set, Print writes a PDF to that path. pdfText reads its text back so the
    // test can check headers, code-table texts and formatted amounts.
    rt::setPrintTarget(pdf);
    DataWindowControl dw;
    journal(dw);
    ASSERT_EQ(dw.Print(), 1);
    const QString text = pdfText(pdf);
    for (const char *expected : {"流水号", "操作员", "使用积分冲正", "使用积分", "12.50", "O'Brien", "失败"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(ControlTest, HiddenFreeformPrintsThroughAPrintJob)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    rt::setPrintTarget(pdf);
    DataWindowControl dw;   // never shown
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_card")));
    // Two cards, one of each level. The amounts are given as text.
    const char *rows[][4] = {{"000001", "张三", "0", "12.5"}, {"000002", "李四", "1", "-3"}};
    for (const auto &r : rows) {
        const long row = dw.InsertRow(0);
        dw.SetItem(row, QStringLiteral("id"), Value(r[0]));
        dw.SetItem(row, QStringLiteral("name"), Value(r[1]));
        dw.SetItem(row, QStringLiteral("lev"), Value(r[2]));
        dw.SetItem(row, QStringLiteral("ye"), Value(r[3]));
    }
    // A job returns a positive handle. PrintDataWindow adds the grid's pages to it and PrintClose
    // finishes the file.
    const long job = rt::PrintOpen(QStringLiteral("会员卡"));
    ASSERT_GT(job, 0);
    EXPECT_EQ(rt::PrintDataWindow(job, dw), 1);
    EXPECT_EQ(rt::PrintClose(job), 1);
    const QString text = pdfText(pdf);
    // Level 0 and level 1 each start their own page (see the preview test), so the two cards make
    // two pages. Each page shows its number and the page count.
    for (const char *expected : {"会员卡片", "卡号:", "000002", "李四", "金卡", "普通卡", "-3.00", "共2张", "第1页 共2页", "第2页 共2页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("打印"))) << "buttons stay off the paper";
    // Once the job is closed, the handle no longer prints.
    EXPECT_EQ(rt::PrintDataWindow(job, dw), -1) << "a closed job prints nothing";
}

TEST_F(ControlTest, PrintButtonOfTheDefinitionPrints)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("button.pdf"));
    rt::setPrintTarget(pdf);
    DataWindowControl dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_card")));
    dw.SetItem(dw.InsertRow(0), QStringLiteral("name"), Value("王五"));
    QStringList buttons;
    dw.onButtonClicked = [&](const QString &b) { buttons << b; };
    // The button's action prints the definition to the PDF target, and onButtonClicked also
    // receives the button name.
    dw.click(1, QStringLiteral("b_print"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("b_print")});
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("王五")));
}

TEST_F(ControlTest, PreviewAndPageButtonsTurnThePages)
{
    DataWindowControl dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_card")));
    // Levels 0, 1, 1: the change of level starts page 2, and both level-1 rows fit on it.
    for (const char *lev : {"0", "1", "1"}) dw.SetItem(dw.InsertRow(0), QStringLiteral("lev"), Value(lev));
    dw.resize(700, 500);
    dw.show();
    dw.click(1, QStringLiteral("b_preview"));
    ASSERT_TRUE(dw.inPreview());
    EXPECT_EQ(dw.currentPage(), 1);
    dw.click(1, QStringLiteral("b_next"));
    EXPECT_EQ(dw.currentPage(), 2);   // the second level starts a new page
    dw.click(1, QStringLiteral("b_next"));
    EXPECT_EQ(dw.currentPage(), 2);   // two rows of one level fit on a page
    dw.click(1, QStringLiteral("b_prior"));
    EXPECT_EQ(dw.currentPage(), 1);
    // In the preview the footer buttons stand where they are clicked.
    long row = -1;
    const QRect r = dw.objectRect(dw.objectIndex(QStringLiteral("b_preview")), 1);
    // In preview, objectAt at the button's centre hits the same button, so clicks land where it is
    // drawn.
    EXPECT_EQ(dw.objectAt(r.center(), &row), dw.objectIndex(QStringLiteral("b_preview")));
    dw.click(1, QStringLiteral("b_preview"));
    EXPECT_FALSE(dw.inPreview());
}

// The member form shows one record a screen; its counter names the record shown and how many
// there are, and the page buttons step through the records.
TEST_F(ControlTest, OneRecordFormCountsItsRecords)
{
    DataWindowControl dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0)\n"
        "detail(height=900)\n"
        "footer(height=80)\n"
        "table(column=(type=char(6) name=id dbname=\"card.id\") retrieve=\"SELECT card.id FROM card\")\n"
        "column(band=detail id=1 name=id x=218 y=20 width=300 height=60)\n"
        "compute(band=detail name=page_1 expression=\"'第 ' + page() + ' 条    共 ' + pageCount() + '条'\" x=9 y=100 width=900 height=60)\n"
        "button(band=footer name=b_1 text=\"下一条\" action=\"pagenext\" x=9 y=0 width=250 height=56)\n"
        "button(band=footer name=b_2 text=\"上一条\" action=\"pageprior\" x=300 y=0 width=250 height=56)\n")));
    for (const char *id : {"000001", "000002", "000003"}) dw.SetItem(dw.InsertRow(0), QStringLiteral("id"), Value(id));
    // Height for one detail band plus the footer, with a small margin, so exactly one record fills
    // the view.
    dw.resize(600, rt::unitsToPixelsY(900 + 80) + 20);
    dw.show();
    const int counter = dw.objectIndex(QStringLiteral("page_1"));
    // page() and pageCount() count records here, since each page holds one record. objectText
    // evaluates the counter for the given row.
    EXPECT_EQ(dw.objectText(counter, 1), QStringLiteral("第 1 条    共 3条"));
    dw.click(1, QStringLiteral("b_1"));
    EXPECT_EQ(dw.firstVisibleRow(), 2);
    EXPECT_EQ(dw.objectText(counter, 2), QStringLiteral("第 2 条    共 3条"));
    // The row passed to each click is the record shown at that moment.
    dw.click(2, QStringLiteral("b_1"));
    dw.click(3, QStringLiteral("b_1"));
    EXPECT_EQ(dw.objectText(counter, 3), QStringLiteral("第 3 条    共 3条"));
    // pageprior steps back from record 3 to record 2.
    dw.click(3, QStringLiteral("b_2"));
    EXPECT_EQ(dw.objectText(counter, 2), QStringLiteral("第 2 条    共 3条"));
}

// Lists shade every second row through the detail band's colour expression.
TEST_F(ControlTest, DetailBandColourFollowsTheRow)
{
    rt::DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "header(height=72 color=\"536870912\")\n"
        "detail(height=68 color=\"1073741824~tIF(MOD(GETROW(),2)=0,RGB(246, 246, 246), RGB(255, 255, 255)) \")\n"
        "table(column=(type=char(6) name=id dbname=\"card.id\") retrieve=\"SELECT card.id FROM card\")\n"
        "column(band=detail id=1 name=id x=300 y=4 width=300 height=60)\n")));
    for (const char *id : {"000001", "000002", "000003"}) dw.SetItem(dw.InsertRow(0), QStringLiteral("id"), Value(id));
    // Row 2 is even: 246 + 246·256 + 246·65536 = 16185078.
    EXPECT_EQ(dw.bandProperty(QStringLiteral("detail"), QStringLiteral("color"), 2), QStringLiteral("16185078"));
    const struct { long row; QRgb colour; } cases[] = {{1, qRgb(255, 255, 255)}, {2, qRgb(246, 246, 246)}, {3, qRgb(255, 255, 255)}};
    for (const auto &c : cases) {
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        // The band is painted straight into an image filled with black, so the pixel at (5,5)
        // shows the band colour.
        dw.paintBand(p, QStringLiteral("detail"), c.row, QPointF(0, 0));
        p.end();
        EXPECT_EQ(image.pixel(5, 5), c.colour) << "row " << c.row;
    }
    // A transparent band leaves what is under it.
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    dw.paintBand(p, QStringLiteral("header"), 1, QPointF(0, 0));
    p.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
}

// The staff statistics grid carries its Preview and Print buttons in the header band: a
// click on them works in the grid and again in the preview.
TEST_F(ControlTest, HeaderButtonsOfAGridTogglePreview)
{
    DataWindowControl dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "header(height=160)\n"
        "detail(height=68)\n"
        "table(column=(type=char(20) name=dgy dbname=\"dgtj.dgy\") retrieve=\"SELECT dgtj.dgy FROM dgtj\")\n"
        "text(band=header name=dgy_t text=\"导购员\" x=9 y=90 width=300 height=64)\n"
        "button(band=header name=b_2 text=\"打印预览\" action=\"preview\" x=9 y=8 width=300 height=72)\n"
        "button(band=header name=b_1 text=\"打    印\" action=\"print\" x=330 y=8 width=300 height=72)\n"
        "column(band=detail id=1 name=dgy x=9 y=4 width=300 height=60)\n")));
    dw.SetItem(dw.InsertRow(0), QStringLiteral("dgy"), Value("张三"));
    dw.resize(700, 400);
    dw.show();
    QStringList clicked;
    dw.onButtonClicked = [&](const QString &b) { clicked << b; };
    auto press = [&](const QString &name) {
        long row = -1;
        // Header objects use row 0. The check makes sure the point really hits the button before
        // any event is sent.
        const QPoint at = dw.objectRect(dw.objectIndex(name), 0).center();
        ASSERT_EQ(dw.objectAt(at, &row), dw.objectIndex(name)) << name.toStdString();
        EXPECT_EQ(row, 0);
        // A full press and release are sent to the viewport, the same as a user click.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), dw.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dw.viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), dw.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dw.viewport(), &up);
    };
    press(QStringLiteral("b_2"));
    EXPECT_TRUE(dw.inPreview());
    // The same header button in preview leaves preview, and each click is reported.
    press(QStringLiteral("b_2"));
    EXPECT_FALSE(dw.inPreview());
    EXPECT_EQ(clicked, QStringList({QStringLiteral("b_2"), QStringLiteral("b_2")}));
}

// The member list keeps some columns hidden: the grid draws no cell rule for them.
TEST_F(ControlTest, HiddenGridColumnsDrawNoRule)
{
    DataWindowControl dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "header(height=72)\n"
        "detail(height=68)\n"
        "table(column=(type=char(6) name=id dbname=\"card.id\") column=(type=char(6) name=srlx dbname=\"card.srlx\")"
        " retrieve=\"SELECT card.id, card.srlx FROM card\")\n"
        "column(band=detail id=1 name=id x=9 y=4 width=300 height=60)\n"
        "column(band=detail id=2 name=srlx x=400 y=4 width=300 height=60 visible=\"0\")\n")));
    dw.SetItem(dw.InsertRow(0), QStringLiteral("id"), Value("000001"));
    dw.resize(600, 300);
    dw.show();
    const QImage image = dw.viewport()->grab().toImage();
    const int y = dw.objectRect(dw.objectIndex(QStringLiteral("id")), 1).center().y();
    // Two pixels past each cell's right edge is where a grid rule would be drawn, at the cell's
    // vertical centre.
    const int shown = dw.objectRect(dw.objectIndex(QStringLiteral("id")), 1).right() + 2;
    const int hidden = dw.objectRect(dw.objectIndex(QStringLiteral("srlx")), 1).right() + 2;
    ASSERT_LT(hidden, image.width());
    // A visible column gets a rule in (192,192,192); the hidden srlx column gets none.
    EXPECT_EQ(QColor(image.pixel(shown, y)), QColor(192, 192, 192));
    EXPECT_NE(QColor(image.pixel(hidden, y)), QColor(192, 192, 192));
}

TEST_F(ControlTest, PictureObjectsShowTheirFile)
{
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(red.save(file));
    rt::DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0)\n"
        "detail(height=200)\n"
        "table(column=(type=char(6) name=id dbname=\"card.id\") retrieve=\"SELECT card.id FROM card\")\n"
        "bitmap(band=detail name=p_1 filename=\"%1\" x=0 y=0 width=100 height=100)\n"
        "bitmap(band=detail name=p_2 filename=\"nosuch.bmp\" x=200 y=0 width=100 height=100)\n").arg(file)));
    dw.InsertRow(0);
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    dw.paintBand(p, QStringLiteral("detail"), 1, QPointF(0, 0));
    p.end();
    // Pixel (5,5) lies inside the first picture and is red.
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255, 0, 0));
    // 250 units lies inside the second picture (x from 200 to 300), which leaves the white fill
    // untouched.
    EXPECT_EQ(QColor(image.pixel(rt::unitsToPixelsX(250), 5)), QColor(Qt::white)) << "a missing file draws nothing";
}

TEST_F(ControlTest, MissingPrinterIsAFailure)
{
    // A default printer would make printing succeed, so the check only runs on a machine without
    // one.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
    DataWindowControl dw;
    journal(dw);
    // No print target is set here, since TearDown clears it. Both Print and PrintOpen return -1.
    EXPECT_EQ(dw.Print(), -1);
    EXPECT_EQ(rt::PrintOpen(QStringLiteral("x")), -1);
}

} // namespace
