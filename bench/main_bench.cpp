// Main window benchmark: builds the delivered database with N journal rows (default
// 1,000,000) and members, opens the main window offscreen as after a login, and measures its
// refresh as the timer runs it when a business window has left its result word. Prints one
// figure a line.
#include "bench_db.h"
#include "core/globals.h"
#include "mainwindow/main_figures.h"
#include "runtime/application.h"
#include "runtime/datawindow/datawindowcontrol.h"
#include "runtime/message.h"
#include "runtime/profile.h"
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
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using bench::exec;
using bench::msSince;

// The delivered schema and rows, members with birthdays through the year, and journal rows
// spread over the two years up to today under four operators.
void build(const QString &path, long rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open()) { std::fprintf(stderr, "cannot create %s\n", qPrintable(path)); std::exit(1); }
        QSqlQuery q(db);
        bench::runDeliveredScripts(q);
        exec(q, QStringLiteral("BEGIN"));
        const long members = std::max(1L, rows / 50);
        exec(q, QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO sell_user (id, name, xb, shouji, shengri, srlx, changshengri, scye, ye, bz) "
                    "SELECT printf('%06d', i), '会员' || i, '男', '138' || printf('%08d', i), "
                    "date('1980-01-01', '+' || (i % 365) || ' days'), '公历', "
                    "date('2012-01-01', '+' || (i % 365) || ' days'), i % 1000, i % 500, CASE WHEN i % 40 = 0 THEN 3 ELSE 0 END "
                    "FROM n").arg(members));
        exec(q, QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
                    "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, jfsp, dgy, beiyong1) "
                    "SELECT datetime(date('now', 'localtime', '-729 days'), '+' || (i * 730 / %1) || ' days', '+' || ((i * 7919) % 86400) || ' seconds'), "
                    "(i % 9) + 1, printf('%06d', (i * 31) % %2 + 1), '会员', ((i * 13) % 20000 - 5000) / 100.0, "
                    "(i % 100000) / 10.0, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, '', '', "
                    "CASE i % 4 WHEN 0 THEN '管理员' WHEN 1 THEN '收银一' WHEN 2 THEN '收银二' ELSE 'O''Brien' END FROM n")
                    .arg(rows).arg(members));
        exec(q, QStringLiteral("COMMIT"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000L;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("data"));
    const QString path = dir.filePath(QStringLiteral("data/points"));
    auto t0 = std::chrono::steady_clock::now();
    build(path, rows);
    const double buildMs = msSince(t0);

    // The session a login leaves: the connection and the operator.
    reset_globals();
    current_dir = dir.path();
    ini_file = dir.filePath(QStringLiteral("daru.ini"));
    QFile::copy(QStringLiteral(POINTS_SOURCE_DIR "/resources/daru.ini"), ini_file);
    QFile::setPermissions(ini_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g_oprid = QStringLiteral("9999");
    g_name = QStringLiteral("管理员");   // every operator's rows are shown
    g_lev = QStringLiteral("9");
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = path;
    sqlca.connect();
    if (sqlca.sqlcode != 0) { std::fprintf(stderr, "connect: %s\n", qPrintable(sqlca.sqlerrtext)); return 1; }

    rt::Application &a = rt::Application::instance();
    a.setManualTimers(true);
    a.setOnEnd([] {});
    std::printf("rows=%ld\n", rows);
    std::printf("build_ms=%.0f\n", buildMs);

    // For the delivered period (today), this month and the whole journal: main opened as after
    // a login, then its refresh as the timer runs it for each result word, the best of three.
    const struct { const char *code; const char *name; } periods[] = {{"1", "day"}, {"3", "month"}, {"5", "all"}};
    // A second argument names the periods to run ("day,month"); all three by default.
    const QStringList wanted = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(u',') : QStringList{"day", "month", "all"};
    for (const auto &period : periods) {
        if (!wanted.contains(QString::fromUtf8(period.name))) continue;
        rt::SetProfileString(ini_file, QStringLiteral("SHOW"), QStringLiteral("LsCycle"), QString::fromUtf8(period.code));
        t0 = std::chrono::steady_clock::now();
        rt::Window *w = rt::Open(QStringLiteral("main"));
        const double openMs = msSince(t0);
        if (!w) { std::fprintf(stderr, "main is not registered\n"); return 1; }
        auto *grid = dynamic_cast<rt::DataWindowControl *>(w->control(QStringLiteral("dw_1")));
        auto refresh = [&](const QString &parm, const QString &gmessage) {
            double best = 1e18;
            for (int i = 0; i < 3; ++i) {
                rt::message().StringParm = parm;
                g_message = gmessage;
                const auto t = std::chrono::steady_clock::now();
                w->fireTimer();
                best = std::min(best, msSince(t));
            }
            return best;
        };
        const double insertMs = refresh(QStringLiteral("insert_ok"), QString());
        const double sellMs = refresh(QStringLiteral("sell_ok"), QString());
        const double gsellMs = refresh(QString(), QStringLiteral("sell_ok"));
        const double idleMs = refresh(QString(), QString());
        std::printf("%s_rows_shown=%ld\n", period.name, grid ? grid->RowCount() : -1L);
        std::printf("%s_open_ms=%.0f\n", period.name, openMs);
        std::printf("%s_refresh_insert_ok_ms=%.0f\n", period.name, insertMs);
        std::printf("%s_refresh_sell_ok_ms=%.0f\n", period.name, sellMs);
        std::printf("%s_refresh_g_message_sell_ok_ms=%.0f\n", period.name, gsellMs);
        std::printf("%s_idle_tick_ms=%.2f\n", period.name, idleMs);
        std::fflush(stdout);
        rt::Close(w);
        a.reset();
    }
    // The caption's yield, part of every refresh.
    t0 = std::chrono::steady_clock::now();
    myyield(30000);
    std::printf("yield_30000_ms=%.0f\n", msSince(t0));
    sqlca.rollback();
    sqlca.disconnect();
    return 0;
}
