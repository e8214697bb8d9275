// The operator restores a backup again and again through the settings hub while three other
// counters post save after save on the same file. Every restore is done, its upgrade with it;
// every save of the counters is told as it went: one told committed is kept, once, in the
// database or in the safety copy of a restore that came after it, and one told failed is in no
// file and failed only because its wait for the lock ran out (never for a replaced file, nor
// with a disk I/O error).
#include "settings_fixture.h"

#include "core/change.h"
#include "runtime/dbcopy.h"
#include "settings/w_backup.h"
#include "settings/w_setup.h"
#include "support/talking_child.h"
#include "support/waits.h"

#include <chrono>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sqlite3.h>
#include <vector>

namespace {

using settingstest::Settings;

// SQLite's code of a save whose wait for the lock ran out ("database is locked").
constexpr long kWaitRanOut = SQLITE_BUSY;

// A counter of the shop, numbered `counter`, through the program's own connection steps with
// the program's busy wait: save after save raises its member's balance and writes a journal
// row marked "<counter>-<save>", and tells the test every save as it was told,
// "committed <mark>" or "failed <mark> <code> <text>".
int post_save_after_save(int counter, support::Talk &test)
{
    rt::Transaction::setBusyWaitMs(support::wait_ms(rt::Transaction::kDefaultBusyWaitMs));
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.connect();
    const QString member = QStringLiteral("00000%1").arg(counter);
    for (int n = 1;; ++n) {
        const QString mark = QStringLiteral("%1-%2").arg(counter).arg(n);
        Change save(Change::Scope::OwnOnly);
        // Each step runs only while the ones before it succeeded.
        save.exec("update sell_user set ye = ye + 1 where id = :id", {{"id", member}}, Rows::One);
        save.exec("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) values "
                  "('2013-03-05 09:00:00', 2, :id, 'x', 1, 0, :mark)",
                  {{"id", member}, {"mark", mark}});
        const QString told =
            save.commit(Change::DatabaseBox::ShownByCaller)
                ? "committed " + mark
                : QStringLiteral("failed %1 %2 %3").arg(mark).arg(save.error_code()).arg(save.error_text());
        if (!test.say(told.simplified().toUtf8())) return 1;
        // An operator's next posting comes a moment later: the waiting saves of the others and
        // the restore get the lock in between (SQLite's busy wait polls; it queues no one).
        usleep(3000);
    }
}

// The three counters, each a process of its own, and what they told.
class Counters {
public:
    explicit Counters(int count)
    {
        // No connection may cross a fork.
        rt::sqlca().disconnect();
        for (int k = 1; k <= count; ++k)
            counters_.push_back(
                std::make_unique<support::Child>([k](support::Talk &test) { return post_save_after_save(k, test); }));
        rt::sqlca().connect();
    }
    // Waits until the counters together have told `more` saves more than when this was last
    // asked; false when they did not within the talk's wait, or one of them ended.
    bool told_more(int more)
    {
        const long until = told_ + more;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(support::line_wait_ms());
        for (;;) {
            std::vector<pollfd> talks;
            for (const auto &counter : counters_) {
                support::Talk &talk = counter->talk();
                take(talk.heard());
                if (talk.ended()) return false;
                talks.push_back({talk.in(), POLLIN, 0});
            }
            if (told_ >= until) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(talks.data(), talks.size(), int(left.count())) <= 0) return false;
        }
    }
    // Stops them (kill) and takes everything they told that was not read yet.
    void stop()
    {
        for (const auto &counter : counters_) take(counter->stop());
    }

    std::set<QString> committed;       // the marks of saves told committed
    std::map<QString, QString> failed; // the marks of saves told failed: "<code> <text>"

private:
    void take(const QList<QByteArray> &lines)
    {
        for (const QByteArray &line : lines) {
            ++told_;
            const QString text = QString::fromUtf8(line);
            const QString mark = text.section(' ', 1, 1);
            if (text.startsWith("committed ")) committed.insert(mark);
            else failed[mark] = text.section(' ', 2);
        }
    }
    std::vector<std::unique_ptr<support::Child>> counters_;
    long told_ = 0;
};

// How many times each mark stands in the journal of `file`, read as the next program opens it
// (a save the counters' stop cut short is rolled back first).
std::map<QString, int> marks_in(const QString &file)
{
    std::map<QString, int> marks;
    sqlite3 *db = nullptr;
    sqlite3_stmt *read = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "select jfsp, count(*) from lsz where jfsp glob '[1-9]-*' group by jfsp", -1, &read,
                              nullptr)
               == SQLITE_OK)
        while (sqlite3_step(read) == SQLITE_ROW)
            marks[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(read, 0)))] =
                sqlite3_column_int(read, 1);
    else marks[QStringLiteral("<cannot read %1>").arg(file)] = 0;
    sqlite3_finalize(read);
    sqlite3_close(db);
    return marks;
}

