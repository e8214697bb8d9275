// The upgrade of a restored backup: a backup of an older release is brought to the current
// layout in the restore's checked copy, through a connection of its own, as one unit of work,
// before the copy is written into the database file. So the restored database is in the current
// layout from the first moment another program can read it, with the work tables main's open
// makes, which the other counters going on without a restart fill. A statement of the upgrade
// that fails fails the restore with data/ as it was; a process killed between its statements
// leaves the database as it was, and the next start removes the copy.
#include "settings_fixture.h"

#include "app/mossgate.h"
#include "core/change.h"
#include "mainwindow/main.h"
#include "runtime/application.h"
#include "runtime/clock.h"
#include "runtime/copy_list.h"
#include "runtime/dbcopy.h"
#include "runtime/message.h"
#include "settings/restore_copy.h"
#include "settings/w_backup.h"
#include "support/killed.h"
#include "support/program.h"
#include "support/talking_child.h"

#include <QCryptographicHash>
#include <sqlite3.h>

namespace {

using settingstest::Settings;

// What the restore runs on its copy of the backup (a file under a copy's temporary name), seen
// from inside the database on every connection opened while a watch lives. Each statement that
// writes is numbered as it starts; reads and the transaction's own BEGIN, SAVEPOINT, RELEASE and
// ROLLBACK are not counted, and the COMMIT is told as the number after the last one.
class ConnectionWatch {
public:
    struct Setup {
        // Told each number before its statement runs.
        std::function<void(int)> started;
        // The statement cut short as it runs, which takes back the whole transaction, as a
        // full disk does; -1 for none.
        int interrupted = -1;
        // Statements run on every connection as it opens.
        const char *on_open = nullptr;
    };
    explicit ConnectionWatch(Setup setup) : setup_(std::move(setup))
    {
        active_ = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ConnectionWatch::opened));
    }
    ~ConnectionWatch()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ConnectionWatch::opened));
        // The program's own connection opened while the watch lived (the restore's reconnect)
        // goes on without it.
        if (sqlite3 *db = rt::sqlca().handle()) {
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
        }
        active_ = nullptr;
    }
    ConnectionWatch(const ConnectionWatch &) = delete;
    ConnectionWatch &operator=(const ConnectionWatch &) = delete;

    // The counted statements, as they started.
    QStringList statements;

private:
    static int opened(sqlite3 *db, const char **, const void *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &ConnectionWatch::traced, nullptr);
        sqlite3_progress_handler(db, 1, &ConnectionWatch::progress, nullptr);
        if (active_ && active_->setup_.on_open) sqlite3_exec(db, active_->setup_.on_open, nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }
    static int traced(unsigned, void *, void *stmt, void *text)
    {
        ConnectionWatch *w = active_;
        if (!w || !on_a_copy(sqlite3_db_handle(static_cast<sqlite3_stmt *>(stmt)))) return 0;
        const QString sql = QString::fromUtf8(static_cast<const char *>(text)).trimmed();
        if (sql.startsWith(QStringLiteral("--"))) return 0; // a statement of a trigger
        const QString word = sql.section(QRegularExpression(QStringLiteral("[^A-Za-z]")), 0, 0).toUpper();
        if (word == QStringLiteral("COMMIT") || word == QStringLiteral("END")) {
            if (w->setup_.started) w->setup_.started(int(w->statements.size()));
            return 0;
        }
        if (QStringList{"SELECT", "PRAGMA", "BEGIN", "SAVEPOINT", "RELEASE", "ROLLBACK"}.contains(word)) return 0;
        const int number = int(w->statements.size());
        w->statements << sql;
        if (w->setup_.started) w->setup_.started(number);
        if (number == w->setup_.interrupted) w->cut_ = true;
        return 0;
    }
    static bool on_a_copy(sqlite3 *db)
    {
        const char *file = sqlite3_db_filename(db, "main");
        return file && rt::is_temporary_name(QString::fromUtf8(file));
    }
    static int progress(void *)
    {
        if (!active_ || !active_->cut_) return 0;
        active_->cut_ = false;
        return 1;
    }
    static inline ConnectionWatch *active_ = nullptr;
    Setup setup_;
    bool cut_ = false;
};

