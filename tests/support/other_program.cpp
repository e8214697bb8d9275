/*
 * Forks a second process that restores `backup` over the database file while this process keeps
 * its own connection. The child holds no connection and waits on a pipe for one byte before it
 * restores, so the parent can reconnect and run `before` first. Then the parent sends the byte and
 * waits for the child's exit code.
 */
#include "support/other_program.h"

#include "app/check_table.h"
#include "runtime/dbcopy.h"
#include "runtime/transaction.h"

#include <sys/wait.h>
#include <unistd.h>

namespace support {

bool restored_by_another_program(const QString &database, const QString &backup, const QString &safetyCopy,
                                 const std::function<void()> &before)
{
    rt::RestoreRequest request;
    request.database = database;
    request.source = backup;
    request.safetyCopy = safetyCopy;
    request.shape = points_database_shape();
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
        // If the parent's end closes without the byte, read returns 0 and the child exits 1
        // without restoring.
        _exit(::read(go[0], &word, 1) == 1 && rt::restore_database(request).ok ? 0 : 1);
    }
    ::close(go[0]);
    if (connected) sqlca.connect();
    if (before) before();
    const bool told = ::write(go[1], "r", 1) == 1;
    ::close(go[1]);
    int status = 0;
    waitpid(other, &status, 0);
    // The restore counts only if the byte was written and the child exited normally with status 0.
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace support
