// Birthday benchmark: builds the delivered database with N members (default 100,000), half of
// them with lunar birthdays, birthdays spread over the year, and measures
// - refill_ms: the refill of shengri_tmp and the reminder line, as main runs them after a save;
// - bare_ms: a bare SQLite loop over the same members reading the same columns and comparing
//   the solar month and day with today's, no table filled;
// - lunar_countdown_ns, solar_countdown_ns: one birthday countdown, averaged.
//   birthday_bench [members]
// Prints one figure a line.
#include "bench_db.h"
#include "calendar/birthday.h"
#include "core/globals.h"
#include "core/system_parameters.h"
#include "runtime/clock.h"
#include "runtime/transaction.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

using bench::msSince;

void build(const QString &path, long members)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open()) { std::fprintf(stderr, "cannot create %s\n", qPrintable(path)); std::exit(1); }
        QSqlQuery q(db);
        bench::runDeliveredScripts(q);
        bench::exec(q, QStringLiteral("BEGIN"));
        bench::insertMembers(q, members, true);
        bench::exec(q, QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

// The best of a few runs of `run`; a slow run is not repeated beyond a few seconds.
template <typename F>
double best_ms(F run)
{
    double best = 1e18, total = 0;
    for (int i = 0; i < 5 && (i < 2 || total < 2000); ++i) {
        const auto t = std::chrono::steady_clock::now();
        run();
        const double ms = msSince(t);
        best = std::min(best, ms);
        total += ms;
    }
    return best;
}

// The same members read bare: every column of the refill's SELECT, the birth date's month and
// day compared with today's. Returns the members born on today's month and day.
long bare_loop(const QString &path, const QDate &today)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT id, name, xb, gddh, shouji, shengri, scye, ye, srlx, changshengri FROM sell_user "
                       "WHERE substr(shengri, 1, 4) <> '1899' AND shengri IS NOT NULL AND bz <> 3",
                       -1, &st, nullptr);
    long hits = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c : {0, 1, 2, 3, 4, 8, 9}) bytes += std::size_t(sqlite3_column_bytes(st, c));
        const double money = sqlite3_column_double(st, 6) + sqlite3_column_double(st, 7);
        const auto *shengri = reinterpret_cast<const char *>(sqlite3_column_text(st, 5));
        if (!shengri || std::strlen(shengri) < 10 || money < 0) continue;
        const int month = (shengri[5] - '0') * 10 + (shengri[6] - '0');
        const int day = (shengri[8] - '0') * 10 + (shengri[9] - '0');
        if (month == today.month() && day == today.day()) ++hits;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes > 0 ? hits : -1;
}

// One countdown averaged over birth dates through a whole year, run for a fifth of a second.
double countdown_ns(const QDate &today, const QString &srlx)
{
    long calls = 0, sink = 0;
    const auto t = std::chrono::steady_clock::now();
    do {
        for (int i = 0; i < 366; ++i) sink += birthday_countdown(today, QDate(1980, 1, 1).addDays(i), srlx).value_or(0);
        calls += 366;
    } while (msSince(t) < 200);
    const double ns = msSince(t) * 1e6 / double(calls);
    if (sink == 42) std::printf("#\n");
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long members = argc > 1 ? std::atol(argv[1]) : 100000L;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString path = dir.filePath(QStringLiteral("points"));
    auto t0 = std::chrono::steady_clock::now();
    build(path, members);
    std::printf("members=%ld\n", members);
    std::printf("build_ms=%.0f\n", msSince(t0));

    reset_globals();
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = path;
    sqlca.connect();
    if (sqlca.sqlcode != 0) { std::fprintf(stderr, "connect: %s\n", qPrintable(sqlca.sqlerrtext)); return 1; }
    read_xtcs();
    const int days = g_srtx.trimmed().toInt();
    std::printf("reminder_days=%d\n", days);

    // The table as main makes it at its opening, then the refill and the line as after a save.
    rebuild_shengritmp();
    QString line;
    const double refillMs = best_ms([&] {
        ins_shengritmp(days);
        line = birthdaycount(days);
    });
    std::printf("line=%s\n", qPrintable(line));
    std::printf("refill_ms=%.1f\n", refillMs);

    const QDate today = rt::today();
    long hits = 0;
    const double bareMs = best_ms([&] { hits = bare_loop(path, today); });
    std::printf("bare_born_today=%ld\n", hits);
    std::printf("bare_ms=%.1f\n", bareMs);

    std::printf("lunar_countdown_ns=%.0f\n", countdown_ns(today, QStringLiteral("农历")));
    std::printf("solar_countdown_ns=%.0f\n", countdown_ns(today, QStringLiteral("公历")));
    sqlca.disconnect();
    return 0;
}
