/*
 * Tests a typed points-use entry against the balance shown, and posts a use or its reversal.
 * check_use_entry only classifies the entry; post_used_points builds a PointsPosting holding the
 * expected balance and the update for the entry's sign, then post_points runs it and reports
 * progress through step.
 */
#include "spending/use_points.h"

UseEntryCheck check_use_entry(const QString &entry, const QString &shown_balance)
{
    UseEntryCheck c;
    if (entry.isEmpty()) {
        c.outcome = UseEntryCheck::Empty;
        return c;
    }
    c.points = rt::Decimal::fromString(entry);
    // An excess beyond the money range is beyond any balance: the sign decides.
    const std::optional<rt::Decimal> excess = balance_after(c.points, -rt::Decimal::fromString(shown_balance));
    c.excess = excess ? *excess : c.points;
    // Points keep four decimals, so an entry smaller in size than 0.00001 converts to 0.
    if (c.points == rt::Decimal()) c.outcome = UseEntryCheck::Zero;
    else if (excess ? *excess > rt::Decimal::fromString(QStringLiteral("0.01")) : !c.points.isNegative())
        c.outcome = UseEntryCheck::Excess;
    return c;
}

bool post_used_points(const AddPoints &p, const std::function<void(PostStep)> &step)
{
    const std::optional<rt::Decimal> expected = balance_after(p.shown_balance, -p.points);
    // A balance outside the money range cannot be checked after posting, so nothing is posted.
    if (!expected) return false;
    PointsPosting posting;
    posting.row = p;
    posting.expected_balance = *expected;
    // A zero entry takes the use path.
    if (p.points >= rt::Decimal()) {
        posting.code = Tsncode::UsePoints;
        posting.update_sql = QStringLiteral("update sell_user set ye = ye - :n , scfsrq = :t "
                                            "where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}, {QStringLiteral("t"), p.when}};
    } else {
        // Here :n is negative, so ye - :n raises the balance. For example, entry -5 on a balance
        // of 20 gives 25.
        posting.code = Tsncode::UsePointsReversal;
        posting.update_sql = QStringLiteral("update sell_user set ye = ye - :n , jfcs = jfcs - 1 "
                                            "where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}};
    }
    return post_points(posting, step);
}
