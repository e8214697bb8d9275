// The look at the database file at start, on a database with 100,000 members and a journal of
// 1,000,000 rows (with the journal's time index), beside the bare quick check of SQLite on the
// same file, and the look after a crash in the middle of a save (a save of every member's
// balance cut short, its journal left beside the file: the look plays it back first).
//   start_check_bench [journal_rows]
// Prints journal_rows=, file_mb=, start_check_s=, start_check_after_crash_s= and
// bare_quick_check_s= (each the best of three).
#include "bench_db.h"
#include "app/database_check.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void must(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), err ? err : "");
        std::exit(1);
    }
}

template <typename F> double best_of_three(F f)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// A save of every member's balance that a crash cuts short: its pages reach the file (a small
// cache) and the process ends without a COMMIT, leaving the journal beside the file.
void save_cut_short(const QString &file)
{
    const pid_t child = fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) _exit(2);
        _exit(sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; UPDATE sell_user SET ye = ye + 1000;", nullptr,
                           nullptr, nullptr) == SQLITE_OK ? 0 : 3);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || !QFile::exists(file + QStringLiteral("-journal"))) {
        std::fprintf(stderr, "the save was not cut short as planned\n");
        std::exit(1);
    }
}

void check_or_die(const QString &file)
{
    const DatabaseRefusal r = check_database_file(file);
    if (r.refused) {
        std::fprintf(stderr, "the check refused the file: %s\n", qPrintable(r.reason));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("points"));
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) return 1;
    must(db, bench::readSchema());
    must(db, QStringLiteral("BEGIN"));
    must(db, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO sell_user (id, name, dw, jfcs, scye, ye, bz) SELECT printf('%06d', i), '客户', '百货公司', 1, 10, 10, 0 FROM n"));
    must(db, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO lsz (rq, tsncode, user_id, user_name, user_dw, fse, ye, bz, jfsp, dgy, beiyong1) "
        "SELECT printf('2024-%02d-%02d %02d:%02d:00', i % 12 + 1, i % 28 + 1, i % 24, i % 60), 2, "
        "printf('%06d', i % 100000 + 1), '客户', '百货公司', 1, 1, 0, '无', '无', '系统管理员' FROM n").arg(rows));
    must(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_lsz_rq ON lsz (rq)"));
    must(db, QStringLiteral("COMMIT"));

    const double check = best_of_three([&] { check_or_die(file); });
    const double bare = best_of_three([&] { must(db, QStringLiteral("PRAGMA quick_check")); });
    sqlite3_close(db);
    double afterCrash = 1e9;
    for (int i = 0; i < 3; ++i) {
        save_cut_short(file);
        QElapsedTimer t;
        t.start();
        check_or_die(file);
        afterCrash = std::min(afterCrash, t.nsecsElapsed() / 1e9);
    }
    std::printf("journal_rows=%ld\nfile_mb=%.0f\nstart_check_s=%.3f\nstart_check_after_crash_s=%.3f\n"
                "bare_quick_check_s=%.3f\n",
                rows, QFileInfo(file).size() / 1048576.0, check, afterCrash, bare);
    return 0;
}
