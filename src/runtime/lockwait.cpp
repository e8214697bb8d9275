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

LockWait::LockWait(sqlite3 *db, Deadline until, const std::function<void()> &waiting, int restoredMs)
    : db_(db), wait_(until, waiting), restoredMs_(restoredMs)
{
    sqlite3_busy_handler(db_, &LockWait::again, &wait_);
}

LockWait::~LockWait()
{
    if (restoredMs_ > 0) sqlite3_busy_timeout(db_, restoredMs_);
    else sqlite3_busy_handler(db_, nullptr, nullptr);
}

int LockWait::again(void *wait, int) { return static_cast<Wait *>(wait)->again() ? 1 : 0; }

} // namespace rt
