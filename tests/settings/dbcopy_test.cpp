// The copy service under a second program and under kill -9: every backup made while another
// program posts is a consistent database, and a restore cut short at any point leaves the old
// or the new database whole in the file, which stays the file every program has open.
#include "settings_fixture.h"

#include "app/check_table.h"
#include "app/backup_copy.h"
#include "app/mossgate.h"
#include "app/w_exit.h"
#include "app/yearly_job.h"
#include "calendar/birthday.h"
#include "core/change.h"
#include "runtime/clock.h"
#include "runtime/dbcopy.h"
#include "mainwindow/main_figures.h"
#include "settings/restore_copy.h"
#include "settings/w_backup.h"
#include "settings/w_updxtcs.h"
#include "settlement/backup_upload.h"
#include "settlement/w_ezftp.h"
#include "settlement/w_js.h"
#include "core/globals.h"
#include "support/held_restore.h"
#include "support/program.h"
#include "support/waits.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <map>
#include <set>
#include <sqlite3.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using settingstest::Settings;

TEST_F(Settings, BackupsMadeWhileAnotherProgramPostsAreEachConsistent)
{
    settingstest::two_members_with_journals();
    const QString dir = folder("bak");
    w_backup &settings = open_window<w_backup>("w_backup");
    w_exit &reminder = open_window<w_exit>("w_exit");
    settingstest::Poster poster(harness.database());
    QStringList made;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(poster.wait_for_postings(5 * (i + 1))) << "the other program does not post";
        harness.advance(60);
        made << dir + QStringLiteral("/数据备份") + rt::now().toString("yyMMddHHmm") + ".bak";
        harness.answer_dialog(dir);
        harness.answer_next("备份数据库", rt::Ok);
        (i % 2 ? reminder.cb_1 : settings.cb_1).click();
        ASSERT_EQ(harness.boxes().back().text, "备份数据库文件成功!") << i;
    }
    poster.stop();
    QStringList journals;
    for (const QString &file : made) {
        EXPECT_EQ(settingstest::inconsistency(file), "");
        journals << value_in(file, "select count(*) from lsz");
    }
    // Each copy holds the other program's postings up to its own moment: never fewer than the
    // copy before it (the other program may not have posted in between).
    for (int i = 1; i < journals.size(); ++i) EXPECT_LE(journals[i - 1].toLong(), journals[i].toLong()) << i;
}

class RestoreCut : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        run("update xtcs set name = 'old'");
        fresh_ = folder("bak") + "/new.bak";
        run("update xtcs set name = 'new'");
        ASSERT_TRUE(rt::backup_database(harness.database(), fresh_).ok);
        run("update xtcs set name = 'old'");
        // The program's own connection stays away: the processes below do the restoring.
        rt::sqlca().disconnect();
        old_ = support::readFile(harness.database());
    }
    void TearDown() override
    {
        rt::sqlca().connect();
        Settings::TearDown();
    }
    // Runs a restore in a child process that `cut` ends (or not); returns how it ended.
    int restore_in_child(const std::function<void(rt::RestoreStep)> &at, int killAfterMicroseconds = -1)
    {
        rt::RestoreRequest request;
        request.database = harness.database();
        request.source = fresh_;
        request.safetyCopy = harness.path("data/safety.bak");
        request.shape = points_database_shape();
        request.at = at;
        const pid_t child = fork();
        if (child == 0) _exit(rt::restore_database(request).ok ? 0 : 1);
        if (killAfterMicroseconds >= 0) {
            usleep(useconds_t(killAfterMicroseconds));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
    // The file in the database's place is a whole database of this system, old or new, with no
    // journal beside it (once a program has started on it, a journal a restore cut short left
    // has been played back).
    QString what_stands() const
    {
        const QString why = rt::check_database(harness.database(), points_database_shape());
        if (!why.isEmpty()) return why;
        if (QFile::exists(harness.database() + "-journal")) return "a journal beside the file";
        return value_in(harness.database(), "select name from xtcs");
    }
    // What stands in data/ besides the database file and the safety copy.
    QStringList leftovers() const
    {
        QStringList left = QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden | QDir::System);
        left.removeAll("points");
        left.removeAll("safety.bak");
        return left;
    }
    // The database's bytes put back as they were before, in the same file.
    void put_old_back()
    {
        ASSERT_TRUE(support::writeFile(harness.database(), old_));
        for (const QString &f : QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden))
            if (f != "points") QFile::remove(harness.path("data/" + f));
    }
    QString fresh_;
    QByteArray old_;
};

// A restore killed at each of its steps: the next start opens the database whole, as it was or
// as restored (the journal of a write cut short halfway through the pages is played back), the
// safety copy is whole or not there, and the operator's files beside the database, one of them
// under the name the safety copy would first take while it is made, stay as they were.
TEST_F(RestoreCut, AProcessKilledAtAnyStepLeavesTheOldOrTheNewDatabaseWhole)
{
    // More pages in the backup than in the database, so that half of them are many.
    ASSERT_EQ(support::executeRaw(fresh_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < 3000) INSERT INTO lsz (rq, tsncode, user_id, user_name, "
                                          "jfsp) SELECT '2013-03-05 09:00:00', 2, '000001', 'x', "
                                          "printf('%.60d', i) FROM n"),
              "");
    const struct {
        rt::RestoreStep at;
        bool journalLeft;   // the write cut short left its journal beside the database
        const char *stands;
        const char *safetyCopy;   // what the safety copy holds, or "" when there is none
    } cases[] = {
        {rt::RestoreStep::Copied, false, "old", ""},     {rt::RestoreStep::Checked, false, "old", ""},
        {rt::RestoreStep::Upgraded, false, "old", ""},
        {rt::RestoreStep::Released, false, "old", ""},   {rt::RestoreStep::Locked, false, "old", ""},
        {rt::RestoreStep::SafetyCopy, false, "old", "old"}, {rt::RestoreStep::HalfWritten, true, "old", "old"},
        {rt::RestoreStep::Written, false, "new", "old"},
    };
    const QStringList own = {".safety.bak.part", "notes.txt"};
    const ino_t file = support::inode_of(harness.database());
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.at));
        for (const QString &f : own) ASSERT_TRUE(support::writeFile(harness.path("data/" + f), "the operator's"));
        const int status = restore_in_child([&](rt::RestoreStep s) {
            if (s == c.at) raise(SIGKILL);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(QFile::exists(harness.database() + "-journal"), c.journalLeft);
        EXPECT_TRUE(support::program_starts(harness));
        EXPECT_EQ(what_stands(), c.stands);
        EXPECT_EQ(support::inode_of(harness.database()), file);
        const QString kept = harness.path("data/safety.bak");
        EXPECT_EQ(QFile::exists(kept) ? value_in(kept, "select name from xtcs") : QString(), c.safetyCopy);
        // The start removes what the restore cut short left behind, and nothing of the operator's.
        EXPECT_EQ(leftovers(), own);
        for (const QString &f : own) EXPECT_EQ(support::readFile(harness.path("data/" + f)), "the operator's");
        put_old_back();
    }
    // Not cut short: the new database stands.
    EXPECT_EQ(restore_in_child({}), 0);
    EXPECT_EQ(what_stands(), "new");
    EXPECT_EQ(support::inode_of(harness.database()), file);
    EXPECT_EQ(value_in(harness.path("data/safety.bak"), "select name from xtcs"), "old");
}

