// The backup copy taken on leaving and the week-long silence of its reminder.
#include "app_fixture.h"

#include "app/backup_copy.h"
#include "support/files.h"

#include <QDir>

namespace {

TEST(BackupReminder, DueWhenNoDayIsStoredOrTheDayIsAWeekOld)
{
    const QDate today(2026, 6, 20);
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
    const QDateTime moment(QDate(2012, 6, 23), QTime(14, 5, 59));
    EXPECT_EQ(backup_file_name("/mnt/bak", moment), QStringLiteral("/mnt/bak/数据备份1206231405.bak"));
    EXPECT_EQ(backup_file_name("/mnt/", moment), QStringLiteral("/mnt//数据备份1206231405.bak"));
}

class BackupCopy : public apptest::AppRun {
protected:
    void SetUp() override
    {
        AppRun::SetUp();
        connect_to();
        QDir().mkpath(harness.path("bak"));
    }
};

TEST_F(BackupCopy, TheCopyHoldsThePendingWorkAndEqualsTheFileByteForByte)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute("update oper set name = 'pending' where id = '9999'");
    const QString target = harness.path("bak/数据备份1206231405.bak");
    support::writeFile(target, "an older backup of the same minute");

    const backup_outcome r = backup_copy(harness.database(), target);
    EXPECT_EQ(r.copied, 1);
    EXPECT_TRUE(r.reconnected);
    EXPECT_EQ(support::readFile(target), support::readFile(harness.database()));
    EXPECT_EQ(support::committedValue(target, "select name from oper where id = '9999'"), "pending");
    EXPECT_EQ(harness.sleeps(), std::vector<double>{2});
    ASSERT_TRUE(sqlca.isConnected());
    sqlca.execute("update oper set name = 'later' where id = '9999'");
    EXPECT_EQ(sqlca.sqlcode, 0);
}

TEST_F(BackupCopy, AFailedCopyIsReportedAndTheConnectionComesBack)
{
    const struct { QString source, target; int copied; } cases[] = {
        {harness.path("data/none"), harness.path("bak/a.bak"), -1},
        {harness.database(), harness.path("no such folder/a.bak"), -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const backup_outcome r = backup_copy(c.source, c.target);
        EXPECT_EQ(r.copied, c.copied);
        EXPECT_TRUE(r.reconnected);
        EXPECT_FALSE(QFile::exists(c.target));
    }
}

TEST_F(BackupCopy, AJournalLeftBesideTheClosedFileStopsTheCopy)
{
    support::writeFile(harness.database() + "-journal", "changes the file alone lacks");
    const backup_outcome r = backup_copy(harness.database(), harness.path("bak/a.bak"));
    EXPECT_EQ(r.copied, -1);
    EXPECT_FALSE(QFile::exists(harness.path("bak/a.bak")));
}

TEST_F(BackupCopy, AReconnectThatFailsIsReported)
{
    // The file goes away while connected: the copy finds no source and the reconnect no file.
    ASSERT_TRUE(QFile::remove(harness.database()));
    const backup_outcome r = backup_copy(harness.database(), harness.path("bak/a.bak"));
    EXPECT_EQ(r.copied, -1);
    EXPECT_FALSE(r.reconnected);
    EXPECT_FALSE(rt::sqlca().isConnected());
}

} // namespace
