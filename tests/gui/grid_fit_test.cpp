// Every grid shows the longest value each of its fields can be given whole, and every heading
// whole, with the sort mark a click on it adds where the window sorts by headings: measured with
// the cell's own font in the room the grid draws text into (its width less a pixel each side).
//
// The longest values are those the system lets into the field: card numbers of the longest
// length the system parameters allow, ID numbers of 18 characters, mobile numbers of 11 digits,
// names of people (members, operators, staff) of 10 characters, the longest code-table text,
// times as the grid formats them, points of up to seven whole digits with two decimals. Long
// free texts (addresses, work units, goods, remarks) are not in the table: no grid can show a
// text of 40 or more characters whole, and the operator widens such a cell in the spreadsheet.
#include "runtime/datawindow/datawindow.h"
#include "runtime/decimal.h"
#include "runtime/layout.h"
#include "support/harness.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <set>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The longest value of each kind the system lets into a field.
const QString kCard = QStringLiteral("202412310000000000001");        // 21 characters, the longest card length
const QString kIdNumber = QStringLiteral("44030119851231123X");       // 18 characters
const QString kMobile = QStringLiteral("13912345678");
const QString kLandline = QStringLiteral("0755-87654321");
const QString kPerson = QStringLiteral("欧阳司马诸葛上官端木");           // 10 characters
const QString kIdKind = QStringLiteral("身份证");
const QString kTimeText = QStringLiteral("2024-12-31 23:59:58");
const rt::Value kTime = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58));
const rt::Value kPoints = rt::Decimal::fromString(QStringLiteral("9999999.99"));
const rt::Value kPosting = rt::Decimal::fromString(QStringLiteral("-9999999.99"));
const rt::Value kSerial = 9999999L;
const rt::Value kCount = 99999L;

using Items = std::vector<std::pair<const char *, rt::Value>>;

struct Cell {
    const char *object;          // the field
    Items items;                 // the row it shows; empty: only the heading is checked
    const char *heading = "";    // the heading object when not the field's name + "_t"; "-": none
};

struct Grid {
    const char *name;
    bool sortsByHeadings;        // a click on a heading named <column>_t marks it "▲" or "▼"
    std::vector<Cell> cells;
    std::vector<const char *> captions = {};   // labels of a form, and titles
};