// A file SQLite cannot read in the database's place (a stray program wrote over its first bytes
// while counters ran, or its header holds a page size SQLite refuses), with the journal of a
// counter's save beside it: the restore keeps both as they are, empties the file where it
// stands and writes the backup into it. Killed at each step, the next start finds the damaged
// file or the empty one and refuses it in its own words, or opens the restored database; the
// damaged bytes stand whole, their journal beside them, in the database's place or as the
// safety copy; the chosen backup is as it was and the database file is the same file. So too a
// restore whose write the disk stops half way (no room from there on), killed as it begins to
// put the place back.
TEST_F(RestoreCut, AProcessKilledAtAnyStepKeepsADamagedFileWholeBesideItsJournal)
{
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray backup = support::readFile(fresh_);
    const struct {
        const char *what;
        qint64 at;
        QByteArray bytes;
    } damages[] = {
        {"text over the header", 0, QByteArrayLiteral("卡号,姓名,积分\r\n000001,x,25\r\n")},
        {"a page size SQLite refuses", 16, QByteArrayLiteral("\x03\xe8")},   // 1000, no power of two
    };
    enum class Stands { Damaged, Empty, Restored };
    const struct {
        rt::RestoreStep at;
        Stands stands;   // what the next start finds in the database's place
        bool kept;       // the damaged bytes are the safety copy, no longer in the database's place
        bool full = false;   // the disk has no room from the write's half on
    } cases[] = {
        {rt::RestoreStep::Copied, Stands::Damaged, false},    {rt::RestoreStep::Checked, Stands::Damaged, false},
        {rt::RestoreStep::Upgraded, Stands::Damaged, false},
        {rt::RestoreStep::Released, Stands::Damaged, false},  {rt::RestoreStep::Locked, Stands::Damaged, false},
        {rt::RestoreStep::SafetyCopy, Stands::Damaged, true}, {rt::RestoreStep::Emptied, Stands::Empty, true},
        {rt::RestoreStep::HalfWritten, Stands::Empty, true},  {rt::RestoreStep::Written, Stands::Restored, true},
        {rt::RestoreStep::Undoing, Stands::Empty, true, true},
    };
    const QString refused = QStringLiteral("数据库连接失败 / 请与管理员联系。错误号:-1\r\n错误原因:");
    const QString path = QDir::toNativeSeparators(harness.database());
    const std::map<Stands, QString> shown = {
        {Stands::Damaged, refused + QStringLiteral("文件不是数据库(file is not a database): ") + path},
        {Stands::Empty, refused + QStringLiteral("数据库文件是空文件，不是积分系统的数据库: ") + path},
        {Stands::Restored, ""},
    };
    const QString safety = harness.path("data/safety.bak");
    for (const auto &d : damages) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(d.what) + ", killed at " + std::to_string(int(c.at)));
            const ino_t file = support::inode_of(harness.database());
            ASSERT_TRUE(support::writeFile(harness.database() + "-journal", journal));
            {
                // Written over the file where it lies.
                QFile over(harness.database());
                ASSERT_TRUE(over.open(QIODevice::ReadWrite) && over.seek(d.at) && over.write(d.bytes) == d.bytes.size());
            }
            const QByteArray damaged = support::readFile(harness.database());
            const int status = restore_in_child([&](rt::RestoreStep s) {
                if (c.full && s == rt::RestoreStep::HalfWritten) settingstest::room_for(0);
                if (s == c.at) raise(SIGKILL);
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            EXPECT_EQ(support::what_the_start_shows(harness).toStdString(), shown.at(c.stands).toStdString());
            if (c.stands == Stands::Restored) {
                EXPECT_EQ(what_stands(), "new");
            }
            EXPECT_EQ(support::inode_of(harness.database()), file);
            const QString keptAt = c.kept ? safety : harness.database();
            EXPECT_TRUE(support::readFile(keptAt) == damaged) << "the damaged bytes are not whole in " << keptAt.toStdString();
            EXPECT_EQ(QFile::exists(safety), c.kept);
            // Nothing else of the restore's is left, and no journal stands beside the database
            // but the damaged file's own.
            EXPECT_EQ(leftovers(), QStringList{QFileInfo(keptAt).fileName() + "-journal"});
            EXPECT_TRUE(support::readFile(keptAt + "-journal") == journal);
            EXPECT_TRUE(support::readFile(fresh_) == backup);
            put_old_back();
        }
    }
}

// What the start shows when it refuses the file in the database's place for `reason`.
QString start_refuses(const QString &reason)
{
    return QStringLiteral("数据库连接失败 / 请与管理员联系。错误号:-1\r\n错误原因:") + reason;
}

// A power cut during a restore's write into a file SQLite could not read: the write's journal
// reached the disk and none of its pages did, so data/points is empty with that journal beside
// it. The start refuses the empty file and leaves no journal beside it, so that a backup the
// operator then copies into data/points by hand, with the program closed, is not emptied by it:
// the next start opens the backup with its rows.
TEST_F(RestoreCut, AStartOnAnEmptyFileLeavesNoJournalToBePlayedIntoABackupCopiedThere)
{
    ASSERT_EQ(settingstest::with_journal_rows(fresh_, 3000), "");
    const QString rows = value_in(fresh_, "select count(*) from lsz");
    ASSERT_TRUE(support::writeFile(harness.database(), settingstest::text_over_the_header(old_)));
    const int status = restore_in_child([](rt::RestoreStep s) {
        if (s == rt::RestoreStep::HalfWritten) raise(SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const QString journal = harness.database() + "-journal";
    ASSERT_GT(QFileInfo(journal).size(), 0);
    // None of the write's pages reached the disk.
    ASSERT_EQ(::truncate(QFile::encodeName(harness.database()).constData(), 0), 0);

    const QString path = QDir::toNativeSeparators(harness.database());
    EXPECT_EQ(support::what_the_start_shows(harness).toStdString(),
              start_refuses(QStringLiteral("数据库文件是空文件，不是积分系统的数据库: ") + path).toStdString());
    EXPECT_EQ(QFileInfo(harness.database()).size(), 0);
    EXPECT_FALSE(QFile::exists(journal));

    ASSERT_TRUE(support::writeFile(harness.database(), support::readFile(fresh_)));
    EXPECT_TRUE(support::program_starts(harness));
    EXPECT_EQ(what_stands(), "new");
    EXPECT_EQ(value_in(harness.database(), "select count(*) from lsz"), rows);
}

// The moment the README's steps for putting a backup in place by hand are typed at in the
// tests, and the name they then give the old file in data/.
constexpr const char *kTypedAt = "2023-03-05 12:00:00";
constexpr const char *kOldName = "points.230305120000";

// The lines README.md gives the operator for putting a backup in place by hand, typed as they
// stand in the working folder at kTypedAt and run by /bin/sh, with `backup` set to `backup`: how
// they ended and what they printed.
QString follow_the_readme_to_put_in_place(const QString &backup)
{
    const QStringList readme =
        QString::fromUtf8(support::readFile(QStringLiteral(POINTS_SOURCE_DIR "/README.md"))).split('\n');
    const qsizetype heading = readme.indexOf(QStringLiteral("### Putting a backup in place by hand"));
    if (heading < 0) return QStringLiteral("README.md has no heading for putting a backup in place by hand");
    // The block of commands under the heading: its lines indented by four spaces, blank lines
    // between them included.
    QStringList lines;
    for (qsizetype i = heading + 1; i < readme.size() && !readme[i].startsWith('#'); ++i) {
        if (readme[i].startsWith(QStringLiteral("    "))) lines << readme[i].mid(4);
        else if (!lines.isEmpty() && !readme[i].isEmpty()) break;
        else if (!lines.isEmpty()) lines << QString();
    }
    if (lines.isEmpty() || !lines.first().startsWith(QStringLiteral("backup=")))
        return QStringLiteral("the README's steps do not begin by setting backup: ") + lines.join('\n');
    lines.first() = QStringLiteral("backup='%1'").arg(backup);
    // The `date` the steps find first on the PATH is the system's told the moment kTypedAt, in a
    // folder of the working folder (a temporary folder may be one that runs no program).
    const QString date = QStandardPaths::findExecutable(QStringLiteral("date"));
    const QTemporaryDir bin(QDir::current().filePath(QStringLiteral("clock-XXXXXX")));
    const QString clock = bin.filePath(QStringLiteral("date"));
    if (date.isEmpty() || !bin.isValid()
        || !support::writeFile(clock,
                               QStringLiteral("#!/bin/sh\nexec '%1' -d '%2' \"$@\"\n").arg(date, kTypedAt).toUtf8())
        || !QFile::setPermissions(clock, QFile::ReadOwner | QFile::ExeOwner))
        return QStringLiteral("no date told the moment for the steps");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin.path() + ':' + environment.value(QStringLiteral("PATH")));
    QProcess sh;
    sh.setProcessEnvironment(environment);
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.setWorkingDirectory(QDir::currentPath());
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), lines.join('\n')});
    if (!sh.waitForFinished(support::wait_ms(20000))) {
        sh.kill();
        sh.waitForFinished(-1);
        return QStringLiteral("the steps did not end");
    }
    if (sh.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("the steps were killed: ") + QString::fromUtf8(sh.readAll());
    return QStringLiteral("the steps ended with %1: %2").arg(sh.exitCode()).arg(QString::fromUtf8(sh.readAll()));
}

