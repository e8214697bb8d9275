#pragma once
// Runtime only: a wait for another program's lock on a database file that looks again every
// millisecond until a deadline. SQLite's own wait looks less and less often (at last every
// 100 ms); a till that posts one save after another leaves the lock free only for moments
// between them, which such a wait seldom meets, so it gives up while the till goes on. The
// copies (runtime/pagewriter.h), the look at a file before a connection (runtime/dbcheck.h) and
// the reconnect after a copy (rt::Transaction::setLockWaitFor) wait so.
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <utility>

namespace rt {

using Deadline = std::chrono::steady_clock::time_point;

inline Deadline deadlineIn(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }

// One wait: `waiting`, when given, is told once, when it begins.
class Wait {
public:
    explicit Wait(Deadline until, std::function<void()> waiting = {}) : until_(until), waiting_(std::move(waiting)) {}
    // One more turn of the wait: false once the time is up, else true after a millisecond.
    bool again();

private:
    Deadline until_;
    std::function<void()> waiting_;
    bool told_ = false;
};

// A Wait as the busy handler of the connection `db` while it is installed.
class LockWait {
public:
    LockWait(sqlite3 *db, Deadline until, std::function<void()> waiting = {});
    ~LockWait();
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;

    // The busy handler itself, for a connection that keeps a Wait of its own.
    static int again(void *wait, int);

private:
    sqlite3 *db_;
    Wait wait_;
};

} // namespace rt
