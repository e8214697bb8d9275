#pragma once
// A stamp of the changes that may alter what a view holds of some tables (a grid holding rows
// read from them), so that the view can tell whether anything has changed since it last read,
// other than what it reads anyway.
#include "runtime/transaction.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace rt {

// The stamp moves whenever
// - this connection changes a row as one of the events names it (an event as a trigger takes
//   it after AFTER: "update on lsz", "update of id , shouji on sell_user", "insert on lsz when
//   new.lsh < ( select max ( lsh ) from lsz )");
// - another program commits to the database;
// - the connection is opened again, or a watched table is made anew: the watch is then made
//   anew, with a number of its own drawn at random.
// A change this connection takes back takes its part of the stamp back with it, so the stamp is
// the one read earlier exactly when no change the events name has been made since and kept.
// The watch lives with the connection and in no file: temporary triggers, one an event, that
// write the connection's count of changed rows (which only grows) into a temporary table.
class ChangeStamp {
public:
    struct Stamp {
        long long made = 0;      // drawn when the watch was made
        long long changes = 0;
        long long dataVersion = 0;
        bool operator==(const Stamp &) const = default;
    };

    // `name` names the watch's table and, numbered, its triggers: a plain SQL name.
    ChangeStamp(QString name, QStringList events);

    // The stamp now. A watch that is missing is made first, standing apart from other windows'
    // pending work and without taking the file's write lock (Transaction::runApartInTemp), so
    // another program's save in progress keeps it from nothing. Nothing when it cannot be made
    // or read; nothing is shown, and the transaction's outcome is the failed statement's.
    std::optional<Stamp> read(Transaction &t) const;

private:
    std::optional<Stamp> current(Transaction &t) const;
    QString name_;
    QStringList events_;
};

} // namespace rt
