// Retrieve and Update through the transaction object, on a scratch database.
#include "dwtestutil.h"
#include "runtime/clock.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/datawindow/dwprint.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/harness.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sqlite3.h>

using rt::DataWindow;
using rt::Value;

namespace {

// Every row of the primary buffer, each as its items in order ("<null>" for none).
QStringList dump(const DataWindow &dw)
{
    // Rows and columns are numbered from 1, so both loops run up to and including their counts. An
    // empty grid gives an empty list. Rows the filter set aside are not in the primary buffer and
    // so are not dumped.
    QStringList rows;
    for (long r = 1; r <= dw.RowCount(); ++r) {
        QStringList items;
        for (int c = 1; c <= dw.columnCount(); ++c) {
            const Value v = dw.GetItem(r, c);
            // A null item dumps as <null>, so it never compares equal to an empty text.
            items << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        // Each row becomes one string joined by |, so comparing two dumps checks both the values
        // and the row order in one QStringList comparison.
        rows << items.join(u'|');
    }
    return rows;
}

// Each test gets a fresh temporary directory holding the database file "points" and a connected
// transaction. The table t_item holds three committed rows: ids 1 to 3, and id 3 has a NULL day.
// The database error handler is replaced so that reports collect in errors instead of reaching a
// box. TearDown puts the handler back before disconnecting.
class DatabaseGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dwtest::addFolders();
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("points"));
        // The file is created empty and closed before connect, which then opens it through the
        // path set in database.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        t.database = path;
        t.connect();
        // On failure the message carries sqlerrtext, and ASSERT ends SetUp so that no table is
        // created on a failed connection.
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
        // The prices 2.5, 7.25 and 0.5 and the NULL day of id 3 are the values later tests check
        // against.
        run("CREATE TABLE t_item (id long primary key, name varchar(20), price currency, day datetime)");
        run("INSERT INTO t_item VALUES (1, 'pen', 2.5, '2012-06-01')");
        run("INSERT INTO t_item VALUES (2, 'ink', 7.25, '2012-06-02')");
        run("INSERT INTO t_item VALUES (3, 'pad', 0.5, NULL)");
        // The seed rows are committed, so a rollback inside a test returns to these three rows and
        // not to an empty table.
        t.commit();
        // Errors are recorded instead of shown.
        previous = rt::setDbErrorHandler([this](long code, const QString &text, const QString &) {
            errors << QString::number(code) + u':' + text;
        });
    }
    void TearDown() override
    {
        // The handler is restored first, so a report raised while disconnecting would reach the
        // earlier handler and not this fixture's list.
        rt::setDbErrorHandler(previous);
        t.disconnect();
    }

    // Because run returns void, a failed ASSERT here leaves only run and not the calling test; the
    // test carries on after a failed statement.
    void run(const char *sql)
    {
        t.execute(QString::fromUtf8(sql));
        ASSERT_EQ(t.sqlcode, 0) << sql << ": " << t.sqlerrtext.toStdString();
    }
    // The journal and two members, as d_lsz reads them.
    void journal_tables()
    {
        // sell_user has two members. Member '000002' has a NULL phone. The user id '000009', used
        // by later journal rows, has no member row.
        run("CREATE TABLE sell_user (id varchar(6), name varchar(10), shouji varchar(20))");
        run("CREATE TABLE lsz (lsh counter, rq datetime NOT NULL, tsncode byte, user_id varchar(6) NOT NULL, user_name varchar(10) NOT NULL,"
            " fse currency, ye currency, bz byte, jfsp varchar(40), dgy varchar(20), beiyong1 varchar(40))");
        run("INSERT INTO sell_user VALUES ('000001', '张三', '13800000000')");
        run("INSERT INTO sell_user VALUES ('000002', '李四', NULL)");
    }
    // Reads t_item straight from the database, not through a grid, as "id=name/price" pairs in id
    // order joined by spaces. This shows exactly what an Update wrote. A whole price reads back
    // without decimals, for example 3, and a fractional one as stored, for example 2.5.
    QString names()
    {
        QStringList out;
        t.query(QStringLiteral("SELECT id, name, price FROM t_item ORDER BY id"), {}, [&](sqlite3_stmt *st) {
            out << rt::Transaction::columnValue(st, 0).toString() + u'=' + rt::Transaction::columnValue(st, 1).toString()
                       + u'/' + rt::Transaction::columnValue(st, 2).toString();
        });
        return out.join(u' ');
    }

    // The temporary directory and the database file inside it are removed together with the
    // fixture.
    QTemporaryDir dir;
    rt::Transaction t;
    // Holds the handler that was installed before SetUp, so TearDown can restore it and
    // DefaultErrorHandlerShowsTheDatabaseErrorBox can put it back during a test.
    rt::DbErrorHandler previous;
    // One entry per database error report, in the form "code:text"; tests compare its size to
    // count reports.
    QStringList errors;
};

TEST_F(DatabaseGridTest, RetrieveBindsArgumentsAndKeepsFilterAndSort)
{
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    // Set before the retrieve, they apply to the rows it brings and stay in force.
    dw.SetSort(QStringLiteral("#1 D"));
    dw.SetFilter(QStringLiteral("name <> 'ink'"));
    // With argument 1 one row stays in view; FilteredCount then shows one more row set aside by
    // the filter.
    EXPECT_EQ(dw.Retrieve({Value(1)}), 1);
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("name")), QStringLiteral("pen"));
    EXPECT_EQ(dw.FilteredCount(), 1);
    // With argument 0 two rows stay after the filter drops 'ink'. The descending sort puts id 3
    // (pad) first and id 1 (pen) second.
    EXPECT_EQ(dw.Retrieve({Value(0)}), 2);
    EXPECT_EQ(dw.GetItemNumber(1, QStringLiteral("id")), 3);
    // Decimal units are ten-thousandths: 2.5 is 25000 units.
    EXPECT_EQ(dw.GetItemDecimal(2, QStringLiteral("price")), rt::Decimal::fromUnits(25000));
    EXPECT_EQ(dw.GetItemDate(2, QStringLiteral("day")), QDate(2012, 6, 1));
    EXPECT_TRUE(dw.GetItem(1, QStringLiteral("day")).isNull());
    // 3.00 matches the sum of the two rows left in view, 0.5 + 2.5.
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("c_total")), QStringLiteral("3.00"));
    EXPECT_EQ(t.sqlcode, 0);
}

