#include "cardmgmt/card_transfer.h"

#include "core/change.h"
#include "core/journal.h"
#include "runtime/transaction.h"

namespace {
// The new card keeps the account's data, counters, balance and opening date. Its birthdays and
// expiry keep their day only; an old card without an expiry gets the no-date value, and
// missing phone numbers and ID data become empty texts. Its state is normal; it has no staff.
const char *const kOpenNew =
    "insert into sell_user ( id , name , xb , nl , zz , dw , gddh , shouji , shengri , qtxx , jfcs , scye , ye , "
    "khrq , scfsrq , valid , bz , zjlx , zjhm , srlx , changshengri ) "
    "select :new , name , xb , nl , zz , dw , coalesce ( gddh , '' ) , coalesce ( shouji , '' ) , "
    "datetime ( date ( shengri ) ) , qtxx , jfcs , scye , ye , khrq , scfsrq , "
    "coalesce ( datetime ( date ( valid ) ) , :nodate ) , 0 , coalesce ( zjlx , '' ) , coalesce ( zjhm , '' ) , "
    "srlx , datetime ( date ( changshengri ) ) from sell_user where sell_user.id = :old";
}

TransferOutcome transfer_card(const CardTransfer &t, const std::function<void(TransferStep)> &step)
{
    const auto at = [&](TransferStep s) {
        if (step) step(s);
    };
    Change c;
    at(TransferStep::OpenNew);
    c.exec(QString::fromUtf8(kOpenNew),
           {{QStringLiteral("new"), t.new_cardno},
            {QStringLiteral("old"), t.old_cardno},
            {QStringLiteral("nodate"), QStringLiteral("%1 00:00:00").arg(QLatin1String(no_date_text))}},
           Rows::One);
    if (!c.ok()) {
        // No row made: the old card's row is gone, unless the database failed.
        const bool gone = !c.database_failed();
        c.roll_back_and_tell();
        return gone ? TransferOutcome::OldCardGone : TransferOutcome::Failed;
    }

    // What moved, as the new row holds it now.
    at(TransferStep::ReadNew);
    rt::Row moved;
    if (!c.select_row(QStringLiteral("select name , dw , ye from sell_user where id = :id"),
                      {{QStringLiteral("id"), t.new_cardno}}, &moved)) {
        c.roll_back_and_tell();
        return TransferOutcome::Failed;
    }
    const rt::Decimal ye = moved[QStringLiteral("ye")].toDecimal();

    at(TransferStep::CloseOld);
    c.exec(QStringLiteral("update sell_user SET ye =0.00 , scfsrq = :t , bz =3 WHERE sell_user.id = :old"),
           {{QStringLiteral("t"), t.when}, {QStringLiteral("old"), t.old_cardno}}, Rows::One);

    JournalRow row;
    row.rq = t.when;
    row.user_name = moved[QStringLiteral("name")].toString();
    row.user_dw = moved[QStringLiteral("dw")].toString();
    row.dgy = QStringLiteral("无");
    row.beiyong1 = t.operator_name;

    at(TransferStep::JournalOut);
    row.user_id = t.old_cardno;
    row.tsncode = Tsncode::TransferOut;
    row.fse = -ye;
    row.ye = rt::Decimal();
    c.journal(row);

    at(TransferStep::JournalIn);
    row.user_id = t.new_cardno;
    row.tsncode = Tsncode::TransferIn;
    row.fse = ye;
    row.ye = ye;
    c.journal(row);

    at(TransferStep::Commit);
    if (!c.commit()) return TransferOutcome::Failed;
    at(TransferStep::Done);
    return TransferOutcome::Committed;
}
