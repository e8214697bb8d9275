// Backup and restore from the settings, and the exit reminder's backup through the same steps:
// a backup holds exactly what was committed and keeps the file's permissions; a restore takes
// only a whole database of this system and leaves the live file alone otherwise.
#include "settings_fixture.h"

#include "app/check_table.h"
#include "app/database_check.h"
#include "app/mossgate.h"
#include "app/w_exit.h"
#include "calendar/birthday.h"
#include "cardmgmt/card_transfer.h"
#include "core/globals.h"
#include "core/settings.h"
#include "runtime/application.h"
#include "runtime/clock.h"
#include "runtime/copy_list.h"
#include "runtime/dbcopy.h"
#include "settings/restore_copy.h"
#include "settings/w_backup.h"
#include "settings/w_setup.h"
#include "settlement/day_end.h"
#include "support/damaged_pages.h"
#include "support/long_lock.h"
#include "support/talking_child.h"
#include "support/wal_save.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using settingstest::Settings;

// What the program writes to its standard error (qWarning) while one lives, a message a line.
class StandardError {
public:
    StandardError()
    {
        lines().clear();
        previous_ =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines() << m; });
    }
    ~StandardError() { qInstallMessageHandler(previous_); }
    StandardError(const StandardError &) = delete;
    StandardError &operator=(const StandardError &) = delete;
    static QStringList &lines()
    {
        static QStringList written;
        return written;
    }

private:
    QtMessageHandler previous_;
};

mode_t mode_of(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The tables the day-end copies whole rows into or out of by position, each with two of its
// amounts that such a copy would exchange.
const struct {
    const char *table, *a, *b;
} kDayEndAmounts[] = {
    {"sell_js", "scye", "ye"}, {"sell_kmye", "scye", "ye"}, {"sell_kmmxz", "bqfse", "ye"}, {"his_lsz", "fse", "ye"}};

// What a program showed of a restore the operator made from the settings hub: its boxes in
// order (each "title / text" on one line, its line breaks written \r and \n), the lines it
// wrote to its standard error, and whether its run ended.
struct HubRestore {
    QStringList boxes, written;
    bool ended = false;
};

class Backup : public Settings {
protected:
    // The operator opens the backup window from the settings hub and restores `backup` in a
    // program of its own, a child process started while this one holds no connection (none
    // may cross the fork). The program connects to the database as at start-up and goes on
    // once `before` has run here; `at` runs in it at each step of the restore.
    HubRestore restore_from_the_hub(const QString &backup, const std::function<void(rt::RestoreStep)> &at,
                                    const std::function<void()> &before = {});
    w_backup &window() { return open_window<w_backup>("w_backup"); }
    // A backup through the window into `dir`; the path of the file it made.
    QString back_up_into(const QString &dir)
    {
        w_backup &w = window();
        harness.answer_dialog(dir);
        harness.answer_next("备份数据库", rt::Ok);
        w.cb_1.click();
        return dir + QStringLiteral("/数据备份") + rt::now().toString("yyMMddHHmm") + ".bak";
    }
    // A restore of `file` through the window, its box answered.
    void restore(const QString &file, const char *boxTitle = "恢复数据库")
    {
        w_backup &w = window();
        harness.answer_dialog(file);
        harness.answer_next(boxTitle, rt::Ok);
        w.cb_2.click();
    }
    QStringList data_folder() const { return QDir(harness.path("data")).entryList(QDir::Files | QDir::Hidden); }
    // A copy of the backup `good`, named `name`.bak beside it, changed by `sql`.
    QString changed_copy(const QString &good, const QString &name, const QString &sql)
    {
        const QString file = QFileInfo(good).absolutePath() + "/" + name + ".bak";
        EXPECT_TRUE(QFile::remove(file) || !QFile::exists(file));
        EXPECT_TRUE(QFile::copy(good, file));
        EXPECT_EQ(support::executeRaw(file, sql.toUtf8().constData()), "") << name.toStdString();
        return file;
    }
    // A copy of `good` whose `table` is made again from its own text as `edit` changes it; its
    // rows come along.
    QString remade_copy(const QString &good, const QString &name, const char *table,
                        const std::function<void(QString &)> &edit)
    {
        QString sql = value_in(
            good, QStringLiteral("select sql from sqlite_master where name = '%1'").arg(table).toUtf8().constData());
        const QString columns = value_in(
            good,
            QStringLiteral("select group_concat(name) from pragma_table_info('%1')").arg(table).toUtf8().constData());
        edit(sql);
        return changed_copy(
            good, name,
            QStringLiteral("ALTER TABLE %1 RENAME TO rebuilt_old; %2; INSERT INTO %1 (%3) SELECT %3 FROM rebuilt_old; "
                           "DROP TABLE rebuilt_old")
                .arg(table, sql, columns));
    }
    // The columns of `table` in `file`, in the file's order.
    QStringList columns_in(const QString &file, const char *table) const
    {
        const QByteArray sql =
            QStringLiteral("select group_concat(name) from pragma_table_info('%1')").arg(table).toUtf8();
        return value_in(file, sql.constData()).split(u',');
    }
    // A copy of `good` whose `table` is made again with the same column declarations in the
    // order of `order`; its rows come along by name.
    QString reordered_copy(const QString &good, const QString &name, const char *table, const QStringList &order)
    {
        return remade_copy(good, name, table, [&](QString &sql) {
            const qsizetype open = sql.indexOf(u'('), close = sql.lastIndexOf(u')');
            QStringList declarations{QString()};
            int depth = 0;
            for (const QChar c : sql.mid(open + 1, close - open - 1)) {
                depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
                if (c == u',' && depth == 0) declarations << QString();
                else declarations.last() += c;
            }
            QStringList ordered;
            for (const QString &column : order)
                for (const QString &d : declarations)
                    if (d.trimmed().section(u' ', 0, 0) == column) ordered << d.trimmed();
            EXPECT_EQ(ordered.size(), declarations.size()) << sql.toStdString();
            sql = sql.left(open + 1) + ordered.join(QStringLiteral(", ")) + sql.mid(close);
        });
    }
    // A copy of `good` whose `table` holds its columns `a` and `b` in each other's place.
    QString swapped_copy(const QString &good, const QString &name, const char *table, const QString &a,
                         const QString &b)
    {
        QStringList order = columns_in(good, table);
        order.swapItemsAt(order.indexOf(a), order.indexOf(b));
        return reordered_copy(good, name, table, order);
    }
    // A copy of `good` whose `table` declares `to` where its text has `from`.
    QString redeclared_copy(const QString &good, const QString &name, const char *table, const QString &from,
                            const QString &to)
    {
        return remade_copy(good, name, table, [&](QString &sql) {
            EXPECT_TRUE(sql.contains(from)) << sql.toStdString();
            sql.replace(from, to);
        });
    }
};

TEST_F(Backup, TheFileIsNamedByTheMomentInTheChosenFolderWhichIsRemembered)
{
    const QString dir = folder("bak");
    w_backup &w = window();
    EXPECT_EQ(w.Title(), "数据备份、恢复");
    EXPECT_EQ(w.st_1.Text(), "为了您的数据安全，请您经常备份！");
    harness.answer_dialog(dir);
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(box_texts(), QStringList{"备份数据库 / 备份数据库文件成功!"});
    const QString file = dir + QStringLiteral("/数据备份1303050907.bak");
    EXPECT_EQ(settingstest::inconsistency(file), "");
    EXPECT_EQ(value_in(file, "select name from xtcs"), "会员");
    EXPECT_EQ(read_setting(ini::BackupDirectory), dir);
    ASSERT_EQ(harness.dialogs().size(), 1u);
    EXPECT_EQ(harness.dialogs()[0].kind, rt::FileDialogRequest::Folder);
    EXPECT_EQ(harness.dialogs()[0].title, "请选择备份文件夹");
    EXPECT_EQ(harness.sleeps(), std::vector<double>{2});
    EXPECT_TRUE(w.isOpen());

    // A cancel copies nothing and says so; the folder offered is the remembered one.
    harness.clear_boxes();
    harness.cancel_dialog();
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(box_texts(), QStringList{"备份数据库 / 用户取消备份!"});
    EXPECT_EQ(harness.dialogs().back().path, dir);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Work another window has pending is neither in the copy nor touched by it.
TEST_F(Backup, ACopyHoldsExactlyTheCommittedDataAndLeavesPendingWorkPending)
{
    const QString dir = folder("bak");
    run("update xtcs set name = '已提交'");
    rt::sqlca().execute("update xtcs set name = '未提交'");
    ASSERT_EQ(rt::sqlca().sqlcode, 0);

    w_exit &reminder = open_window<w_exit>("w_exit");
    harness.answer_dialog(dir);
    harness.answer_next("备份数据库", rt::Ok);
    reminder.cb_1.click();
    const QString fromExit = dir + QStringLiteral("/数据备份1303050907.bak");
    harness.advance(60);
    const QString fromSettings = back_up_into(dir);
    ASSERT_NE(fromExit, fromSettings);
    for (const QString &file : {fromExit, fromSettings}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(settingstest::inconsistency(file), "");
        EXPECT_EQ(value_in(file, "select name from xtcs"), "已提交");
    }
    EXPECT_TRUE(reminder.isOpen());
    EXPECT_EQ(committed("select name from xtcs"), "已提交");
    rt::sqlca().commit();
    EXPECT_EQ(committed("select name from xtcs"), "未提交");
}

TEST_F(Backup, ACopyIsReadableByNoOneWhoCannotReadTheDatabase)
{
    const QString dir = folder("bak");
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(harness.database()).constData(), mode), 0);
        harness.advance(60);
        EXPECT_EQ(mode_of(back_up_into(dir)), mode);
    }
}