TEST_F(DatabaseGridTest, UpdateRoundTripsInsertChangeAndDelete)
{
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    ASSERT_EQ(dw.Retrieve({Value(0)}), 3);
    // With no changes pending, Update writes nothing and still returns 1.
    EXPECT_EQ(dw.Update(), 1) << "nothing to do is success";

    // InsertRow(0) adds the row after the last one and returns its number, here 4.
    const long r = dw.InsertRow(0);
    dw.SetItem(r, QStringLiteral("id"), Value(4));
    // The apostrophe in the name checks that values are bound or quoted so the statement still
    // parses.
    dw.SetItem(r, QStringLiteral("name"), Value("O'Brien"));
    // The price is given as text and is stored as 1.125, with no rounding to two places.
    dw.SetItem(r, QStringLiteral("price"), Value("1.125"));
    dw.SetItem(1, QStringLiteral("name"), Value("pencil"));
    dw.DeleteRow(2);
    // Two rows count as modified: the new row 4 and the changed row 1. The deleted row is counted
    // apart, in DeletedCount.
    EXPECT_EQ(dw.ModifiedCount(), 2);
    EXPECT_EQ(dw.DeletedCount(), 1);
    ASSERT_EQ(dw.Update(), 1) << t.sqlerrtext.toStdString();
    EXPECT_EQ(t.sqlcode, 0);
    // 'ink' (id 2) is gone, row 1 reads pencil, and the new row is stored with all its values.
    EXPECT_EQ(names(), QStringLiteral("1=pencil/2.5 3=pad/0.5 4=O'Brien/1.125"));
    // After a successful Update both counts are back to 0, so the same changes are not written
    // twice.
    EXPECT_EQ(dw.ModifiedCount(), 0);
    EXPECT_EQ(dw.DeletedCount(), 0);

    // A second change of the same rows goes by their new values.
    dw.SetItem(1, QStringLiteral("price"), Value(3));
    ASSERT_EQ(dw.Update(), 1);
    EXPECT_EQ(names(), QStringLiteral("1=pencil/3 3=pad/0.5 4=O'Brien/1.125"));
    // An inserted row that was never given a value is not written.
    dw.InsertRow(0);
    EXPECT_EQ(dw.Update(), 1);
    EXPECT_EQ(names(), QStringLiteral("1=pencil/3 3=pad/0.5 4=O'Brien/1.125"));

    // A date column of the grid is stored in the one datetime form, and its row found by it.
    dw.SetItem(1, QStringLiteral("day"), Value(QDate(2012, 6, 23)));
    ASSERT_EQ(dw.Update(), 1) << t.sqlerrtext.toStdString();
    QString day;
    t.select_into(QStringLiteral("SELECT day FROM t_item WHERE id = 1"), {}, {&day});
    EXPECT_EQ(day, QStringLiteral("2012-06-23 00:00:00"));
    long found = 0;
    // A QDate bound as a statement parameter takes the same text form, so the equality finds the
    // row the grid wrote.
    t.select_into(QStringLiteral("SELECT count(*) FROM t_item WHERE day = :d"), {{"d", QDate(2012, 6, 23)}}, {&found});
    EXPECT_EQ(found, 1);
}

TEST_F(DatabaseGridTest, FailingUpdateLeavesTheErrorInTheTransaction)
{
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    ASSERT_EQ(dw.Retrieve({Value(0)}), 3);
    const long r = dw.InsertRow(0);
    // id is the primary key and id 1 exists, so the INSERT for this row fails.
    dw.SetItem(r, QStringLiteral("id"), Value(1));   // the key exists already
    // A failed statement makes Update return -1, leave sqlcode at -1 with a text in sqlerrtext,
    // and report once through the handler.
    EXPECT_EQ(dw.Update(), -1);
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_FALSE(t.sqlerrtext.isEmpty());
    EXPECT_EQ(errors.size(), 1);
    // The row keeps its changes for another try.
    EXPECT_EQ(dw.ModifiedCount(), 1);
}

