// The backup file name and the week-long silence of the reminder.
#include "app_fixture.h"

#include "app/backup_copy.h"

namespace {

TEST(BackupReminder, DueWhenNoDayIsStoredOrTheDayIsAWeekOld)
{
    // A fixed day keeps each case independent of the clock: the week is counted from 2026-06-20.
    const QDate today(2026, 6, 20);
    // A blank or unreadable stored day counts as due; leading and trailing blanks are ignored, and
    // the reminder stays silent for six days but is due from the seventh.
    const struct { const char *stored; bool due; } cases[] = {
        {"", true}, {"   ", true}, {"not a date", true},
        {"2026-06-20", false},   // ticked today
        {"2026-06-14", false},   // 6 days ago
        {"2026-06-13", true},    // 7 days ago
        {"2025-12-31", true},
        {" 2026-06-19 ", false},
    };
    for (const auto &c : cases) EXPECT_EQ(backup_reminder_due(QString::fromUtf8(c.stored), today), c.due) << c.stored;
}

TEST(BackupFileName, FolderAsGivenThenTheMomentToTheMinute)
{
    // The 59 seconds are dropped, not rounded up: 14:05:59 gives 1405.
    const QDateTime moment(QDate(2012, 6, 23), QTime(14, 5, 59));
    // The stamp is yyMMddhhmm, so 2012-06-23 14:05 gives 1206231405; the folder is not normalised,
    // so a trailing slash yields a double slash.
    EXPECT_EQ(backup_file_name("/mnt/bak", moment), QStringLiteral("/mnt/bak/数据备份1206231405.bak"));
    EXPECT_EQ(backup_file_name("/mnt/", moment), QStringLiteral("/mnt//数据备份1206231405.bak"));
}

} // namespace
