#include "earning/add_points.h"

#include "runtime/transaction.h"

bool post_added_points(const AddPoints &p, const std::function<void(PostStep)> &step)
{
    rt::Transaction &sqlca = rt::sqlca();
    const auto at = [&](PostStep s) {
        if (step) step(s);
    };
    const auto fail = [&] {
        sqlca.rollback();
        return false;
    };
    const bool addition = p.points >= rt::Decimal();

    at(PostStep::Update);
    // Only a card in the normal state takes points, and exactly one row may change.
    if (addition)
        sqlca.execute(QStringLiteral("update sell_user set scye = scye + :n , ye = ye + :n , jfcs = jfcs + 1 , "
                                     "scfsrq = :t where sell_user.id = :id and bz = 0"),
                      {{QStringLiteral("n"), p.points}, {QStringLiteral("t"), p.when}, {QStringLiteral("id"), p.cardno}});
    else
        sqlca.execute(QStringLiteral("update sell_user set scye = scye + :n , ye = ye + :n , jfcs = jfcs - 1 "
                                     "where sell_user.id = :id and bz = 0"),
                      {{QStringLiteral("n"), p.points}, {QStringLiteral("id"), p.cardno}});
    if (sqlca.sqlcode != 0 || sqlca.sqlnrows != 1) return fail();

    at(PostStep::ReadBack);
    rt::Decimal v_cz_ye1;
    bool ye_null = false;
    sqlca.select_into(QStringLiteral("select ye from sell_user where id = :id"), {{QStringLiteral("id"), p.cardno}},
                      {{&v_cz_ye1, &ye_null}});
    // A balance changed elsewhere since it was shown, or points with more decimals than the
    // balance keeps, make the balance differ: the posting must not go through.
    if (sqlca.sqlcode != 0 || ye_null || v_cz_ye1 != p.shown_balance + p.points) return fail();

    at(PostStep::Journal);
    sqlca.execute(QStringLiteral("insert into lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz , "
                                 "jfsp , dgy , beiyong1 ) values ( :rq , :id , :code , :name , :dw , :fse , :ye , 0 , "
                                 ":jfsp , :dgy , :oper )"),
                  {{QStringLiteral("rq"), p.when},
                   {QStringLiteral("id"), p.cardno},
                   {QStringLiteral("code"), addition ? 2 : 4},
                   {QStringLiteral("name"), p.name},
                   {QStringLiteral("dw"), p.unit},
                   {QStringLiteral("fse"), p.points},
                   {QStringLiteral("ye"), v_cz_ye1},
                   {QStringLiteral("jfsp"), p.goods},
                   {QStringLiteral("dgy"), p.staff},
                   {QStringLiteral("oper"), p.operator_name}});
    if (sqlca.sqlcode != 0) return fail();

    at(PostStep::Commit);
    sqlca.commit();
    if (sqlca.sqlcode != 0) return fail();
    at(PostStep::Done);
    return true;
}
