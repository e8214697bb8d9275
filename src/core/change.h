#pragma once
// One change to the database, committed whole or not at all, and then told.
//
// Every window that saves goes through a Change on sqlca:
//
//   Change c;
//   c.exec("update sell_user set bz = 1 where id = :id and bz = 0", {{"id", card}}, Rows::One);
//   c.journal(row);
//   if (!c.commit()) return;            // rolled back; a database failure was already shown
//   rt::messagebox("提示", "...成功!");  // only now is the success told
//
// - Every statement of the save is a step of its change: a statement, a read, a journal row, a
//   grid's save (update) and the remembering of a pick-list entry. A statement run beside the
//   change could fail unseen, and a full disk ends the database's transaction by itself: what
//   the change commits afterwards would then be only part of the save.
// - Each step runs only while every step before it succeeded; a failed statement or read, a
//   row count other than the one required, or a failed check of the caller's own fails the
//   change.
// - commit() commits and tests the COMMIT. Whatever failed, it rolls back first and then, for a
//   failure of the database itself (a statement, a read or the COMMIT gave -1), shows the
//   database-error box with the driver's text. A refusal (rows or a check) shows nothing: the
//   window says it in its own words. A window whose boxes come in another order shows them
//   itself (commit(DatabaseBox::ShownByCaller), then show_database_error(error_text())).
//   Its result cannot be ignored: a save tells its success only when it was committed.
// - A change that has already failed is ended by roll_back_and_tell() (rolled back, and a
//   database failure told in the database-error box) or by roll_back() (rolled back, nothing
//   told, the window says it all).
// - A change left without commit() or roll_back() (an early return, an exception) is rolled
//   back when it goes away, so no write of it waits for the next window's COMMIT.
// - The change never commits work it did not start with: it is meant to run when no other
//   window has work pending on sqlca, which holds because no window keeps a write pending
//   while it waits for the operator. A save that must leave such work alone when it fails
//   takes back only its own statements (Scope::OwnOnly).
#include "core/journal.h"
#include "runtime/transaction.h"

#include <QString>
#include <vector>

namespace rt {
class DataWindow;
}

// How many rows a statement must change for the change to go on.
enum class Rows {
    Any,   // any number, none included (a statement whose effect is optional)
    One,   // exactly one (the row of the card or operator the window looked up)
    Some,  // one or more (a list that must not be empty)
};

class Change {
public:
    // What a failed change takes back.
    enum class Scope {
        Whole,    // the whole open transaction
        OwnOnly,  // only its own statements: it begins at a mark of its own (which takes the
                  // write lock at once), and work another window had pending stays pending
    };
    // Who shows the database-error box of a change that failed in the database.
    enum class DatabaseBox { ShownByCommit, ShownByCaller };

    Change() = default;
    explicit Change(Scope scope);
    ~Change();
    Change(const Change &) = delete;
    Change &operator=(const Change &) = delete;

    // One statement on sqlca. Returns whether the change is still good.
    bool exec(const QString &sql, const rt::Params &params = {}, Rows rows = Rows::Any);
    // One SELECT INTO on sqlca, for a value the change must check before it goes on: no row
    // fails the change as a refusal, an error as a database failure.
    bool select_into(const QString &sql, const rt::Params &params, const std::vector<rt::HostVar> &into);
    // One row read on sqlca (select_row's rules) for values the change goes on with: no row
    // fails the change as a refusal, an error as a database failure; `*row` is filled only when
    // the step succeeds.
    bool select_row(const QString &sql, const rt::Params &params, rt::Row *row);
    // One journal row (see write_journal_row).
    bool journal(const JournalRow &row);
    // A grid's save (its DataWindow Update on sqlca): the pending edit is taken over, then its
    // inserted, changed and deleted rows are written. An edit the grid refuses fails the change
    // as a refusal, a statement the database refuses as a database failure, told when the
    // change is taken back rather than by the grid while the write is still pending. The grid's
    // rows count as saved only once the change is committed: after a failed change they are
    // still the grid's work, and the next save writes them again.
    bool update(rt::DataWindow &grid);
    // A step the caller ran on sqlca itself (a cursor's OPEN or FETCH): a -1 it left there fails
    // the change as a database failure, as a failed exec does.
    bool ran_on_sqlca();
    // A check of the caller's own: false fails the change as a refusal (no database box).
    bool require(bool condition);

    bool ok() const { return state_ == State::Good; }
    // The change failed because the database failed (not a refusal).
    bool database_failed() const { return state_ == State::DatabaseFailed; }
    // The driver's text and code of that failure.
    const QString &error_text() const { return error_; }
    long error_code() const { return code_; }

    // COMMIT when every step succeeded, tested; otherwise, or when the COMMIT fails, ROLLBACK,
    // then (unless the caller shows it) the database-error box for a database failure. true
    // only when committed.
    [[nodiscard]] bool commit(DatabaseBox box = DatabaseBox::ShownByCommit);
    // Gives up a change that failed: ROLLBACK, then the database-error box for a database
    // failure (a refusal shows nothing). Given up while still good, it is a refusal.
    void roll_back_and_tell();
    // Gives the change up: ROLLBACK, no box.
    void roll_back();

private:
    enum class State { Good, Refused, DatabaseFailed };
    void fail_from_sqlca();
    // The outcome of a one-row read left in sqlca: an error fails the change as a database
    // failure, no row as a refusal.
    bool read_one_row();
    void undo();
    State state_ = State::Good;
    Scope scope_ = Scope::Whole;
    bool ended_ = false;
    QString error_;
    long code_ = 0;
    std::vector<rt::DataWindow *> grids_;   // grids whose rows this change wrote
};

// Whether a statement failed with database code `dbcode` because of the values it carried (a
// key already taken, a column that must not be empty, a value of the wrong kind or size)
// rather than because the database could not be read or written (locked, full, damaged).
bool refused_for_its_values(long dbcode);

// The database-error box with a given driver text (the box sql_error shows).
void show_database_error(const QString &text);
