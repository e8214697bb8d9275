#include "mainwindow/journal_view.h"

#include "runtime/transaction.h"

namespace {

// The journal's newest row: 0 for an empty journal; nothing when it cannot be read.
std::optional<long long> newest_journal_row()
{
    rt::Transaction &sqlca = rt::sqlca();
    long long newest = 0;
    bool none = false;
    sqlca.select_into(QStringLiteral("select max ( lsh ) from lsz"), {}, {{&newest, &none}});
    if (sqlca.sqlcode != 0) return std::nullopt;
    return none ? 0 : newest;
}

bool same_read(const JournalRead &a, const JournalRead &b)
{
    if (a.select != b.select || a.filter != b.filter || a.args.size() != b.args.size()) return false;
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (a.args[i].isNull() != b.args[i].isNull() || a.args[i].toString() != b.args[i].toString()) return false;
    return true;
}

} // namespace

JournalView::JournalView()
    : changes_(QStringLiteral("journal_view"),
               {QStringLiteral("update on lsz"), QStringLiteral("delete on lsz"),
                // A posting's row is the newest; a row put in below it is a change of the rows shown.
                QStringLiteral("insert on lsz when new.lsh < ( select max ( lsh ) from lsz )"),
                QStringLiteral("insert on sell_user"), QStringLiteral("delete on sell_user"),
                QStringLiteral("update of id , shouji on sell_user")})
{
}

void JournalView::before_whole_read(const JournalRead &read)
{
    noted_ = false;
    const std::optional<rt::ChangeStamp::Stamp> stamp = changes_.read(rt::sqlca());
    if (!stamp) return;
    const std::optional<long long> newest = newest_journal_row();
    if (!newest) return;
    read_ = read;
    stamp_ = *stamp;
    newest_ = *newest;
    noted_ = true;
}

bool JournalView::only_rows_after(const JournalRead &read, long long *after)
{
    if (!noted_ || !same_read(read, read_) || changes_.read(rt::sqlca()) != stamp_) return false;
    const std::optional<long long> newest = newest_journal_row();
    if (!newest) return false;
    *after = newest_;
    newest_ = *newest;
    return true;
}
