#include "settlement/day_end.h"

#include "core/change.h"
#include "core/globals.h"
#include "runtime/decimal.h"
#include "runtime/transaction.h"

void reread_srtx()
{
    QString state;
    rt::sqlca().select_into(QStringLiteral("select jdbz from xtcs "), {}, {&state});
    if (rt::sqlca().sqlcode == 0) g_srtx = state;
}

namespace {

// The state in the database must be one of `allowed`: a window's copy may be out of date.
bool state_is(Change &c, std::initializer_list<const char *> allowed)
{
    if (!c.ok()) return false;
    QString state;
    bool none = false;
    rt::sqlca().select_into(QStringLiteral("select jdbz from xtcs "), {}, {{&state, &none}});
    bool found = false;
    for (const char *a : allowed) found = found || state == QLatin1String(a);
    return c.require(rt::sqlca().sqlcode == 0 && !none && found);
}

// Count and sum of `fse` of the journal rows of status 0 with one of the codes in `codes`
// (an SQL list); false when a statement failed.
bool journal_sum(Change &c, const QString &codes, long long *count, rt::Decimal *sum)
{
    if (!c.ok()) return false;
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.select_into(QStringLiteral("select count ( *) from lsz where bz =0 and tsncode in ( %1 ) ").arg(codes), {},
                      {count});
    if (!c.require(sqlca.sqlcode == 0)) return false;
    *sum = rt::Decimal();
    if (*count == 0) return true;
    bool none = false;
    sqlca.select_into(QStringLiteral("select sum ( fse ) from lsz where tsncode in ( %1 ) and bz =0 ").arg(codes), {},
                      {{sum, &none}});
    return c.require(sqlca.sqlcode == 0 && !none);
}

} // namespace

DayEndOutcome settle_day(const QDateTime &business_date, const std::function<void(SettleStep)> &step)
{
    const auto at = [&](SettleStep s) {
        if (step) step(s);
    };
    Change c;
    // Nothing has been written yet, so a refusal leaves the transaction as it was.
    if (!state_is(c, {jdbz::InBusiness, jdbz::Settled})) {
        reread_srtx();
        return DayEndOutcome::Refused;
    }
    rt::Transaction &sqlca = rt::sqlca();

    at(SettleStep::Clear);
    c.exec(QStringLiteral("delete from sell_js "));
    at(SettleStep::Copy);
    c.exec(QStringLiteral("insert into sell_js select *from sell_kmye "), {}, Rows::Some);
    if (c.ok()) {
        QDateTime v_js_rq;
        sqlca.select_into(QStringLiteral("select rq from sell_js where kmh ='200' "), {}, {&v_js_rq});
        c.require(sqlca.sqlcode == 0);
    }
    at(SettleStep::Reset);
    c.exec(QStringLiteral("update sell_js set bqfse =0.00 , scye =ye , rq = :rq "),
           {{QStringLiteral("rq"), business_date}}, Rows::Some);

    const QString account = QStringLiteral("update sell_js set yfse =yfse + :v , bqfse =%1 , ye =ye + :v where kmh = :kmh ");
    const auto move = [&](const char *kmh, const rt::Decimal &v, bool replace) {
        c.exec(account.arg(replace ? QStringLiteral(":v") : QStringLiteral("bqfse + :v")),
               {{QStringLiteral("v"), v}, {QStringLiteral("kmh"), QString::fromLatin1(kmh)}}, Rows::One);
    };
    long long n = 0;
    rt::Decimal s;
    at(SettleStep::UsedPoints);
    if (journal_sum(c, QStringLiteral("1 , 3"), &n, &s) && n > 0) {
        move("101", s, true);
        move("102", -s, true);
    }
    at(SettleStep::AddedPoints);
    if (journal_sum(c, QStringLiteral("2 , 4"), &n, &s) && n > 0) {
        move("102", s, false);
        move("200", s, true);
    }
    at(SettleStep::ClosedCards);
    if (journal_sum(c, QStringLiteral("5"), &n, &s) && n > 0) {
        move("102", -s, false);
        move("200", -s, false);
    }

    at(SettleStep::State);
    c.exec(QStringLiteral("update xtcs set jdbz ='o' "), {}, Rows::Some);
    at(SettleStep::Commit);
    const bool committed = c.commit();
    reread_srtx();
    if (!committed) return DayEndOutcome::Failed;
    at(SettleStep::Done);
    return g_srtx == QLatin1String(jdbz::Settled) ? DayEndOutcome::Done : DayEndOutcome::Failed;
}

DayEndOutcome post_day(const std::function<void(PostDayStep)> &step)
{
    const auto at = [&](PostDayStep s) {
        if (step) step(s);
    };
    rt::Transaction &sqlca = rt::sqlca();
    Change c;

    at(PostDayStep::Lock);
    c.exec(QStringLiteral("update xtcs set jdbz ='j' where jdbz ='o' "), {}, Rows::Some);

    // The posted balances are replaced only by a settlement of exactly the three accounts.
    at(PostDayStep::Check);
    if (c.ok()) {
        long long rows = 0, accounts = 0;
        sqlca.select_into(QStringLiteral("select count ( *) from sell_js "), {}, {&rows});
        c.require(sqlca.sqlcode == 0);
        if (c.ok()) {
            sqlca.select_into(QStringLiteral("select count ( distinct kmh ) from sell_js where kmh in ( '101' , '102' , '200' ) "),
                              {}, {&accounts});
            c.require(sqlca.sqlcode == 0 && rows == 3 && accounts == 3);
        }
    }

    at(PostDayStep::ClearBalances);
    c.exec(QStringLiteral("delete from sell_kmye "));
    at(PostDayStep::CopyBalances);
    c.exec(QStringLiteral("insert into sell_kmye select *from sell_js "), {}, Rows::Some);
    at(PostDayStep::History);
    c.exec(QStringLiteral("insert into sell_kmmxz select *from sell_kmye "), {}, Rows::Some);
    at(PostDayStep::State);
    c.exec(QStringLiteral("update xtcs set jdbz ='f' "), {}, Rows::Some);
    at(PostDayStep::Journal);
    c.exec(QStringLiteral("insert into his_lsz select lsh , rq , tsncode , user_id , user_name , fse , ye , bz , jfsp , "
                          "dgy , jfdhsp , beiyong1 , beiyong2 , beiyong3 from lsz "));
    at(PostDayStep::Commit);
    const bool committed = c.commit();
    reread_srtx();
    if (!committed) return DayEndOutcome::Failed;
    at(PostDayStep::Done);
    return g_srtx == QLatin1String(jdbz::Posted) ? DayEndOutcome::Done : DayEndOutcome::Failed;
}
