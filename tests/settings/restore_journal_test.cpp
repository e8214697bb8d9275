// A restore while other programs have the database open, and another counter's save right
// after it. SQLite finds a save's rollback journal by the database's name: a program still
// holding a file the restore put aside would take the journal of a save in the restored file
// for one a crash left, play it back into its own file and delete it, and that save's COMMIT
// would fail with its rows in the file, so the operator would post them again. A program open
// on the file before the restore reads the restored rows, and the save beside it is committed
// once and told so, also when the file it had open was damaged since (a file SQLite cannot
// read is written in place all the same, never replaced).
#include "settings_fixture.h"

#include "core/change.h"
#include "runtime/dbcopy.h"
#include "support/held_restore.h"
#include "support/talking_child.h"

#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using settingstest::Settings;

// The test's words to the first program, each at its moment.
const QByteArray kRestoreHolds = "the restore holds the lock";
const QByteArray kThirdHolds = "the third holds its save";
const QByteArray kThirdCommitted = "the third has committed";

// What a save tells: committed, or its failure in the database's words and code.
QByteArray outcome_of(Change &save, bool committed)
{
    if (committed) return "committed";
    return ("failed: " + save.error_text() + " (" + QString::number(save.error_code()) + ")").toUtf8();
}

// One save of a counter through the program's connection: a journal row with `mark` and ten
// points to member 000009, whom only the backup has (a save on any other file finds no row).
bool post(Change &save, const char *mark)
{
    return save.exec("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                     "('2013-03-05 09:00:00', 2, '000009', 'x', 10, 0, :mark)",
                     {{"mark", QString::fromLatin1(mark)}})
           && save.exec("update sell_user set ye = ye + 10 where id = '000009'", {}, Rows::One);
}

// A report tool: a plain SQLite connection that read the database before the restore and holds
// no lock since; it reads again once the third program holds its save.
int report_tool(const QByteArray &database, support::Talk &test)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(database.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
    const auto shop_name = [db]() -> QByteArray {
        sqlite3_stmt *read = nullptr;
        QByteArray seen;
        if (sqlite3_prepare_v2(db, "select name from xtcs", -1, &read, nullptr) == SQLITE_OK
            && sqlite3_step(read) == SQLITE_ROW)
            seen = "reads " + QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)));
        else
            seen = "cannot read: " + QByteArray(sqlite3_errmsg(db)) + " ("
                   + QByteArray::number(sqlite3_extended_errcode(db)) + ")";
        sqlite3_finalize(read);
        return seen;
    };
    test.say(shop_name());
    if (test.hear() != kRestoreHolds) return 1;
    test.say("holds no lock");
    if (test.hear() != kThirdHolds) return 1;
    test.say(shop_name());
    if (test.hear() != kThirdCommitted) return 1;
    test.say("ended");
    sqlite3_close(db);
    return 0;
}

// SQLite's busy handler of the waiting save: each turn of the wait tells the test and goes on
// only at its word.
int wait_at_the_tests_word(void *test, int)
{
    auto &talk = *static_cast<support::Talk *>(test);
    talk.say("waits for the lock");
    const QByteArray word = talk.hear();
    return word == kThirdHolds || word == kThirdCommitted;
}

// This program, connected before the restore: its save begins while the restore holds the lock
// and waits for it, each turn of the wait held until the test's word (once the restore has
// ended and the third program holds its save, then once the third has committed).
int waiting_save(support::Talk &test)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.connect();
    if (sqlca.sqlcode != 0) return 2;
    sqlite3_busy_handler(sqlca.handle(), &wait_at_the_tests_word, &test);
    test.say("connected");
    if (test.hear() != kRestoreHolds) return 1;
    Change save;
    post(save, "first");
    test.say(outcome_of(save, save.commit(Change::DatabaseBox::ShownByCaller)));
    return 0;
}

// The third program: a counter that connects after the restore and begins a save, held before
// its COMMIT at the test's word. Its journal's header is written whole at its first write
// (synchronous off), so from then on the journal lies beside the file as a writer's does.
int third_counter(support::Talk &test)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.connect();
    sqlca.execute("PRAGMA synchronous = OFF");
    if (sqlca.sqlcode != 0) {
        test.say("cannot turn synchronous writes off: " + sqlca.sqlerrtext.toUtf8());
        return 2;
    }
    Change save;
    test.say(post(save, "third") ? QByteArray("holds its save") : outcome_of(save, false));
    if (test.hear() != "commit") return 1;
    test.say(outcome_of(save, save.commit(Change::DatabaseBox::ShownByCaller)));
    return 0;
}