// The grid binds its values the way every statement of the transaction does: a date text is
// stored in its normal form, one naming no real day fails the statement, and a date-shaped
// text going into a column that holds no date stays as typed.
TEST_F(DatabaseGridTest, UpdateBindsTextsByTheTransactionsDateRules)
{
    // `day` is a date column of the table held as text by the grid, as the journal grid
    // holds its dates.
    const QString syntax = QStringLiteral(
        "datawindow(processing=1)\n"
        "detail(height=68)\n"
        "table(column=(type=long name=id dbname=\"t_item.id\" key=yes update=yes)\n"
        " column=(type=char(20) name=name dbname=\"t_item.name\" update=yes)\n"
        " column=(type=char(20) name=day dbname=\"t_item.day\" update=yes)\n"
        " retrieve=\"SELECT t_item.id, t_item.name, t_item.day FROM t_item WHERE t_item.day >= :as_day\"\n"
        " arguments=((\"as_day\", string)) update=\"t_item\" updatewhere=0)\n"
        "column(band=detail id=1 name=id x=9 y=4 width=200 height=60)\n"
        "column(band=detail id=2 name=name x=218 y=4 width=400 height=60)\n"
        "column(band=detail id=3 name=day x=627 y=4 width=300 height=60)\n");
    // A null stored means the typed text must fail the update instead of being written.
    struct Case { const char *column; const char *typed; const char *stored; };
    const Case cases[] = {
        {"day", "1980-2-29", "1980-02-29 00:00:00"},
        {"day", "2024-1-5 8:03:00", "2024-01-05 08:03:00"},
        {"day", "2023-2-29", nullptr},       // no such day: the update fails
        {"name", "1980-2-29", "1980-2-29"},  // not a date column: kept as typed
    };
    // Each case builds its own grid from the same syntax, retrieves afresh, and ends in a
    // rollback. Each case therefore starts from the committed seed rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        DataWindow dw;
        QString error;
        ASSERT_TRUE(dw.Create(syntax, &error)) << error.toStdString();
        dw.SetTransObject(t);
        // The two rows with a day match; id 3, whose day is NULL, fails the comparison.
        ASSERT_EQ(dw.Retrieve({Value("2012-6-1")}), 2);
        // Errors from earlier cases are cleared, so the count below covers this case only.
        errors.clear();
        // SetItem returns 1 even for the impossible day, because the grid column is char(20) and
        // takes any text. The failure comes only from binding in Update.
        ASSERT_EQ(dw.SetItem(1, QString::fromUtf8(c.column), Value(QString::fromUtf8(c.typed))), 1);
        if (c.stored) {
            ASSERT_EQ(dw.Update(), 1) << t.sqlerrtext.toStdString();
            QString stored;
            // The column name comes from the case, so the same query reads back day or name.
            t.select_into(QStringLiteral("SELECT ") + QString::fromUtf8(c.column) + QStringLiteral(" FROM t_item WHERE id = 1"),
                          {}, {&stored});
            EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        } else {
            EXPECT_EQ(dw.Update(), -1);
            EXPECT_EQ(t.sqlcode, -1);
            // The failing text appears in sqlerrtext, so the report names the value that was
            // refused.
            EXPECT_TRUE(t.sqlerrtext.contains(QString::fromUtf8(c.typed))) << t.sqlerrtext.toStdString();
            EXPECT_EQ(errors.size(), 1);
            EXPECT_EQ(dw.ModifiedCount(), 1) << "the row keeps its change for another try";
        }
        // Undoes this case's write or failed write before the next case retrieves.
        t.rollback();
    }
}

TEST_F(DatabaseGridTest, RetrieveArgumentsFollowTheTransactionsDateRules)
{
    DataWindow dw;
    const QString syntax = QStringLiteral(
        "datawindow(processing=1)\n"
        "detail(height=68)\n"
        "table(column=(type=long name=id dbname=\"t_item.id\")\n"
        " retrieve=\"SELECT t_item.id FROM t_item WHERE t_item.day >= :as_day\"\n"
        " arguments=((\"as_day\", string)))\n"
        "column(band=detail id=1 name=id x=9 y=4 width=200 height=60)\n");
    ASSERT_TRUE(dw.Create(syntax));
    dw.SetTransObject(t);
    // Compared as typed, "2012-6-2" would sort after every stored day.
    EXPECT_EQ(dw.Retrieve({Value("2012-6-2")}), 1);
    EXPECT_EQ(dw.GetItemNumber(1, QStringLiteral("id")), 2);
    // 2023 is not a leap year, so 2023-2-29 names no day and the retrieve fails with -1 and one
    // report.
    EXPECT_EQ(dw.Retrieve({Value("2023-2-29")}), -1);
    EXPECT_EQ(t.sqlcode, -1);
    EXPECT_TRUE(t.sqlerrtext.contains(QStringLiteral("2023-2-29")));
    EXPECT_EQ(errors.size(), 1);

    // A SELECT naming a parameter the definition does not declare takes the argument in its place.
    DataWindow undeclared;
    // Removing the arguments clause leaves the SELECT with :as_day but no declared argument.
    ASSERT_TRUE(undeclared.Create(QString(syntax).replace(QStringLiteral(" arguments=((\"as_day\", string))"), QString())));
    ASSERT_TRUE(undeclared.GetSQLSelect().contains(QStringLiteral(":as_day")));
    undeclared.SetTransObject(t);
    // The first argument still binds to :as_day and gives the same single row as the declared
    // form.
    EXPECT_EQ(undeclared.Retrieve({Value("2012-6-2")}), 1);
    // Too few arguments fail the retrieve instead of comparing with nothing.
    EXPECT_EQ(undeclared.Retrieve(), -1);
    EXPECT_EQ(t.sqlcode, -1);
}

// The expiry alarm: a filter on a computed countdown and a sort, both set while the list is
// still empty, apply to the rows the retrieve brings.
TEST_F(DatabaseGridTest, FilterOnAComputedColumnSetBeforeRetrieve)
{
    // Fixes today at 2024-03-10 09:00, so daysafter(today(), valid) gives fixed counts. today
    // gives 0, in5 gives 5, in30 gives 30, in31 gives 31, yesterday gives -1, and nodate gives a
    // large negative number; null has no count.
    rt::setClock([] { return QDateTime(QDate(2024, 3, 10), QTime(9, 0)); });
    run("CREATE TABLE sell_user (id varchar(25), valid datetime, bz long)");
    for (const char *row : {"('today', '2024-03-10 00:00:00', 0)", "('in30', '2024-04-09 00:00:00', 3)",
                            "('in31', '2024-04-10 00:00:00', 0)", "('yesterday', '2024-03-09 00:00:00', 0)",
                            "('nodate', '1899-12-31 00:00:00', 0)", "('null', NULL, 0)", "('in5', '2024-03-15', 4)"})
        run((QByteArray("INSERT INTO sell_user VALUES ") + row).constData());
    DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1)\n"
        "detail(height=68)\n"
        "table(column=(type=char(25) name=id dbname=\"sell_user.id\") column=(type=datetime name=valid dbname=\"sell_user.valid\")\n"
        " column=(type=number name=bz dbname=\"sell_user.bz\" values=\"正常~t0/冻结~t1/挂失~t2/销户~t3/卡状态错~t4/\")\n"
        " retrieve=\"SELECT sell_user.id, sell_user.valid, sell_user.bz FROM sell_user\")\n"
        "column(band=detail id=1 name=id x=9 y=4 width=300 height=60)\n"
        "column(band=detail id=2 name=valid x=320 y=4 width=300 height=60 format=\"[shortdate] \")\n"
        "column(band=detail id=3 name=bz x=630 y=4 width=200 height=60 edit.codetable=yes)\n"
        "compute(band=detail name=compute_djs expression=\"daysafter( today(),  valid  )\" format=\"[GENERAL]\" x=840 y=4 width=200 height=60)\n")));
    dw.SetTransObject(t);
    // The filter keeps counts from 0 to 30. Of the seven rows, today, in5 and in30 stay; in31,
    // yesterday, nodate and null are set aside, which makes the 4 checked below.
    ASSERT_EQ(dw.SetFilter(QStringLiteral(" compute_djs <= 30  and  compute_djs >= 0 ")), 1);
    // Filter and Sort run here on an empty grid with redraw off; the test shows both still apply
    // to the later Retrieve.
    dw.SetRedraw(false);
    dw.Filter();
    ASSERT_EQ(dw.SetSort(QStringLiteral("valid")), 1);
    dw.Sort();
    dw.SetRedraw(true);
    // Three rows stay in view, sorted by valid ascending: today, in5, in30.
    ASSERT_EQ(dw.Retrieve(), 3);
    QStringList shown;
    for (long r = 1; r <= dw.RowCount(); ++r)
        shown << dw.GetItemString(r, QStringLiteral("id")) + u'/' + dw.getDisplayText(r, QStringLiteral("compute_djs"))
                     + u'/' + dw.getDisplayText(r, QStringLiteral("bz"));
    // bz 0, 4 and 3 show as the labels the column's values list gives those codes.
    EXPECT_EQ(shown, QStringList({QStringLiteral("today/0/正常"), QStringLiteral("in5/5/卡状态错"), QStringLiteral("in30/30/销户")}));
    EXPECT_EQ(dw.FilteredCount(), 4);
    // The format "[shortdate] " keeps its trailing space in the shown text.
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("valid")), QStringLiteral("2024-03-10 "));
    // The fixed clock is removed so that later code reads the real time again.
    rt::setClock(nullptr);
}