// What a database file holds once a program has opened it (and played a journal of a write cut
// short beside it): "empty", or its shop's name and its journal rows.
QString opened(const QString &file)
{
    const QString error = support::executeRaw(file, "select count(*) from sqlite_master");
    if (!error.isEmpty()) return error;
    if (QFileInfo(file).size() == 0) return QStringLiteral("empty");
    const QString check = support::committedValue(file, "PRAGMA integrity_check");
    if (check != "ok") return QStringLiteral("not whole: ") + check;
    return support::committedValue(file, "select name from xtcs") + ", "
           + support::committedValue(file, "select count(*) from lsz") + " journal rows";
}

// A kill or a power cut leaves the journal of a write cut short beside data/points, holding
// pages of that file, or no file stands there at all; with every program closed and no start in
// between, the operator puts a backup in place by the README's steps, word for word. They tell
// each old file's new name, or that nothing stood there. The start opens the backup with all its
// rows and shows no box; the copy is readable by its owner alone, though the backup is readable
// by others; an old file stands whole under its new name with its journal beside it, which
// plays into it its last committed state; the backup is as it was.
TEST_F(RestoreCut, ABackupPutInPlaceByTheReadmesStepsOpensWithAllItsRows)
{
    ASSERT_EQ(settingstest::with_journal_rows(fresh_, 3000), "");
    // As a backup brought from another machine may stand: a plain cp would copy it as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(fresh_).constData(), 0644), 0);
    const QString rows = value_in(fresh_, "select count(*) from lsz");
    const QByteArray backup = support::readFile(fresh_);
    const QString old = QStringLiteral("data/") + kOldName;
    const QString movesFileAndJournal =
        "data/points is now " + old + "\ndata/points-journal is now " + old + "-journal\n";
    const struct {
        const char *left; // what stands in data/ when the steps are typed
        // Leaves it there and returns what the old file holds at its last committed state.
        std::function<QString()> leave;
        const char *stands; // the database's files it leaves in data/
        QString says;       // what the steps print
    } cases[] = {
        {"a power cut in a restore's write over a damaged file",
         [&] {
             EXPECT_TRUE(support::writeFile(harness.database(), settingstest::text_over_the_header(old_)));
             const int status = restore_in_child([](rt::RestoreStep s) {
                 if (s == rt::RestoreStep::HalfWritten) raise(SIGKILL);
             });
             EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
             // None of the write's pages reached the disk; its journal did.
             EXPECT_EQ(::truncate(QFile::encodeName(harness.database()).constData(), 0), 0);
             return QStringLiteral("empty");
         },
         "points, points-journal", movesFileAndJournal},
        {"a counter killed in a save whose pages reached the file",
         [&] {
             // Fewer journal rows than the backup: which file is read shows in the count.
             EXPECT_EQ(settingstest::with_journal_rows(harness.database(), 1000), "");
             const QString committed = opened(harness.database());
             const qint64 committedSize = QFileInfo(harness.database()).size();
             const pid_t till = fork();
             if (till == 0) {
                 sqlite3 *db = nullptr;
                 sqlite3_open(QFile::encodeName(harness.database()).constData(), &db);
                 sqlite3_exec(db,
                              "PRAGMA cache_size = 2; BEGIN IMMEDIATE; INSERT INTO lsz (rq, tsncode, user_id, "
                              "user_name, jfsp) SELECT rq, tsncode, user_id, user_name, jfsp FROM lsz",
                              nullptr, nullptr, nullptr);
                 raise(SIGKILL);
             }
             waitpid(till, nullptr, 0);
             EXPECT_GT(QFileInfo(harness.database()).size(), committedSize) << "no page of the save reached the file";
             return committed;
         },
         "points, points-journal", movesFileAndJournal},
        {"no database file at all",
         [&] {
             EXPECT_TRUE(QFile::remove(harness.database()));
             return QString();
         },
         "", "nothing stood at data/points: nothing to move\n"},
    };
    const QString journal = harness.database() + "-journal";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        const QString committed = c.leave();
        const QByteArray leftFile = support::readFile(harness.database()), leftJournal = support::readFile(journal);
        QStringList stood = data_files().filter(QRegularExpression(QStringLiteral("^points")));
        ASSERT_EQ(stood.join(", ").toStdString(), c.stands);

        EXPECT_EQ(follow_the_readme_to_put_in_place(QDir::current().relativeFilePath(fresh_)).toStdString(),
                  ("the steps ended with 0: " + c.says).toStdString());
        EXPECT_EQ(QFile::permissions(harness.database()) & 0x0077, 0) << "the copy is readable by others";
        EXPECT_EQ(support::what_the_start_shows(harness).toStdString(), "");
        EXPECT_EQ(what_stands().toStdString(), "new");
        EXPECT_EQ(value_in(harness.database(), "select count(*) from lsz").toStdString(), rows.toStdString());
        EXPECT_TRUE(support::readFile(fresh_) == backup) << "the backup changed";

        const QString oldFile = harness.path(old);
        const QString renamed =
            stood.replaceInStrings(QRegularExpression(QStringLiteral("^points")), kOldName).join(", ");
        EXPECT_EQ(data_files().filter(QRegularExpression(QStringLiteral("^points\\."))).join(", ").toStdString(),
                  renamed.toStdString())
            << "the old file and its journal under their new names";
        if (QFile::exists(oldFile)) {
            EXPECT_TRUE(support::readFile(oldFile) == leftFile) << "the old file changed";
            EXPECT_TRUE(support::readFile(oldFile + "-journal") == leftJournal) << "its journal changed";
            EXPECT_EQ(opened(oldFile).toStdString(), committed.toStdString());
        }
        put_old_back();
    }
}

