/*
 * Builds the statistics work table that the main window reads. tongji_compute hands tongji_fill to
 * rebuild_work_table. tongji_fill then creates or empties tongji_tmp and works out the period
 * bounds. It gathers the period figures through period_figure and the whole-database figures
 * through row_count and direct selects. Finally it inserts exactly one row whose seventeen columns
 * follow tongji_create_sql's order.
 */
#include "mainwindow/tongji.h"

#include "core/sql_error.h"
#include "core/work_table.h"
#include "mainwindow/journal_filter.h"
#include "runtime/datetext.h"
#include "runtime/decimal.h"
#include "runtime/transaction.h"
#include "runtime/value.h"

#include <QDateTime>

namespace {

// The sum stays the default Decimal when the database sum is null.
struct SumCount {
    rt::Decimal sum;
    long count = 0;
};

// One period figure over the journal rows between the bounds (both included), for one
// operator unless every operator is shown. False when the statement failed: the figure is then
// unknown, never 0.
bool period_figure(const QString &codes, const QDate &start, const QDate &end, const QString &oper, SumCount *figure)
{
    // The codes are wrapped in parentheses so that the surrounding "and" conditions apply to the
    // whole group. For example, "tsncode = 5 or tsncode = 7" stays one alternative.
    QString sql = QStringLiteral("select sum ( fse ) , count ( *) from lsz where rq >= :start and rq <= :end and (")
        + codes + u')';
    // Both bounds are bound as midnight datetimes. tongji_fill passes an end one day past the last
    // wanted day, so rows timed during that last day fall inside.
    rt::Params params = {{QStringLiteral("start"), QDateTime(start, QTime(0, 0))},
                         {QStringLiteral("end"), QDateTime(end, QTime(0, 0))}};
    // kAllOperators means no operator condition is added at all.
    if (oper != kAllOperators) {
        sql += QStringLiteral(" and beiyong1 = :oper");
        params.push_back({QStringLiteral("oper"), oper});
    }
    rt::Decimal sum;
    bool sumNull = false;
    long count = 0;
    rt::sqlca().select_into(sql, params, {{&sum, &sumNull}, &count});
    // Only a negative code counts as failure; an aggregate query still returns its one row when
    // nothing matches.
    if (rt::sqlca().sqlcode < 0) return false;
    figure->sum = sumNull ? rt::Decimal() : sum;
    figure->count = count;
    return true;
}

// Declared ahead so that tongji_compute can name it, although it is defined in the later anonymous
// namespace.
bool tongji_fill(const QString &period, const QString &oper, const QDate &today, const QString &g_start,
                 const QString &g_end);

// A count of rows; false when the statement failed.
bool row_count(const char *sql, long *count)
{
    rt::sqlca().select_into(QString::fromUtf8(sql), {}, {count});
    return rt::sqlca().sqlcode >= 0;
}

} // namespace

QString tongji_create_sql()
{
    // The seventeen columns must stay in the same order as the names in tongji_fill's insert.
    return QStringLiteral("CREATE TABLE tongji_tmp ") + QStringLiteral("(jffse_all currency,")
        + QStringLiteral("jfye_all currency,") + QStringLiteral("jffse currency,") + QStringLiteral("jfsye currency,")
        + QStringLiteral("jffsbs_all long,") + QStringLiteral("jfsybs_all long,") + QStringLiteral("jffsbs long,")
        + QStringLiteral("jfsybs long,") + QStringLiteral("jfkhs_all long,") + QStringLiteral("jfxhe_all long,")
        + QStringLiteral("jfkhs long,") + QStringLiteral("jfxhs long,") + QStringLiteral("xhqcjf_all currency,")
        + QStringLiteral("xhqcjf currency,") + QStringLiteral("start_date char(10) ,")
        + QStringLiteral("end_date char(10) ,") + QStringLiteral("czy char(10) ") + QStringLiteral(");");
}

bool tongji_compute(const QString &period, const QString &oper, const QDate &today, const QString &g_start,
                    const QString &g_end)
{
    // tongji_compute returns whatever rebuild_work_table gives back after running the fill.
    return rebuild_work_table([&] { return tongji_fill(period, oper, today, g_start, g_end); });
}

