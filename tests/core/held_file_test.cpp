// Another program holding the file while a window writes: a reader, so that the COMMIT cannot
// write it, or a writer in the middle of its own save, so that no write can begin. Either way
// the window shows the database-error box with the driver's text, leaves nothing pending, and
// goes on showing what the file holds: a pick list whose clear was refused keeps its entries,
// a statistics grid whose rebuild was refused keeps the rows its table kept, and a refused
// transfer leaves the old card shown as it stands.
#include "cardmgmt/w_transfer.h"
#include "core/globals.h"
#include "earning/w_addvalue.h"
#include "query/w_query.h"
#include "runtime/decimal.h"
#include "runtime/transaction.h"
#include "spending/w_usepoint.h"
#include "stats/w_tjcard.h"
#include "stats/w_tjdgy.h"
#include "support/session.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

enum class Holder { Reader, Writer };
void PrintTo(Holder h, std::ostream *os) { *os << (h == Holder::Reader ? "a reader" : "a writer"); }

class HeldFile;

struct Case {
    const char *name;
    // Opens the window and brings it up to the write; a grid is run once, so that it shows
    // its table, and the data then changes, so that a second run would show other rows.
    std::function<void(HeldFile &)> prepare;
    // The write, with the answers to the window's own boxes.
    std::function<void(HeldFile &)> write;
    // What the window shows against what the file holds.
    std::function<void(HeldFile &)> shows_the_file;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class HeldFile : public support::SessionTest, public ::testing::WithParamInterface<std::tuple<Case, Holder>> {
public:
    using support::SessionTest::harness;

    void SetUp() override
    {
        login_as("9999");
        g_hkbz = "1";
        harness.set_now(QDateTime(QDate(2012, 6, 23), QTime(10, 30, 5)));
        support::member("000001").set("name", "王五").set("ye", rt::Decimal(50)).set("scye", rt::Decimal(50)).insert();
        run("insert into jfsp (jfsp, frist) values ('毛巾', 0), ('茶杯', 0)");
        run("insert into jfdhsp (jfdhsp, frist) values ('花瓶', 0), ('雨伞', 0)");
        run("insert into dgy (dgy, frist) values ('小王', 0)");
        posting("000001", "小王", "2012-06-01 09:00:00", "50");
    }

    void posting(const char *cardno, const char *dgy, const char *rq, const char *fse)
    {
        support::journal(QString::fromUtf8(cardno))
            .set("dgy", QString::fromUtf8(dgy))
            .set("rq", QString::fromUtf8(rq))
            .set("fse", rt::Decimal::fromString(QString::fromUtf8(fse)))
            .set("ye", rt::Decimal::fromString(QString::fromUtf8(fse)))
            .insert();
    }
    // One committed column of a table, "a|b|c" in the given order.
    std::string file_column(const char *column, const char *table, const char *order) const
    {
        const QString sql = QStringLiteral("select group_concat(v, '|') from (select %1 as v from %2 order by %3)")
                                .arg(QLatin1String(column), QLatin1String(table), QLatin1String(order));
        return committed(sql.toUtf8().constData()).toStdString();
    }
    // The entries of a list, "a|b|c" in the order the list shows them.
    static std::string list_items(const rt::DropDownListBox &list)
    {
        QStringList out;
        for (int i = 1; i <= list.TotalItems(); ++i) out << list.Text(i);
        return out.join(u'|').toStdString();
    }
    // One column of a grid, "a|b|c" in the order it shows the rows.
    static std::string grid_column(const rt::DataWindow &dw, const char *column)
    {
        QStringList out;
        for (long r = 1; r <= dw.RowCount(); ++r) out << dw.GetItemString(r, QString::fromUtf8(column));
        return out.join(u'|').toStdString();
    }
    template <class W> W &window(const char *name) { return dynamic_cast<W &>(*harness.window(QString::fromUtf8(name))); }
    std::string value(const char *sql) const { return committed(sql).toStdString(); }
};

// "a|b|c" with its parts sorted.
std::string sorted(const std::string &parts)
{
    QStringList l = QString::fromStdString(parts).split(u'|');
    l.sort();
    return l.join(u'|').toStdString();
}

// A pick list whose table is cleared in the window: the list shows the table's names, newest
// first as the window fills it, or in its own order when it sorts its entries itself.
enum class ListOrder { NewestFirst, Sorted };
Case pick_list_case(const char *name, std::function<void(HeldFile &)> open, const char *table, ListOrder order,
                    std::function<void(HeldFile &)> clear, std::function<rt::DropDownListBox &(HeldFile &)> list)
{
    return {name, std::move(open),
            [clear](HeldFile &t) {
                t.harness.answer_next("提示", rt::Ok);
                clear(t);
            },
            [table, order, list](HeldFile &t) {
                const std::string shown = HeldFile::list_items(list(t));
                const std::string held = t.file_column(table, table, "id desc");
                if (order == ListOrder::NewestFirst) EXPECT_EQ(shown, held);
                else EXPECT_EQ(sorted(shown), sorted(held));
            }};
}

const Case kCases[] = {
    pick_list_case(
        "GoodsListOfAddPoints", [](HeldFile &t) { t.harness.open<w_addvalue>("000001"); }, "jfsp", ListOrder::NewestFirst,
        [](HeldFile &t) { t.window<w_addvalue>("w_addvalue").p_3.click(); },
        [](HeldFile &t) -> rt::DropDownListBox & { return t.window<w_addvalue>("w_addvalue").ddlb_2; }),
    pick_list_case(
        "GoodsListOfUsePoints", [](HeldFile &t) { t.harness.open<w_usepoint>("000001"); }, "jfdhsp", ListOrder::NewestFirst,
        [](HeldFile &t) { t.window<w_usepoint>("w_usepoint").p_3.click(); },
        [](HeldFile &t) -> rt::DropDownListBox & { return t.window<w_usepoint>("w_usepoint").ddlb_1; }),
    pick_list_case(
        "StaffListOfUsePoints", [](HeldFile &t) { t.harness.open<w_usepoint>("000001"); }, "dgy", ListOrder::Sorted,
        [](HeldFile &t) { t.window<w_usepoint>("w_usepoint").p_5.click(); },
        [](HeldFile &t) -> rt::DropDownListBox & { return t.window<w_usepoint>("w_usepoint").ddlb_2; }),
    {"StaffStatistics",
     [](HeldFile &t) {
         t.harness.open<w_tjdgy>().cb_1.click();
         t.posting("000001", "小李", "2012-06-02 09:00:00", "30");
     },
     [](HeldFile &t) { t.window<w_tjdgy>("w_tjdgy").cb_1.click(); },
     [](HeldFile &t) {
         const std::string shown = HeldFile::grid_column(t.window<w_tjdgy>("w_tjdgy").dw_1, "dgy");
         EXPECT_EQ(shown, "小王");
         EXPECT_EQ(shown, t.file_column("dgy", "dgtj", "rowid"));
     }},
    // The table the window makes when it opens: its own box follows, and it closes.
    {"CardStatisticsOpening", [](HeldFile &) {},
     [](HeldFile &t) {
         t.harness.answer_next("错误!", rt::Ok);
         t.harness.open("w_tjcard");
     },
     [](HeldFile &t) {
         EXPECT_EQ(t.harness.boxes().back().text.toStdString(), "重建统计积分卡信息表错误!");
         EXPECT_FALSE(t.harness.is_open("w_tjcard"));
     }},
    {"CardStatistics",
     [](HeldFile &t) {
         auto &w = t.harness.open<w_tjcard>();
         w.ddlb_1.choose("100");
         w.cb_1.click();
         support::member("000002").set("ye", rt::Decimal(20)).insert();
     },
     [](HeldFile &t) { t.window<w_tjcard>("w_tjcard").cb_1.click(); },
     [](HeldFile &t) {
         auto &w = t.window<w_tjcard>("w_tjcard");
         EXPECT_EQ(HeldFile::grid_column(w.dw_1, "quduan"), "0 - 100");
         const std::string shown = HeldFile::grid_column(w.dw_1, "renshu");
         EXPECT_EQ(shown, "1");
         EXPECT_EQ(shown, t.file_column("renshu", "tjcardmsg_tmp1", "rowid"));
     }},
    {"PointsPerCard",
     [](HeldFile &t) {
         auto &w = t.harness.open<w_query>();
         w.rb_4.click();
         w.sle_3.type("2012-06-01");
         w.sle_4.type("2012-06-30");
         w.p_2.click();
         support::member("000002").insert();
         t.posting("000002", "小王", "2012-06-02 09:00:00", "20");
     },
     [](HeldFile &t) { t.window<w_query>("w_query").p_2.click(); },
     [](HeldFile &t) {
         auto &w = t.window<w_query>("w_query");
         EXPECT_EQ(w.dw_1.dataObject().toStdString(), "dw_tjcardmsgbyrq");
         const std::string shown = HeldFile::grid_column(w.dw_1, "user_id");
         EXPECT_EQ(shown, "000001");
         EXPECT_EQ(shown, t.file_column("user_id", "tjcardmsg_tmp", "user_ljjf desc"));
     }},
    {"CardTransfer",
     [](HeldFile &t) {
         auto &w = t.harness.open<w_transfer>();
         w.sle_1.type("000001");
         w.sle_1.pressEnter();
         w.sle_2.type("000888");
         w.sle_2.pressEnter();
     },
     [](HeldFile &t) {
         t.harness.answer_next("提示", rt::Ok);
         t.window<w_transfer>("w_transfer").cb_1.click();
     },
     [](HeldFile &t) {
         auto &w = t.window<w_transfer>("w_transfer");
         EXPECT_EQ(w.sle_1.Text().toStdString(), "000001");
         const QString ye = QString::fromStdString(t.value("select ye from sell_user where id = '000001'"));
         EXPECT_EQ(w.st_3.Text().toStdString(), ("积分余额:" + rt::Decimal::fromString(ye).toString()).toStdString());
         EXPECT_EQ(t.value("select bz from sell_user where id = '000001'"), "0");
         EXPECT_EQ(t.value("select count(*) from sell_user where id = '000888'"), "0");
         EXPECT_EQ(t.value("select count(*) from lsz where tsncode in (8, 9)"), "0");
     }},
};

TEST_P(HeldFile, TheDatabaseErrorIsToldAndTheScreenShowsTheFile)
{
    const auto &[c, holder] = GetParam();
    c.prepare(*this);
    harness.clear_boxes();
    {
        std::unique_ptr<support::HeldReadLock> reader;
        std::unique_ptr<support::HeldWriteLock> writer;
        if (holder == Holder::Reader) {
            reader = std::make_unique<support::HeldReadLock>(harness.database());
            ASSERT_TRUE(reader->held());
        } else {
            writer = std::make_unique<support::HeldWriteLock>(harness.database());
            ASSERT_TRUE(writer->held());
        }
        harness.answer_next("数据库错误", rt::Ok);
        c.write(*this);
    }
    int told = 0;
    for (const support::Box &b : harness.boxes())
        if (b.title == "数据库错误") {
            ++told;
            EXPECT_TRUE(b.text.contains("locked")) << b.text.toStdString();
        }
    EXPECT_EQ(told, 1) << box_texts().join('\n').toStdString();
    EXPECT_NE(sqlite3_get_autocommit(rt::sqlca().handle()), 0) << "work left pending";
    c.shows_the_file(*this);
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldFile,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Holder::Reader, Holder::Writer)),
                         [](const ::testing::TestParamInfo<HeldFile::ParamType> &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Holder::Reader ? "_Reader" : "_Writer");
                         });

} // namespace
