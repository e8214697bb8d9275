// A work table's rebuild whose failure is told while another counter (a program of its own on
// the same file) saves. The database-error box stands as long as the operator leaves it open;
// had the rebuild kept the file's write lock meanwhile, that counter's save would wait out its
// busy wait and be told "database is locked". The rebuild ends (taken back or committed) before
// its box shows, so the other save commits, and the boxes are those the rebuild always told.
#include "calendar/birthday.h"
#include "core/change.h"
#include "query/w_query.h"
#include "runtime/messagebox.h"
#include "runtime/transaction.h"
#include "support/session.h"
#include "support/talking_child.h"
#include "support/waits.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The other counter's busy wait: a save that finds the file free commits at once, and one kept
// out by a held write lock is told so soon (stretched as every bounded wait is).
constexpr int kOtherCountersWaitMs = 1000;

// The other counter: connected before the rebuild begins, it posts ten points to member
// 000001 at the test's word and tells whether its save committed, or its failure in the
// database's words.
int other_counter(support::Talk &test)
{
    rt::Transaction::setBusyWaitMs(support::wait_ms(kOtherCountersWaitMs));
    rt::Transaction &sqlca = rt::sqlca();
    sqlca.connect();
    if (sqlca.sqlcode != 0) return 2;
    test.say("connected");
    if (test.hear() != "save") return 1;
    Change save;
    save.exec("update sell_user set ye = ye + 10 where id = '000001'", {}, Rows::One)
        && save.exec("insert into lsz (rq, tsncode, user_id, user_name, fse, ye, jfsp) "
                     "values ('2012-06-23 10:31:00', 2, '000001', '张三', 10, 10, '另一台')");
    test.say(save.commit(Change::DatabaseBox::ShownByCaller) ? QByteArray("committed")
                                                              : "failed: " + save.error_text().toUtf8());
    return 0;
}

class FailedRebuild;

struct Case {
    const char *name;
    // Brings the rebuild up to its run and makes a statement of it fail in the file.
    std::function<void(FailedRebuild &)> prepare;
    // The rebuild, with the answers to its boxes.
    std::function<void(FailedRebuild &)> rebuild;
    // Every box it shows, "title / text" in order.
    QStringList boxes;
    // What the file and sqlca hold of the rebuild afterwards.
    std::function<void(FailedRebuild &)> kept;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class FailedRebuild : public support::SessionTest, public ::testing::WithParamInterface<Case> {
public:
    using support::SessionTest::harness;

    void SetUp() override
    {
        harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(10, 30, 5)));
        login_as("9999");
        support::member("000001").set("shengri", QDateTime(QDate(1980, 6, 25), QTime(0, 0))).insert();
    }
    std::string value(const char *sql) const { return committed(sql).toStdString(); }
    void run_sql(const char *sql) { run(QString::fromUtf8(sql)); }

    // Runs `rebuild`; while its first box stands the other counter saves, and what that save
    // told comes back ("<no box>" when none showed).
    QByteArray save_while_the_box_stands(support::Child &other, const std::function<void()> &rebuild)
    {
        QByteArray told = "<no box>";
        const rt::MessageBoxHandler recorded = rt::setMessageBoxHandler(nullptr);
        rt::setMessageBoxHandler([&](const QString &title, const QString &text, rt::Icon icon, rt::Buttons buttons, int def) {
            if (told == "<no box>") {
                other.talk().say("save");
                told = other.talk().hear();
            }
            return recorded(title, text, icon, buttons, def);
        });
        rebuild();
        rt::setMessageBoxHandler(recorded);
        return told;
    }
};

const Case kCases[] = {
    // main's birthday line: the refill deletes the rows and a row it writes is refused, so it
    // is taken back, and the table keeps the rows of the last refill.
    {"BirthdayRefillTakenBack",
     [](FailedRebuild &t) {
         rebuild_shengritmp();
         ins_shengritmp(7);
         ASSERT_EQ(t.value("select group_concat(id) from shengri_tmp"), "000001");
         t.run_sql("create trigger shengri_tmp_full before insert on shengri_tmp "
                   "begin select raise(abort, 'work table full'); end");
     },
     [](FailedRebuild &t) {
         t.harness.answer_next("数据库错误", rt::Ok);
         ins_shengritmp(7);
     },
     {"数据库错误 / work table full"},
     [](FailedRebuild &t) {
         EXPECT_EQ(t.value("select group_concat(id) from shengri_tmp"), "000001");
         // What the caller reads of sqlca is the refused row's, not the taking back's.
         EXPECT_EQ(rt::sqlca().sqlcode, -1);
         EXPECT_EQ(rt::sqlca().sqlerrtext.toStdString(), "work table full");
     }},
    // The points per card: its index is told failed and the rebuild goes on and is committed,
    // its box shown once the commit let the file go.
    {"PointsPerCardKeptAfterItsBox",
     [](FailedRebuild &t) {
         auto &w = t.harness.open<w_query>();
         w.rb_4.click();
         w.sle_3.type("2012-06-01");
         w.sle_4.type("2012-06-30");
         t.run_sql("create index idx_tjcardmsg on lsz ( rq )");
     },
     [](FailedRebuild &t) {
         t.harness.answer_next("数据库错误", rt::Ok);
         dynamic_cast<w_query &>(*t.harness.window("w_query")).p_2.click();
     },
     {"数据库错误 / index idx_tjcardmsg already exists"},
     [](FailedRebuild &t) {
         EXPECT_EQ(t.value("select group_concat(user_id) from tjcardmsg_tmp"), "000001");
         EXPECT_EQ(dynamic_cast<w_query &>(*t.harness.window("w_query")).dw_1.RowCount(), 1);
     }},
};

TEST_P(FailedRebuild, AnotherCountersSaveCommitsWhileItsBoxStands)
{
    const Case &c = GetParam();
    c.prepare(*this);
    // No connection may cross the fork: the other counter starts while this one is closed.
    rt::sqlca().disconnect();
    support::Child other(&other_counter);
    ASSERT_EQ(other.talk().hear(), "connected");
    rt::sqlca().connect();
    ASSERT_EQ(rt::sqlca().sqlcode, 0) << rt::sqlca().sqlerrtext.toStdString();
    harness.clear_boxes();

    EXPECT_EQ(save_while_the_box_stands(other, [&] { c.rebuild(*this); }).toStdString(), "committed");
    EXPECT_EQ(value("select count(*) from lsz where jfsp = '另一台'"), "1");
    EXPECT_EQ(value("select ye from sell_user where id = '000001'"), "10");
    EXPECT_EQ(box_texts(), c.boxes);
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "work left pending";
    c.kept(*this);
}

INSTANTIATE_TEST_SUITE_P(Rebuilds, FailedRebuild, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