// Everything a database file holds: its schema and every row of every table, a line each.
std::string contents(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open " + file.toStdString();
    }
    QString out;
    QStringList tables;
    const auto rows = [&](const QString &sql, bool isSchema) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            out += QStringLiteral("cannot read: ") + sql + '\n';
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto *v = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                values << (v ? QString::fromUtf8(v) : QStringLiteral("<null>"));
            }
            if (isSchema && values[0] == QStringLiteral("table")) tables << values[1];
            out += values.join('|') + '\n';
        }
        sqlite3_finalize(stmt);
    };
    rows(QStringLiteral("select type, name, sql from sqlite_master order by type, name"), true);
    for (const QString &table : tables) {
        out += QStringLiteral("-- ") + table + '\n';
        rows(QStringLiteral("select * from \"%1\"").arg(table), false);
    }
    sqlite3_close(db);
    return out.toStdString();
}

// What the next program to open `file` finds there, as a copy: the file and the journal a
// killed writer left beside it are copied to `elsewhere` and read there, so that the journal
// stays for the program that starts on the file.
std::string contents_found(const QString &file, const QString &elsewhere)
{
    QDir(elsewhere).removeRecursively();
    QDir().mkpath(elsewhere);
    const QString copy = elsewhere + "/points";
    if (!QFile::copy(file, copy)) return "cannot copy " + file.toStdString();
    if (QFile::exists(file + "-journal") && !QFile::copy(file + "-journal", copy + "-journal"))
        return "cannot copy the journal of " + file.toStdString();
    return contents(copy);
}

// The operator restores `backup` in the backup window, opened as the settings hub opens it,
// and answers the restore's box; a box of the database must be scripted by the caller.
void restore_in_the_window(support::Harness &harness, const QString &backup)
{
    harness.start([] { rt::Open(QStringLiteral("w_backup")); });
    auto *w = dynamic_cast<w_backup *>(harness.window("w_backup"));
    ASSERT_NE(w, nullptr);
    harness.answer_dialog(backup);
    harness.answer_next("恢复数据库", rt::Ok);
    w->cb_2.click();
}

class RestoreUpgrade : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        // Two members of the older release, which the upgrade gives an ID document type and a
        // birthday kind.
        support::member("000001").insert();
        support::member("000002").insert();
        older_ = folder("bak") + "/older.bak";
        ASSERT_TRUE(rt::backup_database(harness.database(), older_).ok);
        ASSERT_EQ(settingstest::as_an_older_release(older_), "");
        ASSERT_EQ(support::executeRaw(older_, "DROP TABLE IF EXISTS shengri_tmp"), "");
        older_contents_ = contents(older_);
    }
    // Restores the older backup with nothing in its way; the statements its upgrade ran on the
    // copy, as they ran. The file it leaves is the upgraded one (upgraded_).
    QStringList restore_whole()
    {
        ConnectionWatch watch({{}, -1, nullptr});
        const restore_outcome r = restore_copy(older_);
        EXPECT_TRUE(r.restored && r.connected) << r.error.toStdString() << r.connect_error.toStdString();
        upgraded_ = contents(harness.database());
        EXPECT_EQ(committed("select group_concat(zjlx || ' ' || srlx || ' ' || substr(valid, 1, 10), ', ') "
                            "from sell_user"),
                  "身份证 公历 1899-12-31, 身份证 公历 1899-12-31");
        return watch.statements;
    }
    QString older_;
    std::string older_contents_;
    std::string upgraded_;
};

