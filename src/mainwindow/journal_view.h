#pragma once
// What the main window's journal grid was read from, so that its refresh after a posting reads
// only the journal rows added since, not the whole journal again.
#include "runtime/changestamp.h"
#include "runtime/value.h"

#include <QString>
#include <vector>

namespace rt {
class DataWindow;
}

// One read of the journal grid: its SELECT (without an ORDER BY), the values bound to it and
// the grid's filter.
struct JournalRead {
    QString select;
    std::vector<rt::Value> args;
    QString filter;
};

// The grid shows journal rows with their member's phone number. A posting adds journal rows
// and changes nothing else the grid shows, and the rows it adds are numbered after every
// journal row there was (the journal's numbers only grow). So when nothing else has changed
// since the grid's last read, the rows after the newest journal row that read saw are all the
// grid lacks. Anything else that may change what the grid shows moves the stamp of the
// journal and the members (rt::ChangeStamp) and has the grid read whole again: a journal row
// changed, deleted or put in below the newest; a member added, deleted, renumbered or given
// another value in a member column the grid shows; another program's commit; the journal made
// anew; the connection opened again. Nothing here is shown to the operator: a statement that
// fails has the grid read whole.
class JournalView {
public:
    // `grid` is the journal grid with its definition loaded. The member columns followed are
    // the ones its definition reads from sell_user (dbname "sell_user.<column>") and the card
    // number the journal joins on, so a column added to the definition from sell_user is
    // followed as it stands. Columns it does not show (the balance a posting changes) are not:
    // a posting still has the refresh read only the rows it adds.
    explicit JournalView(const rt::DataWindow &grid);

    // Notes, before the grid reads `read` whole, what the refresh compares with: the stamp
    // (its watch made first when missing) and the newest journal row.
    void before_whole_read(const JournalRead &read);

    // Whether the grid, last read as `read` and still asking for it, needs only the journal
    // rows numbered after `*after`: nothing else has changed since. Then the newest journal row
    // now is noted for the next refresh.
    bool only_rows_after(const JournalRead &read, long long *after);

    // The grid's read failed: the next one reads whole.
    void forget() { noted_ = false; }

private:
    rt::ChangeStamp changes_;
    bool noted_ = false;
    JournalRead read_;
    rt::ChangeStamp::Stamp stamp_;
    long long newest_ = 0;
};