// The README's steps move nothing when they cannot put the backup in place beside the old file:
// where a name they would move the old file or a journal of it to stands already (what a run in
// the same second left, or anyone's file), or where no file stands at `backup`, they say so and
// end with a failure, and data/ is as it was, byte for byte, the file standing there included.
TEST_F(RestoreCut, TheReadmesStepsMoveNothingWhenTheyRefuse)
{
    const QString backup = QDir::current().relativeFilePath(fresh_);
    const QString none = QDir::current().relativeFilePath(folder("bak") + "/none.bak");
    const QString old = QStringLiteral("data/") + kOldName;
    const struct {
        QString stands; // the file in the way, or none
        QString backup;
        QString says;
    } cases[] = {
        {old, backup, old + " stands already: nothing moved"},
        {old + "-journal", backup, old + "-journal stands already: nothing moved"},
        {old + "-wal", backup, old + "-wal stands already: nothing moved"},
        {{}, none, "no file " + none + ": nothing moved"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        // As a cut leaves it: the steps would move the journal too.
        ASSERT_TRUE(lay_out_data(old_, "pages of a write cut short"));
        if (!c.stands.isEmpty()) {
            ASSERT_TRUE(support::writeFile(harness.path(c.stands), "the operator's own"));
        }
        const std::string before = data_bytes();

        EXPECT_EQ(follow_the_readme_to_put_in_place(c.backup).toStdString(),
                  ("the steps ended with 1: " + c.says + '\n').toStdString());
        EXPECT_EQ(data_bytes(), before);
    }
    ASSERT_TRUE(lay_out_data(old_));
}

// An empty database file another program is writing into stays that program's while it holds
// the file: a start meanwhile refuses it, but the journal of the other program's first save
// stays beside it and that save commits; a restore that emptied the file to write into it is
// not told as an empty file (it holds the restored database in a moment) but as one that cannot
// be read now, and goes on to its end.
TEST_F(RestoreCut, AStartLeavesAnEmptyFileToTheProgramWritingIntoIt)
{
    const QString path = QDir::toNativeSeparators(harness.database());
    const QString journal = harness.database() + "-journal";
    {
        SCOPED_TRACE("another program's first save into the empty file");
        ASSERT_TRUE(lay_out_data(""));
        support::Child other([file = QFile::encodeName(harness.database())](support::Talk &test) {
            sqlite3 *db = nullptr;
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
                || sqlite3_exec(db, "BEGIN IMMEDIATE; CREATE TABLE saved (x)", nullptr, nullptr, nullptr)
                       != SQLITE_OK) {
                test.say(QByteArray("cannot save: ") + sqlite3_errmsg(db));
                return 2;
            }
            test.say("holds its save");
            if (test.hear() != "commit") return 1;
            test.say(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
                         ? QByteArray("committed")
                         : QByteArray(sqlite3_errmsg(db)));
            return 0;
        });
        ASSERT_EQ(other.talk().hear(), "holds its save");
        ASSERT_TRUE(QFile::exists(journal));
        ASSERT_EQ(QFileInfo(harness.database()).size(), 0);
        EXPECT_EQ(support::what_the_start_shows(harness).toStdString(),
                  start_refuses(QStringLiteral("数据库文件是空文件，不是积分系统的数据库: ") + path).toStdString());
        EXPECT_TRUE(QFile::exists(journal));
        ASSERT_TRUE(other.talk().say("commit"));
        EXPECT_EQ(other.talk().hear(), "committed");
        EXPECT_EQ(value_in(harness.database(), "select count(*) from sqlite_master where name = 'saved'"), "1");
    }
    {
        SCOPED_TRACE("a restore that emptied the file to write into it");
        put_old_back();
        {
            QFile over(harness.database());
            ASSERT_TRUE(over.open(QIODevice::ReadWrite) && over.write("not a database") > 0);
        }
        support::HeldRestore restore(
            support::restore_request(harness.database(), fresh_, harness.path("data/safety.bak")),
            {rt::RestoreStep::Emptied});
        ASSERT_TRUE(restore.holding());
        ASSERT_EQ(QFileInfo(harness.database()).size(), 0);
        EXPECT_EQ(support::what_the_start_shows(harness).toStdString(),
                  start_refuses(QStringLiteral("数据库文件现在无法读取(database is locked): ") + path).toStdString());
        EXPECT_TRUE(restore.finish());
        EXPECT_TRUE(support::program_starts(harness));
        EXPECT_EQ(what_stands(), "new");
    }
}

// A start while another counter's restore holds the file it emptied to write into: the start
// finds the file empty and waits for the lock, and the restore commits meanwhile. The start
// looks at the file again after its wait and opens the restored database, instead of calling
// it empty. The restore goes on once the start has opened the file (inotify tells when), so the
// start is in its wait when the restore writes.
TEST_F(RestoreCut, AStartThatWaitedForAnotherCountersRestoreOpensTheRestoredFile)
{
    ASSERT_TRUE(support::writeFile(harness.database(), settingstest::text_over_the_header(old_)));
    support::HeldRestore restore(
        support::restore_request(harness.database(), fresh_, harness.path("data/safety.bak")),
        {rt::RestoreStep::Emptied});
    ASSERT_TRUE(restore.holding());
    ASSERT_EQ(QFileInfo(harness.database()).size(), 0);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(harness.database()).constData(), IN_OPEN), 0);
    bool restored = false;
    std::thread other([&] {
        pollfd opened{watch, POLLIN, 0};
        if (::poll(&opened, 1, support::wait_ms(20000)) == 1) restored = restore.finish();
    });
    const QString shown = support::what_the_start_shows(harness);
    other.join();
    ::close(watch);
    ASSERT_TRUE(restored) << "the start never opened the file, or the restore failed";
    EXPECT_EQ(shown.toStdString(), "");
    EXPECT_EQ(what_stands(), "new");
}

TEST_F(RestoreCut, AProcessKilledFromOutsideAtAnyMomentLeavesAWholeDatabase)
{
    // A larger backup, so that the copy takes a while.
    ASSERT_EQ(support::executeRaw(fresh_, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                "WHERE i < 40000) INSERT INTO lsz (rq, tsncode, user_id, user_name, "
                                                "jfsp) SELECT '2013-03-05 09:00:00', 2, '000001', 'x', "
                                                "printf('%.60d', i) FROM n"),
              "");
    QStringList seen;
    for (int delay = 0; delay <= 30000; delay += 2000) {
        SCOPED_TRACE(delay);
        restore_in_child({}, delay);
        EXPECT_TRUE(support::program_starts(harness));
        const QString stands = what_stands();
        EXPECT_TRUE(stands == "old" || stands == "new") << stands.toStdString();
        EXPECT_EQ(leftovers(), QStringList{});
        seen << stands;
        put_old_back();
    }
    RecordProperty("outcomes", seen.join(' ').toStdString());
}

// A program that starts while another program restores leaves that restore's copy alone: the
// restore goes on and puts the new database in place.
TEST_F(RestoreCut, AStartLeavesTheCopyOfARestoreRunningInAnotherProgram)
{
    support::HeldRestore other(
        support::restore_request(harness.database(), fresh_, harness.path("data/safety.bak")),
        {rt::RestoreStep::Copied});
    ASSERT_TRUE(other.holding());
    const QStringList copying = leftovers();
    EXPECT_FALSE(copying.isEmpty());
    EXPECT_TRUE(support::program_starts(harness));
    EXPECT_EQ(leftovers(), copying);
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(what_stands(), "new");
    EXPECT_EQ(leftovers(), QStringList{});
}

// Another program's restore holds the database's lock while this program's restore waits for
// it; the other restores, and a sale is committed into the restored database before the wait
// ends: this restore keeps that database, with the sale, as its safety copy, and writes its own
// backup into the same file. So too when the path is a link (the file it names is written, and
// the link stays).
TEST_F(RestoreCut, ARestoreThatWaitedThroughAnotherKeepsTheDatabaseItReplaces)
{
    const QString mine = harness.path("bak/mine.bak");
    ASSERT_TRUE(QFile::copy(fresh_, mine));
    ASSERT_EQ(support::executeRaw(mine, "update xtcs set name = 'mine'"), "");
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a link in the database's place" : "the database file itself");
        put_old_back();
        if (linked) {
            ASSERT_TRUE(QDir().mkpath(harness.path("store")));
            ASSERT_TRUE(QFile::rename(harness.database(), harness.path("store/points")));
            ASSERT_TRUE(QFile::link(harness.path("store/points"), harness.database()));
        }
        const ino_t file = support::inode_of(harness.database());
        const rt::RestoreRequest other =
            support::restore_request(harness.database(), fresh_, harness.path("data/other.bak"));
        support::HeldRestore held(other);
        ASSERT_TRUE(held.holding());

        rt::RestoreRequest request = other;
        request.source = mine;
        request.safetyCopy = harness.path("data/safety.bak");
        int waits = 0;
        QString sold = "not committed";
        request.at = [&](rt::RestoreStep s) {
            if (s != rt::RestoreStep::WaitingForLock || waits++ > 0) return;
            ASSERT_TRUE(held.finish());
            sold = support::executeRaw(harness.database(),
                                       "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                                       "('2013-03-05 09:00:00', 2, '000001', 'x', 1, 0, 'sale')");
        };
        const rt::CopyResult r = rt::restore_database(request);
        ASSERT_EQ(waits, 1);
        ASSERT_EQ(sold.toStdString(), "");
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(what_stands().toStdString(), "mine");
        EXPECT_EQ(QFileInfo(harness.database()).isSymLink(), linked);
        EXPECT_EQ(support::inode_of(harness.database()), file);
        const QString kept = harness.path("data/safety.bak");
        EXPECT_EQ(value_in(kept, "select name || ' with ' || (select count(*) from lsz where jfsp = 'sale') || ' sale' from xtcs")
                      .toStdString(),
                  "new with 1 sale");
        EXPECT_EQ(value_in(harness.path("data/other.bak"), "select name from xtcs").toStdString(), "old");
    }
}