// Each statement of the upgrade in turn cut short as a full disk cuts it (the database takes
// the whole unit back), the work table main's open makes included, and an update of the members
// that a trigger refuses: the restore fails before anything in data/ changes, its box says so
// and a box after it names the backup and the database's reason, in the restore's words: the
// work taken back was the upgrade's own, never the operator's. The program goes on with its
// database.
TEST_F(RestoreUpgrade, AnUpgradeThatFailsAtAnyStatementFailsTheRestoreWithDataAsItWas)
{
    const QStringList statements = restore_whole();
    ASSERT_GE(statements.size(), 20) << statements.join('\n').toStdString();
    // The backup has no work table: the table and its index are statements of the upgrade.
    const QRegularExpression workTable("^create (table|unique index \\w+ on) shengri_tmp ",
                                       QRegularExpression::CaseInsensitiveOption);
    ASSERT_EQ(statements.filter(workTable).size(), 2) << statements.join('\n').toStdString();
    ASSERT_EQ(support::executeRaw(harness.database(), "update xtcs set name = '恢复前'"), "");
    struct Fault {
        QString what;
        ConnectionWatch::Setup setup;
        QString reason;
    };
    std::vector<Fault> faults;
    for (int i = 0; i < statements.size(); ++i) faults.push_back({statements[i], {{}, i, nullptr}, "interrupted"});
    faults.push_back({"a trigger refuses the members' update",
                      {{},
                       -1,
                       "CREATE TEMP TRIGGER full_disk BEFORE UPDATE ON main.sell_user "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"},
                      "database or disk is full"});
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.what.toStdString());
        harness.clear_boxes();
        const std::string before = data_bytes();
        {
            ConnectionWatch watch(fault.setup);
            harness.answer_next("恢复数据库", rt::Ok);
            ASSERT_NO_FATAL_FAILURE(restore_in_the_window(harness, older_));
        }
        EXPECT_EQ(box_texts().join('\n').toStdString(),
                  ("恢复数据库 / 恢复数据库文件失败!\n恢复数据库 / 备份文件无法升级到当前的数据库结构: " + older_
                   + "\r\n原因: " + fault.reason)
                      .toStdString());
        EXPECT_FALSE(harness.run_ended());
        EXPECT_EQ(data_bytes(), before);
        EXPECT_EQ(committed("select name from xtcs"), "恢复前");
        rt::sqlca().execute(QStringLiteral("update xtcs set jdbz = jdbz"));
        EXPECT_EQ(rt::sqlca().sqlcode, 0) << "the program goes on with its database: " << rt::sqlca().sqlerrtext.toStdString();
        rt::sqlca().rollback();
    }
}

// What another program reads of a database's layout: its tables and indexes by name, how many
// triggers, and a digest of every statement that made them, in one line.
QByteArray layout_of(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_busy_timeout(db, support::wait_ms(rt::Transaction::kDefaultBusyWaitMs));
    QStringList tables, indexes;
    int triggers = 0;
    QCryptographicHash sql(QCryptographicHash::Sha1);
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "select type, name, sql from sqlite_master order by type, name", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        if (type == "table") tables << name;
        else if (type == "index") indexes << name;
        else if (type == "trigger") ++triggers;
        if (const auto *text = sqlite3_column_text(st, 2)) sql.addData(reinterpret_cast<const char *>(text));
        rc = SQLITE_OK;
    }
    const QByteArray failed = rc == SQLITE_DONE ? QByteArray() : QByteArray("cannot read: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!failed.isEmpty()) return failed;
    return ("tables " + tables.join(',') + "; indexes " + indexes.join(',') + "; " + QString::number(triggers)
            + " triggers; ")
               .toUtf8()
           + sql.result().toHex().left(12);
}