// The box says only that it failed; why goes to the standard error.
TEST_F(Backup, ACopyThatCannotBeWrittenIsReported)
{
    static QString logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { logged += m; });
    w_backup &w = window();
    harness.answer_dialog(harness.path("no such folder"));
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_1.click();
    qInstallMessageHandler(previous);
    EXPECT_EQ(box_texts(), QStringList{"备份数据库 / 备份数据库文件失败!"});
    EXPECT_TRUE(logged.startsWith("备份数据库: ") && logged.size() > 7) << logged.toStdString();
    EXPECT_TRUE(rt::sqlca().isConnected());
}

// The backup file may not be the database file itself: through a link named as the backup it
// would be; the live file keeps its bytes and the link stays, and the next save commits.
TEST_F(Backup, TheDatabaseFileItselfIsNoBackup)
{
    const QString dir = folder("bak");
    const QString target = dir + QStringLiteral("/数据备份1303050907.bak");
    ASSERT_TRUE(QFile::link(harness.database(), target));
    const QByteArray live = support::readFile(harness.database());
    w_backup &w = window();
    harness.answer_dialog(dir);
    harness.answer_next("备份数据库", rt::Ok);
    w.cb_1.click();
    EXPECT_EQ(box_texts(), QStringList{"备份数据库 / 备份数据库文件失败!"});
    EXPECT_EQ(support::readFile(harness.database()), live);
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), harness.database());
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(target).fileName()});
    run("update xtcs set name = '之后'");
    EXPECT_EQ(committed("select name from xtcs"), "之后");
}

// The copy and the pause after it show the wait pointer; the box comes with the arrow.
TEST_F(Backup, TheWaitPointerShowsWhileTheCopyIsMade)
{
    const QString dir = folder("bak");
    for (const char *name : {"w_backup", "w_exit"}) {
        SCOPED_TRACE(name);
        std::vector<bool> waiting;
        rt::setSleeper([&](double) { waiting.push_back(QApplication::overrideCursor() != nullptr); });
        harness.answer_dialog(dir);
        harness.answer_next("备份数据库", rt::Ok);
        rt::Window *w = harness.open(QString::fromLatin1(name));
        if (auto *b = dynamic_cast<w_backup *>(w)) b->cb_1.click();
        if (auto *e = dynamic_cast<w_exit *>(w)) e->cb_1.click();
        EXPECT_EQ(waiting, std::vector<bool>{true});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(last_box(), "备份数据库 / 备份数据库文件成功!");
        harness.advance(60);
    }
}

TEST_F(Backup, ARestoreBringsTheBackupBackAndKeepsTheReplacedFile)
{
    const QString dir = folder("bak");
    run("update xtcs set name = '备份时'");
    const QString file = back_up_into(dir);
    run("update xtcs set name = '备份后'");
    harness.clear_boxes();
    ASSERT_EQ(::chmod(QFile::encodeName(harness.database()).constData(), 0640), 0);

    w_backup &w = window();
    harness.answer_dialog(file);
    harness.answer_next("恢复数据库", rt::Ok);
    w.cb_2.click();
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    const rt::FileDialogRequest &asked = harness.dialogs().back();
    EXPECT_EQ(asked.kind, rt::FileDialogRequest::OpenFile);
    EXPECT_EQ(asked.title, "请选择已备份的文件");
    EXPECT_EQ(asked.filter, "备份文件(*.bak), *.bak");
    EXPECT_EQ(asked.path, dir + "/");

    EXPECT_EQ(committed("select name from xtcs"), "备份时");
    EXPECT_EQ(mode_of(harness.database()), 0640u);
    const QString safety = safety_copy_name(harness.database(), rt::now());
    EXPECT_EQ(value_in(safety, "select name from xtcs"), "备份后");
    EXPECT_EQ(mode_of(safety), 0640u);
    EXPECT_EQ(data_folder(), (QStringList{"points", QFileInfo(safety).fileName()}));
    // The program goes on with the restored file.
    ASSERT_TRUE(rt::sqlca().isConnected());
    run("update xtcs set name = '恢复后'");
    EXPECT_EQ(committed("select name from xtcs"), "恢复后");
    // The restore leaves the remembered folder alone.
    EXPECT_EQ(read_setting(ini::BackupDirectory), dir);
}

// The safety copies in data/, each as "name: what its xtcs name says"; a file the restore window
// could not choose (not "*.bak") stands out as itself.
QStringList safety_copies(const QString &data)
{
    QStringList found;
    for (const QString &f :
         QDir(data).entryList({QStringLiteral("恢复前备份*")}, QDir::Files | QDir::Hidden, QDir::Name))
        found << f + ": " + support::committedValue(data + "/" + f, "select name from xtcs");
    return found;
}

// Two restores in one second, as an operator who picked the wrong backup restores the right one
// at once: each keeps the file it replaced. The first keeps the moment's name; the second takes
// the next free name, one the restore window offers too.
TEST_F(Backup, TwoRestoresInOneSecondKeepBothReplacedFiles)
{
    const QString dir = folder("bak");
    run("update xtcs set name = '错的'");
    ASSERT_TRUE(rt::backup_database(harness.database(), dir + "/wrong.bak").ok);
    run("update xtcs set name = '对的'");
    ASSERT_TRUE(rt::backup_database(harness.database(), dir + "/right.bak").ok);
    run("update xtcs set name = '恢复前'");
    harness.clear_boxes();
    restore(dir + "/wrong.bak");
    restore(dir + "/right.bak");
    EXPECT_EQ(box_texts(), QStringList(2, "恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"));
    EXPECT_EQ(committed("select name from xtcs"), "对的");
    const QString moment = QFileInfo(safety_copy_name(harness.database(), rt::now())).completeBaseName();
    EXPECT_EQ(safety_copies(harness.path("data")).join(" | ").toStdString(),
              (moment + "-2.bak: 错的 | " + moment + ".bak: 恢复前").toStdString());
}

