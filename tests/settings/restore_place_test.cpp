// What a restore finds in the database's place, and what it leaves there: a file cut short
// beside a journal that SQLite passes over, an empty file with journals beside it, a damaged
// file on a disk with room for its own bytes only, a disk with no room at all, a place that turns
// out otherwise at the restore's lock. Whatever stands there, the restore writes the backup (at
// once when no other program holds the file) and keeps what stood there byte for byte, its
// journals beside it, never played nor deleted; told failed, it leaves data/ as it found it.
#include "settings_fixture.h"

#include "runtime/dbcopy.h"
#include "runtime/transaction.h"
#include "support/held_restore.h"
#include "support/talking_child.h"
#include "support/waits.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using settingstest::Settings;
using settingstest::kStrayText;
using settingstest::text_over_the_header;
using settingstest::with_journal_rows;

// How long a restore here may wait for the database's lock (stretched as every bounded wait
// is): no other program is on the file, so a restore that waits at all waits for itself, and
// is told so well within a test's time.
constexpr int kBusyMs = 3000;

// How long the test waits for a restore in another process to tell how it ended: the whole
// restore of the backup, with time to spare (stretched as every bounded wait is).
constexpr int kRestoreWaitMs = 60000;

// A step as the tests below name it when they tell what a restore told.
const char *name_of(rt::RestoreStep s)
{
    switch (s) {
    case rt::RestoreStep::Copied:
        return "Copied";
    case rt::RestoreStep::Checked:
        return "Checked";
    case rt::RestoreStep::Upgraded:
        return "Upgraded";
    case rt::RestoreStep::Released:
        return "Released";
    case rt::RestoreStep::WaitingForLock:
        return "WaitingForLock";
    case rt::RestoreStep::Locked:
        return "Locked";
    case rt::RestoreStep::SafetyCopy:
        return "SafetyCopy";
    case rt::RestoreStep::Emptied:
        return "Emptied";
    case rt::RestoreStep::HalfWritten:
        return "HalfWritten";
    case rt::RestoreStep::Written:
        return "Written";
    case rt::RestoreStep::Undoing:
        return "Undoing";
    }
    return "?";
}

// The page size a database file's header gives.
qint64 page_size_of(const QByteArray &database)
{
    const quint16 size = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(database.constData()) + 16);
    return size == 1 ? 65536 : size;
}

// The database's bytes without their last page: the header counts a page more than the file
// holds, and SQLite refuses the file unless a journal puts the page back.
QByteArray cut_by_a_page(const QByteArray &database) { return database.left(database.size() - page_size_of(database)); }

// The rollback journal of a save that had written its header and no page yet when a crash cut
// it short: SQLite takes it for a save to roll back beside the database of `pages` pages of
// `pageSize` bytes, plays it (it puts those pages back: nothing changes in a file that holds
// them) and deletes it. One sector of 512 bytes.
QByteArray journal_sqlite_plays(qint64 pages, qint64 pageSize)
{
    QByteArray journal(512, '\0');
    static const char mark[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    journal.replace(qsizetype(0), 8, mark, 8);
    uchar *at = reinterpret_cast<uchar *>(journal.data());
    qToBigEndian<quint32>(0, at + 8);               // no page in it
    qToBigEndian<quint32>(quint32(pages), at + 16); // the database's pages before the save
    qToBigEndian<quint32>(512, at + 20);            // sector size
    qToBigEndian<quint32>(quint32(pageSize), at + 24);
    return journal;
}

// The database's bytes with a header that says it keeps a write-ahead log (its bytes 18 and 19)
// and a first page whose b-tree header names no kind of page (its first byte, at 100): a database
// by its header, which SQLite refuses at its first read of the schema.
QByteArray in_wal_mode_with_a_damaged_first_page(QByteArray database)
{
    database[18] = 2;
    database[19] = 2;
    database[100] = 0;
    return database;
}

// The journal a database file's header says it keeps (its bytes 18 and 19).
std::string journal_kept_by(const QByteArray &database)
{
    if (database.size() < 100) return "no header";
    if (database[18] == 1 && database[19] == 1) return "rollback journal";
    if (database[18] == 2 && database[19] == 2) return "write-ahead log";
    return "bytes 18 and 19 of " + std::to_string(database[18]) + " and " + std::to_string(database[19]);
}

// The steps told more than once, each with how many times; "" when none was.
std::string told_more_than_once(const QStringList &told)
{
    QStringList again;
    for (const QString &s : told) {
        const QString times = QStringLiteral("%1 %2 times").arg(s).arg(told.count(s));
        if (told.count(s) > 1 && !again.contains(times)) again << times;
    }
    return again.join(", ").toStdString();
}

// Another program on the database file, run in a process of its own (support::Child) for the
// moves below: it holds the file's lock when the restore begins and says "holds the lock"; at the
// word "go" it does what it does to the file, lets go of it, says "done" (or why it could not) and
// ends.
using OtherProgram = std::function<int(support::Talk &)>;

// A save of another program's begun with BEGIN EXCLUSIVE, nothing written yet: it holds the
// file's exclusive lock, so no program reads the file, and a restore waits for it holding no lock
// of its own. At the word it ends the save, runs `then` on the file (statements of its own, ""
// for none) and closes it; bytes in `over` it then writes over the file's first bytes, as a tool
// gone wrong would.
OtherProgram a_save_held(const QString &database, const char *then, const QByteArray &over = {})
{
    return [file = QFile::encodeName(database), then = QByteArray(then), over](support::Talk &test) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            test.say(QByteArray("cannot lock: ") + sqlite3_errmsg(db));
            return 2;
        }
        test.say("holds the lock");
        if (test.hear() != "go") return 1;
        int rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && !then.isEmpty()) rc = sqlite3_exec(db, then.constData(), nullptr, nullptr, nullptr);
        QByteArray said = rc == SQLITE_OK ? QByteArray("done") : QByteArray(sqlite3_errmsg(db));
        sqlite3_close(db);
        if (!over.isEmpty()) {
            QFile f(QFile::decodeName(file));
            if (!f.open(QIODevice::ReadWrite) || f.write(over) != over.size()) said = "cannot write over the file";
        }
        test.say(said);
        return 0;
    };
}

