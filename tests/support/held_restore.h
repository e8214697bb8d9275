#pragma once
// Another program's restore of a backup over the database file, as a second counter makes it
// while this program runs. It runs rt::restore_database in a child process; the test reaches
// the moments in between by pipes, never by waiting a while.
#include "app/check_table.h"
#include "runtime/dbcopy.h"
#include "runtime/transaction.h"

#include <QString>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// A restore of `source` over `database` as the program asks for one (the program's database
// shape), keeping the replaced file as `safetyCopy`.
inline rt::RestoreRequest restore_request(const QString &database, const QString &source, const QString &safetyCopy)
{
    rt::RestoreRequest request;
    request.database = database;
    request.source = source;
    request.safetyCopy = safetyCopy;
    request.shape = points_database_shape();
    return request;
}

// Another program puts `backup` in the place of `database` (keeping the replaced file as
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

// Another program's restore held at a step: it stops once it has the database file's write
// lock (its Locked step, before its safety copy and its swap) and goes on only when the test
// lets it; it then swaps the file and ends.

class HeldRestore {
public:
    // Starts the restore of `request` (its `at` is replaced) and waits until it holds the lock
    // or has ended. The caller's connections must be closed: none may cross the fork.
    explicit HeldRestore(rt::RestoreRequest request)
    {
        int locked[2], go[2];
        if (::pipe(locked) != 0) return;
        if (::pipe(go) != 0) {
            ::close(locked[0]);
            ::close(locked[1]);
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            ::close(locked[0]);
            ::close(go[1]);
            request.at = [&](rt::RestoreStep s) {
                char word = 0;
                if (s == rt::RestoreStep::Locked && (::write(locked[1], "l", 1) != 1 || ::read(go[0], &word, 1) != 1))
                    _exit(2);
            };
            _exit(rt::restore_database(request).ok ? 0 : 1);
        }
        ::close(locked[1]);
        ::close(go[0]);
        go_ = go[1];
        char word = 0;
        holding_ = child_ > 0 && ::read(locked[0], &word, 1) == 1;
        ::close(locked[0]);
    }
    ~HeldRestore() { finish(); }
    HeldRestore(const HeldRestore &) = delete;
    HeldRestore &operator=(const HeldRestore &) = delete;

    // The other program held the write lock when the constructor returned.
    bool holding() const { return holding_; }
    // Lets the restore go on and waits for its end (at once when it has ended); true when it
    // restored.
    bool finish()
    {
        if (child_ > 0) {
            if (::write(go_, "g", 1) != 1) holding_ = false;
            ::close(go_);
            waitpid(child_, &status_, 0);
            child_ = -1;
        }
        return holding_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    pid_t child_ = -1;
    int go_ = -1;
    int status_ = -1;
    bool holding_ = false;
};

} // namespace support
