// Postings of added points one after another through the add-points window's posting path,
// on a journal of 1,000,000 rows, beside a bare UPDATE + INSERT + COMMIT on the same database.
//   post_bench [postings]
// Prints postings_per_s= and bare_per_s=.
#include "bench_db.h"
#include "earning/add_points.h"
#include "runtime/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using bench::must;

} // namespace

// Times a number of point postings for one member through post_added_points against a journal
// preloaded with a million rows, then the same count of bare update, insert and commit cycles for
// a second member, and prints both rates. Both loops run on the one connection from rt::sqlca(),
// in a new database inside a temporary folder. A failed posting stops the run with exit code 1 and
// the connection's error text.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int postings = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("points"));
    bench::connectToNewDatabase(file);
    rt::Transaction &sqlca = rt::sqlca();
    must(sqlca, QStringLiteral("insert into sell_user (id, name, dw, jfcs, scye, ye, bz) values ('000001', '张三', '百货公司', 0, 0, 0, 0)"));
    must(sqlca, QStringLiteral("insert into sell_user (id, name, dw, jfcs, scye, ye, bz) values ('000002', '李四', '百货公司', 0, 0, 0, 0)"));
    // The recursive count yields rows 1 to 1,000,000, and their user_id runs from 000010 to 005009
    // (i % 5000 + 10), so no row belongs to either member posted to below.
    must(sqlca, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
        "INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1) "
        "SELECT '2024-01-01 00:00:00', 2, printf('%06d', i % 5000 + 10), '客户', 1, 1, 0, '系统管理员' FROM n"));
    // Committing here keeps the bulk load out of both timed loops.
    sqlca.commit();

    AddPoints p;
    p.cardno = QStringLiteral("000001");
    p.points = rt::Decimal(1);
    p.name = QStringLiteral("张三");
    p.unit = QStringLiteral("百货公司");
    p.goods = QStringLiteral("无");
    p.staff = QStringLiteral("无");
    p.operator_name = QStringLiteral("系统管理员");
    p.when = QStringLiteral("2024-03-05 10:00:00");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < postings; ++i) {
        p.shown_balance = rt::Decimal(i);
        if (!post_added_points(p)) {
            std::fprintf(stderr, "posting %d failed: %s\n", i, qPrintable(sqlca.sqlerrtext));
            return 1;
        }
    }
    const double postSeconds = t.nsecsElapsed() / 1e9;

    t.restart();
    // Each pass commits on its own, so every bare posting is one transaction. The bound ye of i +
    // 1 matches the member's balance after i + 1 increments from 0.
    for (int i = 0; i < postings; ++i) {
        sqlca.execute(QStringLiteral("update sell_user set ye = ye + 1 where id = '000002'"));
        sqlca.execute(QStringLiteral("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, bz) values "
                                     "('2024-03-05 10:00:00', 2, '000002', '李四', 1, :ye, 0)"),
                      {{QStringLiteral("ye"), i + 1}});
        sqlca.commit();
    }
    const double bareSeconds = t.nsecsElapsed() / 1e9;
    // Each rate is postings over seconds: 10000 postings in 2.5 s prints 4000.
    std::printf("postings=%d\njournal_rows=1000000\npostings_per_s=%.0f\nbare_per_s=%.0f\n", postings,
                postings / postSeconds, postings / bareSeconds);
    return 0;
}