const std::vector<Grid> kGrids = {
    {"d_lsz", true,
     {
         {"lsh", {{"lsh", kSerial}}},
         {"user_id", {{"user_id", kCard}}},
         {"user_name", {{"user_name", kPerson}}},
         {"tsncode", {{"tsncode", 4L}}},                       // 添加积分冲正
         {"rq", {{"rq", kTimeText}}},
         {"fse", {{"fse", kPosting}}},
         {"ye", {{"ye", kPoints}}},
         {"bz", {{"bz", 1L}}},
         {"jfsp", {}},
         {"dgy", {{"dgy", kPerson}}},
         {"czy", {{"czy", kPerson}}},
         {"sell_user_shouji", {{"sell_user_shouji", kMobile}}},
     }},
    {"d_allcardmsgnew", true,
     {
         {"id", {{"id", kCard}}},
         {"name", {{"name", kPerson}}},
         {"xb", {{"xb", QStringLiteral("男")}}},
         {"nl", {{"nl", QStringLiteral("100")}}},
         {"compute_1", {{"shengri", kTime}, {"srlx", QStringLiteral("农历")}}, "t_3"},
         {"zjlx_1", {{"zjlx", kIdKind}}},
         {"zjhm_1", {{"zjhm", kIdNumber}}},
         {"zz", {}},
         {"dw", {}},
         {"gddh", {{"gddh", kLandline}}},
         {"shouji", {{"shouji", kMobile}}},
         {"qtxx", {}},
         {"jfcs", {{"jfcs", kCount}}},
         {"scye", {{"scye", kPoints}}},
         {"ye", {{"ye", kPoints}}},
         {"scfsrq", {{"scfsrq", kTime}}},
         {"bz", {{"bz", 2L}}},
         {"khrq", {{"khrq", kTime}}},
         {"compute_2", {{"valid", kTime}}, "t_4"},
         {"dgy", {{"dgy", kPerson}}},
     }},
    {"dw_tjcardmsgbyrq", true,
     {
         {"user_id", {{"user_id", kCard}}},
         {"user_name", {{"user_name", kPerson}}},
         {"user_gddh", {{"user_gddh", kLandline}}},
         {"user_shouji", {{"user_shouji", kMobile}}},
         {"user_jfcs", {{"user_jfcs", kCount}}},
         {"user_ljjf", {{"user_ljjf", kPosting}}},
         {"user_jfye", {{"user_jfye", kPoints}}},
         {"user_khrq", {{"user_khrq", kTime}}},
         {"user_bz", {{"user_bz", 2L}}},
     }},
    {"d_oper", false,
     {
         {"id", {{"id", QStringLiteral("0001")}}},
         {"name", {{"name", kPerson}}},
         {"kkdate", {{"kkdate", kTime}}},
         {"lev", {{"lev", QStringLiteral("9")}}},
         {"flag", {{"flag", QStringLiteral("2")}}},
     }},
    {"d_dgy", false,
     {
         {"id", {{"id", kCount}}},
         {"dgy", {{"dgy", kPerson}}},
     }},
    {"d_tjdgy", false,
     {
         {"dgy", {{"dgy", kPerson}}},
         {"khs", {{"khs", kCount}}},
         {"ffjfcs", {{"ffjfcs", kCount}}},
         {"ffjfe", {{"ffjfe", kPoints}}},
         {"syjfcs", {{"syjfcs", kCount}}},
         {"syjfe", {{"syjfe", kPoints}}},
     }},
    {"d_tjcardmsg", false,
     {
         {"quduan", {{"quduan", QStringLiteral("积分余额 >= 9999999.99")}}},
         {"renshu", {{"renshu", kCount}}},
         {"zhanbi", {{"zhanbi", rt::Decimal::fromString(QStringLiteral("1"))}}},
     }},
    {"dw_valid", false,
     {
         {"id", {{"id", kCard}}},
         {"name", {{"name", kPerson}}},
         {"xb", {{"xb", QStringLiteral("男")}}},
         {"gddh", {{"gddh", kLandline}}},
         {"shouji", {{"shouji", kMobile}}},
         {"ye", {{"ye", kPoints}}},
         {"khrq", {{"khrq", kTime}}},
         {"scfsrq", {{"scfsrq", kTime}}},
         {"valid", {{"valid", kTime}}},
         {"bz", {{"bz", 2L}}},
         {"compute_djs", {{"valid", QDateTime(QDate(2099, 12, 31), QTime(0, 0))}}, "t_1"},
     }},
    {"d_birthdaybooknew", false,
     {
         {"id", {{"id", kCard}}},
         {"name", {{"name", kPerson}}},
         {"xb", {{"xb", QStringLiteral("男")}}},
         {"gddh", {{"gddh", kLandline}}},
         {"shouji", {{"shouji", kMobile}}},
         {"shengri_c", {{"shengri", kTime}, {"srlx", QStringLiteral("农历")}}, "shengri_t"},
         {"scye", {{"scye", kPoints}}},
         {"ye", {{"ye", kPoints}}},
         {"syts", {{"syts", 9L}}},
         {"srlx", {{"srlx", QStringLiteral("农历")}}},
     }},
    {"d_autopoints", false,
     {
         {"id", {{"id", kCount}}},
         {"class", {{"class", 1L}}},
         {"org", {{"org", kPoints}}},
         {"chang", {{"chang", kPoints}}},
         {"weishu", {{"weishu", QStringLiteral("0")}}},
     }},
    {"d_price", false,
     {
         {"id", {{"id", kCount}}},
         {"unitprice", {{"unitprice", kPoints}}},
         {"sell_num", {{"sell_num", rt::Decimal::fromString(QStringLiteral("99999.9"))}}},
         {"compute_1", {{"unitprice", kPoints}, {"sell_num", rt::Decimal::fromString(QStringLiteral("1"))}}, "-"},
     },
     {"hj_t", "yuan_t"}},
    {"d_js", false,
     {
         {"kmmc", {{"kmmc", QStringLiteral("积分发放")}}},   // the three accounts' names are as long
         {"scye", {{"scye", kPosting}}},
         {"bqfse", {{"bqfse", kPosting}}},
         {"ye", {{"ye", kPosting}}},
         {"rq_c", {{"rq", kTime}}, "rq_t"},
     },
     {"title_t"}},
    {"dw_tongji", false,
     {
         {"jffse_all", {{"jffse_all", kPoints}}},
         {"jfye_all", {{"jfye_all", kPoints}}},
         {"jffsbs_all", {{"jffsbs_all", kCount}}},
         {"jfsybs_all", {{"jfsybs_all", kCount}}},
         {"jfkhs_all", {{"jfkhs_all", kCount}}},
         {"jfxhe_all", {{"jfxhe_all", kCount}}},
         {"xhqcjf_all", {{"xhqcjf_all", kPoints}}},
         {"compute_1", {{"jffse_all", kPoints}, {"jfye_all", 0L}, {"xhqcjf_all", 0L}}},
         {"start_date", {{"start_date", QStringLiteral("2024-12-31")}}},
         {"end_date", {{"end_date", QStringLiteral("2024-12-31")}}},
         {"czy", {{"czy", kPerson}}},
         {"jffse", {{"jffse", kPoints}}},
         {"jfsye", {{"jfsye", kPoints}}},
         {"jffsbs", {{"jffsbs", kCount}}},
         {"jfsybs", {{"jfsybs", kCount}}},
         {"jfkhs", {{"jfkhs", kCount}}},
         {"jfxhs", {{"jfxhs", kCount}}},
         {"xhqcjf", {{"xhqcjf", kPoints}}},
     },
     {"title_t", "all_t", "period_t"}},
    {"w_xtcs", false,
     {
         {"current_data", {{"current_data", kTime}}},
         {"jdbz", {{"jdbz", QStringLiteral("9")}}},
         {"hkbz", {{"hkbz", 1L}}},
         {"cardlen", {{"cardlen", 21L}}, "t_3"},
         {"name", {}},
     },
     {"t_1", "t_2"}},
    {"d_cardmsg", false,
     {
         {"id", {{"id", kCard}}},
         {"name", {{"name", kPerson}}},
         {"xb", {{"xb", QStringLiteral("男")}}},
         {"nl", {{"nl", QStringLiteral("100")}}},
         {"dw_2", {{"shouji", kMobile}}, "shouji_t"},
         {"dw_3", {{"shengri", kTime}}, "shengri_t"},
         {"srlx", {{"srlx", QStringLiteral("农历")}}, "t_sr"},
         {"bz_1", {{"bz", 4L}}, "bz_t"},
         {"dw_1", {{"gddh", kLandline}}, "gddh_t"},
         {"zjlx", {{"zjlx", kIdKind}}},
         {"zjhm", {{"zjhm", kIdNumber}}},
         {"ye", {{"ye", kPoints}}},
         {"scye", {{"scye", kPoints}}},
         {"jfcs", {{"jfcs", kCount}}},
         {"khrq", {{"khrq", kTime}}},
         {"valid", {{"valid", kTime}}},
         {"scfsrq", {{"scfsrq", kTime}}},
         {"dgy", {{"dgy", kPerson}}},
         {"dw", {}},
         {"zz", {}},
         {"dw_4", {}, "qtxx_t"},
     },
     {"t_8"}},
    {"d_printlsz", false,
     {
         {"lsz_rq", {{"lsz_rq", kTime}}},
         {"lsz_lsh", {{"lsz_lsh", kSerial}}},
         {"lsz_tsncode", {{"lsz_tsncode", 4L}}},
         // The receipt is a block 905 units wide: card numbers of up to 16 characters.
         {"lsz_user_id", {{"lsz_user_id", kCard.left(16)}}},
         {"lsz_user_name", {{"lsz_user_name", kPerson}}},
         {"lsz_fse", {{"lsz_fse", kPosting}}},
         {"lsz_ye", {{"lsz_ye", kPoints}}},
         {"lsz_beiyong1", {{"lsz_beiyong1", kPerson}}},
     },
     {"t_1"}},
};

