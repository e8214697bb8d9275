// Saves whose statements meet another program on the same file, reading it (the COMMIT cannot
// write), writing it (no write can begin) or committing (not even a read can run), and saves
// that read a value the database cannot give. Each failure is a failure of the database: it is
// rolled back, the database-error box names the driver's reason once nothing is pending any
// more, the window's own box comes where the window puts it, and what the window shows agrees
// with the file.
#include "cardmgmt/w_updcard.h"
#include "core/globals.h"
#include "core/system_parameters.h"
#include "runtime/application.h"
#include "runtime/messagebox.h"
#include "settings/w_updxtcs.h"
#include "settlement/w_js.h"
#include "storedvalue/w_post.h"
#include "support/session.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

// Another program in the middle of its COMMIT: it holds the file's exclusive lock, so the
// program can neither write nor read it.
class HeldExclusiveLock {
public:
    explicit HeldExclusiveLock(const QString &file)
    {
        if (sqlite3_open(QFile::encodeName(file).constData(), &db_) == SQLITE_OK)
            held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldExclusiveLock()
    {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool held() const { return held_; }

private:
    sqlite3 *db_ = nullptr;
    bool held_ = false;
};

enum class Held {
    Reading,     // another program reads the file
    Writing,     // another program writes it
    Committing,  // another program commits to it
    BadValue,    // no other program; the save reads a value the database cannot give
};

class HeldFileSaves : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        support::member("000001").set("name", "王五").set("ye", rt::Decimal(100)).set("scye", rt::Decimal(100)).insert();
        run("update sell_kmye set ye = 500 where kmh = '101'");
        // Every box is recorded with whether work was still pending when it showed.
        previous_ = rt::setMessageBoxHandler(nullptr);
        rt::setMessageBoxHandler([this](const QString &title, const QString &text, rt::Icon icon, rt::Buttons buttons,
                                        int def) {
            const bool pending = rt::sqlca().isConnected() && !sqlite3_get_autocommit(rt::sqlca().handle());
            if (title == "数据库错误" && pending) pending_at_database_box_ = true;
            return previous_(title, text, icon, buttons, def);
        });
    }
    void TearDown() override { rt::setMessageBoxHandler(previous_); }

public:
    // The work state in the file and in g_srtx.
    void set_state(const char *letter)
    {
        run(QString("update xtcs set jdbz = '%1'").arg(letter));
        read_xtcs();
    }
    void committed_statement(const char *sql) { run(sql); }

protected:
    rt::MessageBoxHandler previous_;
    bool pending_at_database_box_ = false;
};

struct Save {
    const char *what;
    // Opens the window and fills it, up to its save.
    std::function<void(HeldFileSaves &, support::Harness &)> prepare;
    // Once the window is filled, makes one of the save's reads fail with no other program about
    // (Held::BadValue).
    std::function<void(HeldFileSaves &, support::Harness &)> bad_value;
    // The save.
    std::function<void(support::Harness &)> save;
    // The titles of the boxes in order: while another program reads the file, while it writes
    // or commits, and for the value the database cannot give.
    QStringList reading, writing, bad_value_titles;
    // What the window shows agrees with the file.
    std::function<void(HeldFileSaves &, support::Harness &)> agrees;
};