// The receipt: a hidden freeform form whose SELECT is put in at run time, retrieved and printed
// through a print job.
TEST_F(DatabaseGridTest, ReceiptWithItsSelectReplacedPrintsTheNewestRow)
{
    support::app();
    run("CREATE TABLE lsz (lsh long primary key, rq datetime, tsncode long, user_id varchar(25), user_name varchar(10),"
        " fse currency, ye currency, beiyong1 varchar(40), dgy varchar(20))");
    run("INSERT INTO lsz VALUES (7, '2012-06-23 10:00:00', 2, '000001', '张三', 1234.5, 2000, '管理员', '无')");
    // Row 8 has tsncode 8, which has no entry in the column's values list. A negative fse and a
    // name containing an apostrophe go into this row.
    run("INSERT INTO lsz VALUES (8, '2012-06-23 11:00:00', 8, '000002', '李四', -5, 95, 'O''Brien', '无')");
    QTemporaryDir pdfDir;
    const QString pdf = pdfDir.filePath(QStringLiteral("receipt.pdf"));
    // Print output goes to this PDF file until the target is cleared at the end of the test.
    rt::setPrintTarget(pdf);
    rt::DataWindowControl dw;   // hidden
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=0)\n"
        "detail(height=700)\n"
        "table(column=(type=long name=lsz_lsh dbname=\"lsz.lsh\") column=(type=datetime name=lsz_rq dbname=\"lsz.rq\")\n"
        " column=(type=number name=lsz_tsncode dbname=\"lsz.tsncode\" values=\"使用积分~t1/添加积分~t2/\")\n"
        " column=(type=char(25) name=lsz_user_id dbname=\"lsz.user_id\") column=(type=char(10) name=lsz_user_name dbname=\"lsz.user_name\")\n"
        " column=(type=decimal(4) name=lsz_fse dbname=\"lsz.fse\") column=(type=decimal(4) name=lsz_ye dbname=\"lsz.ye\")\n"
        " column=(type=char(40) name=lsz_beiyong1 dbname=\"lsz.beiyong1\") column=(type=char(20) name=lsz_dgy dbname=\"lsz.dgy\")\n"
        " retrieve=\"SELECT lsz.lsh, lsz.rq, lsz.tsncode, lsz.user_id, lsz.user_name, lsz.fse, lsz.ye, lsz.beiyong1, lsz.dgy FROM lsz\")\n"
        "text(band=detail name=t_1 text=\"积分交易清单\" alignment=\"2\" x=169 y=8 width=558 height=56 font.face=\"Tahoma\" color=\"33554432\" background.mode=\"1\" background.color=\"536870912\")\n"
        "line(band=detail name=l_2 x1=32 y1=84 x2=901 y2=84 pen.color=\"33554432\" background.color=\"1073741824\")\n"
        "text(band=detail name=lsz_rq_t text=\"交易日期:\" x=50 y=96 width=256 height=64 background.mode=\"1\")\n"
        "column(band=detail id=2 name=lsz_rq x=320 y=96 width=571 height=64 format=\"[shortdate] [time]\" background.mode=\"1\")\n"
        "column(band=detail id=1 name=lsz_lsh x=320 y=168 width=265 height=64 format=\"[general]\")\n"
        "column(band=detail id=3 name=lsz_tsncode x=320 y=240 width=425 height=64 edit.codetable=yes)\n"
        "column(band=detail id=6 name=lsz_fse x=320 y=460 width=265 height=64 format=\"#,##0.00\")\n"
        "column(band=detail id=8 name=lsz_beiyong1 x=274 y=616 width=329 height=64)\n"
        "line(band=detail name=l_1 x1=32 y1=688 x2=905 y2=688 pen.color=\"33554432\")\n")));
    // Each pass replaces the SELECT to read one row and prints it. expected is the text tsncode
    // shows: the label for code 2 on row 7, the bare number 8 on row 8.
    for (const auto &[lsh, expected] : {std::pair{7, "添加积分"}, std::pair{8, "8"}}) {
        ASSERT_TRUE(dw.SetSQLSelect(QStringLiteral("select lsz.lsh,lsz.rq,lsz.tsncode,lsz.user_id,lsz.user_name,lsz.fse,lsz.ye,"
                                                   "lsz.beiyong1,lsz.dgy from lsz where lsh = ") + QString::number(lsh)));
        // The transaction is set again on each pass, after the SELECT has been replaced.
        dw.SetTransObject(t);
        // The WHERE on lsh makes exactly one row match.
        ASSERT_EQ(dw.Retrieve(), 1);
        const long job = rt::PrintOpen(QStringLiteral("交易清单打印"));
        ASSERT_GT(job, 0);
        EXPECT_EQ(rt::PrintDataWindow(job, dw), 1);
        EXPECT_EQ(rt::PrintClose(job), 1);
        // The PDF is read back as text after PrintClose, so the checks see the finished job.
        const QString text = dwtest::pdfText(pdf);
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("积分交易清单"))) << text.toStdString();
        if (lsh == 7) {
            // Formats turn the stored values into these texts: "[shortdate] [time]" gives
            // "2012-06-23 10:00:00", and "#,##0.00" turns 1234.5 into "1,234.50".
            for (const char *s : {"交易日期:", "2012-06-23 10:00:00", "1,234.50", "管理员"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
        } else {
            // The same "#,##0.00" format shows -5 as "-5.00".
            for (const char *s : {"-5.00", "O'Brien"}) EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
        }
    }
    rt::setPrintTarget(QString());
}