// "" when the text fits the object's cell, else what is missing.
QString cutText(const rt::DataWindow &dw, int object, long row, const QString &text)
{
    const QImage device(8, 8, QImage::Format_ARGB32);
    const QFontMetricsF metrics(dw.objectFont(object, row, device), &device);
    const int units = dw.objectProperty(object, QStringLiteral("width"), row, QStringLiteral("0")).toInt();
    const int room = rt::unitsToPixelsX(units) - 2;
    const double needed = metrics.horizontalAdvance(text);
    if (needed <= room) return {};
    int wide = units;
    while (rt::unitsToPixelsX(wide) - 2 < needed) ++wide;
    return QStringLiteral("\"%1\" needs %2 px, has %3 (width %4, at least %5)").arg(text).arg(needed).arg(room).arg(units).arg(wide);
}

TEST(GridFit, EveryFieldShowsItsLongestValueAndEveryHeadingItsCaptionWhole)
{
    support::Harness harness{support::Options{false, false}};
    for (const Grid &g : kGrids) {
        SCOPED_TRACE(g.name);
        rt::DataWindow dw;
        ASSERT_TRUE(dw.setDataObject(QString::fromUtf8(g.name)));
        for (const Cell &c : g.cells) {
            const QString name = QString::fromUtf8(c.object);
            const int field = dw.objectIndex(name);
            ASSERT_GE(field, 0) << c.object;
            const long row = dw.InsertRow(0);
            for (const auto &[column, value] : c.items) ASSERT_EQ(dw.SetItem(row, QString::fromUtf8(column), value), 1) << column;
            if (!c.items.empty()) {
                const QString text = dw.objectText(field, row);
                EXPECT_FALSE(text.trimmed().isEmpty()) << c.object;
                const QString cut = cutText(dw, field, row, text);
                EXPECT_TRUE(cut.isEmpty()) << c.object << ": " << cut.toStdString();
            }
            if (QLatin1String(c.heading) == QLatin1String("-")) continue;
            const QString headingName = *c.heading ? QString::fromUtf8(c.heading) : name + QStringLiteral("_t");
            const int heading = dw.objectIndex(headingName);
            ASSERT_GE(heading, 0) << headingName.toStdString();
            QString caption = dw.objectText(heading, row);
            if (g.sortsByHeadings && headingName.endsWith(QLatin1String("_t"))) caption += QChar(0x25B2);   // ▲
            const QString cut = cutText(dw, heading, row, caption);
            EXPECT_TRUE(cut.isEmpty()) << headingName.toStdString() << ": " << cut.toStdString();
        }
        // Every field the grid shows has its row above, so that a column added to a grid is
        // measured too.
        std::set<QString> listed;
        for (const Cell &c : g.cells) listed.insert(QString::fromUtf8(c.object));
        for (int i = 0; i < dw.objectCount(); ++i) {
            const rt::dw::Item &o = dw.object(i);
            const bool field = o.kind == QLatin1String("column") || o.kind == QLatin1String("compute");
            if (field && o.get(QStringLiteral("band")) == QLatin1String("detail")
                && o.get(QStringLiteral("visible"), QStringLiteral("1")) != QLatin1String("0")) {
                EXPECT_TRUE(listed.count(o.name())) << "no row for the field " << o.name().toStdString();
            }
        }
        for (const char *caption : g.captions) {
            const int object = dw.objectIndex(QString::fromUtf8(caption));
            ASSERT_GE(object, 0) << caption;
            const QString cut = cutText(dw, object, 1, dw.objectText(object, 1));
            EXPECT_TRUE(cut.isEmpty()) << caption << ": " << cut.toStdString();
        }
    }
}

} // namespace
