#include "storedvalue/price_payment.h"

#include "core/change.h"
#include "core/journal.h"
#include "runtime/transaction.h"

PayOutcome pay_price_list(const PricePayment &p, const std::function<void(PayStep)> &step)
{
    const auto at = [&](PayStep s) {
        if (step) step(s);
    };
    PayOutcome out;
    Change c;
    const rt::Params card{{QStringLiteral("id"), p.cardno}};

    // The list of this payment replaces whatever an earlier payment left in the table.
    at(PayStep::Lines);
    c.require(!p.cardno.isEmpty());
    c.exec(QStringLiteral("delete from sell_temp "));
    for (const PriceLine &l : p.lines)
        c.exec(QStringLiteral("insert into sell_temp ( id , unitprice , sell_num ) values ( :id , :price , :num )"),
               {{QStringLiteral("id"), l.id}, {QStringLiteral("price"), l.unitprice}, {QStringLiteral("num"), l.sell_num}},
               Rows::One);

    at(PayStep::Total);
    // A read that fails is a failure of the database; a list without a priced line is not
    // posted.
    long vi_unt_tmp = 0;
    bool none = true;
    if (c.select_into(QStringLiteral("select count ( *) from sell_temp where sell_num <> 0 and unitprice <> 0.00 "), {},
                      {{&vi_unt_tmp, &none}}))
        c.require(!none && vi_unt_tmp >= 1);
    rt::Decimal v_unit_tmp;
    if (c.select_into(QStringLiteral("select sum ( unitprice *sell_num ) from sell_temp "
                                     "where sell_num <> 0.00 and unitprice <> 0.00 "),
                      {}, {{&v_unit_tmp, &none}}))
        c.require(!none);

    at(PayStep::Balance);
    rt::Decimal v_userye_tmp;
    if (c.select_into(QStringLiteral("select ye from sell_user where id = :id and bz =0 "), card, {{&v_userye_tmp, &none}}))
        c.require(!none);
    if (c.ok() && v_userye_tmp - v_unit_tmp < rt::Decimal()) {
        c.roll_back();
        out.kind = PayOutcome::Short;
        out.balance = v_userye_tmp;
        out.total = v_unit_tmp;
        return out;
    }

    at(PayStep::Update);
    c.exec(QStringLiteral("update sell_user set ye = ye - :total where id = :id and bz =0 "),
           {{QStringLiteral("total"), v_unit_tmp}, {QStringLiteral("id"), p.cardno}}, Rows::One);

    // The balance read back must be the balance before less the total, to the last digit: a
    // balance changed meanwhile, or rounded by the database, stops the payment.
    at(PayStep::ReadBack);
    rt::Decimal v_userye_tmp1;
    if (c.select_into(QStringLiteral("select ye from sell_user where id = :id and bz =0 "), card, {{&v_userye_tmp1, &none}}))
        c.require(!none && v_userye_tmp1 == v_userye_tmp - v_unit_tmp);

    at(PayStep::Journal);
    JournalRow row;
    row.rq = p.when;
    row.user_id = p.cardno;
    row.tsncode = v_unit_tmp >= rt::Decimal() ? Tsncode::UsePoints : Tsncode::UsePointsReversal;
    row.user_name = p.name;
    row.user_dw = p.unit;
    row.fse = v_unit_tmp;
    row.ye = v_userye_tmp1;
    row.bz = 0;
    c.journal(row);

    at(PayStep::Commit);
    if (!c.commit()) return out;
    at(PayStep::Done);
    out.kind = PayOutcome::Paid;
    out.balance = v_userye_tmp;
    out.total = v_unit_tmp;
    return out;
}
