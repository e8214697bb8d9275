/*
 * Reminds the user to back up and copies the database to a folder they choose. The reminder is due
 * when the stored tick date is blank, unreadable, or at least seven days old. The copy is named
 * after the current minute, runs under a wait pointer, and a message box reports whether it
 * worked.
 */
#include "app/backup_copy.h"

#include "core/outside.h"
#include "core/globals.h"
#include "core/settings.h"
#include "runtime/clock.h"
#include "runtime/datetext.h"
#include "runtime/dbcopy.h"
#include "runtime/dialogs.h"
#include "runtime/hourglass.h"
#include "runtime/messagebox.h"

#include <QDebug>

// Ticked six days before today gives 6 and no reminder; seven days gives 7 and a reminder. A tick
// in the future gives a negative count, so no reminder.
bool backup_reminder_due(const QString &wringDate, const QDate &today)
{
    const QString text = wringDate.trimmed();
    if (text.isEmpty()) return true;
    const QDate ticked = rt::Date(text);
    if (!ticked.isValid()) return true;
    return ticked.daysTo(today) >= 7;
}

QString backup_file_name(const QString &folder, const QDateTime &moment)
{
    // Minute precision: two backups within the same minute get the same name.
    return folder + QStringLiteral("/数据备份") + moment.toString(QStringLiteral("yyMMddHHmm"))
           + QStringLiteral(".bak");
}

void backup_to_chosen_folder()
{
    const QString title = QStringLiteral("备份数据库");
    QString folder = read_setting(ini::BackupDirectory);
    const int chosen = rt::GetFolder(QStringLiteral("请选择备份文件夹"), folder);
    // The folder is stored before the choice is checked, so it is stored even when the user
    // cancels or the dialog fails.
    write_setting(ini::BackupDirectory, folder);
    const QString target = backup_file_name(folder, rt::now());
    if (chosen == 0) {
        rt::messagebox(title, QStringLiteral("用户取消备份!"));
        return;
    }
    if (chosen == -1) {
        rt::messagebox(title, QStringLiteral("拷贝文件失败!"));
        return;
    }

    rt::CopyResult copied;
    {
        // The copy and the pause hold the window: the wait pointer says so until the box.
        const rt::Hourglass hourglass;
        copied = rt::backup_database(g_dbname, target);
        rt::Sleep(2);
        QString dir = current_dir;
        // After the copy and the two-unit pause, the saved current directory is set again.
        setcurrentdirectorya(dir);
    }
    if (copied.ok) {
        rt::messagebox(title, QStringLiteral("备份数据库文件成功!"));
    } else {
        // The box says only that it failed; why goes to the program's standard error.
        qWarning().noquote() << title + QStringLiteral(": ") + copied.error;
        rt::messagebox(title, QStringLiteral("备份数据库文件失败!"));
    }
}
