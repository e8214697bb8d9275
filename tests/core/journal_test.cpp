// The journal rows of every writer name their own columns: a goods, staff, redemption-goods or
// operator column that a kind of row does not name stays NULL, one that it names holds its
// text, the empty text included. The readers of these columns (the staff statistics, the
// period statistics, the journal grid and its operator filter) give the same figures whether
// a row leaves a column NULL or, as rows written before did, empty.
#include "cardissue/w_sellcard.h"
#include "cardmgmt/card_transfer.h"
#include "cardmgmt/points_clearing.h"
#include "cardmgmt/w_updcard.h"
#include "core/globals.h"
#include "earning/add_points.h"
#include "mainwindow/journal_filter.h"
#include "mainwindow/tongji.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/transaction.h"
#include "spending/use_points.h"
#include "stats/w_tjdgy.h"
#include "storedvalue/price_payment.h"
#include "support/session.h"

#include <functional>

namespace {

const QString kWhen = QStringLiteral("2012-06-23 10:30:05");

class JournalColumns : public support::TypedEntryTest {
protected:
    QString value(const QString &sql) const { return support::committedValue(harness.database(), sql.toUtf8().constData()); }
    // The rows after journal number `after`, oldest first: code, then the goods, staff,
    // redemption-goods, operator and department columns as SQL literals (NULL or '...').
    QString rows_after(const QString &after) const
    {
        return value(QStringLiteral("select group_concat(r, ' / ') from (select tsncode || ': ' || quote(jfsp) || ' ' || "
                                    "quote(dgy) || ' ' || quote(jfdhsp) || ' ' || quote(beiyong1) || ' ' || "
                                    "quote(user_bm) as r from lsz where lsh > %1 order by lsh)")
                         .arg(after));
    }
    AddPoints posting(const QString &cardno, const char *balance, const QString &goods, const QString &staff) const
    {
        AddPoints p;
        p.cardno = cardno;
        p.points = rt::Decimal(10);
        p.shown_balance = rt::Decimal::fromString(QString::fromUtf8(balance));
        p.name = QStringLiteral("张三");
        p.unit = QStringLiteral("一厂");
        p.goods = goods;
        p.staff = staff;
        p.operator_name = g_name;
        p.when = kWhen;
        return p;
    }
};

TEST_F(JournalColumns, EachWriterLeavesTheColumnsItDoesNotNameNull)
{
    for (const char *id : {"000001", "000002", "000003", "000004", "000006"})
        support::member(QString::fromUtf8(id)).set("ye", rt::Decimal(100)).insert();
    const QString op = u'\'' + g_name + u'\'';
    const struct Case {
        const char *what;
        std::function<void()> write;
        QString rows;
    } cases[] = {
        {"adding points, no goods",
         [&] { EXPECT_TRUE(post_added_points(posting("000001", "100", "", "小王"))); },
         "2: '' '小王' NULL " + op + " NULL"},
        {"using points, no staff",
         [&] { EXPECT_TRUE(post_used_points(posting("000001", "110", "可乐", ""))); },
         "1: '可乐' '' NULL " + op + " NULL"},
        {"issuing a card",
         [&] {
             auto &w = harness.open<w_sellcard>();
             w.sle_1.type("000321");
             w.sle_1.pressEnter();
             w.sle_2.type("李四");
             harness.answer_next("提示!", rt::Ok);
             w.p_2.click();
             rt::Close(&w);
         },
         "6: NULL '无' NULL " + op + " NULL"},
        {"closing a card",
         [&] {
             auto &w = harness.open<w_updcard>(QStringLiteral("card_xh"));
             w.sle_1.type("000002");
             w.sle_1.pressEnter();
             harness.answer_next("注意", rt::Ok);
             harness.answer_next("提示", rt::Ok);
             w.p_2.click();
         },
         "5: NULL NULL NULL NULL NULL"},
        {"clearing balances",
         [&] {
             ClearRun run;
             run.selection.mode = ClearMode::CardRange;
             run.selection.first_card = run.selection.last_card = QStringLiteral("000003");
             run.when = kWhen;
             run.operator_name = g_name;
             EXPECT_EQ(clear_points(run), 1);
         },
         "7: NULL '无' '无' " + op + " NULL"},
        {"moving a card to a new number",
         [&] {
             EXPECT_EQ(transfer_card({QStringLiteral("000004"), QStringLiteral("000005"), kWhen, g_name}),
                       TransferOutcome::Committed);
         },
         "8: NULL '无' NULL " + op + " NULL / 9: NULL '无' NULL " + op + " NULL"},
        {"paying a price list",
         [&] {
             PricePayment p;
             p.cardno = QStringLiteral("000006");
             p.name = QStringLiteral("张三");
             p.when = kWhen;
             p.lines = {{1, rt::Decimal(25), rt::Decimal(1)}};
             EXPECT_EQ(pay_price_list(p).kind, PayOutcome::Paid);
         },
         "1: NULL NULL NULL NULL NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = value(QStringLiteral("select coalesce(max(lsh), 0) from lsz"));
        c.write();
        EXPECT_EQ(rows_after(before), c.rows);
    }
}

// The same journal twice: with the columns a row does not name left empty, as rows written
// before were, and left NULL, as the writers leave them now.
class JournalReaders : public JournalColumns {
protected:
    void SetUp() override
    {
        JournalColumns::SetUp();
        support::member(QStringLiteral("000001")).set("ye", rt::Decimal(100)).insert();
    }
    void fill_journal(bool unnamed_null)
    {
        run(QStringLiteral("delete from lsz"));
        struct Row { int code; const char *fse, *jfsp, *dgy, *oper; };
        // nullptr: a column the row does not name.
        const Row rows[] = {
            {6, "0", nullptr, "小王", "甲"},  {2, "100", "", "小王", "甲"},     {2, "50", "可乐", "小李", "乙"},
            {1, "30", "面包", "", "甲"},      {3, "-30", "面包", "", "甲"},      {5, "40", nullptr, nullptr, nullptr},
            {7, "20", nullptr, "无", "乙"},   {8, "-10", nullptr, "无", "甲"},   {9, "10", nullptr, "无", "甲"},
            {1, "25", nullptr, nullptr, nullptr},
        };
        const auto column = [&](const char *text) {
            return text ? rt::Value(QString::fromUtf8(text)) : unnamed_null ? rt::Value() : rt::Value(QStringLiteral(""));
        };
        for (const Row &r : rows)
            support::journal(QStringLiteral("000001"))
                .set("tsncode", r.code)
                .set("fse", rt::Decimal::fromString(QString::fromUtf8(r.fse)))
                .set("jfsp", column(r.jfsp))
                .set("dgy", column(r.dgy))
                .set("beiyong1", column(r.oper))
                .insert();
    }
    // Every figure the readers give, one line each.
    QStringList figures()
    {
        QStringList out;
        auto &staff = harness.open<w_tjdgy>();
        staff.cb_1.click();
        out << "staff: " + value("select group_concat(r, ';') from (select dgy || '|' || ifnull(khs, '') || '|' || "
                                 "ifnull(ffjfcs, '') || '|' || ifnull(ffjfe, '') || '|' || ifnull(syjfcs, '') || '|' || "
                                 "ifnull(syjfe, '') as r from dgtj order by dgy)");
        rt::Close(&staff);
        for (const QString &oper : {kAllOperators, QStringLiteral("甲"), QStringLiteral("乙")}) {
            tongji_compute(kPeriodAll, oper, QDate(2012, 6, 23), {}, {});
            out << "period " + oper + ": "
                       + value("select jffse || '|' || jfsye || '|' || jffsbs || '|' || jfsybs || '|' || jfkhs || '|' || "
                               "jfxhs || '|' || xhqcjf from tongji_tmp");
            // The journal grid as the main window filters it by period and operator.
            rt::DataWindow grid;
            grid.setDataObject(QStringLiteral("d_lsz"));
            grid.SetTransObject(rt::sqlca());
            grid.SetFilter(journal_filter(journal_period_bounds(kPeriodAll, QDate(2012, 6, 23), {}), oper));
            grid.Retrieve();
            QStringList shown;
            for (long r = 1; r <= grid.RowCount(); ++r)
                shown << grid.getDisplayText(r, QStringLiteral("jfsp")) + u'|' + grid.getDisplayText(r, QStringLiteral("dgy"))
                             + u'|' + grid.getDisplayText(r, QStringLiteral("czy"));
            out << "grid " + oper + ": " + shown.join(u';');
        }
        return out;
    }
};

TEST_F(JournalReaders, GiveTheSameFiguresForNullAsForEmptyColumns)
{
    fill_journal(false);
    const QStringList empty = figures();
    fill_journal(true);
    ASSERT_EQ(value("select count(*) from lsz where dgy is null or jfsp is null or beiyong1 is null"), "6");
    EXPECT_EQ(figures(), empty);
    // The figures themselves: 小王 issued a card and 100 points, 小李 50; nobody's staff
    // figures come from the rows without a name.
    EXPECT_EQ(empty.first(), "staff: 小李||1|50||;小王|1|1|100||");
}

} // namespace