// Another counter's restore of a backup over the database file (`request`), held once it has the
// file's lock (its Locked step); at the word it writes its backup into the file and ends.
OtherProgram another_counters_restore(rt::RestoreRequest request)
{
    return [request](support::Talk &test) mutable {
        request.at = [&](rt::RestoreStep s) {
            if (s == rt::RestoreStep::Locked && !(test.say("holds the lock") && test.hear() == "go")) _exit(1);
        };
        const rt::CopyResult r = rt::restore_database(request);
        test.say(r.ok ? QByteArray("done") : "cannot restore: " + r.error.toUtf8());
        return 0;
    };
}

// Another counter's restore of a backup into the database's place (`request`), begun at the word:
// it says "ready", and at the word restores from its first look to its end.
OtherProgram another_counters_restore_at_the_word(rt::RestoreRequest request)
{
    return [request](support::Talk &test) {
        if (!(test.say("ready") && test.hear() == "go")) return 1;
        const rt::CopyResult r = rt::restore_database(request);
        test.say(r.ok ? QByteArray("done") : "cannot restore: " + r.error.toUtf8());
        return 0;
    };
}

// A counter's restore of `request` in a process of its own (support::Child), held at steps: at
// each step it first runs `at` (the disk failing from there on, say), then, where `held` names
// the step, says that word and goes on at the word "go". At its end it says "restored", or
// "failed: " and why.
using Held = std::map<rt::RestoreStep, QByteArray>;
std::function<int(support::Talk &)> held_restore(rt::RestoreRequest request, Held held,
                                                 std::function<void(rt::RestoreStep)> at = {})
{
    return [request, held, at](support::Talk &test) mutable {
        request.at = [&](rt::RestoreStep s) {
            if (at) at(s);
            const auto word = held.find(s);
            if (word != held.end() && !(test.say(word->second) && test.hear() == "go")) _exit(2);
        };
        const rt::CopyResult r = rt::restore_database(request);
        test.say(r.ok ? QByteArray("restored") : "failed: " + r.error.toUtf8());
        return 0;
    };
}

class RestorePlace : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        backup_ = backup_named("备份的", "现在");
        ASSERT_FALSE(backup_.isEmpty());
        // Larger than any file it is written over below (a write of it needs more room than
        // the file held), and of pages enough that half of them are many.
        ASSERT_EQ(with_journal_rows(backup_, 20000), "");
        // The program's own connection stays away: the restores below write into the file.
        rt::sqlca().disconnect();
        database_ = support::readFile(harness.database());
    }
    void TearDown() override
    {
        lay_out_data(database_);
        rt::sqlca().connect();
        Settings::TearDown();
    }

    // The restore of the backup, waiting for the lock no longer than kBusyMs.
    rt::RestoreRequest request() const
    {
        rt::RestoreRequest r = Settings::request(backup_);
        r.busyMs = support::wait_ms(kBusyMs);
        return r;
    }
    // What a database holds, as a program that opens it next reads it.
    std::string holding(const QString &file) const
    {
        return value_in(file, "select name || ' with ' || (select count(*) from lsz) || ' journal rows' from xtcs")
            .toStdString();
    }
    // Runs the restore in another process with room for files of no more than `room` bytes
    // (settingstest::room_for) from the step `from` on, or from before the restore begins. What
    // it told: "restored", "failed: <why>", or that it failed naming a safety copy.
    QByteArray restored_with_room(rlim_t room, std::optional<rt::RestoreStep> from)
    {
        rt::RestoreRequest asked = request();
        asked.at = [&](rt::RestoreStep s) {
            if (s == from) settingstest::room_for(room);
        };
        support::Child restore([&](support::Talk &test) {
            if (!from) settingstest::room_for(room);
            const rt::CopyResult r = rt::restore_database(asked);
            // A failed restore whose place is as it was names no safety copy: none stands.
            if (!r.ok && !r.safetyCopy.isEmpty())
                test.say("failed, naming the safety copy " + r.safetyCopy.toUtf8() + ": " + r.error.toUtf8());
            else test.say(r.ok ? QByteArray("restored") : "failed: " + r.error.toUtf8());
            return 0;
        });
        const QByteArray told = restore.talk().hear(support::wait_ms(kRestoreWaitMs));
        restore.stop();
        return told;
    }

    QString backup_;
    QByteArray database_; // the database as it stood after SetUp
};

// The database file cut short by its last page, beside a journal SQLite passes over: an empty
// one, one whose header is still zeros (a counter killed before its COMMIT leaves it so), or an
// empty log. No other program is on the file, and SQLite cannot read it (the journal puts no
// page back): the restore writes the backup at once, without waiting for a lock, and keeps the
// cut file byte for byte as the safety copy with the journal beside it, never played nor deleted.
// A journal SQLite does take for a save cut short is played and deleted by SQLite itself, which
// then refuses the file all the same: the file as SQLite left it is the safety copy.
TEST_F(RestorePlace, ACutFileBesideAJournalSQLiteSkipsIsRestoredAtOnce)
{
    const QByteArray held = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(held.isEmpty());
    ASSERT_EQ(held.left(8), QByteArray(8, '\0'));
    const QByteArray cut = cut_by_a_page(database_);
    const qint64 pageSize = page_size_of(database_);
    const struct {
        const char *what;
        const char *suffix; // the journal's, beside the database's name
        QByteArray journal;
        bool played; // SQLite plays it back and deletes it
    } cases[] = {
        {"an empty journal", "-journal", "", false},
        {"the journal of a save held before its commit", "-journal", held, false},
        {"an empty log", "-wal", "", false},
        {"a journal SQLite plays back", "-journal", journal_sqlite_plays(cut.size() / pageSize, pageSize), true},
    };
    const std::string restored = holding(backup_);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(cut));
        ASSERT_TRUE(support::writeFile(harness.database() + c.suffix, c.journal));
        const ino_t file = support::inode_of(harness.database());
        std::vector<rt::RestoreStep> told;
        rt::RestoreRequest asked = request();
        asked.at = [&](rt::RestoreStep s) { told.push_back(s); };

        const rt::CopyResult r = rt::restore_database(asked);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        if (!r.ok) continue;
        EXPECT_EQ(std::count(told.begin(), told.end(), rt::RestoreStep::WaitingForLock), 0);
        EXPECT_EQ(holding(harness.database()), restored);
        EXPECT_EQ(support::inode_of(harness.database()), file) << "another file in the database's place";
        EXPECT_EQ(r.safetyCopy.toStdString(), safety().toStdString());
        EXPECT_TRUE(support::readFile(safety()) == cut) << "the cut file is not the safety copy";
        QStringList kept = {"points", "safety.bak"};
        if (!c.played) {
            EXPECT_TRUE(support::readFile(safety() + c.suffix) == c.journal) << "the journal is not kept as it was";
            kept << QStringLiteral("safety.bak") + c.suffix;
        }
        EXPECT_EQ(data_folder(), kept.join(", ").toStdString());
    }
}