// Every file in a folder, hidden ones too, as "folder/name".
QStringList files_in(const QString &root, const QStringList &folders)
{
    QStringList all;
    for (const QString &f : folders)
        for (const QString &name : QDir(root + "/" + f).entryList(QDir::Files | QDir::Hidden | QDir::System))
            all << f + "/" + name;
    return all;
}

// Names of the user's own that end like the copies the program makes, in the remembered backup
// folder and beside the database (a browser names a .bak download in progress so). A start
// takes none of them: the program removes only the copies it made itself, by their names in
// its list of copies, and a name in that list that is none the program gives stays too.
TEST_F(Settings, TheStartTakesNoFileOfTheUsersOwnWhateverItsName)
{
    const QString dir = folder("bak");
    set_ini("BACKUP_WRING", "DIRECTORY", dir);
    const QStringList names = {QStringLiteral("报表2023.bak.part"),
                               QStringLiteral("月报.bak.part-journal"),
                               ".notes.restore",
                               ".notes.restore-journal",
                               "notes.part",
                               ".notes.part",
                               QStringLiteral(".数据备份1303050907.bak.part"),
                               QStringLiteral(".数据备份1303050907.bak.part-journal"),
                               QStringLiteral("恢复前备份130305090700.bak.part"),
                               ".points.restore",
                               ".points_bak.part"};
    QStringList own;
    for (const QString &name : names) own << "bak/" + name << "data/" + name;
    for (const QString &f : own) ASSERT_TRUE(support::writeFile(harness.path(f), "x"));
    // A list of copies that names files of the user's, as a hand or another tool could write it.
    ASSERT_TRUE(support::writeFile(harness.path("data/.points-copies"),
                                   ("+" + harness.path(QStringLiteral("bak/报表2023.bak.part")) + "\n+" + harness.path("data/points")
                                    + "\n+" + harness.path("bak/notes.part") + "\n")
                                       .toUtf8()));
    EXPECT_TRUE(support::program_starts(harness));
    QStringList expected = own;
    expected << "data/points";
    expected.sort();
    QStringList now = files_in(harness.path(""), {"bak", "data"});
    now.sort();
    EXPECT_EQ(now, expected);
    rt::sqlca().connect();
}

// Where a copy that becomes `final` first stands while it is made: ".<name>.part" beside it.
QString first_temporary_name(const QString &final)
{
    const QFileInfo f(final);
    return f.absolutePath() + "/." + f.fileName() + ".part";
}

// Every hidden file in the folders the copies go to: what a copy leaves beside its file.
QStringList hidden_files(const support::Harness &harness)
{
    QStringList hidden;
    for (const QString &f : files_in(harness.path(""), {"bak", "chosen", "data"}))
        if (QFileInfo(f).fileName().startsWith('.')) hidden << f;
    return hidden;
}

