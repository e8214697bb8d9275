#include "earning/add_points.h"

bool post_points(const PointsPosting &p, const std::function<void(PostStep)> &step)
{
    rt::Transaction &sqlca = rt::sqlca();
    const auto at = [&](PostStep s) {
        if (step) step(s);
    };
    const auto fail = [&] {
        sqlca.rollback();
        return false;
    };
    const AddPoints &r = p.row;

    at(PostStep::Update);
    rt::Params params = p.update_params;
    params.emplace_back(QStringLiteral("id"), r.cardno);
    sqlca.execute(p.update_sql, params);
    // Only a card in the normal state takes the change, and exactly one row may change.
    if (r.cardno.isEmpty() || sqlca.sqlcode != 0 || sqlca.sqlnrows != 1) return fail();

    at(PostStep::ReadBack);
    rt::Decimal v_cz_ye1;
    bool ye_null = false;
    sqlca.select_into(QStringLiteral("select ye from sell_user where id = :id"), {{QStringLiteral("id"), r.cardno}},
                      {{&v_cz_ye1, &ye_null}});
    // A balance changed elsewhere since it was shown makes the balance differ: the posting
    // must not go through.
    if (sqlca.sqlcode != 0 || ye_null || v_cz_ye1 != p.expected_balance) return fail();

    at(PostStep::Journal);
    sqlca.execute(QStringLiteral("insert into lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz , "
                                 "jfsp , dgy , beiyong1 ) values ( :rq , :id , :code , :name , :dw , :fse , :ye , 0 , "
                                 ":jfsp , :dgy , :oper )"),
                  {{QStringLiteral("rq"), r.when},
                   {QStringLiteral("id"), r.cardno},
                   {QStringLiteral("code"), p.code},
                   {QStringLiteral("name"), r.name},
                   {QStringLiteral("dw"), r.unit},
                   {QStringLiteral("fse"), r.points},
                   {QStringLiteral("ye"), v_cz_ye1},
                   {QStringLiteral("jfsp"), r.goods},
                   {QStringLiteral("dgy"), r.staff},
                   {QStringLiteral("oper"), r.operator_name}});
    if (sqlca.sqlcode != 0) return fail();

    at(PostStep::Commit);
    sqlca.commit();
    if (sqlca.sqlcode != 0) return fail();
    at(PostStep::Done);
    return true;
}

bool post_added_points(const AddPoints &p, const std::function<void(PostStep)> &step)
{
    PointsPosting posting;
    posting.row = p;
    posting.expected_balance = p.shown_balance + p.points;
    if (p.points >= rt::Decimal()) {
        posting.code = 2;
        posting.update_sql = QStringLiteral("update sell_user set scye = scye + :n , ye = ye + :n , jfcs = jfcs + 1 , "
                                            "scfsrq = :t where sell_user.id = :id and bz = 0");
        posting.update_params = {{QStringLiteral("n"), p.points}, {QStringLiteral("t"), p.when}};
    } else {
        posting.code = 4;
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
    if (dot < 0) return true;
    QString decimals = t.mid(dot + 1);
    while (decimals.endsWith(u'0')) decimals.chop(1);
    return decimals.size() <= rt::Decimal::kScale;
}