// A damaged file of some megabytes in the database's place, and a disk with room for no more
// bytes than it held once it has been emptied: the write of the larger backup fails, and the
// damaged bytes go back whole into the file, its journal back beside it, no safety copy nor any
// other file of the restore's left in data/. A retry on a full disk then finds what the first
// one found.
TEST_F(RestorePlace, ADamagedFileGoesBackWholeWhenTheWriteFindsNoRoom)
{
    ASSERT_EQ(with_journal_rows(harness.database(), 10000), "");
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray journal; // "" for none
    } cases[] = {
        {"text over the header of a database, its journal beside",
         text_over_the_header(support::readFile(harness.database())), journal},
        {"bytes of another kind", kStrayText.repeated(2 * 1024 * 1024 / kStrayText.size()), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.bytes.size(), 1024 * 1024);
        ASSERT_LT(c.bytes.size(), QFileInfo(backup_).size());
        ASSERT_TRUE(lay_out_data(c.bytes, c.journal));
        const std::string before = data_bytes();
        const QByteArray told = restored_with_room(rlim_t(c.bytes.size()), rt::RestoreStep::Emptied);
        EXPECT_TRUE(told.startsWith("failed: ")) << told.toStdString();
        EXPECT_EQ(data_bytes(), before);
    }
}

// A damaged file with the journal of a save and another program's log beside it, and a disk that
// fails the restore before the file is emptied: it refuses to cut the file (its truncate), or to
// move the log beside the safety copy once the journal has gone there. No other program is on the
// file. The restore is told failed for the disk, not for another program, and leaves data/ byte
// for byte as it found it: the file, its journal and its log where they stood, no safety copy.
TEST_F(RestorePlace, ARestoreTheDiskStopsBeforeItEmptiesTheFileLeavesThePlaceAsItWas)
{
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const QString points = QFileInfo(harness.database()).absoluteFilePath();
    const struct {
        const char *what;
        settingstest::DiskCall refused;
        QString on;
        QString told;
    } cases[] = {
        {"the file's truncate refused", settingstest::DiskCall::Truncate, points, "无法写入数据库文件: " + points},
        {"the log's move refused", settingstest::DiskCall::RenameFrom, points + "-wal", "无法移开: " + points + "-wal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(text_over_the_header(database_), journal));
        ASSERT_TRUE(support::writeFile(points + "-wal", "the log of another program's saves"));
        const std::string before = data_bytes();
        settingstest::refuse(c.refused, c.on);
        const rt::CopyResult r = rt::restore_database(request());
        settingstest::refuse_nothing();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.toStdString(), c.told.toStdString());
        EXPECT_EQ(r.safetyCopy.toStdString(), "");
        EXPECT_EQ(r.journals, QStringList());
        EXPECT_EQ(data_bytes(), before);
    }
}

// An empty database file with journals beside it: the journal of a save and another program's
// log. SQLite's rule for an empty database would delete them both (it takes them for a file's
// that is gone); they are kept byte for byte beside the safety copy (the empty file as it was),
// as beside a missing file, and the backup is written into the same empty file.
TEST_F(RestorePlace, AnEmptyFilesJournalsAreKeptAsBesideAMissingFile)
{
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray log = "the log of another program's saves";
    ASSERT_TRUE(lay_out_data("", journal));
    ASSERT_TRUE(support::writeFile(harness.database() + "-wal", log));
    const ino_t file = support::inode_of(harness.database());

    const rt::CopyResult r = rt::restore_database(request());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(holding(harness.database()), holding(backup_));
    EXPECT_EQ(support::inode_of(harness.database()), file) << "another file in the database's place";
    EXPECT_TRUE(support::readFile(safety() + "-journal") == journal) << "the journal is not kept as it was";
    EXPECT_TRUE(support::readFile(safety() + "-wal") == log) << "the log is not kept as it was";
    // The empty file is kept as what it was, the safety copy the journals stand beside.
    EXPECT_EQ(r.safetyCopy.toStdString(), safety().toStdString());
    EXPECT_EQ(QFileInfo(safety()).size(), 0);
    EXPECT_EQ(data_folder(), "points, safety.bak, safety.bak-journal, safety.bak-wal");
}

