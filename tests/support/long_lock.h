#pragma once
// Another program that takes a database file's exclusive lock at the test's word and then holds
// it for a while on its own, as another counter's restore of a large file holds it while it
// writes: the program under test meanwhile waits inside one call and can give no word to end it.
#include "support/talking_child.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <unistd.h>

namespace support {

class LongLock {
public:
    // A process of its own, ready to lock `database` and hold it for `seconds`. No connection of
    // the test's may be open when it is made (none may cross the fork).
    LongLock(const QString &database, unsigned seconds)
        : child_([file = QFile::encodeName(database), seconds](Talk &test) {
              // A standard error the program under test reads to its end is not held here.
              ::close(STDERR_FILENO);
              sqlite3 *db = nullptr;
              if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
              if (test.hear() != "lock") return 1;
              if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                  test.say(QByteArray("cannot lock: ") + sqlite3_errmsg(db));
                  return 3;
              }
              test.say("holds the lock");
              ::sleep(seconds);   // the write of a large file
              sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
              sqlite3_close(db);
              return 0;
          })
    {
    }
    // Takes the lock now (nothing else may hold any lock of the file): what the other program
    // says, "holds the lock" or why it cannot.
    QByteArray take()
    {
        if (!child_.talk().say("lock")) return "<ended>";
        return child_.talk().hear();
    }

private:
    Child child_;
};

} // namespace support
