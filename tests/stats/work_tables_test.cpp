// The statistics windows refill their work tables apart from what other windows have pending:
// a row the work table refuses is told, the refill alone is taken back, and the other work
// stays pending until its own window ends it.
#include "stats/w_tjcard.h"
#include "stats/w_tjdgy.h"

#include "stats_fixture.h"

#include <functional>

namespace {

// Checks that each statistics window's refill of its work table stays apart from another window's
// uncommitted work. For each case the window opens, a trigger is added that aborts any insert into
// that window's work table, and an update of oper row 9999 is left pending on the shared
// transaction. Running the window must raise exactly one box carrying the trigger's message. The
// pending update must stay visible through that transaction and stay uncommitted.
class WorkTables : public statstest::StatsTest {};

TEST_F(WorkTables, ARefusedRowIsToldAndOtherWindowsPendingWorkStays)
{
    const struct {
        const char *name;
        const char *table;
        std::function<void(support::Harness &)> open;
        std::function<void(support::Harness &)> run;
    } cases[] = {
        {"points distribution", "tjcardmsg_tmp1", [](support::Harness &h) { h.open<w_tjcard>(); },
         [](support::Harness &h) {
             auto &w = dynamic_cast<w_tjcard &>(*h.window("w_tjcard"));
             w.ddlb_1.choose(QStringLiteral("10"));
             w.cb_1.click();
         }},
        {"staff sales", "dgtj", [](support::Harness &h) { h.open<w_tjdgy>(); },
         [](support::Harness &h) { dynamic_cast<w_tjdgy &>(*h.window("w_tjdgy")).cb_1.click(); }},
    };
    cards({"5", "15"});
    staff_row(QStringLiteral("小王"), 2, "5", QDateTime(QDate(2012, 6, 5), QTime(10, 0)));
    // Read once before the loop, so each case can check that the refill's rollback neither
    // committed nor undid the pending update.
    const QString before = committed("select name from oper where id = '9999'");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        harness.clear_boxes();
        c.open(harness);
        run(QStringLiteral("create trigger refuse_row before insert on %1 begin select raise(abort, 'work table full'); end")
                .arg(QLatin1String(c.table)));
        rt::sqlca().execute("update oper set name = 'pending' where id = '9999'");
        ASSERT_EQ(rt::sqlca().sqlcode, 0);

        harness.answer_next("数据库错误", rt::Ok);
        c.run(harness);
        ASSERT_EQ(harness.boxes().size(), 1u);
        EXPECT_TRUE(harness.boxes()[0].text.contains("work table full")) << last_box().toStdString();
        QString name;
        rt::sqlca().select_into("select name from oper where id = '9999'", {}, {&name});
        EXPECT_EQ(name, "pending") << "the other window's work is still pending";
        EXPECT_EQ(committed("select name from oper where id = '9999'"), before);

        // Ending the pending update here restores the committed name for the next case, whose
        // checks compare against the same value.
        rt::sqlca().rollback();
        run(QStringLiteral("drop trigger refuse_row"));
    }
}

} // namespace
