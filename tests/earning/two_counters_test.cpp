// Two counters posting to the same members on one shared file: each program waits for the
// other's write instead of giving up, so no posting is refused, none is lost, and every
// balance equals the member's newest journal row.
#include "earning_fixture.h"

#include "earning/add_points.h"
#include "support/waits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using earningtest::Earning;

constexpr int kPostingsEach = 2000;
const char *const kCards[] = {"000001", "000002", "000003"};

// What one counter did: postings committed, postings refused (a statement or the commit
// failed), and postings whose shown balance had meanwhile been changed by the other counter
// (the posting rule refuses those; the operator sees the new balance and saves again).
struct Tally {
    int committed = 0;
    int refused = 0;
    int stale = 0;
};

// One counter: its own process and connection, `kPostingsEach` postings of `points` spread
// over the members, each with the balance the window would show when the member is loaded.
Tally run_counter(const rt::Decimal &points, const QString &oper)
{
    Tally t;
    rt::Transaction &sqlca = rt::sqlca();
    for (int i = 0; i < kPostingsEach; ++i) {
        AddPoints p;
        p.cardno = QString::fromLatin1(kCards[i % 3]);
        p.points = points;
        p.name = "张三";
        p.operator_name = oper;
        p.when = "2024-03-05 10:00:00";
        for (;;) {
            sqlca.select_into("select ye from sell_user where id = :id", {{"id", p.cardno}}, {&p.shown_balance});
            if (sqlca.sqlcode != 0) {
                ++t.refused;
                break;
            }
            PostStep last = PostStep::Update;
            if (post_added_points(p, [&](PostStep s) { last = s; })) {
                ++t.committed;
                break;
            }
            if (last != PostStep::ReadBack) {
                ++t.refused;
                break;
            }
            ++t.stale;
        }
    }
    return t;
}

class TwoCounters : public Earning {};

TEST_F(TwoCounters, PostingAtOnceToTheSameMembersLosesNothingAndRefusesNothing)
{
    for (const char *card : kCards) support::member(card).insert();
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.disconnect();
    // 4,000 commits each waiting for the disk would take minutes on a busy machine: the file
    // is moved to memory-backed storage where there is some (its locking is the same).
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir fast((QDir(shm).exists() ? shm : QDir::tempPath()) + QStringLiteral("/points-XXXXXX"));
    ASSERT_TRUE(fast.isValid());
    const QString file = fast.filePath(QStringLiteral("points"));
    ASSERT_TRUE(QFile::copy(harness.database(), file));
    const QString home = sqlca.database;
    sqlca.database = file;
    const auto stored = [&](const QString &sql) { return support::committedValue(file, sql.toUtf8().constData()); };

    // Both counters start together: each waits until the pipe is closed, and each waits for
    // the other's write as the program does.
    rt::Transaction::setBusyWaitMs(support::wait_ms(rt::Transaction::kDefaultBusyWaitMs));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const struct {
        rt::Decimal points;
        const char *oper;
    } counters[] = {{rt::Decimal(1), "一号柜台"}, {rt::Decimal::fromString("2.5"), "二号柜台"}};
    pid_t children[2];
    QString reports[2];
    for (int c = 0; c < 2; ++c) {
        reports[c] = harness.dir() + QStringLiteral("/counter%1.txt").arg(c);
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            close(gate[1]);
            char byte;
            while (read(gate[0], &byte, 1) > 0) {}
            sqlca.connect();
            const Tally t = sqlca.sqlcode == 0 ? run_counter(counters[c].points, counters[c].oper) : Tally{0, -1, 0};
            FILE *f = std::fopen(QFile::encodeName(reports[c]).constData(), "w");
            if (f) {
                std::fprintf(f, "%d %d %d\n", t.committed, t.refused, t.stale);
                std::fclose(f);
            }
            _exit(0);
        }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
    }

    for (int c = 0; c < 2; ++c) {
        Tally t;
        FILE *f = std::fopen(QFile::encodeName(reports[c]).constData(), "r");
        ASSERT_TRUE(f);
        ASSERT_EQ(std::fscanf(f, "%d %d %d", &t.committed, &t.refused, &t.stale), 3);
        std::fclose(f);
        SCOPED_TRACE(counters[c].oper);
        EXPECT_EQ(t.refused, 0);
        EXPECT_EQ(t.committed, kPostingsEach);
        std::printf("counter=%d committed=%d refused=%d stale_balance_saved_again=%d\n", c + 1, t.committed, t.refused,
                    t.stale);
    }
    // 2,000 postings of 1 and 2,000 of 2.5, spread over the members.
    EXPECT_EQ(stored("select count(*) from lsz where tsncode = 2"), QString::number(2 * kPostingsEach));
    EXPECT_EQ(stored("select printf('%.4f', sum(ye)) from sell_user"), "7000.0000");
    for (const char *card : kCards) {
        SCOPED_TRACE(card);
        const auto value = [&](const char *sql) { return stored(QString::fromLatin1(sql).arg(QLatin1String(card))); };
        const QString newest = value("select printf('%.4f', ye) from lsz where user_id = '%1' order by lsh desc limit 1");
        EXPECT_EQ(value("select printf('%.4f', ye) from sell_user where id = '%1'"), newest);
        EXPECT_EQ(value("select printf('%.4f', sum(fse)) from lsz where user_id = '%1'"), newest);
    }
    sqlca.database = home;
    sqlca.connect();
}

} // namespace