// A file of the operator's under the temporary name a copy first takes (a browser names a
// download in progress so), its journal alone (a tool left it), or the file held under a lock
// by a program of the operator's that is running: every copy of the program takes another
// free name, succeeds, and leaves the operator's file as it was, through the next start too.
TEST_F(Settings, ACopyLeavesAFileOfTheOperatorsUnderItsTemporaryNameAlone)
{
    const QString bak = folder("bak");
    const QString chosen = folder("chosen");
    set_ini("BACKUP_WRING", "DIRECTORY", bak);
    const QString source = bak + "/source.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), source).ok);
    // Clicks `button` with the file dialog answered by `path`; the box it shows under `title`.
    const auto clicked = [this](rt::CommandButton &button, const QString &path, const char *title) {
        harness.answer_dialog(path);
        harness.answer_next(title, rt::Ok);
        button.click();
        return last_box();
    };
    const auto restore = [&] { return clicked(open_window<w_backup>("w_backup").cb_2, source, "恢复数据库"); };
    const QString backedUp = "备份数据库 / 备份数据库文件成功!";
    const QString restored = "恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！";
    const struct {
        const char *what;
        std::function<QString()> final;   // the file the copy becomes, named at this moment
        std::function<QString()> copy;    // makes the copy as the operator does; what it said
        QString success;
    } copies[] = {
        {"the backup to the remembered folder", [&] { return backup_file_name(bak, rt::now()); },
         [&] { return clicked(open_window<w_backup>("w_backup").cb_1, bak, "备份数据库"); }, backedUp},
        {"the exit reminder's backup", [&] { return backup_file_name(bak, rt::now()); },
         [&] { return clicked(open_window<w_exit>("w_exit").cb_1, bak, "备份数据库"); }, backedUp},
        {"the network backup's local copy", [] { return upload_copy_path(); },
         [&] {
             // No server is set up: the window goes on to the connection only once the copy is made.
             w_ezftp &w = open_window<w_ezftp>("w_ezftp");
             w.cb_2.click();
             const QString said = w.st_1.Text();
             rt::Close(&w);
             return said;
         },
         "网络服务器连接错误！"},
        {"a day-end backup to a chosen name", [&] { return chosen + "/日结备份"; },
         [&] { return clicked(open_window<w_js>("w_js").cb_3, chosen + "/日结备份", "备份数据库"); }, backedUp},
        {"the restore's copy", [] { return g_dbname; }, restore, restored},
        {"the restore's safety copy", [] { return safety_copy_name(g_dbname, rt::now()); }, restore, restored},
    };
    enum class Stands { File, Journal, HeldFile };
    for (const auto &c : copies) {
        for (const Stands stands : {Stands::File, Stands::Journal, Stands::HeldFile}) {
            SCOPED_TRACE(std::string(c.what) + (stands == Stands::File      ? ": a file"
                                                : stands == Stands::Journal ? ": a journal"
                                                                            : ": a file held by a running program"));
            const QString final = c.final();
            const QString own = first_temporary_name(final) + (stands == Stands::Journal ? "-journal" : "");
            const std::string bytes = "the operator's " + own.toStdString();
            ASSERT_TRUE(support::writeFile(own, QByteArray::fromStdString(bytes)));
            int held = -1;
            if (stands == Stands::HeldFile) {
                held = ::open(QFile::encodeName(own).constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
            EXPECT_EQ(c.copy().toStdString(), c.success.toStdString());
            EXPECT_TRUE(QFile::exists(final));
            EXPECT_EQ(support::readFile(own).toStdString(), bytes);
            if (held >= 0) ::close(held);
            EXPECT_TRUE(support::program_starts(harness));
            rt::sqlca().connect();
            EXPECT_EQ(support::readFile(own).toStdString(), bytes);
            // Nothing of the copy's is left beside it: it took another name and renamed it.
            EXPECT_EQ(hidden_files(harness).join(' ').toStdString(),
                      QDir(harness.path("")).relativeFilePath(own).toStdString());
            QFile::remove(own);
        }
    }
}

// The list of copies in the making (data/.points-copies) is the program's own: a backup to its
// name, however it is written, is refused with the failure box, and so is a backup to the
// temporary name of a copy still being made; neither is ever told as made.
TEST_F(Settings, NoBackupIsToldAsMadeAndThenGoneWithTheProgramsOwnFiles)
{
    const QString chosen = folder("chosen");
    const QString list = harness.path("data/.points-copies");
    ASSERT_TRUE(QFile::link(list, chosen + "/copies-link"));
    w_js &w = open_window<w_js>("w_js");
    for (const QString &target : {list, chosen + "/../data/.points-copies", chosen + "/copies-link"}) {
        SCOPED_TRACE(target.toStdString());
        harness.answer_dialog(target);
        harness.answer_next("备份数据库", rt::Ok);
        w.cb_3.click();
        EXPECT_EQ(last_box(), "备份数据库 / 备份数据库文件失败!");
        EXPECT_FALSE(rt::backup_database(harness.database(), target).ok);
        EXPECT_FALSE(QFile::exists(list));
        EXPECT_TRUE(QFileInfo(chosen + "/copies-link").isSymLink());
    }
    // A second backup whose target is where the first stands while it is made.
    SCOPED_TRACE("the temporary name of a copy in the making");
    const QString first = chosen + "/first.bak";
    QString second;
    rt::CopyResult secondCopied;
    const int waitMs = support::wait_ms(5000);
    const rt::CopyResult firstCopied = rt::backup_database(harness.database(), first, waitMs, [&](rt::BackupStep s) {
        if (s != rt::BackupStep::Made) return;
        const QStringList making = QDir(chosen).entryList({".*.part"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(making.size(), 1);
        second = chosen + "/" + making[0];
        secondCopied = rt::backup_database(harness.database(), second);
    });
    EXPECT_TRUE(firstCopied.ok);
    EXPECT_EQ(rt::check_database(first, points_database_shape()), "");
    EXPECT_FALSE(secondCopied.ok);
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(support::program_starts(harness));
    rt::sqlca().connect();
}

class CopyCut : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        set_ini("BACKUP_WRING", "DIRECTORY", folder("bak"));
        folder("chosen");
        for (const QString &f : user_files()) ASSERT_TRUE(support::writeFile(harness.path(f), "x"));
        // The program's own connection stays away: the processes below do the copying.
        rt::sqlca().disconnect();
    }
    void TearDown() override
    {
        rt::sqlca().connect();
        Settings::TearDown();
    }
    static QStringList user_files()
    {
        return {QStringLiteral("bak/报表2023.bak.part"), QStringLiteral("bak/月报.bak.part-journal"), "bak/.notes.restore",
                "chosen/.notes.part", "data/notes.part"};
    }
    // Runs `copy` in a child process, killed when it reports `at` (or from outside after
    // `killAfterMicroseconds`); true when it was killed.
    template <class Step>
    bool killed(const std::function<bool(const std::function<void(Step)> &)> &copy, Step at,
                int killAfterMicroseconds = -1)
    {
        const pid_t child = fork();
        if (child == 0) _exit(copy([at, killAfterMicroseconds](Step s) {
            if (killAfterMicroseconds < 0 && s == at) raise(SIGKILL);
        }) ? 0 : 1);
        if (killAfterMicroseconds >= 0) {
            usleep(useconds_t(killAfterMicroseconds));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    QStringList everything() const
    {
        QStringList all = files_in(harness.path(""), {"bak", "chosen", "data"});
        all.sort();
        return all;
    }
    // After the program's start: the user's files, the database and what `finished` names (a
    // copy that was renamed before the kill), nothing else.
    void expect_only_finished_copies(const QStringList &finished) const
    {
        QStringList expected = user_files() + finished;
        expected << "data/points";
        expected.sort();
        EXPECT_EQ(everything(), expected);
    }
};

// A copy of the program's killed at each of its steps, or from outside in the middle of its
// pages: the backup to the remembered folder, the network backup's local copy and a day-end
// backup to a name the operator chose. The next start removes what the copy left under its
// temporary name, with its journal, and nothing else.
TEST_F(CopyCut, TheStartRemovesWhatABackupKilledAtAnyStepLeft)
{
    // Large enough for a kill from outside to fall inside the copy.
    ASSERT_EQ(support::executeRaw(harness.database(),
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                        "INSERT INTO lsz (rq, tsncode, user_id, user_name, jfsp) SELECT '2013-03-05 "
                                        "09:00:00', 2, '000001', 'x', printf('%.60d', i) FROM n"),
              "");
    g_dbname = harness.database();
    const struct { const char *what; QString target; QString finished; } copies[] = {
        {"backup", harness.path(QStringLiteral("bak/数据备份1303050907.bak")), QStringLiteral("bak/数据备份1303050907.bak")},
        {"network backup", upload_copy_path(), "data/points_bak"},
        {"day-end backup", harness.path(QStringLiteral("chosen/日结备份")), QStringLiteral("chosen/日结备份")},
    };
    for (const auto &c : copies) {
        SCOPED_TRACE(c.what);
        const auto copy = [&](const std::function<void(rt::BackupStep)> &at) {
            return rt::backup_database(harness.database(), c.target, support::wait_ms(5000), at).ok;
        };
        for (rt::BackupStep at : {rt::BackupStep::Made, rt::BackupStep::Copied, rt::BackupStep::Renamed}) {
            SCOPED_TRACE(int(at));
            ASSERT_TRUE(killed<rt::BackupStep>(copy, at));
            EXPECT_TRUE(support::program_starts(harness));
            expect_only_finished_copies(at == rt::BackupStep::Renamed ? QStringList{c.finished} : QStringList{});
            QFile::remove(c.target);
        }
        QStringList outcomes;
        for (int delay = 0; delay <= 80000; delay += 8000) {
            SCOPED_TRACE(delay);
            killed<rt::BackupStep>(copy, rt::BackupStep::Made, delay);
            EXPECT_TRUE(support::program_starts(harness));
            const bool done = QFile::exists(c.target);
            expect_only_finished_copies(done ? QStringList{c.finished} : QStringList{});
            outcomes << (done ? "done" : "cut");
            QFile::remove(c.target);
        }
        RecordProperty(c.what, outcomes.join(' ').toStdString());
    }
}

// A file whose first bytes already say that it is no database is refused before a byte of it
// is copied: a large one would otherwise fill the database's disk first.
TEST_F(Settings, ALargeFileThatIsNoDatabaseIsRefusedBeforeAnythingIsCopied)
{
    const QString zeros = folder("bak") + "/zeros.bak";
    ASSERT_TRUE(support::writeFile(zeros, ""));
    ASSERT_EQ(::truncate(QFile::encodeName(zeros).constData(), off_t(2) << 30), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(harness.path("data")).constData(), IN_CREATE | IN_MODIFY), 0);
    std::vector<rt::RestoreStep> steps;
    rt::RestoreRequest request;
    request.database = harness.database();
    request.source = zeros;
    request.safetyCopy = harness.path("data/safety.bak");
    request.shape = points_database_shape();
    request.at = [&](rt::RestoreStep s) { steps.push_back(s); };
    const rt::CopyResult r = rt::restore_database(request);
    char events[4096];
    const ssize_t seen = ::read(watch, events, sizeof events);
    ::close(watch);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(steps.empty());
    EXPECT_LE(seen, 0) << "something was written into data/";
    EXPECT_EQ(QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden), QStringList{"points"});
}

// Not even under its temporary name is a copy readable by anyone who cannot read the
// database: another program's write holds the copy back once its file exists.
TEST_F(Settings, ACopyInTheMakingIsReadableByNoOneWhoCannotReadTheDatabase)
{
    ASSERT_EQ(::chmod(QFile::encodeName(harness.database()).constData(), 0600), 0);
    const QString dir = folder("bak");
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(harness.database()).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    rt::CopyResult copied;
    // The copy waits for the write to end, which comes once its file has been seen.
    const int waitMs = support::wait_ms(30000);
    std::thread copy([&] { copied = rt::backup_database(harness.database(), dir + "/a.bak", waitMs); });
    QStringList seen;
    for (const QDeadlineTimer made(support::wait_ms(10000)); !made.hasExpired() && seen.isEmpty();) {
        QThread::msleep(10);
        seen = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    }
    std::vector<mode_t> modes;
    for (const QString &f : seen) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir + "/" + f).constData(), &st) == 0) modes.push_back(st.st_mode & 0777);
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    copy.join();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(modes, std::vector<mode_t>(seen.size(), 0600)) << seen.join(' ').toStdString();
    EXPECT_TRUE(copied.ok) << copied.error.toStdString();
}