TEST_F(DatabaseGridTest, KeyColumnsHoldingNullStillFindTheirRow)
{
    // b is NULL in the only row, and all three columns are declared keys.
    run("CREATE TABLE t_rule (a long, b varchar(10), c currency)");
    run("INSERT INTO t_rule VALUES (1, NULL, 5)");
    DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1) detail(height=60)"
        " table(column=(type=long name=a dbname=\"t_rule.a\" key=yes update=yes)"
        " column=(type=char(10) name=b dbname=\"t_rule.b\" key=yes update=yes)"
        " column=(type=decimal(2) name=c dbname=\"t_rule.c\" key=yes update=yes)"
        " retrieve=\"SELECT a, b, c FROM t_rule\" update=\"t_rule\" updatewhere=0)")));
    dw.SetTransObject(t);
    ASSERT_EQ(dw.Retrieve(), 1);
    // c is a key too, so the row is found by its old value 5 while 6 is written. b must be matched
    // as NULL, which a plain "b = NULL" comparison never does in SQL.
    dw.SetItem(1, QStringLiteral("c"), Value(6));
    ASSERT_EQ(dw.Update(), 1) << t.sqlerrtext.toStdString();
    double c = 0;
    // Reads back by a alone, so the check does not depend on how b is matched.
    t.select_into(QStringLiteral("SELECT c FROM t_rule WHERE a = 1"), {}, {&c});
    EXPECT_EQ(c, 6);
}

TEST_F(DatabaseGridTest, DropDownDataWindowShowsTheTextOfItsRows)
{
    run("CREATE TABLE t_kind (code varchar(2), label varchar(10))");
    run("INSERT INTO t_kind VALUES ('A', '甲类')");
    run("INSERT INTO t_kind VALUES ('B', '乙类')");
    DataWindow dw;
    ASSERT_TRUE(dw.Create(QStringLiteral(
        "datawindow(processing=1) detail(height=60)"
        " table(column=(type=long name=id dbname=\"t_item.id\") column=(type=char(2) name=kind dbname=\"t_item.name\")"
        " retrieve=\"SELECT id, 'B' FROM t_item WHERE id = 1\")"
        " column(band=detail id=2 name=kind x=9 y=0 width=300 height=56 dddw.name=t_kind dddw.datacolumn=code dddw.displaycolumn=label)")));
    dw.SetTransObject(t);
    ASSERT_EQ(dw.Retrieve(), 1);
    // The drop-down maps code B to its label through dddw.datacolumn and dddw.displaycolumn.
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("kind")), QStringLiteral("乙类"));
    EXPECT_EQ(dw.Describe(QStringLiteral("Evaluate('LookUpDisplay(kind)', 1)")), QStringLiteral("乙类"));
    EXPECT_EQ(dw.Describe(QStringLiteral("kind.DDDW.Name")), QStringLiteral("t_kind"));
    // GetChild returns the drop-down's own grid, which holds both rows of t_kind.
    ASSERT_NE(dw.GetChild(QStringLiteral("kind")), nullptr);
    EXPECT_EQ(dw.GetChild(QStringLiteral("kind"))->RowCount(), 2);
    // id has no drop-down, so GetChild gives nullptr.
    EXPECT_EQ(dw.GetChild(QStringLiteral("id")), nullptr);
}

TEST_F(DatabaseGridTest, RetrieveErrorGoesToTheErrorHandler)
{
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    // Neither the column nor the table exists, so the SELECT fails.
    dw.SetSQLSelect(QStringLiteral("SELECT nosuch FROM nowhere"));
    EXPECT_EQ(dw.Retrieve(), -1);
    EXPECT_EQ(t.sqlcode, -1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("nowhere")));
    // A failed retrieve leaves no rows in the grid.
    EXPECT_EQ(dw.RowCount(), 0);

    // The grid's own error event answers 1: the application's box stays away.
    QStringList own;
    // Returning 1 from onDbError handles the error in the grid. The fixture's handler then gets no
    // report, so errors stays at 1.
    dw.onDbError = [&](long, const QString &text) { own << text; return 1; };
    EXPECT_EQ(dw.Retrieve(), -1);
    EXPECT_EQ(own.size(), 1);
    EXPECT_EQ(errors.size(), 1);
    // Without a definition there is nothing to retrieve and nothing to report.
    DataWindow empty;
    empty.SetTransObject(t);
    // A grid with no definition fails before any statement, so no report is made.
    EXPECT_EQ(empty.Retrieve(), -1);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(DatabaseGridTest, StoredAmountBeyondTheExactRangeFailsTheRetrieveInsteadOfWrapping)
{
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    // Decimal holds ten-thousandths. 922337203685477 times 10000 is 9223372036854770000, which
    // fits below the int64 limit 9223372036854775807. 922337203685478 times 10000 does not fit,
    // and 1e300 is far beyond it.
    for (const char *amount : {"922337203685478", "1e300"}) {
        SCOPED_TRACE(amount);
        t.execute(QStringLiteral("UPDATE t_item SET price = %1 WHERE id = 2").arg(QString::fromLatin1(amount)));
        ASSERT_EQ(t.sqlcode, 0);
        errors.clear();
        // Reading the too-large price fails the whole retrieve: no rows are kept, sqlcode is -1,
        // sqldbcode is kBadValue, and one report is made.
        EXPECT_EQ(dw.Retrieve({Value(0)}), -1);
        EXPECT_EQ(t.sqlcode, -1);
        EXPECT_EQ(t.sqldbcode, rt::Transaction::kBadValue);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(dw.RowCount(), 0);
    }
    // The largest whole amount that still fits is read back exactly.
    run("UPDATE t_item SET price = 922337203685477 WHERE id = 2");
    EXPECT_EQ(dw.Retrieve({Value(0)}), 3);
    EXPECT_EQ(dw.GetItemDecimal(2, QStringLiteral("price")), rt::Decimal(922337203685477LL));
}