// A list as a failure shows it: how many, then the first of them a line each.
std::string listed(const QStringList &items)
{
    return QStringLiteral("%1:\n%2%3")
        .arg(items.size())
        .arg(items.mid(0, 12).join('\n'))
        .arg(items.size() > 12 ? QStringLiteral("\n...") : QString())
        .toStdString();
}

class RestoresInARow : public Settings {
protected:
    void SetUp() override
    {
        Settings::SetUp();
        for (const char *id : {"000001", "000002", "000003"}) support::member(id).set("ye", rt::Decimal(100)).insert();
        // A backup of an older release: every restore's upgrade has work to do.
        older_ = folder("bak") + "/older.bak";
        ASSERT_TRUE(rt::backup_database(harness.database(), older_).ok);
        ASSERT_EQ(settingstest::as_an_older_release(older_), "");
        // The operator's program waits for the others' saves as the program does.
        rt::Transaction::setBusyWaitMs(support::wait_ms(rt::Transaction::kDefaultBusyWaitMs));
        // Every box is looked at below, in the order it came.
        harness.strict_boxes(false);
    }
    QString older_;
};

TEST_F(RestoresInARow, EverySaveOfTheOtherCountersIsToldAsItWentAndEveryRestoreIsUpgraded)
{
    // Restores close enough together that one save may wait through several of them, and
    // enough of them that a save or an upgrade one of them spoils shows.
    const int restores = 100;
    const int savesBetween = 3;
    const QString restored = QStringLiteral("恢复数据库 / 恢复数据库文件成功！请退出系统后重新进入后生效！");
    Counters counters(3);
    open_window<w_setup>("w_setup").cb_8.click();
    QStringList told, unlike;
    for (int i = 0; i < restores; ++i) {
        ASSERT_TRUE(counters.told_more(savesBetween)) << "the counters stopped posting before restore " << i;
        auto *backup = dynamic_cast<w_backup *>(harness.window("w_backup"));
        if (harness.run_ended() || !backup) break;
        harness.advance(1); // a safety copy of its own name
        harness.clear_boxes();
        harness.answer_dialog(older_);
        harness.answer_next("恢复数据库", rt::Ok);
        backup->cb_2.click();
        told << box_texts().join(" | ");
        if (told.back() != restored) unlike << QStringLiteral("restore %1: %2").arg(i + 1).arg(told.back());
    }
    counters.stop();
    EXPECT_TRUE(unlike.isEmpty()) << "restores not told as done, " << listed(unlike);
    EXPECT_FALSE(harness.run_ended());
    EXPECT_EQ(told.size(), restores);

    QStringList files;
    for (const QString &f : QDir(harness.path("data")).entryList({QStringLiteral("恢复前备份*.bak")}, QDir::Files))
        files << harness.path("data/" + f);
    EXPECT_EQ(files.size(), told.size()) << "a safety copy for each restore";
    files << harness.database();
    std::set<QString> kept;
    QStringList twice;
    for (const QString &file : files)
        for (const auto &[mark, times] : marks_in(file)) {
            kept.insert(mark);
            if (times != 1)
                twice << QStringLiteral("%1 %2 times in %3").arg(mark).arg(times).arg(QFileInfo(file).fileName());
        }
    QStringList lost, keptThoughFailed, refusedAsReplaced, notWaitedOut;
    for (const QString &mark : counters.committed)
        if (!kept.count(mark)) lost << mark;
    for (const auto &[mark, why] : counters.failed) {
        if (kept.count(mark)) keptThoughFailed << mark + " " + why;
        if (why.contains(QStringLiteral("数据库文件已被另一程序替换"))) refusedAsReplaced << mark + " " + why;
        if (why.section(' ', 0, 0).toLong() != kWaitRanOut) notWaitedOut << mark + " " + why;
    }
    const size_t saves = counters.committed.size() + counters.failed.size();
    EXPECT_TRUE(lost.isEmpty()) << "of " << counters.committed.size() << " saves told committed, in no file "
                                << listed(lost);
    EXPECT_TRUE(twice.isEmpty()) << "marks more than once in one file " << listed(twice);
    EXPECT_TRUE(keptThoughFailed.isEmpty())
        << "of " << counters.failed.size() << " saves told failed, in a file " << listed(keptThoughFailed);
    EXPECT_TRUE(refusedAsReplaced.isEmpty())
        << "of " << saves << " saves, refused for a replaced file " << listed(refusedAsReplaced);
    EXPECT_TRUE(notWaitedOut.isEmpty()) << "of " << saves
                                        << " saves, failed other than by a wait for the lock that ran out "
                                        << listed(notWaitedOut);
    EXPECT_GE(counters.committed.size(), size_t(told.size())) << "the counters posted between the restores";
    RecordProperty("saves", int(saves));
    RecordProperty("failed", int(counters.failed.size()));
}

} // namespace
