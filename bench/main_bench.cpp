// Main window benchmark: builds the delivered database with N journal rows (default
// 1,000,000) and members, opens the main window offscreen as after a login, and measures its
// refresh as the timer runs it when a business window has left its result word. Then, on a
// database of 100,000 members (half of them with lunar birthdays) and 100,000 journal rows with
// the grid on the whole journal, after_save_ms: main's whole refresh after an add-points save.
//   main_bench [rows] [day,month,all,after_save]
// Prints one figure a line.
#include "bench_db.h"
#include "core/globals.h"
#include "earning/add_points.h"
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
void build(const QString &path, long rows, long members, bool halfLunar)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        if (!db.open()) { std::fprintf(stderr, "cannot create %s\n", qPrintable(path)); std::exit(1); }
        QSqlQuery q(db);
        bench::runDeliveredScripts(q);
        exec(q, QStringLiteral("BEGIN"));
        bench::insertMembers(q, members, halfLunar);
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

// The session a login leaves in the working folder `folder`: the settings file, the operator
// and the connection to `path`.
void log_in(const QString &folder, const QString &path)
{
    QDir::setCurrent(folder);
    reset_globals();
    current_dir = folder;
    ini_file = folder + QStringLiteral("/daru.ini");
    QFile::copy(QStringLiteral(POINTS_SOURCE_DIR "/resources/daru.ini"), ini_file);
    QFile::setPermissions(ini_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g_oprid = QStringLiteral("9999");
    g_name = QStringLiteral("管理员");   // every operator's rows are shown
    g_lev = QStringLiteral("9");
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.database = path;
    sqlca.connect();
    if (sqlca.sqlcode != 0) { std::fprintf(stderr, "connect: %s\n", qPrintable(sqlca.sqlerrtext)); std::exit(1); }
}

// A new working folder below `dir` with its database of `rows` journal rows and `members`
// members; returns the database's path.
QString working_folder(const QTemporaryDir &dir, const QString &name, long rows, long members, bool halfLunar)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString path = folder + QStringLiteral("/data/points");
    build(path, rows, members, halfLunar);
    return path;
}

rt::Window *open_main(const char *lscycle)
{
    rt::SetProfileString(ini_file, QStringLiteral("SHOW"), QStringLiteral("LsCycle"), QString::fromUtf8(lscycle));
    rt::Window *w = rt::Open(QStringLiteral("main"));
    if (!w) { std::fprintf(stderr, "main is not registered\n"); std::exit(1); }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000L;
    // A second argument names the parts to run ("day,month"); all by default.
    const QStringList wanted = argc > 2 ? QString::fromLocal8Bit(argv[2]).split(u',')
                                        : QStringList{"day", "month", "all", "after_save"};
    QTemporaryDir dir;
    rt::Transaction &sqlca = rt::sqlca();
    rt::Application &a = rt::Application::instance();
    a.setManualTimers(true);
    a.setOnEnd([] {});

    // For the delivered period (today), this month and the whole journal: main opened as after
    // a login, then its refresh as the timer runs it for each result word, the best of three.
    const struct { const char *code; const char *name; } periods[] = {{"1", "day"}, {"3", "month"}, {"5", "all"}};
    if (wanted.contains(u"day") || wanted.contains(u"month") || wanted.contains(u"all")) {
        auto t0 = std::chrono::steady_clock::now();
        const QString path = working_folder(dir, QStringLiteral("periods"), rows, std::max(1L, rows / 50), false);
        std::printf("rows=%ld\n", rows);
        std::printf("build_ms=%.0f\n", msSince(t0));
        log_in(dir.filePath(QStringLiteral("periods")), path);
    }
    for (const auto &period : periods) {
        if (!wanted.contains(QString::fromUtf8(period.name))) continue;
        auto t0 = std::chrono::steady_clock::now();
        rt::Window *w = open_main(period.code);
        const double openMs = msSince(t0);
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
    if (sqlca.isConnected()) {
        sqlca.rollback();
        sqlca.disconnect();
    }

    // A shop's day: 100,000 members, half of them lunar, a journal of 100,000 rows shown whole.
    // Points are added to a member (the save commits), and main's timer finds "insert_ok": it
    // re-reads xtcs, filters and retrieves the grid, counts the members and the balance and
    // refills the birthday table and line. The best of three saves.
    if (wanted.contains(u"after_save")) {
        constexpr long kMembers = 100000, kRows = 100000;
        const QString path = working_folder(dir, QStringLiteral("after_save"), kRows, kMembers, true);
        log_in(dir.filePath(QStringLiteral("after_save")), path);
        auto t0 = std::chrono::steady_clock::now();
        rt::Window *w = open_main("5");
        const double openMs = msSince(t0);
        auto *grid = dynamic_cast<rt::DataWindowControl *>(w->control(QStringLiteral("dw_1")));
        AddPoints p;
        p.cardno = QStringLiteral("000002");
        p.points = rt::Decimal(10);
        p.name = QStringLiteral("会员2");
        p.goods = QStringLiteral("无");
        p.staff = QStringLiteral("无");
        p.operator_name = g_name;
        double best = 1e18;
        for (int i = 0; i < 3; ++i) {
            rt::Decimal balance;
            sqlca.select_into(QStringLiteral("select ye from sell_user where id = '000002'"), {}, {&balance});
            p.shown_balance = balance;
            p.when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!post_added_points(p)) { std::fprintf(stderr, "the save failed: %s\n", qPrintable(sqlca.sqlerrtext)); return 1; }
            rt::message().StringParm = QStringLiteral("insert_ok");
            const auto t = std::chrono::steady_clock::now();
            w->fireTimer();
            best = std::min(best, msSince(t));
        }
        std::printf("after_save_members=%ld\n", kMembers);
        std::printf("after_save_rows_shown=%ld\n", grid ? grid->RowCount() : -1L);
        std::printf("after_save_open_ms=%.0f\n", openMs);
        std::printf("after_save_ms=%.0f\n", best);
        std::fflush(stdout);
        rt::Close(w);
        a.reset();
        sqlca.disconnect();
    }

    // The caption's yield, part of every refresh.
    auto t0 = std::chrono::steady_clock::now();
    myyield(30000);
    std::printf("yield_30000_ms=%.0f\n", msSince(t0));
    return 0;
}
