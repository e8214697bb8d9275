#include "mainwindow/journal_view.h"

#include "runtime/datawindow/datawindow.h"
#include "runtime/transaction.h"

#include <QStringList>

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

// The member columns whose change alters what the grid shows: the card number the journal
// joins its member on, then every column the grid's definition reads from sell_user. Only
// these, so that a posting's change of the balance never has the grid read whole.
QStringList member_columns(const rt::DataWindow &grid)
{
    const QString table = QStringLiteral("sell_user");
    QStringList columns = {QStringLiteral("id")};
    for (int c = 1; c <= grid.columnCount(); ++c) {
        const QString &dbname = grid.columnInfo(c).dbname;
        const qsizetype dot = dbname.indexOf(u'.');
        if (dot < 0 || dbname.left(dot).compare(table, Qt::CaseInsensitive) != 0) continue;
        const QString column = dbname.mid(dot + 1);
        if (!columns.contains(column, Qt::CaseInsensitive)) columns << column;
    }
    return columns;
}

bool same_read(const JournalRead &a, const JournalRead &b)
{
    if (a.select != b.select || a.filter != b.filter || a.args.size() != b.args.size()) return false;
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (a.args[i].isNull() != b.args[i].isNull() || a.args[i].toString() != b.args[i].toString()) return false;
    return true;
}

} // namespace

JournalView::JournalView(const rt::DataWindow &grid)
    : changes_(QStringLiteral("journal_view"),
               {QStringLiteral("update on lsz"), QStringLiteral("delete on lsz"),
                // A posting's row is the newest; a row put in below it is a change of the rows shown.
                QStringLiteral("insert on lsz when new.lsh < ( select max ( lsh ) from lsz )"),
                QStringLiteral("insert on sell_user"), QStringLiteral("delete on sell_user"),
                QStringLiteral("update of %1 on sell_user").arg(member_columns(grid).join(QStringLiteral(" , ")))})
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