// Another program restores a backup while this one holds the database open: this program's
// first save afterwards lands in the restored database, at its first try.
TEST_F(Settings, AProgramOpenDuringAnotherProgramsRestoreGoesOnWithTheRestoredFile)
{
    support::member("000009").insert();
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    run("delete from sell_user where id = '000009'");

    ASSERT_TRUE(support::restored_by_another_program(harness.database(), backup, harness.path("data/safety.bak"),
                                                          [&] { run("update xtcs set name = '这边'"); }));
    EXPECT_EQ(value_in(harness.path("data/safety.bak"), "select name from xtcs"), "这边");

    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute("update sell_user set ye = 50 where id = '000009'");
    EXPECT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
    EXPECT_EQ(sqlca.sqlnrows, 1);
    sqlca.commit();
    EXPECT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
    EXPECT_EQ(committed("select ye from sell_user where id = '000009'"), "50");
    EXPECT_TRUE(harness.boxes().empty());
}

// The yearly job stands apart from other windows' work as the system parameters do: after
// another program's restore it runs on the restored database, at its first try.
TEST_F(Settings, AfterAnotherProgramsRestoreTheYearlyJobCommitsInTheRestoredFile)
{
    support::member("000009").set("nl", "30").insert();
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    run("update sell_user set nl = '40' where id = '000009'");
    ASSERT_TRUE(support::restored_by_another_program(harness.database(), backup, harness.path("data/safety.bak")));

    EXPECT_EQ(yearly_job_data(QDate(2014, 1, 2)), yearly_outcome::done);
    EXPECT_TRUE(harness.boxes().empty()) << box_texts().join(" | ").toStdString();
    EXPECT_EQ(committed("select nl || '|' || substr(current_data, 1, 10) from sell_user, xtcs where id = '000009'"),
              "31|2014-01-02");
    EXPECT_EQ(value_in(harness.path("data/safety.bak"), "select nl from sell_user where id = '000009'"), "40");
}

// After another program's restore, the first read of a window shows the restored file, with no
// write of this program before it: the system-parameter form and main's figures.
TEST_F(Settings, TheFirstReadAfterAnotherProgramsRestoreShowsTheRestoredFile)
{
    run("update xtcs set name = '备份的'");
    support::member("000009").set("ye", rt::Decimal(100)).insert();
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    const struct {
        const char *name;
        std::function<QString()> read;
        const char *restored;
    } reads[] = {
        {"the system-parameter window",
         [&] {
             w_updxtcs &w = open_window<w_updxtcs>("w_updxtcs");
             const QString name = w.dw_1.GetItemString(1, "name").trimmed();
             rt::Close(&w);
             return name;
         },
         "备份的"},
        {"main's member count", [] { return QString::number(get_jfkkhs()); }, "1"},
        {"main's points balance", [] { return get_jfkye().toString(2); }, "100.00"},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.name);
        // The database then differs from the backup.
        run("update xtcs set name = '被替换的'");
        support::member("000010").set("ye", rt::Decimal(50)).insert();
        ASSERT_TRUE(support::restored_by_another_program(harness.database(), backup, harness.path("data/safety.bak")));
        EXPECT_EQ(r.read().toStdString(), r.restored);
        EXPECT_TRUE(harness.boxes().empty()) << box_texts().join(" | ").toStdString();
    }
}

// A file renamed over data/points by hand while the program runs (SQLite names that a way to
// corrupt a database) is not followed: the connection stays on the file it opened, and a save
// is refused in the program's words, writing nothing into the file now in place. Started again,
// the program works on that file.
TEST_F(Settings, AFileRenamedOverTheDatabaseByHandTakesNoSave)
{
    const QString other = harness.path("data/other");
    ASSERT_TRUE(rt::backup_database(harness.database(), other).ok);
    ASSERT_EQ(support::executeRaw(other, "update xtcs set name = '换上的'"), "");
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(harness.database()).constData()), 0);
    harness.answer_next("数据库错误", rt::Ok);
    {
        Change save;
        save.exec("update xtcs set name = '保存的'");
        EXPECT_FALSE(save.commit());
    }
    EXPECT_EQ(box_texts(), QStringList{"数据库错误 / 数据库文件已被另一程序替换"});
    EXPECT_EQ(value_in(harness.database(), "select name from xtcs"), "换上的");
    EXPECT_FALSE(harness.run_ended());

    rt::sqlca().disconnect();
    rt::sqlca().connect();
    Change again;
    again.exec("update xtcs set name = '保存的'");
    EXPECT_TRUE(again.commit());
    EXPECT_EQ(committed("select name from xtcs"), "保存的");
}

// A copy uses the rollback journal even when the database it copies is in WAL mode, so it is a
// backup the restore takes.
TEST_F(Settings, ACopyOfADatabaseInWalModeUsesTheRollbackJournal)
{
    const QString dir = folder("bak");
    const QString wal = dir + "/wal";
    ASSERT_TRUE(support::writeFile(wal, support::readFile(harness.database())));
    ASSERT_EQ(support::executeRaw(wal, "PRAGMA journal_mode = WAL"), "");
    ASSERT_TRUE(rt::backup_database(wal, dir + "/a.bak").ok);
    EXPECT_EQ(value_in(dir + "/a.bak", "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(rt::check_database(dir + "/a.bak", points_database_shape()), "");
}

TEST_F(Settings, AFailedBackupLeavesNothingBehindAndASuccessfulOneReplacesTheOlderFile)
{
    const QString dir = folder("bak");
    const rt::CopyResult r = rt::backup_database(harness.path("data/none"), dir + "/a.bak");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Over an older file of the same name.
    ASSERT_TRUE(support::writeFile(dir + "/a.bak", "an older backup"));
    ASSERT_TRUE(rt::backup_database(harness.database(), dir + "/a.bak").ok);
    EXPECT_EQ(settingstest::inconsistency(dir + "/a.bak"), "");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bak"});
}

} // namespace

namespace {

using settingstest::Settings;

// A second program that posts one point after another, with only a breath between, through
// the program's own connection steps (the 5 s busy wait). It tells the number of every posting
// whose COMMIT succeeded, and an "F" for every save that failed.
class Counter {
public:
    explicit Counter(const QString &database)
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        rt::sqlca().disconnect();
        pid_ = fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            post(database, fds[1]);
        }
        ::close(fds[1]);
        read_ = fds[0];
    }
    ~Counter() { stop(); }
    // Stops it and reads what it told.
    void stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        QByteArray told;
        char buffer[4096];
        for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) told.append(buffer, n);
        ::close(read_);
        for (const QByteArray &line : told.split('\n'))
            if (line == "F") ++refused;
            else if (!line.isEmpty()) committed << QString::fromLatin1(line);
    }
    QStringList committed;
    int refused = 0;