// Each step a restore takes is told once, in the order it takes them, whatever stands in the
// database's place: a database SQLite reads, a damaged file, no file, an empty file, a file cut
// short beside an empty journal. A file SQLite cannot read is locked before it is kept and
// emptied; where none stands, an empty file is made before it is locked.
TEST_F(RestorePlace, EachStepIsToldOnceWhateverStandsThere)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *journal; // an empty journal lies beside it; nullptr for none
        bool missing;
        const char *steps;
    } cases[] = {
        {"a database", database_, nullptr, false, "Copied Checked Upgraded Released Locked SafetyCopy HalfWritten Written"},
        {"a damaged file", text_over_the_header(database_), nullptr, false,
         "Copied Checked Upgraded Released Locked SafetyCopy Emptied HalfWritten Written"},
        {"no file", "", nullptr, true, "Copied Checked Upgraded Released SafetyCopy Emptied Locked HalfWritten Written"},
        {"an empty file", "", nullptr, false, "Copied Checked Upgraded Released Locked SafetyCopy HalfWritten Written"},
        {"a cut file beside an empty journal", cut_by_a_page(database_), "-journal", false,
         "Copied Checked Upgraded Released Locked SafetyCopy Emptied HalfWritten Written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(c.bytes));
        if (c.journal) {
            ASSERT_TRUE(support::writeFile(harness.database() + c.journal, ""));
        }
        if (c.missing) {
            ASSERT_TRUE(QFile::remove(harness.database()));
        }
        QStringList told;
        rt::RestoreRequest asked = request();
        asked.at = [&](rt::RestoreStep s) { told << name_of(s); };
        const rt::CopyResult r = rt::restore_database(asked);
        EXPECT_EQ(told_more_than_once(told), "");
        EXPECT_EQ(told.join(' ').toStdString(), c.steps) << r.error.toStdString();
    }
}

// What the restore made of the database's place at its first look turns out otherwise by its
// lock (another program wrote the file meanwhile, or SQLite refuses a file the look took for a
// database), and the restore moves to the other way of writing, once; it still tells each step
// once, in order, the wait for another program's lock once too. Another program that holds the
// lock acts while the restore waits for it:
// - a damaged file, and another counter's restore that holds it and writes its backup there: a
//   database by the restore's lock, written into as one (not emptied) and kept;
// - a database whose header says WAL mode and whose first page SQLite refuses when the restore
//   takes it back to the rollback journal: kept byte for byte, then emptied and written into;
// - a whole database beside a journal SQLite plays at the restore's lock, which gives the file a
//   page fewer than its header counts, so SQLite refuses it: kept as SQLite left it, emptied;
// - a database another program holding the lock writes text over: refused at the lock the same;
// - a database another program puts in WAL mode and saves into before the restore's lock: taken
//   back to the rollback journal after the lock, its save in the safety copy.
// Where no file stands, another counter's restore acts at a step of the restore's own instead:
// - just before the restore makes the file (SafetyCopy): its create finds the other's restored
//   database, which it looks at once more, keeps and writes into;
// - once the restore has made the empty file (Emptied): the other writes its backup into that
//   file, which the restore, under its lock, finds no longer empty, keeps and writes into.
// Each is restored in the same file (the one made there where none stood), with only the safety
// copy (and the other counter's) beside.
TEST_F(RestorePlace, EachStepIsToldOnceWhenTheRestoreMovesToAnotherWay)
{
    const QString otherBackup = folder("bak") + "/other.bak";
    ASSERT_TRUE(support::writeFile(otherBackup, database_));
    ASSERT_EQ(support::executeRaw(otherBackup, "update xtcs set name = '另一柜台的'"), "");
    const qint64 pageSize = page_size_of(database_);
    const QString points = harness.database();
    const char *waited = "Copied Checked Upgraded Released WaitingForLock Locked SafetyCopy HalfWritten Written";
    const char *emptied = "Copied Checked Upgraded Released Locked SafetyCopy Emptied HalfWritten Written";
    const struct {
        const char *what;
        QByteArray bytes;   // what stands in the database's place
        QByteArray journal; // its rollback journal; "" for none
        OtherProgram other; // holds the lock and acts when the restore waits for it; none when empty
        const char *steps;
        QByteArray kept;   // the safety copy's bytes, when it holds what SQLite refused
        const char *shop;  // else the shop of the database it holds, in the rollback journal
        const char *after; // data/ afterwards
        bool missing = false;   // no file stands there at all
        rt::RestoreStep actsAt = rt::RestoreStep::WaitingForLock;   // when the other program acts
        const char *ready = "holds the lock";                       // what it says when it is ready
    } cases[] = {
        {"a damaged file another counter's restore writes its backup into", text_over_the_header(database_), "",
         another_counters_restore(support::restore_request(points, otherBackup, harness.path("data/other.bak"))),
         waited, "", "另一柜台的", "other.bak, points, safety.bak"},
        {"a database in WAL mode whose first page SQLite refuses", in_wal_mode_with_a_damaged_first_page(database_), "",
         nullptr, emptied, in_wal_mode_with_a_damaged_first_page(database_), nullptr, "points, safety.bak"},
        {"a whole database beside a journal that gives it a page fewer", database_,
         journal_sqlite_plays(database_.size() / pageSize - 1, pageSize), nullptr, emptied, cut_by_a_page(database_),
         nullptr, "points, safety.bak"},
        {"a database another program writes text over", database_, "", a_save_held(points, "", kStrayText),
         "Copied Checked Upgraded Released WaitingForLock Locked SafetyCopy Emptied HalfWritten Written",
         text_over_the_header(database_), nullptr, "points, safety.bak"},
        {"a database another program puts in WAL mode and saves into", database_, "",
         a_save_held(points, "PRAGMA journal_mode = WAL; update xtcs set name = '另一程序的'"), waited, "",
         "另一程序的", "points, safety.bak"},
        {"no file, and another counter's restore makes one before the restore does", "", "",
         another_counters_restore_at_the_word(support::restore_request(points, otherBackup, harness.path("data/other.bak"))),
         "Copied Checked Upgraded Released SafetyCopy Locked HalfWritten Written", "", "另一柜台的", "points, safety.bak",
         true, rt::RestoreStep::SafetyCopy, "ready"},
        {"no file, and another counter's restore writes into the file the restore made", "", "",
         another_counters_restore_at_the_word(support::restore_request(points, otherBackup, harness.path("data/other.bak"))),
         "Copied Checked Upgraded Released SafetyCopy Emptied Locked HalfWritten Written", "", "另一柜台的",
         "other.bak, points, safety.bak", true, rt::RestoreStep::Emptied, "ready"},
    };
    const std::string restored = holding(backup_);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(c.bytes, c.journal));
        if (c.missing) {
            ASSERT_TRUE(QFile::remove(points));
        }
        const ino_t file = c.missing ? 0 : support::inode_of(points);
        std::optional<support::Child> other;
        if (c.other) {
            other.emplace(c.other);
            ASSERT_EQ(other->talk().hear(), c.ready);
        }
        QStringList told;
        QByteArray otherSaid;
        rt::RestoreRequest asked = request();
        // The other program acts while the restore waits: the wait outlasts what it does.
        asked.busyMs = support::line_wait_ms();
        asked.at = [&](rt::RestoreStep s) {
            told << name_of(s);
            if (s == c.actsAt && other && other->talk().say("go")) otherSaid = other->talk().hear(support::wait_ms(kRestoreWaitMs));
        };

        const rt::CopyResult r = rt::restore_database(asked);
        if (other) {
            EXPECT_EQ(otherSaid, "done");
            other->stop();
        }
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(told_more_than_once(told), "");
        EXPECT_EQ(told.join(' ').toStdString(), c.steps);
        EXPECT_EQ(holding(points), restored);
        EXPECT_EQ(journal_kept_by(support::readFile(points)), "rollback journal");
        if (!c.missing) {
            EXPECT_EQ(support::inode_of(points), file) << "another file in the database's place";
        }
        EXPECT_EQ(r.safetyCopy.toStdString(), safety().toStdString());
        const QByteArray kept = support::readFile(safety());
        if (c.shop) {
            EXPECT_EQ(value_in(safety(), "select name from xtcs").toStdString(), c.shop);
            EXPECT_EQ(journal_kept_by(kept), "rollback journal");
        } else {
            EXPECT_TRUE(kept == c.kept) << "the safety copy is not the file SQLite refused";
        }
        EXPECT_EQ(data_folder(), c.after);
    }
}

