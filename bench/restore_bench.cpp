// A restore of a backup into the live database, as the backup window runs it, on a database of
// 5,000 members and a journal of N rows (1,000,000 by default): how long it takes, how long it
// keeps every other counter out of the file, and how much disk room beside the database it
// needs while it runs. The restore copies the chosen file beside data/points, keeps the
// database as a safety copy there too, and writes the copy's pages into the database with the
// database's own journal, which holds what each page held before: the disk of the working
// folder must hold all three besides the database; a till whose disk is nearly full fails its
// restore on that room, with the database as it was.
//   restore_bench [journal_rows]
// The peak is the largest total of the disk space (st_blocks * 512) of every file in data/
// (the restore's hidden temporary copies and SQLite's points-journal included) over the run
// of the restore, minus that total just before it: sampled from a second thread about every
// millisecond and at every step the restore reports. The lock is held from the step that
// reports it taken to the step that reports every page written. The restore brings its copy to
// the current layout (the program's upgrade) before it takes the lock: upgrade_ms is that step,
// from the copy found whole to the copy upgraded, a part of restore_ms. Prints rows=, members=,
// setup_ms=, db_bytes=, backup_bytes=, restore_ms=, upgrade_ms=, lock_held_ms=, peak_extra_bytes=,
// peak_extra_ratio= (the peak over the database's size) and disk_samples=. Exits non-zero when
// the restore fails or the restored file does not hold the backup's rows.
#include "app/check_table.h"
#include "bench_db.h"
#include "runtime/dbcopy.h"
#include "settings/restore_copy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {

using bench::exec;

constexpr long kMembers = 5000;

// Runs `f` with a query on a connection of its own to `path`, closed again before it returns:
// the restore must find no connection of the benchmark open on the database.
template <typename F> void with_database(const QString &path, F f)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            std::exit(1);
        }
        QSqlQuery q(db);
        f(q);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

QString first_value(QSqlQuery &q, const QString &sql)
{
    exec(q, sql);
    return q.next() ? q.value(0).toString() : QString();
}

// The delivered schema and rows, the members, and journal rows spread over the two years up to
// today, of every kind of transaction, under four operators; then the file in the rollback
// journal mode the program keeps it in.
void build(const QString &path, long rows)
{
    with_database(path, [&](QSqlQuery &q) {
        bench::runDeliveredScripts(q);
        exec(q, QStringLiteral("BEGIN"));
        bench::insertMembers(q, kMembers, true);
        exec(q,
             QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                 "INSERT INTO lsz (rq, tsncode, user_id, user_name, user_dw, fse, ye, bz, jfsp, dgy, jfdhsp, beiyong1) "
                 "SELECT datetime(date('now', 'localtime', '-729 days'), '+' || (i * 730 / %1) || ' days', "
                 "'+' || ((i * 7919) % 86400) || ' seconds'), (i % 9) + 1, printf('%06d', (i * 31) % %2 + 1), "
                 "'会员' || ((i * 31) % %2 + 1), '百货公司', ((i * 13) % 20000 - 5000) / 100.0, "
                 "(i % 100000) / 10.0, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, "
                 "CASE i % 3 WHEN 0 THEN '洗衣粉' WHEN 1 THEN '大米' ELSE '' END, '营业员' || (i % 7), "
                 "CASE WHEN i % 9 = 0 THEN '电饭煲' ELSE '' END, "
                 "CASE i % 4 WHEN 0 THEN '管理员' WHEN 1 THEN '收银一' WHEN 2 THEN '收银二' ELSE 'O''Brien' END FROM n")
                 .arg(rows)
                 .arg(kMembers));
        exec(q, QStringLiteral("COMMIT"));
        exec(q, QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (first_value(q, QStringLiteral("PRAGMA journal_mode")) != QLatin1String("delete")) {
            std::fprintf(stderr, "the database is not in the rollback journal mode\n");
            std::exit(1);
        }
    });
}

// Work committed after the backup, as the counters' saves would leave it: new journal rows and
// balances changed, so the restore has rows to take back.
void change_a_little(const QString &path)
{
    with_database(path, [&](QSqlQuery &q) {
        exec(q, QStringLiteral("BEGIN"));
        exec(q,
             QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                 "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfsp, dgy, beiyong1) "
                 "SELECT datetime('now', 'localtime'), 2, printf('%06d', i), '会员' || i, 10, 10, 0, '', '', '管理员' "
                 "FROM n"));
        exec(q, QStringLiteral("UPDATE sell_user SET ye = ye + 10, jfcs = coalesce(jfcs, 0) + 1 WHERE id <= '001000'"));
        exec(q, QStringLiteral("COMMIT"));
    });
}

// What says which rows a file holds: the journal's count, last number and points moved, and the
// members' balances.
QString fingerprint(const QString &path)
{
    QString print;
    with_database(path, [&](QSqlQuery &q) {
        print = first_value(
            q, QStringLiteral("SELECT (SELECT count(*) FROM lsz) || ' ' || (SELECT max(lsh) FROM lsz) || ' ' || "
                              "(SELECT total(fse) FROM lsz) || ' ' || (SELECT count(*) FROM sell_user) || ' ' || "
                              "(SELECT total(ye) FROM sell_user)"));
    });
    return print;
}

