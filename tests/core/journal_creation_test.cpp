// The journal made anew: the system initialisation and the business-date setting both drop it
// and make it again from its one creation text, with the indexes a card's rows and a period's
// rows are read by.
#include "app/w_startwork.h"
#include "settings/w_updxtcs.h"
#include "support/session.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class JournalCreation : public support::SessionTest {
protected:
    void SetUp() override
    {
        login_as("9999");
        support::journal("000001").insert();
        rt::sqlca().commit();
    }
};

TEST_F(JournalCreation, EveryNewJournalHasTheSameColumnsAndItsIndexes)
{
    const struct {
        const char *what;
        std::function<void(support::Harness &)> recreate;
    } cases[] = {
        {"system initialisation",
         [](support::Harness &h) {
             auto *w = dynamic_cast<w_updxtcs *>(h.open("w_updxtcs"));
             ASSERT_NE(w, nullptr);
             h.answer_next("提示", rt::Yes);
             h.answer_next("提示", rt::Ok);
             w->cb_1_clicked();
         }},
        {"business date",
         [](support::Harness &h) {
             auto *w = dynamic_cast<w_startwork *>(h.open("w_startwork"));
             ASSERT_NE(w, nullptr);
             h.answer_next("提示!", rt::Ok);
             w->p_2.click();
         }},
    };
    QString columns;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.recreate(harness);
        EXPECT_EQ(committed("select count(*) from lsz"), "0");
        EXPECT_EQ(committed("select group_concat(name, ',') from pragma_index_info('idx_lsz_user_id')"), "user_id,rq");
        EXPECT_EQ(committed("select group_concat(name, ',') from pragma_index_info('idx_lsz_rq')"), "rq");
        const QString now = committed("select group_concat(name || ' ' || type, ',') from pragma_table_info('lsz')");
        if (columns.isEmpty()) columns = now;
        EXPECT_EQ(now, columns);
    }
    EXPECT_TRUE(columns.contains("user_id varchar(21)")) << columns.toStdString();
}

} // namespace