TEST_F(DatabaseGridTest, DefaultErrorHandlerShowsTheDatabaseErrorBox)
{
    // Puts back the handler that was in place before SetUp, so the default path reaches a message
    // box.
    rt::setDbErrorHandler(previous);
    QStringList boxes;
    auto oldBoxes = rt::setMessageBoxHandler([&](const QString &title, const QString &text, rt::Icon, rt::Buttons, int) {
        boxes << title + u'|' + text;
        return 1;
    });
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    dw.SetSQLSelect(QStringLiteral("SELECT nosuch FROM nowhere"));
    EXPECT_EQ(dw.Retrieve(), -1);
    // The box handler is restored before the ASSERT below, so a failing check does not leave the
    // interception installed.
    rt::setMessageBoxHandler(oldBoxes);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("数据库错误|"))) << boxes[0].toStdString();
    // The title has five characters and is followed by '|', so mid(6) is the box text. That text
    // equals sqlerrtext.
    EXPECT_EQ(boxes[0].mid(6), t.sqlerrtext);
}

// A retrieve that adds the rows read after the rows held leaves the grid as a retrieve of all
// of them would: the filter picks among the new rows, a sort places every row (rows of equal
// keys in the order they came), and rows marked changed or selected before stand as retrieved.
// A failure leaves the rows held.
TEST_F(DatabaseGridTest, AnAppendingRetrieveStandsAsARetrieveOfEveryRow)
{
    const struct { const char *filter; const char *sort; } cases[] = {
        {"", ""},
        {"name <> 'ink'", ""},
        {"", "name A"},
        {"price < 5", "name D, day A"},
    };
    // The seed ids are 1 to 3. Each case inserts three rows with ids that keep counting up across
    // cases: 4 to 6, then 7 to 9, and so on.
    int next = 4;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.sort);
        DataWindow held, whole;
        // Both grids get the same filter and sort before any retrieve; an empty text sets no
        // filter or sort.
        for (DataWindow *dw : {&held, &whole}) {
            ASSERT_TRUE(dw->setDataObject(QStringLiteral("t_item")));
            dw->SetTransObject(t);
            dw->SetFilter(QString::fromUtf8(c.filter));
            dw->SetSort(QString::fromUtf8(c.sort));
        }
        ASSERT_GT(held.Retrieve({Value(0)}), 0);
        // Setting row 1 to its own value and selecting it gives the append a changed and selected
        // row to reset.
        held.SetItem(1, QStringLiteral("name"), held.GetItem(1, QStringLiteral("name")));
        held.SelectRow(1, true);
        // last is the highest id present before this case's inserts, so :ad_after lets only the
        // three new rows through.
        const long last = next - 1;
        for (const char *name : {"ink", "pen", "cap"}) {
            t.execute(QStringLiteral("INSERT INTO t_item VALUES (:id, :name, :price, '2012-06-03')"),
                      {{"id", next}, {"name", QString::fromUtf8(name)}, {"price", rt::Decimal(next % 9)}});
            ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
            ++next;
        }
        // The appended condition binds the second argument to :ad_after. ORDER BY gives the new
        // rows a fixed arrival order, which matters for equal sort keys.
        held.SetSQLSelect(held.GetSQLSelect() + QStringLiteral(" AND t_item.id > :ad_after ORDER BY t_item.id"));
        ASSERT_GT(whole.Retrieve({Value(0)}), 0);
        // RetrieveAppend returns the total rows in view after the append, the same count a full
        // retrieve gives.
        EXPECT_EQ(held.RetrieveAppend({Value(0), Value(last)}), whole.RowCount());
        EXPECT_EQ(dump(held), dump(whole));
        EXPECT_EQ(held.FilteredCount(), whole.FilteredCount());
        EXPECT_EQ(held.ModifiedCount(), 0);
        EXPECT_FALSE(held.IsSelected(1));
        EXPECT_EQ(held.GetRow(), 1);
        // sqlnrows counts only the rows this statement read: the three new ones.
        EXPECT_EQ(t.sqlnrows, 3);
    }

    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("t_item")));
    dw.SetTransObject(t);
    ASSERT_GT(dw.Retrieve({Value(0)}), 0);
    const QStringList before = dump(dw);
    dw.SetSQLSelect(QStringLiteral("SELECT nosuch FROM nowhere"));
    errors.clear();
    // The failed append leaves the rows held, unchanged in value and order, and reports once.
    EXPECT_EQ(dw.RetrieveAppend(), -1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(dump(dw), before);
}