// A file of the operator's under the safety copy's name, or under that name's journal (which the
// database would take for the safety copy's own and play back or delete), before the restore or
// put there while it runs: the restore keeps the replaced file under the next free name and the
// operator's file keeps its bytes, also once the safety copy has been opened.
TEST_F(Backup, ASafetyCopyTakesTheNextFreeNameAndReplacesNothing)
{
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    const QString name = safety_copy_name(harness.database(), rt::now());
    const QString moment = QFileInfo(name).completeBaseName();
    const struct {
        const char *what;
        QString own;        // the operator's file
        bool whileItRuns;   // put there once the restore holds the lock, just before its safety copy
    } cases[] = {
        {"a file under the name", name, false},
        {"a file under its journal's name", name + "-journal", false},
        {"a file put under the name while the restore runs", name, true},
    };
    rt::sqlca().disconnect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = QByteArray("the operator's ") + c.what;
        if (!c.whileItRuns) {
            ASSERT_TRUE(support::writeFile(c.own, bytes));
        }
        ASSERT_EQ(support::executeRaw(harness.database(), "update xtcs set name = '恢复前'"), "");
        rt::RestoreRequest request;
        request.database = harness.database();
        request.source = backup;
        request.safetyCopy = name;
        request.shape = points_database_shape();
        request.at = [&](rt::RestoreStep s) {
            if (c.whileItRuns && s == rt::RestoreStep::Locked) {
                ASSERT_TRUE(support::writeFile(c.own, bytes));
            }
        };
        const rt::CopyResult r = rt::restore_database(request);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Each safety copy opened for writing, as a program that works on it would.
        const QStringList kept = safety_copies(harness.path("data"));
        for (const QString &copy : kept) {
            if (copy.startsWith(QFileInfo(c.own).fileName() + ":")) continue;
            const QString file = harness.path("data/" + copy.section(": ", 0, 0));
            EXPECT_EQ(support::executeRaw(file, "update xtcs set name = name").toStdString(), "");
        }
        EXPECT_EQ(support::readFile(c.own).left(80).toStdString(), bytes.toStdString());
        EXPECT_EQ(safety_copies(harness.path("data")).join(" | ").toStdString(),
                  (moment + "-2.bak: 恢复前 | " + QFileInfo(c.own).fileName() + ": <error>").toStdString());
        for (const QString &f : data_folder())
            if (f != "points") QFile::remove(harness.path("data/" + f));
    }
    rt::sqlca().connect();
}

