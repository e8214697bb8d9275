#pragma once
// Another program's restore of a backup over the database file, as a second counter makes it
// while this program runs. It runs rt::restore_database in a child process; the test reaches
// the moments in between by pipes, never by waiting a while.
#include "app/check_table.h"
#include "runtime/dbcopy.h"
#include "runtime/transaction.h"
#include "support/talking_child.h"
#include "support/waits.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <functional>
#include <unistd.h>
#include <vector>

namespace support {

// A restore of `source` into `database` as the program asks for one (the program's database
// shape, its upgrade of the copy), keeping the database as it found it as `safetyCopy`. It waits
// for another program's write as long as a save does, stretched as every bounded wait of the
// tests is.
inline rt::RestoreRequest restore_request(const QString &database, const QString &source, const QString &safetyCopy)
{
    rt::RestoreRequest request;
    request.database = database;
    request.source = source;
    request.safetyCopy = safetyCopy;
    request.shape = points_database_shape();
    request.upgrade = &upgrade_copy;
    request.busyMs = wait_ms(rt::Transaction::kDefaultBusyWaitMs);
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
    Child other([&request](Talk &test) {
        if (test.hear() != "restore") return 1;
        test.say(rt::restore_database(request).ok ? "restored" : "failed");
        return 0;
    });
    if (connected) sqlca.connect();
    if (before) before();
    return other.talk().say("restore") && other.talk().hear() == "restored";
}

// Another program's restore held at its steps: by default it stops once it has the database's
// lock (its Locked step, before its safety copy and its write) and goes on only when the test
// lets it; it then writes the backup into the database file and ends. A test that must connect
// to the file first (the lock keeps every other connection out) holds it at Released as well,
// and lets it go on to the lock with next(). Every wait for it is bounded (support::Child).
class HeldRestore {
public:
    // Starts the restore of `request` (its `at` is replaced) and waits until it is held at the
    // first of `holds` or has ended. The caller's connections must be closed: none may cross
    // the fork.
    explicit HeldRestore(rt::RestoreRequest request, std::vector<rt::RestoreStep> holds = {rt::RestoreStep::Locked})
        : other_([request, holds](Talk &test) mutable {
              bool holdMore = true;
              request.at = [&](rt::RestoreStep s) {
                  if (!holdMore || std::find(holds.begin(), holds.end(), s) == holds.end()) return;
                  const QByteArray word = test.say("held") ? test.hear() : QByteArray();
                  if (word != "go" && word != "end") _exit(2);
                  holdMore = word == "go";
              };
              test.say(rt::restore_database(request).ok ? "restored" : "failed");
              return 0;
          })
    {
        heldAgain();
    }
    ~HeldRestore() { finish(); }
    HeldRestore(const HeldRestore &) = delete;
    HeldRestore &operator=(const HeldRestore &) = delete;

    // The other program is held at one of its steps now.
    bool holding() const { return holding_; }
    // Lets the restore go on to the next step it is held at; true when it is held there.
    bool next()
    {
        if (holding_ && other_.talk().say("go")) heldAgain();
        else holding_ = false;
        return holding_;
    }
    // Lets the restore go on to its end, holding it nowhere, and waits for it (at once when it
    // has ended); true when it restored.
    bool finish()
    {
        if (!finished_) {
            finished_ = true;
            restored_ = other_.talk().say("end") && other_.talk().hear() == "restored";
            holding_ = false;
            other_.stop();
        }
        return restored_;
    }

private:
    // What the restore told next: held at a step, or at its end whether it restored.
    void heldAgain()
    {
        const QByteArray told = other_.talk().hear();
        holding_ = told == "held";
        if (holding_) return;
        finished_ = true;
        restored_ = told == "restored";
        other_.stop();
    }
    Child other_;
    bool holding_ = false;
    bool finished_ = false;
    bool restored_ = false;
};

} // namespace support
