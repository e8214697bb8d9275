#pragma once
// Another program that takes a database file's exclusive lock at the test's word and then holds
// it for a while on its own, as another counter's restore of a large file holds it while it
// writes: the program under test meanwhile waits inside one call and can give no word to end it.
#include "support/harness.h"
#include "support/talking_child.h"

#include <QByteArray>
#include <QString>
#include <unistd.h>

namespace support {

class LongLock {
public:
    // A process of its own, ready to lock `database` and hold it for `seconds`. No connection of
    // the test's may be open when it is made (none may cross the fork).
    LongLock(const QString &database, unsigned seconds)
        : child_([database, seconds](Talk &test) {
              // A standard error the program under test reads to its end is not held here.
              ::close(STDERR_FILENO);
              if (test.hear() != "lock") return 1;
              const HeldExclusiveLock lock(database);
              if (!lock.held()) {
                  test.say("cannot lock");
                  return 3;
              }
              test.say("holds the lock");
              ::sleep(seconds);   // the write of a large file
              return 0;
          })
    {
    }
    // Takes the lock now (nothing else may hold any lock of the file): what the other program
    // says, "holds the lock" or "cannot lock".
    QByteArray take()
    {
        if (!child_.talk().say("lock")) return "<ended>";
        return child_.talk().hear();
    }

private:
    Child child_;
};

} // namespace support