// Every file that is not a whole database of this system is refused with the one failure box,
// and the live file keeps every byte: a file that lacks a column the program writes and the
// upgrade cannot add (every later save of that table would fail), one holding a trigger or a
// view of its own (a trigger runs inside every save) or a rounding trigger changed in a single
// letter, a table of the program's rebuilt without rowid (the rounding uses it), with a
// generated column, a CHECK or a UNIQUE rule of its own (each makes postings fail), a column
// declared otherwise or of its own, a table the day-end copies by position with its columns
// in another order, an index on an expression or with a condition, the journal's counter at
// its end, one in WAL journal mode, anything that is no regular file, and a large file whose
// first bytes already say that it is no database.
TEST_F(Backup, AFileThatIsNoWholeDatabaseOfThisSystemIsRefusedAndNothingChanges)
{
    const QString dir = folder("bak");
    const QString good = back_up_into(dir);
    const QByteArray goodBytes = support::readFile(good);
    const auto changed = [&](const QString &name, const QString &sql) { return changed_copy(good, name, sql); };
    struct Case { QString name; QString file; QByteArray bytes; };
    std::vector<Case> cases;
    // One column of each table the program writes. A table the upgrade makes, and the columns
    // one step of the upgrade adds, are taken only whole or missing whole: the upgrade adds them
    // all or fails.
    const struct { const char *table, *column; } columns[] = {
        {"sell_user", "xb"},     {"lsz", "jfsp"},         {"oper", "passwd"},        {"xtcs", "hkbz"},
        {"dgy", "dgy"},          {"jfsp", "jfsp"},        {"jfdhsp", "jfdhsp"},      {"sell_zz", "jtzz"},
        {"sell_dw", "dw"},       {"autopoints", "frist"}, {"dgtj", "syjfe"},         {"sell_kmye", "ye"},
        {"sell_js", "kmmc"},     {"sell_kmmxz", "rq"},    {"his_lsz", "beiyong3"},   {"sell_temp", "sell_num"},
        {"sell_user", "zjlx"},
    };
    for (const auto &c : columns) {
        const QString name = QStringLiteral("no %1.%2").arg(c.table, c.column);
        cases.push_back({name, changed(name, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO old_%2").arg(c.table, c.column)), {}});
    }
    cases.push_back({"a trigger", changed("trigger", "CREATE TRIGGER money_lsz_tidy AFTER INSERT ON lsz "
                                                     "BEGIN DELETE FROM sell_user; END"), {}});
    cases.push_back({"a rounding trigger changed", changed("rounding", "DROP TRIGGER money_sell_user_ye_upd; "
                                                           "CREATE TRIGGER money_sell_user_ye_upd AFTER UPDATE OF ye ON sell_user "
                                                           "BEGIN UPDATE sell_user SET ye = 0; END"), {}});
    cases.push_back({"a rounding trigger in other letters",
                     changed("letters", "DROP TRIGGER money_sell_user_ye_upd; "
                                        "CREATE TRIGGER \"money_sell_user_ye_upd\" AFTER UPDATE OF \"ye\" ON \"sell_user\" "
                                        "FOR EACH ROW WHEN typeof(NEW.\"ye\") = 'REAL' AND NEW.\"ye\" <> round(NEW.\"ye\", 4) "
                                        "BEGIN UPDATE \"sell_user\" SET \"ye\" = round(NEW.\"ye\", 4) WHERE rowid = NEW.rowid; END"),
                     {}});
    cases.push_back({"a view", changed("view", "CREATE VIEW members AS SELECT id, ye FROM sell_user"), {}});
    // `table` made again from its own text with `more` put in before its last bracket, and
    // `after` behind it; its rows come along.
    const auto rebuilt = [&](const QString &name, const char *table, const QString &more, const QString &after = {}) {
        return remade_copy(good, name, table,
                           [&](QString &sql) { sql.insert(sql.lastIndexOf(u')'), more).append(after); });
    };
    cases.push_back({"sell_user without rowid", rebuilt("without rowid", "sell_user", "", " WITHOUT ROWID"), {}});
    cases.push_back({"dgy without rowid", rebuilt("dgy without rowid", "dgy", "", " WITHOUT ROWID"), {}});
    cases.push_back({"a CHECK rule", rebuilt("check", "sell_user", ", CHECK (ye < 1000000)"), {}});
    cases.push_back({"a CHECK rule on a column", changed("column check", "ALTER TABLE lsz ADD COLUMN kind int CHECK (kind > 0)"), {}});
    cases.push_back({"a UNIQUE rule", rebuilt("unique", "sell_user", ", UNIQUE (shouji)"), {}});
    cases.push_back({"a UNIQUE index", changed("unique index", "CREATE UNIQUE INDEX one_per_name ON sell_user (name)"), {}});
    cases.push_back({"another primary key", rebuilt("primary key", "sell_dw", " PRIMARY KEY"), {}});
    cases.push_back({"a generated column",
                     changed("generated", "ALTER TABLE sell_user ADD COLUMN twice GENERATED ALWAYS AS (ye * 2) VIRTUAL"), {}});
    cases.push_back(
        {"a second rule on the key", changed("key again", "CREATE UNIQUE INDEX id_again ON sell_user (id)"), {}});
    // A column declared otherwise than the program declared it, which changes what its saves
    // store or refuse: a taken card number replaces the member who holds it, the number 000777
    // becomes 777, a new card without an ID number or a journal row without a name is refused
    // or dropped unseen, and so on.
    const struct {
        const char *name, *table, *from, *to;
    } declarations[] = {
        {"sell_user.id replaces on conflict", "sell_user", "NOT NULL PRIMARY KEY",
         "NOT NULL PRIMARY KEY ON CONFLICT REPLACE"},
        {"sell_user.id int", "sell_user", "id varchar(25)", "id int"},
        {"sell_user.id integer", "sell_user", "id varchar(25)", "id integer"},
        {"sell_user.zjhm made NOT NULL", "sell_user", "zjhm text(25)", "zjhm text(25) NOT NULL"},
        {"lsz.user_name ignores a NULL", "LSZ", "user_name varchar(10) NOT NULL",
         "user_name varchar(10) NOT NULL ON CONFLICT IGNORE"},
        {"lsz.rq takes a NULL", "LSZ", "rq datetime NOT NULL", "rq datetime"},
        {"sell_user.bz with a default", "sell_user", "bz tinyint", "bz tinyint DEFAULT 1"},
        {"sell_user.id in another collation", "sell_user", "id varchar(25)", "id varchar(25) COLLATE RTRIM"},
        {"sell_user.ye as REAL", "sell_user", ", ye currency", ", ye real"},
        {"sell_user.ye as a date", "sell_user", ", ye currency", ", ye datetime"},
        {"lsz.lsh without AUTOINCREMENT", "LSZ", "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER PRIMARY KEY"},
        {"dgy.id not the rowid", "dgy", "id integer PRIMARY KEY", "id int PRIMARY KEY"},
        {"oper.id out of the key", "oper", "id varchar(6) NOT NULL PRIMARY KEY", "id varchar(6) NOT NULL"},
    };
    for (const auto &d : declarations)
        cases.push_back({d.name, redeclared_copy(good, d.name, d.table, d.from, d.to), {}});
    cases.push_back(
        {"a column of its own that takes no NULL", rebuilt("own column", "sell_user", ", kasse text NOT NULL"), {}});
    // Two amounts of a day-end table in each other's place: the day-end copies whole rows by
    // position, and would post the one where the other belongs.
    for (const auto &e : kDayEndAmounts) {
        const QString name = QStringLiteral("%1.%2 and %3 in each other's place").arg(e.table, e.a, e.b);
        cases.push_back({name, swapped_copy(good, name, e.table, e.a, e.b), {}});
    }
    // An index that computes more than it sorts: past a balance of 1000 its expression fails
    // ("integer overflow"), and so does every posting.
    const QString overflow = "abs(CASE WHEN ye > 1000 THEN -9223372036854775807 - 1 ELSE 0 END)";
    cases.push_back({"an expression index",
                     changed("expression index", "CREATE INDEX shop_ye ON sell_user (" + overflow + ")"),
                     {}});
    cases.push_back({"a partial index",
                     changed("partial index", "CREATE INDEX shop_big ON lsz (user_id) WHERE " + overflow + " > 0"),
                     {}});
    // The journal's counter at the end of its numbers: every posting fails ("database or disk is full").
    cases.push_back({"the journal's counter at its end",
                     changed("counter", "DELETE FROM sqlite_sequence WHERE name = 'LSZ'; "
                                        "INSERT INTO sqlite_sequence (name, seq) VALUES ('LSZ', 9223372036854775807)"),
                     {}});
    cases.push_back({"a file in WAL mode", changed("wal", "PRAGMA journal_mode = WAL"), {}});
    const QString pipe = dir + "/pipe.bak";
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    cases.push_back({"a pipe", pipe, {}});
    cases.push_back({"a folder", folder("bak/folder.bak"), {}});
    // Another program's database file.
    const QString other = dir + "/other.bak";
    ASSERT_TRUE(support::writeFile(other, ""));
    ASSERT_EQ(support::executeRaw(other, "CREATE TABLE notes (t text); INSERT INTO notes VALUES ('x')"), "");
    cases.push_back({"another program's database", other, {}});
    cases.push_back({"no row of system parameters", changed("no parameters", "DELETE FROM xtcs"), {}});
    const QString damaged = dir + "/damaged.bak";
    QByteArray broken = goodBytes;
    for (qsizetype page = 4096; page < broken.size(); page += 4096 * 4) broken.replace(page, 64, QByteArray(64, '\x5a'));
    ASSERT_TRUE(support::writeFile(damaged, broken));
    cases.push_back({"a copy with damaged pages", damaged, {}});
    cases.push_back({"a text file", dir + "/notes.bak", "这不是数据库\r\n"});
    cases.push_back({"a truncated copy", dir + "/truncated.bak", goodBytes.left(goodBytes.size() / 2)});
    // A header whose count of pages no commit vouches for (its "version-valid-for" number is not
    // its change counter): where the database ends could only be guessed from the file's length.
    QByteArray unvouched = goodBytes;
    unvouched[95] = char(unvouched[95] ^ 1);
    cases.push_back({"a header whose count of pages is not to be trusted", dir + "/unvouched.bak", unvouched});
    cases.push_back({"an empty file", dir + "/empty.bak", ""});
    // Two gigabytes of zeros, which take no room on the disk.
    const QString zeros = dir + "/zeros.bak";
    ASSERT_TRUE(support::writeFile(zeros, ""));
    ASSERT_EQ(::truncate(QFile::encodeName(zeros).constData(), off_t(2) << 30), 0);
    cases.push_back({"a large file of zeros", zeros, {}});
    cases.push_back({"no such file", dir + "/gone.bak", {}});

    run("update xtcs set name = '现在'");
    const QByteArray live = support::readFile(harness.database());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(support::writeFile(c.file, c.bytes));
        }
        harness.clear_boxes();
        restore(c.file);
        EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件失败!"});
        EXPECT_EQ(support::readFile(harness.database()), live);
        EXPECT_EQ(data_folder(), QStringList{"points"});
        ASSERT_TRUE(rt::sqlca().isConnected());
        EXPECT_EQ(committed("select name from xtcs"), "现在");
    }
}

// What a running system adds to its database is no reason to refuse it: plain indexes of the
// shop's own, tables of its own (whatever they declare), the work tables the program builds
// (with the rounding of their amounts), and a journal counter past 32-bit numbers.
TEST_F(Backup, AFileOfTheRightShapeWithMoreRestores)
{
    const QString dir = folder("bak");
    run("create table tongji_tmp (jffse_all currency, rq datetime)");
    const QString file = back_up_into(dir);
    ASSERT_EQ(support::executeRaw(
                  file, "CREATE INDEX shop_by_name ON sell_user (name); "
                        "CREATE INDEX shop_by_day ON lsz (rq DESC, user_id COLLATE NOCASE); "
                        "CREATE TABLE shop_notes (id integer PRIMARY KEY AUTOINCREMENT, "
                        "note text NOT NULL ON CONFLICT IGNORE, CHECK (length(note) > 0)); "
                        "CREATE INDEX shop_notes_long ON shop_notes (length(note)) WHERE length(note) > 10; "
                        "DELETE FROM sqlite_sequence WHERE name = 'LSZ'; "
                        "INSERT INTO sqlite_sequence (name, seq) VALUES ('LSZ', 4000000000); "
                        "UPDATE xtcs SET name = '备份'"),
              "");
    ASSERT_NE(value_in(file, "select count(*) from sqlite_master where name like 'money_tongji_tmp%'"), "0");
    harness.clear_boxes();
    restore(file);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(committed("select name from xtcs"), "备份");
    run("insert into lsz (rq, user_id, user_name) values ('2013-03-05 09:07:30', '000001', 'x')");
    EXPECT_EQ(committed("select lsh from lsz"), "4000000001");
}

// Where nothing copies by position the columns may stand in the file's own order: the day-end
// tables made again in their delivered order, and a members table whose later columns stand in
// the order an older file's upgrade added them (the steps it lacked, in turn), restore with
// their rows.
TEST_F(Backup, TablesInTheDeliveredOrderAndMembersInTheUpgradesOrderRestore)
{
    support::member("000001")
        .set("zjlx", QStringLiteral("护照"))
        .set("bm", QStringLiteral("收银"))
        .set("ye", rt::Decimal(7))
        .insert();
    const QString good = back_up_into(folder("bak"));
    std::vector<QString> files;
    for (const auto &e : kDayEndAmounts)
        files.push_back(
            reordered_copy(good, QStringLiteral("%1 again").arg(e.table), e.table, columns_in(good, e.table)));
    QStringList members = columns_in(good, "sell_user");
    const QStringList added{"zjlx", "zjhm", "srlx", "valid", "changshengri", "dgy", "bm"};
    ASSERT_EQ(members.mid(members.size() - added.size()), added);
    members = members.mid(0, members.size() - added.size())
              + QStringList{"zjlx", "zjhm", "srlx", "dgy", "bm", "valid", "changshengri"};
    files.push_back(reordered_copy(good, "members later", "sell_user", members));
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        harness.advance(1);   // each restore's safety copy is named by its second
        harness.clear_boxes();
        restore(file);
        EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
        EXPECT_EQ(committed("select zjlx || '|' || bm || '|' || ye from sell_user"), "护照|收银|7");
        EXPECT_EQ(committed("select group_concat(kmh) from sell_kmye"), "101,102,200");
    }
    EXPECT_EQ(columns_in(harness.database(), "sell_user"), members);
}

