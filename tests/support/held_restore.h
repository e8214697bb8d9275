#pragma once
// Another program's restore held at a step: rt::restore_database runs in a child process that
// stops once it has the database file's write lock (its Locked step, before its safety copy and
// its swap) and goes on only when the test lets it; it then swaps the file and ends. The test
// reaches the moments in between by pipes, never by waiting a while.
#include "runtime/dbcopy.h"

#include <sys/wait.h>
#include <unistd.h>

namespace support {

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
