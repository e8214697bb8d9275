#pragma once
// A unit of work cut short: it runs in a child process that connects to the database for
// itself and is killed (SIGKILL: no COMMIT, no ROLLBACK, no clean-up of any kind) when the work
// reports the chosen step. The test then opens the file again and checks what is there.
#include "runtime/transaction.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// Runs `work` in a child killed at step `at`; the parent waits for it. The caller closes its
// own connection first, so that the child's is the only one writing.
template <class Step>
void killed_at(Step at, const std::function<void(const std::function<void(Step)> &)> &work)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rt::sqlca().connect();
        work([at](Step s) {
            if (s == at) kill(getpid(), SIGKILL);
        });
        _exit(1);   // the work never reached the step
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the work ended before the step";
}

} // namespace support