// The day-end copies whole rows by position: the posted balances into the settlement, back,
// into the account history, and the journal into its history. A backup in which one of these
// tables holds two amounts in each other's place is not restored, so the day that used 30
// points of a card still posts 500 + 30 to account 101 and keeps the journal row's amount and
// balance in their columns.
TEST_F(Backup, ADayEndTableInAnotherOrderIsNotRestoredAndTheDayEndPostsTheRightFigures)
{
    support::journal("000001").set("tsncode", 1).set("fse", rt::Decimal(30)).set("ye", rt::Decimal(470)).insert();
    run("update sell_kmye set ye = 500 where kmh = '101'");
    run("update xtcs set jdbz = 'p'");
    const QString good = back_up_into(folder("bak"));
    for (const auto &e : kDayEndAmounts) {
        SCOPED_TRACE(e.table);
        // Each day-end from the backup's figures.
        harness.advance(1);
        restore(good);
        ASSERT_EQ(committed("select jdbz from xtcs"), "p");
        harness.advance(1);
        harness.clear_boxes();
        restore(swapped_copy(good, QStringLiteral("%1 exchanged").arg(e.table), e.table, e.a, e.b));
        EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件失败!"});
        ASSERT_EQ(settle_day(QDateTime(QDate(2013, 3, 5), QTime(0, 0))).outcome, DayEndOutcome::Done);
        ASSERT_EQ(post_day().outcome, DayEndOutcome::Done);
        EXPECT_EQ(committed("select scye || '/' || bqfse || '/' || ye from sell_kmye where kmh = '101'"), "500/30/530");
        EXPECT_EQ(committed("select scye || '/' || bqfse || '/' || ye from sell_kmmxz where kmh = '101'"),
                  "500/30/530");
        EXPECT_EQ(committed("select fse || '/' || ye from his_lsz"), "30/470");
    }
}

// The database refuses a transfer onto a card number in use (another member holds it). A file
// whose key replaces the row that holds a taken number instead would let the transfer report
// success and overwrite that member with the moved account: it is not restored, and the
// transfer stays refused.
TEST_F(Backup, AFileWhoseKeyReplacesTheMemberOfATakenNumberIsNotRestored)
{
    support::member("000001").set("name", "王五").set("ye", rt::Decimal(900)).insert();
    support::member("000002").set("name", "李四").set("ye", rt::Decimal(5)).insert();
    const QString good = back_up_into(folder("bak"));
    const QString replacing = redeclared_copy(good, "replacing", "sell_user", "NOT NULL PRIMARY KEY",
                                              "NOT NULL PRIMARY KEY ON CONFLICT REPLACE");
    harness.clear_boxes();
    restore(replacing);
    harness.answer_next("数据库错误", rt::Ok);
    EXPECT_EQ(transfer_card({"000001", "000002", "2013-03-05 09:07:30", "管理员"}), TransferOutcome::Failed);
    EXPECT_EQ(committed("select name || '|' || ye from sell_user where id = '000002'"), "李四|5");
    EXPECT_EQ(committed("select name || '|' || ye || '|' || bz from sell_user where id = '000001'"), "王五|900|0");
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[0].text, "恢复数据库文件失败!");
    EXPECT_EQ(harness.boxes()[1].title, "数据库错误");
}

// The database is the pages its header counts: a backup padded behind them (a gigabyte of
// zeros that takes no room on the disk) restores to the size its header gives, and one cut
// short of its last page is refused with the live file unchanged.
TEST_F(Backup, ARestoredFileIsThePagesItsHeaderCountsAndNoByteMore)
{
    const QString dir = folder("bak");
    run("update xtcs set name = '备份'");
    // The file as a program with main open holds it, work table included: the restore's upgrade
    // then adds no page.
    rebuild_shengritmp();
    const QString good = back_up_into(dir);
    const QByteArray goodBytes = support::readFile(good);
    const auto be32 = [&](int at) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(goodBytes.constData()) + at);
    };
    const qint64 pageSize = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(goodBytes.constData()) + 16);
    ASSERT_EQ(be32(24), be32(92)) << "the header's count of pages is one to trust";
    ASSERT_EQ(pageSize * be32(28), goodBytes.size());
    const QString padded = dir + "/padded.bak";
    ASSERT_TRUE(support::writeFile(padded, goodBytes));
    ASSERT_EQ(::truncate(QFile::encodeName(padded).constData(), off_t(1) << 30), 0);
    const QString cut = dir + "/cut.bak";
    ASSERT_TRUE(support::writeFile(cut, goodBytes.left(goodBytes.size() - 1)));
    run("update xtcs set name = '现在'");
    const QByteArray live = support::readFile(harness.database());

    harness.clear_boxes();
    restore(cut);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件失败!"});
    EXPECT_EQ(support::readFile(harness.database()), live);
    EXPECT_EQ(data_folder(), QStringList{"points"});

    harness.clear_boxes();
    restore(padded);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(QFileInfo(harness.database()).size(), goodBytes.size());
    EXPECT_EQ(committed("select name from xtcs"), "备份");
}

// A backup of an older release lacks what the schema upgrade adds: the restore takes it, and the
// upgrade right after the swap brings it up to date, as a login would.
TEST_F(Backup, ABackupLackingOnlyWhatTheUpgradeAddsRestoresAndComesOutUpgraded)
{
    const QString dir = folder("bak");
    support::member("000001").insert();
    run("update xtcs set name = '旧版'");
    const QString file = back_up_into(dir);
    ASSERT_EQ(settingstest::as_an_older_release(file), "");
    run("update xtcs set name = '现在'");
    harness.clear_boxes();
    restore(file);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(committed("select name from xtcs"), "旧版");
    // Every table and column of the delivered database is there, with the values old rows get.
    for (const auto &[table, columns] : points_database_shape().tables)
        for (const QString &column : columns)
            EXPECT_EQ(committed(QStringLiteral("select count(*) from pragma_table_info('%1') where name = '%2'")
                                    .arg(table, column).toUtf8().constData()),
                      "1")
                << table.toStdString() << "." << column.toStdString();
    EXPECT_EQ(committed("select zjlx || '|' || srlx || '|' || substr(valid, 1, 10) from sell_user where id = '000001'"),
              "身份证|公历|1899-12-31");
    EXPECT_EQ(committed("select cardlen from xtcs"), "6");
    EXPECT_EQ(committed("select group_concat(kmh) from sell_kmye"), "101,102,200");
    EXPECT_EQ(committed("select count(*) from sqlite_master where name = 'idx_lsz_user_id'"), "1");
    EXPECT_EQ(committed("select count(*) from sqlite_master where name = 'money_sell_temp_unitprice_ins'"), "1");
    run("insert into autopoints (id, class, org, chang) values (1, 1, 10.5, 1)");
    EXPECT_EQ(committed("select org from autopoints"), "10.5");
    // What the upgrade made is declared as the program declares it: a backup of it is taken.
    EXPECT_EQ(rt::check_database(harness.database(), points_database_shape()), "");
}

// A link in data/points' place stays a link: the restore replaces the file it names.
TEST_F(Backup, ARestoreThroughALinkReplacesTheFileItNames)
{
    const QString file = back_up_into(folder("bak"));
    run("update xtcs set name = '备份后'");
    rt::sqlca().disconnect();
    const QString real = folder("elsewhere") + "/points";
    ASSERT_TRUE(QFile::rename(harness.database(), real));
    ASSERT_TRUE(QFile::link(real, harness.database()));
    rt::sqlca().connect();
    ASSERT_EQ(rt::sqlca().sqlcode, 0);

    harness.clear_boxes();
    restore(file);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(QFileInfo(harness.database()).symLinkTarget(), real);
    EXPECT_EQ(value_in(real, "select name from xtcs"), "会员");
    EXPECT_EQ(value_in(safety_copy_name(harness.database(), rt::now()), "select name from xtcs"), "备份后");
    run("update xtcs set name = '恢复后'");
    EXPECT_EQ(value_in(real, "select name from xtcs"), "恢复后");
}

// A database file SQLite cannot read as a database (bytes of another kind, a header it refuses)
// is kept as it was, with a journal that lay beside it beside the safety copy, and the backup is
// written into the same file, which programs may still hold open. An empty file is an empty
// database to SQLite: the backup is written into it.
TEST_F(Backup, ADatabaseFileSQLiteCannotReadIsKeptAsItWasAndWrittenInPlace)
{
    run("update xtcs set name = '备份时'");
    const QString file = back_up_into(folder("bak"));
    QByteArray badHeader = support::readFile(harness.database());
    badHeader[16] = 0;
    badHeader[17] = 3;   // a page size no database has
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray journal;   // what lies beside it as its journal ("" for nothing)
    } cases[] = {
        {"a text file", "这不是数据库\r\n", "the journal of a save cut short"},
        {"a database whose header is damaged", badHeader, ""},
        {"an empty file", "", ""},
    };
    rt::sqlca().disconnect();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(lay_out_data(c.bytes, c.journal));
        const ino_t inode = support::inode_of(harness.database());
        harness.clear_boxes();
        restore(file);
        EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
        EXPECT_EQ(committed("select name from xtcs"), "备份时");
        EXPECT_EQ(support::inode_of(harness.database()), inode) << "another file in the database's place";
        const QString safety = safety_copy_name(harness.database(), rt::now());
        EXPECT_EQ(support::readFile(safety), c.bytes);
        QStringList expected{"points", QFileInfo(safety).fileName()};
        if (!c.journal.isEmpty()) {
            EXPECT_EQ(support::readFile(safety + "-journal"), c.journal);
            expected << QFileInfo(safety).fileName() + "-journal";
        }
        EXPECT_EQ(data_folder(), expected);
        rt::sqlca().disconnect();
    }
    rt::sqlca().connect();
}

