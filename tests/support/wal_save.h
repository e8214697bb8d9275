#pragma once
// Another program (a tool of the shop's, through SQLite alone) that has put the database in WAL
// mode and committed a save that stands in the -wal file alone, and keeps the database open.
// Stopped, it ends as a killed program does: its connection is never closed, so its save stays
// in the -wal file alone, for the next program that opens the database to read.
#include "support/talking_child.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace support {

class WalSave {
public:
    // Starts the program on `database` and waits until it has committed its save: a journal row
    // whose jfsp is `mark`. The caller's connections must be closed: none may cross the fork.
    WalSave(const QString &database, const QByteArray &mark)
        : other_([file = QFile::encodeName(database), mark](Talk &test) {
              const QByteArray save = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                                      "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                                      "('2013-03-05 09:00:00', 2, '000001', 'x', 1, 0, '"
                                      + mark + "')";
              sqlite3 *db = nullptr;
              if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                  || sqlite3_exec(db, save.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                  test.say("cannot save: " + QByteArray(sqlite3_errmsg(db)));
                  return 2;
              }
              test.say("saved");
              // Open until it is killed, or the test has ended.
              while (test.hear() != "<ended>") {}
              return 0;
          }),
          told_(other_.talk().hear())
    {
    }

    // What it told once its save was done: "saved", or why it could not save.
    const QByteArray &told() const { return told_; }
    // Kills it (SIGKILL) and waits until it has ended: its locks are gone from then on.
    void stop() { other_.stop(); }

private:
    Child other_;
    QByteArray told_;
};

} // namespace support
