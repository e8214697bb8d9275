#pragma once
// Backups of the database file into a folder of the operator's choice, made in the same steps
// from the exit reminder and from the backup window, and the week-long silence of the
// reminder.
#include <QDate>
#include <QDateTime>
#include <QString>

// Whether leaving asks about a backup: when `wringDate` ([BACKUP_WRING] WringDate) is empty
// after trimming, names no day, or names a day 7 or more days before `today`.
bool backup_reminder_due(const QString &wringDate, const QDate &today);

// The backup file in `folder` (used as given): "数据备份" + the moment as yymmddhhmm + ".bak".
QString backup_file_name(const QString &folder, const QDateTime &moment);

// The backup button: asks for the folder (offering the one of [BACKUP_WRING] DIRECTORY and
// remembering the answer there, whatever it is), then copies the database file g_dbname to
// the backup file named by the moment, and says how it went under "备份数据库".
//
// The copy is the consistent copy of a running database (rt::backup_database): it holds
// exactly what was committed, never the work a window has pending, whatever another program
// writes meanwhile; it is readable only by those who can read the database file. A backup file
// that is the database file itself (through a link, say) is refused, writing nothing. sqlca
// stays connected and its pending work stays pending. The wait pointer shows from the copy to
// the box; a failure's reason goes to the standard error, the box says only that it failed.
void backup_to_chosen_folder();