// A restore that cannot have the database's lock within the program's wait, while another
// program reads the file or is in the middle of a save, fails with the database and its folder
// as they were; once that program is done, the restore goes through. The program here waits for
// no lock at all, and the other program lets go of its lock the moment the restore begins to
// wait for it: a restore that waited any longer than the program's saves do would have it.
TEST_F(Backup, ARestoreThatCannotHaveTheLockChangesNothing)
{
    run("update xtcs set name = '备份时'");
    const QString file = back_up_into(folder("bak"));
    run("update xtcs set name = '备份后'");
    const int programsWait = rt::Transaction::busyWaitMs();
    rt::Transaction::setBusyWaitMs(0);
    const auto asBefore = qScopeGuard([programsWait] {
        rt::Transaction::setBusyWaitMs(programsWait);
        set_restore_copy_steps({});
    });
    const QString database = harness.database();
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "another program in the middle of a save" : "another program reading");
        const QByteArray before = support::readFile(database);
        // No connection may cross the fork.
        rt::sqlca().disconnect();
        support::Child other([&](support::Talk &test) {
            std::optional<support::HeldReadLock> reader;
            std::optional<support::HeldWriteLock> writer;
            if (!(saving ? writer.emplace(database).held() : reader.emplace(database).held())) return 2;
            test.say("holds the lock");
            if (test.hear() != "let go") return 1;
            reader.reset();
            writer.reset();
            test.say("let it go");
            return 0;
        });
        rt::sqlca().connect();
        ASSERT_EQ(other.talk().hear(), "holds the lock");
        QByteArray toldAtTheWait;
        set_restore_copy_steps([&](rt::RestoreStep step) {
            if (step == rt::RestoreStep::WaitingForLock && other.talk().say("let go"))
                toldAtTheWait = other.talk().hear();
        });
        harness.clear_boxes();
        restore(file);
        set_restore_copy_steps({});
        EXPECT_EQ(toldAtTheWait, "let it go");
        EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件失败!"});
        EXPECT_EQ(support::readFile(database), before);
        EXPECT_EQ(data_folder(), QStringList{"points"});
        EXPECT_EQ(committed("select name from xtcs"), "备份后");
    }
    harness.clear_boxes();
    restore(file);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(committed("select name from xtcs"), "备份时");
}

TEST_F(Backup, ACancelledChoiceRestoresNothing)
{
    w_backup &w = window();
    harness.cancel_dialog();
    harness.answer_next("恢复数据库", rt::Ok);
    const QByteArray live = support::readFile(harness.database());
    w.cb_2.click();
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 用户取消恢复数据!"});
    EXPECT_EQ(support::readFile(harness.database()), live);
}

// Without its database the program cannot go on: the restore's box says that the copy is done,
// then the program says so as start-up does, and ends.
TEST_F(Backup, AReconnectThatFailsEndsTheRunWithTheConnectionFailureBox)
{
    const QString file = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), file).ok);
    harness.start([] { rt::Open(QStringLiteral("w_backup")); });
    auto *w = dynamic_cast<w_backup *>(harness.window("w_backup"));
    ASSERT_NE(w, nullptr);
    // The connection's own settings name a file that is not there: its next connect fails.
    rt::sqlca().database = harness.path("data/moved away");
    harness.answer_dialog(file);
    harness.answer_next("恢复数据库", rt::Ok);
    harness.answer_next("数据库连接失败", rt::Ok);
    const StandardError written;
    w->cb_2.click();
    EXPECT_FALSE(rt::sqlca().sqlerrtext.isEmpty());
    EXPECT_EQ(box_texts().join(" | ").toStdString(),
              ("恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！ | "
               "数据库连接失败 / 请与管理员联系。错误号:-1\r\n错误原因:" + rt::sqlca().sqlerrtext)
                  .toStdString());
    EXPECT_TRUE(harness.run_ended());
    EXPECT_FALSE(rt::sqlca().isConnected());
    // The box tells no more than start-up's; why goes to the standard error.
    ASSERT_EQ(written.lines().size(), 1);
    EXPECT_EQ(written.lines()[0].toStdString(),
              ("恢复数据库: 恢复后无法连接数据库: " + rt::sqlca().sqlerrtext).toStdString());
}

// A box or a line of the standard error as one line of the talk with the test.
QByteArray one_line(const QString &text) { return text.toUtf8().replace("\r", "\\r").replace("\n", "\\n"); }

// From the moment the restore empties the database file, the disk takes no file larger than
// `bytes`.
std::function<void(rt::RestoreStep)> room_once_emptied(rlim_t bytes)
{
    return [bytes](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Emptied) settingstest::room_for(bytes);
    };
}

HubRestore Backup::restore_from_the_hub(const QString &backup, const std::function<void(rt::RestoreStep)> &at,
                                        const std::function<void()> &before)
{
    support::Child program([&](support::Talk &test) {
        // Its standard error into a pipe, read once the restore is over.
        int err[2];
        if (::pipe(err) != 0 || ::dup2(err[1], STDERR_FILENO) < 0) return 2;
        ::close(err[1]);
        // Connected as at start-up: a file the start refuses leaves it without a connection,
        // which the restore does not need.
        connect_checked();
        set_restore_copy_steps(at);
        harness.strict_boxes(false);   // every box is told to the test, in order
        harness.answer_dialog(backup);
        harness.on_open<w_setup>([this](w_setup &hub) {
            hub.cb_8.click();
            if (auto *w = dynamic_cast<w_backup *>(harness.window("w_backup"))) w->cb_2.click();
        });
        if (!test.say("ready") || test.hear() != "go") return 1;
        harness.start([] { rt::Open(QStringLiteral("w_setup")); });
        for (const support::Box &box : harness.boxes()) test.say("box: " + one_line(box.title + " / " + box.text));
        test.say(harness.run_ended() ? "the run ended" : "the run goes on");
        std::fflush(stderr);
        ::close(STDERR_FILENO);   // the pipe's last writer: the read below ends
        QByteArray written;
        char bytes[4096];
        for (ssize_t n; (n = ::read(err[0], bytes, sizeof bytes)) > 0;) written.append(bytes, n);
        for (const QByteArray &line : written.split('\n'))
            if (!line.isEmpty()) test.say("stderr: " + line);
        test.say("done");
        return 0;
    });
    HubRestore shown;
    const QByteArray ready = program.talk().hear();
    if (ready != "ready") {
        ADD_FAILURE() << "the program did not start: " << ready.toStdString();
        return shown;
    }
    if (before) before();
    program.talk().say("go");
    // A line may wait for the whole of the program's reconnect, which waits out another program's
    // lock for as long as reconnect_checked says.
    const int lineWaitMs = support::line_wait_ms() + kReconnectWaitMs;
    for (QByteArray line; (line = program.talk().hear(lineWaitMs)) != "done";) {
        if (line == "<silent>" || line == "<ended>") {
            ADD_FAILURE() << "the program stopped talking: " << line.toStdString();
            break;
        }
        if (line.startsWith("box: ")) shown.boxes << QString::fromUtf8(line.mid(5));
        else if (line.startsWith("stderr: ")) shown.written << QString::fromUtf8(line.mid(8));
        else shown.ended = line == "the run ended";
    }
    return shown;
}

