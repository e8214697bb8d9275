// A save that waits for the file's write lock while another program restores a backup: the
// restore holds the database's lock from before its safety copy until every page is written, so
// the save's wait ends only once the database is the restored one. The save commits there once,
// at its first try, and writes nothing into the file the restore kept as its safety copy.
#include "settings_fixture.h"

#include "app/check_table.h"
#include "app/mossgate.h"
#include "core/change.h"
#include "runtime/datawindow/datawindow.h"
#include "runtime/dbcopy.h"
#include "support/held_restore.h"

#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

using settingstest::Settings;

// Another program's restore of `backup` over `database` (support::HeldRestore), held once it
// has the database's lock (its Locked step, before the safety copy and the write) until this
// program's connection waits for that lock: the first turn of the wait lets the restore go on,
// and the wait goes on once the restore has written the backup into the file and ended.
class RestoreUnderAWaitingSave {
public:
    RestoreUnderAWaitingSave(const QString &database, const QString &backup, const QString &safetyCopy)
    {
        // No connection may cross the fork.
        rt::Transaction &sqlca = rt::sqlca();
        sqlca.disconnect();
        // Connected before the restore takes the lock, which keeps every connection out.
        restore_.emplace(support::restore_request(database, backup, safetyCopy),
                         std::vector<rt::RestoreStep>{rt::RestoreStep::Released, rt::RestoreStep::Locked});
        sqlca.connect();
        if (!sqlca.isConnected() || !restore_->next()) return;
        sqlite3_busy_handler(sqlca.handle(), &RestoreUnderAWaitingSave::turn, this);
    }

    // The other program held the write lock when this one began its save.
    bool holding() const { return restore_->holding(); }
    // This program's connection waited for the lock while the restore held it.
    bool waited() const { return waited_; }
    bool restored() const { return restored_; }

private:
    static int turn(void *self, int)
    {
        auto *r = static_cast<RestoreUnderAWaitingSave *>(self);
        if (r->waited_) return 0; // someone else holds the lock: a fault of the test
        r->waited_ = true;
        r->restored_ = r->restore_->finish();
        return 1;
    }
    std::optional<support::HeldRestore> restore_;
    bool waited_ = false;
    bool restored_ = false;
};

// A grid of the remembered work units, as a window's grid saves them.
std::shared_ptr<rt::DataWindow> unit_grid()
{
    auto grid = std::make_shared<rt::DataWindow>();
    EXPECT_TRUE(
        grid->Create(QStringLiteral("datawindow(processing=1)\ndetail(height=68)\n"
                                    "table(column=(type=char(40) name=dw dbname=\"sell_dw.dw\" update=yes)\n"
                                    " retrieve=\"SELECT sell_dw.dw FROM sell_dw\" update=\"sell_dw\" updatewhere=0)\n"
                                    "column(band=detail id=1 name=dw x=9 y=4 width=400 height=60)\n")));
    grid->SetTransObject(rt::sqlca());
    return grid;
}

TEST_F(Settings, ASaveThatWaitedThroughAnotherProgramsRestoreCommitsOnceInTheRestoredFile)
{
    // The member is in the backup only: a save of its points finds no row in the database as it
    // was before the restore.
    support::member("000009").set("ye", rt::Decimal(100)).insert();
    const QString backup = folder("bak") + "/a.bak";
    ASSERT_TRUE(rt::backup_database(harness.database(), backup).ok);

    std::shared_ptr<rt::DataWindow> grid = unit_grid();
    const struct {
        const char *name;
        std::function<bool()> save; // true when committed, and so told as saved
        const char *times;          // how many times the save is in a file
    } saves[] = {
        {"a new row",
         [] {
             Change c;
             c.exec("insert into sell_dw (dw) values ('恢复时的单位')");
             return c.commit();
         },
         "select count(*) from sell_dw where dw = '恢复时的单位'"},
        {"points of a member only the restored file has",
         [] {
             Change c;
             c.exec("update sell_user set ye = ye + 10 where id = '000009'");
             return c.commit();
         },
         "select coalesce(sum(ye - 100) / 10, 0) from sell_user where id = '000009'"},
        {"a grid's new row",
         [&grid] {
             if (grid->RowCount() == 0) grid->SetItem(grid->InsertRow(), "dw", "表格的单位");
             Change c;
             c.update(*grid);
             return c.commit();
         },
         "select count(*) from sell_dw where dw = '表格的单位'"},
        {"a save that takes back only its own statements",
         [] {
             Change c(Change::Scope::OwnOnly);
             c.exec("insert into sell_dw (dw) values ('自己的单位')");
             return c.commit();
         },
         "select count(*) from sell_dw where dw = '自己的单位'"},
    };
    int n = 0;
    for (const auto &s : saves) {
        SCOPED_TRACE(s.name);
        run("delete from sell_user where id = '000009'");
        const QString safetyCopy = harness.path(QStringLiteral("data/safety%1.bak").arg(++n));
        {
            RestoreUnderAWaitingSave restore(harness.database(), backup, safetyCopy);
            ASSERT_TRUE(restore.holding());
            harness.clear_boxes();
            EXPECT_TRUE(s.save()) << rt::sqlca().sqlerrtext.toStdString();
            EXPECT_TRUE(restore.waited());
            EXPECT_TRUE(restore.restored());
        }
        EXPECT_EQ(box_texts(), QStringList{});
        EXPECT_EQ(committed(s.times), "1");
        EXPECT_EQ(value_in(safetyCopy, s.times), "0");
    }
}

} // namespace
