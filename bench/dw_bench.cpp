// Journal grid benchmark: builds a journal of N `lsz` rows (default 1,000,000) with their
// members, then measures d_lsz as the main window uses it. Prints one figure a line.
// The definition is found beside the program (resources/dw) or through POINTS_DW_PATH.
#include "runtime/datawindow/datawindow.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sqlite3.h>
#include <string>

namespace {

// Reads the second field of /proc/self/statm, the resident page count, and converts it to bytes at
// 4,096 bytes a page; a missing or unparseable file gives 0.
long residentBytes()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// sqlite3_exec runs every statement in `sql`, so one call can carry several; any failure prints
// the message and ends the benchmark.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        std::exit(1);
    }
}

// Members and journal rows spread over two years ending 2012-06-23.
void build(const QString &path, long rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // Without a rollback journal or syncing, a build cut short leaves an unusable file, which only
    // matters for a database kept through DW_BENCH_KEEP.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    // Reduced tables of their own rather than the delivered schema; `currency` is not a type
    // SQLite knows, so those columns take numeric affinity.
    exec(db, "CREATE TABLE sell_user (id varchar(6) PRIMARY KEY, name varchar(10), shouji varchar(20), ye currency, bz char(1))");
    exec(db, "CREATE TABLE lsz (lsh INTEGER PRIMARY KEY AUTOINCREMENT, rq datetime NOT NULL, tsncode tinyint, user_id varchar(6) NOT NULL,"
             " user_name varchar(10) NOT NULL, user_dw varchar(40), user_bm varchar(40), fse currency, ye currency, bz tinyint,"
             " jfsp varchar(40), dgy varchar(20), jfdhsp varchar(40), beiyong1 varchar(40), beiyong2 varchar(40), beiyong3 varchar(40))");
    exec(db, "BEGIN");
    // One member for every 50 rows, and at least one, so the modulo that picks a member below
    // never divides by zero: 1,000,000 rows give 20,000 members, 10 rows give 1.
    const long members = std::max(1L, rows / 50);
    static const char *surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄"};
    static const char *given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "洋", "艳", "杰"};
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sell_user VALUES (?, ?, ?, 0, '0')", -1, &st, nullptr);
    char id[24], name[32], phone[32];
    for (long m = 0; m < members; ++m) {
        std::snprintf(id, sizeof id, "%06ld", m + 1);
        // Surname by m % 8 and given name by (m / 8) % 10, 80 names in turn: m = 9 gives 王芳.
        std::snprintf(name, sizeof name, "%s%s", surnames[m % 8], given[(m / 8) % 10]);
        std::snprintf(phone, sizeof phone, "138%08ld", m);
        // SQLITE_STATIC is enough because the buffers stay alive through sqlite3_step and are only
        // rewritten after sqlite3_reset.
        sqlite3_bind_text(st, 1, id, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, phone, -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfsp, dgy, beiyong1)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    static const char *goods[] = {"", "毛巾", "雨伞", "水杯", "购物袋"};
    static const char *guides[] = {"", "小王", "小李", "小周"};
    // One operator name holds a single quote; here it is bound, never spliced into SQL text.
    static const char *opers[] = {"管理员", "收银一", "收银二", "O'Brien"};
    const QDate first(2010, 6, 24);
    // 730 days from 2010-06-24 to 2012-06-23, plus one to count both ends: span = 731.
    const long span = first.daysTo(QDate(2012, 6, 23)) + 1;
    char rq[32];
    unsigned seed = 12345;
    for (long r = 0; r < rows; ++r) {
        // A fixed seed and unsigned wrap-around give the same rows on every build.
        seed = seed * 1103515245u + 12345u;
        // Dates rise with r, so lsh order follows date order: with 1,000,000 rows, row 500,000
        // lands on day 365, and the last row on day 730.
        const long day = r * span / rows;
        const QDate dd = first.addDays(day);
        // Only the time within a day comes from the seed, so rows of one day are not in time
        // order.
        const int secs = int((seed >> 8) % 86400);
        std::snprintf(rq, sizeof rq, "%04d-%02d-%02d %02d:%02d:%02d", dd.year(), dd.month(), dd.day(), secs / 3600, secs / 60 % 60, secs % 60);
        const long m = long((seed >> 4) % unsigned(members));
        std::snprintf(id, sizeof id, "%06ld", m + 1);
        std::snprintf(name, sizeof name, "%s%s", surnames[m % 8], given[(m / 8) % 10]);
        sqlite3_bind_text(st, 1, rq, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 2, int(seed % 9) + 1);
        sqlite3_bind_text(st, 3, id, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, name, -1, SQLITE_STATIC);
        // fse runs from -50.00 to 149.99, ye from 0.00 to 9,999.99.
        sqlite3_bind_double(st, 5, double(int(seed % 20000) - 5000) / 100.0);
        sqlite3_bind_double(st, 6, double(seed % 1000000) / 100.0);
        // bz is 1 for about one row in 50.
        sqlite3_bind_int(st, 7, (seed >> 3) % 50 == 0 ? 1 : 0);
        // Index 0 of goods and guides is an empty string.
        sqlite3_bind_text(st, 8, goods[(seed >> 5) % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, guides[(seed >> 7) % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 10, opers[(seed >> 9) % 4], -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000L;
    QTemporaryDir dir;
    // The comma keeps the folder after the run and prints its path in one statement.
    if (qEnvironmentVariableIsSet("DW_BENCH_KEEP")) dir.setAutoRemove(false), std::fprintf(stderr, "db=%s\n", qPrintable(dir.path()));
    // DW_BENCH_DB names a journal built before, to measure without building it again.
    QString path = qEnvironmentVariable("DW_BENCH_DB");
    // With DW_BENCH_DB set nothing is built and the rows argument has no effect on the data.
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("points"));
        build(path, rows);
    }

    rt::Transaction &t = rt::sqlca();
    t.database = path;
    // Opening checks the stored forms of every date and money column.
    const auto connectStart = std::chrono::steady_clock::now();
    t.connect();
    const double connectMs = msSince(connectStart);
    if (t.sqlcode != 0) { std::fprintf(stderr, "connect: %s\n", qPrintable(t.sqlerrtext)); return 1; }
    // The period filter of "本月交易" on 2012-06-23, every operator.
    const QString month = QStringLiteral(" rq >= '2012-06-01' and rq <= '2012-06-24'");

    // The system parameters, which the main window's open script writes before it refreshes.
    t.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS xtcs (name char(50), current_data datetime, jdbz char(1), hkbz tinyint, cardlen integer)"));
    // The commit ends the transaction the CREATE may have opened, so the timings below start with
    // none pending.
    t.commit();

    double firstRetrieveMs, retrieveMs, filterMs, sortMs, sortNameMs, refreshMs, refreshPendingMs, evaluateUs;
    long held = 0, retrieved = 0, monthRows = 0;
    size_t engineBytes = 0;
    {
        // Returning freed heap first lets the resident growth below be charged to the grid.
        malloc_trim(0);
        const long before = residentBytes();
        // One grid for the whole run, as the main window keeps its journal grid.
        rt::DataWindow dw;
        if (!dw.setDataObject(QStringLiteral("d_lsz"))) { std::fprintf(stderr, "d_lsz not found\n"); return 1; }
        dw.SetTransObject(t);
        auto t0 = std::chrono::steady_clock::now();
        retrieved = dw.Retrieve();
        firstRetrieveMs = msSince(t0);
        // Measured from before the grid was made, so it includes loading the definition as well as
        // the rows.
        held = residentBytes() - before;
        engineBytes = dw.memoryUsage();

        t0 = std::chrono::steady_clock::now();
        // The second retrieve replaces rows already held, unlike the first.
        dw.Retrieve();
        retrieveMs = msSince(t0);

        t0 = std::chrono::steady_clock::now();
        dw.SetFilter(month);
        dw.Filter();
        filterMs = msSince(t0);

        // The filter is cleared before sorting so both sorts work on every row.
        dw.SetFilter(QString());
        dw.Filter();
        t0 = std::chrono::steady_clock::now();
        dw.SetSort(QStringLiteral("rq D"));
        dw.Sort();
        sortMs = msSince(t0);
        t0 = std::chrono::steady_clock::now();
        dw.SetSort(QStringLiteral("user_name A"));
        dw.Sort();
        sortNameMs = msSince(t0);
        dw.SetSort(QString());

        // The refresh of the main window: filter set, retrieve, scroll to the last row.
        t0 = std::chrono::steady_clock::now();
        dw.SetTransObject(t);
        dw.SetFilter(month);
        // Redraw stays off from the filter through the scroll, as in the main window's refresh.
        dw.SetRedraw(false);
        dw.Filter();
        dw.Retrieve();
        dw.ScrollToRow(dw.RowCount());
        dw.SetRedraw(true);
        refreshMs = msSince(t0);
        // Rows left after the month filter, read once the refresh has retrieved.
        monthRows = dw.RowCount();

        // The same refresh while another table holds an uncommitted write.
        t.execute(QStringLiteral("insert into xtcs (name, current_data) values (:n, :d)"), {{QStringLiteral("n"), QStringLiteral("会员")}, {QStringLiteral("d"), QDate(2012, 6, 23)}});
        t0 = std::chrono::steady_clock::now();
        dw.SetRedraw(false);
        dw.Retrieve();
        dw.ScrollToRow(dw.RowCount());
        dw.SetRedraw(true);
        refreshPendingMs = msSince(t0);
        // The rollback drops the xtcs row inserted for the pending-write measure.
        t.rollback();

        // The export asks Evaluate for every cell: one expression text over many rows.
        const long calls = std::min<long>(100000, dw.RowCount());
        t0 = std::chrono::steady_clock::now();
        // Rows are numbered from 1; each call parses the same expression text for a new row.
        for (long r = 1; r <= calls; ++r) dw.Describe(QStringLiteral("evaluate('LookUpDisplay(tsncode)', %1)").arg(r));
        // Milliseconds times 1,000 over the calls gives microseconds a call; no rows gives 0
        // rather than a division by zero.
        evaluateUs = calls > 0 ? msSince(t0) * 1000.0 / double(calls) : 0.0;
    }
    std::printf("connect_ms=%.0f\n", connectMs);
    std::printf("month_rows=%ld\n", monthRows);
    std::printf("first_retrieve_ms=%.0f\n", firstRetrieveMs);
    // The grid's own count of its memory, against the resident growth printed as bytes_per_row.
    std::printf("engine_bytes_per_row=%.1f\n", retrieved > 0 ? double(engineBytes) / double(retrieved) : 0.0);
    std::printf("rows=%ld\n", retrieved);
    std::printf("retrieve_ms=%.0f\n", retrieveMs);
    std::printf("filter_ms=%.0f\n", filterMs);
    std::printf("sort_ms=%.0f\n", sortMs);
    std::printf("sort_name_ms=%.0f\n", sortNameMs);
    std::printf("refresh_ms=%.0f\n", refreshMs);
    std::printf("refresh_pending_ms=%.0f\n", refreshPendingMs);
    std::printf("evaluate_us=%.2f\n", evaluateUs);
    std::printf("bytes_per_row=%.1f\n", retrieved > 0 ? double(held) / double(retrieved) : 0.0);
    t.disconnect();
    return 0;
}