// A stray program wrote over the first bytes of the database file while the program ran. The
// restore keeps the damaged file as its safety copy and empties it where it stands; then the
// disk takes no more (a few KB a file): the backup's write fails, and so does the writing back
// of the damaged bytes. They stand only in the safety copy now, and the database file holds a
// few KB of them; the journal of a save that lay beside the file stays beside the safety copy.
// The operator opens the backup window from the settings hub and restores; the first box names
// the file that holds the old bytes, then the connection-failure box ends the run, and the
// standard error says why, and where the journal went.
TEST_F(Backup, ARestoreThatCannotPutTheOldBytesBackNamesTheFileThatHoldsThem)
{
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    rt::sqlca().disconnect();   // no connection may cross the fork
    ASSERT_EQ(settingstest::with_journal_rows(harness.database(), 3000), "");
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray damaged = settingstest::text_over_the_header(support::readFile(harness.database()));
    ASSERT_TRUE(lay_out_data(damaged, journal));
    ASSERT_GT(damaged.size(), 200 * 1024);
    const QString kept = safety_copy_name(harness.database(), rt::now());

    const HubRestore shown = restore_from_the_hub(backup, room_once_emptied(4096));
    ASSERT_FALSE(shown.boxes.isEmpty());
    EXPECT_EQ(
        shown.boxes[0].toStdString(),
        ("恢复数据库 / 恢复数据库文件失败!\\r\\n原数据库文件保存在: " + QDir::toNativeSeparators(kept)).toStdString());
    ASSERT_EQ(shown.boxes.size(), 2) << shown.boxes.join(" | ").toStdString();
    EXPECT_TRUE(shown.boxes[1].startsWith("数据库连接失败 / ")) << shown.boxes[1].toStdString();
    EXPECT_TRUE(shown.ended);
    EXPECT_TRUE(support::readFile(kept) == damaged) << "the damaged bytes are not whole in " << kept.toStdString();
    EXPECT_TRUE(support::readFile(kept + "-journal") == journal) << "the journal is not beside the safety copy";
    // Why: the restore's reason, and the connection's; and where the journal went.
    const QStringList why = shown.written.filter(QRegularExpression("^恢复数据库: ."));
    ASSERT_EQ(why.size(), 3) << shown.written.join(" | ").toStdString();
    EXPECT_TRUE(why[1].startsWith("恢复数据库: 恢复后无法连接数据库: ")) << why[1].toStdString();
    EXPECT_EQ(why[2].toStdString(),
              ("恢复数据库: 数据库文件旁的日志文件移至: " + QDir::toNativeSeparators(kept + "-journal")).toStdString());
}

// A restore from the settings hub that fails and leaves the database's place as it found it,
// after which the program cannot connect to the file again, says that the restore failed, then
// the connection-failure box ends the run; data/ stays as it stood, byte for byte. A shop gets
// there with a restore over a damaged file (text over its header) whose disk has room for no more
// than the damaged bytes once the file is emptied: the backup's write fails and the damaged bytes
// go back. Or with one whose disk refuses to cut it, the journal of a save beside it, or the -wal
// of another program that kept it in WAL mode, saves in it: nothing is written, and the journal
// goes back. The program connects again as the start does: it refuses the file with the start's
// reason, and no connection plays the -wal into the damaged file or deletes it. Or another
// program holds the file's lock through the restore's wait and then the reconnect's.
TEST_F(Backup, AFailedRestoreAfterWhichTheProgramCannotConnectSaysSoBeforeTheRunEnds)
{
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    // More journal rows than the damaged file holds: the backup takes more room than it.
    ASSERT_EQ(settingstest::with_journal_rows(backup, 6000), "");
    rt::sqlca().disconnect();   // no connection may cross the fork
    const QByteArray whole = support::readFile(harness.database());
    ASSERT_EQ(settingstest::with_journal_rows(harness.database(), 3000), "");
    const QByteArray damaged = settingstest::text_over_the_header(support::readFile(harness.database()));
    ASSERT_LT(damaged.size(), QFileInfo(backup).size());
    // The program waits for the lock a little each time; the other program holds it throughout.
    rt::Transaction::setBusyWaitMs(support::wait_ms(200));
    const auto asBefore = qScopeGuard([] { rt::Transaction::setBusyWaitMs(0); });
    // The other program is this test's process: the program runs in a process of its own.
    std::optional<support::HeldExclusiveLock> other;
    const QByteArray journal = settingstest::journal_of_a_save_held(harness.database());
    ASSERT_FALSE(journal.isEmpty());
    const QString points = harness.database();
    // The database in another program's WAL mode, a save of it in the -wal alone, and then stray
    // text over the file's header.
    ASSERT_TRUE(lay_out_data(whole));
    {
        support::WalSave saving(points, "a save in the log");
        ASSERT_EQ(saving.told(), "saved");
    }
    const QByteArray log = support::readFile(points + "-wal");
    const QByteArray logIndex = support::readFile(points + "-shm");
    ASSERT_FALSE(log.isEmpty());
    const auto truncateRefused = [&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Locked) settingstest::refuse(settingstest::DiskCall::Truncate, points);
    };
    const struct {
        const char *what;
        QByteArray database;                       // data/points' bytes
        QByteArray journal, log;                   // its journal and its -wal beside it ("" for none)
        std::function<void(rt::RestoreStep)> at;   // in the program, at each step of the restore
        std::function<void()> before;              // here, once the program has started
        const char *failed;                        // why the restore failed, as the standard error begins it
        QString reason;                            // why the program cannot connect again, as the start
                                                   // says it; empty: as the start refuses data/ as it stands
    } cases[] = {
        {"a damaged file with room for itself only", damaged, "", "", room_once_emptied(rlim_t(damaged.size())), {},
         "恢复数据库: 无法写入数据库文件", {}},
        {"a damaged file beside its journal, its truncate refused", damaged, journal, "", truncateRefused, {},
         "恢复数据库: 无法写入数据库文件", {}},
        {"a damaged file beside another program's -wal with a save, its truncate refused",
         settingstest::text_over_the_header(whole), "", log, truncateRefused, {}, "恢复数据库: 无法写入数据库文件",
         {}},
        {"another program holding the lock", whole, "", "", {},
         [&] { EXPECT_TRUE(other.emplace(harness.database()).held()); }, "恢复数据库: 另一程序正在读写数据库",
         "数据库文件现在无法读取(database is locked): " + QDir::toNativeSeparators(points)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(lay_out_data(c.database, c.journal));
        if (!c.log.isEmpty()) {
            ASSERT_TRUE(support::writeFile(points + "-wal", c.log) && support::writeFile(points + "-shm", logIndex));
        }
        const QStringList files = data_files();
        QList<QByteArray> bytes;
        for (const QString &f : files) bytes << support::readFile(harness.path("data/" + f));

        const HubRestore shown = restore_from_the_hub(backup, c.at, c.before);
        other.reset();
        EXPECT_TRUE(shown.ended);
        EXPECT_EQ(shown.written.filter(QRegularExpression("^恢复数据库: ")).value(0).section(u':', 0, 1).toStdString(),
                  c.failed)
            << shown.written.join(" | ").toStdString();
        // The log's index (-shm) is SQLite's to rebuild from the log whenever it reads it: it
        // holds no save.
        ASSERT_EQ(data_files(), files);
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_TRUE(files[i].endsWith("-shm") || support::readFile(harness.path("data/" + files[i])) == bytes[i])
                << files[i].toStdString() << " changed";
        const QString reason = c.reason.isEmpty() ? check_database_file(points).reason : c.reason;
        EXPECT_FALSE(reason.isEmpty()) << "the start takes the file";
        EXPECT_EQ(shown.boxes.join(" | ").toStdString(),
                  ("恢复数据库 / 恢复数据库文件失败! | 数据库连接失败 / 请与管理员联系。错误号:-1\\r\\n错误原因:"
                   + one_line(reason))
                      .toStdString());
    }
}

