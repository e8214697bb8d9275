#pragma once
// A unit of work cut short: it runs in a child process that connects to the database for
// itself and is killed (SIGKILL: no COMMIT, no ROLLBACK, no clean-up of any kind) when the work
// reports the chosen step. The program is then started on the file, as the operator starts it
// after a crash (the work's journal may still lie beside the file), and must reach its login
// window; the test then checks what is there.
#include "runtime/transaction.h"
#include "support/program.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

// Runs `work` in a child killed at step `at`; the parent waits for it and starts the program in
// `harness`'s working folder. The caller closes its own connection first, so that the child's
// is the only one writing; it is closed again afterwards. `before_start`, when given, looks at
// the file between the kill and the start.
template <class Step>
void killed_at(Harness &harness, Step at, const std::function<void(const std::function<void(Step)> &)> &work,
               const std::function<void()> &before_start = {})
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rt::sqlca().connect();
        // A cache of two pages: the work's changed pages reach the file before its COMMIT, as
        // a large save's do, so a kill leaves a journal that must be played back.
        rt::sqlca().execute(QStringLiteral("PRAGMA cache_size = 2"));
        work([at](Step s) {
            if (s == at) kill(getpid(), SIGKILL);
        });
        _exit(1);   // the work never reached the step
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the work ended before the step";
    if (before_start) before_start();
    EXPECT_TRUE(program_starts(harness)) << "after a kill at step " << int(at);
}

} // namespace support
