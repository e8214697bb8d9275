// Query window benchmark: 100,000 members and 1,000,000 journal rows (the arguments change
// both), then the query window's list of all cards and its points-per-card run over the whole
// journal, each beside the bare SQL of the same work, and a click on the name header of the
// card list beside a bare sort of the same names by code points. Prints one figure a line.
#include "bench_db.h"
#include "core/globals.h"
#include "query/w_query.h"
#include "runtime/application.h"
#include "shared/f_dwsort.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "runtime/window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sqlite3.h>
#include <vector>

namespace {

using bench::exec;
using bench::msSince;

// The delivered schema and rows, `members` cards and `rows` journal rows over the two years
// up to 2012-12-31, spread over the cards.
void build(const QString &path, long members, long rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open()) { std::fprintf(stderr, "cannot create %s\n", qPrintable(path)); std::exit(1); }
        QSqlQuery q(db);
        bench::runDeliveredScripts(q);
        exec(q, QStringLiteral("BEGIN"));
        exec(q, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO sell_user (id, name, xb, shouji, gddh, shengri, srlx, jfcs, scye, ye, bz, khrq, valid) "
                               "SELECT printf('%06d', i), '会员' || i, '男', '138' || printf('%08d', i), '010-' || i, "
                               "date('1980-01-01', '+' || (i % 365) || ' days'), '公历', i % 30, i % 1000, i % 500, "
                               "CASE WHEN i % 40 = 0 THEN 3 ELSE 0 END, '2010-01-01 00:00:00', '2030-01-01 00:00:00' FROM n")
                    .arg(members));
        exec(q, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                               "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfsp, dgy, beiyong1) "
                               "SELECT datetime('2011-01-01', '+' || (i * 730 / %1) || ' days', '+' || ((i * 7919) % 86400) || ' seconds'), "
                               "CASE i % 5 WHEN 0 THEN 1 WHEN 1 THEN 4 ELSE 2 END, printf('%06d', (i * 31) % %2 + 1), '会员', "
                               "((i * 13) % 20000 - 5000) / 100.0, (i % 100000) / 10.0, 0, '', '', '管理员' FROM n")
                    .arg(rows).arg(members));
        exec(q, QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

// The same work as bare statements on a connection of its own: every card's row read, and the
// points table built in one grouped statement each for the figures and the balances.
double bareAllCards(const QString &path, long *count)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM sell_user ORDER BY id", -1, &st, nullptr);
    *count = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
        ++*count;
    }
    sqlite3_finalize(st);
    const double ms = msSince(t0);
    sqlite3_close(db);
    return ms;
}

double barePoints(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const char *sql =
        "BEGIN;"
        "DROP TABLE IF EXISTS bare_points;"
        "CREATE TABLE bare_points (user_id text primary key, user_name text, user_gddh text, user_shouji text, "
        " user_jfcs integer, user_ljjf real, user_jfye real, user_khrq text, user_bz integer);"
        "INSERT INTO bare_points SELECT id, coalesce(name, ''), gddh, shouji, 0, 0, 0, khrq, bz FROM sell_user;"
        "UPDATE bare_points SET (user_ljjf, user_jfcs) = (SELECT coalesce(sum(fse), 0), count(*) - 2 * sum(tsncode = 4) "
        " FROM lsz WHERE lsz.user_id = bare_points.user_id AND rq >= '2011-01-01 00:00:00' AND rq <= '2013-01-01 00:00:00' "
        " AND tsncode IN (2, 4)) WHERE EXISTS (SELECT 1 FROM lsz WHERE lsz.user_id = bare_points.user_id);"
        "UPDATE bare_points SET user_jfye = (SELECT ye FROM lsz WHERE lsz.user_id = bare_points.user_id "
        " AND rq >= '2011-01-01 00:00:00' AND rq <= '2013-01-01 00:00:00' ORDER BY rq DESC, lsh DESC LIMIT 1);"
        "COMMIT;";
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) std::fprintf(stderr, "bare: %s\n", error);
    const double ms = msSince(t0);
    sqlite3_exec(db, "DROP TABLE IF EXISTS bare_points", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ms;
}

// The names of the grid's rows put in order by their code points alone, as bare as it gets.
double bareSortByName(const rt::DataWindow &dw)
{
    std::vector<QString> names;
    names.reserve(size_t(dw.RowCount()));
    for (long r = 1; r <= dw.RowCount(); ++r) names.push_back(dw.GetItemString(r, QStringLiteral("name")));
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto t0 = std::chrono::steady_clock::now();
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    return msSince(t0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long members = argc > 1 ? std::atol(argv[1]) : 100000L;
    const long rows = argc > 2 ? std::atol(argv[2]) : 1000000L;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("data"));
    const QString path = dir.filePath(QStringLiteral("data/points"));
    auto t0 = std::chrono::steady_clock::now();
    build(path, members, rows);
    std::printf("members=%ld\nrows=%ld\nbuild_ms=%.0f\n", members, rows, msSince(t0));
    std::fflush(stdout);

    reset_globals();
    current_dir = dir.path();
    ini_file = dir.filePath(QStringLiteral("daru.ini"));
    QFile::copy(QStringLiteral(POINTS_SOURCE_DIR "/resources/daru.ini"), ini_file);
    QFile::setPermissions(ini_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g_oprid = QStringLiteral("9999");
    g_name = QStringLiteral("管理员");
    g_lev = QStringLiteral("9");
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = path;
    sqlca.connect();
    if (sqlca.sqlcode != 0) { std::fprintf(stderr, "connect: %s\n", qPrintable(sqlca.sqlerrtext)); return 1; }
    rt::Application &a = rt::Application::instance();
    a.setManualTimers(true);
    a.setOnEnd([] {});
    QStringList boxes;
    rt::setMessageBoxHandler([&](const QString &title, const QString &text, rt::Icon, rt::Buttons, int) {
        boxes << title + QStringLiteral(" / ") + text;
        return 1;
    });

    // The bench drives the window itself: opening it does not wait for it to close.
    rt::setWindowOpenedHook([](rt::Window &) { return true; });
    auto *w = dynamic_cast<w_query *>(rt::Open(QStringLiteral("w_query")));
    if (!w) { std::fprintf(stderr, "w_query is not registered\n"); return 1; }
    t0 = std::chrono::steady_clock::now();
    w->rb_3.click();
    std::printf("all_cards_ms=%.0f\nall_cards_shown=%ld\n", msSince(t0), w->dw_1.RowCount());
    long bareCount = 0;
    std::printf("bare_all_cards_ms=%.0f\n", bareAllCards(path, &bareCount));
    std::fflush(stdout);

    // The operator clicks the name header of the card list.
    t0 = std::chrono::steady_clock::now();
    f_dwsort(w->dw_1, QStringLiteral("name_t"));
    std::printf("sort_by_name_ms=%.0f\n", msSince(t0));
    std::printf("bare_sort_by_name_ms=%.0f\n", bareSortByName(w->dw_1));
    std::fflush(stdout);

    w->rb_4.click();
    w->sle_3.type(QStringLiteral("2011-01-01"));
    w->sle_4.type(QStringLiteral("2012-12-31"));
    t0 = std::chrono::steady_clock::now();
    w->p_2.click();
    std::printf("points_per_card_ms=%.0f\npoints_per_card_shown=%ld\n", msSince(t0), w->dw_1.RowCount());
    std::printf("bare_points_per_card_ms=%.0f\n", barePoints(path));
    for (const QString &b : boxes) std::fprintf(stderr, "box: %s\n", qPrintable(b));
    rt::Close(w);
    sqlca.rollback();
    sqlca.disconnect();
    return 0;
}