// A stray write damaged pages of the journal's table while the program ran (it had started on
// the sound file). The operator restores a backup while another program reads the file: the
// restore cannot have the lock once the program has let go of the file, and leaves it as it
// was. The program then looks at the file as the start does and refuses it as damaged: after
// the restore's box, the connection-failure box gives the start's reason under the stop sign,
// since only a backup put in the file's place mends it, and the run ends.
TEST_F(Backup, AFailedRestoreOverADamagedFileEndsTheRunUnderTheStopSign)
{
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    const QString points = harness.database();
    rt::sqlca().disconnect();   // no connection may cross the fork
    const QByteArray damaged = support::with_damaged_journal(points);
    ASSERT_NE(damaged, support::readFile(points));
    ASSERT_TRUE(support::writeFile(points, damaged));
    support::Child other([&](support::Talk &test) {
        support::HeldReadLock reader(points);
        if (!reader.held()) return 2;
        test.say("reads");
        return test.hear() == "let go" ? 0 : 1;
    });
    ASSERT_EQ(other.talk().hear(), "reads");
    // The program's connection, made at the start while the file was sound.
    rt::sqlca().connect();
    ASSERT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
    harness.start([] { rt::Open(QStringLiteral("w_backup")); });
    auto *w = dynamic_cast<w_backup *>(harness.window("w_backup"));
    ASSERT_NE(w, nullptr);
    harness.answer_dialog(backup);
    harness.answer_next("恢复数据库", rt::Ok);
    harness.answer_next("数据库连接失败", rt::Ok);
    const StandardError written;
    w->cb_2.click();
    other.talk().say("let go");
    EXPECT_TRUE(written.lines().value(0).startsWith("恢复数据库: 另一程序正在读写数据库"))
        << written.lines().join(" | ").toStdString();

    const QString reason = check_database_file(points).reason;
    EXPECT_TRUE(reason.startsWith("数据库文件已损坏(") && reason.endsWith("请用最近的备份文件替换它后再启动程序。"))
        << reason.toStdString();
    EXPECT_EQ(box_texts().join(" | ").toStdString(),
              ("恢复数据库 / 恢复数据库文件失败! | 数据库连接失败 / 请与管理员联系。错误号:-1\r\n错误原因:" + reason)
                  .toStdString());
    ASSERT_EQ(harness.boxes().size(), 2u);
    EXPECT_EQ(harness.boxes()[1].icon, rt::Icon::StopSign);
    EXPECT_TRUE(harness.run_ended());
    EXPECT_FALSE(rt::sqlca().isConnected());
    EXPECT_TRUE(support::readFile(points) == damaged) << "the damaged file changed";
    EXPECT_EQ(data_folder(), QStringList{"points"});
}

// No data/points stands, only the journal of a file that is gone. The operator restores from the
// settings hub: the restore makes an empty file to write into, a third program opens it (a start
// that found it does), and the write finds no room. The failed restore leaves the made file where
// it stands, empty, and the journal whole under the safety copy's name (the standard error says
// where); the program then looks at the file as the start does and refuses it as an empty file,
// writing nothing into it: no database is made in it, and no "no such table" box follows. The
// next start refuses the file the same way.
TEST_F(Backup, AFailedRestoreOverAMissingFileLeavesAnEmptyFileTheStartRefuses)
{
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);
    rt::sqlca().disconnect();   // no connection may cross the fork
    const QString points = harness.database();
    const QByteArray journal = "the journal of a file that is gone";
    ASSERT_TRUE(lay_out_data("", journal));
    ASSERT_TRUE(QFile::remove(points));
    const QString kept = safety_copy_name(points, rt::now());

    const HubRestore shown = restore_from_the_hub(backup, [&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Emptied) {
            // The third program, a process of the program's, holds the made file open until the
            // program ends; the restore has no connection open at this step.
            static std::optional<support::Child> third;
            third.emplace([file = QFile::encodeName(points)](support::Talk &test) {
                // The program's standard error is a pipe the program reads to its end: not held here.
                ::close(STDERR_FILENO);
                sqlite3 *db = nullptr;
                if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
                test.say("opened");
                while (test.hear() != "<ended>") {}
                sqlite3_close(db);
                return 0;
            });
            if (third->talk().hear() != "opened") _exit(2);
        }
        if (s == rt::RestoreStep::Locked) settingstest::room_for(0);
    });
    const QString empty = check_database_file(points).reason;
    EXPECT_TRUE(empty.startsWith("数据库文件是空文件，不是积分系统的数据库: ")) << empty.toStdString();
    EXPECT_EQ(shown.boxes.join(" | ").toStdString(),
              ("恢复数据库 / 恢复数据库文件失败! | 数据库连接失败 / 请与管理员联系。错误号:-1\\r\\n错误原因:"
               + one_line(empty))
                  .toStdString());
    EXPECT_TRUE(shown.ended);
    EXPECT_TRUE(QFileInfo::exists(points) && QFileInfo(points).size() == 0) << data_folder().join(", ").toStdString();
    EXPECT_TRUE(support::readFile(kept + "-journal") == journal) << data_folder().join(", ").toStdString();
    EXPECT_TRUE(shown.written.contains("恢复数据库: 数据库文件旁的日志文件移至: " + QDir::toNativeSeparators(kept + "-journal")))
        << shown.written.join(" | ").toStdString();
}

// Another counter takes the database's exclusive lock the moment the restore's write has let go
// of it, as that counter's own restore of a large file takes it, and holds it for 10 s. The
// restore was done: the program waits that lock out before it reads the file again, tells the
// restore as done, alone, and goes on with the restored database.
TEST_F(Backup, ARestoreToldDoneOutwaitsALongLockOfAnotherProgram)
{
    const QString backup = backup_named("备份时", "备份后");
    rt::sqlca().disconnect();   // no connection may cross the fork
    const QString points = harness.database();
    const HubRestore shown = restore_from_the_hub(backup, [&](rt::RestoreStep s) {
        if (s != rt::RestoreStep::Written) return;
        // The other counter, a process of its own; the program holds no connection at this step.
        static std::optional<support::LongLock> other;
        other.emplace(points, 10);
        std::fprintf(stderr, "the other counter: %s\n", other->take().constData());
    });
    EXPECT_EQ(shown.boxes, QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_FALSE(shown.ended);
    EXPECT_TRUE(shown.written.contains("the other counter: holds the lock")) << shown.written.join(" | ").toStdString();
    EXPECT_EQ(committed("select name from xtcs"), "备份时");
}

// The disk takes no file beyond the size of the restore's checked copy (a file-size limit, or a
// disk full up to there), so the copy of an older release cannot be brought to the current
// layout. The restore fails with data/ byte for byte as it was, and says so in its own words:
// its box, then a box that names the backup and why. What that failure took back was the
// upgrade's own work on the copy: no box says that the operator's work was undone.
TEST_F(Backup, AnUpgradeWithoutRoomFailsTheRestoreInTheRestoresWords)
{
    const QString older = folder("bak") + "/older.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), older).ok);
    ASSERT_EQ(settingstest::as_an_older_release(older), "");
    rt::sqlca().disconnect();   // no connection may cross the fork
    const std::string before = data_bytes();
    const QString copy = rt::temporary_name_of(harness.database());
    const HubRestore shown = restore_from_the_hub(older, [&](rt::RestoreStep s) {
        if (s == rt::RestoreStep::Checked) settingstest::room_for(rlim_t(QFileInfo(copy).size()));
    });
    EXPECT_EQ(data_bytes(), before);
    EXPECT_FALSE(shown.ended);
    ASSERT_EQ(shown.boxes.size(), 2) << shown.boxes.join(" | ").toStdString();
    EXPECT_EQ(shown.boxes[0], "恢复数据库 / 恢复数据库文件失败!");
    const QString named = "恢复数据库 / 备份文件无法升级到当前的数据库结构: " + older + "\\r\\n原因: ";
    EXPECT_TRUE(shown.boxes[1].startsWith(named) && shown.boxes[1].size() > named.size())
        << shown.boxes[1].toStdString();
    EXPECT_FALSE(shown.boxes.join(" | ").contains("撤销")) << shown.boxes.join(" | ").toStdString();
    EXPECT_TRUE(shown.written.filter(QRegularExpression("^恢复数据库: 数据库升级未能完成: ")).size() == 1)
        << shown.written.join(" | ").toStdString();
}

// A restore while another window has work pending: the work is committed into the file it
// belongs to (kept as the safety copy), not carried into the restored one.
TEST_F(Backup, PendingWorkEndsUpInTheSafetyCopy)
{
    const QString file = back_up_into(folder("bak"));
    rt::sqlca().execute("update xtcs set name = '未提交'");
    harness.clear_boxes();
    restore(file);
    EXPECT_EQ(box_texts(), QStringList{"恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！"});
    EXPECT_EQ(committed("select name from xtcs"), "会员");
    EXPECT_EQ(value_in(safety_copy_name(harness.database(), rt::now()), "select name from xtcs"), "未提交");
}

} // namespace
