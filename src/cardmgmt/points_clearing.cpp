#include "cardmgmt/points_clearing.h"

#include "core/change.h"
#include "core/globals.h"
#include "core/journal.h"
#include "runtime/transaction.h"

namespace {

struct Chosen {
    QString where;
    rt::Params params;
};

// The members a selection chooses, as a condition on sell_user.
Chosen chosen_members(const ClearRun &run)
{
    const ClearSelection &s = run.selection;
    Chosen c;
    switch (s.mode) {
    case ClearMode::OpeningDate:
        // Every moment of the days chosen, and midnight of the day after (both bounds included).
        c.where = QStringLiteral("( khrq BETWEEN :c_from and :c_to )");
        c.params = {{QStringLiteral("c_from"), QDateTime(s.first, QTime(0, 0))},
                    {QStringLiteral("c_to"), QDateTime(s.last.addDays(1), QTime(0, 0))}};
        break;
    case ClearMode::CardRange:
        // Numbers of equal length and all digits sort as their values do: the range is every
        // such card number from the first to the last. A number stored shorter, or holding
        // anything but digits, is no number of the range.
        c.where = QStringLiteral("( id BETWEEN :c_from and :c_to and length ( id ) = :c_len and "
                                 "id not glob '*[^0-9]*' )");
        c.params = {{QStringLiteral("c_from"), s.first_card},
                    {QStringLiteral("c_to"), s.last_card},
                    {QStringLiteral("c_len"), int(s.first_card.length())}};
        break;
    case ClearMode::LastTransaction:
        c.where = QStringLiteral("scfsrq <= :c_to");
        c.params = {{QStringLiteral("c_to"), QDateTime(s.last.addDays(1), QTime(0, 0))}};
        break;
    }
    if (run.kind == ClearKind::Balance) c.where += QStringLiteral(" and ye > 0.00");
    return c;
}

} // namespace

long clear_points(const ClearRun &run, const std::function<void(ClearStep)> &step)
{
    rt::Transaction &sqlca = rt::sqlca();
    const auto at = [&](ClearStep s) {
        if (step) step(s);
    };
    const Chosen chosen = chosen_members(run);
    Change c;
    long journaled = -1;
    if (run.kind == ClearKind::Balance) {
        at(ClearStep::Journal);
        JournalRow row;
        row.rq = run.when;
        row.tsncode = Tsncode::ClearPoints;
        row.dgy = QStringLiteral("无");
        row.jfdhsp = QStringLiteral("无");
        row.beiyong1 = run.operator_name;
        const JournalStatement journal = journal_rows_of_balances(row, chosen.where, chosen.params);
        if (c.exec(journal.sql, journal.params)) journaled = sqlca.sqlnrows;
    }

    at(ClearStep::Clear);
    rt::Params params = chosen.params;
    params.emplace_back(QStringLiteral("c_when"), run.when);
    // A balance cleared was journaled above with the same condition; an empty cumulative
    // figure stays empty.
    const QString set = run.kind == ClearKind::Balance ? QStringLiteral("ye =0 , scfsrq = :c_when")
                                                       : QStringLiteral("scye =scye - scye , scfsrq = :c_when");
    long cleared = 0;
    if (c.exec(QStringLiteral("update sell_user set ") + set + QStringLiteral(" where ") + chosen.where, params))
        cleared = sqlca.sqlnrows;
    // Each member cleared has its journal row, and no row stands without its member cleared.
    if (run.kind == ClearKind::Balance) c.require(cleared == journaled);

    at(ClearStep::Commit);
    if (!c.commit()) return -1;
    at(ClearStep::Done);
    return cleared;
}