TEST_F(DatabaseGridTest, JournalJoinDropsRowsWithoutAMember)
{
    run("CREATE TABLE sell_user (id varchar(6), name varchar(10), shouji varchar(20))");
    run("CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,tsncode byte,user_id varchar(6) NOT NULL,user_name varchar(10) NOT NULL,user_dw varchar(40),user_bm varchar(40),fse  currency,ye currency,bz byte,jfsp varchar(40),dgy varchar(20),jfdhsp varchar(40),beiyong1 varchar(40),beiyong2 varchar(40),beiyong3 varchar(40))");
    run("INSERT INTO sell_user VALUES ('000001', '张三', '13800000000')");
    // The date is stored as typed, "2012-6-23 9:05:00"; the grid shows it in normal form below.
    run("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) VALUES ('2012-6-23 9:05:00', 2, '000001', '张三', 10.5, 10.5, 0, '管理员')");
    run("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) VALUES ('2012-06-24 00:00:00', 1, '000001', '张三', -2, 8.5, 0, '管理员')");
    // User '000009' has no sell_user row, so the d_lsz join drops this row before the filter sees
    // it.
    run("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) VALUES ('2012-06-23 10:00:00', 2, '000009', '无名', 1, 1, 0, '管理员')");
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
    dw.SetTransObject(t);
    dw.SetFilter(QStringLiteral(" rq >= '2012-06-01' and rq <= '2012-06-24'"));
    dw.SetRedraw(false);
    dw.Filter();
    dw.SetRedraw(true);
    // Two rows come back from the join. The filter sets the 06-24 row aside, as FilteredCount 1
    // shows, and the 06-23 row stays.
    EXPECT_EQ(dw.Retrieve(), 1);
    EXPECT_EQ(dw.FilteredCount(), 1);
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("rq")), QStringLiteral("2012-06-23 09:05:00"));
    // czy shows the beiyong1 value and sell_user_shouji the member's phone, both through d_lsz.
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("czy")), QStringLiteral("管理员"));
    EXPECT_EQ(dw.GetItemString(1, QStringLiteral("sell_user_shouji")), QStringLiteral("13800000000"));
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("tsncode")), QStringLiteral("添加积分"));
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("fse")), QStringLiteral("10.50"));
}

} // namespace

