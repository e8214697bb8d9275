// What a restore finds at the database's path besides the database: the journal of a save cut
// short beside a file that is gone, another program's saves in a -wal file, a disk without room
// for the write's journal. The restore keeps every save it finds (or is refused with the database
// as it was) and, told failed, leaves no file of its own behind.
#include "settings_fixture.h"

#include "runtime/copy_list.h"
#include "runtime/dbcheck.h"
#include "runtime/dbcopy.h"
#include "settings/w_backup.h"
#include "support/files.h"
#include "support/held_restore.h"
#include "support/program.h"
#include "support/talking_child.h"
#include "support/wal_save.h"
#include "support/waits.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <csignal>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using settingstest::Settings;

// The save another program keeps in its -wal file (support::WalSave).
const QByteArray kWalMark = "in the wal";

class RestoreFiles : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        backup_ = backup_named("备份的", "现在");
        ASSERT_FALSE(backup_.isEmpty());
    }
    // The shop's name in the database and how many of the other program's -wal saves it holds,
    // as a program that opens it next reads them.
    std::string name_and_wal_save(const QString &file) const
    {
        const QByteArray sql =
            "select name || ' and ' || (select count(*) from lsz where jfsp = '" + kWalMark + "') || ' save' from xtcs";
        return value_in(file, sql.constData()).toStdString();
    }

    QString backup_;
};

// A save cut short left its journal beside the database's name, and the file itself is gone (a
// hand took it away). That journal belongs to the file that is gone: played into the backup's
// pages it would make a damaged database of them. The restore writes the backup into a new file
// at the path, and keeps the journal beside the safety copy's name as it was, never played and
// never deleted, and says where.
TEST_F(RestoreFiles, AJournalBesideAMissingDatabaseIsKeptAsItWasAndNeverPlayed)
{
    // Members enough that a save's pages reach the file before its commit; the database's pages
    // are laid out anew after the backup (every name longer).
    ASSERT_EQ(support::executeRaw(harness.database(),
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                  "INSERT INTO sell_user (id, name, ye, bz) SELECT printf('%06d', i), 'm', 10, 0 FROM n"),
              "");
    const QString backup = folder("bak") + "/members.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    ASSERT_EQ(support::executeRaw(harness.database(), "UPDATE sell_user SET name = printf('%.40d', id)"), "");
    rt::sqlca().disconnect();
    {
        const QByteArray file = QFile::encodeName(harness.database());
        support::Child till([&file](support::Talk &test) {
            sqlite3 *db = nullptr;
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
            const int rc = sqlite3_exec(db,
                                        "PRAGMA cache_size = 2; BEGIN IMMEDIATE; UPDATE sell_user SET ye = ye + 5; "
                                        "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) SELECT "
                                        "'2013-03-05 09:00:00', 2, id, name, 5, ye FROM sell_user",
                                        nullptr, nullptr, nullptr);
            test.say(rc == SQLITE_OK ? "holds its save" : sqlite3_errmsg(db));
            while (test.hear() != "<ended>") {}
            return 0;
        });
        ASSERT_EQ(till.talk().hear(), "holds its save");
        till.stop();   // SIGKILL before its COMMIT
    }
    const QString cutJournal = harness.database() + "-journal";
    const QByteArray journal = support::readFile(cutJournal);
    ASSERT_GT(journal.size(), 0);
    ASSERT_TRUE(QFile::remove(harness.database()));

    const rt::CopyResult r = rt::restore_database(request(backup));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(support::program_starts(harness));
    EXPECT_EQ(committed("PRAGMA integrity_check").toStdString(), "ok");
    EXPECT_EQ(committed("select name || ' with ' || (select count(*) from sell_user) || ' members' from xtcs")
                  .toStdString(),
              (value_in(backup, "select name || ' with ' || (select count(*) from sell_user) || ' members' from xtcs"))
                  .toStdString());
    EXPECT_TRUE(support::readFile(safety() + "-journal") == journal) << "not kept as it was beside the safety copy";
    EXPECT_EQ(data_folder(), "points, safety.bak-journal");
    // No file was kept, and the result names where the journal went.
    EXPECT_EQ(r.safetyCopy.toStdString(), "");
    EXPECT_EQ(r.journals, QStringList{safety() + "-journal"});
    rt::sqlca().connect();
}

