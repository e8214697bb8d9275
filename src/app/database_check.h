#pragma once
// The look at data/points before the program connects to it: the file must be a database of
// this system and sound. A refused file is left exactly as it was (the look only reads).
#include "runtime/transaction.h"

#include <QString>

struct DatabaseRefusal {
    bool refused = false;
    bool damaged = false;   // a database of this system with damaged pages: restore a backup
    QString reason;         // for the connection-failure box: what is wrong and what to do
};

// The look at `file`, waiting up to `waitMs` for another program's lock (the start's wait unless
// given: the reconnect after a copy waits longer).
DatabaseRefusal check_database_file(const QString &file, int waitMs = rt::Transaction::kDefaultBusyWaitMs);
