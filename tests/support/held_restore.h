#pragma once
// Another program's restore of a backup over the database file, as a second counter makes it
// while this program runs. It runs rt::restore_database in a child process; the test reaches
// the moments in between by pipes, never by waiting a while.
#include "app/check_table.h"
#include "runtime/dbcopy.h"
#include "runtime/transaction.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// A restore of `source` into `database` as the program asks for one (the program's database
// shape), keeping the database as it found it as `safetyCopy`.
inline rt::RestoreRequest restore_request(const QString &database, const QString &source, const QString &safetyCopy)
{
    rt::RestoreRequest request;
    request.database = database;
    request.source = source;
    request.safetyCopy = safetyCopy;
    request.shape = points_database_shape();
    return request;
}

// Another program restores `backup` into `database` (keeping the database as it found it as
// `safetyCopy`) while this program holds its connection to the file open, as a second counter
// restores while this one waits for its operator; `before` runs in this program just before
// the other one begins. True when it restored.
inline bool restored_by_another_program(const QString &database, const QString &backup, const QString &safetyCopy,
                                        const std::function<void()> &before = {})
{
    const rt::RestoreRequest request = restore_request(database, backup, safetyCopy);
    // No connection may cross the fork: the other program waits, holding none, for the word.
    rt::Transaction &sqlca = rt::sqlca();
    const bool connected = sqlca.isConnected();
    if (connected) sqlca.disconnect();
    int go[2];
    if (::pipe(go) != 0) return false;
    const pid_t other = fork();
    if (other == 0) {
        char word = 0;
        ::close(go[1]);
        _exit(::read(go[0], &word, 1) == 1 && rt::restore_database(request).ok ? 0 : 1);
    }
    ::close(go[0]);
    if (connected) sqlca.connect();
    if (before) before();
    const bool told = ::write(go[1], "r", 1) == 1;
    ::close(go[1]);
    int status = 0;
    waitpid(other, &status, 0);
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another program's restore held at its steps: by default it stops once it has the database's
// lock (its Locked step, before its safety copy and its write) and goes on only when the test
// lets it; it then writes the backup into the database file and ends. A test that must connect
// to the file first (the lock keeps every other connection out) holds it at Released as well,
// and lets it go on to the lock with next().
class HeldRestore {
public:
    // Starts the restore of `request` (its `at` is replaced) and waits until it is held at the
    // first of `holds` or has ended. The caller's connections must be closed: none may cross
    // the fork.
    explicit HeldRestore(rt::RestoreRequest request, std::vector<rt::RestoreStep> holds = {rt::RestoreStep::Locked})
    {
        int held[2], go[2];
        if (::pipe(held) != 0) return;
        if (::pipe(go) != 0) {
            ::close(held[0]);
            ::close(held[1]);
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            ::close(held[0]);
            ::close(go[1]);
            bool holdMore = true;
            request.at = [&](rt::RestoreStep s) {
                if (!holdMore || std::find(holds.begin(), holds.end(), s) == holds.end()) return;
                char word = 0;
                if (::write(held[1], "h", 1) != 1 || ::read(go[0], &word, 1) != 1) _exit(2);
                holdMore = word == 'g';
            };
            _exit(rt::restore_database(request).ok ? 0 : 1);
        }
        ::close(held[1]);
        ::close(go[0]);
        go_ = go[1];
        held_ = held[0];
        holding_ = child_ > 0 && waitForHold();
    }
    ~HeldRestore() { finish(); }
    HeldRestore(const HeldRestore &) = delete;
    HeldRestore &operator=(const HeldRestore &) = delete;

    // The other program is held at one of its steps now.
    bool holding() const { return holding_; }
    // Lets the restore go on to the next step it is held at; true when it is held there.
    bool next()
    {
        holding_ = holding_ && ::write(go_, "g", 1) == 1 && waitForHold();
        return holding_;
    }
    // Lets the restore go on to its end, holding it nowhere, and waits for it (at once when it
    // has ended); true when it restored.
    bool finish()
    {
        if (child_ > 0) {
            const bool told = !holding_ || ::write(go_, "e", 1) == 1;
            ::close(go_);
            ::close(held_);
            waitpid(child_, &status_, 0);
            child_ = -1;
            restored_ = told && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
            holding_ = false;
        }
        return restored_;
    }

private:
    bool waitForHold()
    {
        char word = 0;
        return ::read(held_, &word, 1) == 1;
    }
    pid_t child_ = -1;
    int go_ = -1;
    int held_ = -1;
    int status_ = -1;
    bool holding_ = false;
    bool restored_ = false;
};

} // namespace support