namespace {

bool tongji_fill(const QString &period, const QString &oper, const QDate &today, const QString &g_start,
                 const QString &g_end)
{
    rt::Transaction &sqlca = rt::sqlca();

    // The table is created only when it is missing; an existing one, empty or not, is emptied.
    long probe = 0;
    // A failing count is taken to mean the table does not exist yet.
    sqlca.select_into(QStringLiteral("select count ( *) from tongji_tmp"), {}, {&probe});
    if (sqlca.sqlcode < 0) {
        sqlca.execute(tongji_create_sql());
    } else {
        sqlca.execute(QStringLiteral("delete from tongji_tmp;"));
    }
    // The check covers whichever of create or delete ran. The comma form reports the error and
    // then returns false.
    if (sqlca.sqlcode < 0) return sql_error(), false;

    QDate dt_start;
    // The end bound is exclusive in effect: it is the day after the last day that is counted.
    QDate dt_end = today.addDays(1);
    if (period == kPeriodYear) {
        dt_start = QDate(today.year(), 1, 1);
    } else if (period == kPeriodWeek) {
        // The week starts on Monday. A Wednesday (day 3), for example, moves back 2 days.
        dt_start = today.addDays(1 - today.dayOfWeek());
    } else if (period == kPeriodMonth) {
        dt_start = QDate(today.year(), today.month(), 1);
    } else if (period == kPeriodDay) {
        dt_start = today;
    } else if (period == kPeriodCustom) {
        dt_start = rt::Date(g_start, rt::TimePart::Refused);
        const QDate last = rt::Date(g_end, rt::TimePart::Refused);
        // If the end text does not parse, dt_end becomes invalid. The period figures are then
        // skipped, and the stored end date is empty.
        dt_end = last.isValid() ? last.addDays(1) : QDate();
    } else {
        QString first;
        sqlca.select_into(QStringLiteral("select min ( rq ) from lsz"), {}, {&first});
        if (sqlca.sqlcode < 0) return sql_error(), false;
        dt_start = rt::Date(first);
    }

    // Every figure below is this run's or the refill fails: a statement that fails is told
    // and ends the refill, so that no figure it could not read is stored as 0.

    // Period figures; reversal rows carry negative points, so adding their sums nets them,
    // while their counts are taken off.
    SumCount add, addRev, use, useRev, opened, cleared, closed;
    // Without both bounds, every period figure keeps its zero defaults.
    if (dt_start.isValid() && dt_end.isValid()) {
        const struct {
            SumCount *figure;
            const char *codes;
        } figures[] = {
            {&add, "tsncode = 2"},    {&addRev, "tsncode = 4"},
            {&use, "tsncode = 1"},    {&useRev, "tsncode = 3"},
            {&opened, "tsncode = 6"}, {&cleared, "tsncode = 5 or tsncode = 7"},
            {&closed, "tsncode = 5"},
        };
        // The first statement that fails stops the loop.
        for (const auto &f : figures)
            if (!period_figure(QString::fromUtf8(f.codes), dt_start, dt_end, oper, f.figure)) return sql_error(), false;
    }

    // Member figures: a sum over no member stays empty.
    long khs_all = 0;
    rt::Value jffse_all, jfye_all;
    // Cards with bz = 3 are left out here, and counted separately in xhs_all.
    sqlca.select_into(QStringLiteral("select count ( *) , sum ( scye ) , sum ( ye ) from sell_user where bz <> 3"), {},
                      {&khs_all, &jffse_all, &jfye_all});
    if (sqlca.sqlcode < 0) return sql_error(), false;
    long xhs_all = 0, added = 0, addedRev = 0, used = 0, usedRev = 0;
    const struct {
        long *count;
        const char *sql;
    } counts[] = {
        {&xhs_all, "select count ( *) from sell_user where bz =3"},
        {&added, "select count ( *) from lsz where tsncode =2"},
        {&addedRev, "select count ( *) from lsz where tsncode =4"},
        {&used, "select count ( *) from lsz where tsncode =1"},
        {&usedRev, "select count ( *) from lsz where tsncode =3"},
    };
    for (const auto &c : counts)
        if (!row_count(c.sql, c.count)) return sql_error(), false;
    // Reversals are taken off whole-journal counts. For example, 10 adds and 2 add reversals give
    // 8.
    const long jffsbs_all = added - addedRev;
    const long jfsybs_all = used - usedRev;
    rt::Decimal xhqcjf_all;
    bool xhqcjfNull = false;
    sqlca.select_into(QStringLiteral("select sum ( fse ) from lsz where tsncode =5 or tsncode =7"), {},
                      {{&xhqcjf_all, &xhqcjfNull}});
    if (sqlca.sqlcode < 0) return sql_error(), false;
    if (xhqcjfNull) xhqcjf_all = {};

    // An invalid bound is written as an empty string instead of a date.
    const auto day = [](const QDate &d) { return d.isValid() ? rt::Value(d.toString(QStringLiteral("yyyy-MM-dd"))) : rt::Value(QString()); };
    // Columns c and d add the reversal sums, which carry negative points. For example, 100 points
    // added plus a −30 reversal store 70. Columns g and h subtract reversal counts. The stored end
    // date is dt_end less one day, which is the last day actually included.
    sqlca.execute(QStringLiteral(
                      "insert into tongji_tmp ( jffse_all , jfye_all , jffse , jfsye , jffsbs_all , jfsybs_all , "
                      "jffsbs , jfsybs , jfkhs_all , jfxhe_all , jfkhs , jfxhs , xhqcjf_all , xhqcjf , start_date , "
                      "end_date , czy ) values ( :a , :b , :c , :d , :e , :f , :g , :h , :i , :j , :k , :l , :m , :n , "
                      ":o , :p , :q )"),
                  {{QStringLiteral("a"), jffse_all},
                   {QStringLiteral("b"), jfye_all},
                   {QStringLiteral("c"), add.sum + addRev.sum},
                   {QStringLiteral("d"), use.sum + useRev.sum},
                   {QStringLiteral("e"), jffsbs_all},
                   {QStringLiteral("f"), jfsybs_all},
                   {QStringLiteral("g"), add.count - addRev.count},
                   {QStringLiteral("h"), use.count - useRev.count},
                   {QStringLiteral("i"), khs_all},
                   {QStringLiteral("j"), xhs_all},
                   {QStringLiteral("k"), opened.count},
                   {QStringLiteral("l"), closed.count},
                   {QStringLiteral("m"), xhqcjf_all},
                   {QStringLiteral("n"), cleared.sum},
                   {QStringLiteral("o"), day(dt_start)},
                   {QStringLiteral("p"), day(dt_end.isValid() ? dt_end.addDays(-1) : QDate())},
                   {QStringLiteral("q"), oper}});
    // Unlike the selects, the insert succeeds only on a code of exactly 0.
    if (sqlca.sqlcode != 0) return sql_error(), false;
    return true;
}

} // namespace
