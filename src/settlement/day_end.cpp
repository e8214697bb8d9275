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

// The state in the database must be one of `allowed`: a window's copy may be out of date. A
// read that fails is a failure of the database, not a refusal.
bool state_is(Change &c, std::initializer_list<const char *> allowed)
{
    QString state;
    bool none = false;
    if (!c.select_into(QStringLiteral("select jdbz from xtcs "), {}, {{&state, &none}})) return false;
    bool found = false;
    for (const char *a : allowed) found = found || state == QLatin1String(a);
    return c.require(!none && found);
}

// Count and sum of `fse` of the journal rows of status 0 with one of the codes in `codes`
// (an SQL list); false when a statement failed.
bool journal_sum(Change &c, const QString &codes, long long *count, rt::Decimal *sum)
{
    if (!c.select_into(QStringLiteral("select count ( *) from lsz where bz =0 and tsncode in ( %1 ) ").arg(codes), {},
                       {count}))
        return false;
    *sum = rt::Decimal();
    if (*count == 0) return true;
    bool none = false;
    c.select_into(QStringLiteral("select sum ( fse ) from lsz where tsncode in ( %1 ) and bz =0 ").arg(codes), {},
                  {{sum, &none}});
    return c.require(!none);
}

// Runs the hook of each step while the change is still good, and remembers the last one run,
// which is where a failure happened.
template <class Step>
struct Steps {
    const std::function<void(Step)> &hook;
    Change &c;
    Step reached{};
    bool at(Step s)
    {
        if (!c.ok()) return false;
        reached = s;
        if (hook) hook(s);
        return true;
    }
};

template <class Step>
DayEndResult<Step> failed(const Change &c, Step at)
{
    DayEndResult<Step> r;
    r.outcome = DayEndOutcome::Failed;
    r.step = at;
    if (c.database_failed()) r.database_error = c.error_text();
    return r;
}

} // namespace

DayEndResult<SettleStep> settle_day(const QDateTime &business_date, const std::function<void(SettleStep)> &step)
{
    Change c;
    Steps<SettleStep> run{step, c, SettleStep::Clear};
    // Nothing has been written yet when the state refuses the settlement.
    if (!state_is(c, {jdbz::InBusiness, jdbz::Settled})) {
        c.roll_back();
        if (c.database_failed()) return failed(c, SettleStep::Clear);
        reread_srtx();
        DayEndResult<SettleStep> r;
        r.outcome = DayEndOutcome::Refused;
        return r;
    }

    run.at(SettleStep::Clear);
    c.exec(QStringLiteral("delete from sell_js "));
    if (run.at(SettleStep::Copy)) {
        c.exec(QStringLiteral("insert into sell_js select *from sell_kmye "), {}, Rows::Some);
        QDateTime v_js_rq;
        c.select_into(QStringLiteral("select rq from sell_js where kmh ='200' "), {}, {&v_js_rq});
    }
    if (run.at(SettleStep::Reset))
        c.exec(QStringLiteral("update sell_js set bqfse =0.00 , scye =ye , rq = :rq "),
               {{QStringLiteral("rq"), business_date}}, Rows::Some);

    const QString account = QStringLiteral("update sell_js set yfse =yfse + :v , bqfse =%1 , ye =ye + :v where kmh = :kmh ");
    const auto move = [&](const char *kmh, const rt::Decimal &v, bool replace) {
        c.exec(account.arg(replace ? QStringLiteral(":v") : QStringLiteral("bqfse + :v")),
               {{QStringLiteral("v"), v}, {QStringLiteral("kmh"), QString::fromLatin1(kmh)}}, Rows::One);
    };
    long long n = 0;
    rt::Decimal s;
    if (run.at(SettleStep::UsedPoints) && journal_sum(c, QStringLiteral("1 , 3"), &n, &s) && n > 0) {
        move("101", s, true);
        move("102", -s, true);
    }
    if (run.at(SettleStep::AddedPoints) && journal_sum(c, QStringLiteral("2 , 4"), &n, &s) && n > 0) {
        move("102", s, false);
        move("200", s, true);
    }
    if (run.at(SettleStep::ClosedCards) && journal_sum(c, QStringLiteral("5"), &n, &s) && n > 0) {
        move("102", -s, false);
        move("200", -s, false);
    }

    if (run.at(SettleStep::State)) c.exec(QStringLiteral("update xtcs set jdbz ='o' "), {}, Rows::Some);
    run.at(SettleStep::Commit);
    const SettleStep at = c.ok() ? SettleStep::Commit : run.reached;
    const bool committed = c.commit(Change::DatabaseBox::ShownByCaller);
    reread_srtx();
    if (!committed) return failed(c, at);
    DayEndResult<SettleStep> r;
    if (step) step(SettleStep::Done);
    r.outcome = g_srtx == QLatin1String(jdbz::Settled) ? DayEndOutcome::Done : DayEndOutcome::Failed;
    return r;
}

DayEndResult<PostDayStep> post_day(const std::function<void(PostDayStep)> &step)
{
    Change c;
    Steps<PostDayStep> run{step, c, PostDayStep::Lock};

    run.at(PostDayStep::Lock);
    c.exec(QStringLiteral("update xtcs set jdbz ='j' where jdbz ='o' "), {}, Rows::Some);

    // The posted balances are replaced only by a settlement of the accounts they hold now, each
    // once: a settlement table made before an account was added or removed, or changed by
    // hand since, is not posted.
    if (run.at(PostDayStep::Check)) {
        long long settled = 0, accounts = 0, matched = 0;
        c.select_into(QStringLiteral("select count ( *) from sell_js "), {}, {&settled});
        c.select_into(QStringLiteral("select count ( *) from sell_kmye "), {}, {&accounts});
        c.select_into(QStringLiteral("select count ( distinct kmh ) from sell_js where kmh in ( select kmh from sell_kmye ) "),
                      {}, {&matched});
        c.require(settled == accounts && matched == settled);
    }

    if (run.at(PostDayStep::ClearBalances)) c.exec(QStringLiteral("delete from sell_kmye "));
    if (run.at(PostDayStep::CopyBalances)) c.exec(QStringLiteral("insert into sell_kmye select *from sell_js "), {}, Rows::Some);
    if (run.at(PostDayStep::History)) c.exec(QStringLiteral("insert into sell_kmmxz select *from sell_kmye "), {}, Rows::Some);
    if (run.at(PostDayStep::State)) c.exec(QStringLiteral("update xtcs set jdbz ='f' "), {}, Rows::Some);
    if (run.at(PostDayStep::Journal))
        c.exec(QStringLiteral("insert into his_lsz select lsh , rq , tsncode , user_id , user_name , fse , ye , bz , jfsp , "
                              "dgy , jfdhsp , beiyong1 , beiyong2 , beiyong3 from lsz "));
    run.at(PostDayStep::Commit);
    const PostDayStep at = c.ok() ? PostDayStep::Commit : run.reached;
    const bool committed = c.commit(Change::DatabaseBox::ShownByCaller);
    reread_srtx();
    if (!committed) return failed(c, at);
    if (step) step(PostDayStep::Done);
    DayEndResult<PostDayStep> r;
    r.outcome = g_srtx == QLatin1String(jdbz::Posted) ? DayEndOutcome::Done : DayEndOutcome::Failed;
    return r;
}