// Bytes written over the database file where it lies, as a stray program writes them while
// counters run: the file stays the one every program has open, and SQLite can no longer read it.
struct Damage {
    const char *what;
    qint64 at;
    QByteArray bytes;
};
const Damage kDamages[] = {
    {"an undamaged file", 0, {}},
    {"text over the header", 0, QByteArrayLiteral("卡号,姓名,积分\r\n000009,x,100\r\n")},
    {"a page size SQLite refuses", 16, QByteArrayLiteral("\x03\xe8")},   // 1000, no power of two
};

bool damage(const QString &file, const Damage &d)
{
    QFile f(file);
    return d.bytes.isEmpty() || (f.open(QIODevice::ReadWrite) && f.seek(d.at) && f.write(d.bytes) == d.bytes.size());
}

class RestoreAndAnotherCountersSave : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        run("update xtcs set name = 'new'");
        support::member("000009").set("ye", rt::Decimal(100)).insert();
        backup_ = folder("bak") + "/new.bak";
        ASSERT_TRUE(rt::backup_database(harness.database(), backup_).ok);
        run("delete from sell_user where id = '000009'");
        run("update xtcs set name = 'old'");
        // No connection may cross a fork: every program below is a process of its own.
        rt::sqlca().disconnect();
        old_ = support::readFile(harness.database());
    }
    // The live file as it was before the restore, alone in data/.
    void put_old_back()
    {
        ASSERT_TRUE(support::writeFile(harness.database(), old_));
        for (const QString &f : QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden))
            if (f != "points") QFile::remove(harness.path("data/" + f));
    }
    // The first bytes of the journal beside the database: SQLite's journal header.
    QByteArray journal_header() const { return support::readFile(harness.database() + "-journal").left(8); }

    QString backup_;
    QByteArray old_;
};

TEST_F(RestoreAndAnotherCountersSave, AProgramOpenBeforeTheRestoreReadsTheRestoredFileAndSpoilsNoSave)
{
    const QByteArray database = QFile::encodeName(harness.database());
    const struct {
        const char *first; // the first program, open on the database before the restore
        std::function<int(support::Talk &)> program;
        // What it tells: before the restore, while the restore holds the lock, once the third
        // program holds its save, once the third has committed.
        std::vector<std::string> told;
        // The marked journal rows in the order they were posted, and the balance of the member
        // only the backup has.
        const char *held;
    } cases[] = {
        {"a report tool that read the file before the restore",
         [&](support::Talk &test) { return report_tool(database, test); },
         {"reads old", "holds no lock", "reads new", "ended"},
         "third / 110"},
        {"this program's save that waited for the lock the restore held",
         &waiting_save,
         {"connected", "waits for the lock", "waits for the lock", "committed"},
         "third, first / 120"},
    };
    for (const auto &c : cases) {
        for (const Damage &d : kDamages) {
            SCOPED_TRACE(std::string(c.first) + ", " + d.what);
            put_old_back();
            const ino_t file = support::inode_of(harness.database());
            support::Child first(c.program);
            const auto heard = [](support::Child &program) { return program.talk().hear().toStdString(); };
            std::vector<std::string> told{heard(first)};
            // Damaged once the first program has read it.
            ASSERT_TRUE(damage(harness.database(), d));
            const QByteArray found = support::readFile(harness.database());
            {
                // The second program: a real restore of the backup, held once it has the lock.
                support::HeldRestore restore(
                    support::restore_request(harness.database(), backup_, harness.path("data/safety.bak")));
                ASSERT_TRUE(restore.holding());
                first.talk().say(kRestoreHolds);
                told.push_back(heard(first));
                ASSERT_TRUE(restore.finish());
            }
            support::Child third(&third_counter);
            ASSERT_EQ(heard(third), "holds its save");
            ASSERT_EQ(journal_header().toHex(), "d9d505f920a163d7") << "the third's journal does not look like a writer's";
            first.talk().say(kThirdHolds);
            told.push_back(heard(first));
            third.talk().say("commit");
            EXPECT_EQ(heard(third), "committed");
            first.talk().say(kThirdCommitted);
            told.push_back(heard(first));
            EXPECT_EQ(told, c.told);

            EXPECT_FALSE(QFile::exists(harness.database() + "-journal"));
            EXPECT_EQ(committed("PRAGMA integrity_check").toStdString(), "ok");
            EXPECT_EQ(committed("select count(*) from lsz where jfsp = 'third'").toStdString(), "1");
            EXPECT_EQ(committed("select (select group_concat(jfsp, ', ') from (select jfsp from lsz where jfsp in "
                                "('first', 'third') order by lsh)) || ' / ' || ye from sell_user where id = '000009'")
                          .toStdString(),
                      c.held);
            EXPECT_EQ(support::inode_of(harness.database()), file);
            EXPECT_TRUE(support::readFile(harness.path("data/safety.bak")) == found)
                << "the safety copy is not the file as the restore found it";
        }
    }
}

} // namespace
