// The string cipher, the work-state names and the compaction of the database file.
#include "app_fixture.h"

#include "app/check_table.h"
#include "app/compact_db.h"
#include "app/database_check.h"
#include "core/get_jdbz.h"
#include "core/string_cipher.h"
#include "runtime/copy_list.h"
#include "runtime/dbcopy.h"
#include "support/damaged_pages.h"
#include "support/files.h"
#include "support/held_restore.h"
#include "support/long_lock.h"
#include "support/talking_child.h"
#include "support/wal_save.h"
#include "support/waits.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

TEST(StringCipher, EveryTextComesBackFromItsCipherText)
{
    const char *texts[] = {"", "secret", " blanks kept ", "短信密码123", "a\tb\nc"};
    for (const char *t : texts) {
        const QString plain = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        const QString enciphered = set_dbpwd(plain);
        EXPECT_EQ(enciphered, set_dbpwd(plain));   // the same every time
        if (!plain.isEmpty()) {
            EXPECT_FALSE(enciphered.contains(plain));
        }
        EXPECT_EQ(get_dbpwd(enciphered), plain);
        // What the SMS window stores, the trimmed text, reads back as well.
        EXPECT_EQ(get_dbpwd(enciphered.trimmed()), plain);
    }
    EXPECT_EQ(set_dbpwd(QString()), QString());
}

TEST(StringCipher, TheKeyAndEveryEarlierCharacterChangeTheText)
{
    QString in = QStringLiteral("aaaa"), key1 = QStringLiteral("k1"), key2 = QStringLiteral("k2");
    QString out1, out2;
    ASSERT_TRUE(encryptstringfun1(in, key1, out1));
    ASSERT_TRUE(encryptstringfun1(in, key2, out2));
    EXPECT_NE(out1, out2);
    // Equal characters do not give equal pieces.
    EXPECT_NE(out1.mid(0, 2), out1.mid(2, 2));
    QString back;
    ASSERT_TRUE(decryptstringfun1(out1, key2, back));
    EXPECT_NE(back, in);
}