// Two counters restore at once: A's restore holds the database's lock and then fails (the disk
// refuses to cut the damaged file, or finds no room for the write), while B's restore waits for
// that lock. A let go of the lock when it failed, and takes it again to put the place back; which
// of the two takes it first is made certain here, each order in turn: A is held once it has let
// go, or B once it has begun to wait. Whatever the order, B told restored means data/points holds
// B's backup with neither old journal beside it, and what stood there before (the damaged file
// and its journals; the journal lying where no file stood) is whole in some file of data/. A,
// told failed, never writes its old bytes over a database B was told is restored, nor puts its
// journals beside it; when A goes first over a file that stood there, it leaves data/ as it found
// it.
TEST_F(RestorePlace, ARestoreToldDoneStaysDoneWhenAnotherFailsBesideIt)
{
    const QString theirs = harness.path("bak/b.bak");
    ASSERT_TRUE(rt::backup_database(harness.database(), theirs).ok);
    ASSERT_EQ(support::executeRaw(theirs, "update xtcs set name = 'B'"), "");
    // A's backup: larger than the damaged file, so that its write needs more room than it held.
    const QString mine = harness.path("bak/a-larger.bak");
    ASSERT_TRUE(rt::backup_database(harness.database(), mine).ok);
    ASSERT_EQ(with_journal_rows(mine, 3000), "");
    ASSERT_GT(QFileInfo(mine).size(), database_.size());
    const QByteArray damaged = text_over_the_header(database_);
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray log = "the log of another program's saves";
    const QString points = harness.database();
    const struct {
        const char *what;
        QByteArray bytes;            // what stands in the database's place
        bool missing;                // nothing does: the journal lies there alone
        QByteArray journal, log;     // beside it ("" for none)
        rt::RestoreStep holds;       // where A holds the lock, the disk failing from then on
        std::function<void()> fails; // how the disk fails A
    } cases[] = {
        {"a damaged file beside its journal and log, its truncate refused", damaged, false, journal, log,
         rt::RestoreStep::Locked, [&] { settingstest::refuse(settingstest::DiskCall::Truncate, points); }},
        {"a damaged file, no room for the write", damaged, false, "", "", rt::RestoreStep::Emptied,
         [&] { settingstest::room_for(rlim_t(damaged.size())); }},
        {"no file, a journal lying there, no room for the write", "", true, "the journal of a file that is gone", "",
         rt::RestoreStep::Locked, [] { settingstest::room_for(0); }},
    };
    const auto inData = [&](const QByteArray &bytes) {
        for (const QString &f : data_files())
            if (support::readFile(harness.path("data/" + f)) == bytes) return true;
        return false;
    };
    for (const auto &c : cases) {
        for (const bool otherFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (otherFirst ? ", B first" : ", A's undo first"));
            ASSERT_TRUE(lay_out_data(c.bytes, c.journal));
            if (!c.log.isEmpty()) {
                ASSERT_TRUE(support::writeFile(points + "-wal", c.log));
            }
            if (c.missing) {
                ASSERT_TRUE(QFile::remove(points));
            }
            const std::string before = data_bytes();
            rt::RestoreRequest first = request();
            first.source = mine;
            first.busyMs = support::wait_ms(rt::Transaction::kDefaultBusyWaitMs);
            Held heldA = {{c.holds, "holds the lock"}};
            if (otherFirst) heldA[rt::RestoreStep::Undoing] = "let go";
            support::Child a(held_restore(first, heldA, [&](rt::RestoreStep s) {
                if (s == c.holds) c.fails();
            }));
            ASSERT_EQ(a.talk().hear(), "holds the lock");
            rt::RestoreRequest second = first;
            second.source = theirs;
            second.safetyCopy = harness.path("data/b-safety.bak");
            support::Child b(held_restore(second, {{rt::RestoreStep::WaitingForLock, "waits for the lock"}}));
            ASSERT_EQ(b.talk().hear(), "waits for the lock");
            ASSERT_TRUE(a.talk().say("go"));
            QByteArray toldA, toldB;
            if (otherFirst) {
                // A has let go and waits; B, waiting no more, takes the lock and ends.
                ASSERT_EQ(a.talk().hear(support::wait_ms(kRestoreWaitMs)), "let go");
                ASSERT_TRUE(b.talk().say("go"));
                toldB = b.talk().hear(support::wait_ms(kRestoreWaitMs));
                ASSERT_TRUE(a.talk().say("go"));
                toldA = a.talk().hear(support::wait_ms(kRestoreWaitMs));
            } else {
                // B waits and looks at the lock no more until A has ended.
                toldA = a.talk().hear(support::wait_ms(kRestoreWaitMs));
                if (!c.missing) {
                    EXPECT_EQ(data_bytes(false), before) << toldA.toStdString();
                }
                ASSERT_TRUE(b.talk().say("go"));
                toldB = b.talk().hear(support::wait_ms(kRestoreWaitMs));
            }
            a.stop();
            b.stop();
            EXPECT_TRUE(toldA.startsWith("failed: ")) << toldA.toStdString();
            // Where A made the file, it calls it left empty only while it is.
            if (c.missing) {
                EXPECT_TRUE(toldA.contains(otherFirst ? "; 恢复时创建的数据库文件已被另一程序写入: "
                                                      : "; 恢复时创建的空数据库文件留在原处: "))
                    << toldA.toStdString();
            }
            EXPECT_EQ(toldB, "restored");
            if (toldB == "restored") {
                EXPECT_EQ(holding(points), holding(theirs)) << toldA.toStdString();
                EXPECT_FALSE(QFileInfo::exists(points + "-journal") || QFileInfo::exists(points + "-wal"))
                    << "an old journal beside the restored database: " << data_folder();
            }
            for (const QByteArray &old : {c.bytes, c.journal, c.log}) {
                if (!old.isEmpty()) {
                    EXPECT_TRUE(inData(old)) << "what stood there is whole in no file of data/: " << data_folder();
                }
            }
        }
    }
}

