// An open cell and the rows under it: rows replaced or moved never receive another row's text.
#include "dwtestutil.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/harness.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using rt::DataWindowControl;
using rt::Value;

namespace {

class OpenCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dwtest::addFolders();
        const QString path = dir.filePath(QStringLiteral("points"));
        support::createDatabase(path, {});
        t.database = path;
        t.connect();
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        for (const char *sql : {"CREATE TABLE t_item (id long primary key, name varchar(20), price currency, day datetime)",
                                "INSERT INTO t_item VALUES (1, '张三', 1, NULL)", "INSERT INTO t_item VALUES (2, '王五', 2, NULL)",
                                "INSERT INTO t_item VALUES (3, '李四', 3, NULL)"}) {
            t.execute(QString::fromUtf8(sql));
            ASSERT_EQ(t.sqlcode, 0) << sql << ": " << t.sqlerrtext.toStdString();
        }
        t.commit();
        previousBoxes = rt::setMessageBoxHandler([](const QString &, const QString &, rt::Icon, rt::Buttons, int) { return 1; });
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
        dw.SetTransObject(t);
        dw.resize(600, 300);
        dw.show();
        ASSERT_EQ(dw.Retrieve({Value(0)}), 3);
    }
    void TearDown() override
    {
        rt::setMessageBoxHandler(previousBoxes);
        t.disconnect();
    }

    // Opens the name cell of `row` with a click, and types `text` into it without leaving it.
    void typeInto(long row, const QString &text)
    {
        dw.click(row, QStringLiteral("name"));
        QLineEdit *edit = nullptr;   // cells closed before are hidden until they are deleted
        for (QLineEdit *e : dw.findChildren<QLineEdit *>())
            if (e->isVisible()) edit = e;
        ASSERT_NE(edit, nullptr);
        if (!text.isNull()) edit->setText(text);
    }

    QString stored()
    {
        QStringList out;
        t.query(QStringLiteral("SELECT id, name FROM t_item ORDER BY id"), {}, [&](sqlite3_stmt *st) {
            out << rt::Transaction::columnValue(st, 0).toString() + u'=' + rt::Transaction::columnValue(st, 1).toString();
        });
        return out.join(u' ');
    }

    QApplication &app = support::app();
    QTemporaryDir dir;
    rt::Transaction t;
    DataWindowControl dw;
    rt::MessageBoxHandler previousBoxes;
};

} // namespace

// The delete dialog's flow: a click into row 2, the row above goes from the database, the timer
// reads the rows again, and the next save must not write 王五 over 李四.
TEST_F(OpenCellTest, RetrieveAndResetDropTheOpenCell)
{
    typeInto(2, QString());
    t.execute(QStringLiteral("DELETE FROM t_item WHERE id = 1"));
    t.commit();
    ASSERT_EQ(dw.Retrieve({Value(0)}), 2);
    EXPECT_EQ(dw.Update(), 1) << t.sqlerrtext.toStdString();
    t.commit();
    EXPECT_EQ(stored(), QStringLiteral("2=王五 3=李四"));

    typeInto(1, QStringLiteral("赵六"));
    dw.Reset();
    EXPECT_EQ(dw.InsertRow(0), 1);
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_TRUE(dw.GetItem(1, QStringLiteral("name")).isNull());
}

TEST_F(OpenCellTest, SortAndFilterTakeTheTypedTextIntoItsOwnRow)
{
    typeInto(1, QStringLiteral("赵六"));
    dw.SetSort(QStringLiteral("id D"));
    dw.Sort();
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(dw.GetItemString(3, QStringLiteral("name")), QStringLiteral("赵六"));
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("name")), QStringLiteral("李四"));

    typeInto(1, QStringLiteral("钱七"));   // row 1 is id 3 now
    dw.SetFilter(QStringLiteral("id <> 3"));
    dw.Filter();
    EXPECT_EQ(dw.AcceptText(), 1);
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("name")), QStringLiteral("王五"));
    ASSERT_EQ(dw.Update(), 1) << t.sqlerrtext.toStdString();
    t.commit();
    EXPECT_EQ(stored(), QStringLiteral("1=赵六 2=王五 3=钱七"));
}

// A cell opened on a text longer than it shows the text's beginning, where the operator starts
// reading, the whole text selected so that typing replaces it.
TEST_F(OpenCellTest, AnOpenedCellShowsTheBeginningOfALongText)
{
    const QString unit = QStringLiteral("深圳市华强北电子世界有限公司");
    dw.SetItem(1, QStringLiteral("name"), Value(unit));
    typeInto(1, QString());
    QLineEdit *edit = nullptr;
    for (QLineEdit *e : dw.findChildren<QLineEdit *>())
        if (e->isVisible()) edit = e;
    ASSERT_NE(edit, nullptr);
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(unit), edit->width()) << "the text fits the cell";
    EXPECT_EQ(edit->selectedText(), unit);
    EXPECT_EQ(edit->cursorPosition(), 0);
}

// A row number one past the last appends, also on an empty grid.
TEST_F(OpenCellTest, InsertOnePastTheLastRowAppends)
{
    EXPECT_EQ(dw.InsertRow(dw.RowCount() + 1), 4);
    EXPECT_EQ(dw.RowCount(), 4);
    EXPECT_EQ(dw.InsertRow(dw.RowCount() + 2), -1);
    dw.Reset();
    EXPECT_EQ(dw.InsertRow(dw.GetRow() + 1), 1);
    EXPECT_EQ(dw.InsertRow(dw.RowCount() + 1), 2);
    EXPECT_EQ(dw.RowCount(), 2);
}