TEST(StringCipher, ATextThatIsNoCipherTextLeavesTheBlanks)
{
    for (const char *t : {"xyz", "ABC", "ÄÖ"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(get_dbpwd(QString::fromUtf8(t)), QString(512, u' '));
    }
}

TEST(WorkStates, NamesOfTheBusinessDaysStates)
{
    const struct { QString state; const char *text; } cases[] = {
        {QStringLiteral("p"), "营业中..."}, {QStringLiteral("0"), "准备中..."},
        {QStringLiteral("o"), "工作结束"}, {QStringLiteral("j"), "结账中..."},
        {QStringLiteral("f"), "备份中..."},
        {QStringLiteral("P"), "状态错！"}, {QStringLiteral("O"), "状态错！"},
        {QStringLiteral("3"), "状态错！"}, {QStringLiteral("9"), "状态错！"},
        {QStringLiteral(""), "状态错！"}, {QString(), "状态错！"},
        {QStringLiteral("pp"), "状态错！"},
    };
    for (const auto &c : cases) EXPECT_EQ(get_jdbz(c.state), QString::fromUtf8(c.text)) << c.state.toStdString();
}

class Compaction : public apptest::AppRun {
protected:
    QString temp() const { return harness.path(QStringLiteral("data/temp.mdb")); }
    // Every file in data/ but the database.
    QStringList beside() const
    {
        QStringList files = QDir(harness.path(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("points"));
        return files;
    }
};

TEST_F(Compaction, AMissingFileIsRefusedWithoutATemporaryFile)
{
    harness.strict_boxes(true);
    harness.answer_next(QStringLiteral("错误"), rt::Ok);
    EXPECT_EQ(compactandrepairaccessdb(harness.path(QStringLiteral("data/none"))), -1);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, QStringLiteral("数据库文件不存在！"));
    EXPECT_EQ(beside(), QStringList{});
}

TEST_F(Compaction, TheLiveFileIsCompactedWithItsPendingWorkAndTheConnectionComesBack)
{
    connect_to();
    rt::Transaction &sqlca = rt::sqlca();
    // A large table removed leaves free pages that compaction gives back.
    apptest::drop_connection();
    apptest::prepare_database(harness.database(),
        "CREATE TABLE bulk (t text);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO bulk SELECT hex(randomblob(200)) FROM n;"
        "DROP TABLE bulk;");
    connect_to();
    const qint64 before = QFileInfo(harness.database()).size();
    sqlca.execute("update oper set name = 'pending' where id = '9999'");
    ASSERT_EQ(sqlca.sqlcode, 0);

    harness.strict_boxes(true);
    harness.answer_next(QString(), rt::Ok);   // the box naming the temporary file
    EXPECT_EQ(compactandrepairaccessdb(harness.database()), 0);
    ASSERT_EQ(harness.boxes().size(), 1u);
    EXPECT_EQ(harness.boxes()[0].text, QDir::toNativeSeparators(rt::temporary_name_of(harness.database())));

    EXPECT_LT(QFileInfo(harness.database()).size(), before);
    EXPECT_EQ(beside(), QStringList{});
    EXPECT_EQ(committed("select name from oper where id = '9999'"), "pending");
    ASSERT_TRUE(sqlca.isConnected());
    sqlca.execute("update oper set name = 'after' where id = '9999'");
    sqlca.commit();
    EXPECT_EQ(committed("select name from oper where id = '9999'"), "after");
}

// The compacted file takes the database's place with the database's permissions.
// Another counter takes the database's exclusive lock the moment the compacted copy is written
// back, as its own restore of a large file takes it, and holds it for 10 s: the compaction waits
// that lock out before it reads the file again, and is done with the connection back.
TEST_F(Compaction, TheReconnectOutwaitsALongLockOfAnotherProgram)
{
    support::LongLock other(harness.database(), 10);   // made first: no connection may cross the fork
    connect_to();
    QByteArray held;
    set_compaction_steps([&](rt::CompactStep s) {
        if (s == rt::CompactStep::Written) held = other.take();
    });
    harness.strict_boxes(true);
    harness.answer_next(QString(), rt::Ok);   // the box naming the temporary file
    const int result = compactandrepairaccessdb(harness.database());
    set_compaction_steps({});
    EXPECT_EQ(held, "holds the lock");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(harness.boxes().size(), 1u);
    EXPECT_TRUE(rt::sqlca().isConnected());
}

TEST_F(Compaction, TheCompactedFileKeepsTheFilesPermissions)
{
    for (const QFileDevice::Permissions p :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther}) {
        SCOPED_TRACE(int(p));
        ASSERT_TRUE(QFile::setPermissions(harness.database(), p));
        harness.strict_boxes(false);
        EXPECT_EQ(compactandrepairaccessdb(harness.database()), 0);
        EXPECT_EQ(QFile::permissions(harness.database()) & 0x7077, p);   // owner, group, others
    }
}