// Where no file stood (a journal lying there), A's restore makes an empty file to write into, and
// its write finds no room. A third program opened the made file meanwhile (a start that finds it
// empty does, and waits for the lock), and B's restore waits for A's lock. A leaves the file it
// made where it stands, empty, as every failed restore does: a program holding a file gone from
// its name would, at its next read, take the journal of B's write into a new file under that
// name for a crash's leftover beside an empty database, and delete it. The third program reads
// again while B is half way through its write; B is told restored, its backup in place, and the
// journal that lay there is whole in some file of data/.
TEST_F(RestorePlace, AFileMadeWhereNoneStoodStaysWhileAnotherProgramHasItOpen)
{
    const QString theirs = harness.path("bak/b.bak");
    ASSERT_TRUE(rt::backup_database(harness.database(), theirs).ok);
    ASSERT_EQ(support::executeRaw(theirs, "update xtcs set name = 'B'"), "");
    const QString points = harness.database();
    const QByteArray journal = "the journal of a file that is gone";
    ASSERT_TRUE(lay_out_data("", journal));
    ASSERT_TRUE(QFile::remove(points));

    rt::RestoreRequest first = request();
    first.busyMs = support::wait_ms(rt::Transaction::kDefaultBusyWaitMs);
    support::Child a(held_restore(first, {{rt::RestoreStep::Locked, "holds the lock"}}, [](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Locked) settingstest::room_for(0);
    }));
    ASSERT_EQ(a.talk().hear(), "holds the lock");
    support::Child third([file = QFile::encodeName(points)](support::Talk &test) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
        test.say("opened");
        if (test.hear() != "read") return 1;
        const int rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        test.say(rc == SQLITE_OK ? QByteArray("read") : QByteArray(sqlite3_errmsg(db)));
        test.hear();   // holds the file until the test ends it
        sqlite3_close(db);
        return 0;
    });
    ASSERT_EQ(third.talk().hear(), "opened");
    rt::RestoreRequest second = first;
    second.source = theirs;
    second.safetyCopy = harness.path("data/b-safety.bak");
    support::Child b(held_restore(
        second, {{rt::RestoreStep::WaitingForLock, "waits for the lock"}, {rt::RestoreStep::HalfWritten, "half written"}}));
    ASSERT_EQ(b.talk().hear(), "waits for the lock");

    ASSERT_TRUE(a.talk().say("go"));
    const QByteArray toldA = a.talk().hear(support::wait_ms(kRestoreWaitMs));
    EXPECT_TRUE(toldA.startsWith("failed: ") && toldA.contains("; 恢复时创建的空数据库文件留在原处: "))
        << toldA.toStdString();
    EXPECT_TRUE(QFileInfo::exists(points) && QFileInfo(points).size() == 0) << "A left no empty file where it made one";
    ASSERT_TRUE(b.talk().say("go"));
    ASSERT_EQ(b.talk().hear(support::wait_ms(kRestoreWaitMs)), "half written");
    ASSERT_TRUE(third.talk().say("read"));
    const QByteArray read = third.talk().hear();
    ASSERT_TRUE(b.talk().say("go"));
    const QByteArray toldB = b.talk().hear(support::wait_ms(kRestoreWaitMs));
    third.stop();
    a.stop();
    b.stop();
    EXPECT_EQ(toldB, "restored") << "A: " << toldA.toStdString() << "; the third program's read: " << read.toStdString();
    EXPECT_EQ(holding(points), holding(theirs));
    bool kept = false;
    for (const QString &f : data_files()) kept = kept || support::readFile(harness.path("data/" + f)) == journal;
    EXPECT_TRUE(kept) << "the journal that lay there is whole in no file of data/: " << data_folder();
}

