// Header-click sorting of a grid.
#include "shared/f_dwsort.h"

#include "runtime/datawindow/datawindow.h"

#include <gtest/gtest.h>

namespace {

class DwSortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dw.setDataObject(QStringLiteral("d_lsz")));
        // The dates and phone numbers are given out of order, so that no insertion order matches a
        // sorted one and a sort visibly reorders the rows.
        const struct { const char *name; const char *rq; const char *phone; } rows[] = {
            {"乙", "2012-06-02 10:00:00", "139"}, {"甲", "2012-06-03 10:00:00", "137"}, {"丙", "2012-06-01 10:00:00", "138"},
        };
        for (const auto &r : rows) {
            const long row = dw.InsertRow(0);
            dw.SetItem(row, QStringLiteral("user_name"), QString::fromUtf8(r.name));
            dw.SetItem(row, QStringLiteral("rq"), QString::fromUtf8(r.rq));
            dw.SetItem(row, QStringLiteral("sell_user_shouji"), QString::fromUtf8(r.phone));
        }
    }
    QString caption(const char *object) const { return dw.Describe(QString::fromUtf8(object) + QStringLiteral(".text")); }
    QString tag(const char *object) const { return dw.Describe(QString::fromUtf8(object) + QStringLiteral(".tag")); }
    // Joins each row's value for the column, rows 1 to RowCount, cut to its first 10 characters
    // and separated by spaces; the cut keeps only the date of "2012-06-01 10:00:00".
    QString column(const char *name) const
    {
        QString s;
        for (long r = 1; r <= dw.RowCount(); ++r) s += dw.GetItemString(r, QString::fromUtf8(name)).left(10) + u' ';
        return s.trimmed();
    }
    rt::DataWindow dw;
};

// The worked sequence: two headers clicked alternately keep their own direction, and only the
// last clicked header carries a mark.
TEST_F(DwSortTest, EachHeaderAlternatesOnItsOwnAndOnlyItIsMarked)
{
    // A header's tag names the direction its next click will apply, while its caption marks the
    // current one: the first click on rq_t sorts ascending with ▲ and leaves "rqD". When
    // user_name_t is clicked, rq_t loses its mark, but step four still sorts rq ascending, so
    // rq_t's own tag survived. A null order means that row order is not checked.
    const struct { const char *click; const char *tag; const char *rqCaption; const char *nameCaption; const char *order; } steps[] = {
        {"rq_t", "rqD", "日期／时间▲", "姓名", "2012-06-01 2012-06-02 2012-06-03"},
        {"rq_t", "rqA", "日期／时间▼", "姓名", "2012-06-03 2012-06-02 2012-06-01"},
        {"user_name_t", "user_nameD", "日期／时间", "姓名▲", nullptr},
        {"rq_t", "rqD", "日期／时间▲", "姓名", "2012-06-01 2012-06-02 2012-06-03"},
    };
    for (const auto &s : steps) {
        f_dwsort(dw, QString::fromUtf8(s.click));
        EXPECT_EQ(tag(s.click), QString::fromUtf8(s.tag)) << s.click;
        EXPECT_EQ(caption("rq_t"), QString::fromUtf8(s.rqCaption)) << s.click;
        EXPECT_EQ(caption("user_name_t"), QString::fromUtf8(s.nameCaption)) << s.click;
        if (s.order) {
            EXPECT_EQ(column("rq"), QString::fromUtf8(s.order)) << s.click;
        }
    }
    // sortText gives the column and then A or D.
    EXPECT_EQ(tag("user_name_t"), "user_nameD");
    EXPECT_EQ(dw.sortText(), "rq A");
}

TEST_F(DwSortTest, ClickOutsideAHeaderChangesNothing)
{
    f_dwsort(dw, QStringLiteral("rq_t"));
    // Objects that are not headers (a column, an empty name, other fields) leave the sort, the
    // mark and the tag as the first click set them.
    for (const char *object : {"rq", "", "lsh", "fse"}) {
        f_dwsort(dw, QString::fromUtf8(object));
        EXPECT_EQ(caption("rq_t"), "日期／时间▲") << object;
        EXPECT_EQ(tag("rq_t"), "rqD") << object;
        EXPECT_EQ(dw.sortText(), "rq A") << object;
    }
}

TEST_F(DwSortTest, ColumnNameIsCutBeforeTheFirstTAndATagMarkedDSortsDescending)
{
    // Setting the tag to end in D before any click makes the very first click sort descending. The
    // sort column is the header name less "_t".
    dw.Modify(QStringLiteral("sell_user_shouji_t.tag='sell_user_shoujiD'"));
    f_dwsort(dw, QStringLiteral("sell_user_shouji_t"));
    EXPECT_EQ(dw.sortText(), "sell_user_shouji D");
    EXPECT_EQ(column("sell_user_shouji"), "139 138 137");
    EXPECT_EQ(caption("sell_user_shouji_t"), "手机号码▼");
}

} // namespace