// While the compacted copy is made no other program can write; a sale another program commits
// in the moment between the copy and its write-back (when the write lock is let go for the
// write-back's own) is not in that copy, so the copy is made again and the sale stays.
TEST_F(Compaction, ACommitBetweenTheCopyAndItsWriteBackIsNeverLost)
{
    ASSERT_TRUE(support::another_process_may_write(harness.database()));
    std::vector<bool> mayWrite;
    int sales = 0;
    // The whole compaction counts against its wait, which this test is not about.
    const int waitMs = support::wait_ms(5000);
    const rt::CopyResult r = rt::compact_database(harness.database(), temp(), waitMs, [&](rt::CompactStep s) {
        if (s == rt::CompactStep::Checked) mayWrite.push_back(support::another_process_may_write(harness.database()));
        if (s == rt::CompactStep::LetGo && sales++ == 0) {
            EXPECT_EQ(support::executeRaw(harness.database(),
                                          "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                                          "('2013-03-05 09:00:00', 2, '000001', 'x', 1, 0, 'between')"),
                      "");
        }
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(mayWrite, (std::vector<bool>{false, false}));
    EXPECT_EQ(sales, 2);
    EXPECT_EQ(committed("select count(*) from lsz where jfsp = 'between'"), "1");
    EXPECT_TRUE(support::another_process_may_write(harness.database()));
    EXPECT_EQ(support::committedValue(harness.database(), "PRAGMA integrity_check"), "ok");
}

// Another program that opened the database and read it before the compaction writes into the
// compacted database afterwards: the compaction writes its pages into the file every program
// has open and puts no other file in its place, where that program's write would be refused or
// lost.
TEST_F(Compaction, AnotherProgramOpenAcrossTheCompactionSavesIntoTheCompactedFile)
{
    support::Child other([file = QFile::encodeName(harness.database())](support::Talk &test) {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open(file.constData(), &db);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "select count(*) from lsz", nullptr, nullptr, nullptr);
        if (!test.say("has read") || test.hear() != "save") return 2;
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db,
                              "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                              "('2013-03-05 09:00:00', 2, '000001', 'x', 1, 0, 'after')",
                              nullptr, nullptr, nullptr);
        test.say(QByteArray::number(sqlite3_extended_errcode(db)) + ' ' + sqlite3_errmsg(db));
        return 0;
    });
    ASSERT_EQ(other.talk().hear(), "has read");
    harness.strict_boxes(false);
    EXPECT_EQ(compactandrepairaccessdb(harness.database()), 0);
    ASSERT_TRUE(other.talk().say("save"));
    EXPECT_EQ(other.talk().hear(), "0 not an error");
    EXPECT_EQ(committed("select count(*) from lsz where jfsp = 'after'"), "1");
    EXPECT_EQ(committed("PRAGMA integrity_check"), "ok");
}

// Another program's restore holds the database's lock while the compaction waits for it: the
// compaction goes on with the restored database. A sale committed into it before the wait ends
// is in the compacted file, and none commits while the copy is made.
TEST_F(Compaction, AWaitThroughAnotherProgramsRestoreCompactsTheRestoredFile)
{
    const QString backup = harness.path("a.bak");
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    support::HeldRestore other(support::restore_request(harness.database(), backup, harness.path("data/safety.bak")));
    ASSERT_TRUE(other.holding());

    // The sales whose commit succeeded, each marked with the moment it was made.
    std::vector<std::string> sold;
    const auto sell = [&](const std::string &moment) {
        const std::string sale = "insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                                 "('2013-03-05 09:00:00', 2, '000001', 'x', 1, 0, '" + moment + "')";
        if (support::executeRaw(harness.database(), sale.c_str()).isEmpty()) sold.push_back(moment);
    };
    int waits = 0;
    const int waitMs = support::wait_ms(5000);
    const rt::CopyResult r = rt::compact_database(harness.database(), temp(), waitMs, [&](rt::CompactStep s) {
        if (s == rt::CompactStep::WaitingForLock && waits++ == 0 && other.finish()) sell("restored");
        if (s == rt::CompactStep::Checked) sell("checked");
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(waits, 1);
    ASSERT_FALSE(sold.empty());
    EXPECT_EQ(sold.front(), "restored");
    for (const std::string &moment : sold) {
        const std::string count = "select count(*) from lsz where jfsp = '" + moment + "'";
        EXPECT_EQ(committed(count.c_str()).toStdString(), "1") << "the sale " << moment << " is lost";
    }
    EXPECT_EQ(committed("PRAGMA integrity_check"), "ok");
}

// Another program put the database in WAL mode and keeps it open, with a save that stands in the
// -wal file alone. The compaction first takes the database back to the rollback journal, every
// save of the -wal in the file: it waits for the other program to let go, and the compacted file
// holds the save, with no -wal beside it; once its wait is over it is refused with nothing
// changed and its copy gone.
TEST_F(Compaction, ADatabaseAnotherProgramKeepsInWalModeIsCompactedWithItsSavesOrRefused)
{
    const QByteArray delivered = support::readFile(harness.database());
    const struct {
        const char *what;
        bool letsGo;   // the other program ends while the compaction waits (killed: its save stays in the -wal)
        const char *beside;
    } cases[] = {
        {"the other program lets go while the compaction waits", true, "temp.mdb"},
        {"the other program keeps it open past the wait", false, "points-shm, points-wal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(support::writeFile(harness.database(), delivered));
        for (const QString &f : beside()) QFile::remove(harness.path(QStringLiteral("data/") + f));
        support::WalSave other(harness.database(), "in the wal");
        ASSERT_EQ(other.told(), "saved");
        ASSERT_GT(QFileInfo(harness.database() + QStringLiteral("-wal")).size(), 0);
        // Long enough for the other program to end; short where the wait is to run out.
        const int waitMs = c.letsGo ? support::wait_ms(20000) : 100;
        const rt::CopyResult r =
            rt::compact_database(harness.database(), temp(), waitMs, [&](rt::CompactStep s) {
                if (s == rt::CompactStep::WaitingForLock && c.letsGo) other.stop();
            });
        other.stop();
        EXPECT_EQ(r.ok, c.letsGo) << r.error.toStdString();
        EXPECT_EQ(committed("select count(*) from lsz where jfsp = 'in the wal'").toStdString(), "1");
        EXPECT_EQ(committed("PRAGMA integrity_check").toStdString(), "ok");
        EXPECT_EQ(beside().join(QStringLiteral(", ")).toStdString(), c.beside);
    }
}

// A file of the operator's beside the database, under the name the compaction's copy would take
// first (data/temp.mdb) or under another, is no copy of the compaction's: it stays as it was.
TEST_F(Compaction, AFileOfTheOperatorsBesideTheDatabaseStays)
{
    const QStringList own = {temp(), harness.path(QStringLiteral("data/.points.part"))};
    for (const QString &f : own) ASSERT_TRUE(support::writeFile(f, "the operator's"));
    harness.strict_boxes(false);
    EXPECT_EQ(compactandrepairaccessdb(harness.database()), 0);
    for (const QString &f : own) EXPECT_EQ(support::readFile(f).toStdString(), "the operator's") << f.toStdString();
    EXPECT_EQ(committed("PRAGMA integrity_check"), "ok");
}

TEST_F(Compaction, AFileThatCannotBeCompactedStaysAsItWas)
{
    const QString file = harness.path(QStringLiteral("data/notadb"));
    const QByteArray bytes("this is no database, and it must survive untouched\n");
    support::writeFile(file, bytes);
    harness.strict_boxes(true);
    harness.answer_next(QString(), rt::Ok);
    harness.answer_next(QStringLiteral("错误"), rt::Ok);
    EXPECT_EQ(compactandrepairaccessdb(file), -2);
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[1].text, QStringLiteral("创建零时数据库失败！"));
    EXPECT_EQ(support::readFile(file), bytes);
    EXPECT_EQ(beside(), QStringList{"notadb"});
}

// A stray write damaged pages of the journal's table while the program ran. The compacted copy
// cannot be made from them, and the file stays as it was; the program then looks at the file
// as the start does before it connects again, and refuses it: the database-error box gives the
// start's reason, and no connection works on the damaged file.
TEST_F(Compaction, ADamagedFileIsNotConnectedToAgain)
{
    g_dbname = harness.database();   // as the start names it
    connect_to();
    const QByteArray damaged = support::with_damaged_journal(harness.database());
    ASSERT_NE(damaged, support::readFile(harness.database()));
    ASSERT_TRUE(support::writeFile(harness.database(), damaged));
    harness.strict_boxes(true);
    harness.answer_next(QString(), rt::Ok);   // the box naming the temporary file
    harness.answer_next(QStringLiteral("错误"), rt::Ok);
    harness.answer_next(QStringLiteral("数据库错误"), rt::Ok);
    EXPECT_EQ(compactandrepairaccessdb(harness.database()), -2);
    const QString reason = check_database_file(harness.database()).reason;
    EXPECT_TRUE(reason.startsWith(QStringLiteral("数据库文件已损坏("))) << reason.toStdString();
    QStringList shown;
    for (const support::Box &b : harness.boxes()) shown << b.title + QStringLiteral(" / ") + b.text;
    EXPECT_EQ(shown.mid(1).join(QStringLiteral(" | ")).toStdString(),
              ("错误 / 创建零时数据库失败！ | 数据库错误 / " + reason).toStdString());
    EXPECT_FALSE(rt::sqlca().isConnected());
    EXPECT_TRUE(support::readFile(harness.database()) == damaged) << "the damaged file changed";
    EXPECT_EQ(beside(), QStringList{});
}

} // namespace
