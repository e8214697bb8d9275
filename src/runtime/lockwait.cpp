/*
 * Runs a bounded lock wait that looks again every millisecond until its deadline; LockWait makes
 * that the connection's busy handler only while it lives.
 */
#include "runtime/lockwait.h"

namespace rt {

bool Wait::again()
{
    if (!told_ && waiting_) waiting_();
    told_ = true;
    if (std::chrono::steady_clock::now() >= until_) return false;
    sqlite3_sleep(1);
    return true;
}

LockWait::LockWait(sqlite3 *db, Deadline until, std::function<void()> waiting)
    : db_(db), wait_(until, std::move(waiting))
{
    sqlite3_busy_handler(db_, &LockWait::again, &wait_);
}

LockWait::~LockWait() { sqlite3_busy_handler(db_, nullptr, nullptr); }

// SQLite retries the locked step when this returns 1 and gives up with SQLITE_BUSY on 0.
int LockWait::again(void *wait, int) { return static_cast<Wait *>(wait)->again() ? 1 : 0; }

} // namespace rt