TEST_F(HeldFileSaves, EachFailureIsToldWithTheDriversTextAndTheScreenAgreesWithTheFile)
{
    const Save saves[] = {
        {"settlement",
         [](HeldFileSaves &t, support::Harness &h) {
             t.set_state("p");
             h.open<w_js>();
         },
         [](HeldFileSaves &t, support::Harness &) { t.committed_statement("alter table lsz rename to lsz_gone"); },
         [](support::Harness &h) { dynamic_cast<w_js *>(h.window("w_js"))->cb_1.click(); },
         {"注意!", "数据库错误"}, {"注意!", "数据库错误"}, {"注意!", "数据库错误"},
         [](HeldFileSaves &, support::Harness &h) {
             auto *w = dynamic_cast<w_js *>(h.window("w_js"));
             EXPECT_EQ(support::committedValue(h.database(), "select jdbz from xtcs"), "p");
             EXPECT_EQ(g_srtx, "p");
             EXPECT_EQ(support::committedValue(h.database(), "select count(*) from sell_js"), "0");
             EXPECT_EQ(w->dw_1.rowCount(), 0);
         }},
        {"posting",
         [](HeldFileSaves &t, support::Harness &h) {
             t.committed_statement("insert into sell_js select * from sell_kmye");
             t.set_state("o");
             h.open<w_js>();
         },
         [](HeldFileSaves &t, support::Harness &) {
             t.committed_statement("alter table sell_js rename to sell_js_gone");
         },
         [](support::Harness &h) { dynamic_cast<w_js *>(h.window("w_js"))->cb_2.click(); },
         {"数据库错误", "错误"}, {"数据库错误", "错误"}, {"数据库错误", "错误"},
         [](HeldFileSaves &, support::Harness &h) {
             EXPECT_EQ(support::committedValue(h.database(), "select jdbz from xtcs"), "o");
             EXPECT_EQ(g_srtx, "o");
             EXPECT_EQ(support::committedValue(h.database(), "select count(*) from sell_kmmxz"), "0");
         }},
        {"price-list payment",
         [](HeldFileSaves &, support::Harness &h) {
             g_hkbz = "0";
             vg_cardno = "000001";
             auto &w = h.open<w_post>();
             ASSERT_EQ(w.dw_1.editItem(1, "unitprice", "20"), 1);
             w.dw_1.pressEnter();
             ASSERT_EQ(w.dw_1.editItem(1, "sell_num", "2"), 1);
         },
         // Two lines whose total lies beyond what the database can sum.
         [](HeldFileSaves &, support::Harness &h) {
             auto *w = dynamic_cast<w_post *>(h.window("w_post"));
             ASSERT_EQ(w->dw_1.editItem(1, "unitprice", "900000000000000"), 1);
             ASSERT_EQ(w->dw_1.editItem(1, "sell_num", "10000"), 1);
             w->dw_1.pressEnter();
             ASSERT_EQ(w->dw_1.editItem(2, "unitprice", "900000000000000"), 1);
             w->dw_1.pressEnter();
             ASSERT_EQ(w->dw_1.editItem(2, "sell_num", "10000"), 1);
         },
         [](support::Harness &h) { dynamic_cast<w_post *>(h.window("w_post"))->p_2.click(); },
         {"数据库错误", "错误"}, {"数据库错误", "错误"}, {"数据库错误", "错误"},
         [](HeldFileSaves &, support::Harness &h) {
             EXPECT_FALSE(h.is_open("w_post"));
             EXPECT_EQ(support::committedValue(h.database(), "select ye from sell_user where id = '000001'"), "100");
             EXPECT_EQ(support::committedValue(h.database(), "select count(*) from lsz"), "0");
         }},
        {"closing a card",
         [](HeldFileSaves &, support::Harness &h) {
             auto &w = h.open<w_updcard>("card_xh");
             w.sle_1.type("1");
             w.sle_1.pressEnter();
             ASSERT_EQ(w.sle_7.Text(), "100");
         },
         // The balance read back after the write-off is one no money value holds.
         [](HeldFileSaves &t, support::Harness &) {
             t.committed_statement("create trigger t after update of scye on sell_user begin "
                                   "update sell_user set ye = 1e17 where id = new.id; end");
         },
         [](support::Harness &h) {
             h.answer_next("注意", rt::Ok);
             dynamic_cast<w_updcard *>(h.window("w_updcard"))->p_2.click();
         },
         {"注意", "数据库错误", "错误", "错误!"}, {"注意", "数据库错误", "错误!"}, {"注意", "数据库错误", "错误", "错误!"},
         [](HeldFileSaves &, support::Harness &h) {
             EXPECT_FALSE(h.is_open("w_updcard"));
             EXPECT_EQ(support::committedValue(h.database(), "select bz || '/' || ye from sell_user where id = '000001'"),
                       "0/100");
             EXPECT_EQ(support::committedValue(h.database(), "select count(*) from lsz"), "0");
         }},
        {"system parameters",
         [](HeldFileSaves &, support::Harness &h) {
             auto *w = dynamic_cast<w_updxtcs *>(h.open("w_updxtcs"));
             ASSERT_NE(w, nullptr);
             ASSERT_EQ(w->dw_1.editItem(1, "name", "西门店"), 1);
         },
         // A second row of parameters: the read-back finds more than one.
         [](HeldFileSaves &t, support::Harness &) {
             t.committed_statement("insert into xtcs (name, current_data, jdbz, hkbz, cardlen) "
                                   "select '分店', current_data, jdbz, hkbz, cardlen from xtcs");
         },
         [](support::Harness &h) { dynamic_cast<w_updxtcs *>(h.window("w_updxtcs"))->p_1.click(); },
         {"数据库错误", "错误!"}, {"数据库错误", "错误!"}, {"数据库错误", "错误!"},
         [](HeldFileSaves &, support::Harness &h) {
             EXPECT_FALSE(h.is_open("w_updxtcs"));
             EXPECT_EQ(xt_name.trimmed(), support::committedValue(h.database(), "select trim(name) from xtcs"));
             EXPECT_EQ(support::committedValue(h.database(), "select count(*) from xtcs where name = '西门店'"), "0");
         }},
    };
    const struct {
        const char *what;
        Held held;
    } ways[] = {
        {"reading", Held::Reading}, {"writing", Held::Writing}, {"committing", Held::Committing}, {"bad value", Held::BadValue},
    };
    for (const Save &s : saves) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(s.what) + ", " + way.what);
            s.prepare(*this, harness);
            if (way.held == Held::BadValue) s.bad_value(*this, harness);
            harness.clear_boxes();
            pending_at_database_box_ = false;
            const QStringList titles = way.held == Held::Reading   ? s.reading
                                       : way.held == Held::BadValue ? s.bad_value_titles
                                                                    : s.writing;
            // The save answers its own question.
            for (const QString &title : titles)
                if (title != "注意") harness.answer_next(title, rt::Ok);
            {
                std::optional<support::HeldReadLock> reader;
                std::optional<support::HeldWriteLock> writer;
                std::optional<HeldExclusiveLock> committer;
                if (way.held == Held::Reading) reader.emplace(harness.database());
                if (way.held == Held::Writing) writer.emplace(harness.database());
                if (way.held == Held::Committing) committer.emplace(harness.database());
                s.save(harness);
            }
            QStringList shown;
            for (const support::Box &b : harness.boxes()) shown << b.title;
            EXPECT_EQ(shown, titles);
            for (const support::Box &b : harness.boxes())
                if (b.title == "数据库错误") {
                    EXPECT_FALSE(b.text.isEmpty());
                    if (way.held != Held::BadValue) {
                        EXPECT_EQ(b.text, "database is locked");
                    }
                }
            EXPECT_FALSE(pending_at_database_box_) << "the database box showed before the rollback";
            EXPECT_TRUE(sqlite3_get_autocommit(rt::sqlca().handle())) << "work left pending";
            s.agrees(*this, harness);
            const std::vector<rt::Window *> open = rt::Application::instance().openWindows();
            for (rt::Window *w : open) rt::Close(w);
            run("drop trigger if exists t");
            run("delete from xtcs where name = '分店'");
            for (const char *table : {"lsz", "sell_js"})
                if (committed(QString("select count(*) from sqlite_master where name = '%1_gone'").arg(table).toUtf8().constData()) == "1")
                    run(QString("alter table %1_gone rename to %1").arg(table));
            run("delete from sell_js");
        }
    }
}

} // namespace