namespace {

// The journal read in parallel parts holds the same rows in the same order as one pass, and a
// pending change makes the grid read through its own connection.
TEST_F(DatabaseGridTest, ParallelReadMatchesOnePass)
{
    journal_tables();
    // The user id cycles with i % 3: 000002, 000001, then 000009. 000009 has no member, so one row
    // in three is dropped: 2000 of 3000 stay. jfsp is NULL whenever i % 7 is 0, and fse is i × 125
    // ten-thousandths.
    for (int i = 0; i < 3000; ++i) {
        t.execute(QStringLiteral("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfsp, beiyong1) VALUES (:rq, :t, :u, 'x', :f, 0, 0, :j, :o)"),
                  {{"rq", QStringLiteral("2012-06-%1 10:00:%2").arg(1 + i % 28, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'))},
                   {"t", 1 + i % 9}, {"u", i % 3 == 0 ? "000002" : i % 3 == 1 ? "000001" : "000009"},
                   {"f", rt::Decimal::fromUnits(i * 125)}, {"j", i % 7 ? Value(QStringLiteral("商品%1").arg(i % 5)) : Value()},
                   {"o", QStringLiteral("操作员%1").arg(i)}});
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }
    // Committed, so the readers see all 3000 rows without pending writes.
    t.commit();
    DataWindow one, parts;
    ASSERT_TRUE(one.setDataObject(QStringLiteral("d_lsz")));
    ASSERT_TRUE(parts.setDataObject(QStringLiteral("d_lsz")));
    one.SetTransObject(t);
    parts.SetTransObject(t);
    ASSERT_EQ(one.Retrieve(), 2000);
    // The threshold is shared by every grid, so it is set only between the two retrieves and put
    // back to 200000 at the end. With 100, a 2000-row read is split into parts.
    DataWindow::setParallelThreshold(100);
    ASSERT_EQ(parts.Retrieve(), 2000);
    EXPECT_EQ(dump(parts), dump(one));
    // The filter compares a column with NULLs and a computed name column, so both grids must keep
    // the same rows and order.
    parts.SetFilter(QStringLiteral("jfsp = '商品3' and czy >= '操作员2'"));
    one.SetFilter(QStringLiteral("jfsp = '商品3' and czy >= '操作员2'"));
    parts.Filter();
    one.Filter();
    EXPECT_EQ(dump(parts), dump(one));

    // A retrieve argument binds alike in every part, a date text in its normal form.
    for (DataWindow *dw : {&one, &parts}) {
        dw->SetFilter(QString());
        dw->SetSQLSelect(dw->GetSQLSelect() + QStringLiteral(" AND lsz.rq >= :as_day"));
    }
    // A threshold of 200000 exceeds the row count, so one reads in a single pass as the reference.
    DataWindow::setParallelThreshold(200000);
    const long later = one.Retrieve({Value("2012-6-20")});
    // The date argument must cut the rows to a proper subset, so the check is not passed
    // trivially.
    EXPECT_GT(later, 0);
    EXPECT_LT(later, 2000);
    DataWindow::setParallelThreshold(100);
    EXPECT_EQ(parts.Retrieve({Value("2012-6-20")}), later);
    EXPECT_EQ(dump(parts), dump(one));

    // A row not yet committed is seen: the journal is read in one pass while it holds one. A
    // pending write to a table the grid does not read leaves the parallel read in use (it asks
    // for the journal's rowid range first).
    run("CREATE TABLE xtcs (name char(50), current_data datetime)");
    t.commit();
    // Static, because the trace callback is a plain function pointer that cannot capture.
    static int rangeReads;
    sqlite3_trace_v2(t.handle(), SQLITE_TRACE_STMT, [](unsigned, void *, void *, void *sql) {
        // Each statement text containing "min(rowid)" counts as one range query, the step a
        // parallel read takes first.
        if (std::strstr(static_cast<const char *>(sql), "min(rowid)")) ++rangeReads;
        return 0;
    }, nullptr);
    struct Case { const char *pending; long rows; int rangeReads; };
    // A pending insert into xtcs keeps the parallel read. A pending insert into lsz adds a row
    // (2001) and forces one pass. A pending update of sell_user also forces one pass with 2000
    // rows.
    const Case cases[] = {
        {nullptr, 2000, 1},
        {"INSERT INTO xtcs (name, current_data) VALUES ('会员', '2012-6-23')", 2000, 1},
        {"INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz) VALUES ('2012-07-01 00:00:00', 1, '000001', 'x', 1, 1, 0)", 2001, 0},
        {"UPDATE sell_user SET name = '张三丰' WHERE id = '000001'", 2000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pending ? c.pending : "nothing pending");
        if (c.pending) run(c.pending);
        rangeReads = 0;
        EXPECT_EQ(parts.Retrieve({Value("2012-6-1")}), c.rows);
        EXPECT_EQ(rangeReads, c.rangeReads);
        // Undoes the pending statement, so each case starts from the committed tables.
        t.rollback();
    }
    // Removes the trace before the static counter's test ends.
    sqlite3_trace_v2(t.handle(), 0, nullptr, nullptr);
    DataWindow::setParallelThreshold(200000);
}

} // namespace

namespace {

// A read in the journal's numbers' order is read in parallel parts, in that order, where one
// pass would read the journal whole in that order anyway; any other order is read in one pass.
// Either way the grid holds what one pass gives.
TEST_F(DatabaseGridTest, ParallelReadKeepsTheJournalsOrder)
{
    journal_tables();
    // The day is 1 + i × 7 % 28, so rq order differs from insertion order. Users alternate between
    // the two members, so all 300 rows pass the join.
    for (int i = 0; i < 300; ++i) {
        t.execute(QStringLiteral("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz) VALUES (:rq, 1, :u, 'x', :f, 0, 0)"),
                  {{"rq", QStringLiteral("2012-06-%1 10:00:00").arg(1 + i * 7 % 28, 2, 10, QChar(u'0'))},
                   {"u", i % 2 ? "000001" : "000002"}, {"f", i}});
        ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    }
    t.commit();
    static int onePass;
    // Counts statements on this connection that read lsz whole. EXPLAIN and the min(rowid) range
    // query are left out, so a parallel read counts 0.
    sqlite3_trace_v2(t.handle(), SQLITE_TRACE_STMT, [](unsigned, void *, void *, void *sql) {
        const char *text = static_cast<const char *>(sql);
        if (std::strstr(text, "FROM lsz") && !std::strstr(text, "EXPLAIN") && !std::strstr(text, "min(rowid)")) ++onePass;
        return 0;
    }, nullptr);
    // Ascending lsh, written either way, is read in parts. Descending lsh, rq, or rq then lsh fall
    // back to one pass.
    const struct { const char *order; bool parallel; } cases[] = {
        {" ORDER BY lsz.lsh", true},
        {" order by lsh asc", true},
        {" ORDER BY lsz.lsh DESC", false},
        {" ORDER BY lsz.rq", false},
        {" ORDER BY lsz.rq, lsz.lsh", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        DataWindow one, parts;
        ASSERT_TRUE(one.setDataObject(QStringLiteral("d_lsz")));
        ASSERT_TRUE(parts.setDataObject(QStringLiteral("d_lsz")));
        for (DataWindow *dw : {&one, &parts}) {
            dw->SetTransObject(t);
            dw->SetSQLSelect(dw->GetSQLSelect() + QString::fromUtf8(c.order));
        }
        ASSERT_EQ(one.Retrieve(), 300);
        DataWindow::setParallelThreshold(100);
        onePass = 0;
        ASSERT_EQ(parts.Retrieve(), 300);
        // Restored straight after, so one in the next case reads in a single pass.
        DataWindow::setParallelThreshold(200000);
        EXPECT_EQ(onePass == 0, c.parallel);
        // In either mode the rows and their order match the single-pass grid.
        EXPECT_EQ(dump(parts), dump(one));
    }
    sqlite3_trace_v2(t.handle(), 0, nullptr, nullptr);
}

// The operator list over the delivered database: codes shown by their names, dates short.
TEST(OperatorList, ShowsLevelsStatesAndShortDates)
{
    // Unlike the fixture tests, this reads the delivered database and ends in a rollback, so the
    // deletes and inserts below do not stay.
    support::Harness harness;
    dwtest::addFolders();
    rt::Transaction t;
    t.database = harness.database();
    t.connect();
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    t.execute(QStringLiteral("DELETE FROM oper"));
    // lev 9 and 8 and flag 0 and 2 are codes; the checks below expect their names, and kkdate's
    // time is dropped by the short format.
    t.execute(QStringLiteral("INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES ('0001', '王', 'x', '2012-06-23 10:11:12', '9', '0', '')"));
    t.execute(QStringLiteral("INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES ('0002', '李', 'y', '2011-01-02', '8', '2', '')"));
    ASSERT_EQ(t.sqlcode, 0) << t.sqlerrtext.toStdString();
    DataWindow dw;
    ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_oper")));
    dw.SetTransObject(t);
    ASSERT_EQ(dw.Retrieve(), 2);
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("lev")), QStringLiteral("管理员"));
    EXPECT_EQ(dw.getDisplayText(2, QStringLiteral("lev")), QStringLiteral("操作员"));
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("flag")), QStringLiteral("正常"));
    EXPECT_EQ(dw.getDisplayText(2, QStringLiteral("flag")), QStringLiteral("停用"));
    EXPECT_EQ(dw.getDisplayText(1, QStringLiteral("kkdate")), QStringLiteral("2012-06-23"));
    EXPECT_EQ(dw.Describe(QStringLiteral("kkdate.Format")), QStringLiteral("[shortdate]"));
    // Describe returns properties as text, so the x position comes back as "1397".
    EXPECT_EQ(dw.Describe(QStringLiteral("lev_t.x")), QStringLiteral("1397"));
    // Neither the password nor the permission string is part of the list.
    EXPECT_FALSE(dw.Describe(QStringLiteral("DataWindow.Syntax")).contains(QStringLiteral("passwd")));
    // Undoes the DELETE and the two INSERTs on the delivered database before disconnecting.
    t.rollback();
    t.disconnect();
}

} // namespace