private:
    [[noreturn]] static void post(const QString &database, int tell)
    {
        rt::Transaction::setBusyWaitMs(support::wait_ms(rt::Transaction::kDefaultBusyWaitMs));
        rt::Transaction &sqlca = rt::sqlca();
        sqlca.database = database;
        sqlca.connect();
        for (long n = 1;; ++n) {
            const QString mark = QString::number(n);
            sqlca.execute("update sell_user set ye = ye + 1 where id = '000001'");
            if (sqlca.sqlcode == 0)
                sqlca.execute("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                              "('2013-03-05 09:00:00', 2, '000001', 'x', 1, 0, :mark)",
                              {{"mark", mark}});
            if (sqlca.sqlcode == 0) sqlca.commit();
            const QByteArray line = (sqlca.sqlcode == 0 ? mark.toLatin1() : QByteArray("F")) + '\n';
            if (sqlca.sqlcode != 0) sqlca.rollback();
            if (::write(tell, line.constData(), size_t(line.size())) != line.size()) _exit(3);
            if (!sqlca.isConnected()) sqlca.connect();
            // The breath between one save and the next in which a waiting writer gets the lock
            // (SQLite's busy wait polls; it queues no one).
            usleep(500);
        }
    }
    pid_t pid_ = -1;
    int read_ = -1;
};

// One counter posts without a pause while the other restores a backup again and again: every
// posting told as committed is in a safety copy (the database as a restore found it) or in the
// database at the end, and no save is refused: each waits for the restore and then posts on the
// restored database. From the moment the restore holds the lock until every page is written,
// no other program gets it.
TEST_F(Settings, ARestoreLosesNoPostingAnotherCounterCommits)
{
    settingstest::two_members_with_journals();
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    const auto request_for = [&](const QString &safetyCopy) {
        rt::RestoreRequest request;
        request.database = harness.database();
        request.source = backup;
        request.safetyCopy = safetyCopy;
        request.shape = points_database_shape();
        request.busyMs = support::wait_ms(rt::Transaction::kDefaultBusyWaitMs);
        return request;
    };
    // Another process asks for the write lock after each step.
    rt::sqlca().disconnect();
    std::vector<std::pair<rt::RestoreStep, bool>> lockFree;
    rt::RestoreRequest probed = request_for(harness.path("data/probed.bak"));
    probed.at = [&](rt::RestoreStep s) { lockFree.emplace_back(s, support::another_process_may_write(harness.database())); };
    ASSERT_TRUE(rt::restore_database(probed).ok);
    const std::vector<std::pair<rt::RestoreStep, bool>> expected = {
        {rt::RestoreStep::Copied, true},   {rt::RestoreStep::Checked, true},     {rt::RestoreStep::Upgraded, true},
        {rt::RestoreStep::Released, true},
        {rt::RestoreStep::Locked, false},  {rt::RestoreStep::SafetyCopy, false}, {rt::RestoreStep::HalfWritten, false},
        {rt::RestoreStep::Written, true},
    };
    EXPECT_EQ(lockFree, expected);

    Counter counter(harness.database());
    const int restores = 40;
    QStringList safetyCopies;
    for (int i = 0; i < restores; ++i) {
        rt::RestoreRequest request = request_for(harness.path(QStringLiteral("data/safety%1.bak").arg(i)));
        // Between the safety copy and the write, as on a slow disk: the other counter waits for
        // the lock all the while, and a commit it made there would be in neither file.
        request.at = [](rt::RestoreStep s) {
            if (s == rt::RestoreStep::SafetyCopy) QThread::msleep(30);
        };
        const rt::CopyResult r = rt::restore_database(request);
        ASSERT_TRUE(r.ok) << i << ": " << r.error.toStdString();
        safetyCopies << request.safetyCopy;
        QThread::msleep(20);
    }
    counter.stop();

    std::set<QString> kept;
    const auto keep = [&](const QString &file) {
        rt::Transaction t;
        t.database = file;
        t.connect();
        t.for_each_row("select jfsp from lsz where jfsp is not null", {},
                       [&](const rt::Row &r) { kept.insert(r["jfsp"].toString()); });
        t.disconnect();
    };
    for (const QString &file : safetyCopies) keep(file);
    keep(harness.database());
    QStringList lost;
    for (const QString &mark : counter.committed)
        if (!kept.count(mark)) lost << mark;
    ASSERT_GT(counter.committed.size(), restores);
    EXPECT_EQ(lost, QStringList{}) << "of " << counter.committed.size() << " postings told committed";
    EXPECT_EQ(counter.refused, 0);
    RecordProperty("postings", int(counter.committed.size()));
    RecordProperty("refused", counter.refused);
    rt::sqlca().connect();
}

// A backup taken from a till whose save was cut short: the file holds half of that save (longer
// than its last committed state, by the journal rows the save added) and its journal lies
// beside it. The restore reads the file as the database would, at its last committed state, and
// leaves the chosen file and its journal as they were.
TEST_F(Settings, ARestoreOfAFileWithTheJournalOfASaveCutShortGivesItsLastCommittedState)
{
    const QString dir = folder("bak");
    const QString file = dir + "/cut.bak";
    // Taken from a till with main open, work table included: the restore's upgrade adds no page.
    rebuild_shengritmp();
    ASSERT_TRUE(rt::backup_database(harness.database(), file).ok);
    ASSERT_EQ(support::executeRaw(
                  file, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO sell_user (id, name, ye, bz) SELECT printf('%06d', i), 'm', 10, 0 FROM n; "
                        "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) "
                        "SELECT '2013-03-05 09:00:00', 2, id, name, 10, 10 FROM sell_user"),
              "");
    const qint64 committedSize = QFileInfo(file).size();
    // The till's save: every balance raised, its pages partly in the file, then the process dies.
    rt::sqlca().disconnect();
    const pid_t till = fork();
    if (till == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size = 2; BEGIN IMMEDIATE; UPDATE sell_user SET ye = ye + 5; "
                     "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye) SELECT rq, tsncode, user_id, "
                     "user_name, fse, ye FROM lsz",
                     nullptr, nullptr, nullptr);
        raise(SIGKILL);
    }
    waitpid(till, nullptr, 0);
    rt::sqlca().connect();
    ASSERT_TRUE(QFile::exists(file + "-journal"));
    ASSERT_GT(QFileInfo(file).size(), committedSize);
    const QByteArray chosen = support::readFile(file), journal = support::readFile(file + "-journal");

    harness.answer_dialog(file);
    harness.answer_next("恢复数据库", rt::Ok);
    open_window<w_backup>("w_backup").cb_2.click();
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(committed("select count(*) from sell_user where ye = 10"), "3000");
    EXPECT_EQ(committed("select count(*) from lsz"), "3000");
    EXPECT_EQ(QFileInfo(harness.database()).size(), committedSize);
    EXPECT_EQ(settingstest::inconsistency(harness.database()), "");
    EXPECT_EQ(support::readFile(file), chosen);
    EXPECT_EQ(support::readFile(file + "-journal"), journal);
    EXPECT_EQ(QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"points", QFileInfo(safety_copy_name(harness.database(), rt::now())).fileName()}));

    // Once more, with a file of the operator's under the name the copy first takes: the copy
    // stands under the next one, and the journal is played back beside it all the same.
    const QString own = harness.path("data/.points.part");
    ASSERT_TRUE(support::writeFile(own, "the operator's"));
    run("update sell_user set ye = 1");
    harness.answer_dialog(file);
    harness.answer_next("恢复数据库", rt::Ok);
    open_window<w_backup>("w_backup").cb_2.click();
    EXPECT_EQ(last_box(), "恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！");
    EXPECT_EQ(committed("select count(*) from sell_user where ye = 10"), "3000");
    EXPECT_EQ(committed("select count(*) from lsz"), "3000");
    EXPECT_EQ(support::readFile(own), "the operator's");
    EXPECT_EQ(support::readFile(file + "-journal"), journal);
}

} // namespace