// Two counters restore over a missing file. A made the empty file to write into; before A takes
// its lock, B finds that file, writes its backup into it and is told done, and B's operator
// saves. A looks at the file it made under its lock, finds it no longer empty and keeps it as its
// safety copy before it writes its own backup: both are told done, and B's restore with the save
// stands whole in a file of data/.
TEST_F(RestorePlace, ARestoreKeepsWhatAnotherWroteIntoTheFileItMade)
{
    const QString theirs = harness.path("bak/b.bak");
    ASSERT_TRUE(rt::backup_database(harness.database(), theirs).ok);
    ASSERT_EQ(support::executeRaw(theirs, "update xtcs set name = 'B'"), "");
    const QString points = harness.database();
    ASSERT_TRUE(lay_out_data(""));
    ASSERT_TRUE(QFile::remove(points));
    support::Child a(held_restore(request(), {{rt::RestoreStep::Emptied, "made the file"}}));
    ASSERT_EQ(a.talk().hear(), "made the file");
    ASSERT_EQ(QFileInfo(points).size(), 0);
    rt::RestoreRequest second = request();
    second.source = theirs;
    second.safetyCopy = harness.path("data/b-safety.bak");
    const rt::CopyResult b = rt::restore_database(second);
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    ASSERT_EQ(support::executeRaw(points, "update xtcs set name = 'B 之后保存'; "
                                          "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz) "
                                          "values ('2013-03-05 09:08:00', 2, '000001', '张三', 10, 10, 0)"),
              "");
    ASSERT_EQ(value_in(points, "select count(*) from lsz").toInt(), value_in(theirs, "select count(*) from lsz").toInt() + 1);
    const std::string saved = holding(points);
    ASSERT_TRUE(a.talk().say("go"));
    const QByteArray toldA = a.talk().hear(support::wait_ms(kRestoreWaitMs));
    a.stop();
    EXPECT_EQ(toldA, "restored");
    EXPECT_EQ(holding(points), holding(backup_));
    bool kept = false;
    for (const QString &f : data_files())
        kept = kept || (f != "points" && !f.endsWith("-journal") && holding(harness.path("data/" + f)) == saved);
    EXPECT_TRUE(kept) << "B's restore and the save after it are whole in no file of data/: " << data_folder();
}

// A restore over a damaged file has emptied it and writes into it when a hand renames an empty
// file over the database's name; then the write finds no room. The file the restore emptied is
// no longer in the database's place: the damaged bytes stay in the safety copy, and none of them
// is written into the file that stands there now, which stays as it was put there.
TEST_F(RestorePlace, AFileRenamedOverTheEmptiedOneGetsNoneOfTheOldBytes)
{
    const QByteArray damaged = text_over_the_header(database_);
    ASSERT_TRUE(lay_out_data(damaged));
    const QString points = harness.database();
    support::Child restore(held_restore(request(), {{rt::RestoreStep::Emptied, "emptied"}}, [&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Emptied) settingstest::room_for(rlim_t(damaged.size()));
    }));
    ASSERT_EQ(restore.talk().hear(), "emptied");
    const QString other = harness.path("data/other");
    ASSERT_TRUE(support::writeFile(other, ""));
    const ino_t put = support::inode_of(other);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(points).constData()), 0);
    ASSERT_TRUE(restore.talk().say("go"));
    const QByteArray told = restore.talk().hear(support::wait_ms(kRestoreWaitMs));
    restore.stop();
    EXPECT_TRUE(told.startsWith("failed: ") && told.endsWith("; 原数据库文件保存在 " + QFile::encodeName(safety())))
        << told.toStdString();
    EXPECT_EQ(support::inode_of(points), put);
    EXPECT_EQ(QFileInfo(points).size(), 0) << told.toStdString();
    EXPECT_TRUE(support::readFile(safety()) == damaged) << "the damaged bytes are not whole in the safety copy";
}

// A database whose header gives write version 2 and read version 1: SQLite reads and writes it
// with the rollback journal (only a read version of 2 is WAL mode). A restore over it, a restore
// of a backup so made and a compaction of it each go through at once, never waiting for a lock
// no other program holds nor taking the file for one in WAL mode.
TEST_F(RestorePlace, AWriteVersionOfTwoIsNoWalDatabase)
{
    const auto writeVersionTwo = [](QByteArray bytes) {
        bytes[18] = 2;
        return bytes;
    };
    const QByteArray inPlace = writeVersionTwo(database_);
    const QString backupSo = harness.path("bak/write-version-2.bak");
    ASSERT_TRUE(support::writeFile(backupSo, writeVersionTwo(support::readFile(backup_))));
    const struct {
        const char *what;
        QByteArray database;
        QString backup;   // empty: the database is compacted
    } cases[] = {
        {"a restore over such a database", inPlace, backup_},
        {"a restore of such a backup", database_, backupSo},
        {"a compaction of such a database", inPlace, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(c.database));
        const std::string before = holding(harness.database());
        QStringList told;
        rt::CopyResult r;
        if (c.backup.isEmpty()) {
            r = rt::compact_database(harness.database(), harness.path("data/compacted"), support::wait_ms(kBusyMs),
                                     [&](rt::CompactStep s) { told << QString::number(int(s)); });
            EXPECT_EQ(told.join(' ').toStdString(),
                      QStringLiteral("%1 %2 %3")
                          .arg(int(rt::CompactStep::Checked))
                          .arg(int(rt::CompactStep::LetGo))
                          .arg(int(rt::CompactStep::Written))
                          .toStdString());
            QFile::remove(harness.path("data/compacted"));
            EXPECT_EQ(holding(harness.database()), before);
        } else {
            rt::RestoreRequest asked = Settings::request(c.backup);
            asked.busyMs = support::wait_ms(kBusyMs);
            asked.at = [&](rt::RestoreStep s) { told << name_of(s); };
            r = rt::restore_database(asked);
            EXPECT_EQ(told.join(' ').toStdString(), "Copied Checked Upgraded Released Locked SafetyCopy HalfWritten Written");
            EXPECT_EQ(holding(harness.database()), holding(backup_));
            EXPECT_TRUE(support::readFile(safety()) == c.database) << "the replaced file is not the safety copy";
        }
        EXPECT_TRUE(r.ok) << r.error.toStdString();
    }
}