// Another program put the database in WAL mode and keeps it open, with a save that stands in the
// -wal file alone. The restore first takes the database back to the rollback journal, every save
// of the -wal in the file, so the safety copy holds that save; it waits for the other program to
// let go, and once its wait is over it is refused, the save still in the database and no file of
// the restore's left. A backup whose pages are of another size than the database's is written
// all the same.
TEST_F(RestoreFiles, ASaveInAnotherProgramsWalIsInTheSafetyCopyOrTheRestoreIsRefused)
{
    const QString otherPages = folder("bak") + "/8k.bak";
    ASSERT_TRUE(QFile::copy(backup_, otherPages));
    ASSERT_EQ(support::executeRaw(otherPages, "PRAGMA page_size = 8192; VACUUM"), "");
    ASSERT_NE(value_in(otherPages, "PRAGMA page_size"), value_in(harness.database(), "PRAGMA page_size"));
    rt::sqlca().disconnect();
    const QByteArray before = support::readFile(harness.database());
    const struct {
        const char *what;
        QString backup;
        bool letsGo;   // the other program ends while the restore waits (killed: its save stays in the -wal)
    } cases[] = {
        {"the other program lets go while the restore waits", backup_, true},
        {"the other program keeps it open past the wait", backup_, false},
        {"it lets go, and the backup's pages are of another size", otherPages, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(support::writeFile(harness.database(), before));
        for (const QString &f : data_files())
            if (f != "points") QFile::remove(harness.path("data/" + f));
        support::WalSave other(harness.database(), kWalMark);
        ASSERT_EQ(other.told(), "saved");
        ASSERT_GT(QFileInfo(harness.database() + "-wal").size(), 0);

        rt::RestoreRequest restore = request(c.backup);
        // Long enough for the other program to end; short where the wait is to run out.
        restore.busyMs = c.letsGo ? support::wait_ms(20000) : 100;
        restore.at = [&](rt::RestoreStep s) {
            if (s == rt::RestoreStep::WaitingForLock && c.letsGo) other.stop();
        };
        const rt::CopyResult r = rt::restore_database(restore);
        other.stop();
        if (c.letsGo) {
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(name_and_wal_save(r.safetyCopy), "现在 and 1 save");
            EXPECT_EQ(committed("PRAGMA integrity_check").toStdString(), "ok");
            EXPECT_EQ(name_and_wal_save(harness.database()), "备份的 and 0 save");
            // No -wal left beside the database: the next connection would read its pages over
            // the restored ones.
            EXPECT_EQ(data_folder(), "points, safety.bak");
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(name_and_wal_save(harness.database()), "现在 and 1 save");
            EXPECT_EQ(data_folder(), "points, points-shm, points-wal");
        }
    }
    rt::sqlca().connect();
}

// The same through the settings window: the program's own connection, open on the database in
// WAL mode as well, lets go for the restore and comes back after it is refused (the program waits
// no longer than a save does); the other program's save is still there and the next save commits.
TEST_F(RestoreFiles, TheWindowsRestoreWhileAnotherProgramKeepsItsWalOpenIsRefusedAndLosesNoSave)
{
    rt::sqlca().disconnect();
    support::WalSave other(harness.database(), kWalMark);
    ASSERT_EQ(other.told(), "saved");
    rt::sqlca().connect();
    run("update xtcs set name = '现在'");   // the program's own connection works on it in WAL mode
    harness.clear_boxes();
    harness.answer_dialog(backup_);
    harness.answer_next("恢复数据库", rt::Ok);
    open_window<w_backup>("w_backup").cb_2.click();
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件失败!"});
    EXPECT_EQ(name_and_wal_save(harness.database()), "现在 and 1 save");
    EXPECT_EQ(data_folder(), "points, points-shm, points-wal");
    ASSERT_TRUE(rt::sqlca().isConnected());
    run("update xtcs set name = '之后'");
    EXPECT_EQ(committed("select name from xtcs"), "之后");
    other.stop();
}

// A disk with room for the restore's copy and its safety copy but not for the journal of its
// write (the journal holds every page the write replaces, and a little more): the write fails
// and is taken back, and the restore, told failed, leaves the database as it was and no file of
// its own beside it, so that a retry on a full disk takes no more room. So too over a file SQLite
// cannot read, whose write fails once it has been emptied: its bytes go back into it and its
// journal back beside it.
TEST_F(RestoreFiles, ARestoreWithoutRoomForItsWriteLeavesNothingBehind)
{
    rt::sqlca().disconnect();
    const QByteArray database = support::readFile(harness.database());
    const struct {
        const char *name;
        QByteArray bytes;      // what stands at the database's path
        QByteArray journal;    // what lies beside it as its journal ("" for nothing)
        rt::RestoreStep full;  // the step from which on the disk has no room left
        rlim_t room;           // the largest file the restore may write from then on
    } cases[] = {
        // The copy and the safety copy fit.
        {"a database", database, "", rt::RestoreStep::Copied,
         rlim_t(std::max(QFileInfo(backup_).size(), qint64(database.size())))},
        {"a file SQLite cannot read", "这不是数据库\r\n", "the journal of a save cut short", rt::RestoreStep::Emptied,
         4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lay_out_data(c.bytes, c.journal));
        const std::string folderBefore = data_folder();
        rt::RestoreRequest asked = request(backup_);
        asked.at = [&c](rt::RestoreStep s) {
            if (s == c.full) settingstest::room_for(c.room);
        };
        support::Child restore([&](support::Talk &test) {
            const rt::CopyResult r = rt::restore_database(asked);
            // A failed restore whose place is as it was names no safety copy: none stands.
            if (!r.ok && !r.safetyCopy.isEmpty()) test.say("failed, naming the safety copy " + r.safetyCopy.toUtf8());
            else test.say(r.ok ? QByteArray("restored") : "failed: " + r.error.toUtf8());
            return 0;
        });
        const QByteArray told = restore.talk().hear();
        restore.stop();
        EXPECT_TRUE(told.startsWith("failed: ")) << told.toStdString();
        EXPECT_TRUE(support::readFile(harness.database()) == c.bytes);
        if (!c.journal.isEmpty()) {
            EXPECT_EQ(support::readFile(harness.database() + "-journal"), c.journal);
        }
        EXPECT_EQ(data_folder(), folderBefore) << told.toStdString();
    }
    ASSERT_TRUE(support::writeFile(harness.database(), database));
    rt::sqlca().connect();
}

// A database in a folder so deep that a copy SQLite must open beside it, or the database itself,
// has a longer path than SQLite opens: each copy fails and says that the path is too long, never
// that a sound backup is no database or that the file cannot be read, and leaves the folder as
// it was.
TEST_F(RestoreFiles, ACopyAtAPathLongerThanSqliteOpensIsToldAsTooLong)
{
    rt::sqlca().disconnect();
    const int longest = rt::longestDatabasePath();
    const QString base = QFileInfo(harness.dir()).canonicalFilePath();
    const QString tail = QStringLiteral("/points");
    // The database fits, but no copy made under a temporary name beside it does.
    const QString fits = support::folderWithPathOfLength(base + "/fits", tail, longest) + tail;
    // The database itself does not fit.
    const QString over = support::folderWithPathOfLength(base + "/over", tail, longest + 1) + tail;
    for (const QString &database : {fits, over}) ASSERT_TRUE(QFile::copy(harness.database(), database));
    const auto tooLong = [&](const QString &path) {
        return QStringLiteral("数据库文件的路径太长(%1 字节，最长 %2 字节)，无法打开: %3")
            .arg(QFile::encodeName(path).size())
            .arg(longest)
            .arg(path);
    };
    const struct {
        const char *what;
        QString database;
        std::function<rt::CopyResult()> copy;
        QString refused;   // the path told too long
    } cases[] = {
        {"a restore whose copy beside the database is too long", fits,
         [&] { return rt::restore_database(support::restore_request(fits, backup_, fits + ".bak")); },
         rt::temporary_name_of(fits)},
        {"a restore over a database whose path is too long", over,
         [&] { return rt::restore_database(support::restore_request(over, backup_, over + ".bak")); }, over},
        {"a compaction whose copy is too long", fits,
         [&] { return rt::compact_database(fits, fits + ".compacted"); }, fits + ".compacted"},
        {"a backup whose copy is too long", harness.database(),
         [&] { return rt::backup_database(harness.database(), fits + ".b"); }, rt::temporary_name_of(fits + ".b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = support::treeFiles(base);
        const rt::CopyResult r = c.copy();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.toStdString(), tooLong(c.refused).toStdString());
        EXPECT_EQ(support::treeChanges(before, support::treeFiles(base)), "");
    }
    rt::sqlca().connect();
}

} // namespace