qint64 size_of(const QString &path) { return QFileInfo(path).size(); }

// The disk space of every file in `folder`, hidden ones included, each file counted once
// (a file renamed while the folder is read may show under both names).
qint64 bytes_on_disk(const QByteArray &folder)
{
    DIR *d = ::opendir(folder.constData());
    if (!d) return -1;
    qint64 total = 0;
    std::set<std::pair<dev_t, ino_t>> seen;
    while (const dirent *e = ::readdir(d)) {
        struct stat st {};
        // A file gone between the listing and its stat (a temporary copy renamed or removed) is
        // counted under the name it went to, or not at all.
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        if (seen.insert({st.st_dev, st.st_ino}).second) total += qint64(st.st_blocks) * 512;
    }
    ::closedir(d);
    return total;
}

// The largest disk space of the folder seen, sampled by whoever calls it.
class PeakOfFolder {
public:
    explicit PeakOfFolder(const QString &folder) : folder_(QFile::encodeName(folder)) {}
    void sample()
    {
        const qint64 now = bytes_on_disk(folder_);
        samples_.fetch_add(1);
        qint64 peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {}
    }
    qint64 peak() const { return peak_.load(); }
    long samples() const { return samples_.load(); }

private:
    QByteArray folder_;
    std::atomic<qint64> peak_{0};
    std::atomic<long> samples_{0};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000L;
    if (rows < 1) {
        std::fprintf(stderr, "usage: restore_bench [journal_rows]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString bak = dir.filePath(QStringLiteral("bak"));
    QDir().mkpath(data);
    QDir().mkpath(bak);
    const QString database = data + QStringLiteral("/points");
    const QString backup = bak + QStringLiteral("/points.bak");

    const auto t0 = std::chrono::steady_clock::now();
    build(database, rows);
    const rt::CopyResult made = rt::backup_database(database, backup);
    if (!made.ok) {
        std::fprintf(stderr, "backup: %s\n", qPrintable(made.error));
        return 1;
    }
    const QString expected = fingerprint(backup);
    change_a_little(database);
    if (fingerprint(database) == expected) {
        std::fprintf(stderr, "the change after the backup changed nothing\n");
        return 1;
    }
    const double setupMs = bench::msSince(t0);

    rt::RestoreRequest request;
    request.database = database;
    request.source = backup;
    request.safetyCopy = safety_copy_name(database, QDateTime::currentDateTime());
    request.shape = points_database_shape();
    request.upgrade = &upgrade_copy;
    PeakOfFolder peak(data);
    std::chrono::steady_clock::time_point checked{}, upgraded{}, locked{}, written{};
    request.at = [&](rt::RestoreStep s) {
        peak.sample();
        if (s == rt::RestoreStep::Checked) checked = std::chrono::steady_clock::now();
        if (s == rt::RestoreStep::Upgraded) upgraded = std::chrono::steady_clock::now();
        if (s == rt::RestoreStep::Locked) locked = std::chrono::steady_clock::now();
        if (s == rt::RestoreStep::Written) written = std::chrono::steady_clock::now();
    };

    const qint64 dbBytes = size_of(database);
    const qint64 before = bytes_on_disk(QFile::encodeName(data));
    std::atomic<bool> restoring{true};
    std::thread sampler([&] {
        while (restoring.load()) {
            peak.sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto r0 = std::chrono::steady_clock::now();
    const rt::CopyResult restored = rt::restore_database(request);
    const double restoreMs = bench::msSince(r0);
    restoring = false;
    sampler.join();

    if (!restored.ok) {
        std::fprintf(stderr, "restore: %s\n", qPrintable(restored.error));
        return 1;
    }
    const QString found = fingerprint(database);
    if (found != expected) {
        std::fprintf(stderr, "the restored file holds other rows: %s, the backup %s\n", qPrintable(found),
                     qPrintable(expected));
        return 1;
    }
    if (!QFileInfo::exists(restored.safetyCopy)) {
        std::fprintf(stderr, "no safety copy at %s\n", qPrintable(restored.safetyCopy));
        return 1;
    }
    const qint64 extra = std::max<qint64>(0, peak.peak() - before);
    const double lockHeldMs = std::chrono::duration<double, std::milli>(written - locked).count();
    const double upgradeMs = std::chrono::duration<double, std::milli>(upgraded - checked).count();
    std::printf("rows=%ld\nmembers=%ld\nsetup_ms=%.0f\ndb_bytes=%lld\nbackup_bytes=%lld\nrestore_ms=%.1f\n"
                "upgrade_ms=%.1f\nlock_held_ms=%.1f\npeak_extra_bytes=%lld\npeak_extra_ratio=%.3f\ndisk_samples=%ld\n",
                rows, kMembers, setupMs, static_cast<long long>(dbBytes), static_cast<long long>(size_of(backup)),
                restoreMs, upgradeMs, lockHeldMs, static_cast<long long>(extra),
                dbBytes > 0 ? double(extra) / double(dbBytes) : 0.0, peak.samples());
    return 0;
}
