#include "spending/use_points.h"

UseEntryCheck check_use_entry(const QString &entry, const QString &shown_balance)
{
    UseEntryCheck c;
    if (entry.isEmpty()) {
        c.outcome = UseEntryCheck::Empty;
        return c;
    }
    c.points = rt::Decimal::fromString(entry);
    c.excess = c.points - rt::Decimal::fromString(shown_balance);
    // Points keep four decimals, so an entry smaller in size than 0.00001 converts to 0.
    if (c.points == rt::Decimal()) c.outcome = UseEntryCheck::Zero;
    else if (c.excess > rt::Decimal::fromString(QStringLiteral("0.01"))) c.outcome = UseEntryCheck::Excess;
    return c;
}

bool post_used_points(const AddPoints &p, const std::function<void(PostStep)> &step)
{
    PointsPosting posting;
    posting.row = p;
    posting.expected_balance = p.shown_balance - p.points;
    if (p.points >= rt::Decimal()) {
        posting.code = 1;
        posting.update_sql = QStringLiteral("update sell_user set ye = ye - :n , scfsrq = :t "
                                            "where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}, {QStringLiteral("t"), p.when}};
    } else {
        posting.code = 3;
        posting.update_sql = QStringLiteral("update sell_user set ye = ye - :n , jfcs = jfcs - 1 "
                                            "where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}};
    }
    return post_points(posting, step);
}
