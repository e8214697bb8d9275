/*
 * Posts points to one card as a single Change, in order: the update of the member row, a read-back
 * of the balance compared with the expected one, a journal row, and then the commit.
 * post_added_points computes the expected balance and picks the addition or reversal statement by
 * the sign of the points before handing over to post_points. A step hook sees each stage in order
 * for as long as every earlier stage succeeded. keeps_four_decimals checks a typed entry against
 * the balance column's decimal scale.
 */
#include "earning/add_points.h"

#include "core/change.h"

bool post_points(const PointsPosting &p, const std::function<void(PostStep)> &step)
{
    // The hook runs at a step only while every step before it succeeded.
    Change c;
    // Once the Change has failed, later steps are not reported to the hook.
    const auto at = [&](PostStep s) {
        if (step && c.ok()) step(s);
    };
    const AddPoints &r = p.row;

    at(PostStep::Update);
    rt::Params params = p.update_params;
    // :id is appended here, so update_params must not already carry it.
    params.emplace_back(QStringLiteral("id"), r.cardno);
    // Only a card in the normal state takes the change, and exactly one row may change.
    c.require(!r.cardno.isEmpty());
    c.exec(p.update_sql, params, Rows::One);

    at(PostStep::ReadBack);
    rt::Decimal v_cz_ye1;
    bool ye_null = false;
    // ye_null receives the NULL indicator, and a NULL balance fails the check below.
    c.select_into(QStringLiteral("select ye from sell_user where id = :id"), {{QStringLiteral("id"), r.cardno}},
                  {{&v_cz_ye1, &ye_null}});
    // A balance changed elsewhere since it was shown makes the balance differ: the posting
    // must not go through.
    c.require(!ye_null && v_cz_ye1 == p.expected_balance);

    at(PostStep::Journal);
    JournalRow row;
    row.rq = r.when;
    row.user_id = r.cardno;
    row.tsncode = p.code;
    row.user_name = r.name;
    row.user_dw = r.unit;
    row.fse = r.points;
    // The journal records the balance as read back, which the check has just made equal to the
    // expected balance.
    row.ye = v_cz_ye1;
    row.jfsp = r.goods;
    row.dgy = r.staff;
    row.beiyong1 = r.operator_name;
    c.journal(row);

    at(PostStep::Commit);
    // A failed commit returns false before the Done step is reported.
    if (!c.commit()) return false;
    at(PostStep::Done);
    return true;
}

std::optional<rt::Decimal> balance_after(const rt::Decimal &balance, const rt::Decimal &change)
{
    // The sum is taken in 128-bit units so that two in-range amounts cannot overflow before the
    // range check; for example, kMaxUnits plus one unit gives nullopt.
    const __int128 units = __int128(balance.units()) + change.units();
    if (units > rt::Decimal::kMaxUnits || units < -rt::Decimal::kMaxUnits) return std::nullopt;
    return rt::Decimal::fromUnits(std::int64_t(units));
}

bool post_added_points(const AddPoints &p, const std::function<void(PostStep)> &step)
{
    const std::optional<rt::Decimal> expected = balance_after(p.shown_balance, p.points);
    if (!expected) return false;
    PointsPosting posting;
    posting.row = p;
    posting.expected_balance = *expected;
    // Zero counts as an addition: it increments jfcs and sets scfsrq.
    if (p.points >= rt::Decimal()) {
        posting.code = Tsncode::AddPoints;
        posting.update_sql = QStringLiteral("update sell_user set scye = scye + :n , ye = ye + :n , jfcs = jfcs + 1 , "
                                            "scfsrq = :t where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}, {QStringLiteral("t"), p.when}};
    } else {
        posting.code = Tsncode::AddPointsReversal;
        // A reversal decrements jfcs and leaves scfsrq as it was, so :t is not bound.
        posting.update_sql = QStringLiteral("update sell_user set scye = scye + :n , ye = ye + :n , jfcs = jfcs - 1 "
                                            "where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}};
    }
    return post_points(posting, step);
}

bool keeps_four_decimals(const QString &number)
{
    const QString t = number.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    // A number without a dot is whole and always fits.
    if (dot < 0) return true;
    QString decimals = t.mid(dot + 1);
    while (decimals.endsWith(u'0')) decimals.chop(1);
    return decimals.size() <= rt::Decimal::kScale;
}
