#pragma once
// The backup on leaving: a byte-for-byte copy of the database file, taken while the
// connection is closed, and the week-long silence of the reminder.
#include <QDate>
#include <QDateTime>
#include <QString>

// Whether leaving asks about a backup: when `wringDate` ([BACKUP_WRING] WringDate) is empty
// after trimming, names no day, or names a day 7 or more days before `today`.
bool backup_reminder_due(const QString &wringDate, const QDate &today);

// The backup file in `folder` (used as given): "数据备份" + the moment as yymmddhhmm + ".bak".
QString backup_file_name(const QString &folder, const QDateTime &moment);

struct backup_outcome {
    int copied = 0;            // 1 copied; -1 the source could not be read; -2 the target not written
    bool reconnected = false;  // sqlca is connected again afterwards
};

// Copies the database file `source` to `target`, replacing a file of that name, with sqlca
// disconnected around the copy (the disconnect commits pending work first) and connected
// again after a 2-second pause. Nothing is copied when the pending work cannot be committed
// or the closed file still has a journal beside it, since the file alone is then no
// complete database; the target is never left half-written.
backup_outcome backup_copy(const QString &source, const QString &target);