// Another counter at main, a process of its own with strict boxes, while this program restores
// the older backup through the backup window. At the first moment the counter can read the
// restored file (the restore has written it and let go of its lock, and this program has not
// connected to it again) the file has the layout the restore ends with, every table, index and
// trigger; main's refresh then meets no missing table.
TEST_F(RestoreUpgrade, AnotherProgramReadsTheRestoredDatabaseInTheCurrentLayoutFromTheFirstMoment)
{
    // No connection may cross the fork.
    rt::sqlca().disconnect();
    const QString database = harness.database();
    support::Child counter([&](support::Talk &test) {
        rt::sqlca().connect();
        harness.clear_boxes();
        harness.open(QStringLiteral("main"));
        test.say(box_texts().isEmpty() ? "main open" : box_texts().join(" | ").simplified().toUtf8());
        if (test.hear() != "look") return 1;
        const QByteArray layout = layout_of(database);
        rt::message().StringParm = QStringLiteral("insert_ok");
        harness.tick();
        test.say(layout + " | " + (box_texts().isEmpty() ? "no box" : box_texts().join(" | ").simplified().toUtf8()));
        return 0;
    });
    ASSERT_EQ(counter.talk().hear().toStdString(), "main open");
    rt::sqlca().connect();

    QByteArray seen;
    set_restore_copy_steps([&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Written && counter.talk().say("look"))
            seen = counter.talk().hear(support::wait_ms(60000));
    });
    restore_in_the_window(harness, older_);
    set_restore_copy_steps({});
    ASSERT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(seen.toStdString(), (layout_of(database) + " | no box").toStdString());
}

// The older backup's journal has no index on its time. The copy holds it when it is written
// into the database file: the other counters, which go on without opening main again, read a
// period through it from the restored file's first moment.
TEST_F(RestoreUpgrade, TheRestoredFileHoldsTheJournalsTimeIndexWhenItIsWritten)
{
    const char *const indexed = "select group_concat(name, ',') from pragma_index_info('idx_lsz_rq')";
    ASSERT_EQ(value_in(older_, indexed).toStdString(), "<null>");
    std::string at_written;
    set_restore_copy_steps([&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Written) at_written = value_in(harness.database(), indexed).toStdString();
    });
    const restore_outcome r = restore_copy(older_);
    set_restore_copy_steps({});
    ASSERT_TRUE(r.restored) << r.error.toStdString();
    EXPECT_EQ(at_written, "rq");
}

// A restore killed before each statement of the upgrade of its copy, before the upgrade's
// COMMIT and after the restore: the database is as it was, or the restored backup upgraded
// whole, never a part of either; the start that follows removes the copy and its journal.
TEST_F(RestoreUpgrade, ARestoreKilledBetweenTheUpgradesStatementsLeavesTheDatabaseAsItWas)
{
    const int count = int(restore_whole().size());
    ASSERT_EQ(support::executeRaw(harness.database(), "update xtcs set name = '恢复前'"), "");
    const std::string before = contents(harness.database());
    rt::sqlca().disconnect();
    const int done = count + 1; // count itself is the COMMIT
    for (int at = 0; at <= done; ++at) {
        SCOPED_TRACE(at);
        support::killed_at<int>(
            harness, at,
            [&](const std::function<void(int)> &step) {
                // Two pages of cache: the upgrade's pages reach the copy before the COMMIT.
                ConnectionWatch watch({step, -1, "PRAGMA cache_size = 2"});
                restore_copy(older_);
                step(done);
            },
            [&] {
                EXPECT_EQ(contents_found(harness.database(), harness.path("found")), at == done ? upgraded_ : before);
            });
        EXPECT_FALSE(QFile::exists(harness.database() + "-journal"));
        EXPECT_EQ(contents(harness.database()), at == done ? upgraded_ : before);
        EXPECT_TRUE(data_files().filter(QRegularExpression("^\\.")).isEmpty()) << data_folder();
    }
    rt::sqlca().connect();
}

} // namespace

