#include "core/change.h"

#include "runtime/datawindow/datawindow.h"
#include "runtime/messagebox.h"

void show_database_error(const QString &text)
{
    rt::messagebox(QStringLiteral("数据库错误"), text, rt::Icon::Information, rt::Buttons::Ok);
}

Change::Change(Scope scope) : scope_(scope)
{
    if (scope_ == Scope::OwnOnly && !rt::sqlca().markOwnWork()) fail_from_sqlca();
}

Change::~Change()
{
    if (ended_) return;
    // Going away says nothing: whatever the caller reads of sqlca afterwards stays as it was.
    rt::Transaction &sqlca = rt::sqlca();
    const long code = sqlca.sqlcode, rows = sqlca.sqlnrows, dbcode = sqlca.sqldbcode;
    const QString text = sqlca.sqlerrtext;
    undo();
    sqlca.sqlcode = code;
    sqlca.sqlnrows = rows;
    sqlca.sqldbcode = dbcode;
    sqlca.sqlerrtext = text;
}

void Change::fail_from_sqlca()
{
    state_ = State::DatabaseFailed;
    error_ = rt::sqlca().sqlerrtext;
    code_ = rt::sqlca().sqldbcode;
}

void Change::undo()
{
    ended_ = true;
    if (scope_ == Scope::OwnOnly) rt::sqlca().takeBackOwnWork();
    else rt::sqlca().rollback();
}

bool refused_for_its_values(long dbcode)
{
    // The primary result codes of the database: SQLITE_TOOBIG, SQLITE_CONSTRAINT,
    // SQLITE_MISMATCH (the extended codes keep them in their low byte).
    const long primary = dbcode & 0xff;
    return primary == 18 || primary == 19 || primary == 20;
}

bool Change::exec(const QString &sql, const rt::Params &params, Rows rows)
{
    if (!ok()) return false;
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute(sql, params);
    if (sqlca.sqlcode < 0) {
        fail_from_sqlca();
        return false;
    }
    const long n = sqlca.sqlnrows;
    const bool counted = rows == Rows::Any || (rows == Rows::One && n == 1) || (rows == Rows::Some && n > 0);
    if (sqlca.sqlcode != 0 || !counted) state_ = State::Refused;
    return ok();
}

bool Change::read_one_row()
{
    const rt::Transaction &sqlca = rt::sqlca();
    if (sqlca.sqlcode < 0) fail_from_sqlca();
    else if (sqlca.sqlcode != 0) state_ = State::Refused;
    return ok();
}

bool Change::select_into(const QString &sql, const rt::Params &params, const std::vector<rt::HostVar> &into)
{
    if (!ok()) return false;
    rt::sqlca().select_into(sql, params, into);
    return read_one_row();
}

bool Change::select_row(const QString &sql, const rt::Params &params, rt::Row *row)
{
    if (!ok()) return false;
    rt::sqlca().select_row(sql, params, row);
    return read_one_row();
}

bool Change::journal(const JournalRow &row)
{
    if (!ok()) return false;
    write_journal_row(row);
    if (rt::sqlca().sqlcode != 0) fail_from_sqlca();
    return ok();
}

bool Change::ran_on_sqlca()
{
    if (ok() && rt::sqlca().sqlcode < 0) fail_from_sqlca();
    return ok();
}

bool Change::update(rt::DataWindow &grid)
{
    if (!ok()) return false;
    // The pending edit first: one the grid's checks refuse is a refusal, not a database fault.
    if (grid.AcceptText() != 1 || grid.transObject() != &rt::sqlca()) {
        state_ = State::Refused;
        return false;
    }
    // The grid tells nothing itself: its failure is told once the change has been taken back,
    // so that no box waits for the operator while the write is pending.
    struct OwnEvent {
        rt::DataWindow &grid;
        std::function<int(long, const QString &)> event;
        ~OwnEvent() { grid.onDbError = std::move(event); }
    } own{grid, std::move(grid.onDbError)};
    grid.onDbError = [](long, const QString &) { return 1; };
    if (grid.Update(false, false) != 1) {
        fail_from_sqlca();
        return false;
    }
    grids_.push_back(&grid);
    return true;
}

bool Change::require(bool condition)
{
    if (ok() && !condition) state_ = State::Refused;
    return ok();
}

bool Change::commit(DatabaseBox box)
{
    rt::Transaction &sqlca = rt::sqlca();
    if (ok()) {
        sqlca.commit();
        if (sqlca.sqlcode == 0) {
            ended_ = true;
            for (rt::DataWindow *grid : grids_) grid->ResetUpdate();
            return true;
        }
        fail_from_sqlca();
    }
    undo();
    if (database_failed() && box == DatabaseBox::ShownByCommit) show_database_error(error_);
    return false;
}

void Change::roll_back_and_tell()
{
    if (ok()) state_ = State::Refused;
    undo();
    if (database_failed()) show_database_error(error_);
}

void Change::roll_back()
{
    if (ok()) state_ = State::Refused;
    undo();
}