// Where no file stood, the restore makes an empty file to write into, and before it locks that
// file a hand moves it away. No restore takes a file away, so it is another's doing: the restore
// is refused as for a file moved away, in those words, and makes no file again in its place.
TEST_F(RestorePlace, AMadeFileMovedAwayBeforeTheLockIsRefusedAsMovedAway)
{
    ASSERT_TRUE(lay_out_data(""));
    ASSERT_TRUE(QFile::remove(harness.database()));
    const QString points = QFileInfo(harness.database()).absoluteFilePath();
    const QString moved = harness.path("data/moved");
    rt::RestoreRequest asked = request();
    bool movedAway = false;
    asked.at = [&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Emptied) movedAway = QFile::rename(points, moved);
    };
    const rt::CopyResult r = rt::restore_database(asked);
    ASSERT_TRUE(movedAway);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("数据库文件已被移走: " + points + "; ")) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(points)) << "a file made again in its place: " << data_folder();
    EXPECT_EQ(QFileInfo(moved).size(), 0);
}

// Where no database file stands, a journal lying there: the restore moves the journal aside and
// makes an empty file to write into, and the disk will not flush that file. The restore fails
// and says so; the file it made stays, empty (the start refuses it), and the journal stays whole
// under the safety copy's name, which the result names: beside the empty file SQLite would
// delete it.
TEST_F(RestorePlace, AFileMadeWhereNoneStoodStaysWhenItCannotBeFlushed)
{
    const QByteArray journal = "the journal of a file that is gone";
    ASSERT_TRUE(lay_out_data(""));
    ASSERT_TRUE(QFile::remove(harness.database()));
    ASSERT_TRUE(support::writeFile(harness.database() + "-journal", journal));
    settingstest::refuse(settingstest::DiskCall::Flush, harness.database());
    const rt::CopyResult r = rt::restore_database(request());
    settingstest::refuse_nothing();
    EXPECT_FALSE(r.ok);
    const QString points = QFileInfo(harness.database()).absoluteFilePath();
    EXPECT_EQ(r.error.toStdString(),
              ("无法创建数据库文件: " + points + "; 恢复时创建的空数据库文件留在原处: " + points).toStdString());
    EXPECT_EQ(data_folder(), "points, safety.bak-journal");
    EXPECT_EQ(QFileInfo(harness.database()).size(), 0);
    EXPECT_TRUE(support::readFile(safety() + "-journal") == journal);
    EXPECT_EQ(r.journals, QStringList{safety() + "-journal"});
    EXPECT_TRUE(r.safetyCopy.isEmpty()) << "no file stood there to be kept";
}

// Where no file stood (a journal lying there), the restore makes an empty file and its write
// finds no room. Another program opens data/points just as the failed write has let go of the
// lock, before the restore's undo, and then reads it. The journal that lay there stays whole in
// data/, and the made file stays where it was made, empty: a program that had a file gone from
// its name would delete the journal beside the next file made there, at its first read, for a
// leftover beside an empty database.
TEST_F(RestorePlace, AJournalThatLayWhereNoFileStoodOutlivesAnOpenAsTheRestoreFails)
{
    const QString points = harness.database();
    const QByteArray journal = "the journal of a file that is gone";
    ASSERT_TRUE(lay_out_data("", journal));
    ASSERT_TRUE(QFile::remove(points));
    support::Child restore(held_restore(request(), {{rt::RestoreStep::Undoing, "let go"}}, [](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Locked) settingstest::room_for(0);
    }));
    ASSERT_EQ(restore.talk().hear(support::wait_ms(kRestoreWaitMs)), "let go");
    support::Child other([file = QFile::encodeName(points)](support::Talk &test) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            test.say(QByteArray("cannot open: ") + sqlite3_errmsg(db));
            return 2;
        }
        test.say("opened");
        if (test.hear() != "read") return 1;
        const int rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        test.say(rc == SQLITE_OK ? QByteArray("read") : QByteArray(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return 0;
    });
    ASSERT_EQ(other.talk().hear(), "opened");
    ASSERT_TRUE(restore.talk().say("go"));
    const QByteArray told = restore.talk().hear(support::wait_ms(kRestoreWaitMs));
    ASSERT_TRUE(other.talk().say("read"));
    const QByteArray read = other.talk().hear();
    restore.stop();
    other.stop();
    EXPECT_TRUE(told.startsWith("failed: ") && told.contains("; 恢复时创建的空数据库文件留在原处: ")) << told.toStdString();
    EXPECT_EQ(read, "read");
    EXPECT_TRUE(QFileInfo::exists(points) && QFileInfo(points).size() == 0)
        << "the made file is not where it was made, empty: " << data_folder() << "; " << told.toStdString();
    bool kept = false;
    for (const QString &f : data_files()) kept = kept || support::readFile(harness.path("data/" + f)) == journal;
    EXPECT_TRUE(kept) << "the journal that lay there is whole in no file of data/: " << data_folder() << "; "
                      << told.toStdString();
}

// A disk with no room at all from before the restore begins, under a database or a damaged file
// beside its journal: the restore fails, and data/ is as it was, not a file more (not even the
// list of copies in the making), none less and none changed.
TEST_F(RestorePlace, ARestoreWithNoRoomAtAllLeavesNothingInData)
{
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const struct {
        const char *what;
        QByteArray bytes;
        QByteArray journal;
    } cases[] = {
        {"a database", database_, ""},
        {"a damaged file beside its journal", text_over_the_header(database_), journal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(c.bytes, c.journal));
        const std::string before = data_bytes();
        const QByteArray told = restored_with_room(0, std::nullopt);
        EXPECT_TRUE(told.startsWith("failed: ")) << told.toStdString();
        EXPECT_EQ(data_bytes(), before);
    }
}

} // namespace