namespace {

// Another window's work that the database rolled back underneath (a conflict of INSERT OR
// ROLLBACK) is all that was pending when the operator restores: it no longer exists and holds
// nothing up. The restore and its upgrade go through, and the window whose work was lost is
// still refused its commit until it rolls back.
TEST_F(RestoreUpgrade, WorkLostBeforeTheRestoreHoldsItNotUp)
{
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.execute("create temp table taken (id int primary key)");
    sqlca.execute("insert into taken values (1)");
    sqlca.commit();
    ASSERT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
    sqlca.execute("insert into sell_dw (dw) values ('丢失的单位')");
    sqlca.execute("insert or rollback into taken values (1)");
    ASSERT_EQ(sqlca.sqldbcode, rt::Transaction::kWorkRolledBack);

    harness.clear_boxes();
    ASSERT_NO_FATAL_FAILURE(restore_in_the_window(harness, older_));
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_FALSE(harness.run_ended());
    EXPECT_EQ(committed("select group_concat(srlx) from sell_user"), "公历,公历");

    sqlca.commit();
    EXPECT_EQ(sqlca.sqldbcode, rt::Transaction::kWorkRolledBack) << "the lost window's commit";
    sqlca.rollback();
    EXPECT_EQ(sqlca.sqlcode, 0) << sqlca.sqlerrtext.toStdString();
    EXPECT_EQ(committed("select count(*) from sell_dw where dw = '丢失的单位'"), "0");
}

} // namespace

namespace {

// A copy of the database as the shop received it, taken outside any running program, holds none
// of the work tables main's open makes. Another counter that had main open before the copy was
// restored goes on without a restart: its next save and the refresh of main's figures after it
// (the birthday table refilled and counted) find the work table and show no box.
class RestoreOfADeliveredCopy : public Settings {
protected:
    // The other counter, a process of its own, with strict boxes: it opens main and tells the
    // boxes it saw; at the test's word it saves a member whose birthday is today, refreshes
    // main as after a posting and tells what the save told, main's birthday line and the boxes.
    int other_counter(support::Talk &test)
    {
        rt::sqlca().connect();
        harness.open(QStringLiteral("main"));
        test.say("main open, " + boxes_seen());
        if (test.hear() != "save and refresh") return 1;
        harness.clear_boxes();
        Change save;
        save.exec(
            QStringLiteral("insert into sell_user (id, name, shengri, srlx, bz) values ('000007', '王五', :shengri, "
                           "'公历', 0)"),
            {{QStringLiteral("shengri"), QDateTime(rt::today().addYears(-30), QTime(0, 0))}});
        const QByteArray told = save.commit() ? "committed" : "not committed";
        rt::message().StringParm = QStringLiteral("insert_ok");
        harness.tick();
        const auto *shown = dynamic_cast<main *>(harness.window(QStringLiteral("main")));
        test.say(told + ", " + (shown ? shown->st_12.Text().toUtf8() : QByteArray("main closed")) + ", "
                 + boxes_seen());
        return 0;
    }
    QByteArray boxes_seen() const
    {
        return box_texts().isEmpty() ? QByteArray("no box") : box_texts().join(" | ").simplified().toUtf8();
    }
};

TEST_F(RestoreOfADeliveredCopy, AnotherCounterGoingOnSavesAndRefreshesMainWithoutABox)
{
    const QString delivered = folder("bak") + "/delivered.bak";
    ASSERT_TRUE(QFile::copy(harness.database(), delivered));
    // No connection may cross the fork.
    rt::sqlca().disconnect();
    support::Child counter([this](support::Talk &test) { return other_counter(test); });
    ASSERT_EQ(counter.talk().hear().toStdString(), "main open, no box");
    rt::sqlca().connect();

    ASSERT_NO_FATAL_FAILURE(restore_in_the_window(harness, delivered));
    ASSERT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});

    counter.talk().say("save and refresh");
    EXPECT_EQ(counter.talk().hear().toStdString(), "committed, 1人 今日 1人, no box");
}

} // namespace
